// The desktop services over a private session bus (run under dbus-run-session): URL
// opening through the handler seam, revealing through a stand-in file manager registered
// on its own bus connection, the folder fallback, and the clipboard.
#include "App/Platform/DesktopServices.h"
#include "FileManagerStandIn.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace quorv;
using quorv::test::FileManagerStandIn;

namespace {

// Records what QDesktopServices::openUrl hands over for a scheme.
class OpenedURLs : public QObject {
    Q_OBJECT
public:
    // In order of arrival, so a comparison with a list also shows that nothing else was opened.
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // named open that takes one QUrl.
    void open(const QUrl& url) { urls.append(url); }
};

struct RevealOutcome {
    // Set by the callback: an empty notice alone could mean either success or no answer at all.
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
        // Only a path: neither the folder Trips nor the file is created. The space and the é are
        // there to be percent-encoded.
        file_ = std::filesystem::path(folder_.path().toStdString()) / "Trips" / "Beach 02 é.mov";
    }

    void cleanup()
    {
        // Handlers apply to the whole process and would carry over to later tests, some of which
        // count on smb or file having none.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("smb"));
    }

    void openingGoesToTheRegisteredHandler()
    {
        OpenedURLs opened;
        QDesktopServices::setUrlHandler(QStringLiteral("smb"), &opened, "open");
        DesktopServices desktop(QDBusConnection::sessionBus());
        QCOMPARE(desktop.openURL(QUrl(QStringLiteral("smb://server/share"))), std::nullopt);
        // Checked right after the call, as the handler runs within openURL().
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
        QVERIFY(fileManager.registered());
        OpenedURLs opened;
        // Catches the folder being opened instead; with a file manager that answers, this must
        // stay empty.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

        const RevealOutcome outcome = reveal();
        QVERIFY(outcome.ended);
        QCOMPARE(outcome.notice, std::nullopt);
        QCOMPARE(fileManager.shown.size(), 1);
        // The folder's path starts with a slash, which gives the three slashes of a file URL. The
        // space becomes %20 and é its two UTF-8 bytes, %C3%A9.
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
        // Optional because constructing it puts the file manager on the bus, which only the second
        // row wants.
        std::optional<FileManagerStandIn> fileManager;
        if (fileManagerPresent) {
            fileManager.emplace();
            QVERIFY(fileManager->registered());
            fileManager->fail = true;
        }
        OpenedURLs opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");

        const RevealOutcome outcome = reveal();
        QVERIFY(outcome.ended);
        QCOMPARE(outcome.notice, std::nullopt);
        // The folder that holds the file is opened, not the file itself, which would start a video
        // player.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder_.path() + QStringLiteral("/Trips"))});
        if (fileManager)
            QCOMPARE(fileManager->shown.size(), 1);
    }

    void revealWithoutBusOrFolderOpenerGivesTheNotice()
    {
        // A name no connection was made under gives a disconnected QDBusConnection, so the file
        // manager cannot be asked.
        DesktopServices desktop(QDBusConnection(QStringLiteral("never-connected")));
        RevealOutcome outcome;
        desktop.reveal(file_, [&](std::optional<QString> notice) { outcome = {true, std::move(notice)}; });
        // Checked without running the event loop: with no bus to wait for, the callback must have
        // run before reveal() returned.
        QVERIFY(outcome.ended);
        QCOMPARE(outcome.notice, QStringLiteral("No program on this computer opens file://") + folder_.path()
                                     + QStringLiteral("/Trips."));
    }

    void copyTextLeavesExactlyOnePlainTextItem()
    {
        // The clipboard takes ownership of this object. Its two formats, neither plain text, would
        // show up in the list below if copying added to the content instead of replacing it.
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
    RevealOutcome reveal()
    {
        // Has to live until the answer has come, as the reply from the bus arrives while the event
        // loop runs below.
        DesktopServices desktop(QDBusConnection::sessionBus());
        RevealOutcome outcome;
        desktop.reveal(file_, [&](std::optional<QString> notice) { outcome = {true, std::move(notice)}; });
        // QTRY_VERIFY returns without a value on failure, which only a void function allows, hence
        // the lambda. After a time-out ended stays false and the callers' own check fails.
        [&] { QTRY_VERIFY(outcome.ended); }();
        return outcome;
    }

    QTemporaryDir folder_;
    std::filesystem::path file_;
};

QTEST_MAIN(DesktopServicesTests)
#include "DesktopServicesTests.moc"
