// The fingerprint under which an agent's idempotency key remembers its proposal: SHA-256 of
// the compact JSON {"shots":[...],"title":...} with every object's keys sorted, as 64
// lower-case hex digits. Fingerprints stored under keys are compared byte for byte, so the
// JSON form must never change.
#pragma once

#include "QuorvCore/Records/ProposedShot.h"
#include "QuorvCore/Support/SHA256.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorv {

// The JSON text fingerprinted: the cleaned title and the shots in proposal order with their
// full notes. Throws CodingError for a non-finite number, nlohmann's type_error for invalid
// UTF-8.
std::string proposalJSON(std::string_view cleanedTitle, const std::vector<ProposedShot>& shots);

std::string proposalFingerprint(std::string_view cleanedTitle, const std::vector<ProposedShot>& shots);

} // namespace quorv
