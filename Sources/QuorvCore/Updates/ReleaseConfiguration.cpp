#include "QuorvCore/Updates/ReleaseConfiguration.h"

#include "QuorvCore/Updates/ReleaseDocumentError.h"
#include "QuorvCore/Updates/ReleaseURL.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quorv {

namespace {

ReleaseDocumentError undecodable(const std::string& why)
{
    return ReleaseDocumentError(ReleaseDocumentError::Code::undecodable,
                                "The release configuration could not be decoded: " + why);
}

std::optional<std::string> optionalURL(const nlohmann::json& document, const char* key)
{
    const auto found = document.find(key);
    if (found == document.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw undecodable(std::string("\"") + key + "\" is not a string.");
    const std::string text = found->get<std::string>();
    if (!release_url::parses(text))
        throw undecodable(std::string("\"") + key + "\" is not a URL.");
    return text;
}

} // namespace

ReleaseConfiguration ReleaseConfiguration::load(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        throw ReleaseDocumentError(ReleaseDocumentError::Code::unreadable,
                                   "The release configuration could not be read: " + file.string() + ": "
                                       + std::strerror(errno));
    std::ostringstream contents;
    contents << stream.rdbuf();
    return decode(contents.str());
}

ReleaseConfiguration ReleaseConfiguration::decode(std::string_view json)
{
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        throw undecodable("it is not a JSON object.");
    const auto publisher = document.find("publisher");
    if (publisher == document.end() || !publisher->is_string())
        throw undecodable("\"publisher\" is missing or not a string.");
    return ReleaseConfiguration{publisher->get<std::string>(), optionalURL(document, "updateManifestURL"),
                                optionalURL(document, "downloadURL"), optionalURL(document, "supportURL")};
}

std::string ReleaseConfiguration::encode() const
{
    nlohmann::ordered_json document;
    document["publisher"] = publisher;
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
    return isPublicHTTPS(updateManifestURL) && isPublicHTTPS(downloadURL);
}

} // namespace quorv
