// Path text in the one form stored and compared everywhere: absolute paths with ".", ".."
// and repeated separators removed and no trailing "/" (except for "/" itself). Symbolic
// links are not resolved here.
#pragma once

#include <filesystem>
#include <string>

namespace quorv {

std::string standardizedPath(const std::filesystem::path& path);

} // namespace quorv
