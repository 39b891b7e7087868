/*
 * Turns one row of a query result into a library record, and writes two kinds of record back with
 * a single INSERT. The readers look fields up by column name, so a query may list its columns in
 * any order, and the call used for a field decides whether it is required or may be absent. The
 * inserts match columns to values by position instead. Nothing is kept between calls, and
 * transactions are left to the caller.
 */
#include "QuorvCore/Catalogue/Database/RecordRows.h"

#include "QuorvCore/Catalogue/Database/Connection.h"

#include <string>

namespace quorv {

// Members are assigned by name, so these lines can be reordered without changing the result.
LibraryRoot readLibraryRoot(const Row& row)
{
    LibraryRoot root;
    root.id = row.get<std::string>("id");
    root.path = row.get<std::string>("path");
    root.name = row.get<std::string>("name");
    root.bookmark = row.optional<Blob>("bookmark");
    root.available = row.get<bool>("available");
    root.sourceType = row.get<std::string>("sourceType");
    root.sourceIdentity = row.optional<std::string>("sourceIdentity");
    root.remountURL = row.optional<std::string>("remountURL");
    root.volumeRelativePath = row.optional<std::string>("volumeRelativePath");
    root.connectionState = row.get<std::string>("connectionState");
    return root;
}

// The values fill the record by position, so they must stay in the order LibraryDirectory
// declares. All four are strings: a swapped pair would still compile and put the name where the
// path belongs.
LibraryDirectory readLibraryDirectory(const Row& row)
{
    return LibraryDirectory{
        row.get<std::string>("id"),
        row.get<std::string>("rootID"),
        row.get<std::string>("relativePath"),
        row.get<std::string>("name"),
    };
}

// Also filled by position; requested and actual are both doubles, so the compiler would not notice
// them exchanged.
PreviewFrame readPreviewFrame(const Row& row)
{
    return PreviewFrame{
        row.get<std::string>("id"),
        row.get<std::string>("assetID"),
        row.get<std::int64_t>("ordinal"),
        row.get<double>("requested"),
        row.get<double>("actual"),
        row.get<std::string>("path"),
    };
}

// The count is read as a required field, so a query on the bare table, without that computed
// column, throws here.
LibraryCollection readLibraryCollection(const Row& row)
{
    return LibraryCollection{
        row.get<std::string>("id"),
        row.get<std::string>("name"),
        row.get<std::string>("notes"),
        row.get<double>("created"),
        row.get<std::int64_t>("clipCount"),
    };
}

Shotlist readShotlist(const Row& row)
{
    return Shotlist{
        row.get<std::string>("id"),
        row.get<std::string>("title"),
        row.optional<std::string>("collectionID"),
        row.get<std::string>("notes"),
        row.get<std::string>("orientation"),
        row.get<double>("created"),
        row.get<double>("updated"),
    };
}

// clipID and revision are read independently of each other, so code using an entry must check both
// for absence.
ShotEntry readShotEntry(const Row& row)
{
    return ShotEntry{
        row.get<std::string>("id"),
        row.get<std::string>("shotlistID"),
        row.get<std::int64_t>("position"),
        row.optional<std::string>("clipID"),
        row.optional<std::int64_t>("revision"),
        row.get<double>("start"),
        row.get<double>("duration"),
        row.optional<std::string>("framePath"),
        row.get<std::string>("role"),
        row.get<std::string>("notes"),
    };
}

// A field added here with get must also join the select list, or reading any clip throws.
Clip readClip(const Row& row)
{
    Clip clip;
    clip.id = row.get<std::string>("id");
    clip.rootID = row.get<std::string>("rootID");
    clip.relativePath = row.get<std::string>("relativePath");
    clip.directory = row.get<std::string>("directory");
    clip.identity = row.get<std::string>("identity");
    clip.size = row.get<std::int64_t>("size");
    clip.modified = row.get<double>("modified");
    clip.revision = row.get<std::int64_t>("revision");
    clip.duration = row.get<double>("duration");
    clip.width = row.get<std::int64_t>("width");
    clip.height = row.get<std::int64_t>("height");
    clip.codec = row.get<std::string>("codec");
    // Absent stays distinct from 0, which is a valid time value.
    clip.captured = row.optional<double>("captured");
    clip.status = row.get<std::string>("status");
    clip.error = row.optional<std::string>("error");
    clip.coverPath = row.optional<std::string>("coverPath");
    clip.added = row.get<double>("added");
    clip.favorite = row.get<bool>("favorite");
    clip.notes = row.get<std::string>("notes");
    return clip;
}

void insertLibraryRoot(Connection& db, const LibraryRoot& root)
{
    // Ten columns, ten placeholders and ten arguments pair up by order, so a new column must be
    // added at the same place in all three.
    db.execute("INSERT INTO roots(id,path,name,bookmark,available,sourceType,sourceIdentity,remountURL,"
               "volumeRelativePath,connectionState) VALUES(?,?,?,?,?,?,?,?,?,?)",
               root.id, root.path, root.name, root.bookmark, root.available, root.sourceType, root.sourceIdentity,
               root.remountURL, root.volumeRelativePath, root.connectionState);
}

void insertPreviewFrame(Connection& db, const PreviewFrame& frame)
{
    db.execute("INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES(?,?,?,?,?,?)", frame.id,
               frame.assetID, frame.ordinal, frame.requested, frame.actual, frame.path);
}

} // namespace quorv
