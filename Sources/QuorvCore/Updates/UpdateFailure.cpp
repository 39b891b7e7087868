/*
 * Maps each failure code to its fixed user-facing sentence; the texts are string literals, so the
 * returned pointer stays valid after the exception is gone.
 */
#include "QuorvCore/Updates/UpdateFailure.h"

namespace quorv {

const char* UpdateFailure::what() const noexcept
{
    switch (code_) {
    case Code::notConfigured:
        return "Update checks will be available when the release download is configured.";
    case Code::invalidManifest:
        return "The update information could not be verified. Try again later.";
    case Code::serverRejected:
        return "The update server could not be reached. Try again when connected.";
    }
    return "";
}

} // namespace quorv
