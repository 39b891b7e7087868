/*
 * Turns the wrapped core record into what QML can read: the counters pass unchanged, and
 * currentClip goes through text() to become a QString.
 */
#include "App/Model/Values/VisualProgress.h"

#include "App/Model/Values/QmlConversions.h"

namespace quorv::qml {

qint64 VisualProgress::completed() const
{
    return record_.completed;
}

qint64 VisualProgress::total() const
{
    return record_.total;
}

qint64 VisualProgress::failures() const
{
    return record_.failures;
}

QString VisualProgress::currentClip() const
{
    return text(record_.currentClip);
}

} // namespace quorv::qml
