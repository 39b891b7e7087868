// How a new library snapshot reaches the window: reload (after a command), receive (from the
// change poll, a run's progress and source look-ups), the change poll itself, and the count
// of searchable stills that follows every applied snapshot.
#include "App/Model/AppModel.h"

#include "App/Model/ThumbnailLoader.h"

#include "QuorvCore/Search/CLIPEncoder.h"
#include "QuorvCore/Support/Cancelled.h"

namespace quorv {

namespace {

// The clip's status in the snapshot is "missing".
bool isMissing(const AppliedSnapshot& snapshot, const std::string& clipID)
{
    const Clip* clip = snapshot.clip(clipID);
    return clip && clip->status == "missing";
}

} // namespace

bool AppModel::adopt(AppliedSnapshot snapshot)
{
    // The change counter only grows: an older snapshot was read before the one shown.
    if (snapshot.generation() < snapshot_.generation())
        return false;
    const std::optional<Clip> previous = selectedClip();
    setSnapshot(std::move(snapshot));
    // The open clip became ready or was prepared again: whichever read brought the change
    // (the poll, a run's report or a command's reload) opens it afresh, as no later one will.
    const std::optional<Clip> current = selectedClip();
    if (current && current->status == "ready"
        && (!previous || previous->status != "ready" || previous->revision != current->revision))
        openClip(*current);
    return true;
}

void AppModel::reload(std::function<void()> then)
{
    reload(std::move(then), false);
}

void AppModel::reload(std::function<void()> then, bool organizationChanged)
{
    Catalogue& catalogue = *catalogue_;
    tasks_.start(
        this, [&catalogue](std::stop_token) { return AppliedSnapshot(catalogue.snapshot()); },
        [this, then = std::move(then), organizationChanged](TaskOutcome<AppliedSnapshot> outcome) mutable {
            if (quitting_)
                return;
            try {
                AppliedSnapshot& next = outcome.value();
                // The search and the organisation read the catalogue: while its counter
                // stands still, what they show is still current, unless the caller changed
                // organisation data that does not move the counter.
                const bool moved = next.generation() != snapshot_.generation();
                // The change poll will not see this change again: what a library change ends
                // (the open clip when gone, a discovery load, ...) ends here.
                if (next.generation() > snapshot_.generation())
                    closeUnavailableViews(next, selectedClip());
                adopt(std::move(next));
                // `then` runs once the organisation views show the change too.
                if (moved || organizationChanged)
                    refreshOrganization(std::exchange(then, {}));
                if (moved)
                    refreshSearch();
            } catch (const std::exception& error) {
                setMessage(QString::fromUtf8(error.what()));
            }
            if (then)
                then();
        });
}

void AppModel::receive(AppliedSnapshot next, IndexProgress progress)
{
    // A run's last report or a look-up can still be queued when the application quits.
    if (quitting_)
        return;
    if (next.generation() > snapshot_.generation())
        closeUnavailableViews(next, selectedClip());
    const bool adopted = adopt(std::move(next));
    setProgress(std::move(progress));
    if (!adopted)
        return;
    recountEmbeddings();
    refreshOrganization();
    refreshSearch();
}

// What a change of the library ends: the open clip when it is gone, missing or changed, the
// hover preview, a sequence whose current shot became unplayable, the discovery ideas and
// the cached thumbnails.
void AppModel::closeUnavailableViews(const AppliedSnapshot& next, const std::optional<Clip>& previous)
{
    if (selectedClipID_) {
        const std::string id = selectedClipID_->toStdString();
        const std::optional<std::int64_t> revision = previous ? std::optional(previous->revision) : std::nullopt;
        if (!catalogue_->canAccessClip(id, revision) || isMissing(next, id))
            closeClip();
    }
    if (hoverPreviewID_)
        stopHoverPreview(std::nullopt);
    if (sequencePlaying_ && sequenceIndex_ >= 0 && std::size_t(sequenceIndex_) < sequenceEntries_.size()) {
        const ShotEntry& entry = sequenceEntries_[std::size_t(sequenceIndex_)];
        if (entry.clipID && (!catalogue_->canAccessClip(*entry.clipID, entry.revision) || isMissing(next, *entry.clipID)))
            stopSequence();
    }
    if (discoveryTask_)
        discoveryTask_->cancel();
    setDiscoveries({});
    thumbnails_.clear();
}

// One turn of the change poll: the counter, and the whole snapshot only when the counter
// moved or could not be read. A failed read is tried again at the next turn, silently.
void AppModel::pollCatalogue()
{
    if (pollRead_)
        return;
    Catalogue& catalogue = *catalogue_;
    pollRead_ = ModelTask::start(
        this,
        [&catalogue, shown = snapshot_.generation()](std::stop_token stop) -> std::optional<AppliedSnapshot> {
            std::optional<std::int64_t> generation;
            try {
                generation = catalogue.generation();
            } catch (const std::exception&) {
            }
            if (generation == shown)
                return std::nullopt;
            AppliedSnapshot snapshot(catalogue.snapshot());
            throwIfCancelled(stop);
            return snapshot;
        },
        [this](TaskOutcome<std::optional<AppliedSnapshot>> outcome) {
            pollRead_.reset();
            if (quitting_ || !outcome.succeeded())
                return;
            if (std::optional<AppliedSnapshot>& snapshot = outcome.value())
                receive(std::move(*snapshot), progress_);
        });
}

void AppModel::recountEmbeddings(std::function<void()> then)
{
    if (then)
        countCompletions_.push_back(std::move(then));
    if (countTask_) {
        countRequested_ = true;
        return;
    }
    startEmbeddingCount();
}

// The count is reused while the change counter stands still: every change to the number of
// embeddings moves the counter.
void AppModel::startEmbeddingCount()
{
    countRequested_ = false;
    Catalogue& catalogue = *catalogue_;
    countTask_ = ModelTask::start(
        this,
        [&catalogue, last = lastCount_](std::stop_token) {
            const std::int64_t generation = catalogue.generation();
            if (last && last->first == generation)
                return *last;
            return std::pair(generation, catalogue.embeddingCount(std::string(CLIPEncoder::modelID)));
        },
        [this](TaskOutcome<std::pair<std::int64_t, std::int64_t>> outcome) {
            countTask_.reset();
            if (countRequested_ && !quitting_) {
                startEmbeddingCount();
                return;
            }
            if (outcome.succeeded())
                lastCount_ = outcome.value();
            setIndexedVisualFrames(outcome.succeeded() ? lastCount_->second : 0);
            for (std::function<void()>& completion : std::exchange(countCompletions_, {}))
                completion();
        });
}

} // namespace quorv
