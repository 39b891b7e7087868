/*
 * Reads the shotlist's fields from its record: texts through text(), the two times as unchanged
 * doubles, and the collection as a QVariant that is undefined when the list has none.
 */
#include "App/Model/Values/Shotlist.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString Shotlist::id() const
{
    return text(record_.id);
}

QString Shotlist::title() const
{
    return text(record_.title);
}

QVariant Shotlist::collectionID() const
{
    return optional(record_.collectionID);
}

QString Shotlist::notes() const
{
    return text(record_.notes);
}

QString Shotlist::orientation() const
{
    return text(record_.orientation);
}

double Shotlist::created() const
{
    return record_.created;
}

double Shotlist::updated() const
{
    return record_.updated;
}

} // namespace quorv::qml
