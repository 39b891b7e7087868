/*
 * Opens and configures a SQLite connection and lends out its prepared statements. Preparing looks
 * the SQL text up in an index over a list ordered by recency: a miss compiles and caches, a hit
 * moves the entry to the front, and a hit on a borrowed entry compiles a separate statement
 * outside the cache. The list owns the cached handles; the index only refers to its entries.
 */
#include "QuorvCore/Catalogue/Database/Connection.h"

#include "QuorvCore/Catalogue/Database/Internal/SqliteCall.h"
#include "QuorvCore/Support/Unicode.h"

#include <sqlite3.h>

#include <string>

namespace quorv {

namespace {

// quorv_fold(x): TEXT is folded as it stands, a BLOB is folded when it is valid UTF-8, and
// everything else (NULL, numbers, invalid bytes) folds to the empty text.
void quorvFold(sqlite3_context* context, int, sqlite3_value** arguments)
{
    // SQLite calls this from C code, which an exception must not unwind through, so failures
    // become SQL errors.
    try {
        sqlite3_value* argument = arguments[0];
        std::string folded;
        const int type = sqlite3_value_type(argument);
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            // A zero-length BLOB gives a null pointer, replaced below by an empty text.
            const auto* bytes = static_cast<const char*>(sqlite3_value_blob(argument));
            const std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(argument)));
            if (type == SQLITE_TEXT)
                folded = foldText(makeValidUTF8(text));
            else if (isValidUTF8(text))
                folded = foldText(text);
        }
        sqlite3_result_text64(context, folded.data(), folded.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

} // namespace

// Owns one compiled handle. Index keys view sql and each lent Statement is given the address of
// inUse, so an entry must keep its address while it is cached.
struct Connection::CachedStatement {
    CachedStatement(std::string_view sql, sqlite3_stmt* handle) : sql(sql), handle(handle) {}
    ~CachedStatement() { sqlite3_finalize(handle); }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    const std::string sql;
    sqlite3_stmt* const handle;
    // Starts borrowed, so the trim that follows an insertion cannot finalize the statement about
    // to be handed out.
    bool inUse = true;
};

Connection::Connection(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout, Access access)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (opened != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message and must be closed, so the
        // text is copied first.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(opened, message + " (" + file.string() + ")");
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        checkSqlite(sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count())), db_);
        // Innocuous: the search triggers and views of the schema call it.
        checkSqlite(sqlite3_create_function_v2(db_, "quorv_fold", 1,
                                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                               quorvFold, nullptr, nullptr, nullptr),
                    db_);
        // Reading the schema here makes a file that is not a database fail at opening.
        executeScript("PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; SELECT count(*) FROM sqlite_master");
        if (access == Access::readOnlyQueries)
            executeScript("PRAGMA query_only=ON");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

Connection::~Connection()
{
    // The index goes first because its keys view the entries' texts; the entries then finalize
    // their statements before the connection closes.
    statementIndex_.clear();
    statements_.clear();
    sqlite3_close_v2(db_);
}

void Connection::executeScript(std::string_view sql)
{
    const std::string text(sql);
    char* message = nullptr;
    const int result = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
    if (result != SQLITE_OK) {
        const std::string detail = message ? message : sqlite3_errstr(result);
        sqlite3_free(message);
        throw DatabaseError(sqlite3_extended_errcode(db_), detail + " - while executing `" + text + "`");
    }
}

void Connection::releaseCachedPages()
{
    sqlite3_db_release_memory(db_);
}

Statement Connection::prepare(std::string_view sql)
{
    const auto found = statementIndex_.find(sql);
    if (found == statementIndex_.end()) {
        CachedStatement& entry = statements_.emplace_front(sql, compile(sql, SQLITE_PREPARE_PERSISTENT));
        statementIndex_.emplace(entry.sql, statements_.begin());
        trimCache();
        return Statement(entry.handle, true, &entry.inUse);
    }
    CachedStatement& entry = *found->second;
    if (entry.inUse)
        return Statement(compile(sql, 0), false, nullptr);
    // Splicing relinks the node without moving it, so the iterator in the index stays valid.
    statements_.splice(statements_.begin(), statements_, found->second);
    entry.inUse = true;
    return Statement(entry.handle, true, &entry.inUse);
}

sqlite3_stmt* Connection::compile(std::string_view sql, unsigned flags)
{
    sqlite3_stmt* handle = nullptr;
    const int result = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), flags, &handle, nullptr);
    if (result != SQLITE_OK)
        throwSqliteError(result, db_, sql);
    return handle;
}

void Connection::trimCache()
{
    // Walks from the least recently used end, stepping over borrowed entries. With 65 entries and
    // the last one borrowed, the 64th is finalized; with all borrowed, the list stays at 65.
    auto candidate = statements_.end();
    while (statements_.size() > kStatementCacheSize && candidate != statements_.begin()) {
        --candidate;
        if (candidate->inUse)
            continue;
        statementIndex_.erase(candidate->sql);
        candidate = statements_.erase(candidate);
    }
}

std::int64_t Connection::changes() const
{
    // Rows changed by triggers are not counted, so an asset update that also refreshes its search
    // fold reports only the asset rows.
    return sqlite3_changes64(db_);
}

} // namespace quorv
