/*
 * Builds a test's state in steps: the constructor picks a copy of the footage library or an empty
 * folder, start() puts a model over that storage, and window() opens a scene on the model. start()
 * must come first, because model() and window() use the fixture it creates.
 */
#include "WindowSetup.h"

#include "WindowFootage.h"

namespace quorv::test {

WindowSetup::WindowSetup(bool empty)
{
    if (!empty)
        library = std::make_unique<LibraryCopy>(windowFootage());
}

std::filesystem::path WindowSetup::storage() const
{
    return library ? library->storage() : emptyStorage / "Storage";
}

bool WindowSetup::start()
{
    return start(modelOptions(storage()));
}

bool WindowSetup::start(AppModelOptions options)
{
    fixture = std::make_unique<ModelFixture>(std::move(options));
    return fixture->waitForStartup();
}

std::unique_ptr<WindowScene> WindowSetup::window()
{
    return std::make_unique<WindowScene>(fixture->model(), fixture->thumbnails());
}

AppliedSnapshot edited(const AppModel& model, const std::function<void(LibrarySnapshot&)>& edit)
{
    LibrarySnapshot snapshot = model.snapshot().snapshot();
    // Raised before the edit runs, so an edit can still set a generation of its own.
    snapshot.generation += 1;
    edit(snapshot);
    return AppliedSnapshot(std::move(snapshot));
}

IndexProgress runProgress(bool discovering, std::string folder, std::string clip, std::int64_t added)
{
    IndexProgress progress;
    progress.running = true;
    progress.discovering = discovering;
    progress.currentFolder = std::move(folder);
    progress.currentClip = std::move(clip);
    progress.addedThisRun = added;
    return progress;
}

} // namespace quorv::test
