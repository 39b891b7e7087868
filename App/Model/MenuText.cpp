/*
 * Doubles each "&" in a copy: "R&D" becomes "R&&D".
 */
#include "App/Model/MenuText.h"

namespace quorv {

QString MenuText::literal(const QString& text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace quorv
