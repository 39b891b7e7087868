// The Discover page's ideas: loaded by a task (one at a time), filtered by category, saved
// as shotlists, dismissed and restored (those three in the command lane).
#include "App/Model/AppModel.h"

#include "App/Model/Values/DiscoveryIdea.h"
#include "App/Model/Values/QmlLists.h"
#include "QuorvCore/Search/DiscoveryService.h"
#include "QuorvCore/Support/Cancelled.h"

#include <algorithm>

namespace quorv {

// Loads run as a task beside the command lane, while saving, dismissing and restoring take a turn
// in the lane and write through the catalogue worker. Both meet in discoveries_, which is never
// edited in place: each change copies or builds a whole list and hands it to setDiscoveries. The
// filter derives its result from that list on every call and stores nothing. A restore ends by
// starting a fresh load, since the ideas it brings back are not in the list held here.
void AppModel::loadDiscoveries()
{
    // A call during a running load is dropped, not queued.
    if (discovering_ || quitting_)
        return;
    setDiscovering(true);
    setDiscoveryError(std::nullopt);
    // The work below captures these references and a copy of the hook, not the model, so it
    // touches no model state off its thread.
    Catalogue& catalogue = *catalogue_;
    RetrievalService& retrieval = *retrieval_;
    discoveryTask_ = ModelTask::start(
        this,
        [&catalogue, &retrieval, starting = options_.discoveryStarting](std::stop_token stop) {
            if (starting)
                starting(stop);
            std::vector<DiscoveryIdea> ideas = DiscoveryService(catalogue, retrieval).ideas(stop);
            // A stop that came while the ideas were being gathered ends as Cancelled here, even if
            // the service still returned a list.
            throwIfCancelled(stop);
            return ideas;
        },
        [this](TaskOutcome<std::vector<DiscoveryIdea>> outcome) {
            // A library change cancels the load: ideas that arrived meanwhile are of the old
            // library.
            const bool cancelled = discoveryTask_->cancelled();
            // The flag had to be read first, because the task object is gone after this line.
            discoveryTask_.reset();
            try {
                std::vector<DiscoveryIdea>& ideas = outcome.value();
                // The flag also covers a stop requested after the work's last check, when a
                // complete list arrives anyway.
                if (!cancelled)
                    setDiscoveries(std::move(ideas));
            } catch (const Cancelled&) {
            } catch (const std::exception& error) {
                // Only the error is set, so ideas from an earlier load stay in the list.
                setDiscoveryError(QString::fromUtf8(error.what()));
            }
            // Reached after success, cancellation and failure alike; if it were skipped, the guard
            // at the top would refuse every later load.
            setDiscovering(false);
        });
}

void AppModel::saveIdea(const qml::DiscoveryIdea& idea, bool open)
{
    // The record is captured by value because the command may get its turn after the caller's
    // object has gone.
    lane_.run([this, idea = idea.record(), open](CommandLane::Done done) {
        Catalogue& catalogue = *catalogue_;
        worker_.submit([&catalogue, idea] { return catalogue.saveDiscovery(idea); },
                       [this, ideaID = idea.id, open, done = std::move(done)](TaskOutcome<std::string> outcome) {
                           std::string shotlistID;
                           try {
                               shotlistID = outcome.value();
                           } catch (const std::exception& error) {
                               setMessage(QString::fromUtf8(error.what()));
                               done();
                               return;
                           }
                           // Copied now rather than when the command was queued, so a load that
                           // finished in between is not overwritten with older ideas.
                           std::vector<DiscoveryIdea> ideas = discoveries_;
                           const auto saved = std::ranges::find(ideas, ideaID, &DiscoveryIdea::id);
                           // If the idea has left the list meanwhile, the list stays as it is, but
                           // the shotlist exists and the step below still runs.
                           if (saved != ideas.end()) {
                               saved->savedShotlistID = shotlistID;
                               setDiscoveries(std::move(ideas));
                           }
                           // Both branches pass done on instead of calling it, which leaves ending
                           // the command to the follow-up.
                           if (open)
                               showShotlist(shotlistID, done);
                           else
                               refreshOrganization(done);
                       });
    });
}

void AppModel::dismissIdea(const qml::DiscoveryIdea& idea)
{
    lane_.run([this, id = idea.record().id](CommandLane::Done done) {
        Catalogue& catalogue = *catalogue_;
        worker_.submit([&catalogue, id] { catalogue.dismissDiscovery(id, true); },
                       [this, id, done = std::move(done)](TaskOutcome<std::monostate> outcome) {
                           try {
                               outcome.value();
                               // Reached only when the write succeeded; after a failure the idea
                               // stays on the page.
                               std::vector<DiscoveryIdea> ideas = discoveries_;
                               std::erase_if(ideas, [&id](const DiscoveryIdea& idea) { return idea.id == id; });
                               setDiscoveries(std::move(ideas));
                           } catch (const std::exception& error) {
                               setMessage(QString::fromUtf8(error.what()));
                           }
                           done();
                       });
    });
}

void AppModel::restoreIdeas()
{
    lane_.run([this](CommandLane::Done done) {
        Catalogue& catalogue = *catalogue_;
        worker_.submit([&catalogue] { catalogue.restoreDiscoveries(); },
                       [this, done = std::move(done)](TaskOutcome<std::monostate> outcome) {
                           try {
                               outcome.value();
                           } catch (const std::exception& error) {
                               setMessage(QString::fromUtf8(error.what()));
                               // A failed restore still refreshes the ideas, directly and without
                               // the reload.
                               loadDiscoveries();
                               done();
                               return;
                           }
                           // The load starts once the reload applied: a reload that moved the
                           // change counter would cancel an earlier one.
                           reload([this, done] {
                               // The command ends once the load has been started; it does not wait
                               // for the ideas.
                               loadDiscoveries();
                               done();
                           });
                       });
    });
}

std::vector<DiscoveryIdea> AppModel::filteredDiscoveries() const
{
    // "All" stands for no filter. Other values must equal an idea's category exactly, case
    // included, and one that matches nothing gives an empty list.
    if (discoveryCategory_ == QStringLiteral("All"))
        return discoveries_;
    std::vector<DiscoveryIdea> filtered;
    const std::string category = discoveryCategory_.toStdString();
    for (const DiscoveryIdea& idea : discoveries_)
        if (idea.category == category)
            filtered.push_back(idea);
    return filtered;
}

QVariantList AppModel::qmlFilteredDiscoveries() const
{
    return qml::variantList<qml::DiscoveryIdea>(filteredDiscoveries());
}

} // namespace quorv
