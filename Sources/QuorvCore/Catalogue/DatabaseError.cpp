/*
 * Builds the exception for a failed SQLite call. The constructor keeps the full result code for
 * diagnosis and sorts it through codeFor into the few categories callers branch on.
 */
#include "QuorvCore/Catalogue/DatabaseError.h"

#include <sqlite3.h>

namespace quorv {

namespace {

DatabaseError::Code codeFor(int resultCode)
{
    // The low byte of an extended code is its primary code: 2067 (a unique violation) masks to 19,
    // SQLITE_CONSTRAINT.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseError::Code::busy;
    case SQLITE_CONSTRAINT:
        return DatabaseError::Code::constraint;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return DatabaseError::Code::cannotOpen;
    case SQLITE_NOTADB:
        return DatabaseError::Code::notADatabase;
    default:
        return DatabaseError::Code::other;
    }
}

} // namespace

DatabaseError::DatabaseError(int resultCode, const std::string& message)
    : std::runtime_error("SQLite error " + std::to_string(resultCode) + ": " + message)
    , code_(codeFor(resultCode))
    , resultCode_(resultCode)
{
}

} // namespace quorv
