// Data shown as the text of a menu item or button: "&" would mark a mnemonic there, so it is
// doubled to show as itself. MenuText.literal(text) from QML.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class MenuText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString literal(const QString& text);
};

} // namespace quorv
