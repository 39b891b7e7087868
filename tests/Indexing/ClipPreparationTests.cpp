// Clip preparation over real generated video: the cache layout a run leaves, a revision
// replacing the one before it, a file that changes after it was claimed, the source errors
// that end a queue (busy, time-out), and cancellation.
#include "IndexingFixture.h"

#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/SourceAccess/FileStamping.h"
#include "QuorvCore/Support/Cancelled.h"
#include "TestSupport/Fixtures.h"
#include "TestSupport/HeldCall.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::IndexingFixture;

// Lists one level, files and folders alike. The iterator throws if the folder does not exist, so a
// missing preview folder ends the test with an error instead of passing as empty.
std::set<std::string> entryNames(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Thirteen names: the contact sheet and frame-00 to frame-11. The tests compare for equality, so a
// leftover file fails them just as a missing still does.
std::set<std::string> expectedStillFiles()
{
    std::set<std::string> names{"contact-sheet.jpg"};
    for (int i = 0; i < 12; ++i)
        names.insert(fmt::format("frame-{:02d}.jpg", i));
    return names;
}

TEST(ClipPreparation, FullRunLeavesOneRevisionFolderPerClipAndARescanReplacesIt)
{
    IndexingFixture f;
    f.copyVideo(test::testPatternClip(2.0), "Footage/a.mp4");
    f.copyVideo(test::testPatternClip(2.0), "Footage/Day 1/b.mov");
    f.connect("Footage");

    f.engine().run(true, f.recorder());

    for (const std::string relativePath : {"a.mp4", "Day 1/b.mov"}) {
        SCOPED_TRACE(relativePath);
        const std::optional<Clip> clip = f.clipAt(relativePath);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->status, "ready");
        EXPECT_NEAR(clip->duration, 2.0, 0.05);
        const fs::path previews = f.catalogue().storageURL() / "previews" / clip->id;
        EXPECT_EQ(entryNames(previews), std::set<std::string>{"r1"});
        EXPECT_EQ(entryNames(previews / "r1"), expectedStillFiles());
        const std::vector<PreviewFrame> frames = f.catalogue().frames(clip->id);
        ASSERT_EQ(frames.size(), 12u);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(frames[i].ordinal, i);
            EXPECT_EQ(frames[i].path, fmt::format("previews/{}/r1/frame-{:02d}.jpg", clip->id, i));
            // Each still is asked for at the middle of one of twelve equal parts. For 2 seconds
            // the first falls at 2.0 * 0.5 / 12, about 0.083, and the last at about 1.917, so none
            // lies on the very start or end.
            EXPECT_NEAR(frames[i].requested, 2.0 * (i + 0.5) / 12, 1e-9);
        }
    }
    EXPECT_TRUE(f.stagingFolders().empty());
    const IndexProgress last = f.reports().back();
    EXPECT_FALSE(last.running);
    EXPECT_EQ(last.processedThisRun, 2);
    EXPECT_EQ(last.ready, 2);
    EXPECT_EQ(last.addedThisRun, 2);

    // A rewritten file (new size) becomes revision 2, and only its folder remains.
    const std::string firstID = f.clipAt("a.mp4")->id;
    f.copyVideo(test::testPatternClip(3.0), "Footage/a.mp4");
    f.engine().run(true, f.recorder());
    const std::optional<Clip> rewritten = f.clipAt("a.mp4");
    ASSERT_TRUE(rewritten);
    // The same path keeps the clip's id, so links to the clip survive a rewrite; the revision
    // alone tells the old stills from the new.
    EXPECT_EQ(rewritten->id, firstID);
    EXPECT_EQ(rewritten->revision, 2);
    EXPECT_EQ(rewritten->status, "ready");
    EXPECT_NEAR(rewritten->duration, 3.0, 0.05);
    const fs::path previews = f.catalogue().storageURL() / "previews" / firstID;
    EXPECT_EQ(entryNames(previews), std::set<std::string>{"r2"});
    EXPECT_EQ(entryNames(previews / "r2"), expectedStillFiles());
    // b.mov did not change and is not prepared again, and a known clip with new content does not
    // count as added.
    EXPECT_EQ(f.reports().back().processedThisRun, 1);
    EXPECT_EQ(f.reports().back().addedThisRun, 0);
    EXPECT_TRUE(f.stagingFolders().empty());
}

TEST(ClipPreparation, PreparingTheSameRevisionAgainReplacesItsFolderWhole)
{
    IndexingFixture f;
    f.copyVideo(test::testPatternClip(2.0), "Footage/a.mp4");
    f.connect("Footage");
    f.engine().run(true, f.recorder());
    const Clip clip = *f.clipAt("a.mp4");
    const fs::path previews = f.catalogue().storageURL() / "previews" / clip.id;
    // A still goes missing, a stray file sits beside the stills, and the clip's folder holds
    // an entry that is no revision folder.
    fs::remove(previews / "r1/frame-05.jpg");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // run starts.
    std::ofstream(previews / "r1/stray.txt") << "x";
    std::ofstream(previews / "notes.txt") << "x";

    // The source is untouched, so the revision stays 1 and the new stills have to go into a folder
    // that already exists. Writing over it file by file would bring frame-05.jpg back but leave
    // stray.txt.
    f.engine().run(false, f.recorder());

    EXPECT_EQ(f.clipAt("a.mp4")->status, "ready");
    EXPECT_EQ(f.clipAt("a.mp4")->revision, 1);
    // Clearing old revisions must leave entries that are not revision folders: notes.txt survives
    // beside r1, while the stray file inside r1 does not.
    EXPECT_EQ(entryNames(previews), (std::set<std::string>{"notes.txt", "r1"}));
    EXPECT_EQ(entryNames(previews / "r1"), expectedStillFiles());
    EXPECT_EQ(f.reports().back().processedThisRun, 1);
    EXPECT_TRUE(f.stagingFolders().empty());
}

TEST(ClipPreparation, FileChangedAfterItsClaimFailsTheClipAndLeavesNoStaging)
{
    IndexingFixture f;
    f.copyVideo(test::testPatternClip(2.0), "Footage/a.mp4");
    f.connect("Footage");
    int claims = 0;
    // The hook runs once the clip is claimed and before its preparation is over, so the appended
    // bytes make the file differ from the stamp taken by the scan.
    f.options.claimReported = [&](const Clip&) {
        ++claims;
        std::ofstream(f.path("Footage/a.mp4"), std::ios::app | std::ios::binary) << "more bytes";
    };

    f.engine().run(true, f.recorder());

    // A failed clip is not claimed again in the same run. If it were, the hook would change the
    // file each time and the clip could fail over and over.
    EXPECT_EQ(claims, 1);
    const std::optional<Clip> clip = f.clipAt("a.mp4");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->status, "failed");
    EXPECT_EQ(clip->error, "The source changed. Refresh and prepare this clip again.");
    EXPECT_TRUE(f.stagingFolders().empty());
    // This was the clip's first revision, so a failure leaves no preview folder at all, not even
    // an empty one.
    EXPECT_FALSE(fs::exists(f.catalogue().storageURL() / "previews" / clip->id));
    EXPECT_EQ(f.logLines(), std::vector<std::string>{
                                "Preview preparation failed: The source changed. Refresh and prepare this clip again."});
    // The claim made a forced report naming the clip and its folder.
    const std::vector<IndexProgress> reports = f.reports();
    // The clip is reported without its extension: "a" for a.mp4.
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](const IndexProgress& p) {
        return p.currentClip == "a" && p.currentFolder == "Footage";
    }));
}

// Opens a FIFO's writing end once a reader waits on it and closes it again, so a reader
// stuck in open() sees the end of the file.
void releaseFifoReader(const fs::path& fifo)
{
    for (int attempt = 0; attempt < 500; ++attempt) {
        // Opening a FIFO for writing without blocking fails while no reader has it open, hence the
        // retries. A blocking open would hang the test if the reader never came.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            return;
        }
        // 500 attempts 10 ms apart give up after about five seconds, without an error.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(ClipPreparation, BusyAndTimedOutSourcesEndTheLocalQueueWithAWarning)
{
    struct Case {
        const char* name;
        bool timeout;
        std::string warning;
        bool availableAfter;
    };
    const std::vector<Case> cases = {
        {"media read of the source already running", false,
         "A: Work is already running. Poll the existing job or retry shortly.", true},
        {"metadata read that never answers", true, "A: This operation took too long. Reconnect the source and retry.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceIO::Limits limits = IndexingFixture::shortLimits();
        // Set before the fixture is built, since the limits go in through its constructor. The
        // short limit lets the blocked read time out quickly.
        limits.metadataTimeout = std::chrono::milliseconds(400);
        IndexingFixture f("Storage", limits);
        f.copyVideo(test::testPatternClip(2.0), "B/b.mp4");
        const fs::path fifo = f.path("A/stuck.mov");
        if (!c.timeout) {
            f.copyVideo(test::testPatternClip(2.0), "A/a.mp4");
        } else {
            f.folder("A");
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            // The scan sees the pipe as a video file; opening it to read blocks.
            f.options.reads = ScanReads::fileSystem();
            // The capture copies the current function before the assignment replaces it. Capturing
            // by reference would make the new function call itself without end for every entry but
            // the pipe.
            f.options.reads.inspect = [fifo, inspect = f.options.reads.inspect](const fs::path& entry) {
                if (entry != fifo)
                    return inspect(entry);
                return EntryInspection{.skip = false, .isFolder = false, .isFile = true, .stamp = stampFile(entry)};
            };
        }
        const LibraryRoot a = f.connect("A");
        f.connect("B");
        // Declared before the thread that uses it, so the thread is joined first when the scope
        // ends.
        test::HeldCall held;
        std::jthread holder;
        if (!c.timeout) {
            holder = std::jthread([&] {
                f.catalogue().sourceIO().mediaRead(a.id, std::chrono::seconds(10), held.media(0, false), {});
            });
            // Without this wait the run could reach A's clip before the holder occupies the
            // source, and would then prepare it normally.
            ASSERT_TRUE(held.waitStarted());
        }

        f.engine().run(true, f.recorder());
        // Released after the run, so the source stays busy throughout; the holder's read has to
        // end before its thread can be joined.
        held.release();
        // The run gave up on the read, but the reader may still be blocked in open(), and it stays
        // there until a writer appears.
        if (c.timeout)
            releaseFifoReader(fifo);

        const IndexProgress last = f.reports().back();
        EXPECT_EQ(last.scanWarnings, std::vector<std::string>{c.warning});
        EXPECT_EQ(last.processedThisRun, 0);
        const std::string claimedPath = c.timeout ? "stuck.mov" : "a.mp4";
        // A busy source puts the clip back in the queue and leaves the root connected. A time-out
        // takes the root offline, and its clip then reads as missing, not failed.
        EXPECT_EQ(f.clipAt(claimedPath)->status, c.availableAfter ? "pending" : "missing");
        // The queue ended: B's clip was never claimed.
        EXPECT_EQ(f.clipAt("b.mp4")->status, "pending");
        const std::vector<LibraryRoot> roots = f.catalogue().roots();
        EXPECT_EQ(roots[0].available, c.availableAfter);
        EXPECT_EQ(roots[0].connectionState, c.availableAfter ? "connected" : "offline");
        EXPECT_TRUE(f.stagingFolders().empty());
        // Both cases end as scan warnings and write nothing to the log, unlike a clip that fails
        // by itself.
        EXPECT_TRUE(f.logLines().empty());
    }
}

TEST(ClipPreparation, CancellingAtAClaimReleasesTheClipAndEndsTheRun)
{
    IndexingFixture f;
    f.copyVideo(test::testPatternClip(2.0), "Footage/a.mp4");
    const LibraryRoot root = f.connect("Footage");
    std::stop_source stop;
    // Stopping from the claim hook means the run holds a claimed clip when it notices the request,
    // so it has something to give back.
    f.options.claimReported = [&](const Clip&) { stop.request_stop(); };

    EXPECT_THROW(f.engine().run(true, f.recorder(), stop.get_token()), Cancelled);

    // Neither failed nor left running: a clip stuck as running would not be free for the next run
    // to claim.
    EXPECT_EQ(f.clipAt("a.mp4")->status, "pending");
    EXPECT_TRUE(f.stagingFolders().empty());
    EXPECT_FALSE(f.engine().currentProgress());
    // A last report is sent although the run ends by an exception, so a receiver does not go on
    // showing it as running. It clears the clip but keeps the folder.
    const IndexProgress last = f.reports().back();
    EXPECT_FALSE(last.running);
    EXPECT_FALSE(last.discovering);
    EXPECT_EQ(last.currentClip, "");
    EXPECT_EQ(last.currentFolder, "Footage");

    // The engine is idle again, and the next run prepares the released clip once the
    // abandoned source read has ended.
    f.awaitSourceIdle(root);
    f.engine().run(false, f.recorder());
    EXPECT_EQ(f.clipAt("a.mp4")->status, "ready");
}

} // namespace
} // namespace quorv
