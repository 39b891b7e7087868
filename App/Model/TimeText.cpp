/*
 * Hands the seconds to the core's free formatters, qualified with `quorv::` because the member
 * names hide them.
 */
#include "App/Model/TimeText.h"

#include "QuorvCore/Catalogue/Timecode.h"

namespace quorv {

QString TimeText::timecode(double seconds)
{
    return QString::fromStdString(quorv::timecode(seconds));
}

QString TimeText::frameTimecode(double seconds)
{
    return QString::fromStdString(quorv::frameTimecode(seconds));
}

} // namespace quorv
