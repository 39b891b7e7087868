// The archive home's editorial sections over a large library (run by hand under
// `xvfb-run -a`): the synthetic library (QUORV_BENCH_CLIPS clips, 100,000 by default) in a
// real model, 200 collections of 50 members each, the shelf page with its sections in a
// window. Prints:
//   - the main-thread time of applying one organisation refresh to the sections (from its
//     first field to its completion, the cards rebuilt in that turn), for several refreshes;
//   - the frame intervals (median, 95th percentile, largest) of scrolling the archive home
//     from the top to the end and back at a constant speed.
//
// Options: QUORV_BENCH_CLIPS (100000), QUORV_BENCH_SPEED (10000 px/s).
#include "App/Model/AppModel.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/WindowEngine.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "Support/SyntheticCatalogue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace {

constexpr int kCollections = 200;
constexpr int kMembers = 50;
constexpr int kRefreshes = 5;

void waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

// Members spread over the whole library, so that finding a card's first three walks far.
void organise(quorv::Catalogue& catalogue)
{
    const quorv::LibrarySnapshot snapshot = catalogue.snapshot();
    const auto& clips = snapshot.clips;
    const std::size_t stride = std::max<std::size_t>(1, clips.size() / kMembers);
    for (int collection = 0; collection < kCollections; ++collection) {
        const std::string id = catalogue.createCollection("Collection " + std::to_string(collection));
        for (int member = 0; member < kMembers; ++member)
            catalogue.setMembership(clips[(std::size_t(member) * stride + std::size_t(collection)) % clips.size()].id,
                                    id, true);
    }
}

// Down to the end and back up at a constant speed, one frame at a time; the intervals.
std::vector<double> scrollPass(QQuickWindow& window, QQuickItem& list, double pixelsPerSecond)
{
    std::vector<double> intervals;
    const double travel = std::max(0.0, list.property("contentHeight").toDouble() - list.height());
    const double duration = 2 * travel / pixelsPerSecond;
    QElapsedTimer clock;
    qint64 last = -1;
    bool done = false;
    const auto onFrame = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            intervals.push_back(double(now - last) / 1e6);
        last = now;
        const double distance = double(now) / 1e9 * pixelsPerSecond;
        done = distance >= 2 * travel;
        const double y = distance <= travel ? distance : std::max(0.0, 2 * travel - distance);
        list.setProperty("contentY", list.property("originY").toDouble() + y);
        window.update();
    });
    clock.start();
    window.update();
    while (!done && clock.elapsed() < qint64(duration * 1000) + 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(onFrame);
    return intervals;
}

} // namespace

int main(int argc, char* argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication application(argc, argv);
    const double speed =
        qEnvironmentVariableIsSet("QUORV_BENCH_SPEED") ? qEnvironmentVariable("QUORV_BENCH_SPEED").toDouble() : 10'000;

    quorv::bench::SyntheticCatalogue library(quorv::bench::SyntheticCatalogue::Options{});
    organise(library.catalogue());
    library.close();

    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(library.storage().string())},
        quorv::LaunchEnvironment::current());
    options.searchDebounce = std::chrono::milliseconds(0);
    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    bool started = false;
    QObject::connect(&model, &quorv::AppModel::startupFinished, [&] { started = true; });
    waitUntil([&] { return started; }, 300'000);
    waitUntil([&] { return model.collections().size() == std::size_t(kCollections) && !model.searching(); }, 60'000);
    std::printf("%zu clips, %zu collections of %d members\n", model.snapshot().snapshot().clips.size(),
                model.collections().size(), kMembers);

    QQmlEngine engine;
    quorv::prepareWindowEngine(engine, thumbnails, QUORV_SOURCE_RESOURCES_DIR);
    QQuickWindow window;
    window.resize(1280, 800);
    window.setColor(QColor(0x1c, 0x1c, 0x1e));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Quorvane\n"
                      "ShelfView { id: shelf; width: 1280; height: 800\n"
                      "  editorialSections: Component { ArchiveEditorialSections { model: shelf.model } } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    if (!component.isReady()) {
        std::fprintf(stderr, "the archive home does not load:\n%s\n", qPrintable(component.errorString()));
        model.prepareToQuit();
        return 1;
    }
    std::unique_ptr<QObject> object(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
    auto* shelf = qobject_cast<QQuickItem*>(object.get());
    if (!shelf) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        model.prepareToQuit();
        return 1;
    }
    shelf->setParentItem(window.contentItem());
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* list = shelf->findChild<QQuickItem*>(QStringLiteral("shelfList"));
    if (!list || !model.archiveHome()) {
        std::fprintf(stderr, "no archive home\n");
        return 1;
    }

    // An apply runs from its first field (the collections) to its completion, in one turn.
    QElapsedTimer applyTimer;
    QObject::connect(&model, &quorv::AppModel::collectionsChanged, [&] { applyTimer.start(); });
    std::vector<double> applies;
    for (int refresh = 0; refresh < kRefreshes; ++refresh) {
        bool applied = false;
        model.refreshOrganization([&] {
            applies.push_back(double(applyTimer.nsecsElapsed()) / 1e6);
            applied = true;
        });
        waitUntil([&] { return applied; }, 60'000);
    }
    std::printf("main-thread apply of a refresh to the sections: median %.1f ms, max %.1f ms (target < 30 ms)\n",
                percentile(applies, 0.5), applies.empty() ? 0.0 : *std::max_element(applies.begin(), applies.end()));

    std::printf("content height %.0f px, scrolled at %.0f px/s\n", list->property("contentHeight").toDouble(), speed);
    for (int pass = 1; pass <= 2; ++pass) {
        const std::vector<double> intervals = scrollPass(window, *list, speed);
        std::printf("pass %d: %zu frames, interval median %.1f ms, p95 %.1f ms (target < 20), max %.1f ms (target "
                    "<= 50)\n",
                    pass, intervals.size(), percentile(intervals, 0.5), percentile(intervals, 0.95),
                    intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
    }
    shelf->setParentItem(nullptr);
    model.prepareToQuit();
    return 0;
}
