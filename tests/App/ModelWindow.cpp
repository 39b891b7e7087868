/*
 * Opens a test window in two steps: construction makes only the model, and ready() adds the scene.
 */
#include "ModelWindow.h"

#include <QTest>

namespace quorv::test {

namespace {
AppModelOptions windowOptions(const std::filesystem::path& storage)
{
    AppModelOptions options = modelOptions(storage);
    options.mutePlayers = true;
    options.searchDebounce = std::chrono::milliseconds(0);
    return options;
}
} // namespace

ModelWindow::ModelWindow(const std::filesystem::path& storage) : fixture(windowOptions(storage)) {}

bool ModelWindow::ready()
{
    // The search gets its own 10 seconds after start-up; on either time-out scene stays null.
    if (!fixture.waitForStartup() || !QTest::qWaitFor([&] { return !model().searching(); }, 10'000))
        return false;
    scene = std::make_unique<WindowScene>(model(), fixture.thumbnails());
    return true;
}

} // namespace quorv::test
