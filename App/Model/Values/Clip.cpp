/*
 * Reads the wrapped core record for QML: strings go through text(), optional fields through
 * optional(), and numbers and the flag are returned as they are. Conversions happen on each call
 * and are not cached.
 */
#include "App/Model/Values/Clip.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString Clip::id() const
{
    return text(record_.id);
}

QString Clip::rootID() const
{
    return text(record_.rootID);
}

QString Clip::relativePath() const
{
    return text(record_.relativePath);
}

QString Clip::directory() const
{
    return text(record_.directory);
}

QString Clip::name() const
{
    // Comes from a method of the record, unlike its neighbours, which read fields.
    return text(record_.name());
}

qint64 Clip::size() const
{
    return record_.size;
}

double Clip::modified() const
{
    return record_.modified;
}

qint64 Clip::revision() const
{
    return record_.revision;
}

double Clip::duration() const
{
    return record_.duration;
}

qint64 Clip::width() const
{
    return record_.width;
}

qint64 Clip::height() const
{
    return record_.height;
}

QString Clip::codec() const
{
    return text(record_.codec);
}

QVariant Clip::captured() const
{
    // A QVariant can be empty, so a view can tell a missing value from a real one, which a plain
    // typed property could not show.
    return optional(record_.captured);
}

QString Clip::status() const
{
    return text(record_.status);
}

QVariant Clip::error() const
{
    return optional(record_.error);
}

QVariant Clip::coverPath() const
{
    return optional(record_.coverPath);
}

double Clip::added() const
{
    return record_.added;
}

bool Clip::favorite() const
{
    return record_.favorite;
}

QString Clip::notes() const
{
    return text(record_.notes);
}

} // namespace quorv::qml
