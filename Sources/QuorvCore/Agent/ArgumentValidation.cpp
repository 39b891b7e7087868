/*
 * Walks a JSON value and its schema side by side and throws at the first mismatch. validate checks
 * type and enum, then hands numbers, objects and lists to helpers, and the object and list helpers
 * call it again for each member or item with a longer path. parseFilters is a separate step that
 * copies known members into typed fields and then compares the bounds. It skips members of the
 * wrong kind silently, so a caller that wants those reported has to run validate first.
 */
#include "QuorvCore/Agent/ArgumentValidation.h"

#include "QuorvCore/Agent/MCPError.h"
#include "QuorvCore/Support/InternetDateTime.h"
#include "QuorvCore/Support/Unicode.h"

#include <cmath>
#include <optional>

namespace quorv::QuorvMCP {

namespace {

using Json = nlohmann::json;

// Never returns, which lets dateMember end on a call to it without giving a value.
[[noreturn]] void fail(std::string message)
{
    throw MCPError(MCPError::Kind::invalidParams, std::move(message));
}

// Holds for signed and unsigned JSON integers alike.
bool isInteger(const Json& value) { return value.is_number_integer(); }

bool hasType(const Json& value, const std::string& type)
{
    if (type == "string")
        return value.is_string();
    // Integers count as numbers too. Floats must be finite: NaN compares false with every bound
    // and would pass validateNumber unnoticed.
    if (type == "number")
        return isInteger(value) || (value.is_number_float() && std::isfinite(value.get<double>()));
    if (type == "integer")
        return isInteger(value);
    if (type == "boolean")
        return value.is_boolean();
    if (type == "object")
        return value.is_object();
    if (type == "array")
        return value.is_array();
    // A type word not handled above restricts nothing.
    return true;
}

// Equal kind and equal content: unlike nlohmann's ==, 1 never equals 1.0.
bool sameValue(const Json& a, const Json& b)
{
    if (isInteger(a) != isInteger(b) || a.is_number_float() != b.is_number_float())
        return false;
    // Compared item by item because the plain == at the end would apply its looser number rule
    // inside lists, making [1] equal to [1.0].
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of one object in the other proves that both have the
        // same keys; member order plays no part.
        if (a.size() != b.size())
            return false;
        for (const auto& [key, member] : a.items()) {
            const auto other = b.find(key);
            if (other == b.end() || !sameValue(member, *other))
                return false;
        }
        return true;
    }
    return a == b;
}

// A keyword that is absent or not a number sets no limit.
std::optional<double> numericKeyword(const Json& schema, const char* key)
{
    const auto found = schema.find(key);
    if (found == schema.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// Stricter than numericKeyword: a limit written as 2.0 is treated as absent.
std::optional<std::int64_t> integerKeyword(const Json& schema, const char* key)
{
    const auto found = schema.find(key);
    if (found == schema.end() || !isInteger(*found))
        return std::nullopt;
    return found->get<std::int64_t>();
}

// Minimum and maximum admit the bound itself, exclusiveMinimum does not: with a bound of 0, the
// value 0 passes "minimum" but fails "exclusiveMinimum".
void validateNumber(double value, const Json& schema, const std::string& path)
{
    if (const auto minimum = numericKeyword(schema, "minimum"); minimum && value < *minimum)
        fail(path + " is below the minimum");
    if (const auto maximum = numericKeyword(schema, "maximum"); maximum && value > *maximum)
        fail(path + " is above the maximum");
    if (const auto exclusive = numericKeyword(schema, "exclusiveMinimum"); exclusive && value <= *exclusive)
        fail(path + " must exceed the minimum");
}

void validateObject(const Json& value, const Json& schema, const std::string& path)
{
    // Stands in when the schema has no usable "properties", so every member is then unknown and
    // only an empty object passes. It is static so that the reference below can bind to it without
    // a copy.
    static const Json noProperties = Json::object();
    const auto propertiesFound = schema.find("properties");
    const Json& properties =
        propertiesFound != schema.end() && propertiesFound->is_object() ? *propertiesFound : noProperties;
    // Only presence counts here: a required member set to null is not missing, and its kind is
    // judged in the loop below.
    if (const auto required = schema.find("required"); required != schema.end() && required->is_array())
        for (const Json& name : *required)
            if (name.is_string() && !value.contains(name.get<std::string>()))
                fail("Missing " + path + "." + name.get<std::string>());
    for (const auto& [name, member] : value.items()) {
        const auto property = properties.find(name);
        if (property == properties.end())
            fail("Unknown " + path + "." + name);
        validate(member, *property, path + "." + name);
    }
}

void validateList(const Json& value, const Json& schema, const std::string& path)
{
    // Signed like the keywords, so the comparisons do not convert a negative limit to a huge
    // unsigned number.
    const auto count = static_cast<std::int64_t>(value.size());
    if (const auto minItems = integerKeyword(schema, "minItems"); minItems && count < *minItems)
        fail("Too few " + path);
    if (const auto maxItems = integerKeyword(schema, "maxItems"); maxItems && count > *maxItems)
        fail("Too many " + path);
    // Starting from "arguments", member "shots", item 2 and its member "duration" build the path
    // "arguments.shots[2].duration".
    if (const auto items = schema.find("items"); items != schema.end())
        for (std::size_t i = 0; i < value.size(); ++i)
            validate(value[i], *items, path + "[" + std::to_string(i) + "]");
}

std::optional<std::string> stringMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<double> numberMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

// An absent or non-string member gives nothing, but a string that does not parse throws, so a
// mistyped date cannot silently widen the search.
std::optional<double> dateMember(const Json& object, const char* key)
{
    const auto text = stringMember(object, key);
    if (!text)
        return std::nullopt;
    if (const auto seconds = parseInternetDateTime(*text, {.fractionalSeconds = true}))
        return seconds;
    fail("Dates must be ISO 8601 timestamps");
}

} // namespace

void validate(const Json& value, const Json& schema, const std::string& path)
{
    // A schema that is not an object, such as true, accepts any value.
    if (!schema.is_object())
        return;
    if (const auto type = schema.find("type"); type != schema.end() && type->is_string()) {
        const std::string word = type->get<std::string>();
        if (!hasType(value, word))
            fail(path + " must be " + word);
    }
    // Matches by sameValue, so a listed 1 does not admit 1.0. An empty list refuses every value.
    if (const auto choices = schema.find("enum"); choices != schema.end() && choices->is_array()) {
        bool listed = false;
        for (const Json& choice : *choices)
            listed = listed || sameValue(value, choice);
        if (!listed)
            fail("Unsupported " + path);
    }
    // The value's own kind picks the keywords, not the schema's "type": a "minimum" has no effect
    // on a string. Booleans and null have nothing more to check.
    if (value.is_string()) {
        if (const auto maxLength = integerKeyword(schema, "maxLength");
            maxLength && static_cast<std::int64_t>(graphemeCount(value.get_ref<const std::string&>())) > *maxLength)
            fail(path + " is too long");
    } else if (value.is_number()) {
        validateNumber(value.get<double>(), schema, path);
    } else if (value.is_object()) {
        validateObject(value, schema, path);
    } else if (value.is_array()) {
        validateList(value, schema, path);
    }
}

// Works in two passes: each field is read on its own, then the bounds are compared once all of
// them are known.
SearchFilters parseFilters(const Json* filters)
{
    SearchFilters result;
    if (!filters || !filters->is_object())
        return result;
    const Json& object = *filters;
    result.rootID = stringMember(object, "root_id");
    result.collectionID = stringMember(object, "collection_id");
    if (const auto favorites = object.find("favorites_only"); favorites != object.end() && favorites->is_boolean())
        result.favoritesOnly = favorites->get<bool>();
    result.directory = stringMember(object, "directory");
    result.codec = stringMember(object, "codec");
    result.fileType = stringMember(object, "file_type");
    result.orientation = stringMember(object, "orientation");
    result.status = stringMember(object, "status");
    result.minimumDuration = numberMember(object, "min_duration");
    result.maximumDuration = numberMember(object, "max_duration");
    // Only an integer is taken here: 1920.0 leaves the field absent, although the durations above
    // accept both forms.
    if (const auto edge = object.find("min_long_edge"); edge != object.end() && isInteger(*edge))
        result.minimumLongEdge = edge->get<std::int64_t>();
    result.dateFrom = dateMember(object, "date_from");
    result.dateTo = dateMember(object, "date_to");

    // Tested before the order of the bounds, so a minimum of -2 with a maximum of -5 is reported
    // as negative.
    if ((result.minimumDuration && *result.minimumDuration < 0) || (result.maximumDuration && *result.maximumDuration < 0))
        fail("Duration cannot be negative");
    // Needs both bounds; one alone leaves the other side open. Equal bounds pass, so 5 to 5 asks
    // for exactly that duration.
    if (result.minimumDuration && result.maximumDuration && *result.minimumDuration > *result.maximumDuration)
        fail("Minimum duration exceeds maximum");
    // The dates are compared as parsed seconds, not as text, and equal ones pass.
    if (result.dateFrom && result.dateTo && *result.dateFrom > *result.dateTo)
        fail("Start date exceeds end date");
    return result;
}

} // namespace quorv::QuorvMCP
