// AppModel: the agent server's switch and settings, and what the agent-connection sheet
// copies and shows. Starts and stops run on task threads (a start returns once listening, a
// stop once the event loop ended); mcpBusy keeps them from overlapping.
#include "App/Model/AppModel.h"

#include "App/Platform/DesktopServices.h"
#include "QuorvCore/Support/FileContents.h"
#include "QuorvCore/Support/Unicode.h"

namespace quorv {

void AppModel::saveMCPSettings()
{
    try {
        mcpSettings_.save(catalogue_->storageURL());
    } catch (const std::exception& error) {
        setMcpError(QString::fromUtf8(error.what()));
    }
}

void AppModel::startMCP()
{
    if (mcpRunning_ || mcpBusy_)
        return;
    setMcpBusy(true);
    // Cleared before the save, so a settings file that could not be written stays reported
    // next to a server that started.
    setMcpError(std::nullopt);
    saveMCPSettings();
    const std::int64_t port = mcpSettings_.port;
    LocalMCPServer& server = *mcpServer_;
    tasks_.start(
        this, [&server, port](std::stop_token) { server.start(port); },
        [this, port](TaskOutcome<std::monostate> outcome) {
            try {
                outcome.value();
                setMcpRunning(true);
            } catch (const std::exception& error) {
                setMcpError(QStringLiteral("Could not start on port ") + QString::number(port) + QStringLiteral(": ")
                            + QString::fromUtf8(error.what()));
            }
            setMcpBusy(false);
        });
}

void AppModel::stopMCP()
{
    if (mcpBusy_)
        return;
    setMcpBusy(true);
    LocalMCPServer& server = *mcpServer_;
    tasks_.start(
        this, [&server](std::stop_token) { server.stop(); },
        [this](TaskOutcome<std::monostate>) {
            setMcpRunning(false);
            setMcpBusy(false);
        });
}

void AppModel::copyText(const QString& text)
{
    DesktopServices::copyText(text);
}

void AppModel::copyDesktopConfiguration()
{
    std::string snippet;
    try {
        snippet = mcpSettings_.claudeDesktopConfiguration(options_.bridgePath);
    } catch (const std::exception& error) {
        setMcpError(QString::fromUtf8(error.what()));
        return;
    }
    copyText(QString::fromStdString(snippet));
}

QString AppModel::connectionGuide() const
{
    const QString failure = QStringLiteral("The connection guide could not be loaded.");
    std::string text;
    try {
        text = readWholeFile(options_.resourceFolder / "MCP-SETUP.md");
    } catch (const std::exception&) {
        return failure;
    }
    return isValidUTF8(text) ? QString::fromStdString(text) : failure;
}

} // namespace quorv
