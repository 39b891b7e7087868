// What a discovery card writes: the size line of an idea, and for each tile of a hit its
// caption, tooltip and accessibility label (the clip's display name and the moment its still
// shows, 0 without a still) and its picture (the still, else the clip's cover).
#pragma once

#include "QuorvCore/Records/DiscoveryIdea.h"
#include "QuorvCore/Records/SearchHit.h"

#include <QString>
#include <QVariantMap>

namespace quorv {

// "<hits> shots · ~<timecode of the idea's duration>".
QString discoverySizeLine(const DiscoveryIdea& idea);

// The still's time in the clip, or 0.
double momentTime(const SearchHit& hit);

// name, caption ("<name> · <frame timecode>"), tooltip, accessibleLabel and pictureURL (a
// file inside the storage folder, or empty).
QVariantMap momentValues(const SearchHit& hit, const QString& storageFolder);

} // namespace quorv
