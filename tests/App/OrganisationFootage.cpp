/*
 * Builds the shared organisation library on first use, from one short generated clip added under
 * ten paths.
 */
#include "OrganisationFootage.h"

#include "TestSupport/Fixtures.h"

#include <memory>

namespace quorv::test {

std::vector<std::string> organisationClipPaths()
{
    std::vector<std::string> paths{"Trips/beach.mov"};
    // Numbers are padded to two digits: 2 gives "clip02.mp4" and 10 gives "clip10.mp4".
    for (int number = 2; number <= 10; ++number)
        paths.push_back((number < 10 ? "clip0" : "clip") + std::to_string(number) + ".mp4");
    return paths;
}

GeneratedLibrary& organisationFootage()
{
    // The static is initialised once, so later calls return the same library without generating it
    // again.
    static const std::unique_ptr<GeneratedLibrary> library = [] {
        auto made = std::make_unique<GeneratedLibrary>();
        const std::filesystem::path clip = testPatternClip(1.2, 160, 90, "organisation.mp4");
        for (const std::string& path : organisationClipPaths())
            made->addFile(clip, path);
        made->scan();
        made->prepare();
        return made;
    }();
    return *library;
}

} // namespace quorv::test
