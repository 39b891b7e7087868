/*
 * Subscribes to two D-Bus signals of the gvfs mount tracker and merges them into one changed().
 * The message content is not used, so a receiver must look up for itself what is mounted now.
 */
#include "App/Platform/GvfsMountWatcher.h"

#include <QString>

namespace quorv {

GvfsMountWatcher::GvfsMountWatcher(QDBusConnection sessionBus, QObject* parent)
    : QObject(parent)
{
    if (!sessionBus.isConnected())
        return;
    const QString path = QStringLiteral("/org/gtk/vfs/mounttracker");
    const QString interface = QStringLiteral("org.gtk.vfs.MountTracker");
    // The empty service name matches any sender, so no particular bus name has to be known.
    const bool mounted = sessionBus.connect(QString(), path, interface, QStringLiteral("Mounted"), this,
                                            SLOT(onTrackerSignal(QDBusMessage)));
    const bool unmounted = sessionBus.connect(QString(), path, interface, QStringLiteral("Unmounted"), this,
                                              SLOT(onTrackerSignal(QDBusMessage)));
    // Counts as watching only when both subscriptions succeeded.
    watching_ = mounted && unmounted;
}

void GvfsMountWatcher::onTrackerSignal(const QDBusMessage&)
{
    emit changed();
}

} // namespace quorv
