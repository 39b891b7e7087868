// Tells when the desktop's virtual file system mounts or unmounts a location. Shares that
// the file manager mounts all live inside gvfs's one FUSE mount, so the mount table does
// not change for them; the gvfs daemon announces them on the session bus instead, through
// the Mounted and Unmounted signals of its mount tracker (from any sender).
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

namespace quorv {

class GvfsMountWatcher : public QObject {
    Q_OBJECT

public:
    // Subscribes on the given bus; a bus that is not connected means no signals.
    explicit GvfsMountWatcher(QDBusConnection sessionBus, QObject* parent = nullptr);

    bool isWatching() const { return watching_; }

signals:
    void changed();

private slots:
    void onTrackerSignal(const QDBusMessage& message);

private:
    bool watching_ = false;
};

} // namespace quorv
