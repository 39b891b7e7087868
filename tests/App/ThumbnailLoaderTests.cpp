// The thumbnail cache over real JPEG files: decoding, keys, limits, clearing, orientation
// and cancellation.
#include "App/Model/ThumbnailLoader.h"
#include "StillFiles.h"
#include "TestSupport/HeldCall.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <future>

using namespace quorv;
using namespace quorv::test;

namespace {

// The image the loader delivers for the request, waiting at most ten seconds.
std::optional<QImage> load(ThumbnailLoader& loader, const QString& path, int size)
{
    // Shared with the callback, which may still run after this function has given up waiting.
    auto delivered = std::make_shared<std::promise<QImage>>();
    std::future<QImage> image = delivered->get_future();
    loader.request(path, size, [delivered](const QImage& result) { delivered->set_value(result); });
    // This wait runs no event loop, so the loader has to deliver from a thread of its own or from
    // within request(). An empty optional means nothing came in time; a null image means the
    // loader answered but had no picture.
    if (image.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return std::nullopt;
    return image.get();
}

// Samples at three quarters of each side, because the exact middle is the corner of the white
// quarter. For 720 × 405 that is (540, 303), well inside the fill colour.
QColor centre(const QImage& image)
{
    return image.pixelColor(image.width() * 3 / 4, image.height() * 3 / 4);
}

} // namespace

// The folder is shared by the slots, so file names have to differ between them. The loaders are
// local, so counters start afresh in each test.
class ThumbnailLoaderTests : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    // Ends the program on failure, because QVERIFY cannot return from a function with a result.
    // Using a name again overwrites the file, which the clearing test relies on.
    QString still(const QString& name, QSize size = {960, 540}, QColor colour = Qt::red)
    {
        const QString path = folder_.filePath(name);
        if (!writeStill(path, size, colour))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void decodesOncePerKey()
    {
        ThumbnailLoader loader;
        const QString path = still("once.jpg");
        const std::optional<QImage> first = load(loader, path, 720);
        QVERIFY(first && !first->isNull());
        // The longer side is brought to 720, and the height follows: 540 × 720 / 960 = 405.
        QCOMPARE(first->size(), QSize(720, 405));
        // 720 × 405 pixels at 4 bytes each; the cost limit test builds on this figure.
        QCOMPARE(first->sizeInBytes(), 1'166'400);
        const std::optional<QImage> again = load(loader, path, 720);
        QVERIFY(again && again->constBits() == first->constBits()); // the cached pixels, shared
        QCOMPARE(loader.statistics().decodes, 1);
        QCOMPARE(loader.statistics().hits, 1);

        const std::optional<QImage> smaller = load(loader, path, 360);
        // The exact height is 202.5, so rounding either way is accepted.
        QVERIFY(smaller && smaller->width() == 360 && std::abs(smaller->height() - 203) <= 1);
        // The size is part of the key, so the cached 720 image does not serve a request for 360.
        QCOMPARE(loader.statistics().decodes, 2);
        QCOMPARE(loader.statistics().cachedCount, 2);
        QCOMPARE(ThumbnailLoader::key(path, 720), path + "@720");
    }

    void missingFileIsReadAgainOnceItExists()
    {
        ThumbnailLoader loader;
        const QString path = folder_.filePath("later.jpg");
        const std::optional<QImage> missing = load(loader, path, 720);
        QVERIFY(missing && missing->isNull());
        // A failed load must not be cached, or the file would stay missing after it appears. It
        // still counts as a decode, hence 2 below.
        QCOMPARE(loader.statistics().cachedCount, 0);

        still("later.jpg");
        const std::optional<QImage> found = load(loader, path, 720);
        QVERIFY(found && !found->isNull());
        QCOMPARE(loader.statistics().decodes, 2);
    }

    void clearShowsARewrittenFile()
    {
        ThumbnailLoader loader;
        const QString path = still("rewritten.jpg", {960, 540}, Qt::red);
        QVERIFY(near(centre(*load(loader, path, 720)), Qt::red));
        still("rewritten.jpg", {960, 540}, Qt::blue);
        // Path and size are the same, and the key holds nothing about the file's contents, so the
        // old picture is expected here.
        QVERIFY2(near(centre(*load(loader, path, 720)), Qt::red), "cached until cleared");
        loader.clear();
        QCOMPARE(loader.statistics().cachedCount, 0);
        QVERIFY(near(centre(*load(loader, path, 720)), Qt::blue));
    }

    void sizesAndOrientation()
    {
        ThumbnailLoader loader;
        // Stored landscape with orientation 6 (rotate 90° clockwise): shown upright, portrait.
        const QString plain = still("rotated-source.jpg", {960, 540});
        QFile source(plain);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString rotatedPath = folder_.filePath("rotated.jpg");
        QFile rotated(rotatedPath);
        QVERIFY(rotated.open(QIODevice::WriteOnly));
        rotated.write(withOrientation(source.readAll(), 6));
        // Closed before loading, so that the buffered bytes are in the file when the loader reads
        // it.
        rotated.close();
        const QImage upright = *load(loader, rotatedPath, 720);
        // Turned upright, the picture is 540 × 960, and the limit then applies to its height: 405
        // × 720.
        QCOMPARE(upright.size(), QSize(405, 720));
        // The white quarter was top-left; turned clockwise it is top-right.
        QVERIFY(near(upright.pixelColor(upright.width() - 10, 10), Qt::white));
        QVERIFY(near(upright.pixelColor(10, 10), Qt::red));

        // A picture already below the limit is not enlarged.
        QCOMPARE(load(loader, still("small.jpg", {300, 200}), 720)->size(), QSize(300, 200));
        QCOMPARE(load(loader, still("tall.jpg", {540, 960}), 720)->size(), QSize(405, 720));
    }

    void countLimitEvicts()
    {
        ThumbnailLoader loader;
        const QString path = still("tiny.jpg", {64, 36});
        // Every size makes a key of its own, so one tiny file can fill the cache by count while
        // staying far from the byte limit.
        for (int size = 1; size <= 160; ++size)
            QVERIFY(load(loader, path, size));
        QCOMPARE(loader.statistics().cachedCount, 160);
        QVERIFY(load(loader, path, 161));
        QCOMPARE(loader.statistics().cachedCount, 160);
        const std::int64_t decodes = loader.statistics().decodes;
        QVERIFY(load(loader, path, 1)); // the least recently used went first
        QCOMPARE(loader.statistics().decodes, decodes + 1);
        // Size 161 is still cached, so the decode count stays where reloading size 1 left it.
        QVERIFY(load(loader, path, 161));
        QCOMPARE(loader.statistics().decodes, decodes + 1);
    }

    void costLimitEvicts()
    {
        ThumbnailLoader loader;
        const QString path = still("cost.jpg", {960, 540});
        // 1,166,400 bytes each: 86 fit in 96 MiB, the 87th pushes the first out.
        QList<QString> links;
        // Links give one file 87 paths and so 87 keys. That is below the count limit of 160, so
        // only the byte limit can evict.
        for (int i = 0; i < 87; ++i) {
            links << folder_.filePath(QStringLiteral("cost-%1.jpg").arg(i));
            QVERIFY(QFile::link(path, links.last()));
        }
        for (int i = 0; i < 86; ++i)
            QVERIFY(load(loader, links[i], 720));
        QCOMPARE(loader.statistics().cachedCount, 86);
        QVERIFY(load(loader, links[86], 720));
        QCOMPARE(loader.statistics().cachedCount, 86);
        // 96 MiB is 100,663,296 bytes: 86 images take 100,310,400, while 87 would take
        // 101,476,800.
        QVERIFY(loader.statistics().cachedBytes <= 96LL * 1024 * 1024);
        const std::int64_t decodes = loader.statistics().decodes;
        QVERIFY(load(loader, links[0], 720));
        QCOMPARE(loader.statistics().decodes, decodes + 1);
    }

    void clearDuringDecodeLeavesCacheEmpty()
    {
        // The gates are declared before the loader and so outlive it, as its hook refers to them.
        Gate started;
        Gate release;
        ThumbnailLoader loader(ThumbnailLoader::Options{.decodeStarting = [&](const QString&) {
            started.open();
            release.waitFor();
        }});
        const QString path = still("held.jpg");
        auto delivered = std::make_shared<std::promise<QImage>>();
        std::future<QImage> image = delivered->get_future();
        loader.request(path, 720, [delivered](const QImage& result) { delivered->set_value(result); });
        // Makes sure the decode has begun, so that clear() falls between its start and its end.
        // Without this wait the cache might be cleared before there was anything to test.
        QVERIFY(started.waitFor());
        loader.clear();
        release.open();
        QVERIFY(image.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
        QVERIFY(!image.get().isNull()); // still delivered to whoever asked
        QCOMPARE(loader.statistics().cachedCount, 0);
    }

    void cancelledRequestsAreNotDecoded()
    {
        Gate started;
        Gate release;
        ThumbnailLoader loader(ThumbnailLoader::Options{.decodeStarting = [&](const QString&) {
            started.open();
            release.waitFor();
        }});
        // Atomic because the callback may run on the loader's thread.
        std::atomic<int> completions = 0;
        const auto count = [&](const QImage&) { ++completions; };
        const auto decoding = loader.request(still("first.jpg"), 720, count);
        QVERIFY(started.waitFor());
        // The first decode is held at the gate, so this request is still waiting when it is
        // cancelled and is never decoded.
        const auto queued = loader.request(still("second.jpg"), 720, count);
        loader.cancel(queued);
        loader.cancel(decoding); // already decoding: finishes, fills the cache, not delivered
        release.open();
        // Serves as a marker: once the third picture arrives, the first decode has been let
        // through and the counters can be read.
        QVERIFY(load(loader, still("third.jpg"), 720));
        const ThumbnailLoader::Statistics statistics = loader.statistics();
        QCOMPARE(completions.load(), 0);
        QCOMPARE(statistics.cancellations, 1);
        QCOMPARE(statistics.decodes, 2);
        QCOMPARE(statistics.cachedCount, 2);
        // Three requests: no hits, two decodes (first and third) and one cancellation (second).
        // Cancelling a decode already under way does not count as a cancellation, or the sum would
        // come to four.
        QCOMPARE(statistics.requests, statistics.hits + statistics.decodes + statistics.cancellations);
    }
};

QTEST_GUILESS_MAIN(ThumbnailLoaderTests)
#include "ThumbnailLoaderTests.moc"
