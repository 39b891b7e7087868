// Publishing a search result on the main thread with the 100,000-clip synthetic library
// shown: 100 and 10,000 hits (visual hits, each with its still) stored in the order a
// finished search publishes them (hits, total, not searching), then every value the shelf
// derives from them read once, in C++ and as QML reads it. Prints the median and the
// slowest of the repetitions. Run by hand from the build tree.
#include "App/Model/AppModel.h"
#include "App/Model/ThumbnailLoader.h"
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

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<quorv::SearchHit> hitsOf(const quorv::ClipList& clips, std::size_t count)
{
    std::vector<quorv::SearchHit> hits;
    for (std::size_t i = 0; i < count && i < clips.size(); ++i) {
        quorv::PreviewFrame still;
        still.id = clips[i].id + "-still";
        still.assetID = clips[i].id;
        still.actual = 1.5;
        hits.push_back({clips[i], still, 0.5f});
    }
    return hits;
}

// One publication and one read of every derived value; the milliseconds of both.
std::pair<double, double> publishAndRead(quorv::AppModel& model, std::vector<quorv::SearchHit> hits)
{
    const qint64 total = qint64(hits.size());
    const Clock::time_point start = Clock::now();
    model.setSearchHits(std::move(hits));
    model.setSearchTotal(total);
    model.setSearching(false);
    const double published = msSince(start);

    const Clock::time_point read = Clock::now();
    std::size_t seen = model.title().size() + model.subtitle().size();
    seen += model.visibleClips().size() + model.matchedFrames().size();
    seen += model.qmlVisibleClips().size() + std::size_t(model.qmlMatchedFrames().size());
    seen += model.activeSearch() ? 1 : 0;
    seen += model.effectiveFilters().status ? 1 : 0;
    seen += model.totalDuration() > 0 ? 1 : 0;
    const double derived = msSince(read);
    if (seen == 0)
        std::fprintf(stderr, "nothing was read\n");
    return {published, derived};
}

void report(const char* label, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-28s median %8.3f ms   slowest %8.3f ms\n", label, values[values.size() / 2], values.back());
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
    // The model's own searches stay out of the measurement.
    options.searchDebounce = std::chrono::hours(1);
    quorv::SystemEvents events;
    quorv::DesktopServices desktop(QDBusConnection::sessionBus());
    quorv::ThumbnailLoader thumbnails;
    quorv::AppModel model(std::move(options), events, desktop, thumbnails);
    QEventLoop startup;
    QObject::connect(&model, &quorv::AppModel::startupFinished, &startup, &QEventLoop::quit);
    startup.exec();
    const quorv::ClipList& clips = model.snapshot().snapshot().clips;
    std::printf("snapshot of %zu clips\n", clips.size());
    model.setSearchMode(QStringLiteral("visual"));
    model.setSearchQuery(QStringLiteral("beach"));

    for (const std::size_t count : {std::size_t(100), std::size_t(10'000)}) {
        std::vector<double> published;
        std::vector<double> derived;
        std::vector<double> both;
        for (int i = 0; i < kRepetitions; ++i) {
            const auto [publish, read] = publishAndRead(model, hitsOf(clips, count));
            published.push_back(publish);
            derived.push_back(read);
            both.push_back(publish + read);
            model.setSearchHits({});
        }
        std::printf("%zu hits\n", count);
        report("publish", published);
        report("derived values read once", derived);
        report("main thread in all", both);
    }
    return 0;
}
