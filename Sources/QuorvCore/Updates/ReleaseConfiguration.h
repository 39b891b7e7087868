// The release configuration shipped in the resource folder as "ReleaseConfiguration.json":
// the publisher shown with update results and the two HTTPS locations an update check
// trusts (where the manifest is fetched, where downloads live).
//
//   { "publisher": "…",              required string
//     "updateManifestURL": "https://…", optional (missing or null: absent)
//     "downloadURL": "https://…",       optional
//     "supportURL": "https://…" }       optional, carried only
//
// Other keys are ignored. A missing or non-string publisher, or a URL string that does not
// parse, makes the whole document undecodable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorv {

struct ReleaseConfiguration {
    std::string publisher;
    std::optional<std::string> updateManifestURL;
    std::optional<std::string> downloadURL;
    std::optional<std::string> supportURL;

    // Reads and decodes the file. Throws std::system_error when it cannot be read, and the
    // errors of decode.
    static ReleaseConfiguration load(const std::filesystem::path& file);

    // Throws nlohmann::json::parse_error for text that is not JSON and CodingError for a
    // missing, null or mistyped publisher or a URL that does not parse.
    static ReleaseConfiguration decode(std::string_view json);

    // Compact JSON with the keys in field order; absent URLs are omitted.
    std::string encode() const;

    // The public HTTPS rule, applied to the URL text as written: present, scheme exactly
    // "https", a non-empty host, no user name, no password, no fragment.
    static bool isPublicHTTPS(const std::optional<std::string>& url);

    // Both the manifest URL and the download URL pass isPublicHTTPS.
    bool isConfigured() const;

    friend bool operator==(const ReleaseConfiguration&, const ReleaseConfiguration&) = default;
};

} // namespace quorv
