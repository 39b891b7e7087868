// The model fed by the Linux event sources over a private bus that also plays the system
// bus: logind's sleep announcement pauses a run while the delay inhibitor is still held and
// the wake resumes it; a gvfs mount leads to one source look-up; without a system bus the
// model starts as usual.
#include "App/Platform/LinuxSystemEvents.h"
#include "LibraryCopy.h"
#include "LogindStandIn.h"
#include "ModelFixture.h"

#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"
#include "TestSupport/HeldCall.h"

#include <QDBusMessage>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace quorv;
using namespace quorv::test;

namespace {

// Source probes that count the folder checks: one per root and look-up.
struct CountedProbes {
    // Shared, because the probe functions are copied into the options: the copies and the test
    // then use one counter.
    std::shared_ptr<std::atomic<int>> checks = std::make_shared<std::atomic<int>>(0);

    SourceLookup::Probes probes() const
    {
        SourceLookup::Probes probes = SourceLookup::systemProbes();
        // The capture copies the system's canRead before the member is replaced, so the wrapper
        // calls the original and not itself.
        probes.canRead = [checks = checks, canRead = probes.canRead](const std::string& path) {
            ++*checks;
            return canRead(path);
        };
        return probes;
    }
};

// Sends the signal from a separately named connection, so it reaches the event source over the bus
// as another program's would. send() does not wait for delivery, so callers have to wait for the
// effect.
void emitGvfsMounted()
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/gtk/vfs/mounttracker"),
                                                      QStringLiteral("org.gtk.vfs.MountTracker"), QStringLiteral("Mounted"));
    message << QStringLiteral("smb-share:server=nas,share=footage");
    QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("gvfs-stand-in")).send(message);
}

} // namespace

class LinuxSystemEventsTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to happen before anything opens the system bus: Qt makes that connection at its
        // first use and shares it afterwards. The next line is that first use.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        QVERIFY(QDBusConnection::systemBus().isConnected());
    }

    void sleepPausesTheRunBeforeTheInhibitorIsReleasedAndWakeResumesIt()
    {
        // Registered before the event source exists, so that its request for an inhibitor finds
        // the service on the bus.
        LogindStandIn logind;
        QVERIFY(logind.registered());
        GeneratedLibrary library;
        library.addFile(testPatternClip(1.0, 160, 90, "c.mp4"), "c.mp4");
        library.scan();
        // The gate and both flags are captured by reference in the callback, so they are declared
        // before the fixture and outlive it.
        Gate gate;
        std::atomic<bool> holding = true;
        std::atomic<bool> claimed = false;
        AppModelOptions options = modelOptions(library.storage());
        // Sets claimed before blocking, which tells the test that a run is in the middle of a
        // clip. The wait holds it there until the gate opens.
        options.engine.claimReported = [&](const Clip&) {
            claimed = true;
            if (holding)
                gate.waitFor();
        };
        ModelFixture fixture(std::move(options));
        const LinuxSystemEvents events(fixture.events(), QDBusConnection::sessionBus(), QDBusConnection::systemBus());
        AppModel& model = fixture.model();
        QVERIFY(fixture.waitForStartup());
        QTRY_COMPARE(logind.inhibitors.size(), std::size_t(1));
        QCOMPARE(logind.lastRequest, (QStringList{QStringLiteral("sleep"), QStringLiteral("Quorvane"),
                                                  QStringLiteral("Pause footage preparation"), QStringLiteral("delay")}));

        model.startIndexing(true);
        QTRY_VERIFY_WITH_TIMEOUT(claimed, 20'000);
        // Runs after the model's own handler.
        QList<bool> heldAfterHandler;
        // Slots connected directly to one signal run in the order of connection, and the model
        // connected when the fixture was built. A failing QVERIFY leaves just this lambda; the
        // list then stays empty and the comparison below fails.
        connect(&fixture.events(), &SystemEvents::willSleep, this, [&] {
            QVERIFY(model.paused());
            heldAfterHandler.append(!logind.inhibitors[0].released());
        });

        logind.prepareForSleep(true);
        // Exactly one entry, true: one announcement arrived, and the inhibitor was still held once
        // the model had paused.
        QTRY_COMPARE(heldAfterHandler, QList<bool>{true});
        QVERIFY(model.resumeAfterReconnect());
        // The gate is still closed here, so the release does not wait for the claimed clip to
        // finish.
        QTRY_VERIFY(logind.inhibitors[0].released());
        // Cleared before the gate opens, so that later claims, such as those after the wake, do
        // not block.
        holding = false;
        gate.open();
        QTRY_VERIFY_WITH_TIMEOUT(!model.progress().running, 20'000);
        QVERIFY(model.paused());

        logind.prepareForSleep(false);
        QTRY_COMPARE_WITH_TIMEOUT(model.paused(), false, 5'000);
        // The released inhibitor keeps its place in the list, so the one taken for the next sleep
        // is number two, at index 1.
        QTRY_COMPARE(logind.inhibitors.size(), std::size_t(2));
        QVERIFY(!logind.inhibitors[1].released());
        QTRY_COMPARE_WITH_TIMEOUT(model.snapshot().counts().ready, 1, 20'000);
    }

    void aGvfsMountLeadsToOneLookUp()
    {
        LibraryCopy library;
        CountedProbes counted;
        AppModelOptions options = modelOptions(library.storage());
        options.catalogue.sourceProbes = counted.probes();
        options.pollInterval = std::chrono::hours(1); // only look-ups apply snapshots here
        ModelFixture fixture(std::move(options));
        const LinuxSystemEvents events(fixture.events(), QDBusConnection::sessionBus(), QDBusConnection::systemBus());
        QVERIFY(fixture.waitForStartup());
        // The start-up check has to be over before the baseline is taken, or it would be counted
        // as the mount's.
        QTRY_VERIFY(*counted.checks >= 1); // the start-up look-up
        QSignalSpy applied(&fixture.model(), &AppModel::progressChanged);
        const int before = *counted.checks;

        emitGvfsMounted();
        QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 5'000);
        // The library has a single root, so one look-up adds exactly one check. The difference
        // leaves the start-up checks out.
        QCOMPARE(*counted.checks - before, 1);
    }

    void withoutASystemBusTheModelStartsAsUsual()
    {
        LibraryCopy library;
        ModelFixture fixture(modelOptions(library.storage()));
        // No socket exists at this path, so the connection object is valid to pass on but never
        // connected.
        const QDBusConnection absent =
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/system_bus_socket"), QStringLiteral("absent"));
        QVERIFY(!absent.isConnected());
        const LinuxSystemEvents events(fixture.events(), QDBusConnection::sessionBus(), absent);
        QVERIFY(fixture.waitForStartup());
        // All three clips of the copied library are ready, and the absent bus produces no message
        // for the user.
        QCOMPARE(fixture.model().snapshot().counts().ready, 3);
        QCOMPARE(fixture.model().message(), std::nullopt);
    }
};

QTEST_MAIN(LinuxSystemEventsTests)
#include "LinuxSystemEventsTests.moc"
