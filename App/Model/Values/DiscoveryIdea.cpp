/*
 * Presents one core idea to QML, converting its texts, hits and optional shotlist id anew on each
 * read.
 */
#include "App/Model/Values/DiscoveryIdea.h"

#include "App/Model/Values/QmlConversions.h"
#include "App/Model/Values/SearchHit.h"

namespace quorv::qml {

namespace {

// Wraps each core hit in the QML type of the same name, which a QVariant can hand to the views.
// The order is kept, and no hits give an empty list.
QVariantList hitList(const std::vector<quorv::SearchHit>& hits)
{
    QVariantList list;
    for (const quorv::SearchHit& hit : hits)
        list.append(QVariant::fromValue(SearchHit(hit)));
    return list;
}

} // namespace

QString DiscoveryIdea::id() const
{
    return text(record_.id);
}

QString DiscoveryIdea::title() const
{
    return text(record_.title);
}

QString DiscoveryIdea::description() const
{
    return text(record_.description);
}

QString DiscoveryIdea::category() const
{
    return text(record_.category);
}

QVariantList DiscoveryIdea::hits() const
{
    return hitList(record_.hits);
}

QVariant DiscoveryIdea::savedShotlistID() const
{
    return optional(record_.savedShotlistID);
}

double DiscoveryIdea::duration() const
{
    // Asks the record's method on each read; no duration is kept here.
    return record_.duration();
}

} // namespace quorv::qml
