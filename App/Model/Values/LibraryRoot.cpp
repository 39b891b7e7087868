/*
 * Hands the source record to QML in two ways: fields that are always present become plain values,
 * and the three optional ones become a QVariant that is undefined when the record holds none.
 */
#include "App/Model/Values/LibraryRoot.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString LibraryRoot::id() const
{
    return text(record_.id);
}

QString LibraryRoot::path() const
{
    return text(record_.path);
}

QString LibraryRoot::name() const
{
    return text(record_.name);
}

bool LibraryRoot::available() const
{
    return record_.available;
}

QString LibraryRoot::sourceType() const
{
    return text(record_.sourceType);
}

QVariant LibraryRoot::sourceIdentity() const
{
    return optional(record_.sourceIdentity);
}

QVariant LibraryRoot::remountURL() const
{
    return optional(record_.remountURL);
}

QVariant LibraryRoot::volumeRelativePath() const
{
    return optional(record_.volumeRelativePath);
}

// Read on its own: it is not derived from available().
QString LibraryRoot::connectionState() const
{
    return text(record_.connectionState);
}

} // namespace quorv::qml
