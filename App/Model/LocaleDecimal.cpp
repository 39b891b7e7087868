#include "App/Model/LocaleDecimal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

#include <cmath>

namespace quorv {

LocaleDecimal::LocaleDecimal(QObject* parent) : QObject(parent)
{
    // The application receives the locale change; the text follows it.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void LocaleDecimal::setValue(double value)
{
    if (value_ == value)
        return;
    value_ = value;
    emit valueChanged();
    emit textChanged();
}

QString LocaleDecimal::text() const
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString shown = locale.toString(value_, 'f', 3);
    // Up to three fraction digits: trailing zeros and a bare separator go.
    const QString separator = locale.decimalPoint();
    if (shown.contains(separator)) {
        while (shown.endsWith(QLatin1Char('0')))
            shown.chop(1);
        if (shown.endsWith(separator))
            shown.chop(separator.size());
    }
    return shown;
}

bool LocaleDecimal::commit(const QString& typed)
{
    bool parsed = false;
    const double number = QLocale().toDouble(typed.trimmed(), &parsed);
    if (!parsed || !std::isfinite(number)) {
        // The field shows the kept value again.
        emit textChanged();
        return false;
    }
    setValue(number);
    emit textChanged();
    emit edited(number);
    return true;
}

bool LocaleDecimal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        emit textChanged();
    return QObject::eventFilter(watched, event);
}

} // namespace quorv
