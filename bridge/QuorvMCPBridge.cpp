/*
 * run() takes lines until the input ends or the output fails, and relay() carries each one through
 * parsing, the POST and the reply. The parsed message serves to find its id and method, while the
 * endpoint receives the line as it was read. The state kept between messages is the protocol
 * version, which the reply to an initialize message can replace for later posts.
 */
#include "bridge/QuorvMCPBridge.h"

#include "bridge/JSONContainer.h"

#include "QuorvCore/Support/JSONWriter.h"

#include <algorithm>
#include <exception>

namespace quorv {

namespace {

constexpr int kParseError = -32700;
constexpr int kServerError = -32000;
constexpr int kInternalError = -32603;

constexpr const char* kInvalidRequestMessage = "Invalid MCP request.";
constexpr const char* kUnreachableMessage = "Keep Quorvane open with its MCP server enabled on this computer.";
constexpr const char* kRejectedMessage =
    "The app's local MCP server rejected this request. Check its server status and URL.";
constexpr const char* kInvalidResponseMessage = "The app returned an invalid MCP response.";

// The version travels in a request header: text that could end the header line early or
// smuggle another one in is not taken.
bool isHeaderSafe(const std::string& text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Without the cast, a byte such as 0xC3 would be negative where char is signed and would
        // count as a control character.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

} // namespace

QuorvMCPBridge::QuorvMCPBridge(EndpointClient& endpoint, LineWriter& output)
    : endpoint_(endpoint)
    , output_(output)
{
}

void QuorvMCPBridge::run(LineReader& input)
{
    while (!output_.failed()) {
        const auto line = input.next();
        if (!line)
            return;
        // An empty line matches neither branch and is skipped without an answer.
        if (line->tooLong)
            emitError(nullptr, kParseError, kInvalidRequestMessage);
        else if (!line->text.empty())
            relay(line->text);
    }
}

void QuorvMCPBridge::relay(const std::string& line)
{
    const auto message = parseJSONContainer(line);
    if (!message || !message->is_object()) {
        emitError(nullptr, kParseError, kInvalidRequestMessage);
        return;
    }
    const auto idMember = message->find("id");
    // Only the presence of the member counts, so a message with "id": null is still answered.
    const bool isRequest = idMember != message->end();

    // Posting comes before the isRequest test so that notifications reach the endpoint too; their
    // outcome is then ignored.
    EndpointReply reply = endpoint_.post(line, protocolVersion_);
    if (!isRequest)
        return;
    switch (reply.outcome) {
    case EndpointReply::Outcome::noResponse:
        emitError(*idMember, kServerError, kUnreachableMessage);
        return;
    case EndpointReply::Outcome::rejected:
        emitError(*idMember, kServerError, kRejectedMessage);
        return;
    case EndpointReply::Outcome::accepted:
        break;
    }
    const auto parsed = parseJSONContainer(reply.body);
    if (!parsed) {
        emitError(*idMember, kInternalError, kInvalidResponseMessage);
        return;
    }
    adoptProtocolVersion(*message, *parsed);
    // Written from the parsed value, not the raw body, so a reply spread over several lines still
    // leaves as one.
    emit(*parsed);
}

// `message` must be an object, which relay() has checked; `reply` may be an array and is tested
// here. If any step of the lookup fails, the version in use stays as it is.
void QuorvMCPBridge::adoptProtocolVersion(const nlohmann::json& message, const nlohmann::json& reply)
{
    const auto method = message.find("method");
    if (method == message.end() || *method != "initialize" || !reply.is_object())
        return;
    const auto result = reply.find("result");
    if (result == reply.end() || !result->is_object())
        return;
    const auto version = result->find("protocolVersion");
    if (version != result->end() && version->is_string() && isHeaderSafe(version->get_ref<const std::string&>()))
        protocolVersion_ = version->get<std::string>();
}

void QuorvMCPBridge::emit(const nlohmann::json& value)
{
    std::string text;
    try {
        text = writeJSON(value);
    } catch (const std::exception&) {
        return; // a value that cannot be written drops its one line
    }
    output_.writeLine(std::move(text));
}

void QuorvMCPBridge::emitError(const nlohmann::json& id, int code, const char* message)
{
    // The nullptr passed for an unknown id becomes a JSON null. nlohmann::json turns a brace list
    // into an object when every element is a pair starting with a string, which gives the nested
    // error object.
    emit({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

} // namespace quorv
