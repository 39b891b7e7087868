/*
 * Starts from the running executable's own path and uses error codes, so a failed lookup falls
 * through to the folder compiled in.
 */
#include "QuorvCore/Support/ResourceFolder.h"

#include <system_error>

namespace quorv {

std::filesystem::path resourceFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // An executable at /opt/app/bin/tool gives /opt/app/share/quorvane.
        const std::filesystem::path installed = executable.parent_path().parent_path() / "share" / "quorvane";
        if (std::filesystem::is_directory(installed, error))
            return installed;
    }
    return QUORV_SOURCE_RESOURCES_DIR;
}

} // namespace quorv
