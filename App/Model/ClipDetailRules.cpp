/*
 * Answers the clip page's questions from the arguments alone, keeping no state, so the page can
 * ask again whenever a value changes.
 */
#include "App/Model/ClipDetailRules.h"

#include "App/Model/Values/PreviewFrame.h"
#include "App/Model/Values/QmlConversions.h"
#include "QuorvCore/Catalogue/Timecode.h"

#include <QLocale>

#include <algorithm>

namespace quorv {

QString ClipDetailRules::summary(const qml::Clip& clip)
{
    return QStringLiteral("%1 × %2  ·  %3  ·  %4")
        .arg(clip.width())
        .arg(clip.height())
        .arg(clip.codec(), QString::fromStdString(timecode(clip.duration())));
}

double ClipDetailRules::stillAspect(qint64 width, qint64 height)
{
    // For example, 1920 × 800 gives 2.4 and is cut to about 1.78, 1080 × 1920 gives 0.5625 and is
    // raised to 0.75, and a height of 0 divides by 1.
    return std::clamp(double(width) / double(std::max<qint64>(height, 1)), 0.75, 16.0 / 9.0);
}

bool ClipDetailRules::rangeValid(double start, double end, double duration)
{
    // An empty range such as 2 to 2 fails, and so does a NaN in any argument, as its comparisons
    // are false.
    return start >= 0 && end > start && end <= duration;
}

QString ClipDetailRules::placeholderSymbol(const qml::Clip& clip)
{
    return clip.status() == QStringLiteral("missing") ? QStringLiteral("externaldrive.badge.exclamationmark")
                                                      : QStringLiteral("film");
}

QString ClipDetailRules::placeholderText(const qml::Clip& clip)
{
    // Tested first, so a missing clip shows this hint even when it also has a recorded error.
    if (clip.status() == QStringLiteral("missing"))
        return QStringLiteral("Reconnect the drive to play this clip.");
    if (const std::optional<std::string>& error = clip.record().error)
        return QString::fromStdString(*error);
    return QStringLiteral("Previews are being prepared.");
}

bool ClipDetailRules::offersRetry(const qml::Clip& clip)
{
    return clip.status() == QStringLiteral("failed");
}

QString ClipDetailRules::fileSize(qint64 bytes)
{
    // Uses the default locale, so the decimal sign can differ.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QVariant ClipDetailRules::selectedStill(const QVariantList& frames, const QVariant& selectedID)
{
    const std::optional<QString> id = qml::optionalText(selectedID);
    if (!id)
        return {};
    for (const QVariant& frame : frames)
        if (frame.value<qml::PreviewFrame>().id() == *id)
            return frame;
    return {};
}

} // namespace quorv
