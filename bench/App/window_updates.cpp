// The window's helpers (sidebar rows and counts, preparation status, toolbar, workspace) on
// the main thread with the 100,000-clip synthetic library shown: receive() of a changed
// snapshot (read and indexed beforehand, as a run's delivery is) timed without the helpers
// and with them, as the median and the slowest of the repetitions; their share is the
// difference (target under 10 ms: runs deliver up to four snapshots a second). Run by hand.
#include "App/Model/AppModel.h"
#include "App/Model/PreparationStatus.h"
#include "App/Model/SidebarModel.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/ToolbarState.h"
#include "App/Model/WorkspaceState.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "Support/SyntheticCatalogue.h"

#include <QEventLoop>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRepetitions = 15;

using Clock = std::chrono::steady_clock;

// A newer snapshot with one more clip ready and the progress of a running preparation.
quorv::AppliedSnapshot changedSnapshot(const quorv::AppModel& model, int round)
{
    quorv::LibrarySnapshot snapshot = model.snapshot().snapshot();
    snapshot.generation += 1;
    const std::size_t index = std::size_t(round) % snapshot.clips.size();
    quorv::Clip changed = snapshot.clips[index];
    changed.status = round % 2 ? "ready" : "pending";
    changed.favorite = round % 2 == 0;
    snapshot.clips.replace(index, std::move(changed));
    return quorv::AppliedSnapshot(std::move(snapshot));
}

quorv::IndexProgress running(int round)
{
    quorv::IndexProgress progress;
    progress.running = true;
    progress.currentClip = "clip-" + std::to_string(round) + ".mov";
    progress.addedThisRun = round;
    return progress;
}

// Median and slowest milliseconds of kRepetitions receive() calls.
std::pair<double, double> timeReceive(quorv::AppModel& model)
{
    std::vector<double> times;
    for (int round = 0; round < kRepetitions; ++round) {
        quorv::AppliedSnapshot next = changedSnapshot(model, round);
        const Clock::time_point start = Clock::now();
        model.receive(std::move(next), running(round));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    quorv::bench::SyntheticCatalogue library(
        quorv::bench::SyntheticCatalogue::Options{.clips = quorv::bench::SyntheticCatalogue::defaultClipCount(),
                                                  .folderRows = true});
    library.close();

    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(library.storage().string())},
        quorv::LaunchEnvironment::current());
    // The model's own searches stay out of the measurement.
    options.searchDebounce = std::chrono::hours(1);
    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    QEventLoop startup;
    QObject::connect(&model, &quorv::AppModel::startupFinished, &startup, &QEventLoop::quit);
    startup.exec();
    std::printf("snapshot of %zu clips, %zu folders\n", model.snapshot().snapshot().clips.size(),
                model.snapshot().snapshot().directories.size());

    const auto [bareMedian, bareSlowest] = timeReceive(model);
    quorv::SidebarModel sidebar;
    quorv::PreparationStatus status;
    quorv::ToolbarState toolbar;
    quorv::WorkspaceState workspace;
    sidebar.setModel(&model);
    status.setModel(&model);
    toolbar.setModel(&model);
    workspace.setModel(&model);
    const auto [median, slowest] = timeReceive(model);
    std::printf("  receive() without helpers     median %8.3f ms   slowest %8.3f ms\n", bareMedian, bareSlowest);
    std::printf("  receive() with the helpers    median %8.3f ms   slowest %8.3f ms\n", median, slowest);
    std::printf("  the helpers' share            median %8.3f ms   (target < 10 ms)\n", median - bareMedian);
    std::printf("  sidebar rows %d\n", sidebar.rowCount());
    model.prepareToQuit();
    return 0;
}
