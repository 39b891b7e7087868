// A sequence shot on a real X server: a 25 fps clip whose grey level is its frame number,
// watched through a video sink, starts on the frame covering the shot's start and plays to
// its end before the sequence advances, once.
#include "ModelFixture.h"
#include "TestClips.h"

#include "App/Model/Values/ShotEntry.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QVideoSink>
#include <QtTest>

#include <cstdio>

namespace quorv {

class SequenceScreenTests : public QObject {
    Q_OBJECT

private slots:
    void shotStartsOnItsFrameAndEndsAtItsEnd();
};

void SequenceScreenTests::shotStartsOnItsFrameAndEndsAtItsEnd()
{
    test::GeneratedLibrary library;
    library.addFile(test::greyLevelClip().toStdString(), "grey.mp4");
    library.scan();
    library.prepare();
    QVideoSink sink; // outlives the players, which the model owns
    AppModelOptions options = test::modelOptions(library.storage());
    options.mutePlayers = true;
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip* clip = model.snapshot().clip(library.clipID("grey.mp4"));
    QVERIFY(clip);

    std::vector<int> frames;
    connect(&model, &AppModel::sequencePlayerChanged, this, [&] {
        if (model.sequencePlayer())
            model.sequencePlayer()->mediaPlayer()->setVideoOutput(&sink);
    });
    // While the sequence plays (the sink keeps the last frame after it).
    connect(
        &sink, &QVideoSink::videoFrameChanged, this,
        [&](const QVideoFrame& frame) {
            if (model.sequencePlaying())
                frames.push_back(test::greyLevelFrameNumber(frame));
        },
        Qt::QueuedConnection);
    int advances = 0;
    connect(&model, &AppModel::sequenceLabelChanged, this, [&] { ++advances; });
    ShotEntry shot;
    shot.id = "grey";
    shot.clipID = clip->id;
    shot.revision = clip->revision;
    shot.start = 2.48;
    shot.duration = 1;
    QVariantList shots{QVariant::fromValue(qml::ShotEntry(shot))};

    model.playShotlist(shots);

    QTRY_VERIFY_WITH_TIMEOUT(!model.sequencePlaying(), 15'000);
    QCOMPARE(model.sequenceLabel(), QStringLiteral("Sequence finished"));
    QCOMPARE(advances, 2);
    QCOMPARE(model.sequenceIndex(), 1);
    // The preroll may show the file's first frame before the seek lands.
    std::erase(frames, 0);
    QVERIFY(!frames.empty());
    QCOMPARE(frames.front(), 62);
    // The shot ends at 3.48 s, frame 87; the player is stopped by a poll of its position.
    QVERIFY2(frames.back() >= 86, qPrintable(QString::number(frames.back())));
    std::printf("last frame shown %d, %d frames past the end frame 87\n", frames.back(), frames.back() - 87);
    QCOMPARE(model.sequenceNotice(), std::nullopt);
}

} // namespace quorv

QTEST_MAIN(quorv::SequenceScreenTests)
#include "SequenceScreenTests.moc"
