/*
 * Turns a clip and its optional matched still into the values of one cover. coverValues gathers
 * them from the other functions, and a non-null matched still takes precedence over the clip's own
 * status and cover in both the text and the picture.
 */
#include "App/Model/ClipCoverValues.h"

#include "App/Model/Values/Clip.h"
#include "QuorvCore/Catalogue/Timecode.h"

namespace quorv {

QString coverDetailText(const Clip& clip, const PreviewFrame* matched)
{
    if (matched)
        return QStringLiteral("MATCH AT ") + QString::fromStdString(frameTimecode(matched->actual));
    if (clip.status == "failed")
        return QStringLiteral("PREVIEW UNAVAILABLE");
    if (clip.status == "missing")
        return QStringLiteral("DRIVE OFFLINE");
    if (clip.status == "pending" || clip.status == "running")
        return QStringLiteral("PREPARING PREVIEWS");
    // Reached for every other status. The codec goes in last, so a percent sign in it is not taken
    // for a placeholder.
    return QStringLiteral("%1 × %2  ·  %3").arg(clip.width).arg(clip.height).arg(QString::fromStdString(clip.codec));
}

QString coverAccessibleLabel(const Clip& clip, const PreviewFrame* matched)
{
    // Both texts are filled in one pass, so a clip named "%2" keeps its name.
    return QStringLiteral("Open %1, %2").arg(QString::fromStdString(clip.name()), coverDetailText(clip, matched));
}

QUrl coverPictureURL(const Clip& clip, const PreviewFrame* matched, const QString& storageFolder)
{
    // A matched still with an empty path gives no picture; it does not fall back to the clip's
    // cover.
    const std::string* path = matched ? &matched->path : clip.coverPath ? &*clip.coverPath : nullptr;
    if (!path || path->empty())
        return {};
    return QUrl::fromLocalFile(storageFolder + QLatin1Char('/') + QString::fromStdString(*path));
}

QString clipDragPayload(const Clip& clip)
{
    return QStringLiteral("quorv-clip:") + QString::fromStdString(clip.id);
}

QVariantMap coverValues(const Clip& clip, const PreviewFrame* matched, const QString& storageFolder, bool playable)
{
    return {
        {QStringLiteral("clip"), QVariant::fromValue(qml::Clip(clip))},
        {QStringLiteral("name"), QString::fromStdString(clip.name())},
        {QStringLiteral("detail"), coverDetailText(clip, matched)},
        {QStringLiteral("accessibleLabel"), coverAccessibleLabel(clip, matched)},
        {QStringLiteral("pictureURL"), coverPictureURL(clip, matched, storageFolder)},
        {QStringLiteral("playable"), playable},
        {QStringLiteral("payload"), clipDragPayload(clip)},
    };
}

} // namespace quorv
