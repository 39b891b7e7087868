// The start-up sequence after the services exist: recovery and the first snapshot, the
// command line's folder, the first commands, the source look-up, the change poll and the
// system events. Catalogue work runs on the start-up task; each result is applied here, on
// the main thread, before the next step starts.
#include "App/Model/AppModel.h"

#include "App/Platform/SystemEvents.h"
#include "QuorvCore/Support/Cancelled.h"

namespace quorv {

namespace {

// What a step of the sequence read: the snapshot, or the error's text.
struct StepResult {
    std::optional<AppliedSnapshot> snapshot;
    std::optional<QString> error;
};

} // namespace

void AppModel::startRecovery()
{
    Catalogue& catalogue = *catalogue_;
    startupTask_ = ModelTask::start(
        this,
        [&catalogue](std::stop_token) {
            try {
                catalogue.discardAbandonedStaging();
                catalogue.recoverInterruptedWork();
                return StepResult{AppliedSnapshot(catalogue.snapshot()), std::nullopt};
            } catch (const std::exception& error) {
                return StepResult{std::nullopt, QString::fromUtf8(error.what())};
            }
        },
        [this](TaskOutcome<StepResult> outcome) {
            if (quitting_)
                return;
            StepResult& result = outcome.value();
            if (result.snapshot)
                setSnapshot(std::move(*result.snapshot));
            if (result.error)
                setMessage(result.error);
            emit libraryLoaded();
            connectCommandLineFolder();
        });
}

// The folder is connected under the source-read time limit on the start-up task, so that a
// folder on a share that does not answer cannot hold the application up.
void AppModel::connectCommandLineFolder()
{
    if (!options_.arguments.libraryFolder) {
        finishStartup();
        return;
    }
    Catalogue& catalogue = *catalogue_;
    startupTask_ = ModelTask::start(
        this,
        [&catalogue, folder = *options_.arguments.libraryFolder](std::stop_token stop) {
            try {
                catalogue.connectSource(folder, stop);
                return StepResult{AppliedSnapshot(catalogue.snapshot()), std::nullopt};
            } catch (const std::exception& error) {
                return StepResult{std::nullopt, QString::fromUtf8(error.what())};
            }
        },
        [this](TaskOutcome<StepResult> outcome) {
            if (quitting_)
                return;
            StepResult& result = outcome.value();
            if (result.snapshot)
                adopt(std::move(*result.snapshot));
            if (result.error)
                setMessage(result.error);
            finishStartup();
        });
}

// Commands called until now run after the sequence's own first commands.
void AppModel::finishStartup()
{
    started_ = true;
    if (options_.arguments.libraryRequested)
        startIndexing(true);
    else
        setPaused(snapshot_.counts().pending > 0);
    refreshSearch();
    refreshOrganization();
    startMetadataEnrichment();
    if (mcpSettings_.autoStart)
        startMCP();

    Catalogue& catalogue = *catalogue_;
    reconnectTask_ = ModelTask::start(
        this, [&catalogue](std::stop_token stop) { catalogue.reconnectSources(stop); },
        [this](TaskOutcome<std::monostate> outcome) {
            try {
                outcome.value();
                reload();
            } catch (const Cancelled&) {
            } catch (const std::exception& error) {
                setMessage(QString::fromUtf8(error.what()));
            }
        });

    pollTimer_.start();

    sourceObservers_.push_back(connect(&events_, &SystemEvents::volumesChanged, this, &AppModel::volumesChanged));
    sourceObservers_.push_back(connect(&events_, &SystemEvents::woke, this, &AppModel::volumesChanged));
    sourceObservers_.push_back(connect(&events_, &SystemEvents::willSleep, this, &AppModel::willSleep));

    for (std::function<void()>& command : std::exchange(deferredCommands_, {}))
        command();
    emit startupFinished();
}

void AppModel::whenStarted(std::function<void()> command)
{
    if (started_)
        command();
    else
        deferredCommands_.push_back(std::move(command));
}

} // namespace quorv
