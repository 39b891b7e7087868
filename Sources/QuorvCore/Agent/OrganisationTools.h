// The organisation tools: list_collections, list_shotlists, get_shotlist and
// create_shotlist. Only create_shotlist writes, in the one write of the catalogue's proposal
// save, which returns the shotlist saved first when the same key and proposal come again.
#pragma once

#include "QuorvCore/Agent/MCPHandlers.h"

#include <nlohmann/json_fwd.hpp>

namespace quorv {

class Catalogue;

namespace QuorvMCP {

// {"items": every collection}.
ToolOutput listCollections(const Catalogue& catalogue);
// {"items": every shotlist}.
ToolOutput listShotlists(const Catalogue& catalogue);
// The shotlist named by "shotlist_id" with its shots; "Unknown shotlist_id" otherwise.
ToolOutput shotlist(const Catalogue& catalogue, const nlohmann::json& arguments);
// Saves "shots" under "title" and "idempotency_key"; {"shotlist_id", "open_url"}.
ToolOutput createShotlist(Catalogue& catalogue, const nlohmann::json& arguments);

} // namespace QuorvMCP
} // namespace quorv
