/*
 * Ties a derived helper's recompute() to the chosen signals of the current model, moving the
 * connections when the model is replaced.
 */
#include "App/Model/ModelObserver.h"

namespace quorv {

ModelObserver::ModelObserver(std::initializer_list<Signal> inputs, QObject* parent)
    : QObject(parent), inputs_(inputs)
{
}

void ModelObserver::setModel(AppModel* model)
{
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_)
        for (const Signal input : inputs_)
            connect(model_, input, this, &ModelObserver::recompute);
    // Also runs for null, and before modelChanged, so listeners find fresh values.
    recompute();
    emit modelChanged();
}

} // namespace quorv
