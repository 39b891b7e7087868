// The error of turning records into JSON or rows back into records: a required value that
// is missing or of the wrong type, or a number that JSON cannot carry.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorv {

class CodingError : public std::runtime_error {
public:
    enum class Code { missingValue, wrongType, nonFiniteNumber };

    // `key` names the JSON key or column concerned; it appears in the message.
    CodingError(Code code, std::string_view key);

    Code code() const noexcept { return code_; }
    const std::string& key() const noexcept { return key_; }

private:
    Code code_;
    std::string key_;
};

} // namespace quorv
