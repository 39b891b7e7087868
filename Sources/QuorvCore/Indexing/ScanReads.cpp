/*
 * Supplies the file-system versions of the scan's listing and inspection, both of which report
 * failure by throwing. Listing filters by name only; what an entry is gets settled by the
 * inspection, which also stamps files that pass the extension test.
 */
#include "QuorvCore/Indexing/ScanReads.h"

#include "QuorvCore/SourceAccess/FileStamping.h"
#include "QuorvCore/Support/ASCIIText.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <system_error>

namespace quorv {

namespace {

std::vector<std::filesystem::path> listVisibleEntries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> entries;
    // The iterator is not recursive and throws on failure, so a partial listing is never returned.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.path().filename().string().starts_with('.'))
            entries.push_back(entry.path());
    }
    return entries;
}

EntryInspection inspectEntry(const std::filesystem::path& entry)
{
    std::error_code error;
    // Asks about the entry itself, not a link's target; a link therefore gets neither the folder
    // nor the file flag.
    const std::filesystem::file_status status = std::filesystem::symlink_status(entry, error);
    // An entry gone since its folder was listed cannot be examined.
    if (error || status.type() == std::filesystem::file_type::not_found)
        throw std::filesystem::filesystem_error("Cannot read the entry's attributes", entry,
                                                error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    EntryInspection inspection;
    inspection.skip = std::filesystem::is_symlink(status);
    inspection.isFolder = std::filesystem::is_directory(status);
    inspection.isFile = std::filesystem::is_regular_file(status);
    // Other files come back without a stamp, which the scan takes as a reason to pass over them.
    if (inspection.isFile && hasVideoExtension(entry))
        inspection.stamp = stampFile(entry);
    return inspection;
}

} // namespace

ScanReads ScanReads::fileSystem()
{
    return {listVisibleEntries, inspectEntry};
}

bool hasVideoExtension(const std::filesystem::path& file)
{
    // "clip.MOV" gives ".MOV" and then "mov", a match. "clip" has no extension, and "clip." leaves
    // an empty one that matches nothing.
    const std::string dotted = file.extension().string();
    if (dotted.empty())
        return false;
    const std::string extension = asciiLowercased(std::string_view(dotted).substr(1));
    constexpr std::array<std::string_view, 3> kVideoExtensions{"mov", "mp4", "m4v"};
    return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), extension) != kVideoExtensions.end();
}

} // namespace quorv
