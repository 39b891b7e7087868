// A mount table a test controls, for source look-ups over the folders of a TempDir: lines in
// /proc/self/mountinfo form (changed at will to "remount" a volume elsewhere), filesystem
// UUIDs by device, and folders this process is to be refused. Its probes answer as the
// system's would for that table.
#pragma once

#include "QuorvCore/Records/LibraryRoot.h"
#include "QuorvCore/SourceAccess/SourceLookup.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace quorv::test {

class FixtureMounts {
public:
    // Starts with the root filesystem "/" (ext4 on /dev/sda1, no UUID).
    FixtureMounts();

    // Adds a mount line: "<mountID> 1 <major:minor> <root> <mountPoint> rw - <type> <source> rw".
    void mount(int mountID, const std::string& mountPoint, const std::string& type, const std::string& source,
               const std::string& fileSystemRoot = "/");
    void unmount(const std::string& mountPoint);
    void setUUID(const std::string& device, const std::string& uuid);
    void refuseReading(const std::string& path);

    // Probes over this table; they stay valid after the fixture goes.
    SourceLookup::Probes probes() const;

    // The root that connecting `folder` would make under this table: new id, reference
    // columns, and (when `withBookmark`) bookmark bytes.
    LibraryRoot rootFor(const std::string& folder, bool withBookmark = true) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorv::test
