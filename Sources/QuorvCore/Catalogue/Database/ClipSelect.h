// The clip select list: the one set of columns and joins every clip query reads. A clip row
// is the asset row joined with its job and its root (an asset lacking either is never a
// clip), plus the derived status ("removed", then "missing" when the file or its root is
// unavailable, else the job state), the job's error and the cover still (the still whose
// ordinal is nearest 5, the lower of two equally near).
#pragma once

#include <string>
#include <string_view>

namespace quorv {

// "SELECT <clip columns> FROM assets a JOIN jobs j ... WHERE "; a query appends only its
// condition, order and limit, using the aliases a (assets), j (jobs) and r (roots).
extern const std::string_view kClipSelectList;

// kClipSelectList followed by the condition, order and limit.
std::string clipQuery(std::string_view conditionOrderLimit);

} // namespace quorv
