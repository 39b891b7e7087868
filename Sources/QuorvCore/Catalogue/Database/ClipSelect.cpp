#include "QuorvCore/Catalogue/Database/ClipSelect.h"

namespace quorv {

const std::string_view kClipSelectList =
    // The columns a clip record reads, in the order it reads them.
    "SELECT a.id,a.rootID,a.relativePath,a.directory,a.identity,a.size,a.modified,a.revision,a.duration,a.width,"
    "a.height,a.codec,a.captured,"
    "CASE WHEN a.removed=1 THEN 'removed' WHEN a.available=0 OR r.available=0 THEN 'missing' ELSE j.state END AS status, "
    "j.error AS error, "
    // Still 5 when the clip has it (nearly every clip), one look-up in an index that holds
    // its path (the planner would take the wider unique index and then read the row); else
    // the nearest at or below 5 and the nearest at or above it, each one index look-up; of
    // two equally near, the lower.
    "COALESCE((SELECT path FROM frames f INDEXED BY frames_cover WHERE f.assetID=a.id AND f.ordinal=5),"
    "(SELECT path FROM frames f WHERE f.assetID=a.id AND f.ordinal IN ("
    "(SELECT g.ordinal FROM frames g WHERE g.assetID=a.id AND g.ordinal<=5 ORDER BY g.ordinal DESC LIMIT 1),"
    "(SELECT g.ordinal FROM frames g WHERE g.assetID=a.id AND g.ordinal>=5 ORDER BY g.ordinal LIMIT 1)) "
    "ORDER BY ABS(f.ordinal-5), f.ordinal LIMIT 1)) AS coverPath, "
    "a.added,a.favorite,a.notes "
    "FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON r.id=a.rootID WHERE ";

std::string clipQuery(std::string_view conditionOrderLimit)
{
    std::string query(kClipSelectList);
    query += conditionOrderLimit;
    return query;
}

} // namespace quorv
