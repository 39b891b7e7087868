// The forms of tool results. A result carries its value twice: as pretty-printed JSON text
// with sorted keys and "/" written "\/" (at most 2 MiB) and as structured content, followed
// by any JPEG image blocks. A failed call becomes an error result whose one text block is
// {"code", "message", "recovery"} and which carries no structured content: MCP clients
// validate structured content against the tool's output schema even on errors and would
// throw instead of showing the error.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

namespace quorv::QuorvMCP {

inline constexpr std::size_t kMaxResultTextBytes = 2'097'152;

// The value as pretty-printed JSON text, keys sorted. Names that are not UTF-8 (file and
// folder names are bytes) are written with U+FFFD, here and in the structured content.
// Throws JSONEncodingError for a non-finite number.
std::string json(const nlohmann::json& value);

// A successful tool result {content, structuredContent, isError: false}; `jpegImages` are
// raw JPEG bytes. Throws LibraryWorkError responseTooLarge when the text exceeds 2 MiB.
nlohmann::json response(const nlohmann::json& value, const std::vector<std::string>& jpegImages = {});

// The stable agent code of a failure ("unknown_clip", "busy", … ; "invalid_request" for
// every error without one of its own).
std::string errorCode(const std::exception& error);

// The error result of a failed call: code from errorCode, message = recovery = what().
nlohmann::json errorResponse(const std::exception& error);

} // namespace quorv::QuorvMCP
