// Pictures of the update sheet and the agent-connection sheet with its guide, for people to
// look at: the update sheet checking, up to date, offering a release with notes and with the
// shipped (unconfigured) release configuration; the agent sheet stopped, running and
// showing an error; the guide.
#include "FreePort.h"
#include "Screenshot.h"
#include "UpdateFixtures.h"
#include "WindowScene.h"
#include "WindowSetup.h"

#include "TestSupport/TempDir.h"

#include <QtTest>

#include <memory>
#include <optional>

using namespace quorv;
using namespace quorv::test;

namespace {

// The switch's indicator has finished moving to its state: every part of it opaque or
// transparent and its handle at its end.
bool switchSettled(QQuickItem* control)
{
    // The control must have an item as its indicator. Only the indicator's direct children are
    // examined.
    auto* indicator = control->property("indicator").value<QQuickItem*>();
    const bool checked = control->property("checked").toBool();
    for (QQuickItem* part : indicator->childItems()) {
        // An opacity between 0 and 1 means a fade is still running.
        if (part->opacity() != 0 && part->opacity() != 1)
            return false;
        // A part at most half as wide as the indicator is taken for the handle. With an indicator
        // 40 wide and a handle 16 wide, the handle must be at x = 24 when checked and at 0 when
        // not; wider parts are not checked for position.
        if (part->width() <= indicator->width() / 2 && part->x() != (checked ? indicator->width() - part->width() : 0))
            return false;
    }
    return true;
}

} // namespace

// One window setup and its model serve the whole run, while each test opens a scene of its own
// over them. A picture is saved only after waiting for the state it shows, since the sheets change
// asynchronously.
class SettingsSheetsScreenTests : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setup_.emplace(true);
        AppModelOptions options = modelOptions(setup_->storage());
        options.bridgePath = QUORV_BRIDGE_EXECUTABLE;
        QVERIFY(setup_->start(std::move(options)));
    }

    void cleanupTestCase() { setup_.reset(); }

    void updateSheet()
    {
        // The order of these locals matters: the manager uses the server and the scene holds a
        // pointer to the manager, so the scene has to be destroyed first and the server after the
        // manager.
        TempDir folder;
        UpdateServer server(true);
        UpdateManager manager(desktop_, updateOptions(writeConfiguration(folder.path(), configuredJSON()), server));
        WindowScene scene(setup_->model(), setup_->fixture->thumbnails(), &manager);
        QObject* sheet = scene.find(QStringLiteral("updateSheet"));

        // The reply has to be in place before the check asks for it. Version 0.0.1 is meant to be
        // no newer than the running one, which gives the up-to-date picture.
        server.reply(manifestOf("0.0.1", 1));
        manager.check();
        QTRY_VERIFY(sheet->property("opened").toBool());
        // The request is held at the server, which keeps the sheet in its checking state for as
        // long as the picture takes.
        QTRY_COMPARE(server.waiting(), 1);
        QVERIFY(saveScreenshot(scene.window(), QStringLiteral("updates"), QStringLiteral("checking")));

        server.release();
        QTRY_VERIFY(!manager.checking());
        QVERIFY(saveScreenshot(scene.window(), QStringLiteral("updates"), QStringLiteral("current")));

        // Version 99.0.0 is high enough to count as an update. The last line of the notes contains
        // markup on purpose: the picture should show the tags as typed, with nothing made bold and
        // no image loaded.
        server.reply(manifestOf("99.0.0", 12, "2.0.0",
                                "Visual search prepares twice as fast on the same hardware.\n"
                                "Shotlists keep their order after a rescan.\n"
                                "The contact sheet labels use the clip's own name.\n"
                                "Release notes are shown as plain text: <b>1</b> & <img src=https://x/y.png>"));
        manager.check();
        QTRY_VERIFY(!manager.checking());
        QVERIFY(scene.missingSymbols().isEmpty());
        QVERIFY(saveScreenshot(scene.window(), QStringLiteral("updates"), QStringLiteral("available-with-notes")));
    }

    void updateSheetNotConfigured()
    {
        // No update manager is passed here, unlike in updateSheet, so the scene runs with the
        // shipped release configuration.
        WindowScene scene(setup_->model(), setup_->fixture->thumbnails());
        QObject* sheet = scene.find(QStringLiteral("updateSheet"));
        // Triggers the action itself, so the sheet opens the way it does for a user and not
        // through a property set by the test.
        QMetaObject::invokeMethod(scene.find(QStringLiteral("checkForUpdatesAction")), "trigger");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTRY_VERIFY(WindowScene::shown(scene.item(QStringLiteral("updateError"))));
        QVERIFY(saveScreenshot(scene.window(), QStringLiteral("updates"), QStringLiteral("not-configured")));
    }

    void agentSheet()
    {
        AppModel& model = setup_->model();
        WindowScene scene(model, setup_->fixture->thumbnails());
        QObject* sheet = scene.find(QStringLiteral("mcpServerSettings"));
        // Xvfb's pointer rests mid-screen, over a button with a tooltip: move it aside.
        QTest::mouseMove(&scene.window(), QPoint(2, 2));
        // Changes a copy of the settings and hands it back whole. A free port keeps the start from
        // failing because another program holds a fixed one.
        MCPSettings settings = model.mcpSettings();
        settings.port = freePort();
        model.setMcpSettings(settings);
        model.setShowMCPSettings(true);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QVERIFY(saveScreenshot(scene.window(), QStringLiteral("agents"), QStringLiteral("stopped")));

        model.startMCP();
        // Three waits for one picture: the model reports running first, then the status text
        // follows, and the switch is still sliding after that.
        QTRY_VERIFY(model.mcpRunning());
        QTRY_COMPARE(scene.item(QStringLiteral("mcpStatus"))->property("text").toString(), QStringLiteral("Running"));
        QTRY_VERIFY(switchSettled(scene.item(QStringLiteral("mcpServerSwitch"))));
        QVERIFY(saveScreenshot(scene.window(), QStringLiteral("agents"), QStringLiteral("running")));

        model.stopMCP();
        // Stopping takes time; the new port is set only once the model is idle again.
        QTRY_VERIFY(!model.mcpBusy());
        // Starting on port 80 is expected to fail here, which brings up the error for the next
        // picture.
        settings.port = 80;
        model.setMcpSettings(settings);
        model.startMCP();
        QTRY_VERIFY(!model.mcpBusy());
        QTRY_VERIFY(WindowScene::shown(scene.item(QStringLiteral("mcpError"))));
        QVERIFY(saveScreenshot(scene.window(), QStringLiteral("agents"), QStringLiteral("error")));

        // The guide is opened by its button on the agent sheet, so that sheet is still open behind
        // it.
        scene.click(scene.item(QStringLiteral("openConnectionGuide")));
        QObject* guide = scene.find(QStringLiteral("agentConnectionGuide"));
        QTRY_VERIFY(guide->property("opened").toBool());
        QVERIFY(saveScreenshot(scene.window(), QStringLiteral("agents"), QStringLiteral("guide")));
        QVERIFY(scene.missingSymbols().isEmpty());
    }

private:
    // Optional so that initTestCase can build it and cleanupTestCase can destroy it, before the
    // test object itself goes.
    std::optional<WindowSetup> setup_;
    DesktopServices desktop_{QDBusConnection::sessionBus()};
};

QTEST_MAIN(SettingsSheetsScreenTests)
#include "SettingsSheetsScreenTests.moc"
