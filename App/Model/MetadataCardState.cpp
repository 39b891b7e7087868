/*
 * Prepares the contents of a metadata card: grouped fields, general rows about the clip, a notice
 * while there are no groups, and the list of open sections. setMetadata() turns the variant into
 * groups_ once, and groups(), notice() and expandSummaries() read from there; the clip's rows are
 * formatted at each call. Summary sections open on appear(), or when the field count changes while
 * no section is open, and setOpen() then changes one section at a time.
 */
#include "App/Model/MetadataCardState.h"

#include "App/Model/Values/MediaMetadata.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace quorv {

namespace {

QVariantMap row(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// Each word's first letter in upper case, the rest in lower case.
QString capitalised(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& character : result) {
        if (wordStart && character.isLetterOrNumber())
            character = character.toUpper();
        // Only white space starts a new word, so "in-progress" becomes "In-progress".
        wordStart = character.isSpace();
    }
    return result;
}

} // namespace

MetadataCardState::MetadataCardState(QObject* parent) : QObject(parent) {}

void MetadataCardState::setMetadata(const QVariant& metadata)
{
    metadata_ = metadata;
    // Unset differs from 0: a variant of another type leaves it unset, while a record without
    // fields gives 0, so going from one to the other counts as a change.
    std::optional<std::size_t> count;
    if (metadata.metaType() == QMetaType::fromType<qml::MediaMetadata>()) {
        const qml::MediaMetadata value = metadata.value<qml::MediaMetadata>();
        const quorv::MediaMetadata& record = value.record();
        groups_ = groupMetadata(record.fields);
        count = record.fields.size();
    } else {
        groups_.clear();
    }
    // Compared before the stored count is overwritten, but acted on only after the signals, when
    // the groups are in place.
    const bool countChanged = count != storedCount_;
    storedCount_ = count;
    emit metadataChanged();
    emit noticeChanged();
    // Sections already open are left as they are. With none open, going from 0 to 12 fields opens
    // the summaries, while new metadata with 12 fields again does not.
    if (countChanged && expanded_.isEmpty())
        expandSummaries();
}

void MetadataCardState::setClip(const qml::Clip& clip)
{
    if (clip_ == clip)
        return;
    clip_ = clip;
    emit clipChanged();
    // The notice depends on the clip's status as well as on the groups, so both setters announce
    // it.
    emit noticeChanged();
}

QVariantList MetadataCardState::groups() const
{
    QVariantList groups;
    for (const MetadataGroup& group : groups_) {
        QVariantList fields;
        for (const MetadataField& field : group.fields)
            fields.append(row(QString::fromStdString(field.label), QString::fromStdString(field.value)));
        groups.append(QVariantMap{{QStringLiteral("name"), QString::fromStdString(group.name)},
                                  {QStringLiteral("fields"), fields}});
    }
    return groups;
}

int MetadataCardState::fieldCount() const
{
    // No metadata and a record without fields both read as 0 here.
    return int(storedCount_.value_or(0));
}

QVariantList MetadataCardState::generalRows() const
{
    const quorv::Clip& clip = clip_.record();
    const QLocale locale;
    // SI units count in thousands: 1500000 bytes reads "1.5 MB · 1500000 bytes" in an English
    // locale.
    const QString size = locale.formattedDataSize(clip.size, 1, QLocale::DataSizeSIFormat) + QStringLiteral(" · ") +
                         QString::number(clip.size) + QStringLiteral(" bytes");
    return {
        row(QStringLiteral("Filename"), QFileInfo(QString::fromStdString(clip.relativePath)).fileName()),
        row(QStringLiteral("Folder"),
            clip.directory.empty() ? QStringLiteral("Library root") : QString::fromStdString(clip.directory)),
        row(QStringLiteral("File size"), size),
        row(QStringLiteral("Capture date"),
            clip.captured ? captureText(*clip.captured, locale) : QStringLiteral("Not recorded")),
        row(QStringLiteral("Preview status"), capitalised(QString::fromStdString(clip.status))),
        row(QStringLiteral("Catalogue ID"), QString::fromStdString(clip.id)),
        row(QStringLiteral("Source revision"), QString::number(clip.revision)),
    };
}

QString MetadataCardState::notice() const
{
    // Groups that are present suppress the notice even for a missing clip.
    if (!groups_.empty())
        return {};
    return clip_.record().status == "missing"
               ? QStringLiteral("Reconnect this drive to read additional metadata. Cached details remain available "
                                "after they have been read.")
               : QStringLiteral("Additional metadata is read during preparation. Some files do not contain camera or "
                                "capture tags.");
}

void MetadataCardState::appear()
{
    expandSummaries();
}

void MetadataCardState::setOpen(const QString& section, bool open)
{
    // Asking for the state a section already has does nothing, which keeps names from being added
    // twice and spares a signal.
    if (open == expanded_.contains(section))
        return;
    if (open)
        expanded_.append(section);
    else
        expanded_.removeAll(section);
    emit expandedChanged();
}

void MetadataCardState::expandSummaries()
{
    QStringList names;
    for (const std::string& name : summarySections(groups_))
        names.append(QString::fromStdString(name));
    // Replaces the whole list, so on appear() a section opened by hand closes unless it is among
    // the summaries.
    expanded_ = names;
    emit expandedChanged();
}

QString MetadataCardState::captureText(double secondsSince1970, const QLocale& locale)
{
    // Fractions of a millisecond are cut off: 1.2345 seconds becomes 1234 ms. The time is shown in
    // the local zone.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(secondsSince1970 * 1000), Qt::LocalTime);
    // The long time format ends in its zone ("t"); the card shows the time without it.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // "h:mm:ss AP t" becomes "h:mm:ss AP". A zone at the front would leave a space behind, which
    // trimmed() removes below.
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return locale.toString(when.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat.trimmed());
}

} // namespace quorv
