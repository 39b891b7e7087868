// Links of the application's scheme, handed over by the desktop or a second start: a clip
// at a moment, or a shotlist. Only records the model already holds are opened.
#include "App/Model/AppLink.h"
#include "App/Model/AppModel.h"

namespace quorv {

void AppModel::openURL(const QString& text)
{
    const std::optional<AppLink> link = AppLink::parse(text.toStdString());
    if (!link)
        return;
    if (link->kind == AppLink::Kind::shotlist) {
        followShotlistLink(link->id);
        return;
    }
    const Clip* clip = snapshot_.clip(link->id);
    if (!clip)
        return;
    // A time that does not fit leaves the viewer at the position it chose.
    openClip(*clip, [this, link = *link, duration = clip->duration](bool accepted) {
        if (!accepted)
            return;
        if (const std::optional<double> seconds = link.timeWithin(duration))
            setPosition(*seconds);
    });
}

} // namespace quorv
