/*
 * Builds the value map for one clip card from its record and its stills. The storage URL is
 * reduced to a local folder path once, and the cover and each still build their picture URLs from
 * it. Nothing is kept between calls.
 */
#include "App/Model/RecentCardValues.h"

#include "App/Model/ClipCoverValues.h"
#include "App/Model/Values/PreviewFrame.h"
#include "QuorvCore/Catalogue/Timecode.h"

namespace quorv {

QVariantMap RecentCardValues::card(const qml::Clip& clip, const QVariant& stills, const QUrl& storageURL)
{
    const Clip& record = clip.record();
    const QString folder = storageURL.toLocalFile();
    const QString name = QString::fromStdString(record.name());
    QVariantList stillValues;
    // An undefined value converts to an empty list, so the card simply has no stills.
    for (const QVariant& entry : stills.toList()) {
        const qml::PreviewFrame frame = entry.value<qml::PreviewFrame>();
        const QString time = QString::fromStdString(frameTimecode(frame.record().actual));
        // The tip fills both places in a single arg() call, so a clip name that itself contains
        // "%2" is left as it is.
        stillValues.append(QVariantMap{
            {QStringLiteral("frame"), entry},
            {QStringLiteral("url"), coverPictureURL(record, &frame.record(), folder)},
            {QStringLiteral("time"), time},
            {QStringLiteral("tip"), QStringLiteral("Play %1 at %2").arg(name, time)},
        });
    }
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("duration"), QString::fromStdString(timecode(record.duration))},
        {QStringLiteral("coverURL"), coverPictureURL(record, nullptr, folder)},
        {QStringLiteral("payload"), clipDragPayload(record)},
        {QStringLiteral("stills"), stillValues},
    };
}

} // namespace quorv
