#include "QuorvCore/Catalogue/OrganizationError.h"

namespace quorv {

const char* OrganizationError::what() const noexcept
{
    switch (code_) {
    case Code::emptyTitle:
        return "Enter a name to save this item.";
    case Code::unknownItem:
        return "This item is no longer in the catalogue.";
    case Code::invalidRange:
        return "Choose a playable portion within this clip.";
    case Code::invalidOrdering:
        return "The sequence changed. Refresh it before moving this shot.";
    }
    return "This item could not be saved.";
}

} // namespace quorv
