// The organisation data the views show (collections, memberships, shotlists with their shots,
// the sample stills of the recent clips), read on the catalogue worker and applied in request
// order, and the values derived from it and from the library view.
#include "App/Model/AppModel.h"

#include "App/Model/CollectionCards.h"
#include "App/Model/OrganizationRead.h"
#include "App/Model/Values/Clip.h"
#include "App/Model/Values/QmlLists.h"

#include <mutex>

namespace quorv {

// A refresh queued on the worker. Until the worker starts it, later requests join it: they
// update the recent clips it reads and add their completions.
struct AppModel::RefreshRequest {
    std::mutex mutex;
    bool started = false;
    std::vector<Clip> recentClips;
    // Main thread only.
    std::vector<std::function<void()>> completions;
};

void AppModel::refreshOrganization(std::function<void()> then)
{
    std::vector<Clip> recent = recentClips();
    if (waitingRefresh_) {
        std::lock_guard lock(waitingRefresh_->mutex);
        if (!waitingRefresh_->started) {
            waitingRefresh_->recentClips = std::move(recent);
            if (then)
                waitingRefresh_->completions.push_back(std::move(then));
            return;
        }
    }
    auto request = std::make_shared<RefreshRequest>();
    request->recentClips = std::move(recent);
    if (then)
        request->completions.push_back(std::move(then));
    waitingRefresh_ = request;
    const Catalogue& catalogue = *catalogue_;
    worker_.submit(
        [&catalogue, request] {
            std::vector<Clip> recentClips;
            {
                std::lock_guard lock(request->mutex);
                request->started = true;
                recentClips = request->recentClips;
            }
            return readOrganization(catalogue, recentClips);
        },
        [this, request](TaskOutcome<OrganizationRead> outcome) {
            if (waitingRefresh_ == request)
                waitingRefresh_.reset();
            if (quitting_)
                return;
            applyOrganization(std::move(outcome.value()));
            for (std::function<void()>& completion : std::exchange(request->completions, {}))
                completion();
        });
}

void AppModel::applyOrganization(OrganizationRead read)
{
    if (read.collections)
        setCollections(std::move(*read.collections));
    if (read.memberships)
        setCollectionMemberships(std::move(*read.memberships));
    if (read.collections || read.memberships)
        assign(collectionCards_,
               quorv::collectionCards(collections_, snapshot_.snapshot().clips, collectionMemberships_,
                               storageURL().toLocalFile()),
               &AppModel::collectionCardsChanged);
    if (read.shotlists)
        setShotlists(std::move(*read.shotlists));
    if (read.shots) {
        shotClips_ = std::move(read.shotClips);
        setShotsByList(std::move(*read.shots));
    }
    if (read.recentFrames)
        setRecentFrames(std::move(*read.recentFrames));
    if (read.error)
        setMessage(QString::fromStdString(*read.error));
}

const std::vector<Clip>& AppModel::recentClips() const
{
    return snapshot_.recentClips();
}

QVariantList AppModel::qmlRecentClips() const
{
    return qml::variantList<qml::Clip>(recentClips());
}

bool AppModel::archiveHome() const
{
    return page_ == LibraryPage::Archive && !activeSearch() && !selectedRootID_ && !selectedCollectionID_
        && !selectedDirectoryID_ && !favoritesOnly_ && !showOnlyIssues_;
}

} // namespace quorv
