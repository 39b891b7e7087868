// ExactPlayer without a video output (offscreen): seeks before and after preroll, seeks
// overtaken by newer ones, ticks, the end time, the end of the media and failures.
#include "App/Model/ExactPlayer.h"
#include "TestClips.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace quorv;
using namespace quorv::test;

namespace {

// Holds three states: empty until the callback runs, then true for a seek that landed or false for
// one that was overtaken or failed. Tests wait for a value first and only then read it.
struct SeekResult {
    std::optional<bool> finished;
    void operator()(bool value) { finished = value; }
};

} // namespace

class ExactPlayerTests : public QObject {
    Q_OBJECT

    QString clip_;

    // Returns straight after load without waiting for the media, so a seek made at once is asked
    // for before preroll. The 10 ms tick gives many ticks even in a short stretch of playback.
    std::unique_ptr<ExactPlayer> loadedPlayer()
    {
        auto player = std::make_unique<ExactPlayer>(ExactPlayer::Options{.tickIntervalMs = 10});
        player->setMuted(true);
        player->load(QUrl::fromLocalFile(clip_));
        return player;
    }

private slots:
    void initTestCase()
    {
        clip_ = greyLevelClip();
        QVERIFY(!clip_.isEmpty());
    }

    void seekAskedBeforePrerollLands()
    {
        auto player = loadedPlayer();
        // Declared after the player, so destroyed before it. The callback's own share keeps the
        // result valid if it is still called while the player goes away.
        auto result = std::make_shared<SeekResult>();
        player->seek(2.0, [result](bool finished) { (*result)(finished); });
        QCOMPARE(player->position(), 2.0); // the target while it waits
        QTRY_VERIFY_WITH_TIMEOUT(result->finished.has_value(), 10000);
        QVERIFY(*result->finished);
        // The player counts in seconds and QMediaPlayer in milliseconds, so 2.0 becomes 2000.
        QCOMPARE(player->mediaPlayer()->position(), 2000);
        QVERIFY(!player->playing());
    }

    void newerSeeksOvertakeOlderOnes()
    {
        auto player = loadedPlayer();
        SeekResult first;
        player->seek(0.5, [&](bool finished) { first(finished); });
        // Gets the preroll out of the way, so that the three seeks below start on a player that is
        // ready.
        QTRY_VERIFY_WITH_TIMEOUT(first.finished.has_value(), 10000);

        // One in flight, one waiting, then a newer one: only the newest finishes.
        std::vector<std::pair<int, bool>> order;
        // No event loop turn separates the calls, so seek 1 cannot finish before 2 and 3 are asked
        // for. The lambda copies i because the loop changes it before the callbacks run.
        for (int i = 1; i <= 3; ++i)
            player->seek(i, [&order, i](bool finished) { order.emplace_back(i, finished); });
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), std::size_t(3), 10000);
        // Overtaken seeks are still answered, with false and in the order they were asked; a
        // caller is never left waiting.
        QCOMPARE(order, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, true}}));
        QCOMPARE(player->mediaPlayer()->position(), 3000);
    }

    void ticksFollowPlayback()
    {
        auto player = loadedPlayer();
        std::vector<double> ticks;
        connect(player.get(), &ExactPlayer::ticked, this, [&](double seconds) { ticks.push_back(seconds); });
        player->play();
        QTRY_VERIFY_WITH_TIMEOUT(!ticks.empty() && ticks.back() > 0.3, 10000);
        QVERIFY(std::is_sorted(ticks.begin(), ticks.end()));
        player->pause();
        QTRY_VERIFY(!player->playing());
    }

    void endTimeAndEndOfMedia()
    {
        auto player = loadedPlayer();
        QSignalSpy endTime(player.get(), &ExactPlayer::endTimeReached);
        QSignalSpy end(player.get(), &ExactPlayer::playedToEnd);
        player->seek(0.5);
        player->setEndTime(0.8);
        player->play();
        QVERIFY(endTime.wait(10000));
        // At least, not exactly: playback may have run a little past 0.8 by the time this is read.
        QVERIFY(player->position() >= 0.8);
        QCOMPARE(end.count(), 0);

        // Takes the old end time away before seeking beyond it; the count of 1 below shows that it
        // did not fire again.
        player->setEndTime(std::nullopt);
        player->seek(3.8);
        player->play();
        QVERIFY(end.wait(10000));
        QCOMPARE(endTime.count(), 1);
    }

    void failureStaysOnThePlayer()
    {
        QTemporaryDir folder;
        const QString broken = folder.filePath("broken.mp4");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists and can be read but holds no media, so loading fails on its content and
        // not on a missing path.
        file.write(QByteArray(4096, 'x'));
        file.close();

        ExactPlayer player;
        player.setMuted(true);
        QSignalSpy failed(&player, &ExactPlayer::failed);
        SeekResult seek;
        player.load(QUrl::fromLocalFile(broken));
        player.seek(1.0, [&](bool finished) { seek(finished); });
        QVERIFY(failed.wait(10000));
        QVERIFY(!player.errorString().isEmpty());
        // The seek was still pending when the load failed. Its answer may come after the failed
        // signal, hence the retry.
        QTRY_VERIFY(seek.finished.has_value());
        QVERIFY(!*seek.finished);

        // Loading a good file afterwards clears the error.
        QSignalSpy errorChanged(&player, &ExactPlayer::errorStringChanged);
        player.load(QUrl::fromLocalFile(clip_));
        // Read without waiting, so load itself must clear the old error.
        QVERIFY(player.errorString().isEmpty());
        SeekResult after;
        player.seek(1.0, [&](bool finished) { after(finished); });
        QTRY_VERIFY_WITH_TIMEOUT(after.finished.has_value(), 10000);
        QVERIFY(*after.finished);
    }
};

QTEST_MAIN(ExactPlayerTests)
#include "ExactPlayerTests.moc"
