// Strict JSON fields for record forms: a required key must be present and of its exact
// type (integers must be integers, booleans booleans), a missing optional key or a null
// reads as absent, absent optionals are not written, and non-finite numbers are refused
// instead of being written as null. Nothing here falls back to a default.
#pragma once

#include "QuorvCore/Support/CodingError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorv {

namespace detail {

template <class T>
T decodeJsonValue(const nlohmann::json& value, std::string_view key)
{
    if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            throw CodingError(CodingError::Code::wrongType, key);
        return value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!value.is_number_integer())
            throw CodingError(CodingError::Code::wrongType, key);
        const bool fits = value.is_number_unsigned() ? std::in_range<T>(value.get<std::uint64_t>())
                                                     : std::in_range<T>(value.get<std::int64_t>());
        if (!fits)
            throw CodingError(CodingError::Code::wrongType, key);
        return value.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            throw CodingError(CodingError::Code::wrongType, key);
        return value.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string())
            throw CodingError(CodingError::Code::wrongType, key);
        return value.get<std::string>();
    } else {
        // Nested records and lists: their own from_json throws CodingError for their keys;
        // nlohmann's own type errors (not an array, not a string) become ours.
        try {
            return value.get<T>();
        } catch (const nlohmann::json::exception&) {
            throw CodingError(CodingError::Code::wrongType, key);
        }
    }
}

inline void requireObject(const nlohmann::json& object)
{
    if (!object.is_object())
        throw CodingError(CodingError::Code::wrongType, "(record)");
}

} // namespace detail

// The value of a required key. Throws CodingError when the key is missing or null, or the
// value is not of type T.
template <class T>
T requiredField(const nlohmann::json& object, std::string_view key)
{
    detail::requireObject(object);
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        throw CodingError(CodingError::Code::missingValue, key);
    return detail::decodeJsonValue<T>(*found, key);
}

// The value of an optional key; a missing key or null is absent. Throws CodingError when
// a present value is not of type T.
template <class T>
std::optional<T> optionalField(const nlohmann::json& object, std::string_view key)
{
    detail::requireObject(object);
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    return detail::decodeJsonValue<T>(*found, key);
}

// The number itself; throws CodingError for NaN and the infinities. A to_json that may throw
// builds a local object and moves it into its target last: nlohmann 3.11 leaks a json whose
// construction (from a braced list or through to_json) is left by an exception.
inline double finiteNumber(std::string_view key, double value)
{
    if (!std::isfinite(value))
        throw CodingError(CodingError::Code::nonFiniteNumber, key);
    return value;
}

// Writes the value under the key when present; leaves the key out when absent.
template <class T>
void putOptional(nlohmann::json& object, const char* key, const std::optional<T>& value)
{
    if (!value)
        return;
    if constexpr (std::is_floating_point_v<T>)
        object[key] = finiteNumber(key, *value);
    else
        object[key] = *value;
}

} // namespace quorv
