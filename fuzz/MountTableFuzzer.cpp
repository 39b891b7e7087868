// The mount-table parser over any text, then the look-ups made with what it parsed: every
// parsed mount point that is an absolute, normal path is found as its own mount.
#include "FuzzInput.h"

#include "QuorvCore/SourceAccess/MountTable.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const quorv::MountTable table = quorv::MountTable::parse(quorv::fuzz::text(data, size));
    for (const quorv::MountRecord& record : table.records()) {
        const std::string& point = record.mountPoint;
        const bool normal = point.starts_with('/') && std::filesystem::path(point).lexically_normal() == point
            && (point == "/" || !point.ends_with('/'));
        if (normal && !table.containing(point))
            std::abort();
        table.containing(point + "/below");
    }
    table.containing("/");
    return 0;
}
