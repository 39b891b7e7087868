// A real catalogue and engine for indexing tests: source folders and the storage folder in a
// fresh temporary folder, look-ups over a fixture mount table (so a folder can be mounted as
// a network share), short source-read limits, and every report and log line recorded.
#pragma once

#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Indexing/IndexEngine.h"
#include "TestSupport/FixtureMounts.h"
#include "TestSupport/TempDir.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorv::test {

class IndexingFixture {
public:
    // Limits of milliseconds; the media limits stay long enough for real stills.
    static SourceIO::Limits shortLimits();

    // `storage` is the storage folder relative to the temporary folder.
    explicit IndexingFixture(const std::string& storage = "Storage", SourceIO::Limits limits = shortLimits());

    std::filesystem::path path(const std::string& relative) const { return dir_ / relative; }
    // Creates the folder (with intermediate folders) and returns its path.
    std::filesystem::path folder(const std::string& relative) const;
    // Writes a small file that is not a video.
    void writeFile(const std::string& relative, const std::string& content = "x") const;
    // Copies a video into place.
    void copyVideo(const std::filesystem::path& video, const std::string& relative) const;

    // Connects a local folder (created when missing) and returns its stored root.
    LibraryRoot connect(const std::string& relative);
    // Mounts the folder as an SMB share, then connects it as a network source.
    LibraryRoot connectShare(const std::string& relative);

    Catalogue& catalogue() { return *catalogue_; }
    // Options for the engine, honoured until engine() is first called; the log is recorded.
    IndexEngine::Options options;
    IndexEngine& engine();

    // Records every report; safe from several threads.
    IndexEngine::Update recorder();
    std::vector<IndexProgress> reports() const;
    std::vector<std::string> logLines() const;

    // Waits (up to ten seconds) until reads of the root are admitted again: a read or media
    // read whose caller gave up keeps its source busy until it really ends.
    void awaitSourceIdle(const LibraryRoot& root);

    // The live clip at that relative path, if any.
    std::optional<Clip> clipAt(const std::string& relativePath) const;
    // ".pending-" folders left in the storage folder.
    std::vector<std::filesystem::path> stagingFolders() const;

private:
    TempDir dir_;
    FixtureMounts mounts_;
    int nextMountID_ = 100;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<IndexEngine> engine_;
    // Guards the recorded reports and log lines.
    mutable std::mutex recordMutex_;
    std::vector<IndexProgress> reports_;
    std::vector<std::string> logLines_;
};

// The code of a LibraryWorkError the call throws, or nothing when it throws none.
std::optional<LibraryWorkError::Code> workErrorOf(const std::function<void()>& call);

} // namespace quorv::test
