// A model over a storage folder of the test's choosing, with intervals in milliseconds,
// the tiny CLIP model of the shared reference data, and system events the test emits.
#pragma once

#include "App/Model/AppModel.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"

#include <QStringList>

#include <filesystem>
#include <memory>

namespace quorv::test {

// Options for a model on `storage`, with the given command line after the program path.
AppModelOptions modelOptions(const std::filesystem::path& storage, const QStringList& arguments = {},
                             const std::filesystem::path& modelFolder = {});

class ModelFixture {
public:
    explicit ModelFixture(AppModelOptions options);
    ~ModelFixture();

    AppModel& model() { return *model_; }
    SystemEvents& events() { return events_; }
    DesktopServices& desktop() { return desktop_; }
    ThumbnailLoader& thumbnails() { return thumbnails_; }
    // Waits (processing events) until the start-up sequence has ended; false on time-out.
    bool waitForStartup(int timeoutMs = 20'000);

private:
    SystemEvents events_;
    DesktopServices desktop_{QDBusConnection::sessionBus()};
    ThumbnailLoader thumbnails_;
    bool started_ = false;
    std::unique_ptr<AppModel> model_;
};

} // namespace quorv::test
