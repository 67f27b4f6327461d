#include "platform/termination_signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace spirelo {

namespace {

int gPipe[2] = {-1, -1};
// Handler -> watcher: 0 when the first stop signal came, else the signal that cuts the close short.
int gWake[2] = {-1, -1};
std::atomic<bool> gEnding{false};
// When the first stop signal arrived (CLOCK_MONOTONIC, ns); 0 before it.
std::atomic<int64_t> gFirstNs{0};
std::atomic<void (*)()> gLastAct{nullptr};
char gClosingLine[160] = "";
char gEndLine[160] = "";
std::atomic<size_t> gClosingLength{0};
std::atomic<size_t> gEndLength{0};

static_assert(std::atomic<int64_t>::is_always_lock_free, "the handler keeps the time in a lock-free atomic");

int64_t MonotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::max<int64_t>(1, int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec);
}

void Wake(unsigned char what) {
    [[maybe_unused]] ssize_t n = ::write(gWake[1], &what, 1);
}

void OnTerminationSignal(int sig) {
    const int saved = errno;
    const int64_t now = MonotonicNs();
    int64_t first = 0;
    if (gFirstNs.compare_exchange_strong(first, now)) {
        const char c = 1;
        // A full pipe already holds an end request.
        [[maybe_unused]] ssize_t n = ::write(gPipe[1], &c, 1);
        Wake(0);
    } else if (sig != SIGHUP && now - first >= int64_t(kSecondStopAfterMs) * 1000000) {
        Wake(static_cast<unsigned char>(sig));
    }
    errno = saved;
}

// Never waits: a pipe that nobody reads any more must not hold the close or the end.
void Say(const char* line, size_t length) {
    if (length == 0) return;
    pollfd p{2, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT)) [[maybe_unused]] ssize_t w = ::write(2, line, length);
}

[[noreturn]] void EndAtOnce(int sig) {
    Say(gEndLine, gEndLength.load());
    if (void (*act)() = gLastAct.load()) act();
    // Ended by the signal itself, as the sender asked.
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void Watch() {
    unsigned char what = 0;
    for (;;) {
        const ssize_t n = ::read(gWake[0], &what, 1);
        if (n == 1 && what == 0) Say(gClosingLine, gClosingLength.load());
        else if (n == 1) EndAtOnce(what);
        else if (n < 0 && errno == EINTR) continue;
        else return;
    }
}

bool StartWatcher() {
    if (::pipe2(gWake, O_CLOEXEC) != 0) return false;
    // The handler must never block on it; the watcher waits on its end.
    const int flags = ::fcntl(gWake[1], F_GETFL);
    if (flags < 0 || ::fcntl(gWake[1], F_SETFL, flags | O_NONBLOCK) != 0) return false;
    // The watcher takes none of the signals: their handlers run on the program's own threads.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    bool started = true;
    try {
        std::thread(Watch).detach();
    } catch (...) {
        started = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}

size_t Line(char (&line)[160], const char* programName, const char* what) {
    const int n = std::snprintf(line, sizeof line, "%s: %s\n", programName, what);
    return n > 0 ? std::min(size_t(n), sizeof line - 1) : 0;
}

}  // namespace

bool InstallTerminationSignals() {
    if (gPipe[0] < 0) {
        if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        if (!StartWatcher()) return false;
    }
    struct sigaction sa{};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    bool ok = ::sigaction(SIGINT, &sa, nullptr) == 0 && ::sigaction(SIGTERM, &sa, nullptr) == 0;
    struct sigaction hup{};
    if (::sigaction(SIGHUP, nullptr, &hup) != 0) return false;
    if (hup.sa_handler != SIG_IGN) ok = ::sigaction(SIGHUP, &sa, nullptr) == 0 && ok;
    ::signal(SIGPIPE, SIG_IGN);
    return ok;
}

int TerminationSignalFd() { return gPipe[0]; }

bool TakeTerminationSignals() {
    if (gPipe[0] < 0) return false;
    bool any = false;
    char buf[16];
    ssize_t n;
    while ((n = ::read(gPipe[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) any = true;
    if (any) gEnding = true;
    return any;
}

bool EndingOnSignal() { return gEnding; }

void SetEndingOnSignal(bool ending) {
    gEnding = ending;
    if (!ending) gFirstNs = 0;
}

void SetImmediateEnd(const char* programName, void (*lastAct)()) {
    gClosingLength = 0;
    gEndLength = 0;
    if (programName) {
        gClosingLength = Line(gClosingLine, programName, "closing; a second Ctrl-C ends at once");
        gEndLength = Line(gEndLine, programName,
                          "a second stop signal during the close; ending at once, with what was saved so far");
    }
    gLastAct = lastAct;
}

}  // namespace spirelo
