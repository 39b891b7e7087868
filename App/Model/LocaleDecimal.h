// One decimal number edited as text in the current locale: `text` shows `value` with 0 to 3
// fraction digits and follows locale changes; commit() parses typed text with the locale
// and, for a finite number, stores it and emits edited(). Other text keeps the value.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorv {

class LocaleDecimal : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit LocaleDecimal(QObject* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    QString text() const;

    // Parses `typed`; true when it was a finite number (then value and edited follow).
    Q_INVOKABLE bool commit(const QString& typed);

signals:
    void valueChanged();
    void textChanged();
    // A typed number was stored.
    void edited(double value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double value_ = 0;
};

} // namespace quorv
