// The platform's file errors that the library raises itself (as opposed to passing on an
// operating-system error): a folder that is not one, a cache path outside the caches, a file
// that could not be written. what() is the sentence the application shows; agents receive
// "invalid_request".
#pragma once

#include "QuorvCore/Support/CodedError.h"

namespace quorv {

class FileError : public CodedError {
public:
    enum class Code { fileReadNoSuchFile, fileReadInvalidFileName, fileWriteUnknown };

    explicit FileError(Code code) noexcept;

    Code code() const noexcept { return code_; }

    friend bool operator==(const FileError& a, const FileError& b) noexcept { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace quorv
