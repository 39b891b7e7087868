// Source resolution and connection on a real catalogue file over a mount table the test
// controls: connection states with their change-counter deltas, look-ups that hang, are
// cancelled or see their root relocated, reconnection order, and a clip's playable file.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/Database/ConnectionPool.h"
#include "QuorvCore/SourceAccess/FileStamping.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/FileError.h"
#include "QuorvCore/Support/LibraryWorkError.h"
#include "TestSupport/FixtureMounts.h"
#include "TestSupport/HeldCall.h"
#include "TestSupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>

namespace quorv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using WorkCode = LibraryWorkError::Code;
using ContentCode = ContentAccessError::Code;

// Runs a test's action at every probe of a look-up: to hold it at a gate, relocate its root
// meanwhile, or note what it asked. Probes run on the governor's workers.
class Checkpoint {
public:
    using Action = std::function<void(const std::string& probe)>;

    // May be called while probes are running on other threads. It affects probes that start
    // afterwards; one already inside the old action finishes it. Passing nullptr leaves the probes
    // without an action.
    void set(Action action)
    {
        std::lock_guard lock(state_->mutex);
        state_->action = std::move(action);
    }

    // Wraps each probe so that the action runs first and the real probe afterwards, which means
    // the probe sees whatever the action changed. The names passed on, "mounted volumes", "volume
    // of <path>" and "read <path>", are matched as text by the tests. The lambdas hold the shared
    // state and not this object, so a probe stuck on a worker can outlive the Checkpoint.
    SourceLookup::Probes wrap(SourceLookup::Probes probes) const
    {
        return SourceLookup::Probes{
            [state = state_, inner = probes.mountedVolumes] {
                state->run("mounted volumes");
                return inner();
            },
            [state = state_, inner = probes.volumeContaining](const std::string& path) {
                state->run("volume of " + path);
                return inner(path);
            },
            [state = state_, inner = probes.canRead](const std::string& path) {
                state->run("read " + path);
                return inner(path);
            },
        };
    }

private:
    struct State {
        // Guards the action.
        std::mutex mutex;
        Action action;

        // Copies the action under the lock and calls it after unlocking. Actions wait at gates or
        // call back into the catalogue; with the mutex held, one stuck probe would block set() and
        // the other probes. The copy also keeps the action alive if it is replaced meanwhile.
        void run(const std::string& probe)
        {
            Action current;
            {
                std::lock_guard lock(mutex);
                current = action;
            }
            if (current)
                current(probe);
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A share mounted on mnt-a and a disk on disk-a, each holding a folder "Clips", and a
// catalogue whose look-ups see them.
struct Sources {
    // Members are destroyed in reverse order, so the catalogue closes its file before the
    // temporary folder goes. A catalogue declared above dir would outlive its own storage.
    test::TempDir dir;
    test::FixtureMounts mounts;
    Checkpoint checkpoint;
    std::unique_ptr<Catalogue> catalogue;

    Sources()
    {
        fs::create_directories(dir / "mnt-a/Clips");
        fs::create_directories(dir / "disk-a/Clips");
        mounts.mount(50, path("mnt-a"), "cifs", "//NAS/Footage");
        mounts.mount(60, path("disk-a"), "ext4", "/dev/sdb1");
        // The disk gets a UUID by its device name; the share has just its server and folder as
        // source, so the two are recognised again by different means.
        mounts.setUUID("/dev/sdb1", "0A1B-2C3D");
        CatalogueOptions options;
        // Short limits, so that a look-up held at a gate ends in a timeout within a fraction of a
        // second. Tests depend on these numbers: the refusal of a busy source is timed against the
        // 200 ms.
        options.sourceIO.slotWait = 200ms;
        options.sourceIO.retryPause = 5ms;
        options.sourceIO.sourceReadTimeout = 300ms;
        // The probes have to be in the options before the catalogue is built. Actions set later
        // still reach them through the shared state.
        options.sourceProbes = checkpoint.wrap(mounts.probes());
        catalogue = std::make_unique<Catalogue>(dir / "Storage", options);
    }

    std::string path(const std::string& relative) const { return (dir / relative).string(); }

    // Connects the folder as it is now and returns the stored root.
    LibraryRoot connect(const std::string& relative, bool withBookmark = true)
    {
        return catalogue->registerRoot(mounts.rootFor(path(relative), withBookmark));
    }

    // Reads the roots afresh at each call, so it shows what is stored now and not the copy a test
    // got when connecting. An unknown id throws, which ends the test instead of comparing an empty
    // root.
    LibraryRoot stored(const std::string& id) const
    {
        for (const LibraryRoot& root : catalogue->roots())
            if (root.id == id)
                return root;
        throw std::runtime_error("no root " + id);
    }

    // Moves the folder on disk and its entry in the mount table together. With just one of them
    // changed, the table would name a path that does not exist, or the files would lie on no
    // listed mount.
    void remount(const std::string& from, const std::string& to, int mountID, const std::string& type,
                 const std::string& source)
    {
        fs::rename(dir / from, dir / to);
        mounts.unmount(path(from));
        mounts.mount(mountID, path(to), type, source);
    }

    // Holds every look-up at its first probe until the returned gate opens.
    std::shared_ptr<test::Gate> holdLookUps(std::shared_ptr<test::Gate> entered = std::make_shared<test::Gate>())
    {
        auto release = std::make_shared<test::Gate>();
        // The gates are captured by shared pointer because a worker may still be waiting at one
        // when the test body has ended. The action stays set after the gate opens, so a test that
        // wants to hold a second look-up has to call this again for new gates.
        checkpoint.set([entered, release](const std::string&) {
            entered->open();
            release->waitFor();
        });
        return release;
    }
};

// Code and Error are named by the caller, and Call is deduced. The result is nullopt if nothing
// was thrown, so comparing it with a code fails in that case; an exception of another type passes
// through and fails the test.
template <class Code, class Error, class Call>
std::optional<Code> errorCode(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.code();
    }
    return std::nullopt;
}

// Runs each case from connecting a folder, through a change on disk or in the mount table, to one
// resolveSource call, and compares the stored root, the returned path and the movement of the
// counter.
TEST(CatalogueSources, ResolutionStatesAndCounterDeltas)
{
    struct Case {
        const char* name;
        std::string folder;
        std::function<void(Sources&)> change;
        std::string state;
        bool available;
        std::string path; // empty: unchanged
        std::int64_t counterDelta;
    };
    // A source found in place costs no count, one that moved costs 1 and one that was lost costs
    // 2. The remounted share is spelled //nas where it was connected as //NAS, so the match has to
    // ignore the case of the server name. A lost source keeps its last path, hence the empty path
    // in those rows.
    const std::vector<Case> cases = {
        {"found again where it was", "mnt-a/Clips", [](Sources&) {}, "connected", true, "", 0},
        {"share remounted elsewhere", "mnt-a/Clips",
         [](Sources& s) { s.remount("mnt-a", "mnt-b", 51, "cifs", "//nas/Footage"); }, "connected", true,
         "mnt-b/Clips", 1},
        {"disk remounted elsewhere", "disk-a/Clips",
         [](Sources& s) { s.remount("disk-a", "disk-b", 61, "ext4", "/dev/sdb1"); }, "connected", true,
         "disk-b/Clips", 1},
        {"folder renamed inside its volume", "disk-a/Clips",
         [](Sources& s) { fs::rename(s.dir / "disk-a/Clips", s.dir / "disk-a/Renamed"); }, "offline", false, "", 2},
        {"folder no longer readable", "mnt-a/Clips",
         [](Sources& s) { s.mounts.refuseReading(s.path("mnt-a/Clips")); }, "permission_required", false, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folders, mounts and catalogue, as the changes would otherwise
        // carry over into the next one.
        Sources s;
        const LibraryRoot root = s.connect(c.folder);
        c.change(s);
        // Taken after connecting and after the change, so the delta holds just what resolving
        // wrote.
        const std::int64_t before = s.catalogue->generation();
        const std::optional<fs::path> found = s.catalogue->resolveSource(root);
        const LibraryRoot after = s.stored(root.id);
        EXPECT_EQ(after.connectionState, c.state);
        EXPECT_EQ(after.available, c.available);
        EXPECT_EQ(after.path, c.path.empty() ? root.path : s.path(c.path));
        EXPECT_EQ(found.has_value(), c.available);
        if (found) {
            EXPECT_EQ(found->string(), after.path);
        }
        EXPECT_EQ(s.catalogue->generation() - before, c.counterDelta);

        // Resolving again with the stored value changes nothing further.
        s.catalogue->resolveSource(after);
        // The second call is given the stored root, with the new path if there was one. The delta
        // still counts from before the first call, so 1 stays 1 and 2 stays 2, also for a source
        // that is still offline.
        EXPECT_EQ(s.catalogue->generation() - before, c.counterDelta);
        EXPECT_EQ(s.stored(root.id), after);
    }
}

// Sets up one wrong flag in each direction: the share is marked unavailable though its folder is
// there, and the disk's folder is gone though its root still says connected. One refresh has to
// correct both.
TEST(CatalogueSources, RefreshingAvailabilityResolvesEveryRoot)
{
    Sources s;
    const LibraryRoot share = s.connect("mnt-a/Clips");
    const LibraryRoot disk = s.connect("disk-a/Clips");
    s.catalogue->setAvailability(share.id, false, std::nullopt);
    fs::rename(s.dir / "disk-a/Clips", s.dir / "disk-a/Gone");
    s.catalogue->refreshAvailability();
    EXPECT_EQ(s.stored(share.id).connectionState, "connected");
    EXPECT_TRUE(s.stored(share.id).available);
    EXPECT_EQ(s.stored(disk.id).connectionState, "offline");
    EXPECT_FALSE(s.stored(disk.id).available);
}

// The disk itself is still mounted, but a renamed folder is not searched for. It takes
// locateSource to tie the existing root to the new place.
TEST(CatalogueSources, RenamedFolderStaysOfflineUntilLocated)
{
    Sources s;
    const LibraryRoot root = s.connect("disk-a/Clips");
    fs::rename(s.dir / "disk-a/Clips", s.dir / "disk-a/Renamed");
    s.catalogue->resolveSource(root);
    ASSERT_EQ(s.stored(root.id).connectionState, "offline");

    const std::int64_t before = s.catalogue->generation();
    s.catalogue->locateSource(root.id, s.dir / "disk-a/Renamed", {});
    const LibraryRoot located = s.stored(root.id);
    EXPECT_EQ(located.connectionState, "connected");
    EXPECT_TRUE(located.available);
    EXPECT_EQ(located.path, s.path("disk-a/Renamed"));
    // The root keeps its id and its name although the folder is now called Renamed, so what refers
    // to the root stays valid.
    EXPECT_EQ(located.name, root.name);
    EXPECT_EQ(s.catalogue->generation() - before, 1);
}

// Catches the state in the middle of a look-up by holding it at its first probe. The loop runs
// twice because a root that is already connected has to be marked again too.
TEST(CatalogueSources, NetworkLookUpMarksReconnectingEveryTime)
{
    Sources s;
    const LibraryRoot root = s.connect("mnt-a/Clips");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::int64_t before = s.catalogue->generation();
        auto entered = std::make_shared<test::Gate>();
        auto release = s.holdLookUps(entered);
        // The call blocks its caller until the look-up has ended, so it needs its own thread while
        // this one inspects the stored state.
        auto lookUp = std::async(std::launch::async, [&] { return s.catalogue->resolveSourceAsync(root, {}); });
        // Once this gate is open the look-up has reached a probe. The state read next therefore
        // shows that "reconnecting" is stored before the mounts are first asked.
        ASSERT_TRUE(entered->waitFor());
        EXPECT_EQ(s.stored(root.id).connectionState, "reconnecting");
        release->open();
        EXPECT_EQ(lookUp.get(), fs::path(root.path));
        EXPECT_EQ(s.stored(root.id).connectionState, "connected");
        // Only the "reconnecting" write counts: it was found where the caller's root said.
        EXPECT_EQ(s.catalogue->generation() - before, 1);
    }
}

// Follows a share that does not answer through three calls: the first runs into the time limit,
// the next is refused while the first still occupies its worker, and a later one succeeds after
// that worker is let go.
TEST(CatalogueSources, HangingNetworkLookUpEndsOfflineAndKeepsItsKeyBusy)
{
    Sources s;
    const LibraryRoot root = s.connect("mnt-a/Clips");
    auto release = s.holdLookUps();

    const std::int64_t before = s.catalogue->generation();
    // The gate stays shut, so the 300 ms read limit ends the call. The extra parentheses keep the
    // commas of the template arguments from splitting the macro's arguments.
    EXPECT_EQ((errorCode<WorkCode, LibraryWorkError>([&] { s.catalogue->resolveSourceAsync(root, {}); })),
              WorkCode::timeout);
    LibraryRoot after = s.stored(root.id);
    EXPECT_EQ(after.connectionState, "offline");
    EXPECT_FALSE(after.available);
    EXPECT_EQ(s.catalogue->generation() - before, 2); // reconnecting, then the flag went to 0

    // The first look-up is still stuck: the next one is refused at once, and also ends offline.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ((errorCode<WorkCode, LibraryWorkError>([&] { s.catalogue->resolveSourceAsync(after, {}); })),
              WorkCode::busy);
    // The bound equals the slot wait set in Sources, so a call that first waited for a free slot
    // would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
    EXPECT_EQ(s.stored(root.id).connectionState, "offline");
    // The refused call adds one for "reconnecting". Going offline again adds nothing, since the
    // available flag was 0 already: 2 + 1 = 3.
    EXPECT_EQ(s.catalogue->generation() - before, 3);

    release->open();
    s.checkpoint.set(nullptr);
    // Once the stuck look-up returned, the source is found again.
    std::optional<fs::path> found;
    // The worker needs a moment to finish after the gate opens, so up to 200 attempts are made
    // with pauses of 10 ms, about two seconds. During that time "busy" is the one accepted error.
    // The root is read again for each attempt because a refused one rewrites its state.
    for (int attempt = 0; attempt < 200 && !found; ++attempt) {
        try {
            found = s.catalogue->resolveSourceAsync(s.stored(root.id), {});
        } catch (const LibraryWorkError& error) {
            ASSERT_EQ(error.code(), WorkCode::busy);
            std::this_thread::sleep_for(10ms);
        }
    }
    EXPECT_EQ(found, fs::path(root.path));
    EXPECT_EQ(s.stored(root.id).connectionState, "connected");
}

// A cancelled look-up has learned nothing about the source, so the root is not declared offline:
// it stays "reconnecting" and keeps its available flag.
TEST(CatalogueSources, CancelledNetworkLookUpStaysReconnecting)
{
    Sources s;
    const LibraryRoot root = s.connect("mnt-a/Clips");
    auto entered = std::make_shared<test::Gate>();
    auto release = s.holdLookUps(entered);
    std::stop_source caller;
    auto lookUp = std::async(std::launch::async, [&] {
        try {
            s.catalogue->resolveSourceAsync(root, caller.get_token());
        } catch (const Cancelled&) {
            return true;
        }
        return false;
    });
    // Cancelling before this point could end the call before it stored "reconnecting", and the
    // check below would depend on timing.
    ASSERT_TRUE(entered->waitFor());
    caller.request_stop();
    // The gate is still shut here, so the caller gets its Cancelled without waiting for the stuck
    // probe. An exception of another type would be thrown again by get().
    EXPECT_TRUE(lookUp.get());
    const LibraryRoot after = s.stored(root.id);
    EXPECT_EQ(after.connectionState, "reconnecting");
    EXPECT_TRUE(after.available);
    // Lets the worker leave the gate before the fixture is torn down.
    release->open();
}

// While the look-up for disk-a/Clips is under way, the root is pointed at disk-a/Other. The old
// folder still exists and would be found, so without a check against the stored root the late
// result would put the old path back. Both ways of resolving have to refuse it.
TEST(CatalogueSources, RootRelocatedDuringTheLookUpIsNotOverwritten)
{
    for (bool timeLimited : {false, true}) {
        SCOPED_TRACE(timeLimited ? "time-limited" : "on the calling thread");
        Sources s;
        fs::create_directories(s.dir / "disk-a/Other");
        const LibraryRoot root = s.connect("disk-a/Clips");
        bool relocated = false;
        s.checkpoint.set([&](const std::string&) {
            // The flag is set before the relocation starts, so only the first probe relocates and
            // later ones pass straight through. A second relocation would spoil the counter check.
            if (std::exchange(relocated, true))
                return;
            s.catalogue->relocateRoot(root.id, s.mounts.rootFor(s.path("disk-a/Other")));
        });
        const std::int64_t before = s.catalogue->generation();
        EXPECT_EQ((errorCode<ContentCode, ContentAccessError>([&] {
                      if (timeLimited)
                          s.catalogue->resolveSourceAsync(root, {});
                      else
                          s.catalogue->resolveSource(root);
                  })),
                  ContentCode::sourceChanged);
        ASSERT_TRUE(relocated);
        const LibraryRoot after = s.stored(root.id);
        EXPECT_EQ(after.path, s.path("disk-a/Other"));
        EXPECT_EQ(after.connectionState, "connected");
        EXPECT_TRUE(after.available);
        EXPECT_EQ(s.catalogue->generation() - before, 1); // the relocation's own
    }
}

// Checks the order of the look-ups by recording each probe, and checks that a share which does not
// answer neither stops the others nor makes the whole call fail.
TEST(CatalogueSources, ReconnectsLocalRootsFirstAndDropsFailures)
{
    Sources s;
    fs::create_directories(s.dir / "disk-a/More");
    // By name the share would come first.
    LibraryRoot share = s.mounts.rootFor(s.path("mnt-a/Clips"));
    share.name = "A share";
    share = s.catalogue->registerRoot(share);
    // The probe "mounted volumes" serves as both the gate and the mark of the share's look-up. If
    // a local root asked for it first, that root would be held and the comparison of positions
    // below would fail.
    const LibraryRoot first = s.connect("disk-a/Clips", false);
    const LibraryRoot second = s.connect("disk-a/More", false);

    // Shared with the share's look-up, which is still stuck when reconnecting returns.
    struct Asked {
        std::mutex mutex;
        std::vector<std::string> probes;
    };
    auto asked = std::make_shared<Asked>();
    auto release = std::make_shared<test::Gate>();
    s.checkpoint.set([asked, release](const std::string& probe) {
        {
            // The lock covers just the recording. Keeping it while waiting at the gate would block
            // every other probe and the reading of the list below.
            std::lock_guard lock(asked->mutex);
            asked->probes.push_back(probe);
        }
        if (probe == "mounted volumes")
            release->waitFor();
    });
    // Returns normally with the gate still shut: the share's timeout is swallowed here, whereas
    // resolveSourceAsync reports it to its caller.
    s.catalogue->reconnectSources({});
    release->open();

    // The share's worker goes on once released and may still add probes, so the list is read under
    // its mutex.
    std::lock_guard lock(asked->mutex);
    const std::vector<std::string>& probes = asked->probes;
    const auto shareAsked = std::find(probes.begin(), probes.end(), "mounted volumes");
    ASSERT_NE(shareAsked, probes.end());
    // A local root that was not asked at all fails too: find then returns the end, which does not
    // lie before the share's entry.
    for (const LibraryRoot& local : {first, second})
        EXPECT_LT(std::find(probes.begin(), probes.end(), "read " + local.path), shareAsked) << local.path;
    EXPECT_EQ(s.stored(first.id).connectionState, "connected");
    EXPECT_EQ(s.stored(second.id).connectionState, "connected");
    EXPECT_EQ(s.stored(share.id).connectionState, "offline");
}

// The folder is already gone, so a look-up would have turned the root offline. That it still says
// connected shows that the stop request was seen before the source was resolved.
TEST(CatalogueSources, ReconnectingStopsWhenCancelled)
{
    Sources s;
    const LibraryRoot root = s.connect("disk-a/Clips");
    fs::rename(s.dir / "disk-a/Clips", s.dir / "disk-a/Gone");
    std::stop_source cancelled;
    cancelled.request_stop();
    EXPECT_THROW(s.catalogue->reconnectSources(cancelled.get_token()), Cancelled);
    EXPECT_EQ(s.stored(root.id).connectionState, "connected");
}

// Connecting is idempotent: the same folder written with a trailing slash gives the same root, and
// the counter rises by 1 for both calls together.
TEST(CatalogueSources, ConnectingAFolder)
{
    Sources s;
    fs::create_directories(s.dir / "Footage");
    const std::int64_t before = s.catalogue->generation();
    const LibraryRoot first = s.catalogue->connectSource(s.dir / "Footage", {});
    const LibraryRoot again = s.catalogue->connectSource(s.dir / "Footage/", {});
    EXPECT_EQ(again, first);
    EXPECT_EQ(first.path, s.path("Footage"));
    EXPECT_EQ(first.connectionState, "connected");
    EXPECT_EQ(s.catalogue->generation() - before, 1);

    std::ofstream(s.dir / "clip.mov") << "not a folder";
    // A plain file is reported as a missing folder and leaves no root behind, so the catalogue
    // still has the one from above.
    EXPECT_EQ((errorCode<FileError::Code, FileError>([&] { s.catalogue->connectSource(s.dir / "clip.mov", {}); })),
              FileError::Code::fileReadNoSuchFile);
    EXPECT_EQ(s.catalogue->roots().size(), 1u);
}

// A clip "a.mov" in disk-a/Clips, catalogued with the file's stamp as it is now.
struct ClipOnDisk : Sources {
    // Initialised after the base Sources, whose constructor has made the folders, mounts and
    // catalogue that connect needs.
    LibraryRoot root = connect("disk-a/Clips");
    fs::path file = dir / "disk-a/Clips/a.mov";
    Clip clip;

    ClipOnDisk()
    {
        std::ofstream(file) << "first take";
        // The row is given the file's real identity, size and time. With invented values the file
        // would already count as changed and the "unchanged" case could not pass. The writing
        // stream closed with its statement, so the stamp covers the full content.
        const FileStamp stamp = stampFile(file);
        ConnectionPool pool(dir / "Storage/catalogue.sqlite", {});
        pool.write([&](Connection& db) {
            db.execute("INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,lastSeen) "
                       "VALUES('CLIP',?,'a.mov','',?,?,?,'SCAN')",
                       root.id, stamp.identity, stamp.size, stamp.modified);
            // The job carries revision 1, the default that the asset row just received.
            db.execute("INSERT INTO jobs(assetID,revision,state,priority) VALUES('CLIP',1,'ready',0)");
        });
        // A snapshot at revision 1. Tests change the file or the row afterwards and pass this
        // older copy to playableURL.
        clip = catalogue->requireClip("CLIP");
    }
};

// Each case changes one thing between preparing the clip and asking for its file. A file that is
// there but different gives sourceChanged; anything that keeps it from being reached gives
// sourceOffline.
TEST(CatalogueSources, PlayableFileOnlyWhileItIsWhereAndWhatTheCatalogueSays)
{
    struct Case {
        const char* name;
        std::function<void(ClipOnDisk&)> change;
        std::optional<ContentCode> error;
    };
    // The rewritten file grows from 10 to 19 bytes, so it differs from its stamp even if both
    // writes fall into the same tick of the file system's clock.
    const std::vector<Case> cases = {
        {"unchanged", [](ClipOnDisk&) {}, std::nullopt},
        {"file rewritten after preparation", [](ClipOnDisk& c) { std::ofstream(c.file) << "second, longer take"; },
         ContentCode::sourceChanged},
        {"file gone", [](ClipOnDisk& c) { fs::remove(c.file); }, ContentCode::sourceOffline},
        {"root offline", [](ClipOnDisk& c) { c.catalogue->setAvailability(c.root.id, false, std::nullopt); },
         ContentCode::sourceOffline},
        {"source folder gone", [](ClipOnDisk& c) { fs::rename(c.dir / "disk-a/Clips", c.dir / "disk-a/Gone"); },
         ContentCode::sourceOffline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipOnDisk setup;
        c.change(setup);
        // Read after the change, because marking a root unavailable goes through the catalogue and
        // should not be counted against playableURL.
        const std::int64_t before = setup.catalogue->generation();
        std::optional<ContentCode> error;
        try {
            EXPECT_EQ(setup.catalogue->playableURL(setup.clip, {}), setup.file);
        } catch (const ContentAccessError& thrown) {
            error = thrown.code();
        }
        // If a case expects an error but a path comes back, error stays empty and the comparison
        // fails here. The counter check that follows also covers the missing source folder: unlike
        // resolveSource, this call does not mark the root offline.
        EXPECT_EQ(error, c.error);
        // Finding a playable file writes nothing.
        EXPECT_EQ(setup.catalogue->generation(), before);
    }
}

// Changes the clip's row after playableURL was called and before it returns. The file on disk is
// untouched, so the refusal can come only from looking at the row again after the look-up.
TEST(CatalogueSources, PlayableFileOfAClipRemovedOrChangedMeanwhile)
{
    struct Case {
        const char* name;
        const char* update;
        ContentCode error;
    };
    // Both updates raise the revision from 1 to 2, so the removed clip is also a changed one.
    // Expecting sourceRemoved for it fixes which answer takes precedence.
    for (const Case& c : {Case{"removed", "UPDATE assets SET removed=1,revision=revision+1", ContentCode::sourceRemoved},
                          Case{"new revision", "UPDATE assets SET revision=revision+1", ContentCode::sourceChanged}}) {
        SCOPED_TRACE(c.name);
        ClipOnDisk setup;
        bool changed = false;
        setup.checkpoint.set([&](const std::string&) {
            if (std::exchange(changed, true))
                return;
            // Writes through a pool of its own, like another part of the process, while the
            // catalogue's call is waiting in its probe.
            ConnectionPool pool(setup.dir / "Storage/catalogue.sqlite", {});
            pool.write([&](Connection& db) { db.execute(c.update); });
        });
        EXPECT_EQ((errorCode<ContentCode, ContentAccessError>([&] { setup.catalogue->playableURL(setup.clip, {}); })),
                  c.error);
        // Confirms that the call reached a probe and the row was changed during it, so the error
        // above was not raised before the update.
        EXPECT_TRUE(changed);
    }
}

} // namespace
} // namespace quorv
