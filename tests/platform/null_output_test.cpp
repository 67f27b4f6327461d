// The null output on a clock the test moves by hand: what it plays when its thread is starved,
// and when the whole program was stopped for a while.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_fixtures.h"
#include "platform/output_clock.h"

using namespace spirelo;

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

// The output thread's view of the clock, turn by turn: its thread runs at the given times (ns)
// and does what the clock says until it is told to wait.
struct Turns {
    NullOutputClock clock{44100, 441};
    std::uint64_t mixed = 0;
    std::uint64_t skipped = 0;
    double paused = 0;
    void RunAt(std::int64_t now) {
        for (int guard = 0; guard < 100000; ++guard) {
            NullOutputClock::Next next = clock.Step(now, mixed);
            if (next.pausedSeconds > 0) paused = next.pausedSeconds;
            if (next.action == NullOutputClock::Action::Wait) {
                EXPECT_GT(next.untilNs, now);
                return;
            }
            if (next.action == NullOutputClock::Action::Skip) skipped += 441;
            mixed += 441;
        }
        ADD_FAILURE() << "the output thread never waits";
    }
};

}  // namespace

// Periods late or a second late: heard never passes what was mixed, and once the thread runs
// the heard frame is the clock's again; a stop longer than the pause bound goes on from where it was.
TEST(NullOutputClock, StarvedTurnsSkipToTheClockLongStopsPause) {
    struct Case {
        const char* what;
        std::int64_t lateNs;     // the thread's turn after a steady second comes this late
        std::uint64_t skipped;   // periods skipped then
        bool pause;
    };
    const Case cases[] = {
        {"on time", 0, 0, false},
        {"a period late", 10000000, 0, false},
        {"two periods and a half late", 25000000, 1, false},
        {"2.05 s late", 2050000000, 204, false},
        {"stopped 10 s", 10 * kNsPerSecond, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Turns t;
        t.clock.Start(0, 0);
        std::int64_t now = 0;
        for (; now <= kNsPerSecond; now += 10000000) t.RunAt(now);   // on time, every 10 ms
        now -= 10000000;
        ASSERT_EQ(t.skipped, 0u);
        const std::int64_t late = now + c.lateNs;
        // The clock ran on, the thread did not: heard stops at what was mixed.
        EXPECT_EQ(t.clock.Heard(late, t.mixed), std::min(t.clock.Wall(late), t.mixed));
        EXPECT_LE(t.clock.Heard(late, t.mixed), t.mixed);
        const std::uint64_t before = t.mixed;
        t.RunAt(late);
        EXPECT_EQ(t.skipped / 441, c.skipped);
        if (c.pause) {
            EXPECT_NEAR(t.paused, 10.0, 0.03);
            EXPECT_EQ(t.clock.Heard(late, t.mixed), before);              // from where it was
            EXPECT_EQ(t.clock.Wall(late + 100000000), before + 4410);
        } else {
            EXPECT_EQ(t.paused, 0);
            EXPECT_EQ(t.clock.Heard(late, t.mixed), t.clock.Wall(late));   // on the clock again
        }
        EXPECT_LT(t.mixed - t.clock.Wall(late), 2u * 441);                // at most two periods ahead
    }
}

TEST(NullOutputClock, ExactOverYearsAndWaitsNoLongerThanNeeded) {
    NullOutputClock clock(44100, 441);
    const std::int64_t year = 365LL * 24 * 3600 * kNsPerSecond;
    clock.Start(5, 7);
    EXPECT_EQ(clock.Wall(5 + 3 * year), 7 + 3ull * 365 * 24 * 3600 * 44100);
    EXPECT_EQ(clock.Wall(5 + 3 * year + 1), 7 + 3ull * 365 * 24 * 3600 * 44100);
    EXPECT_EQ(clock.Wall(4), 7u);
    // Two periods mixed ahead: look again when the clock is less than one period behind them.
    const NullOutputClock::Next next = clock.Step(5, 7 + 2 * 441);
    ASSERT_EQ(next.action, NullOutputClock::Action::Wait);
    EXPECT_EQ(clock.Wall(next.untilNs), 7 + 441 + 1);
    EXPECT_EQ(clock.Wall(next.untilNs - 1), 7 + 441);
}

namespace {

// A monotonic clock the test moves by hand. While it is held, any other thread that reads it
// (the output's) stays inside the read, as on a machine too busy to run that thread.
class HandClock {
public:
    std::int64_t Now() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (std::this_thread::get_id() != tester_) {
            ++reads_;
            ++inside_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
            --inside_;
        }
        return ns_;
    }
    void Advance(double seconds) {
        std::lock_guard<std::mutex> lock(mutex_);
        ns_ += static_cast<std::int64_t>(seconds * kNsPerSecond + 0.5);
    }
    // Returns once the output thread is held.
    bool Hold() {
        std::unique_lock<std::mutex> lock(mutex_);
        held_ = true;
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return inside_ > 0; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Returns once the output thread has read the clock `more` times since.
    bool AwaitReads(std::uint64_t since, std::uint64_t more) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return reads_ >= since + more; });
    }
    std::uint64_t Reads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return reads_;
    }

private:
    const std::thread::id tester_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t ns_ = 1000 * kNsPerSecond;
    bool held_ = false;
    int inside_ = 0;
    std::uint64_t reads_ = 0;
};

std::mutex gNotesMutex;
std::condition_variable gNoted;
std::vector<std::string> gNotes;

void RecordNote(const std::string& note) {
    {
        std::lock_guard<std::mutex> lock(gNotesMutex);
        gNotes.push_back(note);
    }
    gNoted.notify_all();
}

constexpr std::uint64_t kBytesPerSecond = 176400;
constexpr std::uint64_t kPeriodBytes = 1764;

}  // namespace

// The engine on the hand clock. The position is read once the output thread has caught up with
// the clock: unchanged over a whole turn of that thread (had it been behind, its turn would
// have mixed or skipped a period and moved the position on).
TEST(AudioNullOutput, StarvedThreadSkipsToTheClockAndALongStopIsAPause) {
    HandClock clock;
    AudioSetOutputKind(AudioOutputKind::Null);
    AudioSetTestClock([&clock] { return clock.Now(); });
    AudioSetNoteWriter(RecordNote);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    ASSERT_EQ(AudioOutputName(), "null");
    audio_fixtures::Tone tone;
    tone.seconds = 20;
    AudioHandle h = BASS_StreamCreateFile(false, audio_fixtures::MakeWav("starved.wav", tone).c_str(), 0, 0, 0);
    ASSERT_NE(h, 0u);
    auto pos = [h] { return BASS_ChannelGetPosition(h, BASS_POS_BYTE); };
    auto caughtUp = [&] {
        for (;;) {
            const std::uint64_t p = pos();
            const std::uint64_t reads = clock.Reads();
            if (!clock.AwaitReads(reads, 2)) {
                ADD_FAILURE() << "the output thread stopped reading the clock";
                return p;
            }
            if (pos() == p) return p;
        }
    };
    ASSERT_TRUE(BASS_ChannelPlay(h, false));
    clock.Advance(0.1);
    const std::uint64_t p0 = caughtUp();
    ASSERT_GT(p0, 0u);

    // Starved: the clock runs on without the thread. Heard stays within what was mixed.
    ASSERT_TRUE(clock.Hold());
    clock.Advance(0.2);
    EXPECT_LE(pos(), p0 + 2 * kPeriodBytes) << "heard ahead of what was mixed";
    clock.Advance(1.85);
    EXPECT_LE(pos(), p0 + 2 * kPeriodBytes) << "heard ahead of what was mixed";
    clock.Release();
    const std::uint64_t p1 = caughtUp();
    EXPECT_EQ(p1, p0 + 2 * kBytesPerSecond + kBytesPerSecond / 20) << "not back on the clock after the stall";
    clock.Advance(0.5);
    std::uint64_t p2 = caughtUp();
    EXPECT_EQ(p2, p1 + kBytesPerSecond / 2);
    {
        std::lock_guard<std::mutex> lock(gNotesMutex);
        EXPECT_TRUE(gNotes.empty()) << gNotes.front();
    }
    // Played on in steps the thread keeps up with, the music heard is the file's at the heard
    // position: the decoder moved on with the skip.
    std::uint64_t p = p2;
    for (int i = 0; i < 3; ++i) {
        clock.Advance(0.01);
        p = caughtUp();
    }
    EXPECT_EQ(p, p2 + 3 * kPeriodBytes);
    std::vector<std::int16_t> frames(2 * 441);
    ASSERT_EQ(BASS_ChannelGetData(h, frames.data(), frames.size() * 2), frames.size() * 2);
    for (int i = 0; i < 441; i += 40) {
        const double frame = static_cast<double>(p / 4 - 441 + i);
        EXPECT_NEAR(frames[2 * i], 16383.5 * std::sin(2 * 3.14159265358979323846 * 1000 * frame / 44100), 2) << i;
    }
    p2 = p;

    // Stopped for longer than the pause bound: the show goes on from where it was, and says so.
    ASSERT_TRUE(clock.Hold());
    clock.Advance(10);
    clock.Release();
    {
        std::unique_lock<std::mutex> lock(gNotesMutex);
        ASSERT_TRUE(gNoted.wait_for(lock, std::chrono::seconds(60), [] { return !gNotes.empty(); }));
        EXPECT_NE(gNotes.front().find("stood still for 10.0 s"), std::string::npos) << gNotes.front();
    }
    const std::uint64_t p3 = caughtUp();
    EXPECT_GE(p3, p2);
    EXPECT_LE(p3, p2 + 2 * kPeriodBytes) << "the stop was not taken as a pause";
    clock.Advance(0.25);
    EXPECT_EQ(caughtUp(), p3 + kBytesPerSecond / 4);

    BASS_Free();
    AudioSetNoteWriter(nullptr);
    AudioSetTestClock(nullptr);
    AudioSetOutputKind(AudioOutputKind::Default);
}
