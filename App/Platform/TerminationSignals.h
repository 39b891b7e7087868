// Turns SIGTERM and SIGINT (a logout sends SIGTERM too) into a Qt signal on the main thread.
// The handler only writes one byte to a socket pair, which is all a signal handler may
// safely do; a socket notifier reads it in the event loop. One instance per process.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace quorv {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; throws std::system_error when the socket pair cannot be made.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Restores the default handlers.
    ~TerminationSignals() override;

signals:
    void received();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace quorv
