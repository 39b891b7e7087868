/*
 * Collects cover pictures per collection id in one walk over the clips, then builds the cards in
 * the order of the given collections. The walk counts the cards still open, which lets it stop
 * early.
 */
#include "App/Model/CollectionCards.h"

#include "App/Model/ClipCoverValues.h"
#include "App/Model/Values/LibraryCollection.h"

#include <QUrl>

namespace quorv {

namespace {

constexpr std::size_t kShownMembers = 3;

} // namespace

QVariantList collectionCards(const std::vector<LibraryCollection>& collections, const ClipList& clips,
                             const std::map<std::string, std::set<std::string>>& memberships,
                             const QString& storageFolder)
{
    std::map<std::string, QVariantList> covers;
    for (const LibraryCollection& collection : collections)
        covers.emplace(collection.id, QVariantList());
    // The walk ends once every card is full; a library without memberships is not walked.
    std::size_t open = memberships.empty() ? 0 : covers.size();
    for (auto clip = clips.begin(); open > 0 && clip != clips.end(); ++clip) {
        const auto entry = memberships.find(clip->id);
        if (entry == memberships.end())
            continue;
        // Skips ids without a card and cards already full.
        for (const std::string& collectionID : entry->second) {
            const auto card = covers.find(collectionID);
            if (card == covers.end() || std::size_t(card->second.size()) == kShownMembers)
                continue;
            // An empty URL is added too, so a member without a cover still takes one of the three
            // places.
            card->second.append(coverPictureURL(*clip, nullptr, storageFolder));
            // True once per card, as full cards are skipped above, so the open count cannot drop
            // below zero.
            if (std::size_t(card->second.size()) == kShownMembers)
                --open;
        }
    }
    QVariantList cards;
    cards.reserve(qsizetype(collections.size()));
    for (const LibraryCollection& collection : collections)
        cards.append(QVariantMap{{QStringLiteral("collection"), QVariant::fromValue(qml::LibraryCollection(collection))},
                                 {QStringLiteral("covers"), covers[collection.id]}});
    return cards;
}

} // namespace quorv
