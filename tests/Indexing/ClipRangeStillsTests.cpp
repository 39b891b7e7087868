// Stills of a clip range over a real catalogue and real ffmpeg clips: the checks before any file
// is touched, the stills and sheet of a valid range, a source file changed while its stills
// are extracted, the busy source, and which range folders a completed inspection keeps.
#include "QuorvCore/Indexing/ClipRangeStills.h"

#include "FootageLibrary.h"
#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/HeldCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::ResultOf;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::testing::Throws;

// Error codes are read through lambdas: gmock's Property does not take noexcept members.
auto throwsLibrary(LibraryError::Code code)
{
    // Throws also fails on an exception of another type, so a match proves both the type and the
    // code.
    return Throws<LibraryError>(ResultOf([](const LibraryError& e) { return e.code(); }, code));
}

auto throwsContent(ContentAccessError::Code code)
{
    return Throws<ContentAccessError>(ResultOf([](const ContentAccessError& e) { return e.code(); }, code));
}

void appendBytes(const fs::path& file)
{
    // The temporary stream is closed at the end of the statement, so the eight added bytes are in
    // the file before the function returns and whatever compares the file next sees the new size.
    std::ofstream(file, std::ios::app | std::ios::binary) << "appended";
}

class ClipRangeStillsTest : public ::testing::Test {
protected:
    ClipRangeStillsTest()
    {
        // The file has to be in place before prepare() scans the folder. If no clip were found,
        // at(0) would throw and the test would fail here instead of running on an empty clip.
        library_.addFile(test::testPatternClip(2.0), "clip.mp4");
        clip_ = library_.prepare().at(0);
    }

    // The stills of one inspection are readable JPEGs at their paths, beside a sheet.
    void expectReadableStills(const std::vector<PreviewFrame>& frames, const Clip& clip)
    {
        // A failed ASSERT leaves this helper only, not the calling test; here it keeps frames[0]
        // from being read out of an empty list.
        ASSERT_THAT(frames, SizeIs(ClipRangeStills::kStillCount));
        const std::string folder = fs::path(frames[0].path).parent_path().generic_string();
        EXPECT_THAT(folder, StartsWith("ranges/" + clip.id + "/" + std::to_string(clip.revision) + "-"));
        // The folder name is the revision, a dash and 36 more characters, so revision 1 gives 1 +
        // 1 + 36 = 38.
        EXPECT_EQ(fs::path(folder).filename().string().size(), std::to_string(clip.revision).size() + 1 + 36);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(frames[i].ordinal, static_cast<std::int64_t>(i));
            EXPECT_EQ(frames[i].assetID, clip.id);
            // Ordinals are padded to two digits, so 3 becomes frame-03.jpg and 10 would become
            // frame-10.jpg; names then sort in the order of the stills.
            EXPECT_EQ(frames[i].path, folder + "/" + (i < 10 ? "frame-0" : "frame-") + std::to_string(i) + ".jpg");
            // The bytes are fetched through the catalogue with the clip's id and revision, so this
            // also proves that the path is accepted for that revision. A JPEG starts with FF D8,
            // and the size check guards the two index reads.
            const auto bytes = library_.catalogue().previewData(frames[i].path, clip.id, clip.revision);
            ASSERT_GE(bytes.size(), 2u);
            EXPECT_EQ(bytes[0], 0xFF);
            EXPECT_EQ(bytes[1], 0xD8);
        }
        EXPECT_FALSE(library_.catalogue().previewData(folder + "/contact-sheet.jpg", clip.id, clip.revision).empty());
    }

    test::FootageLibrary library_;
    Clip clip_;
};

TEST_F(ClipRangeStillsTest, RefusesRangesOutsideTheClipCopyAndAcceptsTheWholeClip)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double duration = clip_.duration;
    ASSERT_GT(duration, 1.9);
    struct Case {
        const char* name;
        MediaTimeRange range;
    };
    // Not-a-number needs its own case because every ordered comparison with it is false, so a
    // check written as "lower is below zero" would let it through. The last case lies just 0.01 s
    // past the end, next to the accepted range that ends exactly at the duration.
    const Case refused[] = {
        {"not a number", {nan, 1.0}},      {"infinite end", {0.0, inf}},
        {"negative start", {-0.5, 1.0}},   {"empty", {1.0, 1.0}},
        {"reversed", {1.5, 0.5}},          {"end beyond the duration", {0.0, duration + 0.01}},
    };
    ClipRangeStills inspector(library_.catalogue());
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { inspector.inspect(clip_, c.range, {}); }, throwsLibrary(LibraryError::Code::invalidRange));
    }
    // One check after the loop is enough, since a folder left by any of the refused calls would
    // still be there.
    EXPECT_THAT(library_.rangeFolders(clip_.id), IsEmpty());
    EXPECT_THAT(library_.stagingFolders(), IsEmpty());

    // The range is judged against the caller's copy, not the stored duration.
    Clip shorter = clip_;
    // The stored clip is longer than 1.9 s, so a range ending at 1.5 would fit it; it is refused
    // only because this copy says 1.0.
    shorter.duration = 1.0;
    EXPECT_THAT([&] { inspector.inspect(shorter, {0.0, 1.5}, {}); }, throwsLibrary(LibraryError::Code::invalidRange));

    // The upper bound may equal the duration. The second range starts inside the clip, so its
    // sample times differ from those of the first and its folder must replace the first one.
    const MediaTimeRange accepted[] = {{0.0, duration}, {0.5, duration}};
    for (const MediaTimeRange& range : accepted) {
        SCOPED_TRACE(range.lower);
        const auto frames = inspector.inspect(clip_, range, {});
        expectReadableStills(frames, clip_);
        // The expected times come from the same sampling function, so this pins that the requested
        // times reach the frames unchanged, not how they are spread over the range.
        const auto times = MediaProcessor::sampleTimes(duration, range, ClipRangeStills::kStillCount);
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_DOUBLE_EQ(frames[i].requested, times[i]);
        // The actual time is that of a decoded frame and need not equal the requested one, hence
        // the tolerance of 0.05 s.
        EXPECT_NEAR(frames.front().actual, frames.front().requested, 0.05);
        // Only the newest inspection remains.
        EXPECT_THAT(library_.rangeFolders(clip_.id),
                    ElementsAre(fs::path(frames[0].path).parent_path().filename().string()));
    }
    EXPECT_THAT(library_.stagingFolders(), IsEmpty());
}

TEST_F(ClipRangeStillsTest, ANewRevisionReplacesTheOldRangeFoldersAndStrayFiles)
{
    ClipRangeStills inspector(library_.catalogue());
    const auto first = inspector.inspect(clip_, {0.2, 1.2}, {});
    // rangeFolders() lists plain files as well as folders, so the single expected entry at the end
    // also proves that this file was removed.
    std::ofstream(library_.storage() / "ranges" / clip_.id / "stray.txt") << "left here";

    // The appended bytes change the file's stamp, which makes the next scan raise the revision by
    // one. The clip keeps its id, so both revisions share one folder under "ranges".
    appendBytes(library_.folder() / "clip.mp4");
    const Clip changed = library_.prepare().at(0);
    ASSERT_EQ(changed.revision, clip_.revision + 1);
    // The caller's copy of the old revision is refused.
    EXPECT_THAT([&] { inspector.inspect(clip_, {0.2, 1.2}, {}); },
                throwsContent(ContentAccessError::Code::sourceChanged));

    const auto second = inspector.inspect(changed, {0.2, 1.2}, {});
    expectReadableStills(second, changed);
    EXPECT_THAT(library_.rangeFolders(clip_.id),
                ElementsAre(fs::path(second[0].path).parent_path().filename().string()));
    EXPECT_FALSE(fs::exists(library_.storage() / first[0].path));
}

TEST_F(ClipRangeStillsTest, AnUnavailableRootIsUnreadableEvenWhenTheFileExists)
{
    // Only the catalogue's availability flag changes and the video stays on disk, so the refusal
    // cannot come from a missing file.
    library_.catalogue().setAvailability(library_.rootID(), false, std::nullopt);
    ClipRangeStills inspector(library_.catalogue());
    // The whole message is compared, so rewording it in the library means changing it here too.
    EXPECT_THAT([&] { inspector.inspect(clip_, {0.0, 1.0}, {}); },
                Throws<LibraryError>(ResultOf([](const LibraryError& e) { return std::string(e.what()); },
                                              "This video could not be opened by this system.")));
    EXPECT_THAT(library_.rangeFolders(clip_.id), IsEmpty());
}

TEST_F(ClipRangeStillsTest, AFileChangedDuringExtractionLeavesNoStagingAndNoRangeFolder)
{
    // Seven checks have passed once three stills are written: the fourth is about to start.
    int checks = 0;
    const fs::path file = library_.folder() / "clip.mp4";
    // The hook runs twice per still: three finished stills make 2 * 3 = 6 calls, and the seventh
    // belongs to the fourth still. It captures the counter and the path by reference, so both are
    // declared before the inspector.
    ClipRangeStills inspector(library_.catalogue(), {.afterClipCheck = [&] {
                                                         if (++checks == 7)
                                                             appendBytes(file);
                                                     }});
    EXPECT_THAT([&] { inspector.inspect(clip_, {0.0, 2.0}, {}); },
                throwsContent(ContentAccessError::Code::sourceChanged));
    // The count reaches two calls for every still even though the file changed at the seventh, so
    // the change does not cut the extraction short. It is refused after the last of these calls,
    // and the finished stills must still be discarded.
    EXPECT_EQ(checks, 2 * ClipRangeStills::kStillCount);
    EXPECT_THAT(library_.rangeFolders(clip_.id), IsEmpty());
    EXPECT_THAT(library_.stagingFolders(), IsEmpty());
}

TEST_F(ClipRangeStillsTest, IsBusyWhileAnotherMediaReadOfTheSourceRuns)
{
    test::HeldCall held;
    std::thread other([&] {
        // The held call occupies the source under the same root id that the inspection will use,
        // from another thread because it blocks until it is released.
        library_.catalogue().sourceIO().mediaRead(library_.rootID(), std::chrono::seconds(10), held.media(0, true),
                                                  {});
    });
    // Without this wait the inspection could start first and find the source free.
    ASSERT_TRUE(held.waitStarted());
    ClipRangeStills inspector(library_.catalogue());
    EXPECT_THAT([&] { inspector.inspect(clip_, {0.0, 1.0}, {}); },
                Throws<LibraryWorkError>(ResultOf([](const LibraryWorkError& e) { return e.code(); },
                                                 LibraryWorkError::Code::busy)));
    // The release has to come before the join, which would otherwise wait for a call that is still
    // held.
    held.release();
    other.join();
    EXPECT_THAT(library_.stagingFolders(), IsEmpty());
    EXPECT_THAT(library_.rangeFolders(clip_.id), IsEmpty());
}

TEST_F(ClipRangeStillsTest, ReservedFoldersOutliveOtherInspectionsUntilReleased)
{
    ClipRangeStills inspector(library_.catalogue());
    // The reservation is a path relative to the storage folder, in the same form as the parent of
    // a still's path, so the two can be compared directly.
    const std::string reserved = inspector.reserveFolder(clip_);
    const auto kept = inspector.inspect(clip_, {0.0, 1.0}, reserved, {});
    EXPECT_EQ(fs::path(kept[0].path).parent_path().generic_string(), reserved);

    // A reservation made before its inspection starts is spared by a clean-up in between.
    const std::string waiting = inspector.reserveFolder(clip_);
    // These two inspections name no folder, so each gets its own, and the clean-up of the second
    // removes the first while both reservations must survive.
    const auto firstWindow = inspector.inspect(clip_, {0.5, 1.5}, {});
    const auto secondWindow = inspector.inspect(clip_, {1.0, 2.0}, {});
    const auto waited = inspector.inspect(clip_, {0.1, 0.9}, waiting, {});

    // The window's own inspections keep only the newest; every reserved folder stays readable.
    EXPECT_FALSE(fs::exists(library_.storage() / firstWindow[0].path));
    expectReadableStills(kept, clip_);
    expectReadableStills(waited, clip_);
    // The two folders are the reserved ones. The folder of the second window is gone as well,
    // because an inspection into a reserved folder also clears unreserved older ones.
    EXPECT_THAT(library_.rangeFolders(clip_.id), SizeIs(2));

    // Releasing deletes the folder at once, without waiting for a later inspection, and leaves the
    // other reservation alone.
    inspector.releaseFolder(reserved);
    EXPECT_FALSE(fs::exists(library_.storage() / reserved));
    expectReadableStills(waited, clip_);
}

} // namespace
} // namespace quorv
