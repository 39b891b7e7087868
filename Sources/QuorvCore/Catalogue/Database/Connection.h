// One SQLite connection of the catalogue, configured as every catalogue connection must be:
// busy time-out, foreign keys on, synchronous=NORMAL, and the SQL function quorv_fold.
// Prepared statements are cached per connection, the most recently used ones only: search
// SQL differs with every query's word count and filters. A connection is used by one thread
// at a time and never held across blocking source I/O.
#pragma once

#include "QuorvCore/Catalogue/Database/Statement.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace quorv {

class Connection {
public:
    enum class Access { readWrite, readOnlyQueries };

    // The most prepared statements a connection keeps (statements still borrowed aside).
    static constexpr std::size_t kStatementCacheSize = 64;

    // Opens (creating when missing) and configures the database file. Throws DatabaseError.
    Connection(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout,
               Access access = Access::readWrite);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a script of statements separated by ";" (no parameters, no rows).
    void executeScript(std::string_view sql);

    // A cached prepared statement for the SQL text (a fresh one while the cached one is
    // still borrowed). Beyond kStatementCacheSize texts the least recently used statement
    // that is not borrowed is finalized.
    Statement prepare(std::string_view sql);

    // How many prepared statements the cache holds.
    std::size_t cachedStatementCount() const noexcept { return statements_.size(); }

    // Prepares, binds the arguments to positions 1, 2, ... and runs the statement.
    template <class... Args>
    void execute(std::string_view sql, const Args&... args)
    {
        prepare(sql).bindAll(args...).run();
    }

    // The first column of the first row; absent when there is no row or it is NULL.
    template <class T, class... Args>
    std::optional<T> queryValue(std::string_view sql, const Args&... args)
    {
        Statement statement = prepare(sql);
        statement.bindAll(args...);
        if (!statement.step())
            return std::nullopt;
        return statement.row().at<T>(0);
    }

    // Every row, each turned into a record by the reader (a function of const Row&).
    template <class Reader, class... Args>
    auto fetchAll(std::string_view sql, Reader&& reader, const Args&... args)
    {
        Statement statement = prepare(sql);
        statement.bindAll(args...);
        std::vector<decltype(reader(statement.row()))> records;
        while (statement.step())
            records.push_back(reader(statement.row()));
        return records;
    }

    // The first row as a record, or absent.
    template <class Reader, class... Args>
    auto fetchOne(std::string_view sql, Reader&& reader, const Args&... args)
    {
        Statement statement = prepare(sql);
        statement.bindAll(args...);
        std::optional<decltype(reader(statement.row()))> record;
        if (statement.step())
            record = reader(statement.row());
        return record;
    }

    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

    // Frees the page cache's unused pages now, rather than when pages are next needed.
    void releaseCachedPages();

    sqlite3* handle() const noexcept { return db_; }

private:
    struct CachedStatement;

    sqlite3_stmt* compile(std::string_view sql, unsigned flags);
    // Finalizes least recently used statements that are not borrowed while over the bound.
    void trimCache();

    sqlite3* db_ = nullptr;
    // Most recently used first; the index's keys view the entries' own SQL texts.
    std::list<CachedStatement> statements_;
    std::unordered_map<std::string_view, std::list<CachedStatement>::iterator> statementIndex_;
};

} // namespace quorv
