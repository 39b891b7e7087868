/*
 * Owns the three watchers and forwards their signals to SystemEvents. Both mount sources end in
 * the same volumesChanged, so receivers cannot tell them apart and may hear of one change twice.
 */
#include "App/Platform/LinuxSystemEvents.h"

#include "App/Platform/SystemEvents.h"

namespace quorv {

LinuxSystemEvents::LinuxSystemEvents(SystemEvents& events, QDBusConnection sessionBus, QDBusConnection systemBus)
    : gvfsMounts_(std::move(sessionBus))
    , sleep_(std::move(systemBus))
{
    QObject::connect(&mounts_, &MountInfoWatcher::changed, &events, &SystemEvents::volumesChanged);
    QObject::connect(&gvfsMounts_, &GvfsMountWatcher::changed, &events, &SystemEvents::volumesChanged);
    QObject::connect(&sleep_, &SleepMonitor::willSleep, &events, &SystemEvents::willSleep);
    QObject::connect(&sleep_, &SleepMonitor::woke, &events, &SystemEvents::woke);
}

} // namespace quorv
