// The catalogue schema and its migrations.
//
// Rules:
// - A migration, once shipped, never changes: catalogues in the field have recorded its
//   identifier and will not run it again. Schema changes are new migrations appended last.
// - Each migration runs in its own transaction with foreign-key checks deferred to its end,
//   and its identifier is recorded in that same transaction, so a failure rolls back exactly
//   that migration and the next opening tries it again.
// - Opening is the only time the schema changes; an up-to-date catalogue runs nothing.
// - Columns added by ALTER TABLE follow the table's original columns in the order added;
//   row readers read by column name, never by position.
//
// Schema after all migrations (ids are upper-case UUIDs unless said otherwise; times are
// seconds since 1970 and media positions seconds, as DOUBLE; BOOLEANs hold 0 or 1; cache
// paths are relative to the storage folder, source paths relative to their root with "/";
// lastSeen holds the id of the scan that last saw the row):
//   roots            connected source folders (path UNIQUE), availability, and where the
//                    folder lives: sourceType 'local'/'nas', sourceIdentity, remountURL,
//                    volumeRelativePath, connectionState.
//   directories      folders seen under a root; id = rootID ":" relativePath.
//   assets           one row per video file (a clip), UNIQUE(rootID, relativePath); its stamp
//                    (identity, size, modified), content revision, media facts, added,
//                    favorite, notes; available=0 when the file is gone, removed=1 when
//                    soft-deleted.
//   jobs             exactly one preparation job per clip: revision it prepares, state,
//                    stage, priority (smaller first), last error.
//   frames           overview stills of a clip by ordinal, with requested and actual times;
//                    frames_cover holds the path of each clip's still 5, its usual cover.
//   scans            one listing of a root: started, finished (NULL while open), complete,
//                    and the job priority of the clips it queues.
//   details          stored metadata of a clip revision: MediaMetadata JSON and folded
//                    search text.
//   embeddings       image embeddings of stills per model; deleted with their still.
//   collections, collection_members, shotlists, shots, discovery_states
//                    the creative library; members and shots cascade with their owner, a
//                    deleted clip leaves its shots as open spaces, deleted collections and
//                    shotlists clear the references to them.
//   library_state    exactly one row (id 1): generation, the change counter; embeddingVersion.
//   cache_cleanup    storage-relative cache paths queued for deletion.
//   shotlist_requests  agents' idempotency keys with the fingerprint of their proposal.
//   search_folds     per clip, the folded text its search words are looked for in: its path,
//                    a space and its current revision's search text, folded as one string
//                    (the view clip_fold_text computes it; triggers on assets and details
//                    keep it current in the transaction of every change); search_index, its
//                    trigram index (FTS5, external content, kept by triggers on
//                    search_folds), and search_index_terms, that index's term statistics.
//   search_index_deferral  at most one row, only inside a write transaction: while it is
//                    there, search_folds rows with an id above its `above` are left out of
//                    search_index (their triggers skip them), and the same transaction adds
//                    them in one pass and deletes the row before it commits.
//   search_fold_state  exactly one row once opened (id 1): the fold version the stored folds
//                    were made with.
//   library_state.embeddingVersion  moved by triggers on every change to embeddings, stills
//                    and clip revisions (and nothing else): the embedding files beside the
//                    catalogue carry the value they were written at.
//   assets.changed   the change counter as it stood when anything a clip row shows last
//                    changed: set by the insert that adds the clip (its job comes in the same
//                    transaction), and by triggers on every change to its asset columns but
//                    lastSeen, its job's state or error, and its stills. The counter only
//                    grows, so a row changed after a read that saw counter G holds G or more.
//                    assets_changed finds those rows, assets_removed counts removed clips.
#include "QuorvCore/Catalogue/Database/Migrations.h"

#include "QuorvCore/Catalogue/Database/Connection.h"

#include <array>
#include <stdexcept>

namespace quorv {

static_assert(kMigrationsTable == "schema_migrations");

namespace {

struct Migration {
    std::string_view identifier;
    std::string_view script;
};

constexpr std::array<Migration, 10> kMigrations{{
    {"visual-library-v1",
     "CREATE TABLE roots(id TEXT PRIMARY KEY, path TEXT NOT NULL UNIQUE, name TEXT NOT NULL, bookmark BLOB, "
     "available BOOLEAN NOT NULL DEFAULT 1);\n"
     "CREATE TABLE directories(id TEXT PRIMARY KEY, rootID TEXT NOT NULL REFERENCES roots(id), relativePath TEXT NOT "
     "NULL, name TEXT NOT NULL, UNIQUE(rootID, relativePath));\n"
     "CREATE TABLE assets(id TEXT PRIMARY KEY, rootID TEXT NOT NULL REFERENCES roots(id), relativePath TEXT NOT NULL, "
     "directory TEXT NOT NULL, identity TEXT NOT NULL, size INTEGER NOT NULL, modified DOUBLE NOT NULL, revision "
     "INTEGER NOT NULL DEFAULT 1, duration DOUBLE NOT NULL DEFAULT 0, width INTEGER NOT NULL DEFAULT 0, height INTEGER "
     "NOT NULL DEFAULT 0, codec TEXT NOT NULL DEFAULT '', captured DOUBLE, lastSeen TEXT NOT NULL, available BOOLEAN "
     "NOT NULL DEFAULT 1, UNIQUE(rootID, relativePath));\n"
     "CREATE INDEX assets_identity ON assets(rootID, identity);\n"
     "CREATE TABLE jobs(assetID TEXT PRIMARY KEY REFERENCES assets(id), revision INTEGER NOT NULL, state TEXT NOT "
     "NULL, stage TEXT NOT NULL DEFAULT 'metadata', priority INTEGER NOT NULL, error TEXT);\n"
     "CREATE INDEX queue_order ON jobs(state, priority);\n"
     "CREATE TABLE frames(id TEXT PRIMARY KEY, assetID TEXT NOT NULL REFERENCES assets(id), ordinal INTEGER NOT NULL, "
     "requested DOUBLE NOT NULL, actual DOUBLE NOT NULL, path TEXT NOT NULL, UNIQUE(assetID, ordinal));\n"
     "CREATE TABLE scans(id TEXT PRIMARY KEY, rootID TEXT NOT NULL REFERENCES roots(id), started DOUBLE NOT NULL, "
     "finished DOUBLE, complete BOOLEAN NOT NULL DEFAULT 0, priority INTEGER NOT NULL)"},
    {"retrieval-v2",
     "CREATE TABLE details(assetID TEXT PRIMARY KEY REFERENCES assets(id) ON DELETE CASCADE, revision INTEGER NOT "
     "NULL, json BLOB NOT NULL, searchText TEXT NOT NULL);\n"
     "CREATE TABLE embeddings(frameID TEXT NOT NULL REFERENCES frames(id) ON DELETE CASCADE, assetID TEXT NOT NULL "
     "REFERENCES assets(id) ON DELETE CASCADE, revision INTEGER NOT NULL, model TEXT NOT NULL, vector BLOB NOT NULL, "
     "PRIMARY KEY(frameID,model));\n"
     "CREATE INDEX embeddings_asset ON embeddings(assetID,revision,model)"},
    {"creative-library-v3",
     "ALTER TABLE assets ADD COLUMN added DOUBLE NOT NULL DEFAULT 0;\n"
     "ALTER TABLE assets ADD COLUMN favorite BOOLEAN NOT NULL DEFAULT 0;\n"
     "ALTER TABLE assets ADD COLUMN notes TEXT NOT NULL DEFAULT '';\n"
     // Clips that predate this migration entered the catalogue with their root's first scan.
     "UPDATE assets SET added=COALESCE((SELECT MIN(started) FROM scans s WHERE s.rootID=assets.rootID),"
     "strftime('%s','now'));\n"
     "CREATE INDEX assets_added ON assets(added DESC);\n"
     "CREATE TABLE collections(id TEXT PRIMARY KEY, name TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '', created "
     "DOUBLE NOT NULL);\n"
     "CREATE TABLE collection_members(collectionID TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE, "
     "assetID TEXT NOT NULL REFERENCES assets(id) ON DELETE CASCADE, added DOUBLE NOT NULL, "
     "PRIMARY KEY(collectionID,assetID));\n"
     "CREATE INDEX memberships_asset ON collection_members(assetID);\n"
     "CREATE TABLE shotlists(id TEXT PRIMARY KEY, title TEXT NOT NULL, collectionID TEXT REFERENCES collections(id) "
     "ON DELETE SET NULL, notes TEXT NOT NULL DEFAULT '', orientation TEXT NOT NULL DEFAULT 'Original', created DOUBLE "
     "NOT NULL, updated DOUBLE NOT NULL);\n"
     "CREATE TABLE shots(id TEXT PRIMARY KEY, shotlistID TEXT NOT NULL REFERENCES shotlists(id) ON DELETE CASCADE, "
     "position INTEGER NOT NULL, clipID TEXT REFERENCES assets(id) ON DELETE SET NULL, revision INTEGER, start DOUBLE "
     "NOT NULL DEFAULT 0, duration DOUBLE NOT NULL DEFAULT 0, framePath TEXT, role TEXT NOT NULL DEFAULT '', notes "
     "TEXT NOT NULL DEFAULT '');\n"
     "CREATE INDEX shots_order ON shots(shotlistID,position);\n"
     "CREATE TABLE discovery_states(id TEXT PRIMARY KEY, dismissed BOOLEAN NOT NULL DEFAULT 0, shotlistID TEXT "
     "REFERENCES shotlists(id) ON DELETE SET NULL)"},
    {"source-access-v4",
     "ALTER TABLE assets ADD COLUMN removed BOOLEAN NOT NULL DEFAULT 0;\n"
     "ALTER TABLE directories ADD COLUMN lastSeen TEXT NOT NULL DEFAULT '';\n"
     "CREATE TABLE library_state(id INTEGER PRIMARY KEY CHECK(id=1), generation INTEGER NOT NULL DEFAULT 0);\n"
     "INSERT INTO library_state(id) VALUES(1);\n"
     "CREATE TABLE cache_cleanup(path TEXT PRIMARY KEY)"},
    {"mounted-source-v5",
     "ALTER TABLE roots ADD COLUMN sourceType TEXT NOT NULL DEFAULT 'local';\n"
     "ALTER TABLE roots ADD COLUMN sourceIdentity TEXT;\n"
     "ALTER TABLE roots ADD COLUMN remountURL TEXT;\n"
     "ALTER TABLE roots ADD COLUMN volumeRelativePath TEXT;\n"
     "ALTER TABLE roots ADD COLUMN connectionState TEXT NOT NULL DEFAULT 'connected'"},
    {"agent-shotlists-v6",
     "CREATE TABLE shotlist_requests(key TEXT PRIMARY KEY,fingerprint TEXT NOT NULL,shotlistID TEXT NOT NULL "
     "REFERENCES shotlists(id) ON DELETE CASCADE)"},
    {"fast-search-v7",
     "CREATE VIEW clip_fold_text AS SELECT a.id AS assetID, quorv_fold(a.relativePath || ' ' || COALESCE((SELECT "
     "d.searchText FROM details d WHERE d.assetID=a.id AND d.revision=a.revision),'')) AS folded FROM assets a;\n"
     "CREATE TABLE search_folds(id INTEGER PRIMARY KEY, assetID TEXT NOT NULL UNIQUE REFERENCES assets(id) ON DELETE "
     "CASCADE, folded TEXT NOT NULL);\n"
     "CREATE VIRTUAL TABLE search_index USING fts5(folded, content='search_folds', content_rowid='id', "
     "tokenize='trigram case_sensitive 1');\n"
     "CREATE VIRTUAL TABLE search_index_terms USING fts5vocab(search_index, 'row');\n"
     "CREATE TABLE search_fold_state(id INTEGER PRIMARY KEY CHECK(id=1), version TEXT NOT NULL);\n"
     "CREATE TRIGGER search_folds_inserted AFTER INSERT ON search_folds BEGIN "
     "INSERT INTO search_index(rowid,folded) VALUES(new.id,new.folded); END;\n"
     "CREATE TRIGGER search_folds_deleted AFTER DELETE ON search_folds BEGIN "
     "INSERT INTO search_index(search_index,rowid,folded) VALUES('delete',old.id,old.folded); END;\n"
     "CREATE TRIGGER search_folds_updated AFTER UPDATE OF folded ON search_folds WHEN old.folded IS NOT new.folded "
     "BEGIN "
     "INSERT INTO search_index(search_index,rowid,folded) VALUES('delete',old.id,old.folded); "
     "INSERT INTO search_index(rowid,folded) VALUES(new.id,new.folded); END;\n"
     "CREATE TRIGGER assets_fold_inserted AFTER INSERT ON assets BEGIN "
     "INSERT INTO search_folds(assetID,folded) SELECT assetID,folded FROM clip_fold_text WHERE assetID=new.id; END;\n"
     "CREATE TRIGGER assets_fold_updated AFTER UPDATE OF relativePath,revision ON assets "
     "WHEN old.relativePath IS NOT new.relativePath OR old.revision IS NOT new.revision BEGIN "
     "UPDATE search_folds SET folded=(SELECT folded FROM clip_fold_text WHERE assetID=new.id) WHERE assetID=new.id; "
     "END;\n"
     "CREATE TRIGGER details_fold_inserted AFTER INSERT ON details BEGIN "
     "UPDATE search_folds SET folded=(SELECT folded FROM clip_fold_text WHERE assetID=new.assetID) "
     "WHERE assetID=new.assetID; END;\n"
     "CREATE TRIGGER details_fold_updated AFTER UPDATE ON details BEGIN "
     "UPDATE search_folds SET folded=(SELECT v.folded FROM clip_fold_text v WHERE v.assetID=search_folds.assetID) "
     "WHERE assetID IN (old.assetID,new.assetID); END;\n"
     "CREATE TRIGGER details_fold_deleted AFTER DELETE ON details BEGIN "
     "UPDATE search_folds SET folded=(SELECT folded FROM clip_fold_text WHERE assetID=old.assetID) "
     "WHERE assetID=old.assetID; END;\n"
     "INSERT INTO search_folds(assetID,folded) SELECT assetID,folded FROM clip_fold_text;\n"
     "ALTER TABLE library_state ADD COLUMN embeddingVersion INTEGER NOT NULL DEFAULT 0;\n"
     "CREATE TRIGGER embeddings_version_inserted AFTER INSERT ON embeddings BEGIN "
     "UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;\n"
     "CREATE TRIGGER embeddings_version_updated AFTER UPDATE ON embeddings BEGIN "
     "UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;\n"
     "CREATE TRIGGER embeddings_version_deleted AFTER DELETE ON embeddings BEGIN "
     "UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;\n"
     "CREATE TRIGGER frames_version_inserted AFTER INSERT ON frames BEGIN "
     "UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;\n"
     "CREATE TRIGGER frames_version_updated AFTER UPDATE ON frames BEGIN "
     "UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;\n"
     "CREATE TRIGGER frames_version_deleted AFTER DELETE ON frames BEGIN "
     "UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;\n"
     "CREATE TRIGGER assets_version_updated AFTER UPDATE OF revision ON assets WHEN old.revision IS NOT new.revision "
     "BEGIN UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END"},
    {"changed-clips-v8",
     "ALTER TABLE assets ADD COLUMN changed INTEGER NOT NULL DEFAULT 0;\n"
     "CREATE INDEX assets_changed ON assets(changed);\n"
     "CREATE INDEX assets_removed ON assets(removed) WHERE removed=1;\n"
     "CREATE TRIGGER assets_changed_updated AFTER UPDATE OF rootID,relativePath,directory,identity,size,modified,"
     "revision,duration,width,height,codec,captured,available,added,favorite,notes,removed ON assets BEGIN "
     "UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE rowid=new.rowid; END;\n"
     "CREATE TRIGGER jobs_changed_updated AFTER UPDATE OF state,error ON jobs BEGIN "
     "UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE id=new.assetID; END;\n"
     "CREATE TRIGGER frames_changed_inserted AFTER INSERT ON frames BEGIN "
     "UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE id=new.assetID; END;\n"
     "CREATE TRIGGER frames_changed_updated AFTER UPDATE ON frames BEGIN "
     "UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) "
     "WHERE id IN (old.assetID,new.assetID); END;\n"
     "CREATE TRIGGER frames_changed_deleted AFTER DELETE ON frames BEGIN "
     "UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE id=old.assetID; END"},
    {"deferred-search-index-v9",
     "CREATE TABLE search_index_deferral(id INTEGER PRIMARY KEY CHECK(id=1), above INTEGER NOT NULL);\n"
     "DROP TRIGGER search_folds_inserted;\n"
     "DROP TRIGGER search_folds_deleted;\n"
     "DROP TRIGGER search_folds_updated;\n"
     "CREATE TRIGGER search_folds_inserted AFTER INSERT ON search_folds "
     "WHEN new.id<=COALESCE((SELECT above FROM search_index_deferral WHERE id=1),new.id) BEGIN "
     "INSERT INTO search_index(rowid,folded) VALUES(new.id,new.folded); END;\n"
     "CREATE TRIGGER search_folds_deleted AFTER DELETE ON search_folds "
     "WHEN old.id<=COALESCE((SELECT above FROM search_index_deferral WHERE id=1),old.id) BEGIN "
     "INSERT INTO search_index(search_index,rowid,folded) VALUES('delete',old.id,old.folded); END;\n"
     "CREATE TRIGGER search_folds_updated AFTER UPDATE OF folded ON search_folds WHEN old.folded IS NOT new.folded "
     "AND new.id<=COALESCE((SELECT above FROM search_index_deferral WHERE id=1),new.id) BEGIN "
     "INSERT INTO search_index(search_index,rowid,folded) VALUES('delete',old.id,old.folded); "
     "INSERT INTO search_index(rowid,folded) VALUES(new.id,new.folded); END"},
    {"cover-stills-v10", "CREATE INDEX frames_cover ON frames(assetID, path) WHERE ordinal=5"},
}};

bool isRecorded(Connection& writer, std::string_view identifier)
{
    return writer.queryValue<std::int64_t>("SELECT 1 FROM schema_migrations WHERE identifier=?", identifier).has_value();
}

void apply(Connection& writer, const Migration& migration)
{
    writer.executeScript("BEGIN IMMEDIATE");
    try {
        writer.executeScript("PRAGMA defer_foreign_keys=ON");
        writer.executeScript(migration.script);
        writer.execute("INSERT INTO schema_migrations(identifier) VALUES(?)", migration.identifier);
        writer.executeScript("COMMIT");
    } catch (...) {
        try {
            writer.executeScript("ROLLBACK");
        } catch (...) {
            // The failed statement may already have ended the transaction.
        }
        throw;
    }
}

} // namespace

std::vector<std::string> migrationIdentifiers()
{
    std::vector<std::string> identifiers;
    for (const Migration& migration : kMigrations)
        identifiers.emplace_back(migration.identifier);
    return identifiers;
}

void applyMigrations(Connection& writer, std::string_view lastIdentifier)
{
    writer.executeScript("CREATE TABLE IF NOT EXISTS schema_migrations(identifier TEXT NOT NULL PRIMARY KEY)");
    for (const Migration& migration : kMigrations) {
        if (!isRecorded(writer, migration.identifier))
            apply(writer, migration);
        if (migration.identifier == lastIdentifier)
            return;
    }
    if (!lastIdentifier.empty())
        throw std::invalid_argument("unknown migration identifier: " + std::string(lastIdentifier));
}

void ensureReadIndexes(Connection& writer)
{
    writer.executeScript(
        "CREATE INDEX IF NOT EXISTS embeddings_model ON embeddings(model, assetID, revision, frameID)");
}

} // namespace quorv
