/*
 * Derives volumes from mount records by text work alone, without touching the filesystem.
 * `Volume::containing` finds the record for a path and hands it to `ofMount`, or to `gvfsShare`
 * when the path enters a share folder of a gvfs mount. `uuid` stays unset here for the caller to
 * fill in. `relativePath` and `pathFor` then translate between paths as seen under the mount and
 * paths counted from the filesystem's root.
 */
#include "QuorvCore/SourceAccess/Volume.h"

#include <array>
#include <map>

namespace quorv {

namespace {

// "smb://server/share" for a cifs source "//server/share"; "nfs://server/export" for an
// nfs source "server:/export" (an IPv6 server keeps its brackets).
std::optional<std::string> mountAddress(const MountRecord& record)
{
    const std::string& source = record.source;
    const std::string_view type = record.fileSystemType;
    if (type == "cifs" || type == "smb3") {
        // The source already carries the two slashes, so only "smb:" is put in front; a bare "//"
        // names no server.
        if (source.starts_with("//") && source.size() > 2)
            return "smb:" + source;
        return std::nullopt;
    }
    if (type == "nfs" || type == "nfs4") {
        std::size_t split = source.find(':');
        // An IPv6 address has colons of its own, so the split is the colon after the bracket: in
        // "[fe80::1]:/srv", "]:" is found at 8 and the split moves to 9, giving host "[fe80::1]"
        // and export "/srv".
        if (source.starts_with('[')) {
            split = source.find("]:");
            if (split != std::string::npos)
                ++split;
        }
        if (split == std::string::npos || split == 0)
            return std::nullopt;
        const std::string host = source.substr(0, split);
        const std::string exportPath = source.substr(split + 1);
        if (!exportPath.starts_with('/'))
            return std::nullopt;
        return "nfs://" + host + exportPath;
    }
    if (source.starts_with("afp://"))
        return source;
    return std::nullopt;
}

// gvfs names a share folder "<kind>:key=value,key=value" with the values URI-escaped.
std::optional<std::string> gvfsShareAddress(std::string_view name)
{
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view kind = name.substr(0, colon);
    std::map<std::string, std::string, std::less<>> keys;
    std::string_view rest = name.substr(colon + 1);
    while (!rest.empty()) {
        // Without a further comma, `pair` takes the whole rest and `rest` becomes empty, which
        // ends the loop.
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        // Pairs without "=" are skipped, and `emplace` keeps the first value of a repeated key.
        if (const std::size_t equals = pair.find('='); equals != std::string_view::npos)
            keys.emplace(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // A missing key reads as an empty string, so the checks below treat missing and empty alike.
    const auto value = [&](std::string_view key) -> std::string {
        const auto found = keys.find(key);
        return found == keys.end() ? std::string() : found->second;
    };
    const std::string port = value("port").empty() ? "" : ":" + value("port");

    if (kind == "smb-share" && !value("server").empty() && !value("share").empty())
        return "smb://" + value("server") + port + "/" + value("share");
    if (kind == "afp-volume" && !value("host").empty() && !value("volume").empty())
        return "afp://" + value("host") + port + "/" + value("volume");
    if (kind == "nfs" && !value("host").empty()) {
        std::string prefix = value("prefix");
        // Only escaped slashes are decoded, other escapes stay: "%2Fsrv%2Fmedia" becomes
        // "/srv%2Fmedia", then "/srv/media". Searching on from `at + 1` steps past the text just
        // handled.
        for (std::size_t at = prefix.find("%2"); at != std::string::npos; at = prefix.find("%2", at + 1)) {
            if (at + 2 < prefix.size() && (prefix[at + 2] == 'F' || prefix[at + 2] == 'f'))
                prefix.replace(at, 3, "/");
        }
        if (!prefix.starts_with('/'))
            prefix.insert(0, "/");
        return "nfs://" + value("host") + port + prefix;
    }
    return std::nullopt;
}

} // namespace

// Exact, case-sensitive match. The gvfs type is in the list, so share folders inherit `network`
// from their mount.
bool isNetworkFileSystem(std::string_view type)
{
    static constexpr std::array<std::string_view, 7> kNetworkTypes = {
        "cifs", "smb3", "nfs", "nfs4", "afpfs", "fuse.afpfs", kGvfsFileSystemType};
    for (std::string_view network : kNetworkTypes)
        if (type == network)
            return true;
    return false;
}

Volume Volume::ofMount(const MountRecord& record)
{
    Volume volume;
    volume.path = record.mountPoint;
    volume.fileSystemRoot = record.root.empty() ? "/" : record.root;
    volume.fileSystemType = record.fileSystemType;
    volume.device = record.source;
    volume.major = record.major;
    volume.minor = record.minor;
    volume.mountID = record.mountID;
    volume.network = isNetworkFileSystem(record.fileSystemType);
    if (volume.network)
        volume.remountAddress = mountAddress(record);
    return volume;
}

// Starts from the whole mount's volume, so all shares of one gvfs mount have the same device
// numbers and mount ID; `path` and `remountAddress` tell them apart. The root is reset to "/" so
// that `relativePath` counts from the share folder.
Volume Volume::gvfsShare(const MountRecord& gvfsMount, std::string_view name)
{
    Volume volume = ofMount(gvfsMount);
    volume.path = (gvfsMount.mountPoint == "/" ? "" : gvfsMount.mountPoint) + "/" + std::string(name);
    volume.fileSystemRoot = "/";
    volume.remountAddress = gvfsShareAddress(name);
    return volume;
}

std::optional<Volume> Volume::containing(const MountTable& table, std::string_view path)
{
    const MountRecord* record = table.containing(path);
    if (record == nullptr)
        return std::nullopt;
    if (record->fileSystemType == kGvfsFileSystemType && path.size() > record->mountPoint.size() + 1) {
        // For mount point "/run/user/1000/gvfs" (19 characters) the share name starts at 20, after
        // the slash. If no later slash exists, the count is larger than what is left and `substr`
        // stops at the end of the path.
        const std::size_t start = record->mountPoint == "/" ? 1 : record->mountPoint.size() + 1;
        const std::string_view share = path.substr(start, path.find('/', start) - start);
        if (!share.empty())
            return gvfsShare(*record, share);
    }
    return ofMount(*record);
}

// `item` must lie inside the volume; this is not checked, only lengths are compared. With `path`
// "/mnt/usb" and root "/@home", the item "/mnt/usb/Clips" gives "@home/Clips", and "/mnt/usb"
// itself gives "@home".
std::string Volume::relativePath(std::string_view item) const
{
    std::string_view inside;
    if (path == "/")
        inside = item.substr(item.starts_with('/') ? 1 : 0);
    else if (item.size() > path.size())
        inside = item.substr(path.size() + 1);

    std::string_view root = fileSystemRoot;
    while (root.starts_with('/'))
        root.remove_prefix(1);
    if (root.empty())
        return std::string(inside);
    if (inside.empty())
        return std::string(root);
    return std::string(root) + "/" + std::string(inside);
}

std::optional<std::string> Volume::pathFor(std::string_view relative) const
{
    std::string_view root = fileSystemRoot;
    while (root.starts_with('/'))
        root.remove_prefix(1);
    std::string_view inside = relative;
    if (!root.empty()) {
        if (!isPathWithin(relative, root))
            return std::nullopt;
        // When `relative` is the root itself, `root.size() + 1` lies past its end and `substr`
        // would throw; the minimum yields an empty rest instead, and the result is the volume's
        // own path.
        inside = relative.substr(std::min(relative.size(), root.size() + 1));
    }
    if (inside.empty())
        return path;
    return (path == "/" ? "" : path) + "/" + std::string(inside);
}

} // namespace quorv
