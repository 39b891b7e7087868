// The update manager over a stand-in update server and configuration files written per
// case: one check at a time, a hidden sheet that keeps its check, a stop that leaves no
// trace, the built-in configuration, each outcome and failure text, and the download link.
#include "UpdateFixtures.h"

#include "App/Model/UpdateManager.h"
#include "App/Platform/DesktopServices.h"
#include "QuorvCore/Updates/UpdateFailure.h"
#include "QuorvCore/Updates/VersionInfo.h"
#include "TestSupport/TempDir.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace quorv;
using namespace quorv::test;

// Lets a manifest travel through QVariant, which the data columns and QFETCH of outcomes() need.
Q_DECLARE_METATYPE(quorv::ReleaseManifest)

class UpdateManagerTests : public QObject {
    Q_OBJECT

public slots:
    // The https handler: records what would have gone to the browser.
    void open(const QUrl& url) { opened_.append(url); }

private slots:
    // Qt Test runs init() and cleanup() around every test function and data row, so no
    // configuration file or opened URL carries over to the next.
    void init()
    {
        folder_.emplace();
        opened_.clear();
    }

    void cleanup() { folder_.reset(); }

    // No check is made here: a new manager has read its configuration, but shows no sheet and
    // holds neither a result nor an error.
    void constantsAreTheCompiledVersionAndTheConfiguration()
    {
        UpdateServer server;
        UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), server));
        QCOMPARE(manager.version(), applicationVersion());
        QCOMPARE(manager.build(), applicationBuild());
        QCOMPARE(manager.publisher(), QString::fromUtf8(kPublisher));
        QCOMPARE(manager.configuration().updateManifestURL, std::string(kManifestURL));
        QVERIFY(!manager.showing());
        QVERIFY(!manager.checking());
        QCOMPARE(manager.result(), std::nullopt);
        QCOMPARE(manager.error(), std::nullopt);
    }

    void twoChecksInOneTurnMakeOneCall()
    {
        // The gate is held so that the first check cannot end before the second is asked for.
        UpdateServer server(true);
        server.reply(manifestOf("99.0.0", 1));
        UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), server));
        QSignalSpy showing(&manager, &UpdateManager::showingChanged);
        QSignalSpy checking(&manager, &UpdateManager::checkingChanged);

        manager.check();
        manager.check();
        // Both calls announce the sheet, even though it is already showing at the second, while
        // the checking state changes once.
        QCOMPARE(showing.count(), 2);
        QVERIFY(manager.showing());
        QCOMPARE(checking.count(), 1);
        QTRY_COMPARE(server.waiting(), 1);
        server.release();
        QTRY_VERIFY(!manager.checking());
        // Counted after the check has ended, so a call started late by the second check() would
        // show up here.
        QCOMPARE(server.calls(), 1);
        QVERIFY(manager.result().has_value());
        QCOMPARE(manager.result()->kind, UpdateResult::Kind::available);
    }

    void aHiddenSheetKeepsItsCheckAndTheNextCheckClearsIt()
    {
        UpdateServer server(true);
        server.reply(manifestOf("0.0.1", 1));
        UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), server));
        manager.check();
        // Waiting for the call to reach the gate makes sure the sheet is hidden in the middle of
        // the check, not before it starts.
        QTRY_COMPARE(server.waiting(), 1);
        manager.setShowing(false);
        server.release();
        QTRY_VERIFY(!manager.checking());
        QVERIFY(!manager.showing());
        // Version 0.0.1 is older than the compiled one, so the outcome is "current"; it is kept
        // although nobody saw it arrive.
        QCOMPARE(manager.result(), UpdateResult::current());

        // The next check brings the sheet back with only its progress, and asks again.
        server.fail([] { throw UpdateTransportError(UpdateTransportError::Code::connection, "Connection reset"); });
        // The gate has stayed open since release(), so this check is not held. The four
        // comparisons that follow come before the event loop turns again and therefore see the
        // cleared state, not the outcome.
        manager.check();
        QVERIFY(manager.showing());
        QVERIFY(manager.checking());
        QCOMPARE(manager.result(), std::nullopt);
        QCOMPARE(manager.error(), std::nullopt);
        QTRY_VERIFY(!manager.checking());
        // The count runs over the server's whole life: one call from the first check and one from
        // this.
        QCOMPARE(server.calls(), 2);
        QCOMPARE(manager.error(), QStringLiteral("Connection reset"));
        QCOMPARE(manager.result(), std::nullopt);

        // And a failure is cleared the same way by a check that succeeds.
        server.reply(manifestOf("0.0.1", 1));
        manager.check();
        QCOMPARE(manager.error(), std::nullopt);
        QTRY_VERIFY(!manager.checking());
        QCOMPARE(manager.result(), UpdateResult::current());
    }

    void shutdownStopsACheckWithoutATrace()
    {
        UpdateServer server(true);
        server.reply(manifestOf("99.0.0", 1));
        UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), server));
        manager.shutdown(); // nothing running: nothing happens
        QVERIFY(!manager.checking());

        manager.check();
        QTRY_COMPARE(server.waiting(), 1);
        // The spies start after check() has done its own clearing, so they count just what the
        // stop emits.
        QSignalSpy result(&manager, &UpdateManager::resultChanged);
        QSignalSpy error(&manager, &UpdateManager::errorChanged);
        manager.shutdown();
        QTRY_VERIFY(!manager.checking());
        // The server notes the stop before it throws Cancelled, so this proves that the call was
        // interrupted at the gate; the checks below prove that the exception did not surface as an
        // error.
        QVERIFY(server.sawStop());
        QCOMPARE(manager.result(), std::nullopt);
        QCOMPARE(manager.error(), std::nullopt);
        QCOMPARE(result.count(), 0);
        QCOMPARE(error.count(), 0);
        // Stopping a check does not hide the sheet.
        QVERIFY(manager.showing());

        // The manager can check again afterwards.
        server.release();
        manager.check();
        QTRY_VERIFY(!manager.checking());
        // The stopped call counts too, since it had arrived at the gate: one stopped and one
        // answered make two.
        QCOMPARE(server.calls(), 2);
        QVERIFY(manager.result().has_value());
    }

    void destroyingTheManagerStopsItsCheck()
    {
        // The server is declared outside the inner block so that it can still be asked after the
        // manager is gone.
        UpdateServer server(true);
        server.reply(manifestOf("99.0.0", 1));
        {
            UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), server));
            manager.check();
            QTRY_COMPARE(server.waiting(), 1);
        }
        // Read without waiting: the manager's destructor must not return before the held call has
        // seen its stop. The gate is never released here, so the stop is what lets the call go.
        QVERIFY(server.sawStop());
    }

    // Contents of a configuration file that must be turned down as a whole. In the last row the
    // publisher is fine and the space in the host spoils the URL, yet "Someone" must not be used
    // either.
    void theBuiltInConfiguration_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("no publisher") << QByteArray("{\"updateManifestURL\":\"https://updates.example.com/m.json\"}");
        QTest::newRow("not JSON") << QByteArray("publisher = Someone");
        QTest::newRow("a URL that does not parse")
            << QByteArray("{\"publisher\":\"Someone\",\"downloadURL\":\"https://exa mple.com/\"}");
    }

    void theBuiltInConfiguration()
    {
        QFETCH(QByteArray, file);
        UpdateServer server;
        std::filesystem::path configuration = folder_->path() / "ReleaseConfiguration.json";
        // An empty value stands for a missing file: the path is passed on, but nothing is written
        // there.
        if (!file.isEmpty())
            configuration = writeConfiguration(folder_->path(), file.toStdString());
        UpdateManager manager(desktop_, updateOptions(configuration, server));
        QCOMPARE(manager.publisher(), QStringLiteral("Tarsewick Solutions LLC"));
        QCOMPARE(manager.configuration(), UpdateManager::builtInConfiguration());

        manager.check();
        QTRY_VERIFY(!manager.checking());
        QCOMPARE(manager.error(),
                 QStringLiteral("Update checks will be available when the release download is configured."));
        QCOMPARE(manager.result(), std::nullopt);
        // The check ends with its message before any request is made, so the transport is not
        // called.
        QCOMPARE(server.calls(), 0);
    }

    // Reads the file in the resource folder instead of one written by the test, so a change to
    // that file can fail here.
    void theShippedConfigurationIsNotConfigured()
    {
        UpdateServer server;
        UpdateManager manager(desktop_, updateOptions(std::filesystem::path(QUORV_RESOURCES_DIR) / "ReleaseConfiguration.json", server));
        QCOMPARE(manager.publisher(), QStringLiteral("Tarsewick Solutions LLC"));
        QVERIFY(!manager.configuration().isConfigured());
    }

    // Manifests on both sides of each comparison a check makes. The kind is an int so that -1 can
    // say that an error is expected in place of a result.
    void outcomes_data()
    {
        QTest::addColumn<ReleaseManifest>("manifest");
        QTest::addColumn<int>("kind"); // -1: no result
        QTest::addColumn<QString>("error");
        const std::string version = applicationVersion();
        const std::int64_t build = applicationBuild();
        const QString none;
        QTest::newRow("a newer version") << manifestOf("99.0.0", 1) << int(UpdateResult::Kind::available) << none;
        // With equal versions the build decides: one above the compiled build is an update, and
        // the same build is not.
        QTest::newRow("the same version, a higher build")
            << manifestOf(version, build + 1) << int(UpdateResult::Kind::available) << none;
        QTest::newRow("the same version and build") << manifestOf(version, build) << int(UpdateResult::Kind::current) << none;
        // The version is compared before the build, so a build of 500 does not make 0.0.1 newer.
        QTest::newRow("an older version") << manifestOf("0.0.1", 500) << int(UpdateResult::Kind::current) << none;
        QTest::newRow("a newer system needed")
            << manifestOf("99.0.0", 1, "999.0.0") << int(UpdateResult::Kind::requiresNewerMacOS) << none;
        // The minimum system is inclusive: a release that asks for exactly the running version can
        // be installed.
        QTest::newRow("exactly the running system")
            << manifestOf("99.0.0", 1, runningSystemVersion()) << int(UpdateResult::Kind::available) << none;
        // The configured download host is downloads.example.com, so a manifest that points to
        // another host is refused even though its version is newer. The expected text comes from
        // UpdateFailure itself and follows any change of wording.
        ReleaseManifest elsewhere = manifestOf("99.0.0", 1);
        elsewhere.downloadURL = "https://mirror.example.net/quorvane-installer.run";
        QTest::newRow("a download on another host")
            << elsewhere << -1 << QString::fromUtf8(UpdateFailure(UpdateFailure::Code::invalidManifest).what());
    }

    void outcomes()
    {
        QFETCH(ReleaseManifest, manifest);
        QFETCH(int, kind);
        QFETCH(QString, error);
        UpdateServer server;
        server.reply(manifest);
        UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), server));
        manager.check();
        QTRY_VERIFY(!manager.checking());
        QCOMPARE(server.calls(), 1);
        // A refused manifest must leave an error and no result; the other rows must leave the
        // reverse.
        if (kind < 0) {
            QCOMPARE(manager.result(), std::nullopt);
            QCOMPARE(manager.error(), error);
            return;
        }
        QCOMPARE(manager.error(), std::nullopt);
        QVERIFY(manager.result().has_value());
        QCOMPARE(int(manager.result()->kind), kind);
        // A "current" result is not compared with the manifest, as it offers nothing to download.
        if (manager.result()->kind != UpdateResult::Kind::current)
            QCOMPARE(manager.result()->manifest, manifest);
    }

    void aNetworkFailureShowsTheNetworkLibrarysMessage()
    {
        UpdateServer server;
        // The lambda is run inside the transport call, so its exception takes the path of a real
        // transport error, and its text must reach the sheet unchanged.
        server.fail([] {
            throw UpdateTransportError(UpdateTransportError::Code::connection, "Could not resolve host: updates.invalid");
        });
        UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), server));
        manager.check();
        QTRY_VERIFY(!manager.checking());
        QCOMPARE(manager.error(), QStringLiteral("Could not resolve host: updates.invalid"));
        QCOMPARE(manager.result(), std::nullopt);
    }

    void openDownloadOpensTheManifestsURL()
    {
        // Sends https URLs to the open() slot of this object, so that no browser starts. The
        // handler applies to the whole process and has to be taken back.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        UpdateServer server;
        server.reply(manifestOf("0.0.1", 1));
        UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), server));

        manager.openDownload(); // no result yet
        manager.check();
        QTRY_VERIFY(!manager.checking());
        // Neither call may open anything: the first has no result to go by, and the second has a
        // result without a newer release.
        manager.openDownload(); // current: nothing to download
        QVERIFY(opened_.isEmpty());

        const ReleaseManifest release = manifestOf("99.0.0", 7);
        server.reply(release);
        manager.check();
        QTRY_VERIFY(!manager.checking());
        // Created after the check, so that the showing signal from check() is not counted.
        QSignalSpy showing(&manager, &UpdateManager::showingChanged);
        manager.openDownload();
        // Taken back before the comparisons, because a failing QCOMPARE returns from the function
        // at once and would leave the handler in place.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(opened_, (QList<QUrl>{QUrl(QString::fromStdString(release.downloadURL))}));
        // The URL comes from the manifest, not from the download location in the configuration.
        QVERIFY(opened_.constFirst().toString() != QString::fromUtf8(kConfiguredDownloadURL));
        QCOMPARE(showing.count(), 0);
        QVERIFY(manager.showing());
        QCOMPARE(manager.result()->manifest, release);
    }

private:
    DesktopServices desktop_{QDBusConnection::sessionBus()};
    std::optional<TempDir> folder_;
    QList<QUrl> opened_;
};

QTEST_MAIN(UpdateManagerTests)
#include "UpdateManagerTests.moc"
