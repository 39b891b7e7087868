/*
 * Carries a signal from the handler to the event loop as one byte through a process-wide socket
 * pair. The constructor opens the pair and its notifier before it installs the handlers, and the
 * destructor puts the default handlers back before it closes the pair.
 */
#include "App/Platform/TerminationSignals.h"

#include <csignal>
#include <system_error>

#include <sys/socket.h>
#include <unistd.h>

namespace quorv {

namespace {

// [0] written by the handler, [1] read by the notifier.
int signalSockets[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
}

void install(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Lets system calls that support it resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    notifier_ = std::make_unique<QSocketNotifier>(signalSockets[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // Takes one byte per activation; while more are waiting the notifier fires again, so two
        // signals give two emissions.
        [[maybe_unused]] const ssize_t read = ::read(signalSockets[1], &byte, 1);
        emit received();
    });
    install(onSignal);
}

TerminationSignals::~TerminationSignals()
{
    install(SIG_DFL);
    // The notifier has to go before its descriptor is closed, or it would watch a dead one.
    notifier_.reset();
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

} // namespace quorv
