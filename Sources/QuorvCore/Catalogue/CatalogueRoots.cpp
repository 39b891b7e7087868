// Roots: turning a folder into a root, registering it once (the same folder connected twice
// gives the same root; a folder inside or around a connected one is refused), pointing a
// root at a new folder, recording whether it is reachable, and listing the roots.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"
#include "QuorvCore/Catalogue/LibraryError.h"
#include "QuorvCore/SourceAccess/Bookmark.h"
#include "QuorvCore/SourceAccess/SourceReference.h"
#include "QuorvCore/Support/FileError.h"
#include "QuorvCore/Support/Unicode.h"
#include "QuorvCore/Support/Uuid.h"

namespace quorv {

namespace {

// True when one path is the other's ancestor, or either is "/". Equal paths do not count.
bool pathsNest(const std::string& a, const std::string& b)
{
    const std::string first = toNFC(a);
    const std::string second = toNFC(b);
    return first == "/" || second == "/" || first.starts_with(second + "/") || second.starts_with(first + "/");
}

bool sameText(const std::string& a, const std::string& b)
{
    return toNFC(a) == toNFC(b);
}

// The rule of registration: nested paths, or two folders of one network share of which one
// is the share's top or lies inside the other.
bool overlaps(const LibraryRoot& root, const LibraryRoot& candidate)
{
    if (pathsNest(root.path, candidate.path))
        return true;
    const std::string identity = candidate.sourceIdentity.value_or("");
    const std::string subfolder = toNFC(candidate.volumeRelativePath.value_or(""));
    if (candidate.sourceType != "nas" || !root.sourceIdentity || !sameText(*root.sourceIdentity, identity))
        return false;
    if (subfolder.empty() || !root.volumeRelativePath || root.volumeRelativePath->empty())
        return true;
    const std::string rootSubfolder = toNFC(*root.volumeRelativePath);
    return subfolder.starts_with(rootSubfolder + "/") || rootSubfolder.starts_with(subfolder + "/");
}

bool sameRoot(const LibraryRoot& root, const LibraryRoot& candidate)
{
    if (sameText(root.path, candidate.path))
        return true;
    return root.sourceIdentity && sameText(*root.sourceIdentity, candidate.sourceIdentity.value_or("")) &&
           root.volumeRelativePath && sameText(*root.volumeRelativePath, candidate.volumeRelativePath.value_or(""));
}

} // namespace

LibraryRoot Catalogue::prepareRoot(const std::filesystem::path& folder)
{
    const std::filesystem::path path = std::filesystem::canonical(folder);
    if (!std::filesystem::is_directory(path))
        throw FileError(FileError::Code::fileReadNoSuchFile);
    const SourceReference reference = SourceReference::inspect(path);

    LibraryRoot root;
    root.id = makeUUID();
    root.path = path.string();
    root.name = path == path.root_path() ? path.string() : path.filename().string();
    // A folder that cannot be bookmarked is still connected, without a bookmark.
    try {
        root.bookmark = Bookmark::make(path).bytes();
    } catch (const std::exception&) {
        root.bookmark.reset();
    }
    root.available = true;
    root.sourceType = reference.kind;
    root.sourceIdentity = reference.identity;
    root.remountURL = reference.remountURL;
    root.volumeRelativePath = reference.subfolder;
    root.connectionState = "connected";
    return root;
}

LibraryRoot Catalogue::addRoot(const std::filesystem::path& folder)
{
    return registerRoot(prepareRoot(folder));
}

LibraryRoot Catalogue::registerRoot(const LibraryRoot& candidate)
{
    return write([&](Connection& db) {
        const std::vector<LibraryRoot> stored = db.fetchAll("SELECT * FROM roots", readLibraryRoot);
        for (const LibraryRoot& root : stored)
            if (sameRoot(root, candidate))
                return root;
        for (const LibraryRoot& root : stored)
            if (overlaps(root, candidate))
                throw LibraryError(LibraryError::Code::overlappingRoot);
        insertLibraryRoot(db, candidate);
        bumpGeneration(db);
        return candidate;
    });
}

std::vector<LibraryRoot> Catalogue::roots() const
{
    return read([](Connection& db) { return db.fetchAll("SELECT * FROM roots ORDER BY name", readLibraryRoot); });
}

void Catalogue::setAvailability(const std::string& rootID, bool available, const std::optional<std::string>& path)
{
    write([&](Connection& db) {
        const std::optional<bool> stored = db.queryValue<bool>("SELECT available FROM roots WHERE id=?", rootID);
        if (stored != available)
            bumpGeneration(db);
        db.execute("UPDATE roots SET available=?,connectionState=CASE WHEN ? THEN 'connected' ELSE 'offline' END "
                   "WHERE id=?",
                   available, available, rootID);
        if (path)
            db.execute("UPDATE roots SET path=? WHERE id=?", *path, rootID);
    });
}

void Catalogue::relocateRoot(const std::string& rootID, const std::filesystem::path& folder)
{
    relocateRoot(rootID, prepareRoot(folder));
}

// The overlap check reads before the write: a root connected in between is not seen.
void Catalogue::relocateRoot(const std::string& rootID, const LibraryRoot& candidate)
{
    for (const LibraryRoot& root : roots())
        if (root.id != rootID && (sameText(root.path, candidate.path) || pathsNest(root.path, candidate.path)))
            throw LibraryError(LibraryError::Code::overlappingRoot);
    write([&](Connection& db) {
        db.execute("UPDATE roots SET path=?,bookmark=?,available=1,sourceType=?,sourceIdentity=?,remountURL=?,"
                   "volumeRelativePath=?,connectionState='connected' WHERE id=?",
                   candidate.path, candidate.bookmark, candidate.sourceType, candidate.sourceIdentity,
                   candidate.remountURL, candidate.volumeRelativePath, rootID);
        bumpGeneration(db);
    });
}

} // namespace quorv
