/*
 * Carries the filter criteria both ways between QML and the wrapped record. A getter gives
 * undefined for an unset criterion; a setter takes undefined or null as clearing it, and otherwise
 * converts the value to the field's type. Each setter touches its own field, so the criteria can
 * be set in any order.
 */
#include "App/Model/Values/SearchFilters.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QVariant SearchFilters::rootID() const
{
    return optional(record_.rootID);
}

void SearchFilters::setRootID(const QVariant& value)
{
    record_.rootID = optionalString(value);
}

QVariant SearchFilters::collectionID() const
{
    return optional(record_.collectionID);
}

void SearchFilters::setCollectionID(const QVariant& value)
{
    record_.collectionID = optionalString(value);
}

QVariant SearchFilters::favoritesOnly() const
{
    return optional(record_.favoritesOnly);
}

// Three states: undefined clears the criterion, while false is stored as a set value and reads
// back as false, not as undefined.
void SearchFilters::setFavoritesOnly(const QVariant& value)
{
    record_.favoritesOnly = optionalBool(value);
}

QVariant SearchFilters::directory() const
{
    return optional(record_.directory);
}

// An empty text is stored as a set criterion; pass undefined to clear it.
void SearchFilters::setDirectory(const QVariant& value)
{
    record_.directory = optionalString(value);
}

QVariant SearchFilters::codec() const
{
    return optional(record_.codec);
}

void SearchFilters::setCodec(const QVariant& value)
{
    record_.codec = optionalString(value);
}

QVariant SearchFilters::fileType() const
{
    return optional(record_.fileType);
}

void SearchFilters::setFileType(const QVariant& value)
{
    record_.fileType = optionalString(value);
}

QVariant SearchFilters::orientation() const
{
    return optional(record_.orientation);
}

void SearchFilters::setOrientation(const QVariant& value)
{
    record_.orientation = optionalString(value);
}

QVariant SearchFilters::status() const
{
    return optional(record_.status);
}

void SearchFilters::setStatus(const QVariant& value)
{
    record_.status = optionalString(value);
}

QVariant SearchFilters::minimumDuration() const
{
    return optional(record_.minimumDuration);
}

// Assigning 5 stores 5.0, and 0 stores a set 0, which the record keeps distinct from no minimum at
// all.
void SearchFilters::setMinimumDuration(const QVariant& value)
{
    record_.minimumDuration = optionalDouble(value);
}

QVariant SearchFilters::maximumDuration() const
{
    return optional(record_.maximumDuration);
}

void SearchFilters::setMaximumDuration(const QVariant& value)
{
    record_.maximumDuration = optionalDouble(value);
}

QVariant SearchFilters::minimumLongEdge() const
{
    return optional(record_.minimumLongEdge);
}

// Goes through a 64-bit integer, so 1920 from QML is kept as the whole number 1920.
void SearchFilters::setMinimumLongEdge(const QVariant& value)
{
    record_.minimumLongEdge = optionalInteger(value);
}

QVariant SearchFilters::dateFrom() const
{
    return optional(record_.dateFrom);
}

// Takes a plain number; the value is converted to a double for the record.
void SearchFilters::setDateFrom(const QVariant& value)
{
    record_.dateFrom = optionalDouble(value);
}

QVariant SearchFilters::dateTo() const
{
    return optional(record_.dateTo);
}

void SearchFilters::setDateTo(const QVariant& value)
{
    record_.dateTo = optionalDouble(value);
}

} // namespace quorv::qml
