/*
 * Exposes the stored metadata as plain numbers and texts, with the captured value undefined when
 * absent and the extra fields turned into a list of maps.
 */
#include "App/Model/Values/MediaMetadata.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

namespace {

// The keys are the names QML reads, so renaming one breaks the views that use it. Order and
// duplicates are kept: a field with label Codec and value h264 in section Video becomes one map
// with those three texts.
QVariantList fieldList(const std::vector<MetadataField>& fields)
{
    QVariantList list;
    for (const MetadataField& field : fields)
        list.append(QVariantMap{{"section", text(field.section)}, {"label", text(field.label)}, {"value", text(field.value)}});
    return list;
}

} // namespace

double MediaMetadata::duration() const
{
    return record_.duration;
}

qint64 MediaMetadata::width() const
{
    return record_.width;
}

qint64 MediaMetadata::height() const
{
    return record_.height;
}

QString MediaMetadata::codec() const
{
    return text(record_.codec);
}

QVariant MediaMetadata::captured() const
{
    return optional(record_.captured);
}

QVariantList MediaMetadata::fields() const
{
    return fieldList(record_.fields);
}

double MediaMetadata::frameRate() const
{
    return record_.frameRate;
}

double MediaMetadata::bitRate() const
{
    return record_.bitRate;
}

qint64 MediaMetadata::audioChannels() const
{
    return record_.audioChannels;
}

} // namespace quorv::qml
