/*
 * Reads each property straight from the wrapped record on every call: texts are converted from
 * UTF-8 to QString, while the numbers pass through as they are.
 */
#include "App/Model/Values/LibraryCollection.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString LibraryCollection::id() const
{
    return text(record_.id);
}

QString LibraryCollection::name() const
{
    return text(record_.name);
}

QString LibraryCollection::notes() const
{
    return text(record_.notes);
}

double LibraryCollection::created() const
{
    return record_.created;
}

qint64 LibraryCollection::clipCount() const
{
    return record_.clipCount;
}

} // namespace quorv::qml
