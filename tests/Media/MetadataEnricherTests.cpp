// Metadata enrichment over a real prepared catalogue, with the file reads counted: clips
// are filled once, vanished clips are passed over, and a relocated source lends no other
// file's metadata.
#include "QuorvCore/Media/MetadataEnricher.h"

#include "MediaFixtures.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Media/MediaProcessor.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "QuorvCore/SourceAccess/FileStamping.h"
#include "QuorvCore/Support/Cancelled.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Holds a real catalogue and a source folder in separate temporary directories. A test adds files,
// prepares the library and then runs an enricher; the recorded reads show which files were opened,
// and the catalogue shows what was stored.
class MetadataEnrichment : public ::testing::Test {
protected:
    MetadataEnrichment() : catalogue_(storage_ / "store") {}

    // Copies `source` into the source folder under each name.
    void addFiles(const fs::path& source, const std::vector<std::string>& names)
    {
        // Creates the folder again if a test has moved it away. Copying onto an existing name
        // throws.
        fs::create_directories(folder());
        for (const std::string& name : names)
            fs::copy_file(source, folder() / name);
    }

    fs::path folder() const { return sources_ / "footage"; }

    // Connects the folder, scans it completely, and marks every clip but those named
    // `leavePending` ready without storing any metadata.
    void prepareLibrary(const std::set<std::string>& leavePending = {})
    {
        root_ = catalogue_.addRoot(folder()).id;
        scan();
        std::vector<Clip> claimed;
        // Claims everything before giving anything back. A clip released inside this loop could be
        // handed out again, and the loop might never end.
        while (const auto clip = catalogue_.claimNext(std::nullopt, false))
            claimed.push_back(*clip);
        for (const Clip& clip : claimed) {
            if (leavePending.contains(clip.relativePath))
                catalogue_.release(clip);
            else
                ASSERT_TRUE(catalogue_.complete(clip, {}));
        }
    }

    // A complete scan of the root's current folder.
    void scan()
    {
        // The generation ties the discoveries to this scan. Finishing it as complete lets the
        // catalogue drop clips that weren't seen, which is how a deleted file leaves the snapshot.
        const std::string generation = catalogue_.beginScan(root_);
        // Uses the catalogue's own path, not folder(), so it stays right after the root is
        // relocated. The fixture connects a single root, so the first one is it.
        const fs::path path = catalogue_.snapshot().roots.front().path;
        for (const auto& entry : fs::directory_iterator(path))
            catalogue_.discover(root_, entry.path().filename().string(), stampFile(entry.path()), generation);
        catalogue_.finishScan(root_, generation, true);
    }

    // An enricher whose file reads are the real ones, counted.
    MetadataEnricher enricher()
    {
        const auto countedRead = [this](const fs::path& file, std::stop_token stop) {
            // The read is recorded only after it succeeds, so one that throws isn't counted. The
            // lock is taken afterwards and isn't held while the file is being read.
            MediaMetadata metadata = MediaProcessor().metadata(file, std::move(stop));
            std::lock_guard lock(mutex_);
            reads_.push_back(file);
            return metadata;
        };
        return MetadataEnricher(catalogue_, {std::chrono::milliseconds(30'000), countedRead});
    }

    // A clip without metadata keeps an entry with an empty value, so tests can tell it from a clip
    // that is no longer in the catalogue.
    std::map<std::string, std::optional<MediaMetadata>> storedMetadata()
    {
        std::map<std::string, std::optional<MediaMetadata>> stored;
        for (const Clip& clip : catalogue_.snapshot().clips)
            stored[clip.relativePath] = catalogue_.metadata(clip);
        return stored;
    }

    // Takes the same lock as the counted read, since reads may be recorded on another thread.
    std::size_t readCount()
    {
        std::lock_guard lock(mutex_);
        return reads_.size();
    }

    // The order matters: the catalogue is constructed with a path inside storage_, so the
    // directory must exist before it and be removed after it.
    TempDir storage_;
    TempDir sources_;
    Catalogue catalogue_;
    std::string root_;
    std::mutex mutex_;
    std::vector<fs::path> reads_;
};

TEST_F(MetadataEnrichment, FillsReadyClipsOnceAndASecondRunTouchesNoFile)
{
    addFiles(test::h264WithStereoAudio(), {"a.mp4", "b.mp4", "c.mp4"});
    // c.mp4 goes back to pending, which leaves two ready clips and so two updates and two reads.
    prepareLibrary({"c.mp4"});

    int updates = 0;
    enricher().run([&] { ++updates; }, {});
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(readCount(), 2u);
    const auto stored = storedMetadata();
    for (const char* name : {"a.mp4", "b.mp4"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(stored.at(name));
        EXPECT_EQ(stored.at(name)->codec, "H.264");
        EXPECT_EQ(stored.at(name)->audioChannels, 2);
    }
    EXPECT_FALSE(stored.at("c.mp4")) << "a pending clip is never read";

    // This is a new enricher with no memory of the first run, so what keeps it from reading again
    // is the metadata held by the catalogue.
    enricher().run([&] { ++updates; }, {});
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(readCount(), 2u);
}

TEST_F(MetadataEnrichment, UnavailableSourceAndStopBeforehandReadNothing)
{
    addFiles(test::h264WithStereoAudio(), {"a.mp4"});
    prepareLibrary();

    std::stop_source stop;
    stop.request_stop();
    // The source is still available here, so the stop request alone ends the run.
    EXPECT_THROW(enricher().run([] {}, stop.get_token()), Cancelled);

    catalogue_.setAvailability(root_, false, std::nullopt);
    int updates = 0;
    enricher().run([&] { ++updates; }, {});
    EXPECT_EQ(updates, 0);
    // Covers both runs, the cancelled one and the one with the source unavailable.
    EXPECT_EQ(readCount(), 0u);
}

TEST_F(MetadataEnrichment, BusySourceIsSkippedAndPickedUpByALaterRun)
{
    addFiles(test::h264WithStereoAudio(), {"a.mp4"});
    prepareLibrary();

    // Another media read (the engine's) holds the source until released.
    std::promise<void> holding, release;
    std::jthread engine([&] {
        catalogue_.sourceIO().mediaRead(
            root_, std::chrono::milliseconds(30'000),
            [&holding, releasing = release.get_future().share()](std::stop_token) {
                holding.set_value();
                releasing.wait();
                return 0;
            },
            {});
    });
    // Without this wait the enricher could start before the other read has the source, and would
    // then fill the clip.
    holding.get_future().wait();
    int updates = 0;
    enricher().run([&] { ++updates; }, {});
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(readCount(), 0u);

    release.set_value();
    // Joining ensures that the other read has returned and given up the source before the enricher
    // tries again.
    engine.join();
    enricher().run([&] { ++updates; }, {});
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(readCount(), 1u);
}

TEST_F(MetadataEnrichment, ClipRemovedBeforeItsTurnIsSkippedAndTheNextStillFilled)
{
    addFiles(test::h264WithStereoAudio(), {"a.mp4", "b.mp4", "c.mp4"});
    prepareLibrary();

    std::optional<std::string> removed;
    int updates = 0;
    enricher().run(
        [&] {
            // Acts on the first update only, while the run still has two clips to go.
            if (++updates > 1)
                return;
            // After the first store, one of the two clips still to come disappears.
            const fs::path first = reads_.front().filename();
            // The order of the clips isn't assumed: the first name other than the one just read is
            // taken. If b.mp4 was read first, a.mp4 goes; if a.mp4 was, b.mp4 goes.
            for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
                if (!removed && first != name)
                    removed = name;
            fs::remove(folder() / *removed);
            // Takes the deleted clip out of the catalogue while the enricher is still running.
            scan();
        },
        {});
    ASSERT_TRUE(removed);
    // Of three clips, one was filled before the removal and one after it; the removed clip caused
    // neither a read nor an update.
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(readCount(), 2u);
    const auto stored = storedMetadata();
    EXPECT_EQ(stored.size(), 2u);
    for (const auto& [name, metadata] : stored)
        EXPECT_TRUE(metadata) << name;
}

TEST_F(MetadataEnrichment, RelocatedSourceStoresTheMetadataOfTheResolvedFile)
{
    addFiles(test::h264WithStereoAudio(), {"a.mp4", "b.mp4"});
    prepareLibrary();
    const fs::path moved = sources_ / "moved";

    int updates = 0;
    enricher().run(
        [&] {
            if (++updates > 1)
                return;
            // After the first store the folder moves, another movie takes the old place, and
            // the root follows the move; the snapshot still names the old path.
            fs::rename(folder(), moved);
            addFiles(test::hevcClip("hvc1"), {"a.mp4", "b.mp4"});
            catalogue_.relocateRoot(root_, moved);
        },
        {});
    EXPECT_EQ(updates, 2);
    // Asserted because the next line uses the second entry.
    ASSERT_EQ(reads_.size(), 2u);
    // The second read must follow the root to its new folder, even though the run began with the
    // old path.
    EXPECT_EQ(reads_[1].parent_path(), moved);
    for (const auto& [name, metadata] : storedMetadata()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->codec, "H.264");
        EXPECT_EQ(metadata->audioChannels, 2);
    }
}

} // namespace
} // namespace quorv
