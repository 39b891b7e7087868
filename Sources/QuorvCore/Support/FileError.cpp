#include "QuorvCore/Support/FileError.h"

namespace quorv {

const char* FileError::what() const noexcept
{
    switch (code_) {
    case Code::fileReadNoSuchFile:
        return "The file couldn’t be opened because there is no such file.";
    case Code::fileReadInvalidFileName:
        return "The file couldn’t be opened because the file name is invalid.";
    case Code::fileWriteUnknown:
        return "The file couldn’t be saved.";
    }
    return "The file couldn’t be opened.";
}

} // namespace quorv
