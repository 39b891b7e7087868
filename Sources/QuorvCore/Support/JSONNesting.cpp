#include "QuorvCore/Support/JSONNesting.h"

namespace quorv {

namespace {

struct NestedTooDeep {};

} // namespace

std::optional<nlohmann::json> parseNestingLimitedJSON(std::string_view text)
{
    using Event = nlohmann::json::parse_event_t;
    // The callback sees each container's depth (0 for the outermost) before its members.
    const auto limitNesting = [](int depth, Event event, nlohmann::json&) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxJSONNesting)
            throw NestedTooDeep{};
        return true;
    };
    try {
        return nlohmann::json::parse(text.begin(), text.end(), limitNesting);
    } catch (const nlohmann::json::exception&) {
        // parse_error, and out_of_range for a number beyond a double's range
        return std::nullopt;
    } catch (const NestedTooDeep&) {
        return std::nullopt;
    }
}

} // namespace quorv
