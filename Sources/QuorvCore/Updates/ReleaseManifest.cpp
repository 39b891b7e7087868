/*
 * Reads, writes and checks the manifest of a release. decode settles the document's shape and
 * validate its values, so a decoded manifest is not to be relied on until validate has returned.
 * The two report differently: decode throws CodingError or a JSON error, validate throws
 * UpdateFailure.
 */
#include "QuorvCore/Updates/ReleaseManifest.h"

#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Support/JsonFields.h"
#include "QuorvCore/Support/Unicode.h"
#include "QuorvCore/Updates/ReleaseURL.h"
#include "QuorvCore/Updates/UpdateFailure.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quorv {

namespace {

constexpr std::size_t kDigestLength = 64;

bool isLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

} // namespace

ReleaseManifest ReleaseManifest::decode(std::string_view json)
{
    const nlohmann::json document = nlohmann::json::parse(json);
    ReleaseManifest manifest{requiredField<std::string>(document, "version"),
                             requiredField<std::int64_t>(document, "build"),
                             requiredField<std::string>(document, "minimumMacOS"),
                             requiredField<std::string>(document, "downloadURL"),
                             requiredField<std::string>(document, "sha256"),
                             requiredField<std::string>(document, "notes")};
    // Only the form is tested here; scheme, host and port are compared in validate, which has the
    // configured URL to hand.
    if (!release_url::parses(manifest.downloadURL))
        throw CodingError(CodingError::Code::wrongType, "downloadURL");
    return manifest;
}

std::string ReleaseManifest::encode() const
{
    nlohmann::ordered_json document;
    document["version"] = version;
    document["build"] = build;
    document["minimumMacOS"] = minimumMacOS;
    document["downloadURL"] = downloadURL;
    document["sha256"] = sha256;
    document["notes"] = notes;
    return document.dump();
}

void ReleaseManifest::validate(std::string_view configuredDownloadURL) const
{
    // The chain stops at the first false term, so the notes, whose clusters take a walk through
    // the text, are counted last. Limits are inclusive: build 1 passes and 0 fails, 16,000
    // clusters pass and 16,001 fail. A digest of 64 characters with one "A" among them fails on
    // its digits.
    const bool valid = build >= 1 && release_url::isPublicHTTPS(downloadURL)
        && release_url::sameHostAndPort(downloadURL, configuredDownloadURL) && sha256.size() == kDigestLength
        && std::all_of(sha256.begin(), sha256.end(), isLowerHexDigit)
        && graphemeCount(notes) <= kMaximumNotesLength;
    if (!valid)
        throw UpdateFailure(UpdateFailure::Code::invalidManifest);
}

} // namespace quorv
