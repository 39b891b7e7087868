/*
 * Formats a discovery idea and its hits as display text, taking every moment from the hit's still
 * so that caption and label agree.
 */
#include "App/Model/DiscoveryTexts.h"

#include "App/Model/ClipCoverValues.h"
#include "QuorvCore/Catalogue/Timecode.h"

namespace quorv {

QString discoverySizeLine(const DiscoveryIdea& idea)
{
    return QStringLiteral("%1 shots · ~%2")
        .arg(idea.hits.size())
        .arg(QString::fromStdString(timecode(idea.duration())));
}

double momentTime(const SearchHit& hit)
{
    return hit.frame ? hit.frame->actual : 0;
}

QVariantMap momentValues(const SearchHit& hit, const QString& storageFolder)
{
    const QString name = QString::fromStdString(hit.clip.name());
    const QString moment = QString::fromStdString(frameTimecode(momentTime(hit)));
    // The two-argument arg() fills both places in one pass, so a clip name that itself contains
    // "%2" is shown as it is; chained arg() calls would replace that part with the moment.
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("caption"), QStringLiteral("%1 · %2").arg(name, moment)},
        {QStringLiteral("tooltip"), QStringLiteral("Open %1 at this moment").arg(name)},
        {QStringLiteral("accessibleLabel"), QStringLiteral("Open %1, %2").arg(name, moment)},
        {QStringLiteral("pictureURL"), coverPictureURL(hit.clip, hit.frame ? &*hit.frame : nullptr, storageFolder)},
    };
}

} // namespace quorv
