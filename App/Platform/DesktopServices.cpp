/*
 * Reaches the desktop in three ways: Qt's URL opener, a D-Bus call to the file manager, and the
 * clipboard. reveal() tries the bus first and falls back to openContainingFolder(), which ends in
 * openURL(), so a failed reveal reports the same notice as a failed opening.
 */
#include "App/Platform/DesktopServices.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

namespace quorv {

namespace {

// decodeName turns the raw path bytes into a QString by Qt's file-name rules before the URL is
// built.
QUrl fileURL(const std::filesystem::path& path)
{
    return QUrl::fromLocalFile(QFile::decodeName(path.c_str()));
}

} // namespace

DesktopServices::DesktopServices(QDBusConnection sessionBus, std::chrono::milliseconds revealTimeout, QObject* parent)
    : QObject(parent)
    , sessionBus_(std::move(sessionBus))
    , revealTimeout_(revealTimeout)
{
}

std::optional<QString> DesktopServices::openURL(const QUrl& url) const
{
    if (QDesktopServices::openUrl(url))
        return std::nullopt;
    return QStringLiteral("No program on this computer opens ") + url.toString() + QStringLiteral(".");
}

void DesktopServices::reveal(const std::filesystem::path& file, RevealDone done)
{
    // Without a bus, `done` runs before reveal() returns; callers must cope with both this and the
    // later call.
    if (!sessionBus_.isConnected()) {
        done(openContainingFolder(file));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id. Full encoding keeps the URI valid: a file
    // "a b.mov" is sent as "a%20b.mov".
    call << QStringList{fileURL(file).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(
        sessionBus_.asyncCall(call, static_cast<int>(revealTimeout_.count())), this);
    // With this object as context and parent of the watcher, destroying it drops a pending reveal
    // and `done` is not called.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, file, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // A time-out arrives as an error too, so a file manager that is absent or too slow
                // leads to the folder fallback.
                done(finished->isError() ? openContainingFolder(file) : std::nullopt);
            });
}

void DesktopServices::copyText(const QString& text)
{
    // The clipboard takes ownership of the data object.
    auto* data = new QMimeData;
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

std::optional<QString> DesktopServices::openContainingFolder(const std::filesystem::path& file) const
{
    return openURL(fileURL(file.parent_path()));
}

} // namespace quorv
