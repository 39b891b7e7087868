/*
 * Converts the preparation summary to and from a JSON object; the key strings must stay the same
 * in both functions, or written summaries can no longer be read.
 */
#include "QuorvCore/Records/CataloguePreparation.h"

#include "QuorvCore/Support/JsonFields.h"

#include <utility>

namespace quorv {

void to_json(nlohmann::json& json, const CataloguePreparation& preparation)
{
    // Built apart and moved in at the end, replacing whatever json held before.
    nlohmann::json object;
    object["scanning"] = preparation.scanning;
    object["pending"] = preparation.pending;
    object["running"] = preparation.running;
    object["failed"] = preparation.failed;
    object["incompleteSources"] = preparation.incompleteSources;
    json = std::move(object);
}

void from_json(const nlohmann::json& json, CataloguePreparation& preparation)
{
    // Fields are filled in turn, so a throw leaves the earlier ones already overwritten.
    preparation.scanning = requiredField<bool>(json, "scanning");
    preparation.pending = requiredField<std::int64_t>(json, "pending");
    preparation.running = requiredField<std::int64_t>(json, "running");
    preparation.failed = requiredField<std::int64_t>(json, "failed");
    preparation.incompleteSources = requiredField<std::vector<std::string>>(json, "incompleteSources");
}

} // namespace quorv
