/*
 * Turns the monotonic clock into an output frame count when there is no sound device, and tells
 * the output thread each time whether to mix, skip or wait. Start anchors the clock, Wall scales
 * the nanoseconds since that anchor by the rate, and Step compares the frames mixed against Wall,
 * re-anchoring after a long stall.
 */
#include "platform/output_clock.h"

#include <algorithm>

namespace spirelo {

namespace {

constexpr std::uint64_t kNsPerSecond = 1000000000;

}  // namespace

void NullOutputClock::Start(std::int64_t nowNs, std::uint64_t frame) {
    startNs_ = nowNs;
    startFrame_ = frame;
}

// Whole seconds and the rest apart: exact, and no overflow in years of running.
std::uint64_t NullOutputClock::Wall(std::int64_t nowNs) const {
    if (nowNs <= startNs_) return startFrame_;
    const auto ns = static_cast<std::uint64_t>(nowNs - startNs_);
    // With rate 48000 and 1.5 s elapsed: 1 * 48000 + 500000000 * 48000 / 1000000000 = 72000 frames
    // past startFrame_.
    return startFrame_ + ns / kNsPerSecond * rate_ + ns % kNsPerSecond * rate_ / kNsPerSecond;
}

std::uint64_t NullOutputClock::Heard(std::int64_t nowNs, std::uint64_t mixed) const {
    return std::min(Wall(nowNs), mixed);
}

NullOutputClock::Next NullOutputClock::Step(std::int64_t nowNs, std::uint64_t mixed) {
    Next next;
    const std::uint64_t wall = Wall(nowNs);
    const auto pauseFrames = static_cast<std::uint64_t>(kPauseSeconds * rate_);
    if (wall > mixed + pauseFrames) {
        next.pausedSeconds = static_cast<double>(wall - mixed) / rate_;
        Start(nowNs, mixed);
        next.action = Action::Mix;
        return next;
    }
    if (wall >= mixed + period_) {
        next.action = Action::Skip;
        return next;
    }
    if (mixed < wall + period_) {
        next.action = Action::Mix;
        return next;
    }
    // Look again when less than one period is left ahead of the clock.
    const std::uint64_t frames = mixed - period_ + 1 - startFrame_;
    const std::uint64_t rest = frames % rate_ * kNsPerSecond;
    // Rounding the nanoseconds up makes Wall(untilNs) reach mixed - period_ + 1, so the Mix test
    // passes at that moment.
    next.untilNs = startNs_ + static_cast<std::int64_t>(frames / rate_ * kNsPerSecond + (rest + rate_ - 1) / rate_);
    return next;
}

}  // namespace spirelo
