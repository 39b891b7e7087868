// A failure reported by the catalogue database: the file could not be opened or is not a
// database, a statement found the file locked beyond the busy time-out, a constraint was
// violated, or any other SQLite error. The transaction it happened in was rolled back.
#pragma once

#include <stdexcept>
#include <string>

namespace quorv {

class DatabaseError : public std::runtime_error {
public:
    enum class Code { busy, constraint, cannotOpen, notADatabase, other };

    // `resultCode` is SQLite's extended result code.
    DatabaseError(int resultCode, const std::string& message);

    Code code() const noexcept { return code_; }
    int resultCode() const noexcept { return resultCode_; }

private:
    Code code_;
    int resultCode_;
};

} // namespace quorv
