// Links followed by the model (offscreen, players muted): a clip at a moment, the times
// that fall back to the viewer's own position, and links that are ignored.
#include "EditedClips.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include <QtTest>

#include <cmath>

namespace quorv {

// Each data row builds its own library copy and model, so a position or selection left by one link
// cannot affect the next.
class OpenURLTests : public QObject {
    Q_OBJECT

private slots:
    void clipLinkTimes_data();
    void clipLinkTimes();
    void linksThatAreIgnored_data();
    void linksThatAreIgnored();
    void unknownClipLeavesTheOpenOne();
};

namespace {

AppModelOptions linkOptions(const std::filesystem::path& storage)
{
    AppModelOptions options = test::modelOptions(storage);
    options.mutePlayers = true;
    return options;
}

// The query is appended as it stands, so callers bring the "?" and any percent-encoding
// themselves.
QString clipLink(const std::string& id, const QString& query)
{
    return QStringLiteral("quorvane://clip/") + QString::fromStdString(id) + query;
}

} // namespace

void OpenURLTests::clipLinkTimes_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<double>("position");

    // a.mp4 lasts 2 seconds.
    QTest::newRow("decimal") << "?t=1.25" << 1.25;
    // %2B decodes to a plus sign, and "+1.25" still reads as 1.25.
    QTest::newRow("plus sign") << "?t=%2B1.25" << 1.25;
    // The first "t" counts: 125e-2 is 1.25, and the later 0.5 and the unrelated "x" have no
    // effect.
    QTest::newRow("exponent, among other items") << "?x=1&t=125e-2&t=0.5" << 1.25;
    QTest::newRow("zero") << "?t=0" << 0.0;
    // The end is outside the accepted range: 2 in a clip of 2 seconds falls back, here to 0.
    QTest::newRow("the duration") << "?t=2" << 0.0;
    QTest::newRow("negative") << "?t=-1" << 0.0;
    QTest::newRow("infinite") << "?t=inf" << 0.0;
    QTest::newRow("not a number") << "?t=nan" << 0.0;
    QTest::newRow("not numeric") << "?t=abc" << 0.0;
    QTest::newRow("empty") << "?t=" << 0.0;
    // %20 decodes to a space. The whole text has to be a number, so neither this nor the trailing
    // unit in the next row is trimmed to 1.25.
    QTest::newRow("leading space") << "?t=%201.25" << 0.0;
    QTest::newRow("unit") << "?t=1.25s" << 0.0;
    QTest::newRow("no time") << "" << 0.0;
}

void OpenURLTests::clipLinkTimes()
{
    QFETCH(QString, query);
    QFETCH(double, position);
    test::LibraryCopy library;
    test::ModelFixture fixture(linkOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string id = test::LibraryCopy::clipID("a.mp4");

    model.openURL(clipLink(id, query));

    QTRY_COMPARE(model.selectedClipID(), QString::fromStdString(id));
    // Compared without waiting: the position has to be in place by the time the selection shows
    // the clip.
    QCOMPARE(model.position(), position);
    QTRY_VERIFY(model.player());
    // The media player counts whole milliseconds, so 1.25 becomes 1250. It may reach the position
    // later than the model does, hence the wait.
    QTRY_COMPARE(model.player()->mediaPlayer()->position(), std::llround(position * 1000));
    QVERIFY(!model.player()->playing());
}

void OpenURLTests::linksThatAreIgnored_data()
{
    QTest::addColumn<QString>("link");

    // The lower-case row below relies on this id containing capital letters.
    const QString id = QString::fromStdString(test::LibraryCopy::clipID("a.mp4"));
    QTest::newRow("other scheme") << "https://clip/" + id + "?t=1";
    QTest::newRow("scheme in capitals") << "QUORVANE://clip/" + id;
    QTest::newRow("host in capitals") << "quorvane://CLIP/" + id;
    QTest::newRow("other host") << "quorvane://clips/" + id;
    QTest::newRow("no id") << "quorvane://clip//?t=1";
    QTest::newRow("id in other case") << "quorvane://clip/" + id.toLower();
    QTest::newRow("not a link") << "clip " + id;
}

void OpenURLTests::linksThatAreIgnored()
{
    QFETCH(QString, link);
    test::LibraryCopy library;
    test::ModelFixture fixture(linkOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    // Created after start-up, so that only selection changes caused by the link are counted.
    QSignalSpy opened(&model, &AppModel::selectedClipIDChanged);

    model.openURL(link);
    // An ignored link gives no signal to wait for; the pause gives an unwanted opening time to
    // show up.
    QTest::qWait(200);

    QCOMPARE(opened.count(), 0);
    QCOMPARE(model.message(), std::nullopt);

    // The same clip through a link whose path goes on after the id opens.
    model.openURL(QStringLiteral("quorvane://clip/") + QString::fromStdString(test::LibraryCopy::clipID("a.mp4"))
                  + QStringLiteral("/more/pieces?t=1"));
    // Reaching 1.0 also shows that the model was following links all along, so the zero count
    // above was not for want of a working model.
    QTRY_COMPARE(model.position(), 1.0);
}

void OpenURLTests::unknownClipLeavesTheOpenOne()
{
    test::LibraryCopy library;
    test::ModelFixture fixture(linkOptions(library.storage()));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::string id = test::LibraryCopy::clipID("b.mp4");
    model.openURL(clipLink(id, QStringLiteral("?t=0.5")));
    QTRY_VERIFY(model.player());
    QTRY_COMPARE(model.player()->mediaPlayer()->position(), 500);
    // Kept to check at the end that the very same player survives, not a new one at the same
    // position.
    ExactPlayer* const player = model.player();

    // The snapshot shown holds a revision of a.mp4 the catalogue does not have: refused.
    LibrarySnapshot stale = model.snapshot().snapshot();
    stale.clips = test::editedClips(stale.clips, [](Clip& clip) {
        if (clip.relativePath == "a.mp4")
            ++clip.revision;
        return true;
    });
    // Only the model's snapshot is replaced; the catalogue on disk keeps the old revision, which
    // makes the two disagree.
    model.receive(AppliedSnapshot(std::move(stale)), model.progress());
    model.openURL(clipLink(test::LibraryCopy::clipID("a.mp4"), QStringLiteral("?t=1")));
    // Never in the library.
    model.openURL(clipLink("0BADC0DE-0000-0000-0000-000000000000", QStringLiteral("?t=1")));
    // The message shows that a refusal has been handled; only then does it mean something that the
    // open clip is unchanged.
    QTRY_VERIFY(model.message().has_value());

    QCOMPARE(model.selectedClipID(), QString::fromStdString(id));
    QCOMPARE(model.position(), 0.5);
    QCOMPARE(model.player(), player);
}

} // namespace quorv

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(quorv::OpenURLTests)
#include "OpenURLTests.moc"
