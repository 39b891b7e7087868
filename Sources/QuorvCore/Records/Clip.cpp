/*
 * Derives a clip's name from its relative path.
 */
#include "QuorvCore/Records/Clip.h"

namespace quorv {

std::string Clip::name() const
{
    const auto slash = relativePath.rfind('/');
    const std::string component = slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
    // Searching only the last component keeps a folder's dot out: "a.b/clip" gives "clip". A file
    // called ".mov" gives an empty name.
    const auto dot = component.rfind('.');
    return dot == std::string::npos ? component : component.substr(0, dot);
}

} // namespace quorv
