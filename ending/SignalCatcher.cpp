#include "SignalCatcher.h"

#include "Ending.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace korvanel {

namespace {

// One process, one pipe: a signal handler can reach nothing but plain ints and atomics.
int signalPipe[2] = {-1, -1};
constinit std::atomic<int> firstCaught{0};
constinit std::atomic<bool> catching{true};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void onSignal(int signalNumber)
{
    const int saved = errno;
    int none = 0;
    firstCaught.compare_exchange_strong(none, signalNumber);
    // Recorded first, looked at second: stopCatching() does the opposite, so a signal is
    // either seen by it or ends the process here.
    if (!catching.load()) {
        endByLastResort(signalNumber);
    }
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with the pipe full, the signal is already on its way.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

SignalCatcher::SignalCatcher(std::initializer_list<int> which, QObject *parent) : QObject(parent)
{
    firstCaught.store(0);
    catching.store(true);
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeError_ = errno;
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalCatcher::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_ONSTACK;
    for (int s : which) {
        if (::sigaction(s, &action, nullptr) != 0 && !handlerFailure_)
            handlerFailure_ = EndingSetupFailure{"sigaction", s, errno};
    }
}

// The handlers stay installed: a signal that comes while the program winds down is still
// recorded, never an abrupt end with the launcher running.
SignalCatcher::~SignalCatcher() = default;

void SignalCatcher::drain()
{
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1)
        emit caught(byte);
}

int caughtEndingSignal() noexcept
{
    return firstCaught.load();
}

int stopCatching() noexcept
{
    catching.store(false);
    return firstCaught.load();
}

} // namespace korvanel
