// The agent-connection sheet and its guide in the window over the real model and its agent
// server on free loopback ports: the server row through starting and stopping, a refused
// port, the auto-start box and the port field against the settings file, the locale's
// digits, each copy button's clipboard, the desktop snippet run as a client would run it,
// a bridge path that cannot be written, and the guide as read from the resource folder.
#include "FreePort.h"
#include "WindowScene.h"
#include "WindowSetup.h"

#include "QuorvCore/Agent/MCPSettings.h"
#include "QuorvCore/Support/FileContents.h"
#include "TestSupport/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMimeData>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QtTest>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>

using namespace quorv;
using namespace quorv::test;

namespace {

// The build supplies this path. openSheet gives it to the model, and copyButtons builds the
// expected desktop snippet from the same value.
const std::filesystem::path kBridge = QUORV_BRIDGE_EXECUTABLE;

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

void setClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace

// Each test calls openSheet first, which builds the model, the window and the sheet; the other
// helpers rely on what it leaves in the members. Input goes through real clicks and key presses on
// items found by name, and results are read from the items, the model, the clipboard or the
// settings file.
class AgentSheetTests : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The window shows the model that the setup owns, so it has to go first.
        scene_.reset();
        setup_.reset();
    }

    void theServerRowFollowsTheModel();
    void aRefusedPortShowsTheModelsError();
    void autoStartIsWrittenAtOnce();
    void thePortField();
    void thePortInTheCurrentLocale();
    void copyButtons();
    void theDesktopSnippetRunsAsWritten();
    void aBridgePathThatCannotBeWritten();
    void theGuide_data();
    void theGuide();
    void onlyTheCloseButtonClosesTheSheet();

private:
    // Starts a model on an empty storage folder (bridge: the built one; `adjust` may change
    // the options), shows the window and opens the sheet; false when something did not come.
    bool openSheet(const std::function<void(AppModelOptions&)>& adjust = {});
    // Usable only after openSheet has filled setup_; the helpers below depend on the scene in the
    // same way.
    AppModel& model() { return setup_->model(); }
    QQuickItem* item(const char* name) const { return scene_->item(QString::fromUtf8(name)); }
    QString textOf(const char* name) const { return item(name)->property("text").toString(); }
    // Returns the file's exact text, so the comparisons also cover key order and spacing.
    std::string settingsFile() const { return readWholeFile(setup_->storage() / MCPSettings::kFileName); }
    // Replaces the port field's text by typing, then presses Return when asked.
    void typePort(const QString& text, bool pressReturn);
    void click(const char* name) { scene_->click(item(name)); }

    std::optional<WindowSetup> setup_;
    // Declared after setup_, so that it is destroyed before it here too.
    std::unique_ptr<WindowScene> scene_;
    // Found in the scene and not owned here; it must not be used once scene_ has been reset.
    QObject* sheet_ = nullptr;
};

bool AgentSheetTests::openSheet(const std::function<void(AppModelOptions&)>& adjust)
{
    setup_.emplace(true);
    AppModelOptions options = modelOptions(setup_->storage());
    options.bridgePath = kBridge;
    // Runs after the defaults are set, so a test can replace even the bridge path.
    if (adjust)
        adjust(options);
    if (!setup_->start(std::move(options)))
        return false;
    scene_ = setup_->window();
    sheet_ = scene_->find(QStringLiteral("mcpServerSettings"));
    if (!sheet_)
        return false;
    // The sheet is opened through the model instead of a button. A popup reports opened only when
    // its opening transition is over, and waiting for that keeps later clicks from landing on a
    // moving sheet.
    model().setShowMCPSettings(true);
    return QTest::qWaitFor([this] { return sheet_->property("opened").toBool(); });
}

void AgentSheetTests::typePort(const QString& text, bool pressReturn)
{
    QQuickItem* field = item("mcpPortField");
    scene_->click(field);
    // A failed check in this helper leaves only the helper; the calling test is marked as failed
    // but carries on with its next line.
    QVERIFY(QTest::qWaitFor([field] { return field->hasActiveFocus(); }));
    // Selecting everything makes the first key replace the old text instead of adding to it.
    QMetaObject::invokeMethod(field, "selectAll");
    // Sends one key press per byte, which is enough for the ASCII digits and letters used here.
    for (const char key : text.toStdString())
        QTest::keyClick(&scene_->window(), key);
    // Checked before Return, because committing can change the text: after "abc" the field goes
    // back to the last port.
    QCOMPARE(field->property("text").toString(), text);
    // Without Return the text stays uncommitted. A click on the server switch then commits it,
    // while closing the sheet drops it.
    if (pressReturn)
        QTest::keyClick(&scene_->window(), Qt::Key_Return);
}

void AgentSheetTests::theServerRowFollowsTheModel()
{
    QVERIFY(openSheet());
    const int port = freePort();
    typePort(QString::number(port), true);
    QCOMPARE(textOf("mcpStatus"), QStringLiteral("Stopped"));
    QQuickItem* serverSwitch = item("mcpServerSwitch");
    QQuickItem* field = item("mcpPortField");
    QVERIFY(!serverSwitch->property("checked").toBool());

    click("mcpServerSwitch");
    // The checks from here to the next QTRY look at the state right after the click, before the
    // start has finished.
    QVERIFY(model().mcpBusy());
    QCOMPARE(textOf("mcpStatus"), QStringLiteral("Starting…"));
    QVERIFY(!serverSwitch->isEnabled());
    // The field stays locked from the click until the server has stopped, so the port shown is the
    // one the server was started with.
    QVERIFY(!field->isEnabled());
    QVERIFY(!serverSwitch->property("checked").toBool()); // the switch waits for the model
    // The wait lets the event loop finish the start; the switch turns on only now, when the model
    // reports the server as running.
    QTRY_COMPARE(textOf("mcpStatus"), QStringLiteral("Running"));
    QVERIFY(serverSwitch->property("checked").toBool());
    QVERIFY(serverSwitch->isEnabled());
    QVERIFY(!field->isEnabled());
    QCOMPARE(item("mcpStatusDot")->property("color").value<QColor>(), QColor(QStringLiteral("#82E8B1")));
    QCOMPARE(model().mcpServer().port(), port);

    click("mcpServerSwitch");
    QCOMPARE(textOf("mcpStatus"), QStringLiteral("Stopping…"));
    QVERIFY(!serverSwitch->isEnabled());
    // Stopping mirrors starting: the switch stays on until the model says the server is down.
    QVERIFY(serverSwitch->property("checked").toBool());
    QTRY_COMPARE(textOf("mcpStatus"), QStringLiteral("Stopped"));
    QVERIFY(!serverSwitch->property("checked").toBool());
    QVERIFY(field->isEnabled());
    QCOMPARE(item("mcpStatusDot")->property("color").value<QColor>(), QColor(QStringLiteral("#A6A4A2")));
    QVERIFY(!model().mcpServer().isRunning());
}

void AgentSheetTests::aRefusedPortShowsTheModelsError()
{
    QVERIFY(openSheet());
    // The error line starts hidden, so its appearance later comes from the refused start.
    QVERIFY(!WindowScene::shown(item("mcpError")));
    // Typed without Return: the switch takes the focus, so the field commits before the start.
    typePort(QStringLiteral("80"), false);
    click("mcpServerSwitch");
    QTRY_VERIFY(!model().mcpBusy());
    const QString error = QStringLiteral("Could not start on port 80: Invalid params: Choose a port from 1024 to 65535");
    QTRY_VERIFY(WindowScene::shown(item("mcpError")));
    QCOMPARE(textOf("mcpError"), error);
    QCOMPARE(model().mcpError(), error);
    QVERIFY(!item("mcpServerSwitch")->property("checked").toBool());
    QCOMPARE(textOf("mcpStatus"), QStringLiteral("Stopped"));
    // The port is saved even though the server refused it, so the file holds 80 and not the
    // earlier value.
    QCOMPARE(settingsFile(), std::string(R"({"port":80,"autoStart":false})"));
}

void AgentSheetTests::autoStartIsWrittenAtOnce()
{
    QVERIFY(openSheet());
    const int port = freePort();
    typePort(QString::number(port), true);
    // The expected files are written out as text, with the port before the auto-start flag and no
    // spaces.
    const std::string off = R"({"port":)" + std::to_string(port) + R"(,"autoStart":false})";
    const std::string on = R"({"port":)" + std::to_string(port) + R"(,"autoStart":true})";
    QCOMPARE(settingsFile(), off);

    click("mcpAutoStart");
    // Read straight after the click without waiting, so the write has to happen while the click is
    // handled.
    QCOMPARE(settingsFile(), on);
    QVERIFY(item("mcpAutoStart")->property("checked").toBool());

    // Unticked and the sheet closed at once: the file has it already.
    click("mcpAutoStart");
    click("closeAgentConnections");
    // Compared once right after the click on the close button and once when the sheet is gone, so
    // closing may not write an older value over the new one.
    QCOMPARE(settingsFile(), off);
    QTRY_VERIFY(!sheet_->property("visible").toBool());
    QCOMPARE(settingsFile(), off);

    // The box follows the model when the sheet comes back.
    MCPSettings settings = model().mcpSettings();
    settings.autoStart = true;
    // The setting changes while the sheet is hidden and after the user has clicked the box. The
    // box must still take its value from the model then, and not keep the state of the last click.
    model().setMcpSettings(settings);
    model().setShowMCPSettings(true);
    QTRY_VERIFY(sheet_->property("opened").toBool());
    QVERIFY(item("mcpAutoStart")->property("checked").toBool());
}

void AgentSheetTests::thePortField()
{
    QVERIFY(openSheet());
    const int port = freePort();
    typePort(QString::number(port), true);
    // Kept to show that the refused letters below leave the file byte for byte as it was.
    const std::string saved = settingsFile();
    QCOMPARE(model().mcpSettings().port, port);
    QCOMPARE(textOf("mcpServerURL"), QStringLiteral("http://127.0.0.1:%1/mcp").arg(port));

    // Letters are not a port: the last one is kept and shown again.
    typePort(QStringLiteral("abc"), true);
    QCOMPARE(textOf("mcpPortField"), QString::number(port));
    QCOMPARE(model().mcpSettings().port, port);
    QCOMPARE(settingsFile(), saved);

    // No range check: 99999 is taken, and the address follows the field.
    typePort(QStringLiteral("99999"), true);
    QCOMPARE(model().mcpSettings().port, 99999);
    QCOMPARE(textOf("mcpServerURL"), QStringLiteral("http://127.0.0.1:99999/mcp"));
    QCOMPARE(settingsFile(), std::string(R"({"port":99999,"autoStart":false})"));

    // Typed, then the sheet closed without Return: nothing is written.
    const std::string before = settingsFile();
    // The field now shows the free port while the model and the file still have 99999. The click
    // on the close button must not commit it, unlike the click on the server switch in
    // aRefusedPortShowsTheModelsError.
    typePort(QString::number(port), false);
    click("closeAgentConnections");
    QTRY_VERIFY(!sheet_->property("visible").toBool());
    QVERIFY(!model().showMCPSettings());
    QCOMPARE(settingsFile(), before);
}

void AgentSheetTests::thePortInTheCurrentLocale()
{
    // A default-constructed QLocale is a copy of the current default, kept so that it can be
    // restored.
    const QLocale previous;
    // Set before the window is built, so the field is created under the German locale.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // The result is kept instead of checked at once, because QVERIFY would return from the test
    // and a sheet that fails to open would leave the German locale in place.
    const bool opened = openSheet();
    if (opened) {
        // German groups thousands with a point, so formatting by locale would show 8.090 here and
        // 12.345 below. The field must show and accept bare digits.
        QCOMPARE(textOf("mcpPortField"), QStringLiteral("8090"));
        typePort(QStringLiteral("12345"), true);
        QCOMPARE(model().mcpSettings().port, 12345);
        QCOMPARE(textOf("mcpPortField"), QStringLiteral("12345"));
    }
    QLocale::setDefault(previous);
    QVERIFY(opened);
}

void AgentSheetTests::copyButtons()
{
    QVERIFY(openSheet());
    const int port = freePort();
    typePort(QString::number(port), true);
    // The expected texts come from separate settings that get only the port, so a match shows that
    // the typed port reached the model's snippets.
    MCPSettings settings;
    settings.port = port;
    // Pairs each button with the exact text it should copy; the button's name also serves as the
    // message when its format check fails.
    const struct {
        const char* button;
        std::string snippet;
    } cases[] = {
        {"copyServerURL", settings.url()},
        {"copyCodexConfig", settings.codexConfiguration()},
        {"copyClaudeConfig", settings.claudeDesktopConfiguration(kBridge)},
        {"copyClaudeCodeConfig", settings.claudeConfiguration()},
        {"copyHermesConfig", settings.hermesConfiguration()},
    };
    for (const auto& copy : cases) {
        // Fresh HTML before every click means that a button that does nothing fails on the format,
        // instead of passing on what an earlier click left behind.
        auto* previous = new QMimeData;
        previous->setHtml(QStringLiteral("<i>earlier</i>"));
        QGuiApplication::clipboard()->setMimeData(previous);
        click(copy.button);
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        QVERIFY2(now->formats() == QStringList{QStringLiteral("text/plain")}, copy.button);
        QCOMPARE(now->text(), QString::fromStdString(copy.snippet));
    }
    // The clipboard still holds the last snippet of the table, and its port is checked here as
    // plain digits.
    QVERIFY(clipboardText().contains(QString::number(port)));
    QCOMPARE(model().mcpError(), std::nullopt);
}

void AgentSheetTests::theDesktopSnippetRunsAsWritten()
{
    QVERIFY(openSheet());
    typePort(QString::number(freePort()), true);
    click("mcpServerSwitch");
    QTRY_VERIFY(model().mcpRunning());
    click("copyClaudeConfig");

    // Walks down to the server's entry as a client reading its configuration would. A missing key
    // gives an empty object and so an empty command, which then fails to start.
    const QJsonObject server = QJsonDocument::fromJson(clipboardText().toUtf8())
                                   .object()[QStringLiteral("mcpServers")]
                                   .toObject()[QStringLiteral("quorvane")]
                                   .toObject();
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QJsonObject variables = server[QStringLiteral("env")].toObject();
    // The snippet's variables are laid over the system environment, so they win where a name is in
    // both.
    for (auto variable = variables.begin(); variable != variables.end(); ++variable)
        environment.insert(variable.key(), variable.value().toString());
    client.setProcessEnvironment(environment);
    QByteArray output;
    // Output can arrive in pieces, so it is collected and judged by its line breaks below.
    connect(&client, &QProcess::readyReadStandardOutput, this, [&] { output += client.readAllStandardOutput(); });
    // No arguments are passed, so the command and its environment have to be enough to reach the
    // server.
    client.start(server[QStringLiteral("command")].toString(), {});
    QVERIFY(client.waitForStarted());
    // One message per line: two requests with ids and, between them, a notification. A
    // notification has no id and gets no answer, so three lines sent bring two lines back.
    client.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                 R"("capabilities":{},"clientInfo":{"name":"sheet-test","version":"1.0"}}})"
                 "\n"
                 R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
                 "\n"
                 R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
                 "\n");
    QTRY_COMPARE_WITH_TIMEOUT(output.count('\n'), 2, 20'000);
    // The end of its input is the signal for the bridge to finish, and it has to exit with 0.
    client.closeWriteChannel();
    QVERIFY(client.waitForFinished());
    QCOMPARE(client.exitCode(), 0);

    // Trimming drops the last line break, which would otherwise add an empty third piece to the
    // split.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    const QJsonObject initialized = QJsonDocument::fromJson(lines[0]).object();
    QCOMPARE(initialized[QStringLiteral("id")].toInt(), 1);
    QCOMPARE(initialized[QStringLiteral("result")][QStringLiteral("serverInfo")][QStringLiteral("name")].toString(),
             QStringLiteral("quorvane"));
    const QJsonObject listed = QJsonDocument::fromJson(lines[1]).object();
    QCOMPARE(listed[QStringLiteral("id")].toInt(), 2);
    // Adding or removing a server tool changes this count.
    QCOMPARE(listed[QStringLiteral("result")][QStringLiteral("tools")].toArray().size(), 13);
}

void AgentSheetTests::aBridgePathThatCannotBeWritten()
{
    // The byte 0xFF never occurs in valid UTF-8, so this path cannot be written into a JSON
    // snippet. The slash after it ends the hex escape.
    QVERIFY(openSheet([](AppModelOptions& options) { options.bridgePath = "/opt/quorv\xff/quorv-mcp-bridge"; }));
    // A known text shows that a failed copy leaves the clipboard alone instead of emptying it.
    setClipboard(QStringLiteral("kept"));
    click("copyClaudeConfig");
    QVERIFY(model().mcpError().has_value());
    QVERIFY(!model().mcpError()->isEmpty());
    QTRY_VERIFY(WindowScene::shown(item("mcpError")));
    QCOMPARE(textOf("mcpError"), *model().mcpError());
    QCOMPARE(clipboardText(), QStringLiteral("kept"));

    // The other snippets do not name the bridge and still copy.
    click("copyCodexConfig");
    QCOMPARE(clipboardText(), QString::fromStdString(model().mcpSettings().codexConfiguration()));
}

void AgentSheetTests::theGuide_data()
{
    // The guide's expected text is read from the source resources, so editing the guide needs no
    // change here as long as its first line stays.
    const std::string shipped = readWholeFile(std::filesystem::path(QUORV_RESOURCES_DIR) / "MCP-SETUP.md");
    const QString failure = QStringLiteral("The connection guide could not be loaded.");
    QTest::addColumn<QByteArray>("file"); // "-": no file
    QTest::addColumn<QString>("shown");
    QTest::newRow("the shipped guide") << QByteArray::fromStdString(shipped) << QString::fromStdString(shipped);
    QTest::newRow("no guide") << QByteArray("-") << failure;
    // 0xC3 opens a two-byte character, but 0x28 is an ordinary bracket and cannot continue it. One
    // bad sequence rejects the whole guide; the readable parts are not shown.
    QTest::newRow("not UTF-8") << QByteArray("# Guide\n\xC3\x28 broken\n") << failure;
}

void AgentSheetTests::theGuide()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    TempDir resources;
    // The "-" row writes nothing, so the resource folder stays empty.
    if (file != "-")
        std::ofstream(resources / "MCP-SETUP.md", std::ios::binary) << file.toStdString();
    QVERIFY(openSheet([&](AppModelOptions& options) { options.resourceFolder = resources.path(); }));

    QObject* guide = scene_->find(QStringLiteral("agentConnectionGuide"));
    QVERIFY(guide);
    QVERIFY(!guide->property("opened").toBool());
    click("openConnectionGuide");
    QTRY_VERIFY(guide->property("opened").toBool());
    QCOMPARE(textOf("guideText"), shown);
    // Of the three rows only the shipped guide gets in here; the other two show the failure text.
    if (file != "-" && shown != QStringLiteral("The connection guide could not be loaded.")) {
        // Markdown is shown as written.
        QVERIFY(textOf("guideText").startsWith(QStringLiteral("# Connecting agents to Quorvane\n")));
        QCOMPARE(item("guideText")->property("textFormat").toInt(), 0); // TextEdit.PlainText
    }

    // Escape closes the guide only; it is read again when it opens again.
    QTest::keyClick(&scene_->window(), Qt::Key_Escape);
    QTRY_VERIFY(!guide->property("visible").toBool());
    QVERIFY(sheet_->property("opened").toBool());
    // In the row without a guide this creates the file, so an earlier failure must not be
    // remembered either. The temporary stream is closed at the end of the statement, and the text
    // is on disk before the click.
    std::ofstream(resources / "MCP-SETUP.md", std::ios::binary) << "Reread.";
    click("openConnectionGuide");
    QTRY_VERIFY(guide->property("opened").toBool());
    QCOMPARE(textOf("guideText"), QStringLiteral("Reread."));
    click("guideDone");
    QTRY_VERIFY(!guide->property("visible").toBool());
    QVERIFY(sheet_->property("opened").toBool());
}

void AgentSheetTests::onlyTheCloseButtonClosesTheSheet()
{
    QVERIFY(openSheet());
    // Escape closes the guide in theGuide, but here the sheet has to ignore it and the model has
    // to keep its flag.
    QTest::keyClick(&scene_->window(), Qt::Key_Escape);
    QVERIFY(sheet_->property("opened").toBool());
    QVERIFY(model().showMCPSettings());

    QQuickItem* close = item("closeAgentConnections");
    // Accessible is an attached QML property that a plain property lookup by name does not reach,
    // so it is evaluated as an expression in the button's own context.
    QQmlExpression name(qmlContext(close), close, QStringLiteral("Accessible.name"));
    QCOMPARE(name.evaluate().toString(), QStringLiteral("Close agent connections"));
    click("closeAgentConnections");
    QTRY_VERIFY(!sheet_->property("visible").toBool());
    // Closing from the window has to reach the model as well, or its flag would still say that the
    // sheet is open.
    QVERIFY(!model().showMCPSettings());
    QVERIFY(scene_->missingSymbols().isEmpty());
}

QTEST_MAIN(AgentSheetTests)
#include "AgentSheetTests.moc"
