// Recovery of work a crash or a cancelled run left behind: claimed clips and open scans, and
// ready clips whose still files are gone. A library-sized check: over a million stills at
// 100,000 clips, so it reads a bounded run of clips at a time, lists each still folder once
// instead of asking for every file, and spreads the listings over a few threads.
#include "QuorvCore/Catalogue/Catalogue.h"

#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Support/Time.h"

#include <algorithm>
#include <future>
#include <thread>

namespace quorv {

namespace {

// A ready clip on an available root with the paths of its stills in ordinal order (none
// when it has no stills).
struct ReadyClip {
    std::string id;
    std::vector<std::string> stills;
};

// Listings run in parallel, but more threads than this only queue on the file system.
constexpr unsigned kMaxCheckThreads = 4;
// Fewer clips per thread cost more to start than they save.
constexpr std::size_t kClipsPerCheckThread = 256;

// The next `limit` ready clips in id order after `after` (from the first when absent). The
// clips lead the join (CROSS JOIN keeps that order) so that each read walks its own range of
// ids, not every ready job again.
std::vector<ReadyClip> readyClips(Connection& db, const std::optional<std::string>& after, std::size_t limit)
{
    const std::string sql =
        "SELECT c.id, f.path FROM (SELECT a.id AS id FROM assets a CROSS JOIN jobs j ON j.assetID=a.id CROSS JOIN "
        "roots r ON r.id=a.rootID WHERE a.removed=0 AND a.available=1 AND r.available=1 AND j.state='ready'" +
        std::string(after ? " AND a.id>?" : "") +
        " ORDER BY a.id LIMIT ?) c LEFT JOIN frames f ON f.assetID=c.id ORDER BY c.id, f.ordinal";
    Statement statement = db.prepare(sql);
    if (after)
        statement.bindAll(*after, static_cast<std::int64_t>(limit));
    else
        statement.bindAll(static_cast<std::int64_t>(limit));
    std::vector<ReadyClip> clips;
    while (statement.step()) {
        const Row& row = statement.row();
        std::string id = *row.at<std::string>(0);
        if (clips.empty() || clips.back().id != id)
            clips.push_back({std::move(id), {}});
        if (std::optional<std::string> path = row.at<std::string>(1))
            clips.back().stills.push_back(std::move(*path));
    }
    return clips;
}

// Whether every still of the clip has its file in the storage folder. Its stills share a
// folder, listed once; a folder that cannot be listed holds none of them.
bool stillsPresent(const std::filesystem::path& storage, const ReadyClip& clip)
{
    if (clip.stills.empty())
        return false;
    std::filesystem::path listedFolder;
    std::vector<std::string> names;
    for (const std::string& still : clip.stills) {
        const std::filesystem::path file = storage / still;
        if (names.empty() || file.parent_path() != listedFolder) {
            listedFolder = file.parent_path();
            names.clear();
            std::error_code error;
            for (std::filesystem::directory_iterator entry(listedFolder, error), end; !error && entry != end;
                 entry.increment(error))
                names.push_back(entry->path().filename().string());
            std::sort(names.begin(), names.end());
        }
        if (!std::binary_search(names.begin(), names.end(), file.filename().string()))
            return false;
    }
    return true;
}

// stillsPresent for each clip, the clips split into runs checked on their own threads.
std::vector<char> clipsWithStills(const std::filesystem::path& storage, const std::vector<ReadyClip>& clips)
{
    std::vector<char> present(clips.size());
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxCheckThreads);
    const std::size_t parts = std::clamp<std::size_t>(clips.size() / kClipsPerCheckThread, 1, threads);
    const auto checkPart = [&](std::size_t part) {
        for (std::size_t clip = clips.size() * part / parts, end = clips.size() * (part + 1) / parts; clip < end;
             ++clip)
            present[clip] = stillsPresent(storage, clips[clip]);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back(checkPart, part);
    checkPart(0);
    return present;
}

} // namespace

void Catalogue::recoverInterruptedWork()
{
    write([&](Connection& db) {
        db.execute("UPDATE jobs SET state='pending' WHERE state='running'");
        db.execute("UPDATE scans SET finished=? WHERE finished IS NULL", nowSeconds());
    });
    // The next run of clips is read while the stills of this one are checked.
    const auto readAfter = [this](std::optional<std::string> after) {
        return std::async(std::launch::async, [this, after = std::move(after)] {
            return read([&](Connection& db) { return readyClips(db, after, recoveryClipsPerRead_); });
        });
    };
    std::future<std::vector<ReadyClip>> next = readAfter(std::nullopt);
    for (;;) {
        const std::vector<ReadyClip> clips = next.get();
        const bool last = clips.size() < recoveryClipsPerRead_;
        if (!last)
            next = readAfter(clips.back().id);
        const std::vector<char> present = clipsWithStills(storageURL_, clips);
        for (std::size_t clip = 0; clip < clips.size(); ++clip)
            if (!present[clip])
                write([&](Connection& db) {
                    db.execute("UPDATE jobs SET state='pending',stage='previews',error=NULL WHERE assetID=?",
                               clips[clip].id);
                });
        if (last)
            return;
    }
}

} // namespace quorv
