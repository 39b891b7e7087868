// Feeds the model's SystemEvents from Linux: mounts and unmounts from the mount table and
// from gvfs's mount tracker (session bus) become volumesChanged, logind's sleep and wake
// (system bus) become willSleep and woke. Each source that is missing simply stays silent.
#pragma once

#include "App/Platform/GvfsMountWatcher.h"
#include "App/Platform/MountInfoWatcher.h"
#include "App/Platform/SleepMonitor.h"

#include <QDBusConnection>

namespace quorv {

class SystemEvents;

class LinuxSystemEvents {
public:
    // The receivers of `events` run before the sleep inhibitor is released.
    LinuxSystemEvents(SystemEvents& events, QDBusConnection sessionBus, QDBusConnection systemBus);

private:
    MountInfoWatcher mounts_;
    GvfsMountWatcher gvfsMounts_;
    SleepMonitor sleep_;
};

} // namespace quorv
