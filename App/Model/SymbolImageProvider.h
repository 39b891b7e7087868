// The "symbol" image provider: "image://symbol/<name>?color=<hex>" renders the monochrome
// SVG "<name>.svg" of the first of its folders that holds one at the size the view asks for (its own size
// otherwise), tinted with the colour ("#a6a4a2" or "a6a4a2"); without a colour it is drawn
// as it is (the logo). A missing or unreadable file gives a transparent image and is
// recorded, so view tests can fail on it.
#pragma once

#include <QQuickImageProvider>
#include <QStringList>

#include <filesystem>
#include <mutex>
#include <vector>

namespace quorv {

class SymbolImageProvider : public QQuickImageProvider {
public:
    explicit SymbolImageProvider(std::vector<std::filesystem::path> folders);

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Names asked for that had no usable file, in order of first request.
    QStringList missing() const;

private:
    const std::vector<std::filesystem::path> folders_;

    // Guards missing_ (images are requested on the QML image reader's thread).
    mutable std::mutex mutex_;
    QStringList missing_;
};

// The folders of the resource folder the window's symbols come from: "icons", then "logo"
// (the logo is asked for untinted as "quorvane").
std::vector<std::filesystem::path> symbolFolders(const std::filesystem::path& resourceFolder);

} // namespace quorv
