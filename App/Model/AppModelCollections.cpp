// The commands that edit collections, favourites, clip notes and shot annotations, and the
// choice of page and library view. Each runs in the command lane; its catalogue calls run on
// the worker.
#include "App/Model/AppModel.h"

#include "App/Model/Values/Clip.h"
#include "App/Model/Values/LibraryCollection.h"
#include "App/Model/Values/QmlConversions.h"

namespace quorv {

namespace {

// Copies the text, read as UTF-8, into a QString, so the result stays valid after the caught
// exception is gone.
QString describe(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

} // namespace

// Shared path for edits that only change the catalogue and then reload. The change runs on the
// worker, so it must carry its own copies of ids and text and not read model fields. Either
// outcome uses up the command's done: a failure calls it here, a success hands it to reload.
void AppModel::mutateOrganization(std::function<void(Catalogue&)> change, CommandLane::Done done)
{
    Catalogue& catalogue = *catalogue_;
    worker_.submit([&catalogue, change = std::move(change)] { change(catalogue); },
                   [this, done = std::move(done)](TaskOutcome<std::monostate> outcome) {
                       try {
                           // Rethrows what the change threw on the worker, so a failed edit ends
                           // with a message and skips the reload.
                           outcome.value();
                       } catch (const std::exception& error) {
                           setMessage(describe(error));
                           done();
                           return;
                       }
                       reload(done, true);
                   });
}

// Closes what belongs to the page being left (open clip, sequence, hover preview, selected
// shotlist) before the page changes. Archive also drops its library selection, and Discover loads
// its discoveries; other targets need nothing more.
void AppModel::navigate(LibraryPage target)
{
    lane_.run([this, target](CommandLane::Done done) {
        closeClip();
        stopSequence();
        stopHoverPreview(std::nullopt);
        setSelectedShotlistID(std::nullopt);
        setPage(target);
        if (target == LibraryPage::Archive)
            selectLibrary(std::nullopt, std::nullopt, false);
        if (target == LibraryPage::Discover)
            loadDiscoveries();
        done();
    });
}

void AppModel::selectCollection(const QVariant& collectionID, bool favorites)
{
    // The QVariant is converted while the capture is built, so the queued command holds a plain
    // optional id and not the QML value.
    lane_.run([this, id = qml::optionalText(collectionID), favorites](CommandLane::Done done) {
        showLibraryView(id, favorites);
        done();
    });
}

// Runs inside a command that is already in the lane, which is why it takes no done and queues
// nothing itself. Saving a collection uses it too, to show the result.
void AppModel::showLibraryView(const std::optional<QString>& collectionID, bool favorites)
{
    selectLibrary(std::nullopt, std::nullopt, false);
    setSelectedCollectionID(collectionID);
    setFavoritesOnly(favorites);
    setSearchQuery(QString());
    setFilters(SearchFilters());
    // Comes last, once the collection, favourites flag, empty query and default filters are all in
    // place, so the search does not start from a half-changed view.
    refreshSearch();
}

// Opens the editor for an existing collection, or for a new one when none is given. A clip, if
// given, is remembered and added when the editor is saved.
void AppModel::editCollection(const QVariant& collection, const QVariant& clip)
{
    lane_.run([this, collection = qml::optionalRecord<qml::LibraryCollection>(collection),
               clip = qml::optionalRecord<qml::Clip>(clip)](CommandLane::Done done) {
        // Forgets the collection made by an earlier editor session; otherwise saving a new one
        // would rename that collection.
        createdCollectionID_.reset();
        setEditingCollectionID(collection ? std::optional(QString::fromStdString(collection->id)) : std::nullopt);
        setCollectionName(collection ? QString::fromStdString(collection->name) : QString());
        collectionClipID_ = clip ? std::optional(QString::fromStdString(clip->id)) : std::nullopt;
        setShowCollectionEditor(true);
        done();
    });
}

// What saving the editor did on the worker: the collection's id once known (also when
// adding the clip failed after a create), and the error that stopped it.
struct AppModel::SavedCollection {
    std::optional<std::string> id;
    // Set only after createCollection has returned, so a failed create or a rename leaves it
    // false.
    bool created = false;
    std::optional<QString> error;
};

void AppModel::saveCollection()
{
    lane_.run([this](CommandLane::Done done) {
        // A collection created by a save whose clip could not be added is renamed, not made
        // again, by the next save of the same editor.
        std::optional<std::string> existing;
        // The collection being edited wins, then one created by an earlier try; with neither, the
        // save creates a new one.
        if (editingCollectionID_)
            existing = editingCollectionID_->toStdString();
        else if (createdCollectionID_)
            existing = createdCollectionID_->toStdString();
        std::optional<std::string> clipID;
        if (collectionClipID_)
            clipID = collectionClipID_->toStdString();
        Catalogue& catalogue = *catalogue_;
        // Ids and name are copied out of the model before the work is submitted, so the worker
        // reads no model fields.
        worker_.submit(
            [&catalogue, existing, name = collectionName_.toStdString(), clipID] {
                SavedCollection saved;
                // Caught on the worker so that an id obtained before the failure still travels
                // back with the error.
                try {
                    if (existing) {
                        catalogue.renameCollection(*existing, name);
                        saved.id = existing;
                    } else {
                        saved.id = catalogue.createCollection(name);
                        saved.created = true;
                    }
                    // Both branches above have set the id by now, since a throw from either would
                    // have skipped this step.
                    if (clipID)
                        catalogue.setMembership(*clipID, *saved.id, true);
                } catch (const std::exception& error) {
                    saved.error = describe(error);
                }
                return saved;
            },
            [this, done = std::move(done)](TaskOutcome<SavedCollection> outcome) {
                SavedCollection& saved = outcome.value();
                if (saved.error) {
                    // For example, the create succeeds but adding the clip throws: the new id is
                    // kept and the editor stays open. The next save finds that id, renames the
                    // collection and tries the clip again.
                    if (saved.created && saved.id)
                        createdCollectionID_ = QString::fromStdString(*saved.id);
                    setMessage(saved.error);
                    done();
                    return;
                }
                setShowCollectionEditor(false);
                // From here refreshOrganization holds the command's done, so this branch does not
                // call it.
                refreshOrganization(done);
                showLibraryView(QString::fromStdString(*saved.id), false);
            });
    });
}

// Does not use mutateOrganization, because the library selection has to be checked after the
// worker answers.
void AppModel::removeCollection(const QString& collectionID)
{
    lane_.run([this, collectionID](CommandLane::Done done) {
        Catalogue& catalogue = *catalogue_;
        worker_.submit([&catalogue, id = collectionID.toStdString()] { catalogue.removeCollection(id); },
                       [this, collectionID, done = std::move(done)](TaskOutcome<std::monostate> outcome) {
                           try {
                               outcome.value();
                               reload(done, true);
                           } catch (const std::exception& error) {
                               setMessage(describe(error));
                               done();
                           }
                           // Compared at this point and not when the command was queued, so the
                           // current selection counts. With no collection selected the comparison
                           // is false.
                           if (selectedCollectionID_ == collectionID)
                               selectLibrary(std::nullopt, std::nullopt, false);
                       });
    });
}

void AppModel::toggleFavorite(const qml::Clip& clip)
{
    // The new value is the opposite of the passed clip's flag, fixed before the command is queued:
    // a clip marked as favourite queues a write of false.
    lane_.run([this, id = clip.record().id, favorite = !clip.favorite()](CommandLane::Done done) {
        mutateOrganization([id, favorite](Catalogue& catalogue) { catalogue.setFavorite(id, favorite); },
                           std::move(done));
    });
}

void AppModel::toggleMembership(const qml::Clip& clip, const qml::LibraryCollection& collection)
{
    lane_.run([this, clipID = clip.record().id, collectionID = collection.record().id](CommandLane::Done done) {
        // Decided at the command's turn, on the memberships the commands before it left.
        const auto entry = collectionMemberships_.find(clipID);
        // A clip without an entry belongs to no collection, so toggling it adds it; the lookup
        // does not insert an empty entry.
        const bool member = entry != collectionMemberships_.end() && entry->second.contains(collectionID);
        mutateOrganization(
            [clipID, collectionID, member](Catalogue& catalogue) { catalogue.setMembership(clipID, collectionID, !member); },
            std::move(done));
    });
}

void AppModel::saveClipNotes(const qml::Clip& clip, const QString& notes)
{
    lane_.run([this, id = clip.record().id, notes = notes.toStdString()](CommandLane::Done done) {
        mutateOrganization([id, notes](Catalogue& catalogue) { catalogue.setClipNotes(id, notes); }, std::move(done));
    });
}

void AppModel::annotateShot(const QString& shotID, const QString& role, const QString& notes)
{
    // Role and notes are passed on as plain text without a check here; an exception from the
    // catalogue comes back as the message.
    lane_.run([this, id = shotID.toStdString(), role = role.toStdString(), notes = notes.toStdString()](
                  CommandLane::Done done) {
        mutateOrganization([id, role, notes](Catalogue& catalogue) { catalogue.annotateShot(id, role, notes); },
                           std::move(done));
    });
}

} // namespace quorv
