/*
 * Holds a link until windowShown() supplies the raise function, whose presence marks the window as
 * up; later lines go straight through.
 */
#include "App/Platform/LinkRouter.h"

#include "App/Model/AppModel.h"

#include <utility>

namespace quorv {

LinkRouter::LinkRouter(AppModel& model, QObject* parent) : QObject(parent), model_(model) {}

void LinkRouter::windowShown(std::function<void()> raise)
{
    raise_ = std::move(raise);
    // Empties the slot before the model runs, so a link is followed once.
    if (waiting_)
        model_.openURL(*std::exchange(waiting_, std::nullopt));
}

void LinkRouter::deliver(const QString& line)
{
    if (!raise_) {
        if (!line.isEmpty())
            waiting_ = line;
        return;
    }
    raise_();
    if (!line.isEmpty())
        model_.openURL(line);
}

} // namespace quorv
