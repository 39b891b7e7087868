/*
 * Wraps one prepared SQLite statement: values are bound to parameters, step moves from row to row,
 * and the column readers take values from the current row. SQLite result codes other than success
 * become exceptions in bind and step. The handle is either owned, and finalized at the end, or
 * borrowed from a cache, and then reset and marked free for its next user. Parameters count from
 * 1, columns from 0.
 */
#include "QuorvCore/Catalogue/Database/Statement.h"

#include "QuorvCore/Catalogue/Database/Internal/SqliteCall.h"

#include <sqlite3.h>

#include <utility>

namespace quorv {

// When cached is true, inUse must point to a flag that outlives this object, since the destructor
// writes to it.
Statement::Statement(sqlite3_stmt* handle, bool cached, bool* inUse) noexcept
    : handle_(handle)
    , cached_(cached)
    , inUse_(inUse)
{
}

// Emptying the source's handle makes its destructor return early, so the statement is released
// once.
Statement::Statement(Statement&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr))
    , cached_(other.cached_)
    , inUse_(std::exchange(other.inUse_, nullptr))
    , columnNames_(std::move(other.columnNames_))
{
}

Statement::~Statement()
{
    if (!handle_)
        return;
    if (cached_) {
        sqlite3_reset(handle_);
        // A reset keeps the bound values, so without this the next user could run with leftovers
        // of this one.
        sqlite3_clear_bindings(handle_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(handle_);
    }
}

void Statement::bind(int index, std::int64_t value)
{
    checkSqlite(sqlite3_bind_int64(handle_, index, value), sqlite3_db_handle(handle_));
}

void Statement::bind(int index, double value)
{
    checkSqlite(sqlite3_bind_double(handle_, index, value), sqlite3_db_handle(handle_));
}

void Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may go
    // away before the statement runs.
    checkSqlite(sqlite3_bind_text64(handle_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
                sqlite3_db_handle(handle_));
}

void Statement::bind(int index, const Blob& value)
{
    // An empty vector has no data pointer; SQLite would bind NULL for a null pointer.
    static const std::uint8_t kEmpty = 0;
    const void* data = value.empty() ? &kEmpty : value.data();
    checkSqlite(sqlite3_bind_blob64(handle_, index, data, value.size(), SQLITE_TRANSIENT), sqlite3_db_handle(handle_));
}

void Statement::bind(int index, std::nullopt_t)
{
    checkSqlite(sqlite3_bind_null(handle_, index), sqlite3_db_handle(handle_));
}

bool Statement::step()
{
    const int result = sqlite3_step(handle_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // The text is copied before throwing, and a null one becomes an empty string, as std::string
    // cannot be built from null.
    const std::string sql = sqlite3_sql(handle_) ? sqlite3_sql(handle_) : "";
    throwSqliteError(result, sqlite3_db_handle(handle_), sql);
}

// Steps to the end even when rows come back, discarding them, so the statement completes.
void Statement::run()
{
    while (step()) {
    }
}

int Statement::columnIndex(std::string_view column) const
{
    if (columnNames_.empty()) {
        const int count = sqlite3_column_count(handle_);
        for (int i = 0; i < count; ++i)
            columnNames_.emplace_back(sqlite3_column_name(handle_, i));
    }
    // Rows are mostly read in column order, so the search starts after the last column found.
    const std::size_t count = columnNames_.size();
    // Wraps round so that every column is tried once: with 4 columns and the last hit at 1, the
    // order is 2, 3, 0, 1. With no columns the loop is skipped, so the remainder is never taken by
    // zero.
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t i = (lastColumnFound_ + step) % count;
        if (columnNames_[i] == column) {
            lastColumnFound_ = i;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Ask this before reading the value: SQLite leaves the type undefined once a read has converted
// it.
Statement::StorageClass Statement::storageClass(int index) const
{
    switch (sqlite3_column_type(handle_, index)) {
    case SQLITE_INTEGER:
        return StorageClass::integer;
    case SQLITE_FLOAT:
        return StorageClass::real;
    case SQLITE_TEXT:
        return StorageClass::text;
    case SQLITE_BLOB:
        return StorageClass::blob;
    default:
        return StorageClass::null;
    }
}

// NULL reads as 0 here, so storageClass is what tells the two apart.
std::int64_t Statement::columnInt64(int index) const
{
    return sqlite3_column_int64(handle_, index);
}

double Statement::columnDouble(int index) const
{
    return sqlite3_column_double(handle_, index);
}

std::string Statement::columnText(int index) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle_, index));
    const int size = sqlite3_column_bytes(handle_, index);
    // The byte count sets the length, so embedded zero bytes survive. SQLite gives a null pointer
    // for both NULL and zero-length values, and both become an empty string.
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

Blob Statement::columnBlob(int index) const
{
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle_, index));
    const int size = sqlite3_column_bytes(handle_, index);
    return bytes ? Blob(bytes, bytes + size) : Blob();
}

// Returns a view of SQLite's own memory, not a copy: it ends with the next step, the reset or the
// finalizing of the statement.
std::span<const std::uint8_t> Statement::columnBytes(int index) const
{
    // sqlite3_column_blob before sqlite3_column_bytes: the pointer stays valid then.
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle_, index));
    const int size = sqlite3_column_bytes(handle_, index);
    return bytes ? std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(size))
                 : std::span<const std::uint8_t>();
}

} // namespace quorv
