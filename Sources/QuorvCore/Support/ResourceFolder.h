// Where the program's read-only resources live (CLIP models, guides, the release
// configuration): "share/quorvane" beside the installed executable's folder, otherwise the
// source tree's "resources" folder, so a program run from its build tree finds them too.
#pragma once

#include <filesystem>

namespace quorv {

// The resource folder; never throws (a folder that does not exist simply holds nothing).
std::filesystem::path resourceFolder();

} // namespace quorv
