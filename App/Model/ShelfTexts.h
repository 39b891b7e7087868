// The clip grid's own texts: the empty state's title and message (an active search first,
// then a running preparation, then the plain empty selection), and the footer's count and
// paging button. ShelfTexts.<function> from QML.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class ShelfTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString emptyTitle(bool activeSearch, bool running);
    Q_INVOKABLE static QString emptyMessage(bool activeSearch, bool running);
    // "Show more (<shown> of <total>)", or empty when every match is shown.
    Q_INVOKABLE static QString showMore(qint64 shown, qint64 total);
    // "<count> CLIPS".
    Q_INVOKABLE static QString clipCount(qint64 count);
};

} // namespace quorv
