// The window's pages. Each page's raw value is its title, shown in the breadcrumb and the
// sidebar; a page is built from a text only when the text equals a raw value exactly.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace quorv::LibraryPages {

Q_NAMESPACE
QML_NAMED_ELEMENT(LibraryPage)

enum class LibraryPage { Archive, Discover, Shotlists };
Q_ENUM_NS(LibraryPage)

// "Archive", "Discover", "Shotlists".
QString rawValue(LibraryPage page);
// The page whose raw value equals `text`, or none.
std::optional<LibraryPage> pageFromRawValue(const QString& text);
// Every page in order.
inline constexpr LibraryPage kAllPages[] = {LibraryPage::Archive, LibraryPage::Discover, LibraryPage::Shotlists};

} // namespace quorv::LibraryPages

namespace quorv {
using LibraryPages::LibraryPage;
} // namespace quorv
