// Start-up of the application over a synthetic library (100,000 clips with twelve stills
// each by default; QUORV_BENCH_CLIPS scales it), warm cache, each phase printed:
//   - recovery of interrupted work and the embeddings count, as the start-up task runs them;
//   - steps 1 to 7 (the model's constructor: catalogue, services, settings);
//   - the main window's first frame after the constructor, for the library and for an empty
//     one (the engine prepared as the application prepares it);
//   - the main-thread time to apply a changed snapshot, and the main thread's longest stall
//     in the 2 seconds after it, while the replaced snapshot is freed;
//   - resident memory 10 seconds after start (and, for reference, before the model starts,
//     once the heap the library's building left is trimmed).
// Run it with QT_QPA_PLATFORM=offscreen (or under a display).
#include "App/Model/AppModel.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/UpdateManager.h"
#include "App/Model/WindowEngine.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "QuorvCore/Support/ResourceFolder.h"
#include "StallMeter.h"
#include "Support/SyntheticCatalogue.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace {

using quorv::bench::SyntheticCatalogue;

void print(const char* phase, double milliseconds, const char* target)
{
    std::printf("%-46s %10.1f ms   (target %s)\n", phase, milliseconds, target);
    std::fflush(stdout);
}

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The resident memory's parts as /proc/self/status gives them ("RssAnon" and so on), in MB.
double residentPartMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}

void printResident(const char* moment, const char* target)
{
    std::printf("%-46s %10.0f MB   (%s; anonymous %.0f, files %.0f)\n", moment, residentMegabytes(), target,
                residentPartMegabytes("RssAnon"), residentPartMegabytes("RssFile"));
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

// Waits in the event loop until `done` or the limit.
void waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Start {
    std::unique_ptr<quorv::ThumbnailLoader> thumbnails = std::make_unique<quorv::ThumbnailLoader>();
    std::unique_ptr<quorv::AppModel> model;
    std::unique_ptr<quorv::UpdateManager> updates;
    std::unique_ptr<QQmlApplicationEngine> engine;
    double constructed = 0;
    double firstFrame = 0;
};

// Creates the model and the main window the way main does and measures until the
// window's first frame.
Start start(const std::filesystem::path& storage, quorv::SystemEvents& events, quorv::DesktopServices& desktop)
{
    Start started;
    QElapsedTimer timer;
    timer.start();
    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(storage.string())},
        quorv::LaunchEnvironment::current());
    started.model = std::make_unique<quorv::AppModel>(std::move(options), events, desktop, *started.thumbnails);
    started.constructed = double(timer.nsecsElapsed()) / 1e6;
    started.updates = std::make_unique<quorv::UpdateManager>(desktop);

    started.engine = std::make_unique<QQmlApplicationEngine>();
    quorv::prepareWindowEngine(*started.engine, *started.thumbnails, quorv::resourceFolder());
    started.engine->setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(started.model.get())},
                                          {QStringLiteral("updates"), QVariant::fromValue(started.updates.get())}});
    bool drawn = false;
    QMetaObject::Connection frames;
    const QMetaObject::Connection loaded =
        QObject::connect(started.model.get(), &quorv::AppModel::libraryLoaded, started.engine.get(), [&] {
            started.engine->load(QUrl(QStringLiteral("qrc:/Quorvane/Main.qml")));
            auto* window = qobject_cast<QQuickWindow*>(started.engine->rootObjects().value(0));
            if (!window)
                return;
            frames = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                if (!drawn)
                    started.firstFrame = double(timer.nsecsElapsed()) / 1e6;
                drawn = true;
            });
        });
    waitUntil([&] { return drawn; }, 120'000);
    QObject::disconnect(loaded);
    QObject::disconnect(frames);
    return started;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const int clips = SyntheticCatalogue::defaultClipCount();
    std::printf("Synthetic library: %d clips x %d stills (building...)\n", clips, SyntheticCatalogue::kStillsPerClip);
    std::fflush(stdout);
    SyntheticCatalogue library(SyntheticCatalogue::Options{.clips = clips, .folderRows = true, .stillFiles = true});

    // Warm the cache once, then measure the services the start-up task calls.
    library.catalogue().recoverInterruptedWork();
    print("recoverInterruptedWork", timed([&] { library.catalogue().recoverInterruptedWork(); }), "<= 2500 ms");
    library.catalogue().embeddingCount(SyntheticCatalogue::kModel);
    print("embeddingCount", timed([&] { library.catalogue().embeddingCount(SyntheticCatalogue::kModel); }),
          "<= 1000 ms");
    print("snapshot", timed([&] { library.catalogue().snapshot(); }), "(for reference)");
    library.close();
    // What the building left in the heap is this program's, not the application's.
    malloc_trim(0);
    printResident("resident memory before the model starts", "for reference");

    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    {
        Start started = start(library.storage(), events, desktop);
        print("steps 1-7 (model constructor)", started.constructed, "<= 100 ms");
        print("window's first frame", started.firstFrame, "<= 4000 ms");
        waitUntil([&] { return false; }, 1000);

        // A changed snapshot, read and indexed off the main thread, applied on it.
        quorv::LibrarySnapshot changed = started.model->catalogue().snapshot();
        changed.generation = started.model->snapshot().generation() + 1;
        quorv::AppliedSnapshot applied(std::move(changed));
        quorv::bench::StallMeter stalls;
        print("apply a changed snapshot (main thread)",
              timed([&] { started.model->receive(std::move(applied), started.model->progress()); }), "<= 16 ms");
        stalls.reset();
        waitUntil([] { return false; }, 2000);
        print("longest main-thread stall in the next 2 s", stalls.longest(), "(for reference)");

        waitUntil([] { return false; }, 10'000 - int(started.firstFrame) - 3000);
        printResident("resident memory 10 s after start", "target <= 450 MB");
        // How much of it is freed heap that the allocator kept.
        malloc_trim(0);
        printResident("resident memory after malloc_trim", "for reference");
        started.model->prepareToQuit();
        started.engine.reset();
    }

    SyntheticCatalogue empty(SyntheticCatalogue::Options{.clips = 0});
    empty.close();
    Start started = start(empty.storage(), events, desktop);
    print("window's first frame, empty library", started.firstFrame, "<= 500 ms");
    printResident("resident memory, empty library", "for reference");
    started.model->prepareToQuit();
    started.engine.reset();
    return 0;
}
