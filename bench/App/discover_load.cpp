// The Discover page in the main window over the synthetic library (100,000 clips by default;
// QUORV_BENCH_CLIPS scales it; every still has an embedding), under Xvfb:
//   - navigating to Discover and waiting for the ideas: the load time, and the longest
//     lateness of a 5 ms timer while the load runs (target: the window never stalls over
//     50 ms), apart from the page switch up to the page's first frame;
//   - eight five-hit ideas shown and the pointer swept across every tile at the default
//     hover delay: the players created (target 0).
// Run by hand: xvfb-run -a -s "-screen 0 1600x1000x24" bench_app_discover_load
#include "App/Model/AppModel.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/UpdateManager.h"
#include "App/Model/WindowEngine.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "StallMeter.h"
#include "Support/SyntheticCatalogue.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

using quorv::bench::StallMeter;

void waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The tiny CLIP model of the shared reference data, linked into a folder of its own.
std::filesystem::path modelFolder(const std::filesystem::path& under)
{
    const std::filesystem::path folder = under / "CLIP";
    std::filesystem::create_directories(folder);
    for (const char* file : {"tiny/ImageEncoder.safetensors", "tiny/TextEncoder.safetensors", "vocab.json", "merges.txt"})
        std::filesystem::create_symlink(std::filesystem::path(QUORV_SHARED_DIR) / "clip" / file,
                                        folder / std::filesystem::path(file).filename());
    return folder;
}

// The pointer moved to the point of the window, as the window system reports it.
void movePointer(QQuickWindow* window, QPointF point)
{
    QMouseEvent move(QEvent::MouseMove, point, window->mapToGlobal(point), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
}

void collect(QQuickItem* item, const QString& objectName, QList<QQuickItem*>& found)
{
    if (item->objectName() == objectName && item->isVisible())
        found.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, objectName, found);
}

// Eight ideas of five hits, each hit with the clip's first still.
std::vector<quorv::DiscoveryIdea> eightIdeas(quorv::AppModel& model)
{
    const quorv::ClipList& clips = model.snapshot().snapshot().clips;
    std::vector<quorv::DiscoveryIdea> ideas;
    for (std::size_t number = 0; number < 8; ++number) {
        quorv::DiscoveryIdea idea;
        idea.title = "Idea " + std::to_string(number + 1);
        idea.category = "Places";
        for (std::size_t hit = 0; hit < 5; ++hit) {
            const quorv::Clip& clip = clips.at(number * 5 + hit);
            idea.hits.push_back(quorv::SearchHit{clip, model.catalogue().frames(clip.id).front(), 0.5f});
        }
        idea.id = quorv::discoveryIdeaID(idea.title, idea.hits);
        ideas.push_back(std::move(idea));
    }
    return ideas;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const int clipCount = quorv::bench::SyntheticCatalogue::defaultClipCount();
    std::printf("Synthetic library: %d clips (building...)\n", clipCount);
    std::fflush(stdout);
    quorv::bench::SyntheticCatalogue library(quorv::bench::SyntheticCatalogue::Options{.clips = clipCount});
    library.close();

    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(library.storage().string())},
        quorv::LaunchEnvironment::current());
    options.retrieval.modelFolder = modelFolder(library.storage());
    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    bool started = false;
    QObject::connect(&model, &quorv::AppModel::startupFinished, [&] { started = true; });
    waitUntil([&] { return started; }, 300'000);

    // Declared before the engine, which binds to it until it is gone.
    quorv::UpdateManager updates(desktop);
    QQmlApplicationEngine engine;
    quorv::prepareWindowEngine(engine, thumbnails, QUORV_SOURCE_RESOURCES_DIR);
    engine.setInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(&model)}, {QStringLiteral("updates"), QVariant::fromValue(&updates)}});
    engine.load(QUrl(QStringLiteral("qrc:/Quorvane/Main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr
                                                  : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        std::printf("The main window did not load.\n");
        return 1;
    }
    window->show();
    waitUntil([] { return false; }, 1000);

    StallMeter stalls;
    // The page switch (the grid goes, the page comes) is measured apart from the rest of the
    // load, which starts in the same turn: up to the first frame of the page drawn.
    double switchStall = 0;
    bool loading = false;
    bool pageDrawn = false;
    int loads = 0;
    QObject::connect(&model, &quorv::AppModel::discoveringChanged, [&] {
        loading = model.discovering();
        loads += loading ? 0 : 1;
    });
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
        if (loading && !pageDrawn) {
            pageDrawn = true;
            switchStall = stalls.longest();
            stalls.reset();
        }
    });
    QElapsedTimer load;
    load.start();
    model.navigate(quorv::LibraryPage::Discover);
    waitUntil([&] { return loads > 0; }, 600'000);
    const double loadMs = double(load.nsecsElapsed()) / 1e6;
    const double loadStall = stalls.longest();
    std::printf("%-50s %10.1f ms   (for reference)\n", "navigation to the ideas shown", loadMs);
    std::printf("%-50s %10.1f ms   (for reference)\n", "longest lateness up to the page's first frame", switchStall);
    std::printf("%-50s %10.1f ms   (target <= 50 ms)\n", "longest lateness from then to the ideas", loadStall);
    std::printf("ideas: %zu%s%s\n", model.discoveries().size(), model.discoveryError() ? ", error: " : "",
                model.discoveryError() ? qPrintable(*model.discoveryError()) : "");

    model.setDiscoveries(eightIdeas(model));
    waitUntil([] { return false; }, 1000);
    int players = 0;
    QObject::connect(&model, &quorv::AppModel::hoverPreviewPlayerChanged, [&] { players += model.hoverPreviewPlayer() ? 1 : 0; });
    auto* page = window->findChild<QQuickItem*>(QStringLiteral("discoverView"));
    QList<QQuickItem*> tiles;
    if (page)
        collect(page, QStringLiteral("discoveryMoment"), tiles);
    auto* flickable = page ? qobject_cast<QQuickItem*>(page->property("contentItem").value<QObject*>()) : nullptr;
    stalls.reset();
    for (QQuickItem* tile : tiles) {
        // Scrolled so the tile is in view, then crossed left to right in about 80 ms.
        if (flickable) {
            const double top = tile->mapToItem(flickable->childItems().constFirst(), QPointF(0, 0)).y();
            flickable->setProperty("contentY", std::max(0.0, top - 100));
            waitUntil([] { return false; }, 20);
        }
        for (int step = 0; step <= 4; ++step) {
            const QPointF point(tile->width() * (0.1 + 0.2 * step), tile->height() / 2);
            movePointer(window, tile->mapToScene(point));
            waitUntil([] { return false; }, 16);
        }
    }
    movePointer(window, QPointF(5, 5));
    waitUntil([] { return false; }, 1000);
    std::printf("%-50s %10d      (target 0)\n", qPrintable(QStringLiteral("players created sweeping %1 tiles").arg(tiles.size())),
                players);
    std::printf("%-50s %10.1f ms   (for reference)\n", "longest 5 ms timer lateness during the sweep", stalls.longest());
    model.prepareToQuit();
    return 0;
}
