/*
 * Reads the organisation data in one pass, turning exceptions into data at two levels. A failing
 * clip lookup is stored as that clip's entry, while any other failing read ends the pass and sets
 * the error beside what was already read.
 */
#include "App/Model/OrganizationRead.h"

#include "App/Model/RecentClips.h"

#include <exception>

namespace quorv {

namespace {

ShotClip readShotClip(const Catalogue& catalogue, const std::string& clipID)
{
    // Caught per clip, so one unavailable clip doesn't stop the reads that follow.
    try {
        return catalogue.requireClip(clipID);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

} // namespace

OrganizationRead readOrganization(const Catalogue& catalogue, const std::vector<Clip>& recentClips)
{
    OrganizationRead read;
    try {
        read.collections = catalogue.collections();
        read.memberships = catalogue.memberships();
        read.shotlists = catalogue.shotlists();
        // Filled locally and moved in when complete: a throw midway leaves the optional unset
        // rather than holding some of the shotlists.
        std::map<std::string, std::vector<ShotEntry>> shots;
        for (const Shotlist& shotlist : *read.shotlists)
            shots[shotlist.id] = catalogue.shots(shotlist.id);
        for (const auto& [id, entries] : shots)
            for (const ShotEntry& shot : entries)
                if (shot.clipID && !read.shotClips.contains(*shot.clipID))
                    read.shotClips.emplace(*shot.clipID, readShotClip(catalogue, *shot.clipID));
        read.shots = std::move(shots);
        std::map<std::string, std::vector<PreviewFrame>> frames;
        for (const Clip& clip : recentClips)
            frames[clip.id] = sampleStills(catalogue.frames(clip.id));
        read.recentFrames = std::move(frames);
    } catch (const std::exception& error) {
        read.error = error.what();
    }
    return read;
}

} // namespace quorv
