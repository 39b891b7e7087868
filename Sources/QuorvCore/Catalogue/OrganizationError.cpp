/*
 * Looks up the sentence and agent code for a refused edit in one constant table and hands the row
 * to CodedError.
 */
#include "QuorvCore/Catalogue/OrganizationError.h"

namespace quorv {

namespace {

using Code = OrganizationError::Code;

// The count is part of the type, so it changes together with the enum and the rows.
constexpr ErrorCases<Code, 4> kCases{{{
    {Code::emptyTitle, kInvalidRequestCode, "Enter a name to save this item."},
    {Code::unknownItem, kInvalidRequestCode, "This item is no longer in the catalogue."},
    {Code::invalidRange, kInvalidRequestCode, "Choose a playable portion within this clip."},
    {Code::invalidOrdering, kInvalidRequestCode, "The sequence changed. Refresh it before moving this shot."},
}}};

} // namespace

OrganizationError::OrganizationError(Code code) noexcept
    : CodedError(kCases[code])
    , code_(code)
{
}

} // namespace quorv
