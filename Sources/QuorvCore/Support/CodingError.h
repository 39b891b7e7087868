// The error of turning records into JSON or rows back into records: a required value that
// is missing or of the wrong type, a number that JSON cannot carry, or a value that cannot
// be encoded at all (such as an embedding that is not 512 finite numbers).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorv {

class CodingError : public std::runtime_error {
public:
    enum class Code { missingValue, wrongType, nonFiniteNumber, invalidValue };

    // `key` names the JSON key or column concerned; it appears in the message.
    CodingError(Code code, std::string_view key);

    Code code() const noexcept { return code_; }
    const std::string& key() const noexcept { return key_; }

private:
    Code code_;
    std::string key_;
};

} // namespace quorv
