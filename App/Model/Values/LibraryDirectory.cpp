/*
 * Converts the four texts of the stored folder record to QString at each read; nothing is cached
 * and the record stays unchanged.
 */
#include "App/Model/Values/LibraryDirectory.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString LibraryDirectory::id() const
{
    return text(record_.id);
}

QString LibraryDirectory::rootID() const
{
    return text(record_.rootID);
}

QString LibraryDirectory::relativePath() const
{
    return text(record_.relativePath);
}

QString LibraryDirectory::name() const
{
    return text(record_.name);
}

} // namespace quorv::qml
