// The library catalogue: the one object of the process that owns catalogue.sqlite in the
// storage folder. Every library read and write goes through its methods, each running its
// database work as one transaction on the connection pool (reads on readers beside the one
// writer, writes serialised on the writer), so it is safe to call from any thread and holds
// no lock of its own. Mutations that the window and agents must notice increment the change
// counter library_state.generation in the same transaction.
//
// Implementation is split by topic: Catalogue.cpp (opening, migrations, change counter) and
// one Catalogue<Topic>.cpp per section below. Methods use read()/write() and the helpers of
// Database/CatalogueAccess.h, which only core .cpp files include.
#pragma once

#include "QuorvCore/Catalogue/SearchCondition.h"
#include "QuorvCore/Records/CataloguePreparation.h"
#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/DiscoveredFile.h"
#include "QuorvCore/Records/DiscoveryState.h"
#include "QuorvCore/Records/FileStamp.h"
#include "QuorvCore/Records/InventoryRevision.h"
#include "QuorvCore/Records/LibraryCollection.h"
#include "QuorvCore/Records/LibraryRoot.h"
#include "QuorvCore/Records/LibrarySnapshot.h"
#include "QuorvCore/Records/MediaMetadata.h"
#include "QuorvCore/Records/PreviewFrame.h"
#include "QuorvCore/Records/ProposedShot.h"
#include "QuorvCore/Records/SearchFilters.h"
#include "QuorvCore/Records/SearchHit.h"
#include "QuorvCore/Records/ShotEntry.h"
#include "QuorvCore/Records/Shotlist.h"
#include "QuorvCore/SourceAccess/SourceIO.h"
#include "QuorvCore/SourceAccess/SourceLookup.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorv {

class Connection;
class ConnectionPool;
class EmbeddingFile;
class SearchWordStatistics;
struct DiscoveryIdea;

struct CatalogueOptions {
    // How long a statement retries while another process holds the database file.
    std::chrono::milliseconds busyTimeout{5000};
    // Reader connections opened at most, beside the one writer.
    int readerCount = 4;
    // Admission and time limits of every read of a source folder.
    SourceIO::Limits sourceIO;
    // The file-system questions of source look-ups.
    SourceLookup::Probes sourceProbes = SourceLookup::systemProbes();
    // Threads of a visual ranking that runs alone (0: one per core); concurrent rankings
    // use one each.
    unsigned visualSearchThreads = 0;
    // Ready clips whose stills recovery reads and checks at a time: bounds its memory at
    // any library size.
    std::size_t recoveryClipsPerRead = 2048;
};

class Catalogue {
public:
    using InventoryRevision = quorv::InventoryRevision;

    // ---- Opening -------------------------------------------------------------------------
    // Creates the storage folder at the path storageURL (with intermediate folders; the
    // …URL names of this class all hold file-system paths), opens the pool on
    // catalogue.sqlite there (created when missing) and applies the pending migrations.
    // Throws std::filesystem::filesystem_error or DatabaseError; no catalogue exists then.
    explicit Catalogue(std::filesystem::path storageURL, CatalogueOptions options = {});
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // The path of the storage folder; every stored cache path is relative to it.
    const std::filesystem::path& storageURL() const noexcept { return storageURL_; }

    // ---- Change counter ------------------------------------------------------------------
    // The change counter; 0 when its row is missing. One read.
    std::int64_t generation() const;

    // ---- Roots and the library snapshot --------------------------------------------------
    // A new root for a folder, not stored: its path with links resolved, its name, bookmark
    // and source reference, available and connected. Throws std::filesystem::filesystem_error
    // (the folder cannot be examined) or FileError(fileReadNoSuchFile) (not a folder).
    static LibraryRoot prepareRoot(const std::filesystem::path& folder);
    // prepareRoot, then registerRoot.
    LibraryRoot addRoot(const std::filesystem::path& folder);
    // Stores a candidate root, or returns the stored root of the same folder (same path, or
    // same volume identity and subfolder) unchanged. Throws LibraryError(overlappingRoot) when
    // the folder lies inside or around a connected one. One write.
    LibraryRoot registerRoot(const LibraryRoot& candidate);
    // Every root, ordered by name (byte order). One read.
    std::vector<LibraryRoot> roots() const;
    // Records whether a root is reachable (state "connected" or "offline"), and its new path
    // when one is given. The counter moves only when the flag changes or the root is missing.
    void setAvailability(const std::string& rootID, bool available, const std::optional<std::string>& path);
    // Points a root at another folder (its own current folder is allowed); throws
    // LibraryError(overlappingRoot) when the folder equals, lies inside or around another root.
    void relocateRoot(const std::string& rootID, const std::filesystem::path& folder);
    void relocateRoot(const std::string& rootID, const LibraryRoot& candidate);
    // Removes the staging folders and files (".pending-…") an interrupted run left in the
    // storage folder.
    void discardAbandonedStaging() const;
    // Roots, folders, live clips, the removed count and the change counter, in one read.
    LibrarySnapshot snapshot() const;
    // Brings `snapshot`, read earlier from this catalogue (or the empty one), up to what
    // snapshot() would read now, reading of the clips only those changed since; all of them
    // when a root changed. One read; `snapshot` is left as it was when the read fails.
    void refreshSnapshot(LibrarySnapshot& snapshot) const;
    // The stills of a live clip, ordered by ordinal; throws the clip check's errors.
    std::vector<PreviewFrame> frames(const std::string& clipID) const;
    // The live clip with that id, or nothing (no error is reported).
    std::optional<Clip> clip(const std::string& clipID) const noexcept;

    // ---- Scans and reconciliation --------------------------------------------------------
    // Opens a scan of the root and returns its id (an upper-case UUID). Its priority is one
    // more than the largest job priority. Throws on an unknown root. One write.
    // The calls after it take that id as scanID (called the scan generation elsewhere;
    // unrelated to the change counter generation()); rows the scan sees store it as lastSeen.
    std::string beginScan(const std::string& rootID);
    // Records a folder the scan entered (its id is the root id, ":" and the path). One write.
    void directory(const std::string& rootID, const std::string& relativePath, const std::string& name,
                   const std::string& scanID);
    // Reconciles one stamped video file with the catalogue: a new clip, the same clip seen
    // again, moved or renamed (identity kept), changed or returning (new revision, queued from
    // the start); a clip holding the path of a moved one is retired. One write.
    void discover(const std::string& rootID, const std::string& relativePath, const FileStamp& stamp,
                  const std::string& scanID);
    // Reconciles each file as discover() does, all in one write that readers see whole: a
    // file whose reconciliation fails is rolled back alone and its error returned at its
    // index (nullptr for the others). The counter moves once, when any file changed
    // something; files seen again unchanged in place get their lastSeen in one statement.
    // Throws when the write as a whole fails (nothing of the batch is applied then).
    std::vector<std::exception_ptr> discoverBatch(const std::string& rootID, std::span<const DiscoveredFile> files,
                                                  const std::string& scanID);
    // Closes the scan; a complete one retires the clips and folders it did not see. Then
    // deletes the queued cache files. The counter moves either way.
    void finishScan(const std::string& rootID, const std::string& scanID, bool complete);

    // ---- Preparation queue ---------------------------------------------------------------
    // Returns claimed clips to the queue, closes open scans as incomplete, and re-queues for
    // new stills the ready clips whose still files are gone (offline roots are not checked).
    void recoverInterruptedWork();
    // Marks the next waiting clip running and returns it as read (status still "pending"):
    // of the given root, else of local roots when localOnly, else of any; unavailable clips
    // and roots are never claimed. One write.
    std::optional<Clip> claimNext(const std::optional<std::string>& rootID, bool localOnly);
    // Stores the metadata and search text of the clip's revision; dropped silently when the
    // clip moved on. A ready clip stays ready. Throws CodingError for a non-finite number
    // before anything is written.
    void saveMetadata(const MediaMetadata& metadata, const Clip& clip);
    // Stores the clip's stills and marks it ready; false (nothing written) when the clip
    // moved on or was removed.
    bool complete(const Clip& clip, const std::vector<PreviewFrame>& frames);
    // Marks the job failed with a message for the user, when job and clip are still at the
    // clip's revision.
    void fail(const Clip& clip, const std::string& message);
    // Gives a running clip of that revision back to the queue.
    void release(const Clip& clip);
    // Queues every failed clip again.
    void retryFailures();
    // The path of the storage folder with the relative path appended; no check is made.
    std::filesystem::path previewURL(const std::string& relativePath) const;
    // The metadata stored for the clip's revision, or nothing (no row, or the clip moved on).
    // Throws ContentAccessError (unknownClip, sourceRemoved) or the decoding error.
    std::optional<MediaMetadata> metadata(const Clip& clip) const;

    // ---- Clip access, removal and cache clean-up -----------------------------------------
    // Largest cache file previewData reads, in bytes.
    static constexpr std::int64_t kCacheReadLimit = 8'388'608;

    // The clip, or ContentAccessError: unknownClip, sourceRemoved (whatever the revision), or
    // sourceChanged when a revision is given and differs. An offline clip passes. One read.
    Clip requireClip(const std::string& id, std::optional<std::int64_t> revision = std::nullopt) const;
    // Whether requireClip would return a clip; every error reads as false.
    bool canAccessClip(const std::string& id, std::optional<std::int64_t> revision = std::nullopt) const noexcept;
    // The clip if it exists and is not removed. One read.
    std::optional<Clip> workingClip(const std::string& id) const;
    // Throws ContentAccessError(sourceChanged) when the clip was removed or its revision moved.
    void requirePreparation(const Clip& clip) const;
    // The bytes of a cached still or sheet (a storage-relative path inside a cache folder) of
    // a clip at a revision, checked before and after the read. Throws the clip check's
    // errors, FileError(fileReadInvalidFileName) for a path outside the caches, the file
    // system's error, or LibraryWorkError(responseTooLarge) above kCacheReadLimit.
    std::vector<std::uint8_t> previewData(std::string_view path, const std::string& clipID,
                                          std::int64_t revision) const;
    // Soft-deletes the clips inside the caller's write transaction and queues their cache
    // files; the counter moves once for a non-empty list.
    static void revoke(const std::vector<std::string>& clipIDs, Connection& db);
    // Deletes the queued cache files and dequeues them. An entry that cannot be deleted stays
    // queued and is logged; only database errors are thrown.
    void cleanRevokedCaches() const;

    // ---- Preparation summary and inventory -----------------------------------------------
    // Whether a scan is open, the queue's counts of live clips, and the roots whose latest
    // scan was incomplete (also while it is open). One read.
    CataloguePreparation preparationStatus() const;
    // When the root's latest complete scan finished, or nothing. One read.
    std::optional<double> lastSuccessfulRefresh(const std::string& rootID) const;
    // Every clip row, removed ones included, by id. One read.
    std::map<std::string, InventoryRevision> inventoryRevisions() const;

    // ---- Collections, favourites and notes -----------------------------------------------
    // The title to store: white space and line breaks trimmed from both ends, the first 200
    // characters kept. Throws OrganizationError(emptyTitle) when nothing is left.
    static std::string validTitle(std::string_view title);
    // Every collection with its count of member clips that are not removed, by name ignoring
    // case. One read.
    std::vector<LibraryCollection> collections() const;
    // Stores a collection under a valid title and returns its new id. One write.
    std::string createCollection(std::string_view name);
    // Renames a collection; an unknown id is no error. One write.
    void renameCollection(const std::string& collectionID, std::string_view name);
    // Deletes a collection with its memberships and unlinks its shotlists; an unknown id is no
    // error. One write.
    void removeCollection(const std::string& collectionID);
    // Adds a clip to a collection (keeping a membership's first time) or takes it out. Throws
    // the clip check's errors, sourceRemoved when the clip went in the meantime, or
    // DatabaseError for an unknown collection. Moves the counter, also when nothing changed.
    void setMembership(const std::string& clipID, const std::string& collectionID, bool included);
    // Collection ids by clip id, for clips that are not removed. One read.
    std::map<std::string, std::set<std::string>> memberships() const;
    // Sets a clip's favourite flag or notes (cut to 20,000 characters). Throws the clip
    // check's errors. Moves the counter, also when the clip was removed in the meantime.
    void setFavorite(const std::string& clipID, bool favorite);
    void setClipNotes(const std::string& clipID, std::string_view notes);
    // The most recently added live clips, `limit` clamped to 1...100. One read.
    std::vector<Clip> recentClips(int limit) const;

    // ---- Shotlists and shots -------------------------------------------------------------
    // None of these move the change counter.
    // Every shotlist, most recently updated first. One read.
    std::vector<Shotlist> shotlists() const;
    // The shots of a shotlist in order; a shot whose clip is gone or at another revision is
    // listed without its still. An unknown id gives no shots.
    std::vector<ShotEntry> shots(const std::string& shotlistID) const;
    // Stores a shotlist under a valid title; throws DatabaseError for an unknown collection.
    std::string createShotlist(std::string_view title, const std::optional<std::string>& collectionID);
    // Replaces the editable fields (notes cut to 20,000 characters). Throws emptyTitle, or
    // invalidRange for an orientation other than the four. An unknown id is no error.
    void updateShotlist(const std::string& shotlistID, std::string_view title,
                        const std::optional<std::string>& collectionID, std::string_view notes,
                        const std::string& orientation);
    // Deletes a shotlist with its shots and request rows; its still files stay.
    void removeShotlist(const std::string& shotlistID);
    // Appends a shot, inserts it before `before`, or fills `replacing`, and returns its id.
    // Without a clip the shot is an open space (no still, start and duration 0). With a clip,
    // the range must lie within it and the shot gets its own copy of `frame` (or of the still
    // nearest `start`) under "shot-previews/". Throws the clip check's errors,
    // OrganizationError(invalidRange / unknownItem), FileError(fileReadInvalidFileName) for a
    // frame path outside the caches, file-system errors, LibraryError(sourceChanged) when
    // the clip changed before the write, or DatabaseError. A failed add leaves no copy.
    std::string addShot(const std::string& shotlistID, const std::optional<std::string>& clipID, double start,
                        double duration, const std::optional<std::string>& before,
                        const std::optional<std::string>& replacing, std::string_view role,
                        const std::optional<PreviewFrame>& frame);
    // Removes a shot and closes the gap; throws unknownItem. Its still file stays.
    void removeShot(const std::string& shotID);
    // Puts a shotlist's shots in the given order, which must hold each of its shots exactly
    // once; throws invalidOrdering otherwise.
    void reorderShots(const std::string& shotlistID, const std::vector<std::string>& shotIDs);
    // Sets a shot's role (cut to 100 characters) and notes (20,000); throws unknownItem.
    void annotateShot(const std::string& shotID, std::string_view role, std::string_view notes);
    // Marks a shotlist as changed now, inside the caller's write transaction.
    static void touchShotlist(const std::string& shotlistID, Connection& db);

    // ---- Agent shotlist proposals --------------------------------------------------------
    // Saves an agent's proposal as a new shotlist (1 to 100 shots, each with its own copy of
    // the still nearest its start) under an idempotency key of 1 to 200 characters, and
    // returns its id. The same key with the same proposal returns the shotlist saved first,
    // without checking or writing anything; with another proposal it throws
    // LibraryWorkError(idempotencyConflict). Throws OrganizationError(emptyTitle /
    // invalidRange), the clip check's errors, previewData's errors, file-system errors,
    // CodingError for a non-finite number, or DatabaseError; a failed save leaves no copy.
    // Moves the counter once per shotlist saved.
    std::string saveProposedShotlist(std::string_view title, const std::vector<ProposedShot>& shots,
                                     std::string_view idempotencyKey);

    // ---- Source resolution ---------------------------------------------------------------
    // The governor through which every access to a source folder runs; lives as long as the
    // catalogue (stuck reads may outlive both, harmlessly).
    SourceIO& sourceIO() const noexcept { return *sourceIO_; }

    // Looks the root's folder up (bookmark, stored path, mounted volumes). Blocks on the file
    // system; never fails.
    ResolvedSource findSource(const LibraryRoot& root) const;
    // Stores a look-up's outcome for the root value it was made for and returns the folder
    // found. Throws ContentAccessError(sourceChanged), writing nothing, when the stored row no
    // longer names that folder (gone, or another identity or subfolder); database errors.
    std::optional<std::filesystem::path> applySource(const ResolvedSource& outcome, const LibraryRoot& root);
    // findSource then applySource, on the calling thread without a time limit.
    std::optional<std::filesystem::path> resolveSource(const LibraryRoot& root);
    // resolveSource for every root in name order; the first failure stops and is thrown.
    void refreshAvailability();
    // Looks the root up as a time-limited source read. A network root is "reconnecting" while
    // it is looked up; busy, timeout and database errors mark the root offline before they
    // are thrown; Cancelled and sourceChanged write nothing.
    std::optional<std::filesystem::path> resolveSourceAsync(const LibraryRoot& root, std::stop_token stop);
    // Resolves every root, local ones first, dropping their failures; throws only Cancelled
    // (checked before each root) or the failure to read the roots.
    void reconnectSources(std::stop_token stop);
    // Prepares the folder as a time-limited read keyed "new-source", then registers it.
    LibraryRoot connectSource(const std::filesystem::path& folder, std::stop_token stop);
    // Prepares the folder as a time-limited read keyed by the root, then points the root at it.
    void locateSource(const std::string& rootID, const std::filesystem::path& folder, std::stop_token stop);
    // The path of the clip's file, when the clip passes its check, its root is available and
    // found, and the file is readable and unchanged (ContentAccessError sourceOffline or
    // sourceChanged otherwise). Blocks on the file system.
    std::filesystem::path sourceURL(const Clip& clip) const;
    // sourceURL's path as a time-limited read keyed by the clip's root, then the clip checked
    // again.
    std::filesystem::path playableURL(const Clip& clip, std::stop_token stop) const;

    // ---- Search, embeddings and discovery states -----------------------------------------
    // Largest page of any search; smaller limits are raised to 1, negative offsets to 0.
    static constexpr std::int64_t kSearchPageLimit = 10'000;

    // The condition of a search: the live clips that match every present filter and contain
    // every word of the query in their folded path and search text. Words in `indexedWords`
    // are first narrowed by the word index (the same clips, found sooner when few hold the
    // word). Pure; never fails.
    static SearchCondition conditions(const SearchFilters& filters, std::string_view query,
                                      const std::set<std::string>& indexedWords = {});
    // One page of matching clips, newest first (capture time, else modification time) or by
    // relative path without regard to case; ties by clip id. One read.
    std::vector<Clip> search(std::string_view query, const SearchFilters& filters, bool newestFirst,
                             std::int64_t limit, std::int64_t offset) const;
    // The number of clips search pages through. One read.
    std::int64_t searchCount(std::string_view query, const SearchFilters& filters) const;

    // Stores the embedding of a still for the clip revision it was taken from (replacing an
    // earlier one of the model) and moves the change counter; false, writing nothing, when
    // the still is gone or the clip was removed or changed. Throws CodingError(invalidValue)
    // unless the vector is 512 finite values. One write.
    bool saveEmbedding(std::span<const float> vector, const PreviewFrame& frame, const Clip& clip,
                       const std::string& model) const;
    // Whether the still has an embedding of the model for the clip's revision. One read.
    bool hasEmbedding(const PreviewFrame& frame, const Clip& clip, const std::string& model) const;
    // Current embeddings (stills, not clips) of the model on live clips. One read.
    std::int64_t embeddingCount(const std::string& model) const;
    // Clips matching the filters with at least one current embedding of the model. One read.
    std::int64_t visualClipCount(const SearchFilters& filters, const std::string& model) const;
    // One page of the clips matching the filters, ranked by the similarity of their best
    // still (of equal scores the lowest ordinal) to the query vector (best first, ties by
    // clip id). Scores the model's embedding file when it is current, else reads the
    // catalogue and writes the file anew. Throws CodingError(invalidValue) for a vector that
    // is not 512 finite values, Cancelled when a stop is requested during the scan. One read.
    std::vector<SearchHit> visualSearch(std::span<const float> vector, const std::string& model,
                                        const SearchFilters& filters, std::int64_t limit, std::int64_t offset,
                                        std::stop_token stop = {}) const;
    // Writes the model's embedding file anew unless it is current (visual preparation calls
    // it when it ends, so that the next ranking finds it). Throws Cancelled. One read.
    void refreshEmbeddingFile(const std::string& model, std::stop_token stop = {}) const;

    // ---- Discovery states -----------------------------------------------------------------
    // None of these move the change counter.
    // The remembered state of an idea; the default state when it was never dismissed or
    // saved. One read.
    DiscoveryState discoveryState(const std::string& ideaID) const;
    // Dismisses an idea or shows it again, keeping the shotlist it was saved as. One write.
    void dismissDiscovery(const std::string& ideaID, bool dismissed);
    // Shows every dismissed idea again. One write.
    void restoreDiscoveries();
    // The shotlist the idea was saved as, while it exists; otherwise saves the idea as a new
    // shotlist titled after it with one shot per hit (see discoveryShotMoment) and remembers
    // it. Throws addShot's errors (the clip check's, invalidRange, sourceChanged) and
    // DatabaseError; a failed save leaves no shotlist, no remembered id and no still copy.
    std::string saveDiscovery(const DiscoveryIdea& idea);

private:
    // What reconciling one file did to its clip.
    struct Reconciliation {
        std::string clipID;
        // Seen again unchanged where it was: only its lastSeen is still to be written.
        bool unchangedInPlace = false;
    };
    // One file of a discoverBatch, inside its write.
    static Reconciliation reconcile(Connection& db, const std::string& rootID, const DiscoveredFile& file,
                                    const std::string& scanID, std::int64_t priority);

    // Tests set the pause hooks below through it.
    friend class CatalogueTestHooks;

    // The absolute path of the file a storage-relative cache path names, confined to the cache
    // folders.
    std::filesystem::path cacheURL(std::string_view path) const;
    // Undoes a failed saveDiscovery: removes the new shotlist and then its shots' still
    // copies. Failures are ignored.
    void discardSavedDiscovery(const std::string& shotlistID) noexcept;
    // The clip as stored and its root, when the clip passes its check and its root is
    // available; ContentAccessError otherwise.
    std::pair<Clip, LibraryRoot> readableClipAndRoot(const Clip& clip) const;
    // requireClip for an edit of the clip's own fields or memberships.
    void requireEditableClip(const std::string& clipID) const;

    // Run `work(Connection&)` in one read transaction / one write transaction and return its
    // result; an exception from the work rolls the transaction back and propagates.
    // Defined in Database/CatalogueAccess.h.
    template <class Work>
    auto read(Work&& work) const;
    template <class Work>
    auto write(Work&& work) const;

    // Made first, before the storage folder exists.
    std::unique_ptr<SourceIO> sourceIO_;
    // Shared with look-ups that may still run on a stuck worker after the catalogue is gone.
    std::shared_ptr<const SourceLookup> sourceLookup_;
    std::filesystem::path storageURL_;
    std::unique_ptr<ConnectionPool> pool_;
    // Test-only: runs after a proposal's stills are copied, before its write.
    std::function<void()> afterProposalStillsCopied_;
    // Test-only: runs after the clip check of a favourite, notes or membership edit, before
    // its write.
    std::function<void()> afterClipEditCheck_;
    // The model's embedding file when it is mapped, or on disk, at the embedding version;
    // else nullptr.
    std::shared_ptr<const EmbeddingFile> mappedEmbeddingFile(const std::string& model, std::int64_t version) const;
    // Where the model's embedding file lives: beside the catalogue, named after the model's
    // digest.
    std::filesystem::path embeddingFileURL(const std::string& model) const;
    // Keeps the file just written, so that rankings at its version map it.
    void keepEmbeddingFile(const std::string& model, std::int64_t version) const;

    unsigned visualSearchThreads_;
    std::size_t recoveryClipsPerRead_;
    mutable std::atomic<int> visualSearches_{0};
    mutable std::mutex embeddingFilesMutex_;
    mutable std::map<std::string, std::shared_ptr<const EmbeddingFile>> embeddingFiles_;
    // embeddingCount per model with the change counter it was read at.
    struct CountAtGeneration {
        std::int64_t generation;
        std::int64_t count;
    };
    mutable std::mutex embeddingCountsMutex_;
    mutable std::map<std::string, CountAtGeneration> embeddingCounts_;
    // The word index's statistics the metadata searches consult.
    std::unique_ptr<SearchWordStatistics> searchWordStatistics_;
};

} // namespace quorv
