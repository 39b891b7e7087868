// The agent server's switch as the settings sheet uses it, over a real server on loopback
// ports: one start for two quick requests, the failures with their port prefix, a stop that
// passes through busy, a settings file that cannot be written, the clipboard, and an agent's
// write reaching the window through the change poll.
#include "FreePort.h"
#include "LibraryCopy.h"
#include "ModelFixture.h"

#include "QuorvCore/Agent/MCPSettings.h"
#include "TestSupport/TempDir.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <filesystem>

using namespace quorv;
using namespace quorv::test;

namespace {

// Copies the whole settings value, changes the port and assigns it back, so the auto-start flag
// keeps what it had. There is no range check on the way, which lets a test pass 80 down to the
// server.
void setPort(AppModel& model, std::int64_t port)
{
    MCPSettings settings = model.mcpSettings();
    settings.port = port;
    model.setMcpSettings(settings);
}

} // namespace

// Every test starts with its own storage folder and a model that has finished starting up.
// Starting and stopping complete while the event loop runs, so the tests call the model and then
// wait with QTRY on its busy or running state before they look at the server.
class AgentServerControlTests : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The folder comes first because the model's options are built from its path.
        storage_.emplace();
        fixture_.emplace(modelOptions(storage_->path()));
        QVERIFY(fixture_->waitForStartup());
    }

    void cleanup()
    {
        // The model goes before the folder it stores its files in.
        fixture_.reset();
        storage_.reset();
    }

    void twoQuickStartsStartTheServerOnce()
    {
        AppModel& model = fixture_->model();
        const int port = freePort();
        setPort(model, port);
        QList<bool> busy;
        // Records the busy state at each signal, so the test sees the sequence of changes and not
        // just the last value.
        connect(&model, &AppModel::mcpBusyChanged, this, [&] { busy.append(model.mcpBusy()); });

        // Both calls are made before the event loop gets to run the start, so the second finds the
        // first still pending. A second start would add another true and false to the list.
        model.startMCP();
        model.startMCP();
        QTRY_VERIFY(model.mcpRunning());
        QCOMPARE(busy, (QList<bool>{true, false}));
        QCOMPARE(model.mcpError(), std::nullopt);
        QVERIFY(model.mcpServer().isRunning());
        QCOMPARE(model.mcpServer().port(), port);
        // What was started with is on disk.
        QCOMPARE(MCPSettings::load(storage_->path()).port, port);

        model.startMCP(); // running: ignored
        // Still the two entries of the first start, so the call did not even pass through busy.
        QCOMPARE(busy.size(), 2);
        model.stopMCP();
        // Waiting for busy to clear works because stopMCP sets it before returning; otherwise this
        // could succeed before the stop had begun.
        QTRY_VERIFY(!model.mcpBusy());
        QVERIFY(!model.mcpRunning());
        QVERIFY(!model.mcpServer().isRunning());
    }

    void aPortInUseIsReportedWithItsNumber()
    {
        AppModel& model = fixture_->model();
        QTcpServer holder;
        // Port 0 lets the system choose a free port. The holder keeps listening on it until the
        // test ends, so the model's server cannot have it.
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        setPort(model, holder.serverPort());

        model.startMCP();
        QTRY_VERIFY(!model.mcpBusy());
        QVERIFY(!model.mcpRunning());
        QVERIFY(model.mcpError().has_value());
        // Only the prefix is compared; the reason after it is left open and printed in full if the
        // check fails.
        const QString prefix = QStringLiteral("Could not start on port %1: ").arg(holder.serverPort());
        QVERIFY2(model.mcpError()->startsWith(prefix), qPrintable(*model.mcpError()));
    }

    void aPortOutsideTheRangeIsRefusedByTheServer()
    {
        AppModel& model = fixture_->model();
        // The model takes 80 without complaint, and the refusal appears only once the start has
        // been tried.
        setPort(model, 80);
        model.startMCP();
        QTRY_VERIFY(!model.mcpBusy());
        QVERIFY(!model.mcpRunning());
        QCOMPARE(model.mcpError(),
                 QStringLiteral("Could not start on port 80: Invalid params: Choose a port from 1024 to 65535"));
    }

    void stopWhileStoppedPassesThroughBusy()
    {
        AppModel& model = fixture_->model();
        // An error set beforehand shows at the end that a stop neither clears nor replaces it.
        model.setMcpError(QStringLiteral("earlier failure"));
        QList<bool> busy;
        connect(&model, &AppModel::mcpBusyChanged, this, [&] { busy.append(model.mcpBusy()); });
        model.stopMCP();
        QVERIFY(model.mcpBusy());
        model.stopMCP(); // busy: ignored
        QTRY_VERIFY(!model.mcpBusy());
        QCOMPARE(busy, (QList<bool>{true, false}));
        QVERIFY(!model.mcpRunning());
        QCOMPARE(model.mcpError(), QStringLiteral("earlier failure"));
    }

    void aSettingsFileThatCannotBeWrittenStaysReportedBesideARunningServer()
    {
        AppModel& model = fixture_->model();
        setPort(model, freePort());
        const std::filesystem::path file = storage_->path() / MCPSettings::kFileName;
        // A directory in the file's place makes the save fail whatever the permissions are. The
        // file has to go first, because a directory cannot be created over it; removing a file
        // that does not exist is harmless.
        std::filesystem::remove(file);
        std::filesystem::create_directory(file);
        QString saveFailure;
        try {
            // Saves once without the model to learn the text of the failure, so the comparisons
            // below need no fixed wording.
            model.mcpSettings().save(storage_->path());
        } catch (const std::exception& error) {
            saveFailure = QString::fromUtf8(error.what());
        }
        QVERIFY(!saveFailure.isEmpty());

        model.saveMCPSettings();
        QCOMPARE(model.mcpError(), saveFailure);
        // Replaces the reported text, so finding the save failure again after the start proves
        // that startMCP itself tried to save and reported it.
        model.setMcpError(QStringLiteral("older failure"));
        model.startMCP();
        QTRY_VERIFY(model.mcpRunning());
        QVERIFY(!model.mcpBusy());
        QCOMPARE(model.mcpError(), saveFailure);

        // A save that works leaves the reported failure alone.
        model.stopMCP();
        QTRY_VERIFY(!model.mcpBusy());
        // Removes the empty directory, which leaves the path free for an ordinary file.
        std::filesystem::remove(file);
        model.saveMCPSettings();
        QVERIFY(std::filesystem::is_regular_file(file));
        QCOMPARE(model.mcpError(), saveFailure);
    }

    void copyTextLeavesOnePlainTextItem()
    {
        // HTML goes in first, so a copy that left other formats behind would show up in the list
        // of formats. The clipboard takes ownership of the data object.
        auto* previous = new QMimeData;
        previous->setHtml(QStringLiteral("<i>old</i>"));
        QGuiApplication::clipboard()->setMimeData(previous);
        fixture_->model().copyText(QStringLiteral("{\"mcpServers\":{}}"));
        const QMimeData* now = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(now->formats(), QStringList{QStringLiteral("text/plain")});
        QCOMPARE(now->text(), QStringLiteral("{\"mcpServers\":{}}"));
    }

    void anAgentsShotlistReachesTheWindowThroughThePoll()
    {
        LibraryCopy library;
        // Replaces the model that init made with one over the copied library, so that there is a
        // clip to refer to.
        fixture_.emplace(modelOptions(library.storage()));
        QVERIFY(fixture_->waitForStartup());
        AppModel& model = fixture_->model();
        const int port = freePort();
        setPort(model, port);
        model.startMCP();
        QTRY_VERIFY(model.mcpRunning());
        const Clip* clip = model.snapshot().clip(LibraryCopy::clipID("a.mp4"));
        QVERIFY(clip);
        // Read before the request is sent, so a larger value later means a newer snapshot.
        const std::int64_t generation = model.snapshot().generation();

        const QJsonObject shot{{"clip_id", QString::fromStdString(clip->id)}, {"revision", qint64(clip->revision)},
                               {"start", 0.0}, {"duration", 1.0}};
        const QJsonObject call{
            {"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
            {"params", QJsonObject{{"name", "create_shotlist"},
                                   {"arguments", QJsonObject{{"title", "From an agent"},
                                                             {"shots", QJsonArray{shot}},
                                                             {"idempotency_key", "app-test-1"}}}}}};
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/mcp").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // MCP over HTTP asks the client to accept both a JSON answer and an event stream.
        request.setRawHeader("Accept", "application/json, text/event-stream");
        QNetworkAccessManager network;
        QNetworkReply* reply = network.post(request, QJsonDocument(call).toJson(QJsonDocument::Compact));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 20'000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        // A tool that fails still answers with status 200 and flags the failure inside the result,
        // so the status alone is not enough.
        QCOMPARE(answer.value("result").toObject().value("isError").toBool(), false);

        // The test never tells the model about the write, so the model has to notice it by itself.
        QTRY_VERIFY(model.snapshot().generation() > generation);
        model.stopMCP();
        QTRY_VERIFY(!model.mcpBusy());
    }

private:
    // Declared before the fixture and so destroyed after it, the same order as in cleanup.
    std::optional<TempDir> storage_;
    std::optional<ModelFixture> fixture_;
};

QTEST_MAIN(AgentServerControlTests)
#include "AgentServerControlTests.moc"
