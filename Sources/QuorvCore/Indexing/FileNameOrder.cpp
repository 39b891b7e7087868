/*
 * Sorts folder entries with an ICU collator that is set up once and then used for each comparison.
 * Where the collator sees no difference, plain byte order decides.
 */
#include "QuorvCore/Indexing/FileNameOrder.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace quorv {

void FileNameOrder::Close::operator()(UCollator* collator) const
{
    ucol_close(collator);
}

FileNameOrder::FileNameOrder()
{
    // ICU calls do nothing when handed a status that already holds a failure, so it must start at
    // zero.
    UErrorCode status = U_ZERO_ERROR;
    collator_.reset(ucol_open("", &status));
    if (U_FAILURE(status) || !collator_)
        throw std::runtime_error(std::string("Cannot create the file name collator: ") + u_errorName(status));
    // Secondary strength ignores letter case but keeps accents apart.
    ucol_setStrength(collator_.get(), UCOL_SECONDARY);
    ucol_setAttribute(collator_.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Cannot set numeric collation: ") + u_errorName(status));
}

FileNameOrder::~FileNameOrder() = default;

bool FileNameOrder::before(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = ucol_strcollUTF8(collator_.get(), a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                    static_cast<int32_t>(b.size()), &status);
    // A failed comparison falls through to byte order just as a tie does. "Clip.mov" and
    // "clip.mov" tie here, and the bytes then put the capital first.
    if (U_SUCCESS(status) && order != UCOL_EQUAL)
        return order == UCOL_LESS;
    return a < b;
}

void FileNameOrder::sort(std::vector<std::filesystem::path>& entries) const
{
    std::vector<std::pair<std::string, std::filesystem::path>> named;
    named.reserve(entries.size());
    // Each name is extracted once rather than in every comparison. It is a separate string, so
    // moving the path afterwards does not affect it.
    for (auto& entry : entries)
        named.emplace_back(entry.filename().string(), std::move(entry));
    // Paths with the same last component, such as a/x and b/x, keep their incoming order.
    std::stable_sort(named.begin(), named.end(), [&](const auto& a, const auto& b) { return before(a.first, b.first); });
    entries.clear();
    for (auto& [name, entry] : named)
        entries.push_back(std::move(entry));
}

} // namespace quorv
