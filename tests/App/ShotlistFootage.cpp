/*
 * Builds the shotlist tests' library at the first call, inside a function-local static, and
 * answers clip ids from that one instance, so asking for an id builds it too.
 */
#include "ShotlistFootage.h"

#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <memory>

namespace quorv::test {

GeneratedLibrary& shotlistFootage()
{
    static const std::unique_ptr<GeneratedLibrary> library = [] {
        auto made = std::make_unique<GeneratedLibrary>();
        made->addFile(testPatternClip(2.5, 96, 54, "beach-2.5.mov"), "Beach_02.mov");
        made->addFile(testPatternClip(1.0, 64, 36, "one.mov"), "A001.mov");
        made->addFile(testPatternClip(1.0, 64, 36, "one.mov"), kCafeNFD);
        made->addFile(testPatternClip(10.0, 64, 36, "ten.mp4"), "Ten.mp4");
        made->addFile(testPatternClip(1.0, 64, 36, "one.mp4"), "Diary.mp4");
        made->scan();
        made->prepare();
        made->catalogue().setClipNotes(made->clipID("Diary.mp4"), "BEACH day");
        // Added after prepare(), so the second scan lists it while nothing prepares it; moved
        // above that call, it would become ready like the others.
        made->addFile(testPatternClip(1.0, 48, 32, "unread.mp4"), "Unread.mp4");
        made->scan();
        return made;
    }();
    return *library;
}

std::string shotlistClip(const std::string& relativePath)
{
    return shotlistFootage().clipID(relativePath);
}

} // namespace quorv::test
