/*
 * Chooses fixed wording from flags and counts the caller passes in and keeps no state; title and
 * message test their flags in the same order, so equal flags give a matching pair.
 */
#include "App/Model/ShelfTexts.h"

namespace quorv {

QString ShelfTexts::emptyTitle(bool activeSearch, bool running)
{
    if (activeSearch)
        return QStringLiteral("No matching clips");
    if (running)
        return QStringLiteral("Your collection is taking shape");
    return QStringLiteral("No clips here yet");
}

QString ShelfTexts::emptyMessage(bool activeSearch, bool running)
{
    if (activeSearch)
        return QStringLiteral("Try another phrase or adjust the filters.");
    if (running)
        return QStringLiteral("You can start browsing as soon as previews appear.");
    return QStringLiteral("Add a folder with MOV, MP4, or M4V footage, or rescan this collection.");
}

QString ShelfTexts::showMore(qint64 shown, qint64 total)
{
    // With 50 of 120 the text is "Show more (50 of 120)"; at 120 of 120 it is empty.
    return shown < total ? QStringLiteral("Show more (%1 of %2)").arg(shown).arg(total) : QString();
}

QString ShelfTexts::clipCount(qint64 count)
{
    return QStringLiteral("%1 CLIPS").arg(count);
}

} // namespace quorv
