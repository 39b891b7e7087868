// The look-up algorithm: build the candidate list, then examine candidates in order.
#include "QuorvCore/SourceAccess/SourceLookup.h"

#include "QuorvCore/SourceAccess/Bookmark.h"
#include "QuorvCore/SourceAccess/MountTable.h"
#include "QuorvCore/SourceAccess/VolumeProbe.h"
#include "QuorvCore/Support/Unicode.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace quorv {

namespace {

constexpr std::string_view kLegacyVolumesFolder = "/Volumes/";

// The path with ".", ".." and symbolic links resolved; nothing when it does not exist.
std::optional<std::string> resolvedPath(const std::string& path)
{
    // Given a null buffer, realpath allocates the result with malloc, so it is released with free.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

SourceLookup::Probes SourceLookup::systemProbes()
{
    // Listing a folder needs read permission and entering it needs execute permission, so canRead
    // asks for both.
    return Probes{
        [] { return VolumeProbe::system().mountedVolumes(); },
        [](const std::string& path) { return VolumeProbe::system().volumeContaining(path); },
        [](const std::string& path) { return access(path.c_str(), R_OK | X_OK) == 0; },
    };
}

SourceLookup::SourceLookup() : SourceLookup(systemProbes()) {}

SourceLookup::SourceLookup(Probes probes) : probes_(std::move(probes)) {}

// A volume whose identity matches but that yields no path for the subfolder does not end the
// search. The saved path returned at the end is not checked here; find examines it like the other
// candidates.
std::optional<std::string> SourceLookup::resolveBookmark(const std::vector<std::uint8_t>& bytes,
                                                         const std::vector<Volume>& mounted) const
{
    const std::optional<Bookmark> bookmark = Bookmark::decode(bytes);
    if (!bookmark)
        return std::nullopt;
    const std::string identity = toNFC(bookmark->volumeIdentity);
    for (const Volume& volume : mounted) {
        // Both identities are normalised to NFC, since the same accented name can be stored
        // composed or decomposed and would then differ byte for byte.
        if (toNFC(SourceReference::describe(volume, volume.path).identity) != identity)
            continue;
        if (std::optional<std::string> place = volume.pathFor(bookmark->volumeRelativePath))
            return place;
    }
    return bookmark->path;
}

// The order is the priority: bookmark, stored path, then the subfolder on each mounted volume. The
// same place may appear twice, which only repeats its checks.
std::vector<std::string> SourceLookup::candidates(const LibraryRoot& root) const
{
    const bool searchVolumes = root.sourceType == "nas" && root.volumeRelativePath.has_value();
    std::vector<Volume> mounted;
    // The mounted volumes are asked for once and shared by both uses, and not at all when neither
    // needs them.
    if (root.bookmark || searchVolumes)
        mounted = probes_.mountedVolumes();

    std::vector<std::string> list;
    if (root.bookmark)
        if (std::optional<std::string> place = resolveBookmark(*root.bookmark, mounted))
            list.push_back(*place);
    list.push_back(root.path);
    if (searchVolumes)
        for (const Volume& volume : mounted)
            if (std::optional<std::string> place = volume.pathFor(*root.volumeRelativePath))
                list.push_back(*place);
    return list;
}

bool SourceLookup::passesLegacyMountCheck(const LibraryRoot& root, const std::string& resolved) const
{
    // A root with a stored identity is checked by matches in find instead, so this test lets it
    // through.
    if (root.sourceIdentity || !root.path.starts_with(kLegacyVolumesFolder))
        return true;
    const std::optional<Volume> volume = probes_.volumeContaining(resolved);
    // Keeps a leftover folder from standing in for an unmounted volume: if "/Volumes/Card" is a
    // plain folder on the root filesystem, its volume is "/" and the test fails.
    return volume && volume->path.starts_with(kLegacyVolumesFolder) && isPathWithin(resolved, volume->path);
}

// The checks run on the resolved path, so a link is judged by its target's volume. Candidates that
// are missing, fail the legacy check or are no directory are passed over before any reference is
// built.
ResolvedSource SourceLookup::find(const LibraryRoot& root) const
{
    bool denied = false;
    for (const std::string& candidate : candidates(root)) {
        const std::optional<std::string> resolved = resolvedPath(candidate);
        if (!resolved || !passesLegacyMountCheck(root, *resolved) || !isDirectory(*resolved))
            continue;
        SourceReference reference = SourceReference::describe(probes_.volumeContaining(*resolved), *resolved);
        // Another volume mounted at the expected place is turned down here, even though the path
        // exists.
        if (!reference.matches(root))
            continue;
        if (probes_.canRead(*resolved))
            return ResolvedSource{*resolved, std::move(reference), "connected"};
        // Set only after the identity matched, so an unrelated unreadable folder does not lead to
        // "permission_required". The loop goes on: if the first match is unreadable and the second
        // readable, the result is "connected".
        denied = true;
    }
    return ResolvedSource{std::nullopt, std::nullopt, denied ? "permission_required" : "offline"};
}

} // namespace quorv
