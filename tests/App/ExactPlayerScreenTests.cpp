// ExactPlayer seeks land on the frame covering the time: a 25 fps clip whose grey level
// is its frame number, watched through a video sink on a real X server.
#include "App/Model/ExactPlayer.h"
#include "TestClips.h"

#include <QVideoSink>
#include <QtTest>

using namespace quorv;
using namespace quorv::test;

class ExactPlayerScreenTests : public QObject {
    Q_OBJECT

private slots:
    void seeksLandOnTheFrameCoveringTheTime()
    {
        const QString clip = greyLevelClip();
        QVERIFY(!clip.isEmpty());
        QVideoSink sink; // outlives the player: removing a sink from a playing player crashed
        ExactPlayer player;
        player.setMuted(true);
        player.mediaPlayer()->setVideoOutput(&sink);
        std::vector<int> frames;
        // Queued: the sink also reports frames from GStreamer's threads (at teardown).
        connect(
            &sink, &QVideoSink::videoFrameChanged, this,
            [&](const QVideoFrame& frame) { frames.push_back(greyLevelFrameNumber(frame)); }, Qt::QueuedConnection);

        // Opened at 2.48 s: the seek is asked for before the player prerolled.
        player.load(QUrl::fromLocalFile(clip));
        std::optional<bool> opened;
        player.seek(2.48, [&](bool finished) { opened = finished; });
        QTRY_VERIFY_WITH_TIMEOUT(opened.has_value(), 10000);
        QVERIFY(*opened);
        QVERIFY(!frames.empty());
        QCOMPARE(frames.back(), 62);
        QCOMPARE(greyLevelFrameNumber(sink.videoFrame()), 62);

        // A still at 2.479 s played: seek, then play once the seek finished.
        frames.clear();
        std::optional<bool> jumped;
        player.seek(2.479, [&](bool finished) {
            jumped = finished;
            if (finished)
                player.play();
        });
        QTRY_VERIFY_WITH_TIMEOUT(jumped.has_value(), 10000);
        QVERIFY(*jumped);
        QVERIFY(!frames.empty());
        QCOMPARE(frames.front(), 61);
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() > 3 && frames.back() > 62, 10000);
        QVERIFY(player.errorString().isEmpty());
    }
};

QTEST_MAIN(ExactPlayerScreenTests)
#include "ExactPlayerScreenTests.moc"
