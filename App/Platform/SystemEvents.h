// The desktop's notifications the model listens to: a volume was mounted or unmounted, the
// system woke, the system is about to sleep. The Linux sources (mount table watcher, logind)
// emit them on the main thread; tests emit them directly.
#pragma once

#include <QObject>

namespace quorv {

class SystemEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void volumesChanged();
    void woke();
    void willSleep();
};

} // namespace quorv
