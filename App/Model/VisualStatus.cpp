/*
 * Derives the visual-search row's text, button and bar from four model values. The signals named
 * in the constructor lead to recompute(), which passes the current values to the pure function
 * describe() and emits changed() when the result differs. act() goes the other way, from the
 * button to the model.
 */
#include "App/Model/VisualStatus.h"

#include <algorithm>

namespace quorv {

VisualStatus::VisualStatus(QObject* parent)
    : ModelObserver({&AppModel::searchModeChanged, &AppModel::preparingVisualChanged,
                     &AppModel::visualProgressChanged, &AppModel::indexedVisualFramesChanged},
                    parent)
{
}

VisualStatus::Values VisualStatus::describe(const QString& mode, bool preparing, const quorv::VisualProgress& progress,
                                            qint64 indexedFrames)
{
    Values values;
    values.visualMode = mode == QStringLiteral("visual");
    values.showsProgress = values.visualMode && preparing;
    // Text and button title follow the preparation even outside visual mode; showsProgress alone
    // needs both. A running preparation wins over the frame count, so frames already indexed are
    // not mentioned until it stops.
    if (preparing) {
        values.text = tr("Preparing visual search · %1 of %2 frames").arg(progress.completed).arg(progress.total);
        values.buttonTitle = tr("Pause");
    } else if (indexedFrames < 1) {
        values.text = tr("Prepare your cached frames once to search what is in your footage.");
        values.buttonTitle = tr("Prepare visual search");
    } else {
        values.text = tr("%1 frames searchable · matches open at their sampled moment").arg(indexedFrames);
        values.buttonTitle = tr("Update visual search");
    }
    values.progressValue = double(progress.completed);
    // The bar's range never drops below 1: completed 0 of total 0 gives 0 of 1, an empty bar
    // instead of a zero-length range.
    values.progressTotal = double(std::max<std::int64_t>(progress.total, 1));
    return values;
}

void VisualStatus::act()
{
    if (AppModel* model = this->model()) {
        if (model->preparingVisual())
            model->pauseVisualSearch();
        else
            model->prepareVisualSearch();
    }
}

void VisualStatus::recompute()
{
    // Without a model the last values stay and no signal is sent.
    const AppModel* model = this->model();
    if (!model)
        return;
    Values values = describe(model->searchMode(), model->preparingVisual(), model->visualProgress(),
                             model->indexedVisualFrames());
    if (values == values_)
        return;
    values_ = std::move(values);
    emit changed();
}

} // namespace quorv
