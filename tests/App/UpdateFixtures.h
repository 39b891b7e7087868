// Update checks without a network: release configurations written as files, manifests of
// chosen releases, and a transport standing in for the update server that counts its
// calls, can hold them at a gate, and records whether a held call saw its stop.
#pragma once

#include "Gate.h"

#include "App/Model/UpdateManager.h"
#include "QuorvCore/Updates/ReleaseManifest.h"
#include "QuorvCore/Updates/UpdateTransport.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace quorv::test {

inline constexpr const char* kManifestURL = "https://updates.example.com/quorvane/manifest.json";
inline constexpr const char* kConfiguredDownloadURL = "https://downloads.example.com/quorvane/";
inline constexpr const char* kPublisher = "Harbour & Reel Films";

// Writes `json` as ReleaseConfiguration.json in `folder` and returns its path.
std::filesystem::path writeConfiguration(const std::filesystem::path& folder, const std::string& json);
// A configuration naming the manifest and download locations above and kPublisher.
std::string configuredJSON();

// A valid manifest of that release, downloadable from the configured host.
ReleaseManifest manifestOf(std::string version, std::int64_t build, std::string minimumSystem = "2.0.0",
                           std::string notes = "Faster stills.\nFixed the contact sheet.");

// The update server as a check sees it. Each call is counted and passes the gate (closed
// only when asked for), then gives `reply` (the manifest as a 200 response from the
// requested URL) or throws what `failure` throws. A call stopped at the gate throws
// Cancelled and is recorded.
class UpdateServer {
public:
    explicit UpdateServer(bool held = false);

    UpdateTransport transport();
    // Answers with this manifest from now on.
    void reply(const ReleaseManifest& manifest);
    // Throws from the next calls instead of answering.
    void fail(std::function<void()> failure);

    int calls() const { return state_->gate.arrived(); }
    int waiting() const { return state_->gate.waiting(); }
    bool sawStop() const { return state_->sawStop; }
    void release() { state_->gate.open(); }

private:
    struct State {
        Gate gate;
        std::atomic<bool> sawStop = false;
        std::mutex mutex;
        std::string body;                 // guarded by mutex
        std::function<void()> failure;    // guarded by mutex
    };
    std::shared_ptr<State> state_;
};

// Options for a manager over that configuration file and server.
UpdateManager::Options updateOptions(const std::filesystem::path& configuration, UpdateServer& server);

} // namespace quorv::test
