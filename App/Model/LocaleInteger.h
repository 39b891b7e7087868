// One whole number edited as text in the current locale: `text` shows `value` without
// group separators and follows locale changes; commit() parses typed text with the locale
// and, for a whole number, stores it and emits edited(). Other text keeps the value, which
// the field then shows again.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class LocaleInteger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit LocaleInteger(QObject* parent = nullptr);

    qint64 value() const { return value_; }
    void setValue(qint64 value);
    QString text() const;

    // Parses `typed`; true when it was a whole number (then value and edited follow).
    Q_INVOKABLE bool commit(const QString& typed);

signals:
    void valueChanged();
    void textChanged();
    // A typed number was stored.
    void edited(qint64 value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 value_ = 0;
};

} // namespace quorv
