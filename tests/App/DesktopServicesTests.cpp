// The desktop services over a private session bus (run under dbus-run-session): URL
// opening through the handler seam, revealing through a stand-in file manager registered
// on its own bus connection, the folder fallback, and the clipboard.
#include "App/Platform/DesktopServices.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace quorv;

namespace {

// Records what QDesktopServices::openUrl hands over for a scheme.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// The file manager's bus interface as the desktop offers it; `fail` answers with an error.
class FileManagerStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
    bool fail = false;
public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
        if (fail)
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
    }
};

struct RevealOutcome {
    bool ended = false;
    std::optional<QString> notice;
};

} // namespace

class DesktopServicesTests : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        file_ = std::filesystem::path(folder_.path().toStdString()) / "Trips" / "Beach 02 é.mov";
    }

    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("smb"));
        QDBusConnection standIns = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
        standIns.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        standIns.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }

    void openingGoesToTheRegisteredHandler()
    {
        OpenedURLs opened;
        QDesktopServices::setUrlHandler(QStringLiteral("smb"), &opened, "open");
        DesktopServices desktop(QDBusConnection::sessionBus());
        QCOMPARE(desktop.openURL(QUrl(QStringLiteral("smb://server/share"))), std::nullopt);
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(QStringLiteral("smb://server/share"))});
    }

    void aURLNoProgramOpensGivesTheNotice()
    {
        DesktopServices desktop(QDBusConnection::sessionBus());
        QCOMPARE(desktop.openURL(QUrl(QStringLiteral("smb://server/share"))),
                 QStringLiteral("No program on this computer opens smb://server/share."));
    }

    void revealAsksTheFileManagerForTheEncodedFileURL()
    {
        FileManagerStandIn fileManager;
        registerFileManager(fileManager);
        OpenedURLs opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

        const RevealOutcome outcome = reveal();
        QVERIFY(outcome.ended);
        QCOMPARE(outcome.notice, std::nullopt);
        QCOMPARE(fileManager.shown.size(), 1);
        QCOMPARE(fileManager.shown.first(),
                 QStringList{QStringLiteral("file://") + folder_.path() + QStringLiteral("/Trips/Beach%2002%20%C3%A9.mov")});
        QVERIFY(opened.urls.isEmpty());
    }

    void revealOpensTheFolderWhenTheFileManagerCannotBeAsked_data()
    {
        QTest::addColumn<bool>("fileManagerPresent");
        QTest::newRow("no file manager on the bus") << false;
        QTest::newRow("the file manager answers with an error") << true;
    }

    void revealOpensTheFolderWhenTheFileManagerCannotBeAsked()
    {
        QFETCH(bool, fileManagerPresent);
        FileManagerStandIn fileManager;
        fileManager.fail = true;
        if (fileManagerPresent)
            registerFileManager(fileManager);
        OpenedURLs opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

        const RevealOutcome outcome = reveal();
        QVERIFY(outcome.ended);
        QCOMPARE(outcome.notice, std::nullopt);
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder_.path() + QStringLiteral("/Trips"))});
        QCOMPARE(fileManager.shown.size(), fileManagerPresent ? 1 : 0);
    }

    void revealWithoutBusOrFolderOpenerGivesTheNotice()
    {
        DesktopServices desktop(QDBusConnection(QStringLiteral("never-connected")));
        RevealOutcome outcome;
        desktop.reveal(file_, [&](std::optional<QString> notice) { outcome = {true, std::move(notice)}; });
        QVERIFY(outcome.ended);
        QCOMPARE(outcome.notice, QStringLiteral("No program on this computer opens file://") + folder_.path()
                                     + QStringLiteral("/Trips."));
    }

    void copyTextLeavesExactlyOnePlainTextItem()
    {
        auto* previous = new QMimeData;
        previous->setHtml(QStringLiteral("<b>old</b>"));
        previous->setData(QStringLiteral("application/x-old"), "old");
        QGuiApplication::clipboard()->setMimeData(previous);

        DesktopServices::copyText(QStringLiteral("http://127.0.0.1:8090/mcp"));
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        QVERIFY(now);
        QCOMPARE(now->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(now->text(), QStringLiteral("http://127.0.0.1:8090/mcp"));
    }

private:
    void registerFileManager(FileManagerStandIn& fileManager)
    {
        QDBusConnection standIns = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
        QVERIFY(standIns.isConnected());
        QVERIFY(standIns.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                        QDBusConnection::ExportAllSlots));
        QVERIFY(standIns.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    RevealOutcome reveal()
    {
        DesktopServices desktop(QDBusConnection::sessionBus());
        RevealOutcome outcome;
        desktop.reveal(file_, [&](std::optional<QString> notice) { outcome = {true, std::move(notice)}; });
        [&] { QTRY_VERIFY(outcome.ended); }();
        return outcome;
    }

    QTemporaryDir folder_;
    std::filesystem::path file_;
};

QTEST_MAIN(DesktopServicesTests)
#include "DesktopServicesTests.moc"
