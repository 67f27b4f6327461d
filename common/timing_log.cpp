/*
 * Keeps timing records in memory and writes them to the file named by SPIRELO_TIMING. record adds
 * each record under mutex_ and calls flush once more than a second has passed since the last one.
 * flush takes the whole batch, formats it outside that lock and appends it, while writeMutex_
 * keeps batches in order.
 */
#include "common/timing_log.h"

#include "common/file_io.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace spirelo {

TimingLog* TimingLog::Instance() {
    // The lambda runs once, at the first call, and the static instance's destructor flushes
    // whatever is left at exit.
    static TimingLog* log = [] () -> TimingLog* {
        const char* p = std::getenv("SPIRELO_TIMING");
        if (!p || !*p) return nullptr;
        static TimingLog instance(p);
        return &instance;
    }();
    return log;
}

TimingLog::TimingLog(std::string path) : path_(std::move(path)) {
    recs_.reserve(1024);
    lastFlushNs_ = NowNs();
}

TimingLog::~TimingLog() { flush(); }

int64_t TimingLog::NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Example: 2 s and 500 ns give 2000000500 ns.
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void TimingLog::record(char kind, int64_t a, int64_t b) {
    int64_t now = NowNs();
    bool due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        recs_.push_back({kind, now, a, b});
        due = now - lastFlushNs_ > 1000000000;
    }
    // Called after the lock is released, because flush locks mutex_ itself.
    if (due) flush();
}

void TimingLog::flush() {
    // Two threads can find a flush due at once: their batches are appended in the order taken.
    std::lock_guard<std::mutex> writing(writeMutex_);
    std::vector<Rec> out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The swap takes the batch without copying and leaves recs_ empty for new records.
        out.swap(recs_);
        recs_.reserve(1024);
        lastFlushNs_ = NowNs();
    }
    if (out.empty()) return;
    std::string text;
    text.reserve(out.size() * 40);
    char line[96];
    for (const Rec& r : out) {
        int n = std::snprintf(line, sizeof line, "%c %lld %lld %lld\n", r.kind, static_cast<long long>(r.ns),
                              static_cast<long long>(r.a), static_cast<long long>(r.b));
        text.append(line, static_cast<size_t>(n));
    }
    AppendToFile(path_, text.data(), text.size());
}

}  // namespace spirelo
