// The library's own failures: registering overlapping folders, unreadable media, a source
// that changed under a running preparation, and invalid time ranges. They carry no agent
// code of their own (agents receive "invalid_request"); what() is the user-facing sentence.
#pragma once

#include "QuorvCore/Support/CodedError.h"

namespace quorv {

class LibraryError : public CodedError {
public:
    enum class Code { overlappingRoot, noVideoTrack, unreadableVideo, sourceChanged, invalidRange };

    explicit LibraryError(Code code) noexcept;

    Code code() const noexcept { return code_; }

    friend bool operator==(const LibraryError& a, const LibraryError& b) noexcept { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace quorv
