#include "QuorvCore/Search/VisualError.h"

namespace quorv {

namespace {

const char* message(VisualError::Code code)
{
    switch (code) {
    case VisualError::Code::modelMissing:
        return "The local visual-search model is missing. Run scripts/prepare-visual-model.py and rebuild the app.";
    case VisualError::Code::imageUnreadable:
        return "A cached frame could not be read. Rescan the source footage to rebuild its previews.";
    case VisualError::Code::invalidEmbedding:
        return "The visual-search model returned an invalid embedding.";
    case VisualError::Code::alreadyPreparing:
        return "Visual search is already being prepared.";
    case VisualError::Code::notPrepared:
        return "Prepare visual search first to search the contents of your footage.";
    }
    return "Visual search failed.";
}

} // namespace

VisualError::VisualError(Code code)
    : std::runtime_error(message(code))
    , code_(code)
{
}

std::string_view VisualError::agentCode() const noexcept
{
    return code_ == Code::alreadyPreparing ? "busy" : "visual_index_not_ready";
}

} // namespace quorv
