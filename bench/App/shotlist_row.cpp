// The shotlist editor's shot row and candidates (run by hand under `xvfb-run -a`): the shared
// synthetic library (QUORV_BENCH_CLIPS clips, 100,000 by default) in a real model, a shotlist
// of 1,000 clip shots open in the editor on screen. Prints:
//   - the model's own reload on that catalogue (for reference);
//   - 50 moves (first to last, last to first, a middle one to the front) issued as drops on
//     the row's zones: from the drop to the new order drawn, median and largest;
//   - the main thread's longest block meanwhile (a 5 ms timer's lateness);
//   - the row scrolled end to end and back at 4,000 px/s: frame intervals median, p95, max;
//   - one filter keystroke over every candidate: its main-thread time.
#include "App/Model/AppModel.h"
#include "App/Model/ShotCandidates.h"
#include "App/Model/ShotRows.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/WindowEngine.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "StallMeter.h"
#include "Support/SyntheticCatalogue.h"

#include <QElapsedTimer>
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

constexpr int kShots = 1'000;
constexpr int kMoves = 50;

void waitUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication application(argc, argv);
    quorv::bench::SyntheticCatalogue library(quorv::bench::SyntheticCatalogue::Options{});
    std::string shotlistID;
    {
        quorv::Catalogue& catalogue = library.catalogue();
        const quorv::ClipList clips = catalogue.snapshot().clips;
        shotlistID = catalogue.createShotlist("Bench", std::nullopt);
        for (int shot = 0; shot < kShots; ++shot) {
            const quorv::Clip& clip = clips[std::size_t(shot) * 7 % clips.size()];
            catalogue.addShot(shotlistID, clip.id, 0, std::min(clip.duration, 1.0), std::nullopt, std::nullopt, "",
                              std::nullopt);
        }
    }
    library.close();

    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(library.storage().string())},
        quorv::LaunchEnvironment::current());
    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    bool started = false;
    QObject::connect(&model, &quorv::AppModel::startupFinished, [&] { started = true; });
    waitUntil([&] { return started; }, 300'000);
    std::printf("%zu clips, a shotlist of %d shots\n", model.snapshot().snapshot().clips.size(), kShots);

    std::vector<double> reloads;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        model.reload([&] { done = true; });
        waitUntil([&] { return done; }, 300'000);
        reloads.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("model reload: median %.1f ms\n", percentile(reloads, 0.5));

    QQmlEngine engine;
    quorv::prepareWindowEngine(engine, thumbnails, QUORV_SOURCE_RESOURCES_DIR);
    QQuickWindow window;
    window.resize(1280, 850);
    QQmlComponent component(&engine);
    component.setData("import Quorvane\nShotlistsView { width: 1280; height: 850 }", QUrl(QStringLiteral("qrc:/bench.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
    auto* page = qobject_cast<QQuickItem*>(object.get());
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    page->setParentItem(window.contentItem());
    window.show();
    model.openShotlist(QString::fromStdString(shotlistID));
    QQuickItem* row = nullptr;
    waitUntil([&] { return (row = findItem(window.contentItem(), QStringLiteral("shotRow"))) && row->property("count").toInt() == kShots; },
              120'000);
    if (!row) {
        std::fprintf(stderr, "no shot row\n");
        return 1;
    }
    auto* rows = qobject_cast<quorv::ShotRows*>(row->property("model").value<QObject*>());

    // The editor's first frames create its visible tiles: the moves are measured from a window
    // that has drawn them and settled.
    bool drawn = false;
    const auto onFirstFrame = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { drawn = true; });
    waitUntil([&] { return drawn; }, 60'000);
    QObject::disconnect(onFirstFrame);
    waitUntil([] { return false; }, 1'000);

    // Each move: the payload dropped as a zone's `receive` does, then the frame that shows it.
    std::vector<double> moves;
    quorv::bench::StallMeter stalls;
    for (int move = 0; move < kMoves; ++move) {
        const std::vector<quorv::ShotEntry> shots = model.currentShots();
        const quorv::ShotEntry& moving = move % 3 == 0 ? shots.front() : move % 3 == 1 ? shots.back() : shots[shots.size() / 2];
        const QVariant before = move % 3 == 0 ? QVariant() : QVariant(QString::fromStdString(shots.front().id));
        const QString id = QString::fromStdString(moving.id);
        const int target = move % 3 == 0 ? kShots - 1 : 0;
        bool shown = false;
        bool placed = false;
        const auto onMoved = QObject::connect(rows, &QAbstractItemModel::rowsMoved, [&] {
            placed = rows->data(rows->index(target), quorv::ShotRows::ShotIDRole).toString() == id;
        });
        const auto onFrame = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { shown = shown || placed; });
        QElapsedTimer timer;
        timer.start();
        model.receiveShotPayload(QStringLiteral("quorv-shot:") + id, before, QVariant());
        waitUntil([&] { return shown; }, 120'000);
        moves.push_back(double(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(onMoved);
        QObject::disconnect(onFrame);
    }
    const double worstLateness = stalls.longest();
    std::printf("drop to new order on screen: median %.1f ms, max %.1f ms (reload median %.1f ms)\n",
                percentile(moves, 0.5), largest(moves), percentile(reloads, 0.5));
    std::printf("main thread blocked at most %.1f ms during the moves\n", worstLateness);

    // The row end to end and back, one frame at a time. Frames are swapped on the render
    // thread: each is handled on the main thread, where the row lives.
    const double travel = std::max(0.0, row->property("contentWidth").toDouble() - row->width());
    const double speed = 4'000;
    std::vector<double> intervals;
    QElapsedTimer clock;
    qint64 last = -1;
    bool done = false;
    const auto onFrame = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            intervals.push_back(double(now - last) / 1e6);
        last = now;
        const double distance = double(now) / 1e9 * speed;
        done = distance >= 2 * travel;
        const double x = distance <= travel ? distance : std::max(0.0, 2 * travel - distance);
        row->setProperty("contentX", row->property("originX").toDouble() + x);
        window.update();
    });
    clock.start();
    window.update();
    waitUntil([&] { return done; }, int(2 * travel / speed * 1000) + 60'000);
    QObject::disconnect(onFrame);
    std::printf("row scroll over %.0f px: %zu frames, interval median %.1f ms, p95 %.1f ms, max %.1f ms\n", travel,
                intervals.size(), percentile(intervals, 0.5), percentile(intervals, 0.95), largest(intervals));

    // One keystroke over every candidate, once the names and notes are folded.
    quorv::ShotCandidates candidates;
    candidates.setModel(&model);
    waitUntil([&] { return candidates.count() > 0; }, 120'000);
    std::vector<double> keystrokes;
    for (const char* query : {"r", "re", "ree", "reel", "reel7", ""}) {
        QElapsedTimer timer;
        timer.start();
        candidates.setQuery(QString::fromLatin1(query));
        keystrokes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%d candidates; filter keystroke: median %.2f ms, max %.2f ms\n", candidates.count(),
                percentile(keystrokes, 0.5), largest(keystrokes));
    page->setParentItem(nullptr);
    return 0;
}
