// Scrolling the archive's clip grid (run by hand under `xvfb-run -a`, Mesa's software GL):
// the synthetic 100,000-clip library in a real model, 10,000 of its clips shown as the
// grid's result with covers over 300 distinct real JPEGs, scrolled top to bottom and back
// twice at a constant 10,000 px/s. Prints the GL renderer, the frame intervals of each
// pass (median, 95th percentile, largest) and resident memory before, at the peak of and
// after each pass.
//
// Options: QUORV_BENCH_CLIPS (100000), QUORV_BENCH_SPEED (10000 px/s).
#include "App/Model/AppModel.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Model/WindowEngine.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "Support/SyntheticCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <unistd.h>
#include <vector>

// A statically linked QML plugin needs this reference, or the linker may drop it and "import
// Quorvane" in the inline component would fail.
Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace {

constexpr int kStills = 300;
constexpr int kVisible = 10'000;

// Reads the second field of statm, which counts resident pages, and scales it by the page size:
// 25,600 pages of 4,096 bytes give 100 MB. If the file can't be read, the result is 0.
double residentMB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The stills the covers show: each clip's cover file (its still nearest the sixth) is a link
// to one of a few hundred real JPEGs in "bench-stills".
void writeStills(const std::filesystem::path& storage, int clips)
{
    const std::filesystem::path folder = storage / "bench-stills";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kStills; ++i) {
        QImage image(720, 405, QImage::Format_RGB32);
        // 37 shares no factor with 360, so the 300 stills all get different hues; brightness
        // cycles through five steps from 90 to 210.
        image.fill(QColor::fromHsv((i * 37) % 360, 150, 90 + (i % 5) * 30));
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 48));
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        image.save(QString::fromStdString((folder / ("still-" + std::to_string(i) + ".jpg")).string()), "JPEG", 85);
    }
    for (int i = 0; i < clips; ++i) {
        // Clip 301 gets previews/clip-1000301/r1/5.jpg, linked to still-1.jpg. The link keeps its
        // target as written, so the storage path has to be absolute, and an existing link makes
        // create_symlink throw.
        const std::filesystem::path cover = storage / "previews" / ("clip-" + std::to_string(1'000'000 + i)) / "r1";
        std::filesystem::create_directories(cover);
        std::filesystem::create_symlink(folder / ("still-" + std::to_string(i % kStills) + ".jpg"), cover / "5.jpg");
    }
}

// Takes its own copy, so sorting leaves the caller's frame order alone. The index is rounded down:
// for 10 values, 0.95 gives 8.55, hence the ninth smallest. No values give 0.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::size_t(fraction * double(values.size() - 1))];
}

// Memory figures are in MB. The peak is sampled once per frame, so it stays 0 if no frame arrives.
struct Pass {
    std::vector<double> intervalsMs;
    double before = 0;
    double peak = 0;
    double after = 0;
};

// Down to the end and back up at a constant speed, one frame at a time.
Pass scrollPass(QQuickWindow& window, QQuickItem& list, double pixelsPerSecond)
{
    Pass pass;
    pass.before = residentMB();
    // Content shorter than the view gives no travel, and the first frame then ends the pass. With
    // 100,000 px of travel at 10,000 px/s, the round trip takes 20 s.
    const double travel = std::max(0.0, list.property("contentHeight").toDouble() - list.height());
    const double duration = 2 * travel / pixelsPerSecond;
    QElapsedTimer clock;
    qint64 last = -1;
    bool done = false;
    // The window as context object brings the handler to the GUI thread even when a render thread
    // emits the signal, so the list and the captured locals are touched from one thread.
    const auto onFrame = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] {
        const qint64 now = clock.nsecsElapsed();
        // The first frame only sets the starting time, so the intervals number one fewer than the
        // frames handled.
        if (last >= 0)
            pass.intervalsMs.push_back(double(now - last) / 1e6);
        last = now;
        pass.peak = std::max(pass.peak, residentMB());
        // Position follows the clock, not the frame count, so a slow frame causes a longer jump
        // instead of a slower scroll. With 50,000 px of travel at 10,000 px/s, 7 s gives a
        // distance of 70,000 and a y of 30,000 on the way back.
        const double distance = double(now) / 1e9 * pixelsPerSecond;
        done = distance >= 2 * travel;
        const double y = distance <= travel ? distance : std::max(0.0, 2 * travel - distance);
        list.setProperty("contentY", list.property("originY").toDouble() + y);
        // Requests the next frame, which calls this handler again; without it the chain would stop
        // wherever contentY did not change.
        window.update();
    });
    clock.start();
    window.update();
    // Allows 30 s beyond the planned time, so stalled rendering ends the pass with the intervals
    // gathered so far.
    while (!done && clock.elapsed() < qint64(duration * 1000) + 30'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The handler refers to locals of this function, so it must be gone before they are.
    QObject::disconnect(onFrame);
    pass.after = residentMB();
    return pass;
}

} // namespace

int main(int argc, char* argv[])
{
    // Setting the threshold explicitly turns off glibc's automatic raising of it. Larger blocks
    // keep their own mappings and go back to the system when freed, so resident memory follows
    // what is really held.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication application(argc, argv);
    const double speed = qEnvironmentVariableIsSet("QUORV_BENCH_SPEED") ? qEnvironmentVariable("QUORV_BENCH_SPEED").toDouble() : 10'000;

    const quorv::bench::SyntheticCatalogue::Options catalogueOptions;
    quorv::bench::SyntheticCatalogue library(catalogueOptions);
    // Closed before the model opens the same storage; the covers are also written before then.
    library.close();
    writeStills(library.storage(), catalogueOptions.clips);

    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(library.storage().string())},
        quorv::LaunchEnvironment::current());
    options.searchDebounce = std::chrono::milliseconds(0);
    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    QEventLoop startup;
    QObject::connect(&model, &quorv::AppModel::startupFinished, &startup, &QEventLoop::quit);
    startup.exec();

    // Paged to 10,000 visible clips as "Show more" does.
    for (int page = 0; page < kVisible / 100; ++page)
        model.loadMore();
    QElapsedTimer paging;
    paging.start();
    // The target is the number of hits, not the number of calls. If it isn't reached, the wait
    // ends after 120 s and the line below prints the count actually shown.
    while ((model.searching() || model.searchHits().size() < std::size_t(kVisible)) && paging.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const std::size_t libraryClips = model.snapshot().snapshot().clips.size();
    std::printf("%zu clips in the library, %zu shown after %lld ms of paging, scrolled at %.0f px/s\n", libraryClips,
                model.searchHits().size(), static_cast<long long>(paging.elapsed()), speed);

    QQmlEngine engine;
    quorv::prepareWindowEngine(engine, thumbnails, QUORV_SOURCE_RESOURCES_DIR);
    QQuickWindow window;
    window.resize(1280, 800);
    window.setColor(QColor(0x1c, 0x1c, 0x1e));
    QQmlComponent component(&engine);
    component.setData("import Quorvane\nShelfView { width: 1280; height: 800 }", QUrl(QStringLiteral("qrc:/bench.qml")));
    // The model is passed as an initial property so that bindings already see it during creation.
    // A failed creation gives a null object, which the cast passes on to the check below.
    std::unique_ptr<QObject> object(component.createWithInitialProperties({{"model", QVariant::fromValue(&model)}}));
    auto* shelf = qobject_cast<QQuickItem*>(object.get());
    if (!shelf) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    shelf->setParentItem(window.contentItem());
    window.show();
    QString renderer;
    // A direct connection runs this on the thread that emits the signal, where the OpenGL context
    // is current. With another graphics backend there is no context and the name stays empty.
    QObject::connect(&window, &QQuickWindow::sceneGraphInitialized, &window, [&] {
        if (QOpenGLContext* context = QOpenGLContext::currentContext())
            renderer = QString::fromLatin1(reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER)));
    }, Qt::DirectConnection);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    auto* list = shelf->findChild<QQuickItem*>(QStringLiteral("shelfList"));
    if (!list) {
        std::fprintf(stderr, "no shelf list\n");
        return 1;
    }
    std::printf("renderer: %s\n", renderer.isEmpty() ? "(not OpenGL)" : qPrintable(renderer));
    std::printf("content height %.0f px\n", list->property("contentHeight").toDouble());

    // The second pass starts with whatever the first left in memory, so comparing them tells
    // one-time growth from growth that continues.
    for (int n = 1; n <= 2; ++n) {
        const Pass pass = scrollPass(window, *list, speed);
        std::printf("pass %d: %zu frames, interval median %.1f ms, p95 %.1f ms, max %.1f ms; resident %.1f MB before, "
                    "%.1f MB at peak, %.1f MB after\n",
                    n, pass.intervalsMs.size(), percentile(pass.intervalsMs, 0.5), percentile(pass.intervalsMs, 0.95),
                    pass.intervalsMs.empty() ? 0.0 : *std::max_element(pass.intervalsMs.begin(), pass.intervalsMs.end()),
                    pass.before, pass.peak, pass.after);
    }
    // Only the visual parent is cleared; the unique_ptr still owns the item and deletes it before
    // the window, engine and model, which were declared earlier.
    shelf->setParentItem(nullptr);
    return 0;
}
