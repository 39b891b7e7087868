// The shotlist cards' texts: ShotlistTexts.<function> from QML.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class ShotlistTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The count line of a list of shot entries (undefined: none).
    Q_INVOKABLE static QString summary(const QVariant& shots);
    // The name of the collection with that id among `collections`, or "" when the id is none
    // or names no collection (removed).
    Q_INVOKABLE static QString collectionName(const QVariant& collectionID, const QVariantList& collections);
};

} // namespace quorv
