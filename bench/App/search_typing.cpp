// The search bar over the synthetic library (run by hand under `xvfb-run -a`): first the
// filter panel's codec list, computed from every clip (given eight codec names) where a
// snapshot is built, off the main thread in the application, alone; and the filter editor's
// whole main-thread reaction to a snapshot change; then
// the main window with twelve characters typed into the search field 60 ms apart while the
// model's searches run (the bar's spinner animates throughout). Prints the median and the
// slowest codec-list times, the frame intervals from the first key until the last search
// has finished (median, 95th percentile, largest), and the searches started and finished.
//
// Options: QUORV_BENCH_CLIPS (100000).
#include "App/Model/AppModel.h"
#include "App/Model/CodecList.h"
#include "App/Model/FilterEditor.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/UpdateManager.h"
#include "App/Model/WindowEngine.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "Support/SyntheticCatalogue.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace {

constexpr int kRepetitions = 15;
constexpr int kKeyIntervalMs = 60;
const QString kTyped = QStringLiteral("harbour reel");

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

void report(const char* label, const std::vector<double>& values)
{
    std::printf("  %-40s median %8.3f ms   slowest %8.3f ms\n", label, percentile(values, 0.5),
                *std::max_element(values.begin(), values.end()));
}

void waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The shown snapshot as a newer generation whose clips carry eight codec names.
quorv::AppliedSnapshot withCodecs(const quorv::AppModel& model)
{
    static const char* const names[] = {"hevc", "h264", "prores", "ProRes", "H.264", "dnxhd", "av1", "mpeg2video"};
    quorv::LibrarySnapshot snapshot = model.snapshot().snapshot();
    snapshot.generation += 1;
    for (std::size_t i = 0; i < snapshot.clips.size(); ++i) {
        quorv::Clip clip = snapshot.clips[i];
        clip.codec = names[i % 8];
        snapshot.clips.replace(i, std::move(clip));
    }
    return quorv::AppliedSnapshot(std::move(snapshot));
}

void measureCodecList(quorv::AppModel& model)
{
    quorv::FilterEditor editor;
    editor.setModel(&model);
    std::vector<double> alone;
    std::vector<double> reaction;
    std::size_t names = 0;
    for (int i = 0; i < kRepetitions; ++i) {
        quorv::AppliedSnapshot next = withCodecs(model);
        const Clock::time_point start = Clock::now();
        names = quorv::codecList(next.snapshot().clips).size();
        alone.push_back(msSince(start));

        // The editor alone observes the model here: the change reaches it through the model's
        // snapshot signal.
        const Clock::time_point changed = Clock::now();
        model.setSnapshot(std::move(next));
        reaction.push_back(msSince(changed));
    }
    std::printf("codec list of %zu clips (%zu names)\n", model.snapshot().snapshot().clips.size(), names);
    report("codecList", alone);
    report("snapshot change with the filter editor", reaction);
}

} // namespace

int main(int argc, char* argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication application(argc, argv);

    quorv::bench::SyntheticCatalogue library(quorv::bench::SyntheticCatalogue::Options{});
    library.close();

    auto started = std::make_shared<std::atomic<int>>(0);
    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(library.storage().string())},
        quorv::LaunchEnvironment::current());
    options.searchStarting = [started](const quorv::SearchRequest&, std::stop_token) { ++*started; };
    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    QEventLoop startup;
    QObject::connect(&model, &quorv::AppModel::startupFinished, &startup, &QEventLoop::quit);
    startup.exec();
    waitUntil([&] { return !model.snapshot().snapshot().clips.empty() && !model.searching(); }, 120'000);

    measureCodecList(model);

    // Declared before the engine, which binds to it until it is gone.
    quorv::UpdateManager updates(desktop);
    QQmlApplicationEngine engine;
    quorv::prepareWindowEngine(engine, thumbnails, QUORV_SOURCE_RESOURCES_DIR);
    engine.setInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(&model)}, {QStringLiteral("updates"), QVariant::fromValue(&updates)}});
    engine.load(QUrl(QStringLiteral("qrc:/Quorvane/Main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    auto* field = window ? window->findChild<QQuickItem*>(QStringLiteral("searchField")) : nullptr;
    if (!field) {
        std::fprintf(stderr, "the window or its search field did not load\n");
        return 1;
    }
    window->requestActivate();
    waitUntil([] { return false; }, 2000);
    field->forceActiveFocus();

    // Frames from the first key until the search after the last key has finished.
    std::vector<double> intervals;
    QElapsedTimer clock;
    qint64 last = -1;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!clock.isValid())
            return;
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0)
            intervals.push_back(double(now - last) / 1e6);
        last = now;
    });
    int finishedAfterLastKey = 0;
    bool typed = false;
    QObject::connect(&model, &quorv::AppModel::searchingChanged, window, [&] {
        if (typed && !model.searching())
            ++finishedAfterLastKey;
    });
    const int startedBefore = *started;
    int next = 0;
    QTimer keys;
    keys.setInterval(kKeyIntervalMs);
    QObject::connect(&keys, &QTimer::timeout, window, [&] {
        const QString key = kTyped.mid(next, 1);
        const int code = key == QStringLiteral(" ") ? Qt::Key_Space : Qt::Key_A + (key.at(0).unicode() - 'a');
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, key);
        QCoreApplication::sendEvent(window, &press);
        QCoreApplication::sendEvent(window, &release);
        if (++next == kTyped.size()) {
            keys.stop();
            typed = true;
        }
    });
    clock.start();
    keys.start();
    waitUntil([&] { return typed && !model.searching(); }, 120'000);
    const double typingMs = double(clock.elapsed());
    clock.invalidate();

    std::printf("typed \"%s\" (%lld characters, %d ms apart): query \"%s\", %lld hits of %lld, %.0f ms in all\n",
                qPrintable(kTyped), static_cast<long long>(kTyped.size()), kKeyIntervalMs,
                qPrintable(model.searchQuery()), static_cast<long long>(model.searchHits().size()),
                static_cast<long long>(model.searchTotal()), typingMs);
    std::printf("  frames %zu, interval median %.1f ms, p95 %.1f ms, max %.1f ms\n", intervals.size(),
                percentile(intervals, 0.5), percentile(intervals, 0.95),
                intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
    std::printf("  searches started %d, finished after the last key %d\n", *started - startedBefore,
                finishedAfterLastKey);
    return 0;
}
