/*
 * Turns a clip-to-collections map into one QML can read; the sets make each id list sorted and
 * free of duplicates.
 */
#include "App/Model/Values/QmlLists.h"

namespace quorv::qml {

QVariantMap membershipMap(const std::map<std::string, std::set<std::string>>& memberships)
{
    QVariantMap map;
    for (const auto& [clipID, collectionIDs] : memberships) {
        QStringList ids;
        for (const std::string& id : collectionIDs)
            ids.append(QString::fromStdString(id));
        // A clip with an empty set still gets a key, with an empty list.
        map.insert(QString::fromStdString(clipID), ids);
    }
    return map;
}

} // namespace quorv::qml
