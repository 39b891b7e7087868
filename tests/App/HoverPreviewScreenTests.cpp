// The hover preview on a real X server: a 25 fps clip whose grey level is its frame number,
// watched through a video sink, plays muted from the frame covering the still's time.
#include "ModelFixture.h"
#include "TestClips.h"

#include "App/Model/Values/SearchHit.h"
#include "TestSupport/GeneratedLibrary.h"

#include <QAudioOutput>
#include <QVideoSink>
#include <QtTest>

namespace quorv {

class HoverPreviewScreenTests : public QObject {
    Q_OBJECT

private slots:
    void restingPlaysFromTheStillsFrame();
};

void HoverPreviewScreenTests::restingPlaysFromTheStillsFrame()
{
    test::GeneratedLibrary library;
    library.addFile(test::greyLevelClip().toStdString(), "grey.mp4");
    library.scan();
    library.prepare();
    QVideoSink sink; // outlives the players, which the model owns
    AppModelOptions options = test::modelOptions(library.storage());
    options.hoverDelay = std::chrono::milliseconds(300);
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const Clip* clip = model.snapshot().clip(library.clipID("grey.mp4"));
    QVERIFY(clip);
    PreviewFrame still = model.catalogue().frames(clip->id).at(5);
    still.actual = 2.48;

    std::vector<int> frames;
    connect(&model, &AppModel::hoverPreviewPlayerChanged, this, [&] {
        if (model.hoverPreviewPlayer())
            model.hoverPreviewPlayer()->mediaPlayer()->setVideoOutput(&sink);
    });
    connect(
        &sink, &QVideoSink::videoFrameChanged, this,
        [&](const QVideoFrame& frame) { frames.push_back(test::greyLevelFrameNumber(frame)); }, Qt::QueuedConnection);

    model.startHoverPreview(qml::SearchHit(SearchHit{*clip, still, std::nullopt}), QStringLiteral("tile"));

    QTRY_VERIFY(model.hoverPreviewPlayer());
    QVERIFY(model.hoverPreviewPlayer()->mediaPlayer()->audioOutput()->isMuted());
    QTRY_VERIFY_WITH_TIMEOUT(frames.size() > 5 && frames.back() > 66, 10'000);
    // The preroll may show the file's first frame before the seek lands.
    std::erase(frames, 0);
    QCOMPARE(frames.front(), 62);
    QVERIFY(model.hoverPreviewPlayer()->playing());
    model.stopHoverPreview(QVariant(QStringLiteral("tile")));
    QVERIFY(!model.hoverPreviewPlayer());
}

} // namespace quorv

QTEST_MAIN(quorv::HoverPreviewScreenTests)
#include "HoverPreviewScreenTests.moc"
