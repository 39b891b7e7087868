// Lists and maps of core records as QML sees them: QVariantLists of the matching value
// types, maps keyed by id text.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorv::qml {

template <class Value, class Record>
QVariantList variantList(const std::vector<Record>& records)
{
    QVariantList list;
    list.reserve(qsizetype(records.size()));
    for (const Record& record : records)
        list.append(QVariant::fromValue(Value(record)));
    return list;
}

template <class Value, class Record>
QVariantMap variantListMap(const std::map<std::string, std::vector<Record>>& records)
{
    QVariantMap map;
    for (const auto& [key, list] : records)
        map.insert(QString::fromStdString(key), variantList<Value>(list));
    return map;
}

template <class Value, class Record>
QVariant optionalValue(const std::optional<Record>& record)
{
    return record ? QVariant::fromValue(Value(*record)) : QVariant();
}

// Clip id to the list of ids of the collections holding it.
QVariantMap membershipMap(const std::map<std::string, std::set<std::string>>& memberships);

} // namespace quorv::qml
