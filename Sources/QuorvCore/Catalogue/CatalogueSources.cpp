// Source resolution and connection: finding where each source folder is now, recording it
// in the root's row (connection state, availability, path and reference columns), and
// handing out a clip's file only while it is where and what the catalogue says.
//
// Every look-up that a caller waits for runs as a time-limited read of the catalogue's
// SourceIO, keyed by the root's id ("new-source" while a new folder is connected). Work on a
// worker owns copies of what it uses, since a stuck call may outlive its caller and even
// the catalogue; database work stays on the caller's thread.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/ContentAccessError.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/SourceAccess/FileStamping.h"
#include "QuorvCore/Support/Cancelled.h"
#include "QuorvCore/Support/Unicode.h"

#include <unistd.h>

#include <algorithm>

namespace quorv {

namespace {

constexpr const char* kNewSourceKey = "new-source";

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (!a || !b)
        return !a && !b;
    return toNFC(*a) == toNFC(*b);
}

// True when the stored row still names the folder the caller looked up.
bool sameSource(const LibraryRoot& stored, const LibraryRoot& looked)
{
    return sameText(stored.sourceIdentity, looked.sourceIdentity) &&
           sameText(stored.volumeRelativePath, looked.volumeRelativePath);
}

bool isNetwork(const LibraryRoot& root)
{
    return root.sourceType == "nas";
}

const LibraryRoot* rootWithID(const std::vector<LibraryRoot>& roots, const std::string& id)
{
    const auto found = std::find_if(roots.begin(), roots.end(), [&](const LibraryRoot& root) { return root.id == id; });
    return found == roots.end() ? nullptr : &*found;
}

[[noreturn]] void throwContent(ContentAccessError::Code code)
{
    throw ContentAccessError(code);
}

// The clip's file inside the folder found for its root, accepted only while it is readable
// and unchanged since it was catalogued.
std::filesystem::path checkedClipFile(const SourceLookup& lookup, const LibraryRoot& root, const Clip& stored)
{
    const ResolvedSource found = lookup.find(root);
    if (!found.path)
        throwContent(ContentAccessError::Code::sourceOffline);
    const std::filesystem::path file = std::filesystem::path(*found.path) / stored.relativePath;
    if (access(file.c_str(), R_OK) != 0)
        throwContent(ContentAccessError::Code::sourceOffline);
    if (!stampFile(file).matches(stored))
        throwContent(ContentAccessError::Code::sourceChanged);
    return file;
}

} // namespace

ResolvedSource Catalogue::findSource(const LibraryRoot& root) const
{
    return sourceLookup_->find(root);
}

std::optional<std::filesystem::path> Catalogue::applySource(const ResolvedSource& outcome, const LibraryRoot& root)
{
    if (outcome.path && outcome.reference) {
        const SourceReference& reference = *outcome.reference;
        // The stored row is checked in the transaction that rewrites it, so a relocation that
        // lands meanwhile is never overwritten with what the look-up found for the old folder.
        write([&](Connection& db) {
            const std::optional<LibraryRoot> row = db.fetchOne("SELECT * FROM roots WHERE id=?", readLibraryRoot, root.id);
            if (!row || !sameSource(*row, root))
                throwContent(ContentAccessError::Code::sourceChanged);
            db.execute("UPDATE roots SET path=?,available=1,sourceType=?,sourceIdentity=?,remountURL=?,"
                       "volumeRelativePath=?,connectionState='connected' WHERE id=?",
                       *outcome.path, reference.kind, reference.identity, reference.remountURL, reference.subfolder,
                       root.id);
            if (!(root.available && toNFC(root.path) == toNFC(*outcome.path) && root.connectionState == "connected"))
                bumpGeneration(db);
        });
        return std::filesystem::path(*outcome.path);
    }
    const std::vector<LibraryRoot> stored = roots();
    const LibraryRoot* row = rootWithID(stored, root.id);
    if (row == nullptr || !sameSource(*row, root))
        throwContent(ContentAccessError::Code::sourceChanged);
    setAvailability(root.id, false, std::nullopt);
    write([&](Connection& db) {
        db.execute("UPDATE roots SET connectionState=? WHERE id=?", outcome.state, root.id);
        if (root.connectionState != outcome.state)
            bumpGeneration(db);
    });
    return std::nullopt;
}

std::optional<std::filesystem::path> Catalogue::resolveSource(const LibraryRoot& root)
{
    return applySource(findSource(root), root);
}

void Catalogue::refreshAvailability()
{
    for (const LibraryRoot& root : roots())
        resolveSource(root);
}

std::optional<std::filesystem::path> Catalogue::resolveSourceAsync(const LibraryRoot& root, std::stop_token stop)
{
    if (isNetwork(root)) {
        write([&](Connection& db) {
            db.execute("UPDATE roots SET connectionState='reconnecting' WHERE id=?", root.id);
            bumpGeneration(db);
        });
    }
    try {
        const ResolvedSource outcome = sourceIO_->read(root.id, isNetwork(root), sourceIO_->limits().sourceReadTimeout,
                                                       [lookup = sourceLookup_, root] { return lookup->find(root); }, stop);
        throwIfCancelled(stop);
        return applySource(outcome, root);
    } catch (const Cancelled&) {
        throw;
    } catch (const ContentAccessError& error) {
        if (error.code() != ContentAccessError::Code::sourceChanged)
            setAvailability(root.id, false, std::nullopt);
        throw;
    } catch (...) {
        // A source that did not answer in time, or whose earlier read is stuck, is offline.
        setAvailability(root.id, false, std::nullopt);
        throw;
    }
}

void Catalogue::reconnectSources(std::stop_token stop)
{
    std::vector<LibraryRoot> all = roots();
    // Local roots first, each kind in name order: no local root waits for a network one.
    std::stable_sort(all.begin(), all.end(),
                     [](const LibraryRoot& a, const LibraryRoot& b) { return a.sourceType < b.sourceType; });
    for (const LibraryRoot& root : all) {
        throwIfCancelled(stop);
        try {
            resolveSourceAsync(root, stop);
        } catch (...) {
            // Callers learn each root's outcome from the next snapshot.
        }
    }
}

LibraryRoot Catalogue::connectSource(const std::filesystem::path& folder, std::stop_token stop)
{
    LibraryRoot candidate = sourceIO_->read(kNewSourceKey, true, sourceIO_->limits().sourceReadTimeout,
                                            [folder] { return prepareRoot(folder); }, stop);
    throwIfCancelled(stop);
    return registerRoot(candidate);
}

void Catalogue::locateSource(const std::string& rootID, const std::filesystem::path& folder, std::stop_token stop)
{
    LibraryRoot candidate = sourceIO_->read(rootID, true, sourceIO_->limits().sourceReadTimeout,
                                            [folder] { return prepareRoot(folder); }, stop);
    throwIfCancelled(stop);
    relocateRoot(rootID, candidate);
}

// The clip's stored row and its root, when both say the clip may be read.
std::pair<Clip, LibraryRoot> Catalogue::readableClipAndRoot(const Clip& clip) const
{
    Clip stored = requireClip(clip.id, clip.revision);
    if (stored.status == "missing")
        throwContent(ContentAccessError::Code::sourceOffline);
    const std::vector<LibraryRoot> all = roots();
    const LibraryRoot* root = rootWithID(all, stored.rootID);
    if (root == nullptr || !root->available)
        throwContent(ContentAccessError::Code::sourceOffline);
    return {std::move(stored), *root};
}

std::filesystem::path Catalogue::sourceURL(const Clip& clip) const
{
    const auto [stored, root] = readableClipAndRoot(clip);
    return checkedClipFile(*sourceLookup_, root, stored);
}

std::filesystem::path Catalogue::playableURL(const Clip& clip, std::stop_token stop) const
{
    const std::vector<LibraryRoot> all = roots();
    const LibraryRoot* root = rootWithID(all, clip.rootID);
    if (root == nullptr)
        throwContent(ContentAccessError::Code::sourceOffline);
    const auto [stored, readableRoot] = readableClipAndRoot(clip);
    std::filesystem::path file = sourceIO_->read(
        root->id, isNetwork(*root), sourceIO_->limits().sourceReadTimeout,
        [lookup = sourceLookup_, rootRow = readableRoot, clipRow = stored] { return checkedClipFile(*lookup, rootRow, clipRow); }, stop);
    // The clip may have been removed or changed while its file was looked up.
    requireClip(clip.id, clip.revision);
    return file;
}

} // namespace quorv
