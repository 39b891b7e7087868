/*
 * Builds the inputs of an update check without a network: configuration text and files, manifests,
 * and a transport that answers from state shared with the test. A test sets the answer with
 * reply() or fail(), and a call picks it up after passing the gate, so the answer can still change
 * while a call is held.
 */
#include "UpdateFixtures.h"

#include "QuorvCore/Support/Cancelled.h"

#include <fstream>

namespace quorv::test {

std::filesystem::path writeConfiguration(const std::filesystem::path& folder, const std::string& json)
{
    const std::filesystem::path file = folder / "ReleaseConfiguration.json";
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(file, std::ios::binary) << json;
    return file;
}

std::string configuredJSON()
{
    return std::string(R"({"publisher":")") + kPublisher + R"(","updateManifestURL":")" + kManifestURL
        + R"(","downloadURL":")" + kConfiguredDownloadURL + R"("})";
}

ReleaseManifest manifestOf(std::string version, std::int64_t build, std::string minimumSystem, std::string notes)
{
    return ReleaseManifest{std::move(version),
                           build,
                           std::move(minimumSystem),
                           "https://downloads.example.com/quorvane/releases/quorvane-installer.run",
                           std::string(64, 'a'),
                           std::move(notes)};
}

UpdateServer::UpdateServer(bool held) : state_(std::make_shared<State>())
{
    if (!held)
        state_->gate.open();
}

UpdateTransport UpdateServer::transport()
{
    // The lambda shares ownership of the state, so a transport may outlive the UpdateServer that
    // made it.
    return [state = state_](const UpdateRequest& request, std::stop_token stop) {
        state->gate.pass(stop, true);
        if (stop.stop_requested()) {
            state->sawStop = true;
            throw Cancelled();
        }
        // A failure runs under this lock, so it must not call reply() or fail(); when it throws,
        // the lock is released.
        std::lock_guard lock(state->mutex);
        if (state->failure)
            state->failure();
        return UpdateResponse{200, request.url, {{"Content-Type", "application/json"}}, state->body};
    };
}

void UpdateServer::reply(const ReleaseManifest& manifest)
{
    std::lock_guard lock(state_->mutex);
    state_->body = manifest.encode();
    state_->failure = nullptr;
}

void UpdateServer::fail(std::function<void()> failure)
{
    std::lock_guard lock(state_->mutex);
    // The body stays as it was, but a set failure is tried first; reply() clears it again.
    state_->failure = std::move(failure);
}

UpdateManager::Options updateOptions(const std::filesystem::path& configuration, UpdateServer& server)
{
    UpdateManager::Options options = UpdateManager::defaultOptions();
    options.configurationFile = configuration;
    options.transport = server.transport();
    return options;
}

} // namespace quorv::test
