// What one cover of the clip grid shows of its search hit: the texts, the picture and
// whether its original can be played, computed for the grid's rows model on demand.
#pragma once

#include "QuorvCore/Records/Clip.h"
#include "QuorvCore/Records/PreviewFrame.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace quorv {

// "MATCH AT <still time>" for a matched still, else the status line or the dimensions.
QString coverDetailText(const Clip& clip, const PreviewFrame* matched);
// "Open <name>, <detail text>".
QString coverAccessibleLabel(const Clip& clip, const PreviewFrame* matched);
// The matched still, else the cover still, inside the storage folder; empty without either.
QUrl coverPictureURL(const Clip& clip, const PreviewFrame* matched, const QString& storageFolder);
// The drag payload naming the clip: "quorv-clip:" and its id.
QString clipDragPayload(const Clip& clip);

// The cover's values for QML: clip, name, detail, accessibleLabel, pictureURL, playable,
// payload.
QVariantMap coverValues(const Clip& clip, const PreviewFrame* matched, const QString& storageFolder, bool playable);

} // namespace quorv
