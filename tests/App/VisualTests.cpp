// Visual-search preparation driven by the model: a second start, stills that cannot be
// analysed, and a pause.
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <fstream>

namespace quorv {

// Each test makes its own library copy and model, so stills damaged or frames prepared in one do
// not affect another.
class VisualTests : public QObject {
    Q_OBJECT

private slots:
    void secondStartKeepsTheProgress();
    void unreadableStillsAreCountedInTheNotice();
    void pauseKeepsWhatWasPrepared();
};

namespace {

// Points the model at the copied library and at the model folder that LibraryCopy names.
AppModelOptions visualOptions(const test::LibraryCopy& library)
{
    return test::modelOptions(library.storage(), {}, test::LibraryCopy::modelFolder());
}

} // namespace

void VisualTests::secondStartKeepsTheProgress()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(visualOptions(library));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    model.prepareVisualSearch();
    // The total is zero until the frames have been counted; a snapshot taken earlier would hold
    // nothing that a restart could lose.
    QTRY_VERIFY_WITH_TIMEOUT(model.visualProgress().total > 0, 30'000);
    const VisualProgress before = model.visualProgress();
    model.prepareVisualSearch();
    // No event loop runs between the two readings, so a difference would come from the second
    // start itself.
    QCOMPARE(model.visualProgress(), before);
    QVERIFY(model.preparingVisual());
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingVisual(), 60'000);
    QCOMPARE(model.message(), std::nullopt);
    QCOMPARE(model.visualProgress().completed, model.visualProgress().total);
}

void VisualTests::unreadableStillsAreCountedInTheNotice()
{
    test::LibraryCopy library;
    {
        // The block closes this catalogue before the model opens the same storage.
        Catalogue catalogue(library.storage());
        const std::vector<PreviewFrame> frames = catalogue.frames(test::LibraryCopy::clipID("a.mp4"));
        QVERIFY(frames.size() >= 3);
        // Truncating keeps the files where the catalogue expects them, so they are found but
        // cannot be decoded.
        for (std::size_t i = 0; i < 3; ++i)
            std::ofstream(library.storage() / frames[i].path, std::ios::trunc) << "these bytes are no image";
    }
    test::ModelFixture fixture(visualOptions(library));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());

    model.prepareVisualSearch();
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingVisual(), 60'000);
    QVERIFY(model.message().has_value());
    QVERIFY2(model.message()->startsWith(QStringLiteral(
                 "3 frames could not be analysed. Rescan the originals, then prepare visual search again.")),
             qPrintable(*model.message()));
    // Frames that failed still count in the total: of 12 frames, 9 would be indexed.
    QTRY_COMPARE(model.indexedVisualFrames(), model.visualProgress().total - 3);
}

void VisualTests::pauseKeepsWhatWasPrepared()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(visualOptions(library));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // Pauses from inside the progress signal, as soon as one frame is done, so the run stops with
    // work left.
    connect(&model, &AppModel::visualProgressChanged, &model, [&model] {
        if (model.visualProgress().completed > 0)
            model.pauseVisualSearch();
    });

    model.prepareVisualSearch();
    QTRY_VERIFY_WITH_TIMEOUT(!model.preparingVisual(), 60'000);
    QCOMPARE(model.message(), std::nullopt);
    QVERIFY(model.visualProgress().completed < model.visualProgress().total);
    // Counted through a second catalogue on the same storage, which shows that the finished frames
    // were saved and not just held by the model.
    const std::int64_t stored = Catalogue(library.storage()).embeddingCount(std::string(CLIPEncoder::modelID));
    QVERIFY(stored > 0);
    QTRY_COMPARE(model.indexedVisualFrames(), stored);
}

} // namespace quorv

// Runs without a GUI application, as these tests use the model and no window.
QTEST_GUILESS_MAIN(quorv::VisualTests)
#include "VisualTests.moc"
