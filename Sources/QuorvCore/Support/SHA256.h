// SHA-256 digests written as text, for identifiers derived from content.
#pragma once

#include <string>
#include <string_view>

namespace quorv {

// The SHA-256 of the bytes, as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

} // namespace quorv
