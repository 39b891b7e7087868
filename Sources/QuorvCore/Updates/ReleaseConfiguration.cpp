#include "QuorvCore/Updates/ReleaseConfiguration.h"

#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Support/FileContents.h"
#include "QuorvCore/Support/JsonFields.h"
#include "QuorvCore/Updates/ReleaseURL.h"

#include <nlohmann/json.hpp>


namespace quorv {

namespace {

std::optional<std::string> optionalURL(const nlohmann::json& document, const char* key)
{
    std::optional<std::string> text = optionalField<std::string>(document, key);
    // An absent URL skips the test and is returned as nothing; one that is present but malformed
    // fails the whole decode, with its key named in the error.
    if (text && !release_url::parses(*text))
        throw CodingError(CodingError::Code::wrongType, key);
    return text;
}

} // namespace

ReleaseConfiguration ReleaseConfiguration::load(const std::filesystem::path& file)
{
    return decode(readWholeFile(file));
}

ReleaseConfiguration ReleaseConfiguration::decode(std::string_view json)
{
    const nlohmann::json document = nlohmann::json::parse(json);
    return ReleaseConfiguration{requiredField<std::string>(document, "publisher"),
                                optionalURL(document, "updateManifestURL"), optionalURL(document, "downloadURL"),
                                optionalURL(document, "supportURL")};
}

std::string ReleaseConfiguration::encode() const
{
    nlohmann::ordered_json document;
    document["publisher"] = publisher;
    // Writing the key only when a value is held keeps an absent URL absent when the text is
    // decoded again.
    if (updateManifestURL)
        document["updateManifestURL"] = *updateManifestURL;
    if (downloadURL)
        document["downloadURL"] = *downloadURL;
    if (supportURL)
        document["supportURL"] = *supportURL;
    return document.dump();
}

bool ReleaseConfiguration::isPublicHTTPS(const std::optional<std::string>& url)
{
    return release_url::isPublicHTTPS(url);
}

bool ReleaseConfiguration::isConfigured() const
{
    // The support URL has no say here.
    return isPublicHTTPS(updateManifestURL) && isPublicHTTPS(downloadURL);
}

} // namespace quorv
