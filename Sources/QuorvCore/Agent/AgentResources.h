// resources/list and resources/read. Only the statistics are listed; the clip and job
// addresses are handed out inside records and read on demand:
//
//   quorv://library/stats                    statistics JSON (compared as plain text)
//   quorv://clip/<id>/metadata               detailed clip record JSON
//   quorv://clip/<id>/contact-sheet          JPEG beside the clip's first still
//   quorv://clip/<id>/frame/<still id>       JPEG of one overview still
//   quorv://job/<id>/frame/<still id>        JPEG of one still of a range job
//
// Paths are percent-decoded and cut at "/" with empty pieces dropped. Refusals are
// JSON-RPC errors, never error results: the address forms are invalid params, a content
// error is invalid request "<code>: <description>", anything else an internal error.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stop_token>
#include <string>

namespace quorv {

class Catalogue;
class LibraryJobs;

namespace QuorvMCP {

// {"resources": [the statistics resource]}.
nlohmann::json listResources();

// {"contents": [one content]} for {"uri": …}; the uri is echoed exactly as received.
// `modelFolder` is where the statistics look for the visual-search model files.
nlohmann::json readResource(const nlohmann::json& params, const Catalogue& catalogue, const LibraryJobs& jobs,
                            const std::filesystem::path& modelFolder);

} // namespace QuorvMCP
} // namespace quorv
