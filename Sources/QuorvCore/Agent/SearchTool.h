// search_library: one page of a metadata or visual search, read between two looks at the
// catalogue's change counter so that a page never mixes two states of the library.
//
//   1. counter G; a given "generation" other than G fails with catalogue_changed first
//   2. query (at most 2000 characters) and mode ("metadata" or "visual")
//   3. filters, then limit 1…100 and offset 0…1,000,000
//   4. limit + 1 hits asked for, the extra one dropped; records in the short form
//   5. total from the visual clip count or the metadata count; counter read again
#pragma once

#include "QuorvCore/Agent/MCPHandlers.h"

#include <nlohmann/json_fwd.hpp>

#include <stop_token>

namespace quorv {

class RetrievalService;

namespace QuorvMCP {

// Throws LibraryWorkError catalogueChanged, MCPError invalidParams with the fixed detail
// texts, VisualError, content errors of the records and the catalogue's errors.
ToolOutput searchLibrary(RetrievalService& retrieval, const nlohmann::json& arguments, std::stop_token stop);

} // namespace QuorvMCP
} // namespace quorv
