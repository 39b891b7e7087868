// Tells before the system sleeps and after it woke, from logind's PrepareForSleep signal on
// the system bus. To get the chance to pause before the machine sleeps, the monitor holds a
// "delay" sleep inhibitor (a file descriptor logind hands out): logind waits for it to be
// closed, up to its delay limit, before suspending. It is closed once every receiver of
// willSleep has run, and a new one is taken after waking.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace quorv {

class SleepMonitor : public QObject {
    Q_OBJECT

public:
    // Subscribes on the given bus and takes the first inhibitor; a bus that is not
    // connected (or has no logind) means no signals, never an error.
    explicit SleepMonitor(QDBusConnection systemBus, QObject* parent = nullptr);

    bool isWatching() const { return watching_; }

signals:
    void willSleep();
    void woke();

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    void takeInhibitor();

    QDBusConnection bus_;
    bool watching_ = false;
    bool asleep_ = false;
    // The held delay lock; invalid while none is held.
    QDBusUnixFileDescriptor inhibitor_;
};

} // namespace quorv
