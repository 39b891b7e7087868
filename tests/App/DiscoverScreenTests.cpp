// The Discover page on a real X server: a tile's hover preview covers its still with the
// video from the still's moment and gives the still back when the pointer leaves; and the
// page's pictures (unprepared, ideas in all three layouts, a playing preview).
#include "DiscoverFootage.h"
#include "Screenshot.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace quorv {

class DiscoverScreenTests : public QObject {
    Q_OBJECT

private slots:
    void previewCoversTheStillFromItsMoment();
    void unpreparedPage();
    void ideasInAllThreeLayouts();
};

namespace {

using test::DiscoverWindow;
using test::WindowScene;
using test::saveScreenshot;

bool showDiscover(AppModel& model)
{
    QSignalSpy discovering(&model, &AppModel::discoveringChanged);
    model.navigate(LibraryPage::Discover);
    return QTest::qWaitFor([&] { return discovering.count() >= 2 && !model.discovering(); }, 60'000);
}

bool near(QColor actual, QColor expected)
{
    constexpr int kTolerance = 60;
    return std::abs(actual.red() - expected.red()) <= kTolerance
           && std::abs(actual.green() - expected.green()) <= kTolerance
           && std::abs(actual.blue() - expected.blue()) <= kTolerance;
}

// The second of sunset.mov whose colour this is, or -1.
int sunsetSecond(QColor colour)
{
    for (std::size_t second = 0; second < test::kSunsetColours.size(); ++second)
        if (near(colour, test::kSunsetColours[second]))
            return int(second);
    return -1;
}

QColor centreColour(WindowScene& scene, QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QImage image = scene.window().grabWindow();
    const qreal scale = image.width() / qreal(scene.window().width());
    return image.pixelColor((centre * scale).toPoint());
}

} // namespace

void DiscoverScreenTests::previewCoversTheStillFromItsMoment()
{
    DiscoverWindow window(false, std::chrono::milliseconds(200));
    QVERIFY(window.start());
    AppModel& model = window.model();
    QVERIFY(showDiscover(model));
    WindowScene& scene = window.scene();
    DiscoveryIdea idea = window.idea("Evening", "Moments", {{"beach/sunset.mov", 3}, {"harbour.mov", 2}, {"market.mp4", 2}});
    idea.hits[0].frame->actual = 2.2;
    // A grey the clip never shows: the still and the video cannot be taken for each other.
    const QColor grey(128, 128, 128);
    QImage still(160, 90, QImage::Format_RGB32);
    still.fill(grey);
    QVERIFY(still.save(QString::fromStdString((window.storage() / idea.hits[0].frame->path).string()), "JPG"));
    model.setDiscoveries({idea});
    QTRY_VERIFY(!scene.items(QStringLiteral("discoveryMoment")).isEmpty());
    QQuickItem* tile = scene.items(QStringLiteral("discoveryMoment")).front();
    QTRY_VERIFY(near(centreColour(scene, tile), grey));

    QTest::mouseMove(&scene.window(), tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint());
    QTRY_VERIFY(model.hoverPreviewPlayer());
    QPointer<QMediaPlayer> media = model.hoverPreviewPlayer()->mediaPlayer();
    bool detached = false;
    connect(media, &QMediaPlayer::videoOutputChanged, this, [&] { detached = media && !media->videoOutput(); });

    // Once the video shows, it is of second 2 or later: never the file's first second, never the still.
    std::vector<int> seconds;
    QVERIFY(QTest::qWaitFor(
        [&] {
            const int second = sunsetSecond(centreColour(scene, tile));
            if (second >= 0)
                seconds.push_back(second);
            return !seconds.empty() && media && media->position() > 3000;
        },
        30'000));
    QVERIFY(!seconds.empty());
    QVERIFY2(std::ranges::all_of(seconds, [](int second) { return second >= 2; }),
             qPrintable(QStringLiteral("seconds seen: %1").arg(seconds.front())));
    QVERIFY(!near(centreColour(scene, tile), grey));
    QVERIFY(saveScreenshot(scene.window(), QStringLiteral("discover"), QStringLiteral("discover-hover-preview")));

    QTest::mouseMove(&scene.window(), QPoint(400, 60));
    QVERIFY(!model.hoverPreviewPlayer());
    QTRY_VERIFY(detached);
    QTRY_VERIFY(near(centreColour(scene, tile), grey));
}

void DiscoverScreenTests::unpreparedPage()
{
    DiscoverWindow window(false);
    QVERIFY(window.start());
    QVERIFY(showDiscover(window.model()));
    QVERIFY(WindowScene::shown(window.scene().item(QStringLiteral("prepareVisualButton"))));
    QVERIFY(saveScreenshot(window.scene().window(), QStringLiteral("discover"), QStringLiteral("discover-unprepared")));
}

void DiscoverScreenTests::ideasInAllThreeLayouts()
{
    DiscoverWindow window(true);
    QVERIFY(window.start());
    QVERIFY(showDiscover(window.model()));
    QVERIFY(window.model().discoveries().size() >= 3);
    QQuickItem* content = window.scene().item(QStringLiteral("discoverContent"));
    QVERIFY(content);
    // Every thumbnail of the page has been decoded (the page is drawn whole, beyond the window).
    QTRY_VERIFY(std::ranges::all_of(window.scene().items(QStringLiteral("thumbnailPicture")),
                                    [](QQuickItem* picture) { return picture->isVisible(); }));
    QVERIFY(saveScreenshot(*content, QStringLiteral("discover"), QStringLiteral("discover-ideas")));
}

} // namespace quorv

QTEST_MAIN(quorv::DiscoverScreenTests)
#include "DiscoverScreenTests.moc"
