// The desktop's services the application model relies on: opening a URL with the program
// the desktop chooses for it, showing a file in the file manager and putting text on the
// clipboard. Built once by the application and handed to the model by reference.
//
// Opening goes through QDesktopServices, so a handler registered with
// QDesktopServices::setUrlHandler receives the URL instead of the desktop (tests record
// openings that way). Revealing asks the file manager over the session bus
// (org.freedesktop.FileManager1.ShowItems) and opens the containing folder when nothing
// answers there.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace quorv {

class DesktopServices : public QObject {
    Q_OBJECT

public:
    // Called once a reveal has ended: none when the file or its folder was shown, else the
    // notice for the user.
    using RevealDone = std::function<void(std::optional<QString> notice)>;

    // `sessionBus` reaches the file manager; `revealTimeout` bounds its reply (starting the
    // file manager through bus activation can take a moment).
    explicit DesktopServices(QDBusConnection sessionBus,
                             std::chrono::milliseconds revealTimeout = std::chrono::seconds(5),
                             QObject* parent = nullptr);

    // Hands the URL to the desktop. None when a program took it, else the notice
    // "No program on this computer opens <url>.".
    std::optional<QString> openURL(const QUrl& url) const;

    // Shows the file selected in the file manager, or opens its folder when the file
    // manager cannot be asked. Asynchronous; `done` runs on this object's thread.
    void reveal(const std::filesystem::path& file, RevealDone done);

    // Replaces the clipboard's contents with exactly one plain-text item.
    static void copyText(const QString& text);

private:
    std::optional<QString> openContainingFolder(const std::filesystem::path& file) const;

    QDBusConnection sessionBus_;
    std::chrono::milliseconds revealTimeout_;
};

} // namespace quorv
