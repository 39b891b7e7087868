/*
 * Unwraps the QVariants that QML hands over into C++ values, then leaves the wording to
 * shotlistSummary() or looks a collection up by its id.
 */
#include "App/Model/ShotlistTexts.h"

#include "App/Model/ShotlistSummary.h"
#include "App/Model/Values/LibraryCollection.h"
#include "App/Model/Values/ShotEntry.h"

namespace quorv {

QString ShotlistTexts::summary(const QVariant& shots)
{
    std::vector<ShotEntry> entries;
    // An undefined value becomes an empty list and elements of another type are skipped, so
    // neither adds to the summary.
    for (const QVariant& shot : shots.toList())
        if (shot.canConvert<qml::ShotEntry>())
            entries.push_back(shot.value<qml::ShotEntry>().record());
    return shotlistSummary(entries);
}

QString ShotlistTexts::collectionName(const QVariant& collectionID, const QVariantList& collections)
{
    if (collectionID.isNull() || !collectionID.isValid())
        return {};
    const QString id = collectionID.toString();
    for (const QVariant& collection : collections) {
        const auto value = collection.value<qml::LibraryCollection>();
        if (value.id() == id)
            return value.name();
    }
    return {};
}

} // namespace quorv
