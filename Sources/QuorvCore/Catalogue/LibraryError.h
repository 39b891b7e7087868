// The library's own failures: registering overlapping folders, unreadable media, a source
// that changed under a running preparation, and invalid time ranges. They carry no agent
// code; what() is the user-facing sentence.
#pragma once

#include <exception>

namespace quorv {

class LibraryError : public std::exception {
public:
    enum class Code { overlappingRoot, noVideoTrack, unreadableVideo, sourceChanged, invalidRange };

    explicit LibraryError(Code code) noexcept : code_(code) {}

    Code code() const noexcept { return code_; }
    const char* what() const noexcept override;

    friend bool operator==(const LibraryError& a, const LibraryError& b) noexcept { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace quorv
