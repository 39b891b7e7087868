// The update sheet in the window over a real model and an update manager whose checks go to
// a stand-in update server: the rows of each state with their exact texts, notes shown
// literally and scrolled, rows that take no space when hidden, Escape during a check, the
// menu item, the download button and the shipped configuration.
#include "UpdateFixtures.h"
#include "WindowScene.h"
#include "WindowSetup.h"

#include "App/Model/UpdateManager.h"
#include "QuorvCore/Updates/VersionInfo.h"
#include "TestSupport/TempDir.h"

#include <QDesktopServices>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>
#include <optional>

using namespace quorv;
using namespace quorv::test;

namespace {

const QString kPublisherText = QString::fromUtf8(kPublisher);

// The line as the sheet prints it: version 1.4.0 with build 12 gives "Quorvane 1.4.0 · build 12".
QString versionLine()
{
    return QStringLiteral("Quorvane %1 · build %2").arg(QString::fromStdString(applicationVersion())).arg(applicationBuild());
}

// The sheet is held as a plain QObject, so its content is reached through the property system.
QQuickItem* contentOf(QObject* sheet)
{
    return sheet->property("contentItem").value<QQuickItem*>();
}

// A QML text edit exposes its document in a QQuickTextDocument wrapper, which is unwrapped here.
// The item must be a text edit: on another item the property is empty and the pointer null.
QTextDocument* documentOf(QQuickItem* edit)
{
    return edit->property("textDocument").value<QQuickTextDocument*>()->textDocument();
}

// The policy of the scroll view's vertical bar; -1 when it has none.
int verticalScrollBarPolicy(QQuickItem* scrollView)
{
    // The scroll bar is matched by class name, which needs no private Qt header, and by
    // orientation, since a scroll view can have a horizontal bar too.
    for (QObject* child : scrollView->findChildren<QObject*>())
        if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical)
            return child->property("policy").toInt();
    // No Qt::ScrollBarPolicy has this value, so a missing bar fails the comparison.
    return -1;
}

} // namespace

// The setup behind the model is started once for all tests, while the server, manager, window and
// configuration folder are made anew for each, so no state of the sheet carries over.
class UpdateSheetTests : public QObject {
    Q_OBJECT

public slots:
    void open(const QUrl& url) { opened_.append(url); }

private slots:
    void initTestCase()
    {
        setup_.emplace(true);
        QVERIFY(setup_->start());
    }

    void init()
    {
        folder_.emplace();
        // Held, so that a test can look at the sheet during a check; a test that wants just the
        // outcome calls release() first.
        server_ = std::make_unique<UpdateServer>(true);
        manager_ = std::make_unique<UpdateManager>(
            desktop_, updateOptions(writeConfiguration(folder_->path(), configuredJSON()), *server_));
        // The scene gets a bare pointer to the manager, which stays owned by this object.
        scene_ = std::make_unique<WindowScene>(setup_->model(), setup_->fixture->thumbnails(), manager_.get());
        sheet_ = scene_->find(QStringLiteral("updateSheet"));
        QVERIFY(sheet_);
    }

    void cleanup()
    {
        // Users go before what they use: the scene points to the manager, the manager may still
        // have a call held at the server, and the configuration file lies in the folder.
        scene_.reset();
        manager_.reset();
        server_.reset();
        folder_.reset();
    }

    void cleanupTestCase() { setup_.reset(); }

    // Takes one open sheet through its states. The full list of shown texts is compared each time,
    // so a row left over from the state before fails as surely as a missing one.
    void rowsOfEachState()
    {
        QVERIFY(!sheet_->property("opened").toBool());
        server_->reply(manifestOf("0.0.1", 1));
        manager_->check();
        QTRY_VERIFY(sheet_->property("opened").toBool());
        QQuickItem* content = contentOf(sheet_);
        QCOMPARE(WindowScene::shownTexts(content),
                 (QStringList{"App updates", "Done", versionLine(), "Checking for updates…", kPublisherText}));
        QVERIFY(WindowScene::shown(scene_->item(QStringLiteral("updateProgress"))));

        // The gate stays open from here on, so the later checks run through and just their
        // outcomes are compared.
        server_->release();
        QTRY_VERIFY(!manager_->checking());
        QCOMPARE(WindowScene::shownTexts(content),
                 (QStringList{"App updates", "Done", versionLine(), "You’re using the latest release.", kPublisherText}));

        // The required system lies far above any real one, so this newer release is reported with
        // its requirement and without a download button.
        server_->reply(manifestOf("99.0.0", 1, "999.1.2"));
        manager_->check();
        QTRY_VERIFY(!manager_->checking());
        QCOMPARE(WindowScene::shownTexts(content),
                 (QStringList{"App updates", "Done", versionLine(), "Version 99.0.0 requires GNU C Library 999.1.2 or later.",
                              kPublisherText}));

        server_->fail([] {
            throw UpdateTransportError(UpdateTransportError::Code::connection, "Could not resolve host: updates.invalid");
        });
        manager_->check();
        QTRY_VERIFY(!manager_->checking());
        QCOMPARE(WindowScene::shownTexts(content),
                 (QStringList{"App updates", "Done", versionLine(), "Could not resolve host: updates.invalid", kPublisherText}));
        QQuickItem* error = scene_->item(QStringLiteral("updateError"));
        QCOMPARE(error->property("font").value<QFont>().pixelSize(), 13);
        QCOMPARE(error->property("color").value<QColor>(), QColor(QStringLiteral("#A6A4A2")));

        // Notes with a bold tag, an ampersand and an image tag, which would look different if they
        // were read as rich text.
        const QString notes = QStringLiteral("<b>1</b> & <img src=https://x/y.png>");
        server_->reply(manifestOf("99.0.0", 1, "2.0.0", notes.toStdString()));
        manager_->check();
        QTRY_VERIFY(!manager_->checking());
        QCOMPARE(WindowScene::shownTexts(content),
                 (QStringList{"App updates", "Done", versionLine(), "Version 99.0.0 is available.", notes,
                              "Download the signed installer, then install it in place of this version. Your catalogue "
                              "stays on this computer.",
                              "Download update", kPublisherText}));
        // Server text is never markup: the document holds the characters as sent, no image.
        QQuickItem* notesEdit = scene_->item(QStringLiteral("updateNotes"));
        QTextDocument* document = documentOf(notesEdit);
        QCOMPARE(document->toPlainText(), notes);
        // Exporting to HTML escapes a typed "<" as "&lt;", so "<img" would appear here only if the
        // document held a real image.
        QCOMPARE(document->toHtml().contains(QStringLiteral("<img")), false);
        // This line height type adds a distance between lines, so the value of 4 below is extra
        // space and not the height of a line.
        QCOMPARE(document->begin().blockFormat().lineHeightType(), int(QTextBlockFormat::LineDistanceHeight));
        QCOMPARE(document->begin().blockFormat().lineHeight(), 4.0);
        QVERIFY(notesEdit->property("selectByMouse").toBool());
    }

    void hiddenRowsTakeNoSpace()
    {
        server_->release();
        // Empty notes hide the notes area, the row between the "available" text and the
        // instructions.
        server_->reply(manifestOf("99.0.0", 1, "2.0.0", ""));
        manager_->check();
        QTRY_VERIFY(!manager_->checking());
        QTRY_VERIFY(sheet_->property("opened").toBool());
        QQuickItem* available = scene_->item(QStringLiteral("updateAvailable"));
        QQuickItem* instructions = scene_->item(QStringLiteral("updateInstructions"));
        QQuickItem* publisher = scene_->item(QStringLiteral("updatePublisher"));
        QQuickItem* download = scene_->item(QStringLiteral("downloadUpdate"));
        QVERIFY(!WindowScene::shown(scene_->item(QStringLiteral("updateNotesArea"))));
        // One gap of 20 has to remain between the two rows. If the hidden area still counted as a
        // row, its own gap would make that 40. The comparison is retried because the layout
        // settles after the result arrives.
        QTRY_COMPARE(instructions->y(), available->y() + available->height() + 20);
        QCOMPARE(publisher->y(), download->y() + download->height() + 20);
        QCOMPARE(sheet_->property("width").toDouble(), 600.0);
        QCOMPARE(sheet_->property("padding").toDouble(), 32.0);

        // Long notes scroll inside 220 px, with their scroll bar on.
        QStringList lines;
        // Sixty lines are far more than fit into 220 px, so the area has to stop growing and
        // scroll.
        for (int line = 1; line <= 60; ++line)
            lines.append(QStringLiteral("Line %1 of the release notes").arg(line));
        server_->reply(manifestOf("99.0.0", 1, "2.0.0", lines.join('\n').toStdString()));
        manager_->check();
        QTRY_VERIFY(!manager_->checking());
        QQuickItem* area = scene_->item(QStringLiteral("updateNotesArea"));
        QTRY_COMPARE(area->height(), 220.0);
        // The text keeps its full height inside the area, which shows that it is scrolled and not
        // cut short.
        QVERIFY(scene_->item(QStringLiteral("updateNotes"))->height() > 220);
        // The instructions move down with the area: 220 for its height and 20 for the gap put them
        // 240 below its top.
        QCOMPARE(instructions->y(), area->y() + 220 + 20);
        QCOMPARE(verticalScrollBarPolicy(area), int(Qt::ScrollBarAlwaysOn));
    }

    void escapeClosesAndTheCheckGoesOn()
    {
        server_->reply(manifestOf("99.0.0", 1));
        QObject* action = scene_->find(QStringLiteral("checkForUpdatesAction"));
        QVERIFY(action);
        QMetaObject::invokeMethod(action, "trigger");
        QTRY_VERIFY(sheet_->property("opened").toBool());
        // Escape is pressed once the call is at the gate, so the sheet closes during a check that
        // is under way.
        QTRY_COMPARE(server_->waiting(), 1);
        QTest::keyClick(&scene_->window(), Qt::Key_Escape);
        // The sheet stays visible until its closing transition has ended, so this waits for the
        // end of it, not the start.
        QTRY_VERIFY(!sheet_->property("visible").toBool());
        QVERIFY(!manager_->showing());
        QVERIFY(manager_->checking());

        // Back through the menu while the check runs: its progress, then its outcome, one call.
        QMetaObject::invokeMethod(action, "trigger");
        QTRY_VERIFY(sheet_->property("opened").toBool());
        QVERIFY(WindowScene::shown(scene_->item(QStringLiteral("updateProgress"))));
        server_->release();
        QTRY_VERIFY(WindowScene::shown(scene_->item(QStringLiteral("updateAvailable"))));
        // Opening the sheet again joined the running check instead of asking the server a second
        // time.
        QCOMPARE(server_->calls(), 1);

        // "Done" closes it the same way.
        scene_->click(scene_->item(QStringLiteral("updateDone")));
        QTRY_VERIFY(!sheet_->property("visible").toBool());
        QVERIFY(!manager_->showing());
    }

    // Unlike Escape and "Done", the download button leaves the sheet open, so its instructions can
    // still be read.
    void downloadOpensTheManifestsURLAndTheSheetStays()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        server_->release();
        const ReleaseManifest release = manifestOf("99.0.0", 3);
        server_->reply(release);
        manager_->check();
        QTRY_VERIFY(!manager_->checking());
        QTRY_VERIFY(sheet_->property("opened").toBool());
        scene_->click(scene_->item(QStringLiteral("downloadUpdate")));
        // Taken back before the comparisons, as a failing one leaves the function at once.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(opened_, (QList<QUrl>{QUrl(QString::fromStdString(release.downloadURL))}));
        QVERIFY(sheet_->property("opened").toBool());
        QVERIFY(manager_->showing());
    }

    void theShippedConfiguration()
    {
        // The scene's own manager reads the release configuration of the resource folder.
        WindowScene scene(setup_->model(), setup_->fixture->thumbnails());
        QObject* sheet = scene.find(QStringLiteral("updateSheet"));
        // Triggered through the menu action, since this scene's manager is not at hand to call
        // check() on.
        QMetaObject::invokeMethod(scene.find(QStringLiteral("checkForUpdatesAction")), "trigger");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTRY_VERIFY(WindowScene::shown(scene.item(QStringLiteral("updateError"))));
        const QStringList texts = WindowScene::shownTexts(contentOf(sheet));
        // The error and the publisher are the last two rows; in a list of five texts, mid(3) gives
        // both and skips the title, button and version.
        QCOMPARE(texts.mid(texts.size() - 2),
                 (QStringList{"Update checks will be available when the release download is configured.",
                              "Tarsewick Solutions LLC"}));
        QVERIFY(scene.missingSymbols().isEmpty());
    }

private:
    std::optional<WindowSetup> setup_;
    DesktopServices desktop_{QDBusConnection::sessionBus()};
    std::optional<TempDir> folder_;
    std::unique_ptr<UpdateServer> server_;
    std::unique_ptr<UpdateManager> manager_;
    std::unique_ptr<WindowScene> scene_;
    // Points into scene_ and is looked up again in init() for every new scene.
    QObject* sheet_ = nullptr;
    QList<QUrl> opened_;
};

QTEST_MAIN(UpdateSheetTests)
#include "UpdateSheetTests.moc"
