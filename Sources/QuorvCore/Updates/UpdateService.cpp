/*
 * Carries out an update check from request to verdict. check makes sure the configuration is
 * usable, sends one request through the transport, and tests the response's status, origin and
 * size before decoding the body. The manifest is then validated and its versions compared with the
 * running ones. Each stage relies on the one before it, so the order has to stay.
 */
#include "QuorvCore/Updates/UpdateService.h"

#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Updates/CurlUpdateTransport.h"
#include "QuorvCore/Updates/Internal/CurlHandles.h"
#include "QuorvCore/Updates/ReleaseVersion.h"
#include "QuorvCore/Updates/UpdateFailure.h"

#include <nlohmann/json.hpp>

namespace quorv {

namespace {

// The URL as libcurl writes it back, the form in which it reports a response's final URL
// ("https://host" comes back as "https://host/"); nothing when it does not parse.
std::optional<std::string> normalisedURL(const std::string& text)
{
    initialiseCurl();
    const CurlURL url(curl_url());
    char* written = nullptr;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK
        || curl_url_get(url.get(), CURLUPART_URL, &written, 0) != CURLUE_OK)
        return std::nullopt;
    // curl_url_get allocates the string, and the caller must release it with curl_free; the handle
    // does so after the copy is made.
    const CurlString owned(written);
    return std::string(owned.get());
}

bool comesFrom(const UpdateResponse& response, const std::string& manifestURL)
{
    if (!response.finalURL)
        return false;
    const auto expected = normalisedURL(manifestURL);
    return expected && expected == normalisedURL(*response.finalURL);
}

} // namespace

UpdateService::UpdateService(ReleaseConfiguration configuration, UpdateTransport transport,
                             std::chrono::milliseconds requestTimeout)
    : configuration_(std::move(configuration)),
      transport_(transport ? std::move(transport) : UpdateTransport(CurlUpdateTransport())),
      requestTimeout_(requestTimeout)
{
}

UpdateResult UpdateService::check(std::string_view currentVersion, std::int64_t currentBuild,
                                  std::string_view systemVersion, std::stop_token token) const
{
    if (!configuration_.isConfigured())
        throw UpdateFailure(UpdateFailure::Code::notConfigured);
    // Holds a value because isConfigured has passed; the same goes for downloadURL further down.
    const std::string& manifestURL = *configuration_.updateManifestURL;

    const UpdateRequest request{manifestURL, requestTimeout_, {{"Accept", "application/json"}, {"User-Agent", kUserAgent}}};
    const UpdateResponse response = transport_(request, std::move(token));

    if (response.status != 200 || !comesFrom(response, manifestURL))
        throw UpdateFailure(UpdateFailure::Code::serverRejected);
    // Repeated here because a transport need not enforce the limit; a body of exactly 1,048,576
    // bytes is still accepted.
    if (response.body.size() > kMaximumManifestBytes)
        throw UpdateFailure(UpdateFailure::Code::invalidManifest);

    ReleaseManifest manifest;
    try {
        manifest = ReleaseManifest::decode(response.body);
    } catch (const CodingError&) {
        throw UpdateFailure(UpdateFailure::Code::invalidManifest);
    } catch (const nlohmann::json::exception&) {
        throw UpdateFailure(UpdateFailure::Code::invalidManifest);
    }
    manifest.validate(*configuration_.downloadURL);

    // All four versions are parsed before any is compared, so a malformed one fails the check even
    // when the release would turn out not to be newer.
    const ReleaseVersion release = ReleaseVersion::parse(manifest.version);
    const ReleaseVersion current = ReleaseVersion::parse(currentVersion);
    const ReleaseVersion minimumSystem = ReleaseVersion::parse(manifest.minimumMacOS);
    const ReleaseVersion system = ReleaseVersion::parse(systemVersion);

    // The build number only breaks a tie: 1.4.0 build 42 is newer than 1.4.0 build 41, but 1.3.9
    // build 50 is not newer than 1.4.0 build 1.
    const bool newer = release > current || (release == current && manifest.build > currentBuild);
    if (!newer)
        return UpdateResult::current();
    // Asked only about a newer release, so an old one with a high system requirement still reports
    // current.
    if (system < minimumSystem)
        return UpdateResult::requiresNewerMacOS(std::move(manifest));
    return UpdateResult::available(std::move(manifest));
}

} // namespace quorv
