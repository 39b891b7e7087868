// The command-line rules: storage folder, the folder to connect at start-up and the link.
#include "App/Model/LaunchArguments.h"

#include <QtTest>

namespace quorv {

// Qt Test pairs each test slot with the slot of the same name plus "_data" and runs it once per
// row added there, so a new rule needs only a new row.
class LaunchArgumentsTests : public QObject {
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void defaultFolder_data();
    void defaultFolder();
    void link_data();
    void link();
};

namespace {

// The tables depend on these three paths. "/data" yields the default storage "/data/Quorvane", and
// "/work/here" is what relative folders are resolved against. "/home/u" matters only when the
// first path is empty or relative, which defaultFolder() covers with its own environments.
const LaunchEnvironment kEnvironment{"/data", "/home/u", "/work/here"};

} // namespace

void LaunchArgumentsTests::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("storage");
    // An empty string in this column stands for "no folder". The flag is a separate column because
    // the option can be given without a usable folder.
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("libraryRequested");

    // The first element is the program's own name, as in argv.
    QTest::newRow("none") << QStringList{"quorvane"} << "/data/Quorvane" << "" << false;
    QTest::newRow("storage") << QStringList{"quorvane", "--storage", "/s"} << "/s" << "" << false;
    // An option without a value is not an error: the storage folder falls back to the default.
    QTest::newRow("storage last") << QStringList{"quorvane", "--storage"} << "/data/Quorvane" << "" << false;
    // The first occurrence wins, here "/a" over "/b".
    QTest::newRow("storage twice") << QStringList{"quorvane", "--storage", "/a", "--storage", "/b"} << "/a" << ""
                                   << false;
    QTest::newRow("storage relative") << QStringList{"quorvane", "--storage", "lib/s"} << "/work/here/lib/s" << ""
                                      << false;
    QTest::newRow("library") << QStringList{"quorvane", "--library", "/f"} << "/data/Quorvane" << "/f" << true;
    // Here the two library results part: the request is recorded although there is no folder to
    // connect.
    QTest::newRow("library last") << QStringList{"quorvane", "--library"} << "/data/Quorvane" << "" << true;
    QTest::newRow("library twice") << QStringList{"quorvane", "--library", "/x", "--library", "/y"}
                                   << "/data/Quorvane" << "/x" << true;
    QTest::newRow("library relative") << QStringList{"quorvane", "--library", "f"} << "/data/Quorvane"
                                      << "/work/here/f" << true;
    // Parsing skips the first element, so even a program called "--library" requests nothing.
    QTest::newRow("program path is no option") << QStringList{"--library"} << "/data/Quorvane" << "" << false;
}

void LaunchArgumentsTests::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, storage);
    QFETCH(QString, library);
    QFETCH(bool, libraryRequested);

    const LaunchArguments parsed = LaunchArguments::parse(arguments, kEnvironment);
    QCOMPARE(QString::fromStdString(parsed.storageFolder.string()), storage);
    // value_or("") makes a missing folder and an empty path look alike, so the next check tells
    // them apart.
    QCOMPARE(QString::fromStdString(parsed.libraryFolder.value_or("").string()), library);
    QCOMPARE(parsed.libraryFolder.has_value(), !library.isEmpty());
    QCOMPARE(parsed.libraryRequested, libraryRequested);
}

void LaunchArgumentsTests::defaultFolder_data()
{
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute") << "/var/data" << "/var/data/Quorvane";
    // A relative data home is ignored rather than joined to "/work/here"; the result is the same
    // as for an unset one.
    QTest::newRow("relative") << "data" << "/home/u/.local/share/Quorvane";
    QTest::newRow("unset") << "" << "/home/u/.local/share/Quorvane";
}

void LaunchArgumentsTests::defaultFolder()
{
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, expected);

    const LaunchEnvironment environment{xdgDataHome.toStdString(), "/home/u", "/work/here"};
    QCOMPARE(QString::fromStdString(LaunchArguments::defaultStorageFolder(environment).string()), expected);
}

void LaunchArgumentsTests::link_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("storage");

    // A bare argument without the scheme is passed over and leaves the link unset.
    QTest::newRow("none") << QStringList{"quorvane", "/some/file"} << "" << "/data/Quorvane";
    QTest::newRow("after the options") << QStringList{"quorvane", "--storage", "/s", "quorvane://clip/A?t=1"}
                                       << "quorvane://clip/A?t=1" << "/s";
    // The scheme and its colon are enough; "//" is not required. Options after the link are still
    // read.
    QTest::newRow("before the options") << QStringList{"quorvane", "quorvane:x", "--storage", "/s"} << "quorvane:x"
                                        << "/s";
    // "other" is skipped without ending the search, then the first match wins.
    QTest::newRow("first of two") << QStringList{"quorvane", "other", "quorvane://a", "quorvane://b"} << "quorvane://a"
                                  << "/data/Quorvane";
    // The value belongs to its option even though it starts like a link.
    QTest::newRow("an option's value is no link") << QStringList{"quorvane", "--library", "quorvane:folder"} << ""
                                                  << "/data/Quorvane";
    // The scheme is matched case-sensitively, so this counts as an ordinary argument.
    QTest::newRow("scheme in capitals") << QStringList{"quorvane", "QUORVANE://clip/A"} << "" << "/data/Quorvane";
}

void LaunchArgumentsTests::link()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, link);
    QFETCH(QString, storage);

    const LaunchArguments parsed = LaunchArguments::parse(arguments, kEnvironment);
    QCOMPARE(parsed.link.value_or(QString()), link);
    QCOMPARE(parsed.link.has_value(), !link.isEmpty());
    QCOMPARE(QString::fromStdString(parsed.storageFolder.string()), storage);
}

} // namespace quorv

QTEST_GUILESS_MAIN(quorv::LaunchArgumentsTests)
#include "LaunchArgumentsTests.moc"
