/*
 * Turns a library failure code into its user-facing sentence and agent code by looking it up in
 * one constant table. The constructor passes the matching row to CodedError and keeps the code for
 * comparison.
 */
#include "QuorvCore/Catalogue/LibraryError.h"

namespace quorv {

namespace {

using Code = LibraryError::Code;

// One row for each enumerator; a new Code needs a row here and a larger count.
constexpr ErrorCases<Code, 5> kCases{{{
    {Code::overlappingRoot, kInvalidRequestCode,
     "This folder is already inside a connected library, or contains one. Choose a separate folder."},
    {Code::noVideoTrack, kInvalidRequestCode, "This file has no readable video track."},
    {Code::unreadableVideo, kInvalidRequestCode, "This video could not be opened by this system."},
    {Code::sourceChanged, kInvalidRequestCode,
     "The source changed while previews were being prepared. Rescan to try again."},
    {Code::invalidRange, kInvalidRequestCode, "Choose a range within the clip, with the end after the start."},
}}};

} // namespace

LibraryError::LibraryError(Code code) noexcept
    : CodedError(kCases[code])
    , code_(code)
{
}

} // namespace quorv
