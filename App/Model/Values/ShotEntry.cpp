/*
 * Reads one shot out of its record. The clip, its revision and the still's path are optional and
 * come out undefined when unset; the other fields always give a value.
 */
#include "App/Model/Values/ShotEntry.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString ShotEntry::id() const
{
    return text(record_.id);
}

QString ShotEntry::shotlistID() const
{
    return text(record_.shotlistID);
}

qint64 ShotEntry::position() const
{
    return record_.position;
}

QVariant ShotEntry::clipID() const
{
    return optional(record_.clipID);
}

QVariant ShotEntry::revision() const
{
    return optional(record_.revision);
}

double ShotEntry::start() const
{
    return record_.start;
}

double ShotEntry::duration() const
{
    return record_.duration;
}

QVariant ShotEntry::framePath() const
{
    return optional(record_.framePath);
}

QString ShotEntry::role() const
{
    return text(record_.role);
}

QString ShotEntry::notes() const
{
    return text(record_.notes);
}

// Asks the record, so the views and the core share one rule for what counts as a gap.
bool ShotEntry::isGap() const
{
    return record_.isGap();
}

} // namespace quorv::qml
