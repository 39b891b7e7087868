// logind's manager interface as far as the application uses it, registered by a test under
// "org.freedesktop.login1" on the bus that stands in for the system bus (a private session
// bus reached through DBUS_SYSTEM_BUS_ADDRESS). Each inhibitor it hands out is the write end
// of a pipe whose read end it keeps, so a test sees when the holder closed it.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QStringList>

#include <vector>

namespace quorv::test {

struct InhibitorPipe {
    int readEnd = -1;
    // True once every copy of the handed-out end is closed.
    bool released() const;
};

class LogindStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    LogindStandIn();
    ~LogindStandIn() override;

    bool registered() const { return registered_; }
    // Emits PrepareForSleep(sleeping).
    void prepareForSleep(bool sleeping);

    std::vector<InhibitorPipe> inhibitors;
    QStringList lastRequest;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode);

private:
    QDBusConnection bus_;
    bool registered_ = false;
};

} // namespace quorv::test
