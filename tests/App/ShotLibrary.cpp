/*
 * Builds one library on first use, by a constructor or by clipID, and gives each ShotLibrary a
 * copy of its storage. Clip IDs are therefore the same in all copies. The footage is not copied,
 * so tests must leave its files alone.
 */
#include "ShotLibrary.h"

#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <memory>

namespace quorv::test {

namespace {

GeneratedLibrary& prepared()
{
    static const std::unique_ptr<GeneratedLibrary> library = [] {
        auto made = std::make_unique<GeneratedLibrary>();
        made->addFile(testPatternClip(3.0, 96, 54, "beach.mov"), "Trips/beach.mov");
        made->addFile(testPatternClip(2.0, 80, 45, "final.mov"), "clip.final.mov");
        made->addFile(testPatternClip(10.0, 64, 36, "ten.mp4"), "ten.mp4");
        made->addFile(testPatternClip(60.0, 64, 36, "sixty.mp4"), "sixty.mp4");
        made->addFile(testPatternClip(2.0, 64, 36, "two.mp4"), "two.mp4");
        made->scan();
        made->prepare();
        // Added after prepare(), so the second scan lists the clip but leaves it unprepared.
        made->addFile(testPatternClip(1.0, 48, 32, "later.mp4"), "later.mp4");
        made->scan();
        return made;
    }();
    return *library;
}

} // namespace

ShotLibrary::ShotLibrary() : storage_(dir_ / "Storage")
{
    std::filesystem::copy(prepared().storage(), storage_, std::filesystem::copy_options::recursive);
}

std::string ShotLibrary::clipID(const std::string& relativePath)
{
    return prepared().clipID(relativePath);
}

} // namespace quorv::test
