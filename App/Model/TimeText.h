// The media time forms of the core for every view: TimeText.timecode(seconds) and
// TimeText.frameTimecode(seconds).
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class TimeText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "m:ss" or "h:mm:ss".
    Q_INVOKABLE static QString timecode(double seconds);
    // The same with hundredths.
    Q_INVOKABLE static QString frameTimecode(double seconds);
};

} // namespace quorv
