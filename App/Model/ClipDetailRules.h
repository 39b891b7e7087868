// The texts and rules of the clip page: its summary line, the placeholder shown while the
// clip has no player, the contact sheet's still aspect, the range panel's validity and the
// footer's file size. ClipDetailRules.<function> from QML.
#pragma once

#include "App/Model/Values/Clip.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class ClipDetailRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "<width> × <height>  ·  <codec>  ·  <duration>".
    Q_INVOKABLE static QString summary(const quorv::qml::Clip& clip);
    // Width over max(height, 1), within 3:4 … 16:9.
    Q_INVOKABLE static double stillAspect(qint64 width, qint64 height);
    // A range the inspection takes: start ≥ 0, start < end ≤ duration.
    Q_INVOKABLE static bool rangeValid(double start, double end, double duration);
    // The placeholder's symbol and text, and whether it offers "Retry previews".
    Q_INVOKABLE static QString placeholderSymbol(const quorv::qml::Clip& clip);
    Q_INVOKABLE static QString placeholderText(const quorv::qml::Clip& clip);
    Q_INVOKABLE static bool offersRetry(const quorv::qml::Clip& clip);
    // The still of the sheet whose id is `selectedID`; undefined when none is or it is not
    // on the sheet.
    Q_INVOKABLE static QVariant selectedStill(const QVariantList& frames, const QVariant& selectedID);
    // The size in SI units with one decimal ("1.5 MB").
    Q_INVOKABLE static QString fileSize(qint64 bytes);
};

} // namespace quorv
