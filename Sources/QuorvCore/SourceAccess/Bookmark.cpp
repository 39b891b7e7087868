/*
 * Captures where a folder is and turns that record into bytes and back. Making a bookmark asks the
 * file system for the folder's device and inode and the volume probe for its volume, and derives
 * the identity and subfolder from that volume through SourceReference. Encoding and decoding use
 * the same five string keys, so a field added to one side has to be added to the other, and bytes
 * stored without it then no longer decode.
 */
#include "QuorvCore/SourceAccess/Bookmark.h"

#include "QuorvCore/SourceAccess/SourceReference.h"
#include "QuorvCore/SourceAccess/VolumeProbe.h"
#include "QuorvCore/Support/StandardPath.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace quorv {

Bookmark Bookmark::make(const std::filesystem::path& folder)
{
    return make(folder, VolumeProbe::system());
}

Bookmark Bookmark::make(const std::filesystem::path& folder, VolumeProbe& probe)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a folder yields the device and inode of its
    // target.
    if (stat(folder.c_str(), &info) != 0)
        throw std::filesystem::filesystem_error("Cannot examine the folder", folder,
                                                std::error_code(errno, std::generic_category()));
    const std::optional<Volume> volume = probe.volumeContaining(folder);
    const SourceReference reference = SourceReference::describe(volume, folder);
    Bookmark bookmark;
    bookmark.path = standardizedPath(folder);
    bookmark.volumeIdentity = reference.identity;
    bookmark.mountPoint = volume ? volume->path : "/";
    bookmark.volumeRelativePath = reference.subfolder;
    // Device 2049 with inode 131 is written as "2049:131".
    bookmark.fileID = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
    return bookmark;
}

std::vector<std::uint8_t> Bookmark::bytes() const
{
    const nlohmann::json json = {{"path", path},
                                 {"volumeIdentity", volumeIdentity},
                                 {"mountPoint", mountPoint},
                                 {"volumeRelativePath", volumeRelativePath},
                                 {"fileID", fileID}};
    // The JSON object keeps its keys sorted, so equal bookmarks give equal bytes whatever order
    // the fields are listed in above.
    const std::string text = json.dump();
    return {text.begin(), text.end()};
}

std::optional<Bookmark> Bookmark::decode(const std::vector<std::uint8_t>& bytes)
{
    // With exceptions turned off, broken input parses to a discarded value, which is not an
    // object, so the next check catches both bad syntax and a wrong top-level type.
    const nlohmann::json json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    Bookmark bookmark;
    // The type is tested before the conversion because get would throw on a number or null.
    // Unknown extra keys are ignored.
    const auto field = [&](const char* key, std::string& target) {
        const auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return false;
        target = found->get<std::string>();
        return true;
    };
    if (!field("path", bookmark.path) || !field("volumeIdentity", bookmark.volumeIdentity) ||
        !field("mountPoint", bookmark.mountPoint) || !field("volumeRelativePath", bookmark.volumeRelativePath) ||
        !field("fileID", bookmark.fileID))
        return std::nullopt;
    return bookmark;
}

} // namespace quorv
