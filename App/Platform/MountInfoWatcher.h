// Tells when the mount table of a process changes. The kernel flags /proc/<pid>/mountinfo
// with POLLPRI after each mount or unmount in that process's mount namespace; after each
// flag the file is read to its end and the signal fires only when its text differs from
// the last reading (a mount undone before the reading changes nothing).
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>
#include <string>

namespace quorv {

class MountInfoWatcher : public QObject {
    Q_OBJECT

public:
    // Watches the given mount table; a file that cannot be opened means no signals.
    explicit MountInfoWatcher(const QString& mountInfoPath = QStringLiteral("/proc/self/mountinfo"),
                              QObject* parent = nullptr);
    ~MountInfoWatcher() override;

    bool isWatching() const { return notifier_ != nullptr; }

signals:
    void changed();

private:
    void onFlagged();
    std::string readTable() const;

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::string lastTable_;
};

} // namespace quorv
