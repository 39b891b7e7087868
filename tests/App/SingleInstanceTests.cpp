// The single-instance socket: where it lives, handing a line over, answers, limits, stale
// sockets. Second starts run on their own thread, as they would in another process.
#include "App/Platform/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quorv;

namespace {

// The tests use real local sockets in temporary folders. The serving instance lives on the test's
// thread, while startElsewhere makes the second one on a thread of its own. waitFor then keeps the
// test's event loop turning until the second start reports its role; a plain blocking wait would
// keep the serving side from answering. Short time-outs passed as options keep the failing cases
// quick.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    // lstat reports a link itself, not its target. A path that cannot be read gives 0, which
    // matches no mode expected here.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // The mask drops the file type and keeps the permission bits, so a socket's 0140600 becomes
    // 0600.
    return status.st_mode & 07777;
}

// A second start on another thread; its role once it ended.
std::future<SingleInstance::Role> startElsewhere(const QString& socket, const QString& line,
                                                 SingleInstance::Options options = {})
{
    // Everything is captured by value, as the thread may outlive the caller's arguments. The
    // instance is made inside the lambda so that it belongs to the thread that uses it.
    return std::async(std::launch::async, [=] {
        SingleInstance second(socket, options);
        return second.start(line);
    });
}

// The role, running this thread's events meanwhile (the serving instance lives here).
std::optional<SingleInstance::Role> waitFor(std::future<SingleInstance::Role>& role)
{
    QDeadlineTimer deadline(10000);
    // A wait of zero seconds only asks whether the role is there, without blocking the event loop.
    while (role.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (deadline.hasExpired())
            return std::nullopt;
        QTest::qWait(5);
    }
    // get empties the future, so a role can be fetched once.
    return role.get();
}

// A socket file that nobody listens on, as a killed instance leaves it.
bool leaveStaleSocket(const QString& path)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Copies at most one byte less than the field holds, so the zeroed address keeps its
    // terminator. A path cut short binds under another name, and the check at the end then fails.
    std::memcpy(address.sun_path, name.constData(), std::min<std::size_t>(name.size(), sizeof address.sun_path - 1));
    const bool bound = ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    // Closing the descriptor leaves the socket file in place, which is the state wanted.
    return bound && QFileInfo::exists(path);
}

} // namespace

class SingleInstanceTests : public QObject {
    Q_OBJECT

private slots:
    void socketPlaces()
    {
        QTemporaryDir runtime;
        QTemporaryDir temporary;
        const uid_t uid = ::getuid();

        // The storage path is given with a detour through "..". It must lead to the same socket as
        // /srv/store below, while /srv/other must get another one.
        const std::optional<QString> inRuntime = SingleInstance::socketPath("/srv/footage/../store", runtime.path(),
                                                                            temporary.path(), uid);
        QVERIFY(inRuntime);
        QCOMPARE(QFileInfo(*inRuntime).path(), runtime.path());
        QVERIFY(QRegularExpression("^quorvane-[0-9a-f]{16}$").match(QFileInfo(*inRuntime).fileName()).hasMatch());
        QCOMPARE(inRuntime, SingleInstance::socketPath("/srv/store", runtime.path(), temporary.path(), uid));
        QVERIFY(inRuntime != SingleInstance::socketPath("/srv/other", runtime.path(), temporary.path(), uid));

        // Without a runtime folder: a private folder of the temporary folder.
        const QString privateFolder = temporary.filePath(QStringLiteral("quorvane-%1").arg(uid));
        // An empty and a relative runtime folder both count as none. The first round creates the
        // private folder, the second finds it there and accepts it.
        for (const QString& runtimeFolder : {QString(), QStringLiteral("relative/run")}) {
            const std::optional<QString> fallback =
                SingleInstance::socketPath("/srv/store", runtimeFolder, temporary.path(), uid);
            QVERIFY(fallback);
            QCOMPARE(QFileInfo(*fallback).path(), privateFolder);
            QCOMPARE(modeOf(privateFolder), mode_t(0700));
        }

        // A fallback folder others may enter, or that is a link, is not used.
        QVERIFY(::chmod(QFile::encodeName(privateFolder).constData(), 0755) == 0);
        QVERIFY(!SingleInstance::socketPath("/srv/store", {}, temporary.path(), uid));
        QVERIFY(QDir(privateFolder).removeRecursively());
        QTemporaryDir elsewhere;
        // The target is a private folder of the same user, so being a link is the one ground left
        // for refusing it.
        QVERIFY(QFile::link(elsewhere.path(), privateFolder));
        QVERIFY(!SingleInstance::socketPath("/srv/store", {}, temporary.path(), uid));
        // Owned by someone else.
        QVERIFY(QFile::remove(privateFolder));
        // If user 1000 runs the test, the call asks for 1001, but a folder made by this process
        // belongs to 1000.
        QVERIFY(!SingleInstance::socketPath("/srv/store", {}, temporary.path(), uid + 1));
    }

    void secondStartHandsItsLineOver()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath("quorvane-test");
        SingleInstance first(socket);
        QSignalSpy received(&first, &SingleInstance::received);
        // The first instance's own line is not signalled: the count below must be 1 after one
        // hand-over, not 2.
        QCOMPARE(first.start("quorvane://clip/ignored-by-the-first"), SingleInstance::Role::serving);
        // Mode 0600 keeps other users from connecting.
        QCOMPARE(modeOf(socket), mode_t(0600));

        auto link = startElsewhere(socket, "quorvane://clip/ABC?t=1.5");
        QVERIFY(waitFor(link) == SingleInstance::Role::forwarded);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QString("quorvane://clip/ABC?t=1.5"));

        // An empty line is still a message: it is answered and signalled like any other.
        auto raise = startElsewhere(socket, "");
        QVERIFY(waitFor(raise) == SingleInstance::Role::forwarded);
        QTRY_COMPARE(received.count(), 2);
        QCOMPARE(received.at(1).at(0).toString(), QString());
    }

    void linesBeyondTheLimitOrTooSlowAreDropped()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath("quorvane-test");
        SingleInstance first(socket, SingleInstance::Options{.readTimeoutMs = 100});
        QSignalSpy received(&first, &SingleInstance::received);
        QCOMPARE(first.start(""), SingleInstance::Role::serving);

        // The limit is 8 * 1024 = 8192 characters. 9216 get no answer, while exactly 8192 are
        // accepted. The 3 s answer time ends well before waitFor gives up at 10 s.
        auto tooLong = startElsewhere(socket, QString(9 * 1024, 'x'), {.answerTimeoutMs = 3000});
        QVERIFY(waitFor(tooLong) == SingleInstance::Role::unanswered);
        auto atLimit = startElsewhere(socket, QString(8 * 1024, 'y'));
        QVERIFY(waitFor(atLimit) == SingleInstance::Role::forwarded);

        // A client that connects and never ends its line is cut off after the read time.
        QLocalSocket slow;
        slow.connectToServer(socket);
        // The system completes the connection from the listening queue, so this succeeds before
        // the server's event loop has run.
        QVERIFY(slow.waitForConnected(1000));
        slow.write("quorvane://clip/never-ended");
        slow.flush();
        QTRY_COMPARE(slow.state(), QLocalSocket::UnconnectedState);
        // The connection was closed without an answer.
        QCOMPARE(slow.readAll(), QByteArray());

        // Three clients connected, but just the line at the limit came through.
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QString(8 * 1024, 'y'));
    }

    void instanceThatDoesNotAnswer()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath("quorvane-test");
        QLocalServer silent; // accepts, never answers
        QVERIFY(silent.listen(socket));
        // The connection succeeds although nobody serves it, so the second start ends by its 200
        // ms answer time.
        auto second = startElsewhere(socket, "quorvane://clip/X", {.answerTimeoutMs = 200});
        QVERIFY(waitFor(second) == SingleInstance::Role::unanswered);
        QCOMPARE(SingleInstance::unansweredMessage(),
                 QString("Quorvane is already running on this storage folder but did not answer."));
    }

    void staleSocketDoesNotBlockAStart()
    {
        QTemporaryDir runtime;
        const QString socket = runtime.filePath("quorvane-test");
        QVERIFY(leaveStaleSocket(socket));
        SingleInstance first(socket);
        // Binding to a path that exists fails, so start has to clear the leftover before it can
        // serve. The second start then shows that the new socket can be reached.
        QCOMPARE(first.start(""), SingleInstance::Role::serving);
        auto second = startElsewhere(socket, "");
        QVERIFY(waitFor(second) == SingleInstance::Role::forwarded);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTests)
#include "SingleInstanceTests.moc"
