// One search result as the views read it: its clip, and for a visual search the best still and its score.
#pragma once

#include "App/Model/Values/Clip.h"
#include "App/Model/Values/PreviewFrame.h"
#include "QuorvCore/Records/SearchHit.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace quorv::qml {

class SearchHit {
    Q_GADGET
    QML_VALUE_TYPE(searchHit)
    Q_PROPERTY(QString id READ id)
    Q_PROPERTY(quorv::qml::Clip clip READ clip)
    Q_PROPERTY(QVariant frame READ frame)
    Q_PROPERTY(QVariant score READ score)

public:
    SearchHit() = default;
    explicit SearchHit(quorv::SearchHit record) : record_(std::move(record)) {}

    const quorv::SearchHit& record() const { return record_; }

    QString id() const;
    quorv::qml::Clip clip() const;
    QVariant frame() const;
    QVariant score() const;

private:
    quorv::SearchHit record_;
};

} // namespace quorv::qml
