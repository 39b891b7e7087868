/*
 * Wraps the clip and, when there is one, the best still in their own value types; still and score
 * are undefined independently of each other.
 */
#include "App/Model/Values/SearchHit.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString SearchHit::id() const
{
    return text(record_.id());
}

quorv::qml::Clip SearchHit::clip() const
{
    return Clip(record_.clip);
}

QVariant SearchHit::frame() const
{
    return record_.frame ? QVariant::fromValue(PreviewFrame(*record_.frame)) : QVariant();
}

QVariant SearchHit::score() const
{
    // Converted to double, the number type QML uses.
    return record_.score ? QVariant(double(*record_.score)) : QVariant();
}

} // namespace quorv::qml
