// sourceURL as covers and shot tiles ask for it on every redraw, on the main thread: 10,000
// clips of the synthetic catalogue asked once (each first answer reads the catalogue), then
// again (answered from the cache of the applied snapshot). Prints the mean and the slowest
// answer of each pass beside the mean of the one catalogue read a first answer makes. Run
// by hand from the build tree.
#include "App/Model/AppModel.h"
#include "App/Model/ThumbnailLoader.h"
#include "App/Platform/DesktopServices.h"
#include "App/Platform/SystemEvents.h"
#include "Support/SyntheticCatalogue.h"

#include <QGuiApplication>
#include <QStringList>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kAsked = 10'000;

struct Pass {
    double meanMs = 0;
    double slowestMs = 0;
    std::size_t answered = 0;
};

Pass askAll(quorv::AppModel& model, const std::vector<quorv::Clip>& clips)
{
    using Clock = std::chrono::steady_clock;
    Pass pass;
    double totalMs = 0;
    for (const quorv::Clip& clip : clips) {
        const auto start = Clock::now();
        const bool answered = model.sourceURL(clip).has_value();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        totalMs += ms;
        pass.slowestMs = std::max(pass.slowestMs, ms);
        pass.answered += answered ? 1 : 0;
    }
    pass.meanMs = totalMs / static_cast<double>(clips.size());
    return pass;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    quorv::bench::SyntheticCatalogue library(quorv::bench::SyntheticCatalogue::Options{});
    library.close();

    quorv::AppModelOptions options;
    options.arguments = quorv::LaunchArguments::parse(
        {QStringLiteral("quorvane"), QStringLiteral("--storage"), QString::fromStdString(library.storage().string())},
        quorv::LaunchEnvironment::current());
    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    QEventLoop startup;
    QObject::connect(&model, &quorv::AppModel::startupFinished, &startup, &QEventLoop::quit);
    startup.exec();
    if (model.snapshot().snapshot().clips.size() < kAsked) {
        std::fprintf(stderr, "the library holds fewer than %zu clips\n", kAsked);
        return 1;
    }
    const quorv::ClipList& all = model.snapshot().snapshot().clips;
    const std::vector<quorv::Clip> clips(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kAsked));

    // The bound: the one catalogue read each first answer makes.
    const auto boundStart = std::chrono::steady_clock::now();
    std::size_t accessible = 0;
    for (const quorv::Clip& clip : clips)
        accessible += model.catalogue().canAccessClip(clip.id, clip.revision) ? 1 : 0;
    const double boundMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - boundStart).count()
        / static_cast<double>(clips.size());

    const Pass first = askAll(model, clips);
    const Pass cached = askAll(model, clips);
    std::printf("library: %zu clips; asked: %zu\n", all.size(), clips.size());
    std::printf("canAccessClip alone: mean %.4f ms (%zu accessible)\n", boundMs, accessible);
    std::printf("first answers:  mean %.4f ms, slowest %.4f ms (%zu with a URL)\n", first.meanMs, first.slowestMs,
                first.answered);
    std::printf("cached answers: mean %.5f ms, slowest %.4f ms (%zu with a URL)\n", cached.meanMs, cached.slowestMs,
                cached.answered);
    model.prepareToQuit();
    return 0;
}
