#include "QuorvCore/Catalogue/LibraryError.h"

namespace quorv {

const char* LibraryError::what() const noexcept
{
    switch (code_) {
    case Code::overlappingRoot:
        return "This folder is already inside a connected library, or contains one. Choose a separate folder.";
    case Code::noVideoTrack:
        return "This file has no readable video track.";
    case Code::unreadableVideo:
        return "This video could not be opened by this system.";
    case Code::sourceChanged:
        return "The source changed while previews were being prepared. Rescan to try again.";
    case Code::invalidRange:
        return "Choose a range within the clip, with the end after the start.";
    }
    return "The library could not complete this operation.";
}

} // namespace quorv
