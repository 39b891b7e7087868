// Scrolling a clip-sized grid of stills (run by hand under `xvfb-run -a`):
// a 1280 × 800 GridView of 100,000 FileThumbnail tiles over 2,000 distinct 960 × 540
// JPEGs, scrolled for 20 s at 1,600 px/s and again at 25,600 px/s. Per speed it prints the
// frame intervals (median and 99th percentile after the first second), the largest cache
// size and count seen, the loader's counters (requests = hits + decodes + cancellations
// once the queue drained), decodes per second, and resident memory (growth over the
// second half, peak).
//
// Options: QUORV_BENCH_SECONDS (20), QUORV_BENCH_TILES (100000).
#include "App/Model/SymbolImageProvider.h"
#include "App/Model/ThumbnailImageProvider.h"
#include "App/Model/ThumbnailLoader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <unistd.h>
#include <vector>

// Scrolls the grid from the window's own frame signal: each swapped frame records the time since
// the previous one, samples the loader and, about once a second, process memory, then moves the
// content and asks for another frame. Before that, main prepares the still files and loads the QML
// grid. For each speed it reads the loader's counters, runs scroll, waits for open requests to end
// and hands both readings to report. Loader and grid are shared by the two speeds, so counters are
// reported as differences and the faster run starts with whatever the slower one left cached.
Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace {

constexpr int kStills = 2000;

// An unset or empty variable gives the fallback. Text that is not a number parses as 0 and is
// raised to 1, as are 0 and negative values, so later divisions by the seconds never meet zero.
int setting(const char* name, int fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : std::max(1, value.toInt());
}

double residentMB()
{
    // The first two fields of statm are total and resident size, both in pages: 51,200 resident
    // pages of 4,096 bytes give 200 MB. If the file cannot be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// 2,000 distinct stills, made once and kept in the build tree.
QStringList stillURLs()
{
    const QString folder = QStringLiteral(QUORV_BENCH_CACHE_DIR "/thumbnail-grid");
    QDir().mkpath(folder);
    QStringList urls;
    for (int i = 0; i < kStills; ++i) {
        const QString path = QStringLiteral("%1/still-%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
        // A still is recognised by its file name alone, so after a change to the drawing below,
        // the cached folder must be deleted for it to show.
        if (!QFileInfo::exists(path)) {
            QImage image(960, 540, QImage::Format_RGB32);
            // Hues repeat after 360 stills; the number drawn on top is what keeps every image
            // distinct.
            image.fill(QColor::fromHsv((i * 37) % 360, 160, 80 + (i % 5) * 30));
            QPainter painter(&image);
            painter.setPen(Qt::white);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 64));
            painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
            painter.drawEllipse(QPoint(200 + i % 500, 270), 120, 120);
            painter.end();
            image.save(path, "JPEG", 85);
        }
        urls << QUrl::fromLocalFile(path).toString();
    }
    return urls;
}

// Takes a copy, so sorting leaves the caller's frame order alone. The index is rounded down: for
// 1,200 values and 0.99 it is 1,187 (from 1,187.01). No values give 0.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

struct Run {
    std::vector<double> intervalsMs;
    double largestCacheMB = 0;
    int largestCacheCount = 0;
    std::vector<std::pair<double, double>> residentBySecond; // (seconds, MB)
};

Run scroll(QQuickWindow& window, QQuickItem& grid, quorv::ThumbnailLoader& loader, double pixelsPerSecond,
           int seconds)
{
    Run run;
    QElapsedTimer clock;
    // The furthest the content can move with the last row still at the bottom edge. With 100,000
    // tiles in 5 columns that is 20,000 rows of 160 px less the 800 px view, or 3,199,200 px.
    const double contentHeight = grid.property("contentHeight").toDouble() - grid.height();
    qint64 lastFrameNs = -1;
    double nextSample = 0;
    // Passing the window as context makes the handler run on the window's thread even when frames
    // are swapped on a render thread, so it may touch the grid and these locals.
    const auto onFrame = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double elapsed = static_cast<double>(now) / 1e9;
        if (lastFrameNs >= 0 && elapsed > 1.0)
            run.intervalsMs.push_back(static_cast<double>(now - lastFrameNs) / 1e6);
        lastFrameNs = now;
        const quorv::ThumbnailLoader::Statistics statistics = loader.statistics();
        // Sampled once per frame; a higher value between two frames goes unseen.
        run.largestCacheMB =
            std::max(run.largestCacheMB, static_cast<double>(statistics.cachedBytes) / (1024.0 * 1024.0));
        run.largestCacheCount = std::max(run.largestCacheCount, statistics.cachedCount);
        if (elapsed >= nextSample) {
            run.residentBySecond.emplace_back(elapsed, residentMB());
            nextSample += 1.0;
        }
        // The position follows elapsed time rather than a fixed step, so a late frame jumps
        // further and the speed holds. At 60 frames a second, 25,600 px/s is about 427 px a frame.
        // Past the end it wraps to the top.
        grid.setProperty("contentY", std::fmod(elapsed * pixelsPerSecond, contentHeight));
        // Requests the next frame; without it the chain of frames that drives the scroll could
        // stop.
        window.update();
    });
    clock.start();
    window.update();
    while (clock.elapsed() < seconds * 1000LL)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(onFrame);
    return run;
}

void report(const char* label, const Run& run, const quorv::ThumbnailLoader::Statistics& before,
            const quorv::ThumbnailLoader::Statistics& after, int seconds)
{
    double halfway = 0;
    double last = 0;
    double peak = 0;
    for (const auto& [time, resident] : run.residentBySecond) {
        // Keeps the last sample at or before half time. Samples usually fall just after a whole
        // second, so in a 20 s run this is normally the one taken at about 9 s.
        if (time <= seconds / 2.0)
            halfway = resident;
        last = resident;
        peak = std::max(peak, resident);
    }
    // Includes decodes that ended while the queue drained, since the second reading is taken after
    // that wait.
    const auto decodes = after.decodes - before.decodes;
    std::printf("%s: frames %zu, interval median %.1f ms, p99 %.1f ms (after the first second)\n", label,
                run.intervalsMs.size(), percentile(run.intervalsMs, 0.5), percentile(run.intervalsMs, 0.99));
    std::printf("  cache at most %.1f MiB and %d entries\n", run.largestCacheMB, run.largestCacheCount);
    std::printf("  requests %lld = hits %lld + decodes %lld + cancellations %lld (%s)\n",
                static_cast<long long>(after.requests - before.requests),
                static_cast<long long>(after.hits - before.hits), static_cast<long long>(decodes),
                static_cast<long long>(after.cancellations - before.cancellations),
                after.requests - before.requests ==
                        (after.hits - before.hits) + decodes + (after.cancellations - before.cancellations)
                    ? "balanced"
                    : "NOT balanced");
    std::printf("  decodes %.0f/s; resident %.1f MB at half time, %.1f MB at the end (growth %.1f MB), peak %.1f MB\n",
                static_cast<double>(decodes) / seconds, halfway, last, last - halfway, peak);
}

} // namespace

int main(int argc, char* argv[])
{
    // Large pixel buffers go straight to mmap and back to the system when freed; glibc's
    // adaptive threshold would otherwise keep them in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    QGuiApplication application(argc, argv);
    const int seconds = setting("QUORV_BENCH_SECONDS", 20);
    const int tiles = setting("QUORV_BENCH_TILES", 100'000);
    // Must follow the application object, because drawing text into the images needs Qt's font
    // system.
    const QStringList stills = stillURLs();
    std::printf("%d tiles over %lld stills, %d s per speed, resident %.1f MB before the window\n", tiles,
                static_cast<long long>(stills.size()), seconds, residentMB());

    // Declared outside the block so that it outlives the engine and the image provider given a
    // reference to it.
    quorv::ThumbnailLoader loader;
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The engine takes ownership of both providers.
        engine.addImageProvider(QStringLiteral("thumbnail"), new quorv::ThumbnailImageProvider(loader));
        engine.addImageProvider(QStringLiteral("symbol"),
                                new quorv::SymbolImageProvider(quorv::symbolFolders(QUORV_SOURCE_RESOURCES_DIR)));
        QQuickWindow window;
        window.resize(1280, 800);
        window.setColor(QColor(0x1c, 0x1c, 0x1e));
        QQmlComponent component(&engine);
        // The stills repeat every 2,000 tiles, which is 400 rows or 64,000 px. In 20 s the slow
        // run covers 32,000 px and meets no still twice, while the fast one covers 512,000 px,
        // eight full rounds. The grid is not interactive, so only the frame handler moves it.
        component.setData(R"(
            import QtQuick
            import Quorvane
            GridView {
                required property var stills
                required property int tiles
                width: 1280; height: 800
                cellWidth: 256; cellHeight: 160
                model: tiles
                reuseItems: true
                interactive: false
                delegate: FileThumbnail {
                    required property int index
                    width: 248; height: 152
                    url: stills[index % stills.length]
                }
            })",
                          QUrl(QStringLiteral("qrc:/bench.qml")));
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{"stills", stills}, {"tiles", tiles}}));
        auto* grid = qobject_cast<QQuickItem*>(object.get());
        if (!grid) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        // Sets the visual parent only; the unique_ptr still owns the grid.
        grid->setParentItem(window.contentItem());
        window.show();

        for (const double speed : {1600.0, 25600.0}) {
            const quorv::ThumbnailLoader::Statistics before = loader.statistics();
            const Run run = scroll(window, *grid, loader, speed, seconds);
            // Let the queue drain so every request has ended one way or another.
            QElapsedTimer draining;
            draining.start();
            while (draining.elapsed() < 10'000) {
                const quorv::ThumbnailLoader::Statistics now = loader.statistics();
                // Compares totals since the loader was created, so equality means no request of
                // either run is still open. After 10 s the wait gives up and the report shows the
                // imbalance.
                if (now.requests == now.hits + now.decodes + now.cancellations)
                    break;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            const QByteArray label = QByteArray::number(speed, 'f', 0) + " px/s";
            report(label.constData(), run, before, loader.statistics(), seconds);
        }
        grid->setParentItem(nullptr);
    }
    return 0;
}
