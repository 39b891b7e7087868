/*
 * Answers inhibitor requests with pipes and emits the sleep signal on request, while the test
 * reads the recorded request and pipes directly.
 */
#include "LogindStandIn.h"

#include <QDBusMessage>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace quorv::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");

} // namespace

bool InhibitorPipe::released() const
{
    // A zero timeout makes this a look, not a wait. POLLHUP is reported without being asked for,
    // once no writer is left.
    pollfd entry{readEnd, POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLHUP);
}

LogindStandIn::LogindStandIn()
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SystemBus, QStringLiteral("logind-stand-in")))
{
    // The object comes first, so whoever sees the service name can already call it.
    registered_ = bus_.registerObject(kPath, this, QDBusConnection::ExportAllSlots) && bus_.registerService(kService);
}

LogindStandIn::~LogindStandIn()
{
    bus_.unregisterService(kService);
    bus_.unregisterObject(kPath);
    for (const InhibitorPipe& pipe : inhibitors)
        ::close(pipe.readEnd);
}

void LogindStandIn::prepareForSleep(bool sleeping)
{
    QDBusMessage message =
        QDBusMessage::createSignal(kPath, QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
    message << sleeping;
    bus_.send(message);
}

QDBusUnixFileDescriptor LogindStandIn::Inhibit(const QString& what, const QString& who, const QString& why,
                                              const QString& mode)
{
    lastRequest = {what, who, why, mode};
    int ends[2];
    // Close-on-exec keeps child processes from inheriting an end and holding the pipe open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    inhibitors.push_back({ends[0]});
    // Unless the original is closed as well, this process stays a writer and released() never
    // turns true.
    QDBusUnixFileDescriptor handedOut(ends[1]); // holds a duplicate
    ::close(ends[1]);
    return handedOut;
}

} // namespace quorv::test
