/*
 * Builds one scanned and prepared library on first use and gives each LibraryCopy its own
 * recursive copy of the storage folder. The static look-ups answer from that shared original, even
 * for a copy made from another library.
 */
#include "LibraryCopy.h"

#include "TestSupport/Fixtures.h"
#include "TestSupport/GeneratedLibrary.h"

#include <memory>

namespace quorv::test {

namespace {

GeneratedLibrary& prepared()
{
    // Built once, at the first call, and kept until the program exits, so the references handed
    // out stay valid.
    static const std::unique_ptr<GeneratedLibrary> library = [] {
        auto made = std::make_unique<GeneratedLibrary>();
        made->addFile(testPatternClip(2.0, 160, 90, "a.mp4"), "a.mp4");
        made->addFile(testPatternClip(1.5, 160, 90, "b.mp4"), "b.mp4");
        made->addFile(testPatternClip(1.0, 160, 90, "c.mp4"), "folder/c.mp4");
        made->scan();
        made->prepare();
        return made;
    }();
    return *library;
}

} // namespace

LibraryCopy::LibraryCopy() : LibraryCopy(prepared()) {}

// storage_ is derived from dir_, which therefore has to be declared before it.
LibraryCopy::LibraryCopy(const GeneratedLibrary& prepared) : storage_(dir_ / "Storage")
{
    std::filesystem::copy(prepared.storage(), storage_, std::filesystem::copy_options::recursive);
}

const std::filesystem::path& LibraryCopy::footage()
{
    return prepared().footage();
}

const std::filesystem::path& LibraryCopy::modelFolder()
{
    return prepared().modelFolder();
}

std::string LibraryCopy::clipID(const std::string& relativePath)
{
    return prepared().clipID(relativePath);
}

} // namespace quorv::test
