// The command-line rules: storage folder and the folder to connect at start-up.
#include "App/Model/LaunchArguments.h"

#include <QtTest>

namespace quorv {

class LaunchArgumentsTests : public QObject {
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void defaultFolder_data();
    void defaultFolder();
};

namespace {

const LaunchEnvironment kEnvironment{"/data", "/home/u", "/work/here"};

} // namespace

void LaunchArgumentsTests::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("storage");
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("libraryRequested");

    QTest::newRow("none") << QStringList{"quorvane"} << "/data/Quorvane" << "" << false;
    QTest::newRow("storage") << QStringList{"quorvane", "--storage", "/s"} << "/s" << "" << false;
    QTest::newRow("storage last") << QStringList{"quorvane", "--storage"} << "/data/Quorvane" << "" << false;
    QTest::newRow("storage twice") << QStringList{"quorvane", "--storage", "/a", "--storage", "/b"} << "/a" << ""
                                   << false;
    QTest::newRow("storage relative") << QStringList{"quorvane", "--storage", "lib/s"} << "/work/here/lib/s" << ""
                                      << false;
    QTest::newRow("library") << QStringList{"quorvane", "--library", "/f"} << "/data/Quorvane" << "/f" << true;
    QTest::newRow("library last") << QStringList{"quorvane", "--library"} << "/data/Quorvane" << "" << true;
    QTest::newRow("library twice") << QStringList{"quorvane", "--library", "/x", "--library", "/y"}
                                   << "/data/Quorvane" << "/x" << true;
    QTest::newRow("library relative") << QStringList{"quorvane", "--library", "f"} << "/data/Quorvane"
                                      << "/work/here/f" << true;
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
    QCOMPARE(QString::fromStdString(parsed.libraryFolder.value_or("").string()), library);
    QCOMPARE(parsed.libraryFolder.has_value(), !library.isEmpty());
    QCOMPARE(parsed.libraryRequested, libraryRequested);
}

void LaunchArgumentsTests::defaultFolder_data()
{
    QTest::addColumn<QString>("xdgDataHome");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute") << "/var/data" << "/var/data/Quorvane";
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

} // namespace quorv

QTEST_GUILESS_MAIN(quorv::LaunchArgumentsTests)
#include "LaunchArgumentsTests.moc"
