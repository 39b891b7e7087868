/*
 * Ties each visual-search failure code to its agent code and message in one constant table, from
 * which the constructor picks the entry for the CodedError base.
 */
#include "QuorvCore/Search/VisualError.h"

namespace quorv {

namespace {

using Code = VisualError::Code;

constexpr std::string_view kNotReady = "visual_index_not_ready";

// The constructor looks up its code here, so a new enumerator needs its own row and a larger
// count.
constexpr ErrorCases<Code, 5> kCases{{{
    {Code::modelMissing, kNotReady,
     "The local visual-search model is missing. Run scripts/prepare-visual-model.py and rebuild the app."},
    {Code::imageUnreadable, kNotReady,
     "A cached frame could not be read. Rescan the source footage to rebuild its previews."},
    {Code::invalidEmbedding, kNotReady, "The visual-search model returned an invalid embedding."},
    {Code::alreadyPreparing, "busy", "Visual search is already being prepared."},
    {Code::notPrepared, kNotReady, "Prepare visual search first to search the contents of your footage."},
}}};

} // namespace

VisualError::VisualError(Code code) noexcept
    : CodedError(kCases[code])
    , code_(code)
{
}

} // namespace quorv
