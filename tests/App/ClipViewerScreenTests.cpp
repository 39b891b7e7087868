// The clip viewer's player lands on the frame covering the time (on a real X server): a
// 25 fps clip whose grey level is its frame number, opened by a link at 2.48 s, then a
// still at 2.479 s played.
#include "ModelFixture.h"
#include "TestClips.h"

#include "TestSupport/GeneratedLibrary.h"

#include <QVideoSink>
#include <QtTest>

namespace quorv {

class ClipViewerScreenTests : public QObject {
    Q_OBJECT

private slots:
    void openedAndPlayedStillsLandOnTheirFrames();
};

void ClipViewerScreenTests::openedAndPlayedStillsLandOnTheirFrames()
{
    test::GeneratedLibrary library;
    library.addFile(test::greyLevelClip().toStdString(), "grey.mp4");
    library.scan();
    library.prepare();
    AppModelOptions options = test::modelOptions(library.storage());
    options.mutePlayers = true;
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    QVideoSink sink; // outlives the players, as a view's output does
    std::vector<int> frames;
    connect(
        &sink, &QVideoSink::videoFrameChanged, this,
        [&](const QVideoFrame& frame) { frames.push_back(test::greyLevelFrameNumber(frame)); }, Qt::QueuedConnection);
    connect(&model, &AppModel::playerChanged, this, [&] {
        if (model.player())
            model.player()->mediaPlayer()->setVideoOutput(&sink);
    });

    model.openURL(QStringLiteral("quorvane://clip/%1?t=2.48").arg(QString::fromStdString(library.clipID("grey.mp4"))));
    QTRY_VERIFY_WITH_TIMEOUT(!frames.empty(), 10'000);
    QTRY_COMPARE_WITH_TIMEOUT(test::greyLevelFrameNumber(sink.videoFrame()), 62, 10'000);
    QVERIFY(!model.player()->playing());
    QCOMPARE(frames.back(), 62);

    frames.clear();
    PreviewFrame still;
    still.id = "still";
    still.actual = 2.479;
    model.play(still);
    QTRY_VERIFY_WITH_TIMEOUT(model.player()->playing(), 10'000);
    QVERIFY(!frames.empty());
    QCOMPARE(frames.front(), 61);
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() > 3 && frames.back() > 62, 10'000);
    QCOMPARE(model.selectedFrameID(), QStringLiteral("still"));
    QVERIFY(model.player()->errorString().isEmpty());
}

} // namespace quorv

QTEST_MAIN(quorv::ClipViewerScreenTests)
#include "ClipViewerScreenTests.moc"
