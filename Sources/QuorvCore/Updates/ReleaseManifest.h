// The release manifest fetched on each update check: it describes the newest release.
//
//   { "version": "1.4.0",          string, three decimal parts
//     "build": 42,                 integer, at least 1
//     "minimumMacOS": "2.36.0",    string, three parts: here the oldest supported glibc
//     "downloadURL": "https://…",  public HTTPS, same host and port as the configured download URL
//     "sha256": "…",               64 lower-case hexadecimal digits (form only; never compared)
//     "notes": "…" }               at most 16,000 grapheme clusters, may be empty
//
// All six keys are required; other keys are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorv {

struct ReleaseManifest {
    std::string version;
    std::int64_t build = 0;
    std::string minimumMacOS;
    std::string downloadURL;
    std::string sha256;
    std::string notes;

    static constexpr std::size_t kMaximumNotesLength = 16'000; // grapheme clusters

    // Decodes the document: every key present with its JSON type and the download URL
    // parsing as a URL; applies no other rule. Throws nlohmann::json::parse_error for text
    // that is not JSON and CodingError for a missing, null or mistyped key.
    static ReleaseManifest decode(std::string_view json);

    // Compact JSON with the keys in field order.
    std::string encode() const;

    // Applies the manifest rules in order (build, download URL, its host, its port, the
    // digest's length, its digits, the notes' length) against the configured download URL.
    // Throws UpdateFailure(invalidManifest) at the first rule broken. Versions are left to
    // the check, which parses them together with the running versions.
    void validate(std::string_view configuredDownloadURL) const;

    friend bool operator==(const ReleaseManifest&, const ReleaseManifest&) = default;
};

} // namespace quorv
