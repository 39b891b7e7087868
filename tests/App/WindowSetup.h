// A window test's state: a storage folder (a copy of the window footage, or empty), the
// model over it once started, and the window over that model; with snapshots and progress
// made for receive().
#pragma once

#include "LibraryCopy.h"
#include "ModelFixture.h"
#include "WindowScene.h"

#include "TestSupport/TempDir.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorv::test {

class WindowSetup {
public:
    explicit WindowSetup(bool empty = false);

    std::filesystem::path storage() const;
    // Starts the model and waits for its start-up sequence; false on time-out.
    bool start();
    bool start(AppModelOptions options);
    AppModel& model() { return fixture->model(); }
    std::unique_ptr<WindowScene> window();

    TempDir emptyStorage;
    std::unique_ptr<LibraryCopy> library;
    std::unique_ptr<ModelFixture> fixture;
};

// The snapshot shown, changed by `edit`, as a newer generation.
AppliedSnapshot edited(const AppModel& model, const std::function<void(LibrarySnapshot&)>& edit);

// The progress of a run, scanning when `discovering`.
IndexProgress runProgress(bool discovering, std::string folder = {}, std::string clip = {}, std::int64_t added = 0);

} // namespace quorv::test
