// Drag payloads dropped on the open shotlist: "quorv-clip:<clip id>" adds the clip's moment
// as a shot, "quorv-shot:<shot id>" moves a shot of the list. The prefixes match exactly at
// the start; the id is the rest, unchanged.
#include "App/Model/AppModel.h"

#include "App/Model/Values/QmlConversions.h"

#include <algorithm>

namespace quorv {

namespace {

const QString kClipPrefix = QStringLiteral("quorv-clip:");
const QString kShotPrefix = QStringLiteral("quorv-shot:");
constexpr qsizetype kPrefixLength = 11;

} // namespace

bool AppModel::canReceiveShotPayload(const QString& payload) const
{
    if (!selectedShotlistID_)
        return false;
    const std::string id = payload.mid(kPrefixLength).toStdString();
    if (payload.startsWith(kShotPrefix)) {
        const std::vector<ShotEntry> shots = currentShots();
        if (std::ranges::find(shots, id, &ShotEntry::id) != shots.end())
            return true;
    }
    if (payload.startsWith(kClipPrefix)) {
        const Clip* clip = snapshot_.clip(id);
        return clip && clip->duration > 0;
    }
    return false;
}

bool AppModel::receiveShotPayload(const QString& payload, const QVariant& before, const QVariant& replacing)
{
    if (!canReceiveShotPayload(payload))
        return false;
    const QString id = payload.mid(kPrefixLength);
    if (payload.startsWith(kShotPrefix)) {
        // A shot dropped on a tile moves in front of it; nothing is replaced.
        moveShot(id, qml::optionalText(before) ? before : replacing);
        return true;
    }
    lane_.run([this, clip = *snapshot_.clip(id.toStdString()), shotlistID = selectedShotlistID_->toStdString(),
               before = qml::optionalString(before),
               replacing = qml::optionalString(replacing)](CommandLane::Done done) {
        addClipShot(clip, shotlistID, std::nullopt, before, replacing, std::move(done));
    });
    return true;
}

bool AppModel::receiveShotDrop(const QVariant& text, const QVariant& before, const QVariant& replacing)
{
    const std::optional<QString> payload = qml::optionalText(text);
    if (!payload || !selectedShotlistID_)
        return false;
    // The drop applies later, and only to the shotlist it was made on.
    QMetaObject::invokeMethod(
        this,
        [this, payload = *payload, shotlistID = *selectedShotlistID_, before, replacing] {
            if (selectedShotlistID_ == shotlistID)
                receiveShotPayload(payload, before, replacing);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace quorv
