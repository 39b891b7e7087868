// Identifiers of roots, clips, stills, scans, collections, shotlists, shots and jobs.
#pragma once

#include <string>

namespace quorv {

// A new random UUID in its upper-case text form ("1B4E28BA-2FA1-11D2-883F-0016D3CCA427").
std::string makeUUID();

} // namespace quorv
