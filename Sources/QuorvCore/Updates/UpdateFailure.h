// The three ways an update check can fail on its own account (transport errors pass
// through as they are). what() is the sentence shown to the user.
#pragma once

#include <exception>

namespace quorv {

class UpdateFailure : public std::exception {
public:
    enum class Code {
        notConfigured,   // no public HTTPS manifest or download location is configured
        invalidManifest, // the manifest (or a version compared with it) cannot be trusted
        serverRejected,  // the server did not answer with the manifest itself
    };

    explicit UpdateFailure(Code code) : code_(code) {}

    Code code() const noexcept { return code_; }
    const char* what() const noexcept override;

    friend bool operator==(const UpdateFailure& a, const UpdateFailure& b) { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace quorv
