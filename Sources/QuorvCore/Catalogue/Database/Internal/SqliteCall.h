// Turning SQLite result codes into DatabaseError. Internal to the database layer: includes
// sqlite3.h, so only core .cpp files include it.
#pragma once

#include "QuorvCore/Catalogue/DatabaseError.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace quorv {

// Throws the DatabaseError of a failed call, with the connection's message and the SQL it
// concerned (when given).
[[noreturn]] inline void throwSqliteError(int resultCode, sqlite3* db, std::string_view sql = {})
{
    const int extended = db ? sqlite3_extended_errcode(db) : resultCode;
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(resultCode);
    if (!sql.empty())
        message += " - while executing `" + std::string(sql) + "`";
    throw DatabaseError((extended & 0xff) == (resultCode & 0xff) ? extended : resultCode, message);
}

inline void checkSqlite(int resultCode, sqlite3* db, std::string_view sql = {})
{
    if (resultCode != SQLITE_OK)
        throwSqliteError(resultCode, db, sql);
}

} // namespace quorv
