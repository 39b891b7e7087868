#include "QuorvCore/Updates/ReleaseManifest.h"

#include "QuorvCore/Support/Unicode.h"
#include "QuorvCore/Updates/ReleaseDocumentError.h"
#include "QuorvCore/Updates/ReleaseURL.h"
#include "QuorvCore/Updates/UpdateFailure.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace quorv {

namespace {

constexpr std::size_t kDigestLength = 64;

ReleaseDocumentError undecodable(const std::string& why)
{
    return ReleaseDocumentError(ReleaseDocumentError::Code::undecodable,
                                "The release manifest could not be decoded: " + why);
}

const nlohmann::json& member(const nlohmann::json& document, const char* key)
{
    const auto found = document.find(key);
    if (found == document.end())
        throw undecodable(std::string("\"") + key + "\" is missing.");
    return *found;
}

std::string stringMember(const nlohmann::json& document, const char* key)
{
    const nlohmann::json& value = member(document, key);
    if (!value.is_string())
        throw undecodable(std::string("\"") + key + "\" is not a string.");
    return value.get<std::string>();
}

std::int64_t integerMember(const nlohmann::json& document, const char* key)
{
    const nlohmann::json& value = member(document, key);
    const bool fits = value.is_number_integer()
        && (!value.is_number_unsigned()
            || value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()));
    if (!fits)
        throw undecodable(std::string("\"") + key + "\" is not a 64-bit integer.");
    return value.get<std::int64_t>();
}

bool isLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

} // namespace

ReleaseManifest ReleaseManifest::decode(std::string_view json)
{
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        throw undecodable("it is not a JSON object.");
    ReleaseManifest manifest{stringMember(document, "version"), integerMember(document, "build"),
                             stringMember(document, "minimumMacOS"), stringMember(document, "downloadURL"),
                             stringMember(document, "sha256"), stringMember(document, "notes")};
    if (!release_url::parses(manifest.downloadURL))
        throw undecodable("\"downloadURL\" is not a URL.");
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
    const bool valid = build >= 1 && release_url::isPublicHTTPS(downloadURL)
        && release_url::sameHostAndPort(downloadURL, configuredDownloadURL) && sha256.size() == kDigestLength
        && std::all_of(sha256.begin(), sha256.end(), isLowerHexDigit)
        && graphemeCount(notes) <= kMaximumNotesLength;
    if (!valid)
        throw UpdateFailure(UpdateFailure::Code::invalidManifest);
}

} // namespace quorv
