// Links as a user opens them: the quorvane executable started with a link hands it to the
// instance serving its storage folder (here the test process), directly and through
// xdg-open with the desktop entry registered as the handler of the scheme; a killed
// instance's socket does not block the next start.
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include "App/Platform/LinkRouter.h"
#include "App/Platform/SingleInstance.h"
#include "TestSupport/TempDir.h"

#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <fstream>
#include <signal.h>
#include <sys/stat.h>

namespace quorv {

class LinkHandoverTests : public QObject {
    Q_OBJECT

private slots:
    void secondStartHandsItsLinkOver();
    void killedInstanceDoesNotBlockAStart();
};

namespace {

const QString kDesktopEntry = QStringLiteral(QUORV_SOURCE_DIR "/App/quorvane.desktop");

// Runs the program, letting this process's event loop serve meanwhile; the exit code, or
// -1 when it did not end within the limit.
int run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20'000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The desktop entry as installed for this test: the build tree's program on storage S.
QString registeredEntry(const std::filesystem::path& storage)
{
    QFile file(kDesktopEntry);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("Exec=quorvane %u"),
                 QStringLiteral("Exec=" QUORV_APP_EXECUTABLE " --storage ") + QString::fromStdString(storage.string())
                     + QStringLiteral(" %u"));
    return text;
}

// Hands an empty line to whoever serves the socket; true once one answered "ok".
bool answers(const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(500))
        return false;
    socket.write("\n");
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(2000))
        answer += socket.readAll();
    return answer == "ok\n";
}

} // namespace

void LinkHandoverTests::secondStartHandsItsLinkOver()
{
    test::LibraryCopy library;
    AppModelOptions options = test::modelOptions(library.storage());
    options.mutePlayers = true;
    test::ModelFixture fixture(std::move(options));
    AppModel& model = fixture.model();
    QVERIFY(fixture.waitForStartup());
    const std::optional<QString> socketPath =
        SingleInstance::socketPath(QString::fromStdString(library.storage().string()));
    QVERIFY(socketPath);
    SingleInstance instance(*socketPath);
    QCOMPARE(instance.start(QString()), SingleInstance::Role::serving);
    LinkRouter links(model);
    int raised = 0;
    links.windowShown([&raised] { ++raised; });
    connect(&instance, &SingleInstance::received, &links, &LinkRouter::deliver);
    // Only its owner reaches the socket.
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(*socketPath).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0600));

    const std::string a = test::LibraryCopy::clipID("a.mp4");
    QCOMPARE(run(QStringLiteral(QUORV_APP_EXECUTABLE),
                 {QStringLiteral("--storage"), QString::fromStdString(library.storage().string()),
                  QStringLiteral("quorvane://clip/%1?t=1.5").arg(QString::fromStdString(a))}),
             0);
    QTRY_COMPARE(model.selectedClipID(), QString::fromStdString(a));
    QCOMPARE(model.position(), 1.5);
    QCOMPARE(raised, 1);

    // Through xdg-open, with the desktop entry as the scheme's handler.
    test::TempDir xdg;
    std::filesystem::create_directories(xdg / "data" / "applications");
    std::filesystem::create_directories(xdg / "config");
    const std::filesystem::path entry = xdg / "data" / "applications" / "quorvane.desktop";
    std::ofstream(entry) << registeredEntry(library.storage()).toStdString();
    std::ofstream(xdg / "config" / "mimeapps.list") << "[Default Applications]\n"
                                                       "x-scheme-handler/quorvane=quorvane.desktop\n";
    QCOMPARE(run(QStringLiteral("desktop-file-validate"), {kDesktopEntry}), 0);
    QCOMPARE(run(QStringLiteral("desktop-file-validate"), {QString::fromStdString(entry.string())}), 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "BROWSER", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
        environment.remove(QString::fromLatin1(variable));
    // xdg-open asks the handler of a scheme only where there is a display; the program it
    // starts still draws offscreen.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":99"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((xdg / "data").string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((xdg / "config").string()));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), QString::fromStdString((xdg / "data").string()));
    const std::string b = test::LibraryCopy::clipID("b.mp4");
    QCOMPARE(run(QStringLiteral("xdg-open"), {QStringLiteral("quorvane://clip/%1?t=0.5").arg(QString::fromStdString(b))},
                 environment),
             0);
    QTRY_COMPARE(model.selectedClipID(), QString::fromStdString(b));
    QCOMPARE(model.position(), 0.5);
    QCOMPARE(raised, 2);
}

void LinkHandoverTests::killedInstanceDoesNotBlockAStart()
{
    test::TempDir dir;
    const QString storage = QString::fromStdString((dir / "Storage").string());
    const std::optional<QString> socketPath = SingleInstance::socketPath(storage);
    QVERIFY(socketPath);

    for (const bool killed : {true, false}) {
        QProcess application;
        application.setProcessChannelMode(QProcess::ForwardedChannels);
        application.start(QStringLiteral(QUORV_APP_EXECUTABLE), {QStringLiteral("--storage"), storage});
        QVERIFY(application.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return answers(*socketPath); }, 60'000));
        if (killed) {
            ::kill(pid_t(application.processId()), SIGKILL);
            QVERIFY(application.waitForFinished());
            QVERIFY(QFileInfo::exists(*socketPath)); // left behind
        } else {
            application.terminate();
            QVERIFY(application.waitForFinished(20'000));
            QCOMPARE(application.exitCode(), 0);
        }
    }
}

} // namespace quorv

QTEST_MAIN(quorv::LinkHandoverTests)
#include "LinkHandoverTests.moc"
