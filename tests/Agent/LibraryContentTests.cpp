// The clip tools over a library prepared from real generated video: the attached contact
// sheet and still are JPEG files that decode, and the records carry the real media facts.
#include "AgentServices.h"
#include "LibraryCalls.h"
#include "TestSupport/GeneratedLibrary.h"

#include "TestSupport/Fixtures.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <utility>

namespace quorv::test {
namespace {

// Width and height of a JPEG decoded in full; nothing when it does not decode.
std::optional<std::pair<int, int>> decodedSize(const std::string& jpeg)
{
    tjhandle handle = tjInitDecompress();
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    std::optional<std::pair<int, int>> size;
    if (tjDecompressHeader3(handle, bytes, jpeg.size(), &width, &height, &subsampling, &colourspace) == 0) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
        if (tjDecompress2(handle, bytes, jpeg.size(), pixels.data(), width, 0, height, TJPF_RGB, 0) == 0)
            size = std::pair(width, height);
    }
    tjDestroy(handle);
    return size;
}

TEST(LibraryContent, ToolsAttachDecodableStillsOfPreparedClips)
{
    GeneratedLibrary library;
    library.addFile(testPatternClip(2.0, 320, 180, "pattern.mp4"), "Day 1/harbour.mp4");
    library.scan();
    library.prepare();
    AgentServices services(library.catalogue(), library.modelFolder());
    const MCPHandlers& handlers = services.handlers;
    const std::string clipID = library.clipID("Day 1/harbour.mp4");

    const nlohmann::json sheet = callTool(handlers, "get_contact_sheet", {{"clip_id", clipID}});
    ASSERT_EQ(outcome(sheet), "ok");
    const nlohmann::json& record = sheet["structuredContent"];
    EXPECT_EQ(record["name"], "harbour");
    EXPECT_EQ(record["width"], 320);
    EXPECT_EQ(record["height"], 180);
    EXPECT_EQ(record["status"], "ready");
    EXPECT_NEAR(record["duration"].get<double>(), 2.0, 0.05);
    EXPECT_EQ(record["frames"].size(), 12u);
    EXPECT_TRUE(record.contains("metadata"));
    ASSERT_EQ(sheet["content"].size(), 2u);
    EXPECT_TRUE(decodedSize(base64Decoded(sheet["content"][1]["data"])).has_value());

    const nlohmann::json frame = callTool(handlers, "get_frame", {{"clip_id", clipID}, {"seconds", 1.0}});
    ASSERT_EQ(outcome(frame), "ok");
    const double actual = frame["structuredContent"]["bestMatch"]["seconds"];
    EXPECT_NEAR(actual, 1.0, 2.0 / 12);
    EXPECT_EQ(decodedSize(base64Decoded(frame["content"][1]["data"])), std::pair(320, 180));
}

} // namespace
} // namespace quorv::test
