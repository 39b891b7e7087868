/*
 * Looks up a file error's row in a constant table and hands it to the base class; the rows share
 * one agent code, so only the sentence and code() tell the cases apart.
 */
#include "QuorvCore/Support/FileError.h"

namespace quorv {

namespace {

using Code = FileError::Code;

constexpr ErrorCases<Code, 3> kCases{{{
    {Code::fileReadNoSuchFile, kInvalidRequestCode, "The file couldn’t be opened because there is no such file."},
    {Code::fileReadInvalidFileName, kInvalidRequestCode,
     "The file couldn’t be opened because the file name is invalid."},
    {Code::fileWriteUnknown, kInvalidRequestCode, "The file couldn’t be saved."},
}}};

} // namespace

FileError::FileError(Code code) noexcept
    : CodedError(kCases[code])
    , code_(code)
{
}

} // namespace quorv
