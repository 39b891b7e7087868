/*
 * Composes the sentence of a coding error from its code and key before the base runtime_error is
 * built, since what() cannot change afterwards. The code and key are stored beside it, so a
 * handler can branch on them without reading the text.
 */
#include "QuorvCore/Support/CodingError.h"

namespace quorv {

namespace {

std::string messageFor(CodingError::Code code, std::string_view key)
{
    const std::string quoted = "\"" + std::string(key) + "\"";
    switch (code) {
    case CodingError::Code::missingValue:
        return "The data could not be read because the value " + quoted + " is missing.";
    case CodingError::Code::wrongType:
        return "The data could not be read because the value " + quoted + " has the wrong type.";
    case CodingError::Code::nonFiniteNumber:
        return "The number " + quoted + " is not finite and cannot be written as JSON.";
    case CodingError::Code::invalidValue:
        return "The data could not be written because the value " + quoted + " is not valid.";
    }
    // Each named case has returned by now, so only a value cast from outside the enumeration
    // arrives here.
    return "The data could not be read.";
}

} // namespace

CodingError::CodingError(Code code, std::string_view key)
    : std::runtime_error(messageFor(code, key))
    , code_(code)
    , key_(key)
{
}

} // namespace quorv
