// The CLIP text tokenizer: a byte-level byte-pair encoder that turns a search text into the
// 77 token ids the text tower takes. The text is normalised (NFC, lower case, HTML entities
// unescaped twice), cut into pieces by a fixed pattern, each piece written as byte symbols
// and merged pair by pair in the order of "merges.txt", then looked up in "vocab.json".
// A plain value: built once from its two files, never changed, safe to share.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorv {

class CLIPTokenizer {
public:
    static constexpr int kSequenceLength = 77;
    static constexpr std::int32_t kStartID = 49406;
    static constexpr std::int32_t kEndID = 49407;
    static constexpr std::int32_t kPaddingID = 0;

    using Tokens = std::array<std::int32_t, kSequenceLength>;

    // Reads "vocab.json" and "merges.txt" from the folder. Throws std::filesystem::filesystem_error
    // when a file cannot be read, nlohmann::json::parse_error when "vocab.json" is not JSON,
    // and std::runtime_error when it is not an object of texts to 32-bit ids or a merge
    // line repeats.
    explicit CLIPTokenizer(const std::filesystem::path& folder);

    // The start id, the ids of the text's pieces (the first 75 when more), the end id, and
    // zeros up to 77 ids. Throws VisualError::invalidEmbedding when a final symbol has no id.
    Tokens tokens(std::string_view text) const;

private:
    void appendPieceIDs(const std::string& piece, std::vector<std::int32_t>& ids) const;

    std::unordered_map<std::string, std::int32_t> vocabulary_;
    // Key: first symbol, U+001F, second symbol. Lower ranks merge first.
    std::unordered_map<std::string, int> ranks_;
    // UTF-8 text of the one-character symbol standing for each byte value.
    std::array<std::string, 256> byteSymbols_;
};

} // namespace quorv
