// A real catalogue seeded for the organisation tests: root R (available) and OFF (offline),
// clips with durations and stills whose JPEG stand-ins exist under "previews/", and helpers
// to look at the change counter, the stored rows and the "shot-previews" folder.
#pragma once

#include "CatalogueFixture.h"
#include "QuorvCore/Catalogue/Catalogue.h"
#include "QuorvCore/Catalogue/Database/CatalogueAccess.h"
#include "QuorvCore/Catalogue/Database/RecordRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorv {

// Reaches the catalogue's test-only hook.
class CatalogueTestHooks {
public:
    static void pauseAfterProposalStills(Catalogue& catalogue, std::function<void()> hook)
    {
        catalogue.afterProposalStillsCopied_ = std::move(hook);
    }

    static void pauseAfterClipEditCheck(Catalogue& catalogue, std::function<void()> hook)
    {
        catalogue.afterClipEditCheck_ = std::move(hook);
    }

    // The prepared statements each of `readers` reader connections holds, all borrowed at
    // once so that each is a different connection.
    static std::vector<std::size_t> readerStatementCounts(const Catalogue& catalogue, int readers)
    {
        std::vector<std::size_t> counts(static_cast<std::size_t>(readers));
        std::barrier together(readers);
        {
            std::vector<std::jthread> borrowers;
            for (int reader = 0; reader < readers; ++reader)
                borrowers.emplace_back([&, reader] {
                    catalogue.read([&](Connection& db) {
                        counts[static_cast<std::size_t>(reader)] = db.cachedStatementCount();
                        together.arrive_and_wait();
                    });
                });
        }
        return counts;
    }
};

namespace test {

// Runs the call and returns the code of the error of type E it throws; fails the test when
// it throws nothing.
template <class E, class Call>
auto errorCode(Call&& call) -> decltype(std::declval<E>().code())
{
    try {
        call();
    } catch (const E& error) {
        return error.code();
    }
    ADD_FAILURE() << "no error thrown";
    return {};
}

class OrganizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        catalogue_ = std::make_unique<Catalogue>(folder_.storage());
        seedPool_ = folder_.pool();
        seed([](Connection& db) {
            seedRoot(db, "R");
            seedRoot(db, "OFF", false);
        });
    }

    void seed(const std::function<void(Connection&)>& work) { seedPool_->write(work); }

    void addClip(const std::string& id, double duration, std::int64_t revision = 1, const std::string& rootID = "R")
    {
        seed([&](Connection& db) {
            seedClip(db, {.id = id, .rootID = rootID, .relativePath = id + ".mov", .revision = revision});
            db.execute("UPDATE assets SET duration=? WHERE id=?", duration, id);
        });
    }

    // A still at a media time; its file holds a text naming it unless `withFile` is false.
    PreviewFrame addStill(const std::string& clipID, std::int64_t ordinal, double actual, bool withFile = true)
    {
        PreviewFrame frame{clipID + "-F" + std::to_string(ordinal), clipID, ordinal, actual, actual,
                           "previews/" + clipID + "/frame-" + std::to_string(ordinal) + ".jpg"};
        seed([&](Connection& db) { insertPreviewFrame(db, frame); });
        if (withFile)
            writeStorageFile(frame.path, stillText(frame));
        return frame;
    }

    static std::string stillText(const PreviewFrame& frame) { return "still " + frame.id; }

    void writeStorageFile(const std::string& relative, const std::string& text)
    {
        const std::filesystem::path path = folder_.storage() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string storageFileText(const std::string& relative) const
    {
        std::ifstream file(folder_.storage() / relative, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Storage-relative paths of every file in "shot-previews", sorted.
    std::vector<std::string> shotStillFiles() const
    {
        std::vector<std::string> files;
        const std::filesystem::path folder = folder_.storage() / "shot-previews";
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                files.push_back("shot-previews/" + entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    void removeClip(const std::string& id)
    {
        seed([&](Connection& db) { Catalogue::revoke({id}, db); });
    }

    void changeRevision(const std::string& id)
    {
        seed([&](Connection& db) {
            db.execute("UPDATE assets SET revision=revision+1 WHERE id=?", id);
            db.execute("UPDATE jobs SET revision=revision+1 WHERE assetID=?", id);
        });
    }

    // Shot rows as stored, in order.
    std::vector<ShotEntry> storedShots(const std::string& shotlistID)
    {
        std::vector<ShotEntry> shots;
        seed([&](Connection& db) {
            shots = db.fetchAll("SELECT * FROM shots WHERE shotlistID=? ORDER BY position", readShotEntry, shotlistID);
        });
        return shots;
    }

    std::int64_t count(const std::string& table)
    {
        std::int64_t result = 0;
        seed([&](Connection& db) { result = db.queryValue<std::int64_t>("SELECT COUNT(*) FROM " + table).value_or(0); });
        return result;
    }

    CatalogueFolder folder_;
    std::unique_ptr<Catalogue> catalogue_;
    std::unique_ptr<ConnectionPool> seedPool_;
};

} // namespace test
} // namespace quorv
