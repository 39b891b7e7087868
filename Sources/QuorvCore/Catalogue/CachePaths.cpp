/*
 * Turns a storage-relative cache path into a resolved one or throws. The text is checked first,
 * without touching the disk; the path is then resolved and checked again against the resolved
 * storage folder, because links and ".." can lead elsewhere.
 */
#include "QuorvCore/Catalogue/CachePaths.h"

#include "QuorvCore/Support/FileError.h"

#include <array>
#include <string>
#include <vector>

namespace quorv {

namespace {

constexpr std::array<std::string_view, 3> kCacheFolders = {"previews", "ranges", "shot-previews"};

[[noreturn]] void refuse()
{
    throw FileError(FileError::Code::fileReadInvalidFileName);
}

// Splits at "/" and drops empty pieces: "previews//a.jpg" gives "previews" and "a.jpg". The views
// point into the caller's text.
std::vector<std::string_view> pieces(std::string_view relative)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        // After the last slash find() returns npos, which becomes the size; start then moves to
        // size + 1 and ends the loop.
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        if (end > start)
            parts.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// True when `path` lies strictly inside one of the cache folders of `base`.
bool insideCacheFolder(const std::filesystem::path& base, const std::filesystem::path& path)
{
    // With base /s, /s/previews/a.jpg becomes previews/a.jpg, while /t/a.jpg becomes ../t/a.jpg,
    // whose first component matches no cache folder.
    const std::filesystem::path inside = path.lexically_relative(base);
    auto component = inside.begin();
    if (component == inside.end())
        return false;
    const std::string folder = component->string();
    bool isCacheFolder = false;
    for (std::string_view cache : kCacheFolders)
        isCacheFolder = isCacheFolder || folder == cache;
    if (!isCacheFolder)
        return false;
    // Something must follow the folder name, and empty or "." components do not count.
    for (++component; component != inside.end(); ++component)
        if (!component->empty() && *component != ".")
            return *component != "..";
    return false;
}

// The resolved storage folder and the given path's pieces, after the checks on the text.
std::vector<std::string_view> checkedPieces(std::string_view relative)
{
    // Joining an absolute path with operator/ would discard the storage folder.
    if (relative.starts_with('/'))
        refuse();
    std::vector<std::string_view> parts = pieces(relative);
    if (parts.empty())
        refuse();
    bool isCacheFolder = false;
    for (std::string_view cache : kCacheFolders)
        isCacheFolder = isCacheFolder || parts.front() == cache;
    if (!isCacheFolder)
        refuse();
    return parts;
}

} // namespace

std::filesystem::path confinedCacheFile(const std::filesystem::path& storage, std::string_view relative)
{
    // Called only for its refusals; the pieces are not needed here.
    checkedPieces(relative);
    const std::filesystem::path base = std::filesystem::weakly_canonical(storage);
    const std::filesystem::path candidate = std::filesystem::weakly_canonical(base / std::string(relative));
    if (!insideCacheFolder(base, candidate))
        refuse();
    return candidate;
}

std::filesystem::path confinedCacheEntry(const std::filesystem::path& storage, std::string_view relative)
{
    const std::vector<std::string_view> parts = checkedPieces(relative);
    const std::string_view name = parts.back();
    // The last component is not resolved below, so these two would name a folder and not an entry
    // in it.
    if (name == "." || name == "..")
        refuse();
    const std::filesystem::path base = std::filesystem::weakly_canonical(storage);
    std::filesystem::path folder = base;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        folder /= std::string(parts[i]);
    const std::filesystem::path entry = std::filesystem::weakly_canonical(folder) / std::string(name);
    if (!insideCacheFolder(base, entry))
        refuse();
    return entry;
}

} // namespace quorv
