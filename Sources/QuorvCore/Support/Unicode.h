// Unicode text helpers shared by the catalogue, search and the agent layer. All take and
// return UTF-8. Invalid UTF-8 input is treated as described per function.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorv {

// Case- and diacritic-insensitive fold (no width folding): decompose, drop non-spacing
// marks, case-fold, recompose. "Éclair" and "ECLAIR" both give "eclair". Pure ASCII takes a
// fast path. Invalid UTF-8 folds to the empty text. This one fold serves the SQL function
// quorv_fold and the stored search text, so both always agree.
std::string foldText(std::string_view text);

// Full case folding that keeps diacritics, on the NFC form, recomposed after folding: for
// case-insensitive containment where "Café" and "CAFÉ" match and "Cafe" does not. `turkic`
// folds I to dotless ı and İ to i. Invalid UTF-8 folds to the empty text.
std::string caseFoldedNFC(std::string_view text, bool turkic = false);

// Names the fold's behaviour: the ICU and Unicode versions it runs on. Text folded and
// stored under another version may fold differently now.
std::string foldVersion();

// The NFC form of the text (invalid sequences become U+FFFD).
std::string toNFC(std::string_view text);

// True when the bytes are well-formed UTF-8.
bool isValidUTF8(std::string_view bytes);

// The bytes with every invalid UTF-8 sequence replaced by U+FFFD.
std::string makeValidUTF8(std::string_view bytes);

// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);

// The first `limit` extended grapheme clusters of the text (all of it when shorter).
std::string graphemePrefix(std::string_view text, std::size_t limit);

// The text without Unicode white space and line breaks at either end.
std::string trimWhitespaceAndNewlines(std::string_view text);

} // namespace quorv
