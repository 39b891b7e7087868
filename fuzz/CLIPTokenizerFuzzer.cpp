// The CLIP tokenizer (with the real vocabulary and merges) over any search text: 77 ids that
// start with the start id and end with the end id and padding.
#include "FuzzInput.h"

#include "QuorvCore/Search/CLIPTokenizer.h"
#include "QuorvCore/Search/VisualError.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using quorv::CLIPTokenizer;
    static const CLIPTokenizer tokenizer(QUORV_SHARED_DIR "/clip");
    CLIPTokenizer::Tokens tokens;
    try {
        tokens = tokenizer.tokens(quorv::fuzz::text(data, size));
    } catch (const quorv::VisualError&) {
        return 0;
    }
    const auto end = std::find(tokens.begin(), tokens.end(), CLIPTokenizer::kEndID);
    if (tokens.front() != CLIPTokenizer::kStartID || end == tokens.end()
        || !std::all_of(end + 1, tokens.end(), [](std::int32_t id) { return id == CLIPTokenizer::kPaddingID; }))
        std::abort();
    return 0;
}
