// The outcome of a successful update check.
#pragma once

#include "QuorvCore/Updates/ReleaseManifest.h"

#include <optional>

namespace quorv {

struct UpdateResult {
    enum class Kind {
        available,          // a newer release exists and runs on this system
        requiresNewerMacOS, // a newer release exists but needs a newer system than the one running
        current,            // no newer release
    };

    Kind kind = Kind::current;
    std::optional<ReleaseManifest> manifest; // set for available and requiresNewerMacOS

    static UpdateResult available(ReleaseManifest manifest) { return {Kind::available, std::move(manifest)}; }
    static UpdateResult requiresNewerMacOS(ReleaseManifest manifest)
    {
        return {Kind::requiresNewerMacOS, std::move(manifest)};
    }
    static UpdateResult current() { return {Kind::current, std::nullopt}; }

    friend bool operator==(const UpdateResult&, const UpdateResult&) = default;
};

} // namespace quorv
