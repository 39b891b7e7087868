// The collection cards of the archive home: each collection, in order, with the covers of
// its first three members in the snapshot's clip order, found in one pass over the clips.
#pragma once

#include "QuorvCore/Records/ClipList.h"
#include "QuorvCore/Records/LibraryCollection.h"

#include <QString>
#include <QVariantList>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorv {

// One map per collection: "collection" (the qml::LibraryCollection) and "covers" (the cover
// URLs, empty for a member without a cover, of at most three members).
QVariantList collectionCards(const std::vector<LibraryCollection>& collections, const ClipList& clips,
                             const std::map<std::string, std::set<std::string>>& memberships,
                             const QString& storageFolder);

} // namespace quorv
