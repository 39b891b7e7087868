/*
 * Keeps a logind delay lock while the system is awake. The constructor subscribes first and asks
 * for a lock only if that worked; PrepareForSleep then drops the lock before sleep and requests
 * another after waking. The request is asynchronous, so its reply can arrive after the next sleep
 * signal, and asleep_ is the state that tells the reply whether to keep what it received.
 */
#include "App/Platform/SleepMonitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>

namespace quorv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

SleepMonitor::SleepMonitor(QDBusConnection systemBus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(systemBus))
{
    if (!bus_.isConnected())
        return;
    watching_ = bus_.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                             SLOT(onPrepareForSleep(bool)));
    if (watching_)
        takeInhibitor();
}

void SleepMonitor::onPrepareForSleep(bool sleeping)
{
    asleep_ = sleeping;
    if (sleeping) {
        emit willSleep();
        // Overwriting the descriptor closes the held lock. Directly connected receivers have
        // finished when emit returns; a queued one would run after the lock is gone.
        inhibitor_ = QDBusUnixFileDescriptor();
    } else {
        emit woke();
        takeInhibitor();
    }
}

void SleepMonitor::takeInhibitor()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Quorvane") << QStringLiteral("Pause footage preparation")
         << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        // Deferred, because the watcher is still emitting the signal that runs this lambda.
        finished->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
        // A lock granted after sleep began would only hold the next suspend back.
        if (!reply.isError() && !asleep_)
            inhibitor_ = reply.value();
    });
}

} // namespace quorv
