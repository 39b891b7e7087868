// The window over a model of a storage folder, as the view tests use it: players muted, no
// search debounce; the scene is made once the start-up sequence and its first search ended.
#pragma once

#include "ModelFixture.h"
#include "WindowScene.h"

#include <filesystem>
#include <memory>

namespace quorv::test {

struct ModelWindow {
    explicit ModelWindow(const std::filesystem::path& storage);
    // Waits for the start-up and the first search, then shows the window; false on time-out.
    bool ready();
    AppModel& model() { return fixture.model(); }

    ModelFixture fixture;
    std::unique_ptr<WindowScene> scene;
};

} // namespace quorv::test
