// Why a release configuration or manifest document could not be read or decoded. The
// update check never shows these: it turns an undecodable manifest into
// UpdateFailure(invalidManifest), and the application falls back to its built-in
// configuration.
#pragma once

#include <stdexcept>
#include <string>

namespace quorv {

class ReleaseDocumentError : public std::runtime_error {
public:
    enum class Code {
        unreadable,  // the file could not be read
        undecodable, // not JSON, a required key missing, a wrong JSON type or a URL that does not parse
    };

    ReleaseDocumentError(Code code, const std::string& message) : std::runtime_error(message), code_(code) {}

    Code code() const noexcept { return code_; }

private:
    Code code_;
};

} // namespace quorv
