// AppModel: the agent server's switch and settings. Starts and stops run on task threads
// (a start returns once listening, a stop once the event loop ended); mcpBusy keeps them
// from overlapping.
#include "App/Model/AppModel.h"

#include "App/Platform/DesktopServices.h"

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

} // namespace quorv
