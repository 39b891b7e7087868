// Parsing application links: which links name a clip or shotlist, the id, and the times
// a clip link may carry.
#include "App/Model/AppLink.h"

#include <QtTest>

using namespace quorv;

// Both tests run from tables. linksAndIDs checks what parse makes of a whole link, and times takes
// a clip link that parses and asks timeWithin for a position in a clip of 20 seconds. The two
// steps are separate, so a bad time costs only the time and never the link.
class AppLinkTests : public QObject {
    Q_OBJECT

private slots:
    void linksAndIDs_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("kind"); // "" when ignored
        QTest::addColumn<QString>("id");

        QTest::newRow("clip") << "quorvane://clip/ABC-1?t=2" << "clip" << "ABC-1";
        QTest::newRow("shotlist") << "quorvane://shotlist/S1" << "shotlist" << "S1";
        QTest::newRow("further pieces ignored") << "quorvane://clip/ABC/more/parts" << "clip" << "ABC";
        QTest::newRow("empty pieces skipped") << "quorvane://clip//ABC" << "clip" << "ABC";
        QTest::newRow("percent-decoded id") << "quorvane://clip/A%20B" << "clip" << "A B";
        // The path is decoded before it is split: "%2FABC" becomes "/ABC", which gives an empty
        // piece that is skipped and then the id.
        QTest::newRow("encoded slash splits") << "quorvane://clip/%2FABC" << "clip" << "ABC";
        // Scheme and host are matched with their case, although URLs in general treat both as
        // case-insensitive.
        QTest::newRow("upper-case scheme") << "QUORVANE://clip/ABC" << "" << "";
        QTest::newRow("upper-case host") << "quorvane://CLIP/ABC" << "" << "";
        QTest::newRow("other scheme") << "https://clip/ABC" << "" << "";
        QTest::newRow("other host") << "quorvane://collection/ABC" << "" << "";
        QTest::newRow("no id") << "quorvane://clip/" << "" << "";
        QTest::newRow("no path") << "quorvane://clip?t=1" << "" << "";
        // Without the two slashes there is no host, and the host is what names the kind.
        QTest::newRow("no authority") << "quorvane:clip/ABC" << "" << "";
        QTest::newRow("not a URL") << "clip/ABC" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }

    void linksAndIDs()
    {
        QFETCH(QString, link);
        QFETCH(QString, kind);
        QFETCH(QString, id);
        const std::optional<AppLink> parsed = AppLink::parse(link.toStdString());
        QCOMPARE(parsed.has_value(), !kind.isEmpty());
        // The ignored links end here; there is no kind or id to read from them.
        if (!parsed)
            return;
        QCOMPARE(parsed->kind == AppLink::Kind::clip ? QString("clip") : QString("shotlist"), kind);
        QCOMPARE(QString::fromStdString(parsed->id), id);
    }

    void times_data()
    {
        QTest::addColumn<QString>("query"); // after "quorvane://clip/ID"
        QTest::addColumn<double>("seconds"); // -1: the viewer's default position

        QTest::newRow("plain") << "?t=12.5" << 12.5;
        QTest::newRow("plus sign") << "?t=%2B12.5" << 12.5;
        // Both spellings of the plus give 12.5. Turning a literal plus into a space, as form
        // decoding does, would make this the refused "leading space" case.
        QTest::newRow("literal plus") << "?t=+12.5" << 12.5;
        QTest::newRow("exponent") << "?t=1.25e1" << 12.5;
        QTest::newRow("zero") << "?t=0" << 0.0;
        // Skips x, takes the 3 of the first t and never looks at the 4.
        QTest::newRow("first t counts") << "?x=1&t=3&t=4" << 3.0;
        // The value is everything after the first equals sign, so "3=4" is tried as a number and
        // refused instead of being cut to 3.
        QTest::newRow("value with =") << "?t=3=4" << -1.0;
        // The range includes 0 but not the duration itself: 20 in a clip of 20 seconds is already
        // too late.
        QTest::newRow("the duration") << "?t=20" << -1.0;
        QTest::newRow("past the duration") << "?t=25" << -1.0;
        QTest::newRow("negative") << "?t=-1" << -1.0;
        QTest::newRow("inf") << "?t=inf" << -1.0;
        QTest::newRow("nan") << "?t=nan" << -1.0;
        QTest::newRow("not numeric") << "?t=abc" << -1.0;
        QTest::newRow("empty") << "?t=" << -1.0;
        QTest::newRow("no value") << "?t" << -1.0;
        QTest::newRow("leading space") << "?t=%2012.5" << -1.0;
        QTest::newRow("unit") << "?t=12.5s" << -1.0;
        QTest::newRow("hexadecimal") << "?t=0x1p3" << -1.0;
        // Decodes to "+-1"; one leading plus is accepted, but not a second sign after it.
        QTest::newRow("two signs") << "?t=%2B-1" << -1.0;
        QTest::newRow("other name") << "?T=3" << -1.0;
        QTest::newRow("no query") << "" << -1.0;
    }

    void times()
    {
        QFETCH(QString, query);
        QFETCH(double, seconds);
        const std::optional<AppLink> link = AppLink::parse(("quorvane://clip/ID" + query).toStdString());
        // Must hold for every row, those with an unusable time included.
        QVERIFY(link);
        const std::optional<double> time = link->timeWithin(20.0);
        QCOMPARE(time.value_or(-1.0), seconds);
    }
};

QTEST_GUILESS_MAIN(AppLinkTests)
#include "AppLinkTests.moc"
