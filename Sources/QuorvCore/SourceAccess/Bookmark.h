// Bookmark bytes of a source folder: what is needed to find the folder again after its
// volume was mounted elsewhere. Stored in the catalogue as compact JSON:
//
//   {"fileID":"<st_dev>:<st_ino>","mountPoint":"/media/card","path":"/media/card/DCIM",
//    "volumeIdentity":"local:<UUID>","volumeRelativePath":"DCIM"}
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

class VolumeProbe;

struct Bookmark {
    std::string path;
    std::string volumeIdentity; // the folder's SourceReference identity
    std::string mountPoint;
    std::string volumeRelativePath;
    std::string fileID; // device and inode when the bookmark was made

    // The bookmark of an existing folder (absolute, links resolved). Throws
    // std::filesystem::filesystem_error when the folder cannot be examined.
    static Bookmark make(const std::filesystem::path& folder);
    static Bookmark make(const std::filesystem::path& folder, VolumeProbe& probe);

    std::vector<std::uint8_t> bytes() const;
    // Nothing when the bytes are not a bookmark of this form.
    static std::optional<Bookmark> decode(const std::vector<std::uint8_t>& bytes);

    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

} // namespace quorv
