/*
 * Builds the generated library on the first call, from one-second test patterns and one truncated
 * copy, then scans and prepares it before handing it out. Later calls return the same object, so
 * its root and clip ids hold for the whole program.
 */
#include "WindowFootage.h"

#include "TestSupport/Fixtures.h"
#include "TestSupport/TempDir.h"

#include <filesystem>
#include <memory>

namespace quorv::test {

namespace {

// A clip whose file ends half-way: no decoder reads it.
std::filesystem::path brokenClip(const TempDir& folder)
{
    const std::filesystem::path whole = testPatternClip(2.0, 160, 90, "broken-source.mp4");
    const std::filesystem::path broken = folder / "Broken.mp4";
    std::filesystem::copy_file(whole, broken, std::filesystem::copy_options::overwrite_existing);
    // The cut falls on the copy; the clip that testPatternClip returned keeps its full length.
    std::filesystem::resize_file(broken, 600);
    return broken;
}

} // namespace

GeneratedLibrary& windowFootage()
{
    static const std::unique_ptr<GeneratedLibrary> library = [] {
        auto made = std::make_unique<GeneratedLibrary>();
        const TempDir scratch;
        made->addFile(testPatternClip(1.0, 160, 90, "Harbour.mov"), "Harbour.mov");
        made->addFile(testPatternClip(1.0, 90, 160, "portrait.mp4"), "A/Portrait.mp4");
        made->addFile(testPatternClip(1.0, 160, 90, "a.b.mov"), "A/B/a.b.mov");
        made->addFile(testPatternClip(1.0, 160, 90, "deep.mp4"), "A/B/C/D/E/F/Deep.mp4");
        made->addFile(brokenClip(scratch), "Broken.mp4");
        // Scanning comes first, because preparation works on the clips that the scan has found.
        made->scan();
        made->prepare();
        return made;
    }();
    return *library;
}

} // namespace quorv::test
