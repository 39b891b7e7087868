/*
 * Exercises a connection pool over one SQLite catalogue file: the setup of its connections, reads
 * beside an open write, rollback, lock timeouts and the schema's foreign-key actions. The pool
 * tests each build their own PoolFixture, so they start at generation 0 and use that counter as
 * the visible trace of a committed write: bumpGeneration inside write(), readGeneration inside
 * read(). Where a result depends on threads overlapping, a barrier or a pair of promises fixes the
 * order, with no sleeps to tune.
 */
#include "QuorvCore/Catalogue/Database/ConnectionPool.h"

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/DatabaseError.h"
#include "QuorvCore/Support/Unicode.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorv {
namespace {

using namespace std::chrono_literals;
using test::CatalogueFolder;

// A migrated catalogue file and a pool on it with a known number of readers.
struct PoolFixture {
    explicit PoolFixture(ConnectionPool::Options options = {})
    {
        // The temporary is destroyed at the end of this statement, so the catalogue object has
        // prepared the file and is gone before the pool opens it.
        Catalogue{folder.storage()};
        pool = folder.pool(options);
    }

    std::int64_t generation()
    {
        std::int64_t value = -1;
        pool->read([&](Connection& db) { value = readGeneration(db); });
        return value;
    }

    CatalogueFolder folder;
    std::unique_ptr<ConnectionPool> pool;
};

struct FoldCase {
    const char* name;
    const char* argument; // an SQL expression
    const char* expected;
};

// The literals are split after \x89 because a hex escape takes every hex digit that follows, and
// the c of "clair" is one. The invalid blob C3 28 FF fails twice: 28 cannot continue the sequence
// C3 opens, and FF never occurs in UTF-8.
const FoldCase kFoldCases[] = {
    {"accented text", "'\xC3\x89" "clair'", "eclair"},
    {"upper-case text", "'ECLAIR'", "eclair"},
    {"blob of valid UTF-8", "CAST('\xC3\x89" "clair' AS BLOB)", "eclair"},
    {"blob of invalid UTF-8", "X'C328FF'", ""},
    {"null", "NULL", ""},
    {"integer", "42", ""},
    {"real", "4.5", ""},
};

// Evaluates every case on the connection; quorv_fold always answers TEXT.
void expectFoldCases(Connection& db)
{
    for (const auto& c : kFoldCases) {
        SCOPED_TRACE(c.name);
        const std::string expression = std::string("quorv_fold(") + c.argument + ")";
        EXPECT_EQ(db.queryValue<std::string>("SELECT " + expression), c.expected);
        EXPECT_EQ(db.queryValue<std::string>("SELECT typeof(" + expression + ")"), "text");
    }
}

TEST(ConnectionPool, FoldAndForeignKeysOnEveryConnection)
{
    // Reader count, thread count and barrier size are one constant on purpose: with fewer readers
    // than threads the barrier would never fill and the test would hang.
    constexpr int kReaders = 3;
    PoolFixture fixture({.busyTimeout = 5000ms, .readerCount = kReaders});
    fixture.pool->write([](Connection& db) {
        expectFoldCases(db);
        EXPECT_EQ(db.queryValue<std::int64_t>("PRAGMA foreign_keys"), 1);
        EXPECT_EQ(db.queryValue<std::int64_t>("PRAGMA synchronous"), 1); // NORMAL
    });
    // All readers busy at once, so each check runs on a different connection.
    std::barrier allBorrowed(kReaders);
    std::vector<std::jthread> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.emplace_back([&] {
            fixture.pool->read([&](Connection& db) {
                allBorrowed.arrive_and_wait();
                expectFoldCases(db);
                EXPECT_EQ(db.queryValue<std::int64_t>("PRAGMA foreign_keys"), 1);
            });
        });
}

TEST(ConnectionPool, SqlFoldAgreesWithTheStoredSearchTextFold)
{
    Connection db(":memory:", 5000ms);
    // The last sample spells its accent as E plus the combining mark U+0301, while the first uses
    // a single precomposed letter. Expected values come from foldText, so this pins agreement
    // between the two folds and not a particular spelling.
    const std::string texts[] = {"Caf\xC3\xA9 au LAIT", "Stra\xC3\x9F" "e", "\xC3\x85ngstr\xC3\xB6m", "na\xC3\xAFve",
                                 "\xCE\x9F\xCE\x94\xCE\x8C\xCE\xA3", "plain ascii 123", "E\xCC\x81" "clair"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(db.queryValue<std::string>("SELECT quorv_fold(?)", text), foldText(text));
    }
    // Only deterministic functions may appear in an index expression.
    EXPECT_NO_THROW(db.executeScript("CREATE TABLE t(x TEXT); CREATE INDEX t_fold ON t(quorv_fold(x))"));
}

TEST(ConnectionPool, ReadDuringAnOpenWriteSeesTheStateBeforeIt)
{
    PoolFixture fixture;
    std::promise<void> writeOpen;
    std::promise<void> readDone;
    std::future<void> readDoneFuture = readDone.get_future();
    std::jthread writer([&] {
        fixture.pool->write([&](Connection& db) {
            bumpGeneration(db);
            EXPECT_EQ(readGeneration(db), 1); // the writer sees its own change
            writeOpen.set_value();
            // The time limit turns a blocked read into a failure: after 10 s the writer gives up,
            // its transaction ends, and the main thread can go on instead of deadlocking.
            EXPECT_EQ(readDoneFuture.wait_for(10s), std::future_status::ready) << "the read waited for the writer";
        });
    });
    writeOpen.get_future().wait();
    EXPECT_EQ(fixture.generation(), 0);
    readDone.set_value();
    writer.join();
    EXPECT_EQ(fixture.generation(), 1);
}

TEST(ConnectionPool, ConcurrentIncrementsAreAllCounted)
{
    constexpr int kThreads = 6;
    constexpr int kWritesEach = 40;
    PoolFixture fixture;
    {
        // The inner scope joins all threads before the total is read: 6 threads times 40 writes
        // gives 240, and a lost update would leave less.
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                for (int n = 0; n < kWritesEach; ++n) {
                    fixture.pool->write([](Connection& db) { bumpGeneration(db); });
                    (void)fixture.generation();
                }
            });
    }
    EXPECT_EQ(fixture.generation(), kThreads * kWritesEach);
    EXPECT_EQ(Catalogue(fixture.folder.storage()).generation(), kThreads * kWritesEach);
}

TEST(ConnectionPool, FailedWritesLeaveNothingBehind)
{
    PoolFixture fixture;
    // The first failure comes from the callback itself, the second from SQLite, each after a bump
    // that had already succeeded.
    EXPECT_THROW(fixture.pool->write([](Connection& db) {
        bumpGeneration(db);
        throw std::runtime_error("operation failed after its first statement");
    }),
                 std::runtime_error);
    try {
        fixture.pool->write([](Connection& db) {
            bumpGeneration(db);
            db.execute("INSERT INTO library_state(id, generation) VALUES(2, 0)");
        });
        ADD_FAILURE() << "the CHECK constraint let a second state row in";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), DatabaseError::Code::constraint);
    }
    EXPECT_EQ(fixture.generation(), 0);
    // The writer is usable again after each failure.
    fixture.pool->write([](Connection& db) { bumpGeneration(db); });
    EXPECT_EQ(fixture.generation(), 1);
}

TEST(ConnectionPool, WriteFailsWithBusyWhenAnotherWriterKeepsTheFile)
{
    PoolFixture fixture;
    // A second pool on the same file brings its own connections, so the two writers meet at
    // SQLite's file lock and not inside one pool.
    auto impatient = fixture.folder.pool({.busyTimeout = 100ms, .readerCount = 1});
    std::promise<void> holding;
    std::promise<void> release;
    std::jthread holder([&] {
        fixture.pool->write([&](Connection& db) {
            // Writing before signalling ensures the lock is really held when the main thread
            // starts its attempt.
            bumpGeneration(db);
            holding.set_value();
            release.get_future().wait();
        });
    });
    holding.get_future().wait();
    const auto started = std::chrono::steady_clock::now();
    try {
        impatient->write([](Connection& db) { bumpGeneration(db); });
        ADD_FAILURE() << "wrote while another connection held the write lock";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.code(), DatabaseError::Code::busy);
    }
    // Shows that the attempt waited for its 100 ms timeout and did not fail at once; the bound is
    // 10 ms lower to allow for timer granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 90ms);
    release.set_value();
    holder.join();
    std::int64_t seen = -1;
    impatient->read([&](Connection& db) { seen = readGeneration(db); });
    EXPECT_EQ(seen, 1);
}

TEST(ConnectionPool, ReadersCannotWrite)
{
    PoolFixture fixture;
    EXPECT_THROW(fixture.pool->read([](Connection& db) { bumpGeneration(db); }), DatabaseError);
    EXPECT_EQ(fixture.generation(), 0);
}

TEST(ConnectionPool, SchemaCascadesAndSetNullActions)
{
    PoolFixture fixture;
    fixture.pool->write([](Connection& db) {
        test::seedRoot(db, "R");
        test::seedClip(db, {.id = "A", .rootID = "R", .relativePath = "a.mov"});
        test::seedClip(db, {.id = "B", .rootID = "R", .relativePath = "b.mov"});
        // Stills F1 and F2 belong to clip A. Shotlist S refers to collection C and holds shot X of
        // clip A; T has no collection and holds shot Y of clip B. Request k and discovery state D
        // both point at S.
        db.executeScript(R"SQL(
            INSERT INTO frames(id,assetID,ordinal,requested,actual,path) VALUES('F1','A',0,0,0,'p/0.jpg'),('F2','A',1,1,1,'p/1.jpg');
            INSERT INTO embeddings(frameID,assetID,revision,model,vector) VALUES('F1','A',1,'m',X'00'),('F2','A',1,'m',X'00');
            INSERT INTO details(assetID,revision,json,searchText) VALUES('B',1,'{}','b');
            INSERT INTO collections(id,name,created) VALUES('C',  'c', 1);
            INSERT INTO collection_members(collectionID,assetID,added) VALUES('C','A',1),('C','B',1);
            INSERT INTO shotlists(id,title,collectionID,created,updated) VALUES('S','s','C',1,1),('T','t',NULL,1,1);
            INSERT INTO shots(id,shotlistID,position,clipID) VALUES('X','S',0,'A'),('Y','T',0,'B');
            INSERT INTO shotlist_requests(key,fingerprint,shotlistID) VALUES('k','f','S');
            INSERT INTO discovery_states(id,shotlistID) VALUES('D','S');
        )SQL");
    });
    struct Case {
        const char* name;
        const char* deletion;
        const char* check; // counts rows that must be gone or cleared: expected 0
    };
    // The cases build on each other, since each deletion is committed before the next case runs.
    // "SELECT 1" deletes nothing and checks another effect of the deletion before it: removing C
    // empties the memberships, then the next case finds S's reference cleared. In the last case X
    // has already gone with S, so only Y's clip reference and B's details are left to count.
    const Case cases[] = {
        {"a still takes its embeddings", "DELETE FROM frames WHERE id='F1'", "SELECT COUNT(*) FROM embeddings WHERE frameID='F1'"},
        {"a collection takes its memberships", "DELETE FROM collections WHERE id='C'", "SELECT COUNT(*) FROM collection_members"},
        {"a collection clears its shotlists' reference", "SELECT 1", "SELECT COUNT(*) FROM shotlists WHERE collectionID IS NOT NULL"},
        {"a shotlist takes its shots", "DELETE FROM shotlists WHERE id='S'", "SELECT COUNT(*) FROM shots WHERE shotlistID='S'"},
        {"a shotlist takes its request rows", "SELECT 1", "SELECT COUNT(*) FROM shotlist_requests"},
        {"a shotlist clears discovery states", "SELECT 1", "SELECT COUNT(*) FROM discovery_states WHERE shotlistID IS NOT NULL"},
        {"a clip takes details and leaves open shots", "DELETE FROM jobs WHERE assetID='B'; DELETE FROM assets WHERE id='B'",
         "SELECT (SELECT COUNT(*) FROM details) + (SELECT COUNT(*) FROM shots WHERE clipID IS NOT NULL)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.pool->write([&](Connection& db) {
            db.executeScript(c.deletion);
            EXPECT_EQ(db.queryValue<std::int64_t>(c.check), 0);
        });
    }
    // The zero counts above would also hold if the rows had been deleted, so this confirms that D
    // and Y still exist.
    fixture.pool->read([](Connection& db) {
        EXPECT_EQ(db.queryValue<std::int64_t>("SELECT COUNT(*) FROM discovery_states"), 1);
        EXPECT_EQ(db.queryValue<std::int64_t>("SELECT COUNT(*) FROM shots WHERE id='Y' AND clipID IS NULL"), 1);
    });
    // Foreign keys are enforced: a clip of an unknown root is refused.
    EXPECT_THROW(fixture.pool->write([](Connection& db) {
        test::seedClip(db, {.id = "Z", .rootID = "NOPE", .relativePath = "z.mov"});
    }),
                 DatabaseError);
}

TEST(ConnectionPool, SameStatementTextCanBeNested)
{
    PoolFixture fixture;
    fixture.pool->write([](Connection& db) {
        test::seedRoot(db, "R1");
        test::seedRoot(db, "R2");
    });
    fixture.pool->read([](Connection& db) {
        const char* sql = "SELECT id FROM roots ORDER BY id";
        std::vector<std::string> pairs;
        // The outer statement is still being stepped when the inner query asks for the same text.
        // If both shared one prepared statement, running the inner would reset the outer; two
        // roots must give all 2 x 2 pairs.
        Statement outer = db.prepare(sql);
        while (outer.step())
            for (const auto& inner : db.fetchAll(sql, [](const Row& row) { return row.get<std::string>("id"); }))
                pairs.push_back(outer.row().get<std::string>("id") + inner);
        EXPECT_EQ(pairs, (std::vector<std::string>{"R1R1", "R1R2", "R2R1", "R2R2"}));
    });
}

} // namespace
} // namespace quorv
