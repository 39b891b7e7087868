// Where a source folder lives, so it can be found again after its drive was plugged in
// elsewhere, its share was mounted at another point, or it moved on its volume: the kind
// of volume, the volume's identity, the share's credential-free remount address and the
// folder's path inside the volume.
//
//   volume                        kind    identity
//   local                         local   "local:" + filesystem UUID, else the mount point
//   network, remount address      nas     "share:" + the address
//   network, no usable address    nas     "network:" + filesystem UUID, else the mount point
#pragma once

#include "QuorvCore/SourceAccess/Volume.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorv {

class VolumeProbe;
struct LibraryRoot;

struct SourceReference {
    std::string kind;                     // "local" or "nas"
    std::string identity;
    std::optional<std::string> remountURL;
    std::string subfolder;                // path inside the volume, no leading "/"; empty at its top

    // The reference of a folder (an absolute path whose links are already resolved).
    // Throws std::filesystem::filesystem_error when the folder cannot be examined.
    static SourceReference inspect(const std::filesystem::path& folder);
    static SourceReference inspect(const std::filesystem::path& folder, VolumeProbe& probe);

    // The reference of a folder on the given volume (none: the folder's volume is unknown
    // and taken as the local volume "/"). Touches nothing.
    static SourceReference describe(const std::optional<Volume>& volume, const std::filesystem::path& folder);

    // The address with user, password, query and fragment removed and the host in lower
    // case; scheme, port and path stay as written. Nothing unless the scheme is smb, afp or
    // nfs (in any letter case) and a host is present.
    static std::optional<std::string> credentialFreeURL(std::string_view url);

    // True when this (candidate's) reference is the stored root's folder: any reference for
    // a root stored without an identity; otherwise the same kind, identity and subfolder
    // (the remount address may differ).
    bool matches(const LibraryRoot& root) const;

    // Canonically equivalent texts compare equal.
    bool operator==(const SourceReference& other) const;
};

} // namespace quorv
