// The open shotlist and the commands that edit shotlists: creating, opening, removing and
// saving one, adding clip moments and open spaces, removing and moving shots; why a shot
// cannot play; opening a clip or a shot at its moment. Each command runs in the lane.
#include "App/Model/AppModel.h"

#include "App/Model/ShotMomentChoice.h"
#include "App/Model/Values/Clip.h"
#include "App/Model/Values/PreviewFrame.h"
#include "App/Model/Values/QmlConversions.h"
#include "App/Model/Values/QmlLists.h"
#include "App/Model/Values/ShotEntry.h"
#include "App/Model/Values/Shotlist.h"

#include <algorithm>
#include <cmath>

namespace quorv {

namespace {

const char* const kUnknownClip = "This clip is not in the library. Refresh your results.";

std::optional<std::string> standardString(const std::optional<QString>& text)
{
    return text ? std::optional(text->toStdString()) : std::nullopt;
}

} // namespace

// ---- The open shotlist ----------------------------------------------------------------------

std::optional<Shotlist> AppModel::selectedShotlist() const
{
    if (!selectedShotlistID_)
        return std::nullopt;
    const std::string id = selectedShotlistID_->toStdString();
    const auto found = std::ranges::find(shotlists_, id, &Shotlist::id);
    return found == shotlists_.end() ? std::nullopt : std::optional(*found);
}

std::vector<ShotEntry> AppModel::currentShots() const
{
    if (!selectedShotlistID_)
        return {};
    const auto found = shotsByList_.find(selectedShotlistID_->toStdString());
    return found == shotsByList_.end() ? std::vector<ShotEntry>{} : found->second;
}

std::optional<ShotEntry> AppModel::selectedShot() const
{
    if (!selectedShotID_)
        return std::nullopt;
    const std::vector<ShotEntry> shots = currentShots();
    const auto found = std::ranges::find(shots, selectedShotID_->toStdString(), &ShotEntry::id);
    return found == shots.end() ? std::nullopt : std::optional(*found);
}

std::optional<Clip> AppModel::selectedShotClip() const
{
    const std::optional<ShotEntry> shot = selectedShot();
    const Clip* clip = shot && shot->clipID ? snapshot_.clip(*shot->clipID) : nullptr;
    return clip ? std::optional(*clip) : std::nullopt;
}

QVariant AppModel::qmlSelectedShotlist() const
{
    return qml::optionalValue<qml::Shotlist>(selectedShotlist());
}

QVariantList AppModel::qmlCurrentShots() const
{
    return qml::variantList<qml::ShotEntry>(currentShots());
}

QVariant AppModel::qmlSelectedShot() const
{
    return qml::optionalValue<qml::ShotEntry>(selectedShot());
}

QVariant AppModel::qmlSelectedShotClip() const
{
    return qml::optionalValue<qml::Clip>(selectedShotClip());
}

// ---- Opening and making shotlists --------------------------------------------------------------

void AppModel::showShotlist(const std::string& id, CommandLane::Done done)
{
    closeClip();
    stopHoverPreview(std::nullopt);
    setPage(LibraryPage::Shotlists);
    setSelectedShotlistID(QString::fromStdString(id));
    setSelectedShotID(std::nullopt);
    refreshOrganization(std::move(done));
}

void AppModel::openShotlist(const QString& shotlistID)
{
    lane_.run([this, id = shotlistID.toStdString()](CommandLane::Done done) { showShotlist(id, std::move(done)); });
}

void AppModel::followShotlistLink(const std::string& id)
{
    lane_.run([this, id](CommandLane::Done done) {
        refreshOrganization([this, id, done = std::move(done)] {
            if (std::ranges::find(shotlists_, id, &Shotlist::id) != shotlists_.end())
                showShotlist(id, done);
            else
                done();
        });
    });
}

void AppModel::newShotlist(const QVariant& clip, const QVariant& frame)
{
    lane_.run([this, clip = qml::optionalRecord<qml::Clip>(clip),
               frame = qml::optionalRecord<qml::PreviewFrame>(frame)](CommandLane::Done done) {
        std::optional<ShotMomentChoice> moment;
        if (clip)
            moment = chooseShotMoment(*clip, frame, matchedFrames());
        Catalogue& catalogue = *catalogue_;
        worker_.submit(
            [&catalogue, collectionID = standardString(selectedCollectionID_), clip, moment] {
                const std::string id = catalogue.createShotlist("Untitled shotlist", collectionID);
                if (clip) {
                    catalogue.requireClip(clip->id, clip->revision);
                    catalogue.addShot(id, clip->id, moment->start, moment->duration, std::nullopt, std::nullopt, "",
                                      moment->still);
                }
                return id;
            },
            [this, done = std::move(done)](TaskOutcome<std::string> outcome) {
                try {
                    showShotlist(outcome.value(), done);
                } catch (const std::exception& error) {
                    setMessage(QString::fromUtf8(error.what()));
                    done();
                }
            });
    });
}

// ---- Editing shots ---------------------------------------------------------------------------

void AppModel::addToShotlist(const qml::Clip& clip, const QString& shotlistID, const QVariant& frame,
                             const QVariant& before, const QVariant& replacing)
{
    lane_.run([this, clip = clip.record(), id = shotlistID.toStdString(),
               frame = qml::optionalRecord<qml::PreviewFrame>(frame), before = qml::optionalString(before),
               replacing = qml::optionalString(replacing)](CommandLane::Done done) {
        addClipShot(clip, id, frame, before, replacing, std::move(done));
    });
}

void AppModel::addClipShot(const Clip& clip, const std::string& shotlistID, const std::optional<PreviewFrame>& frame,
                           const std::optional<std::string>& before, const std::optional<std::string>& replacing,
                           CommandLane::Done done)
{
    const ShotMomentChoice moment = chooseShotMoment(clip, frame, matchedFrames());
    mutateOrganization(
        [clip, shotlistID, moment, before, replacing](Catalogue& catalogue) {
            catalogue.requireClip(clip.id, clip.revision);
            catalogue.addShot(shotlistID, clip.id, moment.start, moment.duration, before, replacing, "", moment.still);
        },
        std::move(done));
}

void AppModel::addGap()
{
    lane_.run([this](CommandLane::Done done) {
        if (!selectedShotlistID_) {
            done();
            return;
        }
        mutateOrganization(
            [id = selectedShotlistID_->toStdString()](Catalogue& catalogue) {
                catalogue.addShot(id, std::nullopt, 0, 3, std::nullopt, std::nullopt, "", std::nullopt);
            },
            std::move(done));
    });
}

void AppModel::removeShot(const qml::ShotEntry& shot)
{
    lane_.run([this, id = shot.record().id](CommandLane::Done done) {
        mutateOrganization([id](Catalogue& catalogue) { catalogue.removeShot(id); },
                           [this, id, done = std::move(done)] {
                               if (selectedShotID_ == QString::fromStdString(id))
                                   setSelectedShotID(std::nullopt);
                               done();
                           });
    });
}

void AppModel::moveShot(const QString& shotID, const QVariant& before)
{
    lane_.run([this, moved = shotID.toStdString(), target = qml::optionalString(before)](CommandLane::Done done) {
        // The order is taken at the command's turn, from what the commands before it left.
        std::vector<std::string> ids;
        for (const ShotEntry& shot : currentShots())
            ids.push_back(shot.id);
        const auto place = std::ranges::find(ids, moved);
        if (!selectedShotlistID_ || target == moved || place == ids.end()) {
            done();
            return;
        }
        ids.erase(place);
        const auto targetPlace = target ? std::ranges::find(ids, *target) : ids.end();
        ids.insert(targetPlace, moved);
        mutateOrganization([id = selectedShotlistID_->toStdString(),
                            ids](Catalogue& catalogue) { catalogue.reorderShots(id, ids); },
                           std::move(done));
    });
}

void AppModel::removeShotlist(const QString& shotlistID)
{
    lane_.run([this, shotlistID](CommandLane::Done done) {
        mutateOrganization([id = shotlistID.toStdString()](Catalogue& catalogue) { catalogue.removeShotlist(id); },
                           std::move(done));
        // Whatever the catalogue answers, the page leaves the list.
        if (selectedShotlistID_ == shotlistID) {
            setSelectedShotlistID(std::nullopt);
            stopSequence();
        }
    });
}

void AppModel::saveShotlist(const qml::Shotlist& shotlist, const QString& title, const QVariant& collectionID,
                            const QString& notes, const QString& orientation)
{
    lane_.run([this, id = shotlist.record().id, title = title.toStdString(),
               collectionID = qml::optionalString(collectionID), notes = notes.toStdString(),
               orientation = orientation.toStdString()](CommandLane::Done done) {
        mutateOrganization(
            [id, title, collectionID, notes, orientation](Catalogue& catalogue) {
                catalogue.updateShotlist(id, title, collectionID, notes, orientation);
            },
            std::move(done));
    });
}

// ---- Playability and moments --------------------------------------------------------------------

std::optional<QString> AppModel::shotUnavailableReason(const ShotEntry& shot)
{
    if (!shot.clipID)
        return QStringLiteral("Choose a shot");
    // The clips of listed shots as the last refresh read them; any other shot (an idea's)
    // by the snapshot.
    const Clip* clip = nullptr;
    if (const auto read = shotClips_.find(*shot.clipID); read != shotClips_.end()) {
        if (const std::string* error = std::get_if<std::string>(&read->second))
            return QString::fromStdString(*error);
        clip = &std::get<Clip>(read->second);
    } else if (const Clip* shown = snapshot_.clip(*shot.clipID)) {
        clip = shown;
    } else {
        return QString::fromUtf8(kUnknownClip);
    }
    if (shot.revision != clip->revision)
        return QStringLiteral("Source changed \u00B7 choose this shot again");
    if (!sourceURL(*clip))
        return QStringLiteral("Source drive offline");
    if (clip->status != "ready")
        return QStringLiteral("Clip needs preparation");
    if (shot.duration > 0 && shot.start + shot.duration <= clip->duration + 0.001)
        return std::nullopt;
    return QStringLiteral("Clip needs preparation");
}

QVariant AppModel::shotUnavailableReason(const qml::ShotEntry& shot)
{
    return qml::optionalText(shotUnavailableReason(shot.record()));
}

void AppModel::openMoment(const qml::Clip& clip, const QVariant& frame, bool play)
{
    lane_.run([this, clip = clip.record(), frame = qml::optionalRecord<qml::PreviewFrame>(frame),
               play](CommandLane::Done done) {
        // The viewer's loading seeks to the position and plays when asked; a refused open
        // leaves the clip that is open as it was.
        openClip(clip, [this, frame, play, done = std::move(done)](bool accepted) {
            if (accepted) {
                setPlayWhenReady(play);
                if (frame) {
                    setSelectedFrameID(QString::fromStdString(frame->id));
                    setPosition(frame->actual);
                }
            }
            done();
        });
    });
}

void AppModel::openShotMoment(const qml::ShotEntry& shot)
{
    lane_.run([this, shot = shot.record()](CommandLane::Done done) {
        const Clip* clip = shot.clipID ? snapshot_.clip(*shot.clipID) : nullptr;
        if (!clip) {
            done();
            return;
        }
        if (shot.revision != clip->revision) {
            setMessage(QStringLiteral("The source changed after this moment was saved. Choose the shot again to use "
                                      "the current footage."));
            done();
            return;
        }
        openClip(*clip, [this, start = shot.start, done = std::move(done)](bool accepted) {
            if (accepted) {
                setPlayWhenReady(false);
                setPosition(start);
                const auto near = std::ranges::find_if(
                    frames_, [start](const PreviewFrame& frame) { return std::abs(frame.actual - start) < 0.05; });
                setSelectedFrameID(near == frames_.end() ? std::nullopt
                                                         : std::optional(QString::fromStdString(near->id)));
            }
            done();
        });
    });
}

} // namespace quorv
