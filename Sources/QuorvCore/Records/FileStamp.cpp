/*
 * Detects a changed file by exact comparison, with no tolerance on the time.
 */
#include "QuorvCore/Records/FileStamp.h"

#include "QuorvCore/Records/Clip.h"

namespace quorv {

bool FileStamp::matches(const Clip& clip) const
{
    return identity == clip.identity && size == clip.size && modified == clip.modified;
}

} // namespace quorv
