// Finding a root's folder where it is now. Candidates come from the root's bookmark (its
// volume identity among the mounted volumes plus its path inside that volume, else its saved
// path), the stored path, and, for a network root, the same subfolder on every mounted
// volume. The first candidate that is a directory with the root's volume identity and
// subfolder and that this process may read wins; a matching folder it may not read makes the
// outcome "permission_required" unless a later one is readable.
//
// The file-system questions go through probes: the running system's by default, replaced in
// tests to show another mount table or to hold a look-up at a latch.
#pragma once

#include "QuorvCore/Records/LibraryRoot.h"
#include "QuorvCore/SourceAccess/SourceReference.h"
#include "QuorvCore/SourceAccess/Volume.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorv {

// The outcome of looking a root's folder up.
struct ResolvedSource {
    // The folder found, standardised with its links resolved; only when "connected".
    std::optional<std::string> path;
    std::optional<SourceReference> reference;
    // "connected", "offline" or "permission_required".
    std::string state;
};

class SourceLookup {
public:
    // Each must answer without throwing; a failed question is an absent answer.
    struct Probes {
        // Every mounted volume, in mount-table order, with its filesystem UUID.
        std::function<std::vector<Volume>()> mountedVolumes;
        // The volume holding an absolute path, with its filesystem UUID.
        std::function<std::optional<Volume>(const std::string& path)> volumeContaining;
        // Whether this process may list and enter the folder.
        std::function<bool(const std::string& path)> canRead;
    };

    // The shared volume probe of this process's mount table, and access(2).
    static Probes systemProbes();

    SourceLookup();
    explicit SourceLookup(Probes probes);

    // Blocks on the file system (run it under a time limit); never fails.
    ResolvedSource find(const LibraryRoot& root) const;

private:
    // Where the folder a bookmark names is now: its volume found by identity among the
    // mounted ones, else the path it was made for. Nothing for bytes that are no bookmark.
    std::optional<std::string> resolveBookmark(const std::vector<std::uint8_t>& bytes,
                                               const std::vector<Volume>& mounted) const;
    std::vector<std::string> candidates(const LibraryRoot& root) const;
    // Roots connected before volume identities were stored may only be found on a mounted
    // volume when their path was under "/Volumes/".
    bool passesLegacyMountCheck(const LibraryRoot& root, const std::string& resolved) const;

    Probes probes_;
};

} // namespace quorv
