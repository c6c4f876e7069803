/*
 * Routes SIGINT and SIGTERM through a non-blocking socket pair. The handler writes the signal
 * number as one byte into one end, and a socket notifier on the other end emits
 * terminationRequested() from the event loop. The pair and the handlers are process-wide: the
 * constructor sets them up and the destructor restores the default handlers and closes both ends.
 */
#include "signalnotifier.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// File scope because the handler cannot reach the object; -1 marks an end that is closed.
int g_fds[2] = {-1, -1};

void onSignal(int number)
{
    // Signal numbers fit in one byte, so the byte read back is the number itself.
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing useful can be done about a full pipe: a byte is already waiting.
    [[maybe_unused]] const ssize_t written = ::write(g_fds[0], &byte, 1);
}

} // namespace

SignalNotifier::SignalNotifier(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_fds) != 0)
        return;
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_fds[1], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &action, nullptr) != 0 || ::sigaction(SIGTERM, &action, nullptr) != 0)
        return;
    // Created last, so isValid() is true only when the pair and both handlers were set up.
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalNotifier::readSignal);
}

SignalNotifier::~SignalNotifier()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    delete m_notifier;
    for (int &fd : g_fds) {
        if (fd >= 0)
            ::close(fd);
        // Set back to -1 so that both ends read as closed.
        fd = -1;
    }
}

void SignalNotifier::readSignal()
{
    unsigned char byte = 0;
    // Reads until no byte is left, so two signals that arrive before the event loop runs give two
    // emissions.
    while (::read(g_fds[1], &byte, 1) == 1)
        emit terminationRequested(byte);
}
