// The release configuration decoder over any text; a configuration that decodes encodes to
// a text that decodes to the same configuration, and its URLs go through the HTTPS rule.
#include "FuzzInput.h"

#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Updates/ReleaseConfiguration.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using quorv::ReleaseConfiguration;
    ReleaseConfiguration configuration;
    try {
        configuration = ReleaseConfiguration::decode(quorv::fuzz::text(data, size));
    } catch (const nlohmann::json::exception&) {
        return 0;
    } catch (const quorv::CodingError&) {
        return 0;
    }
    const ReleaseConfiguration again = ReleaseConfiguration::decode(configuration.encode());
    if (again.publisher != configuration.publisher || again.updateManifestURL != configuration.updateManifestURL
        || again.downloadURL != configuration.downloadURL || again.supportURL != configuration.supportURL)
        std::abort();
    ReleaseConfiguration::isPublicHTTPS(configuration.updateManifestURL);
    ReleaseConfiguration::isPublicHTTPS(configuration.downloadURL);
    ReleaseConfiguration::isPublicHTTPS(configuration.supportURL);
    return 0;
}
