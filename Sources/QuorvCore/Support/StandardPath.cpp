/*
 * Works on the text alone, without asking the file system.
 */
#include "QuorvCore/Support/StandardPath.h"

namespace quorv {

std::string standardizedPath(const std::filesystem::path& path)
{
    std::string text = path.lexically_normal().string();
    // Normalizing keeps a final separator, so "/a/b/" still needs this.
    while (text.size() > 1 && text.ends_with('/'))
        text.pop_back();
    return text;
}

} // namespace quorv
