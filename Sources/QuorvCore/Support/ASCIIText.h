// Byte-wise helpers for protocol text (header names, URL schemes, file extensions): only
// the ASCII letters A-Z change case, every other byte is left as it is.
#pragma once

#include <string>
#include <string_view>

namespace quorv {

// The text with A-Z turned into a-z.
std::string asciiLowercased(std::string_view text);

// True when both texts are equal once A-Z are lower-cased.
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b);

// The text without ASCII white space (space, tab, CR, LF, VT, FF) at either end.
std::string_view trimmedASCIIWhitespace(std::string_view text);

} // namespace quorv
