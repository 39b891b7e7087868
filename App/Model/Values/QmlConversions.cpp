/*
 * Turns values assigned from QML into optionals. Each function first asks isNone(); what remains
 * goes through QVariant's own conversion, so a text that is no number becomes a set 0, not none,
 * where a number is wanted.
 */
#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

namespace {

// Covers both ways QML says nothing: undefined arrives as an invalid variant, null as a valid one
// that is null.
bool isNone(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

std::optional<QString> optionalText(const QVariant& value)
{
    return isNone(value) ? std::nullopt : std::optional(value.toString());
}

std::optional<std::string> optionalString(const QVariant& value)
{
    return isNone(value) ? std::nullopt : std::optional(value.toString().toStdString());
}

std::optional<double> optionalDouble(const QVariant& value)
{
    return isNone(value) ? std::nullopt : std::optional(value.toDouble());
}

std::optional<std::int64_t> optionalInteger(const QVariant& value)
{
    return isNone(value) ? std::nullopt : std::optional<std::int64_t>(value.toLongLong());
}

std::optional<bool> optionalBool(const QVariant& value)
{
    return isNone(value) ? std::nullopt : std::optional(value.toBool());
}

} // namespace quorv::qml
