// The Linux sources of volume and sleep notifications. The bus tests run under
// dbus-run-session; that private bus stands in for the system bus too, where logind's
// stand-in hands out pipe ends as inhibitors. The mount test runs a child in a mount
// namespace of its own and watches that child's mount table.
#include "App/Platform/GvfsMountWatcher.h"
#include "App/Platform/MountInfoWatcher.h"
#include "App/Platform/SleepMonitor.h"
#include "LogindStandIn.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorv;
using namespace quorv::test;

namespace {

// A connection apart from sessionBus(), so signals reach the watcher from another sender. Qt hands
// back the existing connection when the name is used again, so repeated calls share one.
QDBusConnection standInBus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in-session"));
}

void emitSignal(QDBusConnection bus, const QString& path, const QString& interface, const QString& name,
                const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    // Sending only queues the message, so callers wait for its effect. A failed QVERIFY leaves
    // this helper but not the calling test, which then fails at its own wait.
    QVERIFY(bus.send(message));
}

} // namespace

class SystemEventSourcesTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The private session bus plays the system bus as well.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
        // Qt connects to the system bus on first use and keeps that connection, so the address has
        // to be in place before the calls below.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(QDBusConnection::systemBus().isConnected());
    }

    // The child and the test take turns: the shell prints a line and blocks on read, the test
    // checks the count and sends a newline. The expected counts are 1 after the mount, 2 after the
    // unmount, and still 2 after the shell has ended.
    void mountTableOfAnotherNamespaceSignalsEachMountAndUnmount()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess child;
        // Puts an error from unshare into the same stream, where it arrives as the first line in
        // place of "ready" and becomes the reason for the skip.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Each step waits for a line on standard input, so the watcher reads between them.
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                     QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("echo ready; read go; mount -t tmpfs quorv-test \"$0\" 2>/dev/null && echo mounted "
                                    "|| echo refused; read go; umount \"$0\"; echo unmounted; read go"),
                     folder.path()});
        if (!child.waitForStarted())
            QSKIP("unshare is not available");
        const QByteArray greeting = readLine(child);
        if (greeting != "ready")
            QSKIP(qPrintable(QStringLiteral("no mount namespace may be created here: ") + QString::fromLocal8Bit(greeting)));

        // unshare replaces itself with the shell, so the process id stays the same. The path is
        // opened only after "ready", when the process is certain to be in its own namespace.
        MountInfoWatcher watcher(QStringLiteral("/proc/%1/mountinfo").arg(child.processId()));
        QVERIFY(watcher.isWatching());
        QSignalSpy changes(&watcher, &MountInfoWatcher::changed);

        child.write("\n");
        const QByteArray answer = readLine(child);
        if (answer.startsWith("refused")) {
            // The shell is still blocked on its second read, so it is ended here before the skip
            // leaves the test.
            child.kill();
            child.waitForFinished();
            QSKIP("mounting is not permitted here");
        }
        QCOMPARE(answer, QByteArray("mounted"));
        QTRY_COMPARE(changes.size(), 1);

        child.write("\n");
        QVERIFY(waitForLine(child, "unmounted"));
        QTRY_COMPARE(changes.size(), 2);

        // Lets the last read return, so the shell exits by itself; its exit must not be reported
        // as another mount change.
        child.write("\n");
        QVERIFY(child.waitForFinished());
        QCOMPARE(changes.size(), 2);
    }

    void aMountTableThatCannotBeOpenedIsNotWatched()
    {
        // No process has the id 0 under /proc, so opening this path fails.
        MountInfoWatcher watcher(QStringLiteral("/proc/0/no-such-mountinfo"));
        QVERIFY(!watcher.isWatching());
    }

    void gvfsMountsAndUnmountsFromAnySender()
    {
        GvfsMountWatcher watcher(QDBusConnection::sessionBus());
        QVERIFY(watcher.isWatching());
        QSignalSpy changes(&watcher, &GvfsMountWatcher::changed);
        const QString path = QStringLiteral("/org/gtk/vfs/mounttracker");
        const QString interface = QStringLiteral("org.gtk.vfs.MountTracker");
        emitSignal(standInBus(), path, interface, QStringLiteral("Mounted"),
                   {QStringLiteral("smb-share:server=nas,share=footage")});
        QTRY_COMPARE(changes.size(), 1);
        emitSignal(standInBus(), path, interface, QStringLiteral("Unmounted"),
                   {QStringLiteral("smb-share:server=nas,share=footage")});
        QTRY_COMPARE(changes.size(), 2);
        // Another interface's signal on that path is not a mount.
        emitSignal(standInBus(), path, QStringLiteral("org.gtk.vfs.Other"),
                   QStringLiteral("Mounted"), {});
        // Messages from one connection arrive in order. Once this signal has raised the count to
        // 3, the one from the other interface has been dealt with, and had it counted, the total
        // would become 4. It carries no arguments, so the watcher may not depend on them.
        emitSignal(standInBus(), path, interface, QStringLiteral("Mounted"), {});
        QTRY_COMPARE(changes.size(), 3);
        QTest::qWait(50);
        QCOMPARE(changes.size(), 3);
    }

    void sleepIsAnnouncedWhileTheInhibitorIsHeldAndWakeTakesANewOne()
    {
        // Registered before the monitor exists, so that the monitor's first request for an
        // inhibitor finds someone to answer.
        LogindStandIn logind;
        QVERIFY(logind.registered());

        SleepMonitor monitor(QDBusConnection::systemBus());
        QVERIFY(monitor.isWatching());
        QTRY_COMPARE(logind.inhibitors.size(), std::size_t(1));
        // A "delay" inhibitor postpones sleep for a limited time and does not forbid it.
        QCOMPARE(logind.lastRequest, (QStringList{QStringLiteral("sleep"), QStringLiteral("Quorvane"),
                                                  QStringLiteral("Pause footage preparation"), QStringLiteral("delay")}));
        QVERIFY(!logind.inhibitors[0].released());

        QList<bool> heldDuringHandler;
        // Samples the inhibitor inside the handler, as looking afterwards could not tell whether
        // it was released before or after the announcement. True means still held.
        connect(&monitor, &SleepMonitor::willSleep, this,
                [&] { heldDuringHandler.append(!logind.inhibitors[0].released()); });
        QSignalSpy woke(&monitor, &SleepMonitor::woke);

        logind.prepareForSleep(true);
        QTRY_COMPARE(heldDuringHandler, QList<bool>{true});
        // The release has to follow the announcement, since it is what lets the system go on to
        // sleep.
        QTRY_VERIFY(logind.inhibitors[0].released());
        QCOMPARE(woke.size(), 0);

        logind.prepareForSleep(false);
        QTRY_COMPARE(woke.size(), 1);
        QTRY_COMPARE(logind.inhibitors.size(), std::size_t(2));
        // Leaves time for a mistaken release of the new inhibitor, or a second announcement, to
        // show.
        QTest::qWait(50);
        QVERIFY(!logind.inhibitors[1].released());
        QCOMPARE(heldDuringHandler.size(), 1);
    }

    // Both watchers have to accept a connection that was never made and report that they are not
    // watching.
    void withoutABusNothingIsWatched()
    {
        const QDBusConnection absent = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                     QStringLiteral("absent"));
        QVERIFY(!absent.isConnected());
        SleepMonitor monitor(absent);
        GvfsMountWatcher gvfs(absent);
        QVERIFY(!monitor.isWatching());
        QVERIFY(!gvfs.isWatching());
    }

private:
    // Returns an empty array when no full line arrives, either because ten seconds pass without
    // new output or because the child has ended. Callers compare the result with the line they
    // expect, so this shows as a mismatch or a skip.
    static QByteArray readLine(QProcess& child)
    {
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(10'000))
                return {};
        }
        return child.readLine().trimmed();
    }

    static bool waitForLine(QProcess& child, const QByteArray& expected)
    {
        return readLine(child) == expected;
    }
};

QTEST_MAIN(SystemEventSourcesTests)
#include "SystemEventSourcesTests.moc"
