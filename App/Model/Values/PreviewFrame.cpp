/*
 * Copies the still's fields out to QML one by one; none is optional, so no getter yields
 * undefined.
 */
#include "App/Model/Values/PreviewFrame.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

QString PreviewFrame::id() const
{
    return text(record_.id);
}

QString PreviewFrame::assetID() const
{
    return text(record_.assetID);
}

qint64 PreviewFrame::ordinal() const
{
    return record_.ordinal;
}

double PreviewFrame::requested() const
{
    return record_.requested;
}

// Kept apart from requested(), so the two may differ.
double PreviewFrame::actual() const
{
    return record_.actual;
}

QString PreviewFrame::path() const
{
    return text(record_.path);
}

} // namespace quorv::qml
