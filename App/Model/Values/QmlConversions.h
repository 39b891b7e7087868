// Conversions between the core's record fields and what QML sees: texts as QString, and an
// absent optional as an invalid QVariant, which QML reads as `undefined` (distinct from "").
#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace quorv::qml {

inline QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

inline QVariant optional(const std::optional<std::string>& value)
{
    return value ? QVariant(text(*value)) : QVariant();
}

template <class T>
QVariant optional(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

inline QVariant optionalText(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}
std::optional<QString> optionalText(const QVariant& value);

// The value QML assigned: undefined (or null) gives none.
std::optional<std::string> optionalString(const QVariant& value);
std::optional<double> optionalDouble(const QVariant& value);
std::optional<std::int64_t> optionalInteger(const QVariant& value);
std::optional<bool> optionalBool(const QVariant& value);

// The record of a value type QML passed; undefined, null or another type gives none.
template <class Value>
auto optionalRecord(const QVariant& value) -> std::optional<std::decay_t<decltype(std::declval<Value>().record())>>
{
    if (value.isNull() || !value.canConvert<Value>())
        return std::nullopt;
    return value.value<Value>().record();
}

} // namespace quorv::qml
