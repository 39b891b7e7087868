// The release manifest decoder and its rules over any text; a manifest that decodes encodes
// to a text that decodes to the same manifest.
#include "FuzzInput.h"

#include "QuorvCore/Support/CodingError.h"
#include "QuorvCore/Updates/ReleaseManifest.h"
#include "QuorvCore/Updates/UpdateFailure.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace {

bool same(const quorv::ReleaseManifest& a, const quorv::ReleaseManifest& b)
{
    return a.version == b.version && a.build == b.build && a.minimumMacOS == b.minimumMacOS
        && a.downloadURL == b.downloadURL && a.sha256 == b.sha256 && a.notes == b.notes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quorv::ReleaseManifest manifest;
    try {
        manifest = quorv::ReleaseManifest::decode(quorv::fuzz::text(data, size));
    } catch (const nlohmann::json::exception&) {
        return 0;
    } catch (const quorv::CodingError&) {
        return 0;
    }
    if (!same(quorv::ReleaseManifest::decode(manifest.encode()), manifest))
        std::abort();
    try {
        manifest.validate("https://downloads.example.com/quorvane/Quorvane.tar.gz");
    } catch (const quorv::UpdateFailure&) {
    }
    return 0;
}
