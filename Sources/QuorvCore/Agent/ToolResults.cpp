/*
 * Wraps the outcome of a tool call as an MCP tool result. A value goes through response(), an
 * exception through errorResponse(), which takes its code from errorCode() and its text from
 * json().
 */
#include "QuorvCore/Agent/ToolResults.h"

#include "QuorvCore/Support/Base64.h"
#include "QuorvCore/Support/CodedError.h"
#include "QuorvCore/Support/JSONWriter.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "QuorvCore/Support/Unicode.h"
#include "QuorvCore/Support/ValidUTF8JSON.h"

namespace quorv::QuorvMCP {

std::string json(const nlohmann::json& value)
{
    return writeJSON(withValidUTF8(value), JSONLayout::pretty, JSONSlashes::escaped);
}

nlohmann::json response(const nlohmann::json& value, const std::vector<std::string>& jpegImages)
{
    // Repaired once and then used for both forms, so that the text and the structured content
    // agree.
    nlohmann::json valid = withValidUTF8(value);
    std::string text = writeJSON(valid, JSONLayout::pretty, JSONSlashes::escaped);
    // Only the text counts towards the limit, and exactly 2097152 bytes still pass. Testing before
    // the loop spares the Base64 work for a result that is refused.
    if (text.size() > kMaxResultTextBytes)
        throw LibraryWorkError(LibraryWorkError::Code::responseTooLarge);
    nlohmann::json content = nlohmann::json::array({{{"type", "text"}, {"text", std::move(text)}}});
    for (const std::string& jpeg : jpegImages)
        content.push_back({{"type", "image"}, {"data", base64Encode(jpeg)}, {"mimeType", "image/jpeg"}});
    return {{"content", std::move(content)}, {"structuredContent", std::move(valid)}, {"isError", false}};
}

std::string errorCode(const std::exception& error)
{
    // Casting the pointer gives null for an error of another type, where casting the reference
    // would throw.
    const auto* coded = dynamic_cast<const CodedError*>(&error);
    return std::string(coded ? coded->agentCode() : kInvalidRequestCode);
}

nlohmann::json errorResponse(const std::exception& error)
{
    const std::string message = makeValidUTF8(error.what());
    const nlohmann::json map = {{"code", errorCode(error)}, {"message", message}, {"recovery", message}};
    return {{"content", nlohmann::json::array({{{"type", "text"}, {"text", json(map)}}})}, {"isError", true}};
}

} // namespace quorv::QuorvMCP
