// Visual-search preparation: embeddings for every still that lacks one, with progress, a
// pause, and a notice for the stills that could not be analysed.
#include "App/Model/AppModel.h"

#include "QuorvCore/Support/Cancelled.h"

namespace quorv {

// Starts at most one preparation at a time: while visualTask_ is set or the model is quitting, a
// call does nothing.
void AppModel::prepareVisualSearch()
{
    whenStarted([this] {
        if (visualTask_ || quitting_)
            return;
        setPreparingVisual(true);
        // Starts from fresh progress, because finishVisualPreparation later reads the failure
        // count from visualProgress_.
        setVisualProgress({});
        RetrievalService& retrieval = *retrieval_;
        // The queued call carries a copy of the progress to the model's thread, so the reporting
        // thread never touches the model's state.
        RetrievalService::ProgressCallback update = [this](const VisualProgress& progress) {
            QMetaObject::invokeMethod(this, [this, progress] { receiveVisual(progress); }, Qt::QueuedConnection);
        };
        visualTask_ = ModelTask::start(
            this, [&retrieval, update](std::stop_token stop) { retrieval.prepareVisual(update, stop); },
            [this](TaskOutcome<std::monostate> outcome) { finishVisualPreparation(std::move(outcome)); });
    });
}

void AppModel::pauseVisualSearch()
{
    whenStarted([this] {
        // Only asks the task to stop. visualTask_ stays set until finishVisualPreparation runs, so
        // a new preparation is ignored until then.
        if (visualTask_)
            visualTask_->cancel();
    });
}

void AppModel::receiveVisual(const VisualProgress& progress)
{
    setVisualProgress(progress);
    recountEmbeddings();
}

void AppModel::finishVisualPreparation(TaskOutcome<std::monostate> outcome)
{
    try {
        outcome.value();
        if (visualProgress_.failures > 0)
            setMessage(QString::number(visualProgress_.failures)
                       + QStringLiteral(
                           " frames could not be analysed. Rescan the originals, then prepare visual search again."));
    } catch (const Cancelled&) {
    } catch (const std::exception& error) {
        setMessage(QString::fromUtf8(error.what()));
    }
    // Reached after success, pause and error alike; without the reset, prepareVisualSearch would
    // never start again.
    setPreparingVisual(false);
    visualTask_.reset();
    recountEmbeddings();
    refreshSearch();
}

} // namespace quorv
