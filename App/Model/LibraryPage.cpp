/*
 * Converts pages to text and back. The way back compares the text with rawValue() of each entry in
 * kAllPages, so a new page needs both a case and an entry.
 */
#include "App/Model/LibraryPage.h"

namespace quorv::LibraryPages {

QString rawValue(LibraryPage page)
{
    switch (page) {
    case LibraryPage::Archive:
        return QStringLiteral("Archive");
    case LibraryPage::Discover:
        return QStringLiteral("Discover");
    case LibraryPage::Shotlists:
        return QStringLiteral("Shotlists");
    }
    return {};
}

std::optional<LibraryPage> pageFromRawValue(const QString& text)
{
    for (LibraryPage page : kAllPages)
        if (rawValue(page) == text)
            return page;
    return std::nullopt;
}

} // namespace quorv::LibraryPages
