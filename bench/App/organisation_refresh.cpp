// The organisation data over a synthetic library (100,000 clips by default; QUORV_BENCH_CLIPS
// scales it) with 50 collections and 200 shotlists of 20 shots, each phase printed:
//   - the worker's read of a refresh, on this thread;
//   - the main-thread apply of a refresh (from its first field to its completion);
//   - recentClips: its one-pass choice over a new snapshot, and the cached value;
//   - 30 seconds of receive at four a second, each asking for a refresh: how many requests
//     were made and how many refreshes applied (joined requests share one), the longest
//     apply, and the longest wait from a request to its apply (under two refresh reads
//     means never more than one refresh waited).
// Run it with QT_QPA_PLATFORM=offscreen.
#include "App/Model/AppModel.h"
#include "App/Model/OrganizationRead.h"
#include "App/Model/RecentClips.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "Support/SyntheticCatalogue.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using quorv::bench::SyntheticCatalogue;

void print(const char* phase, double milliseconds, const char* target)
{
    std::printf("%-50s %10.3f ms   (target %s)\n", phase, milliseconds, target);
    std::fflush(stdout);
}

template <class Work>
double timed(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

void waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// 50 collections of 100 clips each, 200 shotlists of 20 clip shots. Only the shots' clips
// get their still files (a shot copies one), so that the library stays small on disk.
void organise(quorv::Catalogue& catalogue, const std::filesystem::path& storage)
{
    const quorv::LibrarySnapshot snapshot = catalogue.snapshot();
    const auto& clips = snapshot.clips;
    for (int collection = 0; collection < 50; ++collection) {
        const std::string id = catalogue.createCollection("Collection " + std::to_string(collection));
        for (int member = 0; member < 100; ++member)
            catalogue.setMembership(clips[std::size_t(collection * 100 + member) % clips.size()].id, id, true);
    }
    for (int shotlist = 0; shotlist < 200; ++shotlist) {
        const std::string id = catalogue.createShotlist("Shotlist " + std::to_string(shotlist), std::nullopt);
        for (int shot = 0; shot < 20; ++shot) {
            const quorv::Clip& clip = clips[std::size_t(shotlist * 20 + shot) * 7 % clips.size()];
            for (const quorv::PreviewFrame& still : catalogue.frames(clip.id)) {
                std::filesystem::create_directories((storage / still.path).parent_path());
                std::ofstream(storage / still.path) << 'j';
            }
            catalogue.addShot(id, clip.id, 0, std::min(clip.duration, 1.0), std::nullopt, std::nullopt, "",
                              std::nullopt);
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const int clips = SyntheticCatalogue::defaultClipCount();
    std::printf("Synthetic library: %d clips, 50 collections, 200 shotlists x 20 shots (building...)\n", clips);
    std::fflush(stdout);
    SyntheticCatalogue library(SyntheticCatalogue::Options{.clips = clips, .folderRows = true});
    organise(library.catalogue(), library.storage());
    const std::vector<quorv::Clip> recent = library.catalogue().recentClips(8);
    quorv::readOrganization(library.catalogue(), recent);
    print("worker read of a refresh", timed([&] { quorv::readOrganization(library.catalogue(), recent); }),
          "(for reference)");
    library.close();

    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(library.storage().string())},
        quorv::LaunchEnvironment::current());
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    bool started = false;
    QObject::connect(&model, &quorv::AppModel::startupFinished, [&] { started = true; });
    waitUntil([&] { return started; }, 120'000);

    // An apply runs from its first field (the collections) to its completion, in one turn.
    QElapsedTimer applyTimer;
    int applies = 0;
    QObject::connect(&model, &quorv::AppModel::collectionsChanged, [&] {
        applyTimer.start();
        ++applies;
    });
    int requested = 0;
    int applied = 0;
    double longestApply = 0;
    double longestWait = 0;
    const auto refresh = [&] {
        ++requested;
        QElapsedTimer wait;
        wait.start();
        model.refreshOrganization([&, wait] {
            ++applied;
            longestApply = std::max(longestApply, double(applyTimer.nsecsElapsed()) / 1e6);
            longestWait = std::max(longestWait, double(wait.nsecsElapsed()) / 1e6);
        });
    };
    refresh();
    waitUntil([&] { return applied == requested; }, 60'000);
    longestApply = 0;
    refresh();
    waitUntil([&] { return applied == requested; }, 60'000);
    print("main-thread apply of a refresh", longestApply, "<= 5 ms");

    quorv::LibrarySnapshot changed = model.catalogue().snapshot();
    changed.generation = model.snapshot().generation() + 1;
    // receive computes the recent clips of the new snapshot for its refresh: that first
    // computation is the one-pass choice over every clip.
    const double first = timed([&] { model.receive(quorv::AppliedSnapshot(std::move(changed)), model.progress()); });
    print("receive of a new snapshot, recentClips included", first, "(for reference)");
    print("recentClips choice over the snapshot",
          timed([&] { quorv::selectRecentClips(model.snapshot().snapshot().clips); }), "<= 15 ms");
    print("recentClips cached", timed([&] { model.recentClips(); }), "<= 0.05 ms");
    waitUntil([] { return false; }, 2000);

    // The counter stands still, so each receive asks for a refresh without closing anything.
    requested = applied = applies = 0;
    longestApply = longestWait = 0;
    const quorv::AppliedSnapshot same = model.snapshot();
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < 30'000) {
        model.receive(same, model.progress());
        refresh();
        waitUntil([] { return false; }, 250);
    }
    waitUntil([&] { return applied == requested; }, 60'000);
    std::printf("30 s of receive at 4 per second: %d refresh requests (with receive's, %d), %d refreshes applied\n",
                requested, 2 * requested, applies);
    print("longest main-thread apply during the run", longestApply, "<= 5 ms");
    print("longest wait from a request to its apply", longestWait, "(for reference)");
    model.prepareToQuit();
    return 0;
}
