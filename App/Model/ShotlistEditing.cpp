/*
 * Keeps a copy of one stored shotlist and the values derived from it, all rebuilt in recompute,
 * while the text being typed stays with the caller and comes in as arguments. Saving needs both a
 * model and a stored copy: save writes without comparing, whereas leave compares first and acts
 * only once. The clip and selection actions pass straight to the model and keep nothing here.
 */
#include "App/Model/ShotlistEditing.h"

#include "App/Model/ShotlistSummary.h"
#include "App/Model/Values/Clip.h"
#include "App/Model/Values/QmlConversions.h"
#include "App/Model/Values/Shotlist.h"
#include "QuorvCore/Support/Unicode.h"

#include <algorithm>

namespace quorv {

namespace {

// An accented letter typed as one character equals the same letter stored with a separate
// combining accent, so a mere difference in encoding causes no save.
bool sameText(const QString& typed, const std::string& stored)
{
    return toNFC(typed.toStdString()) == toNFC(stored);
}

} // namespace

ShotlistEditing::ShotlistEditing(QObject* parent)
    : ModelObserver({&AppModel::shotlistsChanged, &AppModel::shotsByListChanged, &AppModel::collectionsChanged,
                     &AppModel::selectedShotClipChanged, &AppModel::snapshotChanged},
                    parent)
{
}

void ShotlistEditing::setShotlistID(const QString& id)
{
    if (shotlistID_ == id)
        return;
    shotlistID_ = id;
    // The values are rebuilt before the id's signal, so its handlers already read those of the new
    // shotlist.
    recompute();
    emit shotlistIDChanged();
}

void ShotlistEditing::recompute()
{
    // Clearing first makes a shotlist that is gone from the model read as none instead of keeping
    // its last copy.
    stored_.reset();
    std::vector<ShotEntry> shots;
    if (AppModel* model = this->model()) {
        const std::string id = shotlistID_.toStdString();
        const auto found = std::ranges::find(model->shotlists(), id, &Shotlist::id);
        if (found != model->shotlists().end())
            stored_ = *found;
        if (const auto listed = model->shotsByList().find(id); listed != model->shotsByList().end())
            shots = listed->second;
    }
    hasShots_ = !shots.empty();
    const std::optional<Clip> clip = model() ? model()->selectedShotClip() : std::nullopt;
    clipRevealable_ = clip && model()->sourceURL(*clip).has_value();
    summary_ = shotlistSummary(shots) + QStringLiteral(" \u00B7 ")
        + (stored_ ? QString::fromStdString(stored_->orientation) : QString());
    emit changed();
}

QVariant ShotlistEditing::qmlStored() const
{
    return stored_ ? QVariant::fromValue(qml::Shotlist(*stored_)) : QVariant();
}

std::optional<QString> ShotlistEditing::savedCollection(const QString& collectionID) const
{
    if (collectionID.isEmpty() || !model())
        return std::nullopt;
    const std::string id = collectionID.toStdString();
    const auto& collections = model()->collections();
    if (std::ranges::find(collections, id, &LibraryCollection::id) == collections.end())
        return std::nullopt;
    return collectionID;
}

// Reads stored_ without a check, so the caller must have made sure that it is set.
bool ShotlistEditing::differs(const QString& title, const QString& collectionID, const QString& notes,
                              const QString& orientation) const
{
    const QString storedCollection = QString::fromStdString(stored_->collectionID.value_or(""));
    return !sameText(title, stored_->title) || !sameText(notes, stored_->notes)
        || !sameText(orientation, stored_->orientation)
        || savedCollection(collectionID) != savedCollection(storedCollection);
}

void ShotlistEditing::save(const QString& title, const QString& collectionID, const QString& notes,
                           const QString& orientation)
{
    if (!model() || !stored_)
        return;
    model()->saveShotlist(qml::Shotlist(*stored_), title, qml::optionalText(savedCollection(collectionID)), notes,
                          orientation);
}

void ShotlistEditing::leave(const QString& title, const QString& collectionID, const QString& notes,
                            const QString& orientation)
{
    if (left_)
        return;
    // Set before the checks, so a leave that saves nothing, for instance because the title is
    // blank, still uses up the one chance.
    left_ = true;
    if (!model() || !stored_ || trimWhitespaceAndNewlines(title.toStdString()).empty())
        return;
    // The stored copy compared here follows the model, so details already saved and reported back
    // are not written again.
    if (differs(title, collectionID, notes, orientation))
        save(title, collectionID, notes, orientation);
}

void ShotlistEditing::revealClip()
{
    // The clip is looked up at the click, because recompute keeps only whether it can be revealed.
    if (const std::optional<Clip> clip = model() ? model()->selectedShotClip() : std::nullopt)
        model()->reveal(*clip);
}

void ShotlistEditing::toggleClipFavorite()
{
    if (const std::optional<Clip> clip = model() ? model()->selectedShotClip() : std::nullopt)
        model()->toggleFavorite(qml::Clip(*clip));
}

void ShotlistEditing::back()
{
    if (!model())
        return;
    model()->setSelectedShotlistID(std::nullopt);
    model()->setSelectedShotID(std::nullopt);
}

void ShotlistEditing::addNewShots()
{
    if (model())
        model()->setSelectedShotID(std::nullopt);
}

} // namespace quorv
