/*
 * Derives the whole status from the model's progress, pause flag and snapshot on each recompute,
 * compares it with the last published set and signals once if anything differs. The button handler
 * only calls the model; the display follows when the model's signals trigger the next recompute.
 */
#include "App/Model/PreparationStatus.h"

namespace quorv {

PreparationStatus::PreparationStatus(QObject* parent)
    : ModelObserver({&AppModel::progressChanged, &AppModel::pausedChanged, &AppModel::snapshotChanged}, parent)
{
}

void PreparationStatus::pauseOrResume()
{
    if (AppModel* model = this->model()) {
        if (model->progress().running)
            model->pause();
        else
            model->startIndexing(true);
    }
}

void PreparationStatus::recompute()
{
    const AppModel* model = this->model();
    // Without a model the last published values stay.
    if (!model)
        return;
    const IndexProgress& progress = model->progress();
    const AppliedSnapshot::Counts& counts = model->snapshot().counts();
    const auto clipCount = qint64(model->snapshot().snapshot().clips.size());
    const bool paused = model->paused();

    Values values;
    values.busy = progress.running || paused;
    values.dotMuted = paused && !progress.running;
    // A run takes precedence over the pause flag: while both are set the title describes the run,
    // and the button offers Pause.
    if (progress.running && progress.discovering)
        values.title = tr("Scanning folders");
    else if (progress.running)
        values.title = tr("Preparing previews");
    else if (paused)
        values.title = tr("Preparation paused");
    else
        values.title = tr("Ready to browse");
    // Failures count as handled here but not in the ready line: of 100 clips with 90 ready and 4
    // failed, the bar stands at 94 while the text says 90 of 100.
    values.progressValue = double(counts.ready + counts.failures);
    values.progressTotal = clipCount > 0 ? double(clipCount) : 1.0;
    values.readyLine = tr("%1 of %2 clips ready").arg(counts.ready).arg(clipCount);
    if (progress.addedThisRun >= 1)
        values.queueLine = tr("%1 clips added to the queue").arg(progress.addedThisRun);
    values.currentItem = QString::fromStdString(progress.currentClip.empty() ? progress.currentFolder
                                                                             : progress.currentClip);
    values.libraryLine = tr("%1 clips in your library").arg(counts.ready);
    values.buttonTitle = progress.running ? tr("Pause") : tr("Resume");
    if (values == values_)
        return;
    values_ = std::move(values);
    emit changed();
}

} // namespace quorv
