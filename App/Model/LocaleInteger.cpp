/*
 * Holds a whole number and formats or parses it with the default locale at each call, so no text
 * is cached. A filter on the application object announces the text again when the locale changes.
 */
#include "App/Model/LocaleInteger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

namespace quorv {

LocaleInteger::LocaleInteger(QObject* parent) : QObject(parent)
{
    // The application receives the locale change; the text follows it.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void LocaleInteger::setValue(qint64 value)
{
    if (value_ == value)
        return;
    value_ = value;
    emit valueChanged();
    emit textChanged();
}

QString LocaleInteger::text() const
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value_);
}

bool LocaleInteger::commit(const QString& typed)
{
    bool parsed = false;
    const qint64 number = QLocale().toLongLong(typed.trimmed(), &parsed);
    if (!parsed) {
        emit textChanged();
        return false;
    }
    setValue(number);
    // setValue() is silent when the number is unchanged, yet typing " 7 " over 7 must still bring
    // the field back to "7".
    emit textChanged();
    emit edited(number);
    return true;
}

bool LocaleInteger::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application object sees the events of other objects too, so the receiver is
    // checked as well.
    if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance())
        emit textChanged();
    return QObject::eventFilter(watched, event);
}

} // namespace quorv
