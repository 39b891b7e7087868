#include "bridge/JSONContainer.h"

namespace quorv {

namespace {

struct NestedTooDeep {};

} // namespace

std::optional<nlohmann::json> parseJSONContainer(std::string_view text)
{
    using Event = nlohmann::json::parse_event_t;
    // The callback sees each container's depth (0 for the top level) before its members.
    const auto limitNesting = [](int depth, Event event, nlohmann::json&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJSONNesting)
            throw NestedTooDeep{};
        return true;
    };
    try {
        nlohmann::json value = nlohmann::json::parse(text.begin(), text.end(), limitNesting);
        if (!value.is_object() && !value.is_array())
            return std::nullopt;
        return value;
    } catch (const nlohmann::json::exception&) {
        // parse_error, and out_of_range for a number beyond a double's range
        return std::nullopt;
    } catch (const NestedTooDeep&) {
        return std::nullopt;
    }
}

} // namespace quorv
