/*
 * Delivers signals through a self-pipe. The handler writes the signal number as one byte into one
 * end of a socket pair. A QSocketNotifier on the other end reads that byte in the event loop and
 * emits Signalled. The pair and the g_deliver flag live at file scope and are shared by every
 * instance. Until Watch sets the flag, the handler restores the default action and raises the
 * signal again.
 */
#include "signalwatcher.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to g_fds[0] and the notifier reads g_fds[1]; -1 means the pair does not
// exist.
int g_fds[2] = {-1, -1};
std::atomic<bool> g_deliver{false};

extern "C" void onSignal(int sig)
{
    // Only async-signal-safe calls here.
    if (!g_deliver.load(std::memory_order_relaxed)) {
        // Still starting: end the way the signal ends a program without a handler.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    // The three watched signal numbers fit in one byte. The result of write is ignored because a
    // handler has no way to report a failure.
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
}

} // namespace

void SignalWatcher::InstallEarly()
{
    // Returns early once the pair exists, so main and the constructor can both call it.
    if (g_fds[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

SignalWatcher::SignalWatcher(QObject *parent) : QObject(parent)
{
    InstallEarly();
    if (g_fds[1] < 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalWatcher::readSignal);
}

SignalWatcher::~SignalWatcher()
{
    // Delivery is switched off and the default actions restored before the sockets are closed, so
    // a late signal never writes to a closed descriptor.
    g_deliver = false;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    delete m_notifier;
    for (int &fd : g_fds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void SignalWatcher::Watch()
{
    g_deliver = true;
}

void SignalWatcher::readSignal()
{
    unsigned char byte = 0;
    if (::read(g_fds[1], &byte, 1) == 1)
        Q_EMIT Signalled(int(byte));
}
