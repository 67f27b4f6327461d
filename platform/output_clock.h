// The null output's clock: with no sound card, the output frame heard is the monotonic clock's,
// as far as the output thread has mixed.
//
// A device cannot play what it was not given, so the frame heard never passes what was mixed.
// When the output thread falls behind the clock (a starved machine, a short stop), the periods
// it could not mix in time are skipped, one whole period at a time, and the output is on the
// clock again as soon as the thread runs. A stall longer than kPauseSeconds is not caught up:
// the process was stopped on purpose (Ctrl-Z, a debugger), and the show goes on from where it was.
#pragma once

#include <cstdint>

namespace spirelo {

class NullOutputClock {
public:
    static constexpr double kPauseSeconds = 3.0;

    NullOutputClock(std::uint32_t rate, std::uint64_t periodFrames) : rate_(rate), period_(periodFrames) {}

    // From nowNs on, the clock reads `frame` and runs at the output rate.
    void Start(std::int64_t nowNs, std::uint64_t frame);

    // The output frame the clock reads at nowNs.
    std::uint64_t Wall(std::int64_t nowNs) const;
    // The frame heard at nowNs, `mixed` frames having been handed to the output.
    std::uint64_t Heard(std::int64_t nowNs, std::uint64_t mixed) const;

    enum class Action {
        Mix,    // mix the next period: less than one period is left ahead of the clock
        Skip,   // drop the next period unmixed: the clock has already passed it
        Wait,   // nothing to do before untilNs
    };
    struct Next {
        Action action = Action::Wait;
        std::int64_t untilNs = 0;     // Wait: when to look again
        double pausedSeconds = 0;     // more than zero: a pause just ended (the clock was set back)
    };
    // What the output thread does at nowNs, `mixed` frames having been handed to the output.
    Next Step(std::int64_t nowNs, std::uint64_t mixed);

private:
    std::uint32_t rate_;
    std::uint64_t period_;
    std::int64_t startNs_ = 0;
    std::uint64_t startFrame_ = 0;
};

}  // namespace spirelo
