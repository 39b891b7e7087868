/*
 * Builds a real catalogue over a temporary folder and a fixture mount table, and creates the
 * engine on top of it the first time a test asks. A test places files, connects their folder as a
 * local or share root, then runs the engine, passing recorder() where it wants the reports kept.
 * Reports and log lines arrive through callbacks that capture the fixture, so both lists are
 * touched only under one mutex and handed out as copies.
 */
#include "IndexingFixture.h"

#include "QuorvCore/Records/LibrarySnapshot.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace quorv::test {

namespace fs = std::filesystem;

SourceIO::Limits IndexingFixture::shortLimits()
{
    SourceIO::Limits limits;
    limits.slotWait = std::chrono::milliseconds(300);
    limits.retryPause = std::chrono::milliseconds(5);
    limits.sourceReadTimeout = std::chrono::milliseconds(2000);
    limits.workerLinger = std::chrono::milliseconds(200);
    return limits;
}

// The limits and probes go in through the constructor, so both must be set before the catalogue is
// built. dir_ and mounts_ are declared ahead of catalogue_, so they exist by then and outlive it.
IndexingFixture::IndexingFixture(const std::string& storage, SourceIO::Limits limits)
{
    CatalogueOptions catalogueOptions;
    catalogueOptions.sourceIO = limits;
    catalogueOptions.sourceProbes = mounts_.probes();
    catalogue_ = std::make_unique<Catalogue>(dir_ / storage, catalogueOptions);
}

fs::path IndexingFixture::folder(const std::string& relative) const
{
    fs::create_directories(dir_ / relative);
    return dir_ / relative;
}

void IndexingFixture::writeFile(const std::string& relative, const std::string& content) const
{
    fs::create_directories((dir_ / relative).parent_path());
    // The temporary stream closes at the end of this statement, so the content is on file before
    // the caller starts a scan. An existing file is replaced, not appended to.
    std::ofstream(dir_ / relative, std::ios::binary) << content;
}

void IndexingFixture::copyVideo(const fs::path& video, const std::string& relative) const
{
    fs::create_directories((dir_ / relative).parent_path());
    fs::copy_file(video, dir_ / relative, fs::copy_options::overwrite_existing);
}

LibraryRoot IndexingFixture::connect(const std::string& relative)
{
    return catalogue_->registerRoot(mounts_.rootFor(folder(relative).string()));
}

LibraryRoot IndexingFixture::connectShare(const std::string& relative)
{
    const std::string mountPoint = folder(relative).string();
    // The mount must be in the table before rootFor looks the folder up, or it would not be found
    // as a share. Each share gets its own ID: 100 for the first, 101 for the second.
    mounts_.mount(nextMountID_, mountPoint, "cifs", "//nas/" + relative);
    ++nextMountID_;
    return catalogue_->registerRoot(mounts_.rootFor(mountPoint));
}

IndexEngine& IndexingFixture::engine()
{
    if (!engine_) {
        IndexEngine::Options engineOptions = options;
        // Replaces a log callback the test put in options; the other options pass through
        // unchanged.
        engineOptions.log = [this](const std::string& line) {
            std::lock_guard lock(recordMutex_);
            logLines_.push_back(line);
        };
        engine_ = std::make_unique<IndexEngine>(*catalogue_, engineOptions);
    }
    return *engine_;
}

IndexEngine::Update IndexingFixture::recorder()
{
    return [this](const LibrarySnapshot&, const IndexProgress& progress) {
        std::lock_guard lock(recordMutex_);
        reports_.push_back(progress);
    };
}

std::vector<IndexProgress> IndexingFixture::reports() const
{
    std::lock_guard lock(recordMutex_);
    return reports_;
}

std::vector<std::string> IndexingFixture::logLines() const
{
    std::lock_guard lock(recordMutex_);
    return logLines_;
}

void IndexingFixture::awaitSourceIdle(const LibraryRoot& root)
{
    SourceIO& io = catalogue_->sourceIO();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        try {
            // Both kinds of read must get through in the same pass. If either throws
            // LibraryWorkError, the loop sleeps 20 ms and starts again with the plain read.
            io.read(root.id, root.sourceType == "nas", std::chrono::seconds(1), [] { return 0; }, {});
            io.mediaRead(root.id, std::chrono::seconds(1), [](std::stop_token) { return 0; }, {});
            return;
        } catch (const LibraryWorkError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

std::optional<Clip> IndexingFixture::clipAt(const std::string& relativePath) const
{
    const LibrarySnapshot snapshot = catalogue_->snapshot();
    for (const Clip& clip : snapshot.clips)
        if (clip.relativePath == relativePath)
            return clip;
    return std::nullopt;
}

std::vector<fs::path> IndexingFixture::stagingFolders() const
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(catalogue_->storageURL()))
        if (entry.path().filename().string().starts_with(".pending-"))
            found.push_back(entry.path());
    return found;
}

std::optional<LibraryWorkError::Code> workErrorOf(const std::function<void()>& call)
{
    // Other exception types are not caught, so they reach the test instead of looking like a call
    // that succeeded.
    try {
        call();
    } catch (const LibraryWorkError& error) {
        return error.code();
    }
    return std::nullopt;
}

} // namespace quorv::test
