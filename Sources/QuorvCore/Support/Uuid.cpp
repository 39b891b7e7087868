#include "QuorvCore/Support/Uuid.h"

#include <uuid/uuid.h>

namespace quorv {

std::string makeUUID()
{
    uuid_t bytes;
    uuid_generate_random(bytes);
    char text[37];
    uuid_unparse_upper(bytes, text);
    return text;
}

} // namespace quorv
