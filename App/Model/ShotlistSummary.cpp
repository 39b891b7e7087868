/*
 * One pass gives both figures; an empty list yields a count of 0 and the timecode of a zero
 * length.
 */
#include "App/Model/ShotlistSummary.h"

#include "QuorvCore/Catalogue/Timecode.h"

namespace quorv {

QString shotlistSummary(const std::vector<ShotEntry>& shots)
{
    qint64 withClip = 0;
    double total = 0;
    for (const ShotEntry& shot : shots) {
        if (shot.clipID)
            ++withClip;
        total += shot.duration;
    }
    return QStringLiteral("%1 shots \u00B7 %2").arg(withClip).arg(QString::fromStdString(timecode(total)));
}

} // namespace quorv
