/*
 * Opens real catalogue files in temporary folders and checks what opening did to them, from a
 * brand new file to one left at an older level or filled with garbage. The helpers turn a database
 * into plain lists (schema lines, recorded migrations, state rows), so a whole catalogue is
 * compared with one expectation. Most checks go through a separate Connection to the same file,
 * which sees just what the Catalogue committed. The upgrade tests share one order: migrate
 * partway, insert old rows with SQL, close that connection, then open a Catalogue and read the
 * rows back. Tests share no files, as each makes its own folder.
 */
#include "QuorvCore/Catalogue/Catalogue.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/Database/Connection.h"
#include "QuorvCore/Catalogue/Database/Migrations.h"
#include "QuorvCore/Catalogue/DatabaseError.h"
#include "QuorvCore/Support/Time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace quorv {
namespace {

using test::CatalogueFolder;

// The schema as written out statement by statement (the migrations, then the read indexes
// made on opening); a changed migration shows up here.
constexpr const char* kGoldenSchema = R"SQL(
CREATE TABLE roots(id TEXT PRIMARY KEY, path TEXT NOT NULL UNIQUE, name TEXT NOT NULL, bookmark BLOB, available BOOLEAN NOT NULL DEFAULT 1);
CREATE TABLE directories(id TEXT PRIMARY KEY, rootID TEXT NOT NULL REFERENCES roots(id), relativePath TEXT NOT NULL, name TEXT NOT NULL, UNIQUE(rootID, relativePath));
CREATE TABLE assets(id TEXT PRIMARY KEY, rootID TEXT NOT NULL REFERENCES roots(id), relativePath TEXT NOT NULL, directory TEXT NOT NULL, identity TEXT NOT NULL, size INTEGER NOT NULL, modified DOUBLE NOT NULL, revision INTEGER NOT NULL DEFAULT 1, duration DOUBLE NOT NULL DEFAULT 0, width INTEGER NOT NULL DEFAULT 0, height INTEGER NOT NULL DEFAULT 0, codec TEXT NOT NULL DEFAULT '', captured DOUBLE, lastSeen TEXT NOT NULL, available BOOLEAN NOT NULL DEFAULT 1, UNIQUE(rootID, relativePath));
CREATE INDEX assets_identity ON assets(rootID, identity);
CREATE TABLE jobs(assetID TEXT PRIMARY KEY REFERENCES assets(id), revision INTEGER NOT NULL, state TEXT NOT NULL, stage TEXT NOT NULL DEFAULT 'metadata', priority INTEGER NOT NULL, error TEXT);
CREATE INDEX queue_order ON jobs(state, priority);
CREATE TABLE frames(id TEXT PRIMARY KEY, assetID TEXT NOT NULL REFERENCES assets(id), ordinal INTEGER NOT NULL, requested DOUBLE NOT NULL, actual DOUBLE NOT NULL, path TEXT NOT NULL, UNIQUE(assetID, ordinal));
CREATE TABLE scans(id TEXT PRIMARY KEY, rootID TEXT NOT NULL REFERENCES roots(id), started DOUBLE NOT NULL, finished DOUBLE, complete BOOLEAN NOT NULL DEFAULT 0, priority INTEGER NOT NULL);
CREATE TABLE details(assetID TEXT PRIMARY KEY REFERENCES assets(id) ON DELETE CASCADE, revision INTEGER NOT NULL, json BLOB NOT NULL, searchText TEXT NOT NULL);
CREATE TABLE embeddings(frameID TEXT NOT NULL REFERENCES frames(id) ON DELETE CASCADE, assetID TEXT NOT NULL REFERENCES assets(id) ON DELETE CASCADE, revision INTEGER NOT NULL, model TEXT NOT NULL, vector BLOB NOT NULL, PRIMARY KEY(frameID,model));
CREATE INDEX embeddings_asset ON embeddings(assetID,revision,model);
ALTER TABLE assets ADD COLUMN added DOUBLE NOT NULL DEFAULT 0;
ALTER TABLE assets ADD COLUMN favorite BOOLEAN NOT NULL DEFAULT 0;
ALTER TABLE assets ADD COLUMN notes TEXT NOT NULL DEFAULT '';
CREATE INDEX assets_added ON assets(added DESC);
CREATE TABLE collections(id TEXT PRIMARY KEY, name TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '', created DOUBLE NOT NULL);
CREATE TABLE collection_members(collectionID TEXT NOT NULL REFERENCES collections(id) ON DELETE CASCADE, assetID TEXT NOT NULL REFERENCES assets(id) ON DELETE CASCADE, added DOUBLE NOT NULL, PRIMARY KEY(collectionID,assetID));
CREATE INDEX memberships_asset ON collection_members(assetID);
CREATE TABLE shotlists(id TEXT PRIMARY KEY, title TEXT NOT NULL, collectionID TEXT REFERENCES collections(id) ON DELETE SET NULL, notes TEXT NOT NULL DEFAULT '', orientation TEXT NOT NULL DEFAULT 'Original', created DOUBLE NOT NULL, updated DOUBLE NOT NULL);
CREATE TABLE shots(id TEXT PRIMARY KEY, shotlistID TEXT NOT NULL REFERENCES shotlists(id) ON DELETE CASCADE, position INTEGER NOT NULL, clipID TEXT REFERENCES assets(id) ON DELETE SET NULL, revision INTEGER, start DOUBLE NOT NULL DEFAULT 0, duration DOUBLE NOT NULL DEFAULT 0, framePath TEXT, role TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '');
CREATE INDEX shots_order ON shots(shotlistID,position);
CREATE TABLE discovery_states(id TEXT PRIMARY KEY, dismissed BOOLEAN NOT NULL DEFAULT 0, shotlistID TEXT REFERENCES shotlists(id) ON DELETE SET NULL);
ALTER TABLE assets ADD COLUMN removed BOOLEAN NOT NULL DEFAULT 0;
ALTER TABLE directories ADD COLUMN lastSeen TEXT NOT NULL DEFAULT '';
CREATE TABLE library_state(id INTEGER PRIMARY KEY CHECK(id=1), generation INTEGER NOT NULL DEFAULT 0);
CREATE TABLE cache_cleanup(path TEXT PRIMARY KEY);
ALTER TABLE roots ADD COLUMN sourceType TEXT NOT NULL DEFAULT 'local';
ALTER TABLE roots ADD COLUMN sourceIdentity TEXT;
ALTER TABLE roots ADD COLUMN remountURL TEXT;
ALTER TABLE roots ADD COLUMN volumeRelativePath TEXT;
ALTER TABLE roots ADD COLUMN connectionState TEXT NOT NULL DEFAULT 'connected';
CREATE TABLE shotlist_requests(key TEXT PRIMARY KEY,fingerprint TEXT NOT NULL,shotlistID TEXT NOT NULL REFERENCES shotlists(id) ON DELETE CASCADE);
CREATE VIEW clip_fold_text AS SELECT a.id AS assetID, quorv_fold(a.relativePath || ' ' || COALESCE((SELECT d.searchText FROM details d WHERE d.assetID=a.id AND d.revision=a.revision),'')) AS folded FROM assets a;
CREATE TABLE search_folds(id INTEGER PRIMARY KEY, assetID TEXT NOT NULL UNIQUE REFERENCES assets(id) ON DELETE CASCADE, folded TEXT NOT NULL);
CREATE VIRTUAL TABLE search_index USING fts5(folded, content='search_folds', content_rowid='id', tokenize='trigram case_sensitive 1');
CREATE VIRTUAL TABLE search_index_terms USING fts5vocab(search_index, 'row');
CREATE TABLE search_fold_state(id INTEGER PRIMARY KEY CHECK(id=1), version TEXT NOT NULL);
CREATE TRIGGER search_folds_inserted AFTER INSERT ON search_folds BEGIN INSERT INTO search_index(rowid,folded) VALUES(new.id,new.folded); END;
CREATE TRIGGER search_folds_deleted AFTER DELETE ON search_folds BEGIN INSERT INTO search_index(search_index,rowid,folded) VALUES('delete',old.id,old.folded); END;
CREATE TRIGGER search_folds_updated AFTER UPDATE OF folded ON search_folds WHEN old.folded IS NOT new.folded BEGIN INSERT INTO search_index(search_index,rowid,folded) VALUES('delete',old.id,old.folded); INSERT INTO search_index(rowid,folded) VALUES(new.id,new.folded); END;
CREATE TRIGGER assets_fold_inserted AFTER INSERT ON assets BEGIN INSERT INTO search_folds(assetID,folded) SELECT assetID,folded FROM clip_fold_text WHERE assetID=new.id; END;
CREATE TRIGGER assets_fold_updated AFTER UPDATE OF relativePath,revision ON assets WHEN old.relativePath IS NOT new.relativePath OR old.revision IS NOT new.revision BEGIN UPDATE search_folds SET folded=(SELECT folded FROM clip_fold_text WHERE assetID=new.id) WHERE assetID=new.id; END;
CREATE TRIGGER details_fold_inserted AFTER INSERT ON details BEGIN UPDATE search_folds SET folded=(SELECT folded FROM clip_fold_text WHERE assetID=new.assetID) WHERE assetID=new.assetID; END;
CREATE TRIGGER details_fold_updated AFTER UPDATE ON details BEGIN UPDATE search_folds SET folded=(SELECT v.folded FROM clip_fold_text v WHERE v.assetID=search_folds.assetID) WHERE assetID IN (old.assetID,new.assetID); END;
CREATE TRIGGER details_fold_deleted AFTER DELETE ON details BEGIN UPDATE search_folds SET folded=(SELECT folded FROM clip_fold_text WHERE assetID=old.assetID) WHERE assetID=old.assetID; END;
ALTER TABLE library_state ADD COLUMN embeddingVersion INTEGER NOT NULL DEFAULT 0;
CREATE TRIGGER embeddings_version_inserted AFTER INSERT ON embeddings BEGIN UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;
CREATE TRIGGER embeddings_version_updated AFTER UPDATE ON embeddings BEGIN UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;
CREATE TRIGGER embeddings_version_deleted AFTER DELETE ON embeddings BEGIN UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;
CREATE TRIGGER frames_version_inserted AFTER INSERT ON frames BEGIN UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;
CREATE TRIGGER frames_version_updated AFTER UPDATE ON frames BEGIN UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;
CREATE TRIGGER frames_version_deleted AFTER DELETE ON frames BEGIN UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;
CREATE TRIGGER assets_version_updated AFTER UPDATE OF revision ON assets WHEN old.revision IS NOT new.revision BEGIN UPDATE library_state SET embeddingVersion=embeddingVersion+1 WHERE id=1; END;
ALTER TABLE assets ADD COLUMN changed INTEGER NOT NULL DEFAULT 0;
CREATE INDEX assets_changed ON assets(changed);
CREATE INDEX assets_removed ON assets(removed) WHERE removed=1;
CREATE TRIGGER assets_changed_updated AFTER UPDATE OF rootID,relativePath,directory,identity,size,modified,revision,duration,width,height,codec,captured,available,added,favorite,notes,removed ON assets BEGIN UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE rowid=new.rowid; END;
CREATE TRIGGER jobs_changed_updated AFTER UPDATE OF state,error ON jobs BEGIN UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE id=new.assetID; END;
CREATE TRIGGER frames_changed_inserted AFTER INSERT ON frames BEGIN UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE id=new.assetID; END;
CREATE TRIGGER frames_changed_updated AFTER UPDATE ON frames BEGIN UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE id IN (old.assetID,new.assetID); END;
CREATE TRIGGER frames_changed_deleted AFTER DELETE ON frames BEGIN UPDATE assets SET changed=(SELECT generation FROM library_state WHERE id=1) WHERE id=old.assetID; END;
CREATE TABLE search_index_deferral(id INTEGER PRIMARY KEY CHECK(id=1), above INTEGER NOT NULL);
DROP TRIGGER search_folds_inserted;
DROP TRIGGER search_folds_deleted;
DROP TRIGGER search_folds_updated;
CREATE TRIGGER search_folds_inserted AFTER INSERT ON search_folds WHEN new.id<=COALESCE((SELECT above FROM search_index_deferral WHERE id=1),new.id) BEGIN INSERT INTO search_index(rowid,folded) VALUES(new.id,new.folded); END;
CREATE TRIGGER search_folds_deleted AFTER DELETE ON search_folds WHEN old.id<=COALESCE((SELECT above FROM search_index_deferral WHERE id=1),old.id) BEGIN INSERT INTO search_index(search_index,rowid,folded) VALUES('delete',old.id,old.folded); END;
CREATE TRIGGER search_folds_updated AFTER UPDATE OF folded ON search_folds WHEN old.folded IS NOT new.folded AND new.id<=COALESCE((SELECT above FROM search_index_deferral WHERE id=1),new.id) BEGIN INSERT INTO search_index(search_index,rowid,folded) VALUES('delete',old.id,old.folded); INSERT INTO search_index(rowid,folded) VALUES(new.id,new.folded); END;
CREATE INDEX frames_cover ON frames(assetID, path) WHERE ordinal=5;
CREATE INDEX IF NOT EXISTS embeddings_model ON embeddings(model, assetID, revision, frameID);
)SQL";

// How long a connection of these tests waits for a lock held by another one. Some tests keep a
// Catalogue open while a second connection writes to its file, so a lock may be met briefly.
constexpr std::chrono::milliseconds kBusyTimeout{5000};

// Every schema object but the migrator's own, with each table's columns in stored order.
std::vector<std::string> describeSchema(Connection& db)
{
    // The result is one flat list of lines, so a failed comparison prints the object or column
    // that differs. Sorting by type and name makes the list independent of the order in which
    // objects were created.
    std::vector<std::string> lines;
    // Filtering on tbl_name rather than name also drops the indexes that belong to
    // schema_migrations. The golden database has no such table, so leaving any of them in would
    // make the two descriptions differ. SQLite keeps the CREATE text in sql, edited by each ALTER
    // TABLE, so even a difference in spelling or spacing counts.
    const auto objects = db.fetchAll(
        "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE tbl_name<>'schema_migrations' ORDER BY type, name",
        [](const Row& row) {
            // The positions 0 to 3 are used below as type, name, table and SQL. The last is NULL
            // for the indexes SQLite makes itself for PRIMARY KEY and UNIQUE, hence the optional
            // read.
            return std::vector<std::string>{row.get<std::string>("type"), row.get<std::string>("name"),
                                            row.get<std::string>("tbl_name"),
                                            row.optional<std::string>("sql").value_or("(none)")};
        });
    for (const auto& object : objects) {
        lines.push_back(object[0] + " " + object[1] + " on " + object[2] + ": " + object[3]);
        // Indexes, triggers and views are compared by their SQL alone; tables also get a line for
        // each column.
        if (object[0] != "table")
            continue;
        const auto columns = db.fetchAll(
            "SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)",
            [](const Row& row) {
                // For roots this gives "0 id TEXT notnull=0 default=(none) pk=1" and later "4
                // available BOOLEAN notnull=1 default=1 pk=0". The pk number is the column's place
                // in the primary key, so in embeddings frameID has 1 and model has 2.
                return std::to_string(row.get<std::int64_t>("cid")) + " " + row.get<std::string>("name") + " "
                    + row.get<std::string>("type") + " notnull=" + std::to_string(row.get<std::int64_t>("notnull"))
                    + " default=" + row.optional<std::string>("dflt_value").value_or("(none)")
                    + " pk=" + std::to_string(row.get<std::int64_t>("pk"));
            },
            object[1]);
        for (const auto& column : columns)
            lines.push_back("  " + column);
    }
    return lines;
}

// Reads the identifiers in the order they were recorded, so comparing with kAllMigrations checks
// the sequence of the migrations as well as their presence.
std::vector<std::string> recordedMigrations(Connection& db)
{
    return db.fetchAll("SELECT identifier FROM schema_migrations ORDER BY rowid",
                       [](const Row& row) { return row.get<std::string>("identifier"); });
}

using StateRow = std::pair<std::int64_t, std::int64_t>;

// Returns all rows instead of the one with id 1, so a missing state row shows as an empty list and
// cannot be taken for a generation of 0.
std::vector<StateRow> libraryState(Connection& db)
{
    return db.fetchAll("SELECT id, generation FROM library_state", [](const Row& row) {
        return StateRow(row.get<std::int64_t>("id"), row.get<std::int64_t>("generation"));
    });
}

// Listed in the order they are applied, which matters beyond the equality checks: the failure test
// takes the first three entries as the state before source-access-v4. A new migration goes at the
// end, together with its statements in the golden schema.
const std::vector<std::string> kAllMigrations = {"visual-library-v1",  "retrieval-v2",     "creative-library-v3",
                                                 "source-access-v4",   "mounted-source-v5", "agent-shotlists-v6",
                                                 "fast-search-v7",     "changed-clips-v8", "deferred-search-index-v9",
                                                 "cover-stills-v10"};

// Builds the same schema in two ways, once by opening a Catalogue on an empty folder and once by
// running the golden script in memory, and compares the two descriptions. The script keeps its
// ALTER TABLE statements because SQLite stores the altered text; a tidied CREATE TABLE with the
// same columns would not match.
TEST(CatalogueSchema, NewCatalogueMatchesTheGoldenSchema)
{
    CatalogueFolder folder;
    {
        // The storage folder does not exist yet, so the constructor has to create it along with
        // the file. The scope closes the catalogue before the file is examined.
        Catalogue catalogue(folder.storage());
        EXPECT_EQ(catalogue.storageURL(), folder.storage());
        EXPECT_EQ(catalogue.generation(), 0);
    }
    ASSERT_TRUE(std::filesystem::is_regular_file(folder.databaseFile()));

    Connection golden(":memory:", kBusyTimeout);
    golden.executeScript(kGoldenSchema);
    Connection opened(folder.databaseFile(), kBusyTimeout);
    EXPECT_EQ(describeSchema(opened), describeSchema(golden));
    EXPECT_EQ(recordedMigrations(opened), kAllMigrations);
    // The list the program declares and the list found in the file are each held against the same
    // literal, so neither can gain, lose or reorder an entry unnoticed.
    EXPECT_EQ(migrationIdentifiers(), kAllMigrations);
    EXPECT_EQ(libraryState(opened), (std::vector<StateRow>{{1, 0}}));
    // WAL mode is stored in the database file itself, so a connection opened after the catalogue
    // has closed still reports it.
    EXPECT_EQ(opened.queryValue<std::string>("PRAGMA journal_mode"), "wal");
}

// Opens the same folder twice and shows that the second opening commits nothing, neither a
// repeated migration nor a rebuilt index nor a touched state row.
TEST(CatalogueSchema, OpeningAnUpToDateCatalogueChangesNothing)
{
    CatalogueFolder folder;
    { Catalogue first(folder.storage()); }
    Connection observer(folder.databaseFile(), kBusyTimeout);
    const auto recordedBefore = recordedMigrations(observer);
    const auto dataVersionBefore = observer.queryValue<std::int64_t>("PRAGMA data_version");
    {
        Catalogue again(folder.storage());
        EXPECT_EQ(again.generation(), 0);
    }
    EXPECT_EQ(observer.queryValue<std::int64_t>("PRAGMA data_version"), dataVersionBefore);
    EXPECT_EQ(recordedMigrations(observer), recordedBefore);
}

// The catalogue stays open while other connections change its state row beneath it. The answers go
// from 7 to 0, so generation() reads the file on each of these calls instead of returning a number
// kept since opening, and a missing row is no error.
TEST(CatalogueSchema, MissingStateRowReadsAsGenerationZero)
{
    CatalogueFolder folder;
    Catalogue catalogue(folder.storage());
    {
        Connection db(folder.databaseFile(), kBusyTimeout);
        // A value other than 0 comes first; otherwise the 0 expected after the DELETE could not be
        // told from a state row that was still there.
        db.execute("UPDATE library_state SET generation=7");
    }
    EXPECT_EQ(catalogue.generation(), 7);
    {
        Connection db(folder.databaseFile(), kBusyTimeout);
        db.execute("DELETE FROM library_state");
    }
    EXPECT_EQ(catalogue.generation(), 0);
}

// A catalogue left at an older schema level by an earlier version of the program.
void makeCatalogueAtLevel(const CatalogueFolder& folder, std::string_view lastMigration)
{
    // SQLite creates a missing file but not its folder, and no Catalogue has run here to make it.
    std::filesystem::create_directories(folder.storage());
    Connection db(folder.databaseFile(), kBusyTimeout);
    // Stops after the named migration: with "creative-library-v3" the file records the first three
    // and has no tables or columns of later ones. The connection closes on return, so the caller
    // can open the file as a program start would.
    applyMigrations(db, lastMigration);
}

// The column assets.added does not exist at this level, so the upgrade has to work out a value for
// rows already there. An asset gets the earliest start among its root's scans, or the time of the
// upgrade if the root was not scanned.
TEST(CatalogueSchema, UpgradeFromRetrievalLevelBackFillsAddedTimes)
{
    CatalogueFolder folder;
    makeCatalogueAtLevel(folder, "retrieval-v2");
    {
        Connection db(folder.databaseFile(), kBusyTimeout);
        // SCANNED has two scans, started at 2000.5 and 1500.25. The earlier one never finished,
        // and both of the root's assets name S1 as lastSeen, so the expected 1500.25 shows that
        // neither completion nor lastSeen decides. UNSCANNED has no scan; its asset names S9,
        // which is accepted because lastSeen is not a foreign key.
        db.executeScript(R"SQL(
            INSERT INTO roots(id,path,name) VALUES('SCANNED','/a','a'),('UNSCANNED','/b','b');
            INSERT INTO scans(id,rootID,started,finished,complete,priority) VALUES
                ('S1','SCANNED',2000.5,2100,1,0),('S2','SCANNED',1500.25,NULL,0,0);
            INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,lastSeen) VALUES
                ('A1','SCANNED','one.mov','','1:1',1,1,'S1'),('A2','SCANNED','x/two.mov','x','1:2',1,1,'S1'),
                ('B1','UNSCANNED','three.mov','','1:3',1,1,'S9');
        )SQL");
    }
    // The bounds are widened to whole seconds. If the clock reads 1000.7, the lower bound is 1000,
    // so a back-fill that stores just the whole second still falls inside; the upper bound leaves
    // a second to spare.
    const double before = std::floor(nowSeconds());
    Catalogue catalogue(folder.storage());
    const double after = nowSeconds() + 1;

    Connection db(folder.databaseFile(), kBusyTimeout);
    EXPECT_EQ(db.queryValue<double>("SELECT added FROM assets WHERE id='A1'"), 1500.25);
    EXPECT_EQ(db.queryValue<double>("SELECT added FROM assets WHERE id='A2'"), 1500.25);
    // A missing value becomes -1, which fails the lower bound instead of slipping through.
    const double unscanned = db.queryValue<double>("SELECT added FROM assets WHERE id='B1'").value_or(-1);
    EXPECT_GE(unscanned, before);
    EXPECT_LE(unscanned, after);
    // Looks at the storage class in the file, which the read as double above does not show.
    EXPECT_EQ(db.queryValue<std::string>("SELECT typeof(added) FROM assets WHERE id='B1'"), "real");
    EXPECT_EQ(recordedMigrations(db), kAllMigrations);
}

// Starts one level later, where added already exists, and checks that old rows come through the
// remaining migrations with their own values and take the defaults of the new columns.
TEST(CatalogueSchema, UpgradeFromCreativeLevelKeepsRowsAsLocalConnectedSources)
{
    CatalogueFolder folder;
    makeCatalogueAtLevel(folder, "creative-library-v3");
    {
        Connection db(folder.databaseFile(), kBusyTimeout);
        db.executeScript(R"SQL(
            INSERT INTO roots(id,path,name) VALUES('R','/a','a');
            INSERT INTO assets(id,rootID,relativePath,directory,identity,size,modified,lastSeen,added) VALUES
                ('A','R','one.mov','','1:1',1,1,'S',10);
            INSERT INTO directories(id,rootID,relativePath,name) VALUES('R:x','R','x','x');
        )SQL");
    }
    Catalogue catalogue(folder.storage());
    EXPECT_EQ(catalogue.generation(), 0);

    Connection db(folder.databaseFile(), kBusyTimeout);
    EXPECT_EQ(db.queryValue<std::int64_t>("SELECT removed FROM assets WHERE id='A'"), 0);
    // The 10 given before the upgrade has to survive. The time of the upgrade in its place would
    // mean that the back-fill ran again on a catalogue that was already past it.
    EXPECT_EQ(db.queryValue<double>("SELECT added FROM assets WHERE id='A'"), 10);
    EXPECT_EQ(db.queryValue<std::string>("SELECT sourceType FROM roots WHERE id='R'"), "local");
    EXPECT_EQ(db.queryValue<std::string>("SELECT connectionState FROM roots WHERE id='R'"), "connected");
    // The row is known to exist from the two checks above, so nullopt here stands for a NULL
    // column: the upgrade invents no identity for an old root.
    EXPECT_EQ(db.queryValue<std::string>("SELECT sourceIdentity FROM roots WHERE id='R'"), std::nullopt);
    EXPECT_EQ(db.queryValue<std::string>("SELECT lastSeen FROM directories WHERE id='R:x'"), "");
    // The state table is new to this file, so its single row was inserted by the migrations and
    // not by the test.
    EXPECT_EQ(libraryState(db), (std::vector<StateRow>{{1, 0}}));
    EXPECT_EQ(recordedMigrations(db), kAllMigrations);
}

// Makes the fourth migration fail halfway, checks that the file is left exactly at the third, then
// removes the obstacle and opens again. It shows that each migration commits on its own: earlier
// ones stay recorded, and the failed one leaves nothing that would block a second run.
TEST(CatalogueSchema, FailedMigrationRollsBackAloneAndRunsAgainNextTime)
{
    CatalogueFolder folder;
    makeCatalogueAtLevel(folder, "creative-library-v3");
    {
        Connection db(folder.databaseFile(), kBusyTimeout);
        db.executeScript("CREATE TABLE cache_cleanup(path TEXT)"); // collides with source-access-v4
    }
    // The migration adds assets.removed, directories.lastSeen and library_state before it reaches
    // cache_cleanup, so real work has been done when the existing table stops it. The error leaves
    // the constructor, so no half-upgraded catalogue can be used.
    EXPECT_THROW(Catalogue{folder.storage()}, DatabaseError);
    {
        Connection db(folder.databaseFile(), kBusyTimeout);
        // The first three entries and no more: the failed migration is not recorded, and the ones
        // after it were not tried.
        EXPECT_EQ(recordedMigrations(db), (std::vector<std::string>(kAllMigrations.begin(), kAllMigrations.begin() + 3)));
        // The ALTER TABLE that ran before the failing statement was rolled back with it.
        EXPECT_EQ(db.queryValue<std::int64_t>("SELECT COUNT(*) FROM pragma_table_info('assets') WHERE name='removed'"), 0);
        // This table is also created before the failing statement, so its absence shows that new
        // tables are rolled back like new columns.
        EXPECT_EQ(db.queryValue<std::int64_t>("SELECT COUNT(*) FROM sqlite_master WHERE name='library_state'"), 0);
        // With the collision gone, nothing else has to be repaired by hand before the next
        // opening.
        db.executeScript("DROP TABLE cache_cleanup");
    }
    Catalogue catalogue(folder.storage());
    Connection db(folder.databaseFile(), kBusyTimeout);
    EXPECT_EQ(recordedMigrations(db), kAllMigrations);
}

// Covers two failures of different kinds: a folder that cannot be created comes out as a
// filesystem_error, while a file that SQLite rejects comes out as a DatabaseError with its own
// code.
TEST(CatalogueSchema, OpeningFailsWithoutAUsableFolderOrDatabase)
{
    CatalogueFolder folder;
    std::filesystem::create_directories(folder.storage());
    {
        // The temporary stream is closed at the end of the statement, so the file exists before a
        // path beneath it is tried. No folder can be made below a plain file.
        std::ofstream(folder.storage() / "blocker") << "a file, not a folder";
    }
    EXPECT_THROW(Catalogue{folder.storage() / "blocker" / "Storage"}, std::filesystem::filesystem_error);

    {
        // The content matters, since SQLite takes an empty file for a new database and would open
        // it. These 4096 bytes lack the header it looks for. The scope flushes and closes the
        // stream before the catalogue reads the file.
        std::ofstream garbage(folder.databaseFile(), std::ios::binary);
        garbage << std::string(4096, 'x');
    }
    // Written as try and catch instead of EXPECT_THROW because the code of the error is checked
    // too, not just its type.
    try {
        Catalogue catalogue(folder.storage());
        FAIL() << "opened a file that is not a database";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), DatabaseError::Code::notADatabase);
    }
}

} // namespace
} // namespace quorv
