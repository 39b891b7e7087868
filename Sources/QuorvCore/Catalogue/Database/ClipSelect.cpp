#include "QuorvCore/Catalogue/Database/ClipSelect.h"

namespace quorv {

const std::string_view kClipSelectList =
    "SELECT a.*, "
    "CASE WHEN a.removed=1 THEN 'removed' WHEN a.available=0 OR r.available=0 THEN 'missing' ELSE j.state END AS status, "
    "j.error AS error, "
    "(SELECT path FROM frames f WHERE f.assetID=a.id ORDER BY ABS(f.ordinal-5) LIMIT 1) AS coverPath "
    "FROM assets a JOIN jobs j ON j.assetID=a.id JOIN roots r ON r.id=a.rootID WHERE ";

std::string clipQuery(std::string_view conditionOrderLimit)
{
    std::string query(kClipSelectList);
    query += conditionOrderLimit;
    return query;
}

} // namespace quorv
