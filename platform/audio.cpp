// The audio engine behind the BASS_ call shapes.
//
// One mixer produces 10 ms periods of 16-bit stereo for the output (ALSA, null or manual).
// Each playing channel records, per period, which device frames carry which source frames;
// the heard position is the device's heard frame (HeardClock, after every write, interpolated
// on the monotonic clock) mapped back through that record. The decoded source
// frames are kept in a short history, so levels and spectra are taken at the heard position.
//
// Locks, always taken in this order: lifeMutex (start/stop), mixMutex (one mix at a time),
// tableMutex (handles, held briefly), a channel's decodeMutex, its stateMutex, clockMutex.

#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <pthread.h>
#include <samplerate.h>
#include <sched.h>

#include "platform/audio_alsa.h"
#include "platform/audio_analysis.h"
#include "platform/audio_decoder.h"
#include "platform/audio_internal.h"
#include "platform/heard_clock.h"
#include "platform/output_clock.h"

namespace spirelo {

namespace {

// Per-thread code of the last call, so BASS_ErrorGetCode reports what the calling thread's own
// last call did.
thread_local int tLastError = kAudioOk;

template <typename T>
T Fail(int code, T value) {
    tLastError = code;
    return value;
}
template <typename T>
T Ok(T value) {
    tLastError = kAudioOk;
    return value;
}

std::int64_t NowNs() {
    // The steady clock does not move with wall-clock changes, so the interpolated heard frame
    // never jumps when the date is set.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LogLine(const std::string& text) { std::fprintf(stderr, "audio: %s\n", text.c_str()); }

// Atomic because AudioSetNoteWriter may replace it while an output thread is writing a note.
std::atomic<void (*)(const std::string&)> gNoteWriter{nullptr};

// A line that also goes to the program's own log.
void LogNote(const std::string& text) {
    LogLine(text);
    if (auto write = gNoteWriter.load()) write(text);
}

constexpr std::size_t kHistoryFrames = 65536;   // decoded frames kept for levels and spectra
constexpr std::size_t kTimelineSize = 512;       // periods of device-to-source mapping (about 5 s)
constexpr std::size_t kSourceChunk = 1024;       // frames decoded at a time for the resampler
constexpr int kDeviceStartWaitMs = 3000;         // the longest an output start waits for the device

// One period's mapping from device frames to source frames. For example, outStart 4410, outFrames
// 441, srcStart 1000 and speed 0.5 mean that device frame 4510 carried source frame 1050.
struct Segment {
    std::uint64_t outStart;   // first device frame of the period
    std::uint64_t outFrames;
    double srcStart;          // source frame heard at outStart
    double speed;             // source frames per device frame
};

// BASS_Free frees only Bass channels. Media channels are counted in mediaChannels and keep the
// output running after BASS_Free.
enum class Owner { Bass, Media };

// Held by shared_ptr in both the table and the mixer's active list, so a freed channel stays valid
// until the mixer drops it. Decode fields change under decodeMutex and the heard state under
// stateMutex; the atomics are read without either lock.
struct Channel {
    AudioHandle handle = 0;
    bool isModule = false;
    bool decodeOnly = false;
    Owner owner = Owner::Bass;
    std::unique_ptr<AudioDecoder> dec;
    int channels = 2;
    std::uint32_t rate = 44100;
    std::atomic<std::uint64_t> length{0};   // frames; shrinks when a damaged file ends early
    std::uint32_t frameBytes = 4;

    std::atomic<float> volume{1.0f};
    std::atomic<float> freq{0.0f};   // playback rate in Hz
    std::atomic<bool> playing{false};

    // ---- decode side (decodeMutex) ----
    std::mutex decodeMutex;
    // Set by Reposition and skipChannel. The seek itself runs in render on the mixing thread, so
    // it never overlaps a read.
    bool seekPending = false;
    std::uint64_t seekTarget = 0;
    double srcCursor = 0;            // source frame the next mixed period starts at
    // Created on the first resampled period and deleted in the destructor; resetDecodeSide only
    // resets it.
    SRC_STATE* src = nullptr;
    double srcRatio = 0;
    std::vector<float> inBuf;        // stereo source frames waiting for the resampler
    std::size_t inPos = 0;
    bool inputEnded = false;
    bool srcEnded = false;
    std::vector<float> fifo;         // stereo output frames from the resampler
    std::size_t fifoPos = 0;
    std::vector<std::int16_t> tmp;
    // The gain at the end of the last rendered period. It is -1 until then, so the first period
    // starts at the target without a ramp.
    float appliedVolume = -1.0f;

    // ---- state side (stateMutex) ----
    std::mutex stateMutex;
    // statePlaying is read and changed under the lock. playing mirrors it as an atomic so
    // takeActive can test it without stateMutex.
    bool statePlaying = false;
    std::uint64_t anchor = 0;        // position when stopped, or where playing started
    Segment timeline[kTimelineSize];
    // tlHead is the next slot to write and tlCount the number of valid slots. tlWrapped turns true
    // once the oldest period has been overwritten.
    std::size_t tlHead = 0, tlCount = 0;
    bool tlWrapped = false;
    // Set when a period came back short. endOutFrame is the device frame just after the last real
    // sample.
    bool draining = false;
    std::uint64_t endOutFrame = 0;
    // The floor for reported positions, so a position never goes backwards.
    std::uint64_t lastReported = 0;
    // A ring of kHistoryFrames source frames indexed by frame % kHistoryFrames. histEnd is one
    // past the newest frame, and histCount is how many frames before it are valid.
    std::vector<std::int16_t> history;
    std::uint64_t histEnd = 0;
    std::size_t histCount = 0;

    ~Channel() {
        if (src) src_delete(src);
    }

    // decodeMutex held, after a read: a file whose data stopped early is as long as what was
    // decoded, so the heard position ends where the sound does.
    void followDecoderLength() {
        if (dec->lengthFrames() < length.load()) length = dec->lengthFrames();
    }

    void resetDecodeSide() {
        if (src) src_reset(src);
        inBuf.clear();
        inPos = 0;
        inputEnded = false;
        srcEnded = false;
        fifo.clear();
        fifoPos = 0;
    }
    // stateMutex held.
    void resetStateSide(std::uint64_t position) {
        // Starts a new timeline and an empty history, both anchored at position.
        anchor = position;
        tlHead = tlCount = 0;
        tlWrapped = false;
        draining = false;
        endOutFrame = 0;
        lastReported = position;
        histCount = 0;
        histEnd = position;
    }
    // A start that does not continue histEnd (after a seek) drops the old frames, so the history
    // stays one contiguous run. For example, with histEnd 1000, 1024 frames appended at 5000 leave
    // histEnd 6024 and histCount 1024.
    void appendHistory(std::uint64_t start, const std::int16_t* frames, std::size_t count) {
        if (history.empty()) history.assign(kHistoryFrames * channels, 0);
        if (start != histEnd) {
            histCount = 0;
            histEnd = start;
        }
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t slot = static_cast<std::size_t>((histEnd + i) % kHistoryFrames);
            std::memcpy(&history[slot * channels], frames + i * channels, sizeof(std::int16_t) * channels);
        }
        histEnd += count;
        histCount = std::min(kHistoryFrames, histCount + count);
    }
    // The `count` frames that end at source frame `end`; missing frames are silence.
    void copyHistory(std::uint64_t end, std::size_t count, std::int16_t* out) const {
        // For example, end 2000 and count 3 copy source frames 1997, 1998 and 1999. The end <
        // count - i test keeps end - (count - i) from wrapping below zero.
        std::uint64_t first = histEnd - histCount;
        for (std::size_t i = 0; i < count; ++i) {
            std::int16_t* o = out + i * channels;
            if (end < count - i) {
                std::fill(o, o + channels, std::int16_t{0});
                continue;
            }
            std::uint64_t frame = end - (count - i);
            if (frame < first || frame >= histEnd || history.empty()) {
                std::fill(o, o + channels, std::int16_t{0});
            } else {
                std::size_t slot = static_cast<std::size_t>(frame % kHistoryFrames);
                std::memcpy(o, &history[slot * channels], sizeof(std::int16_t) * channels);
            }
        }
    }
    void pushSegment(const Segment& s) {
        // Once the ring is full, each push overwrites the oldest period.
        timeline[tlHead] = s;
        tlHead = (tlHead + 1) % kTimelineSize;
        if (tlCount < kTimelineSize) ++tlCount;
        else tlWrapped = true;
    }
    // stateMutex held. Where the device's heard frame H is in this channel's source.
    std::uint64_t heardPosition(std::uint64_t heard) {
        // Searches from the newest period to the oldest for the first one that started at or
        // before the heard frame, and goes into it at its speed. Only the newest period of a
        // channel that is not draining may run past its own end. The result is clamped to length
        // and to lastReported.
        if (!statePlaying) return anchor;
        // Reading the position is what ends a drained channel: dropping playing takes it out of
        // the next period's active list.
        if (draining && heard >= endOutFrame) {   // the last sample has been heard
            statePlaying = false;
            playing = false;
            anchor = length;
            return anchor;
        }
        double pos = static_cast<double>(anchor);
        bool found = false;
        for (std::size_t i = 0; i < tlCount; ++i) {
            const Segment& s = timeline[(tlHead + kTimelineSize - 1 - i) % kTimelineSize];
            if (s.outStart <= heard) {
                // Past the newest period (a late null output catching up) the same rate goes on;
                // the next period starts exactly there.
                std::uint64_t into = heard - s.outStart;
                if (i > 0 || draining) into = std::min(into, s.outFrames);
                pos = s.srcStart + static_cast<double>(into) * s.speed;
                found = true;
                break;
            }
        }
        // If the ring has wrapped, tlHead holds the oldest period kept. If the ring has not
        // wrapped, pos keeps the anchor.
        if (!found && tlWrapped && tlCount > 0) pos = timeline[tlHead].srcStart;
        std::uint64_t p = pos <= 0 ? 0 : static_cast<std::uint64_t>(pos);
        p = std::min<std::uint64_t>(p, length);
        p = std::max(p, lastReported);
        lastReported = p;
        return p;
    }
};

enum class Mode { None, Alsa, Null, Manual };

// Source frames per output frame; direct: no resampling.
double ChannelSpeed(const Channel& c, std::uint32_t outRate, bool* direct) {
    // A freq of 0 or NaN counts as the file's rate. For example, a 48000 Hz file on a 44100 Hz
    // output gives speed 48000/44100 ≈ 1.088 and needs the resampler.
    float f = c.freq.load();
    if (!(f > 0)) f = static_cast<float>(c.rate);
    *direct = c.rate == outRate && f == static_cast<float>(c.rate);
    return *direct ? 1.0 : static_cast<double>(f) / outRate;
}

// The output thread must keep the device fed whatever else the machine runs: real-time
// priority where the system allows it (an rtprio limit, or root); otherwise it stays as it was.
void RaiseOutputPriority() {
    sched_param param{};
    // Priority 10, or the system's maximum if that is lower. The call's result is ignored.
    param.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

// The single instance is reached through E(). Its groups of fields each have their own mutex,
// taken in the order stated at the top.
class Engine {
public:
    // ---- lifecycle (lifeMutex) ----
    std::mutex lifeMutex;
    bool bassInit = false;
    int mediaChannels = 0;
    AudioOutputKind requested = AudioOutputKind::Default;
    std::atomic<Mode> mode{Mode::None};
    std::thread thread;
    std::mutex waitMutex;
    std::condition_variable waitCv;
    bool stopThread = false;
    std::unique_ptr<AlsaPcm> pcm;
    // Set once the device has played some of what it was given (startMutex).
    std::mutex startMutex;
    std::condition_variable startCv;
    bool deviceRunning = false;
    int openState = 0;   // 0 opening, 1 open, -1 failed with openError
    std::string openError;
    std::atomic<bool> manualFail{false};
    std::atomic<std::uint32_t> rate{0};

    // ---- mixing (mixMutex) ----
    std::mutex mixMutex;
    std::uint64_t mixed = 0;   // frames mixed and handed to the output, ever
    // -1 means the first mixed period applies the gain without a ramp.
    float appliedLeft = -1, appliedRight = -1;
    std::vector<float> acc, chanBuf;
    std::vector<std::shared_ptr<Channel>> active;   // the channels mixed last

    // ---- clock (clockMutex) ----
    std::mutex clockMutex;
    // Frames handed to the output so far; the heard frame is never placed beyond this.
    std::uint64_t handed = 0;
    // heardBase is the last device reading and baseNs the time it was taken. With interpolate on,
    // heardLocked runs the reading forward at the output rate.
    std::uint64_t heardBase = 0;
    std::int64_t baseNs = 0;
    bool interpolate = false;
    bool onNullClock = false;   // the null output runs: nullClock says what is heard
    NullOutputClock nullClock{44100, 441};
    std::uint64_t lastHeard = 0;
    std::function<std::int64_t()> testClock;   // set only while the output is stopped

    // ---- handles (tableMutex) ----
    std::mutex tableMutex;
    std::unordered_map<AudioHandle, std::shared_ptr<Channel>> table;
    AudioHandle nextHandle = 0x10000;

    std::atomic<float> master{1.0f};
    // Two 16-bit gains, left in the low half and right in the high half. All bits set is full gain
    // on both sides.
    std::atomic<std::uint32_t> waveGain{0xFFFFFFFFu};

    std::int64_t now() const { return testClock ? testClock() : NowNs(); }

    std::uint64_t heard() {
        // The time is read before clockMutex is taken, so a test clock is never called under that
        // lock.
        const std::int64_t t = now();
        std::lock_guard<std::mutex> lock(clockMutex);
        return heardLocked(t);
    }
    // A device cannot have played more than it got.
    std::uint64_t heardLocked(std::int64_t now) {
        // On the ALSA and manual outputs the heard frame is the last reading plus the time since
        // it. For example, heardBase 44100 and 5 ms later at 44100 Hz give 44100 + 220 = 44320,
        // then capped by handed. The max with lastHeard keeps a fresh, lower reading from moving
        // heard back.
        std::uint64_t h;
        if (onNullClock) {
            h = nullClock.Heard(now, handed);
        } else {
            h = heardBase;
            if (interpolate && now > baseNs) {
                double ahead = static_cast<double>(now - baseNs) * 1e-9 * rate.load();
                h += static_cast<std::uint64_t>(ahead);
            }
            h = std::min(h, handed);
        }
        h = std::max(h, lastHeard);
        lastHeard = h;
        return h;
    }

    std::shared_ptr<Channel> find(AudioHandle h) {
        // insert never issues 0, so 0 is answered without locking.
        if (h == 0) return nullptr;
        std::lock_guard<std::mutex> lock(tableMutex);
        auto it = table.find(h);
        return it == table.end() ? nullptr : it->second;
    }
    AudioHandle insert(std::shared_ptr<Channel> c) {
        std::lock_guard<std::mutex> lock(tableMutex);
        // Skips 0 and any handle still in the table, so a wrapped counter cannot give out a live
        // handle.
        do {
            ++nextHandle;
        } while (nextHandle == 0 || table.count(nextHandle));
        c->handle = nextHandle;
        table[nextHandle] = std::move(c);
        return nextHandle;
    }

    // ---- mixing ----

    // Fills `frames` stereo float frames of the channel, resampled as needed; fewer at the end.
    std::size_t fill(Channel& c, float* out, std::size_t frames, double speed, bool direct) {
        // On the direct path the channel is one decoder read of `frames`. Otherwise libsamplerate
        // converts at ratio 1/speed: fifo output is served first, and a new chunk of kSourceChunk
        // frames is decoded only once inBuf is used up. The end of input is passed on so the
        // converter flushes its tail; srcEnded is set when it gives nothing more or reports an
        // error.
        auto toStereo = [&c](const std::int16_t* in, std::size_t n, float* o) {
            const float k = 1.0f / 32768.0f;
            for (std::size_t i = 0; i < n; ++i) {
                const std::int16_t* f = in + i * c.channels;
                // Mono goes to both sides. More than two channels average the even-numbered ones
                // into left and the odd into right; for example, with 6 channels, left is the mean
                // of 0, 2 and 4.
                if (c.channels == 1) {
                    o[2 * i] = o[2 * i + 1] = f[0] * k;
                } else if (c.channels == 2) {
                    o[2 * i] = f[0] * k;
                    o[2 * i + 1] = f[1] * k;
                } else {
                    float l = 0, r = 0;
                    int nl = 0, nr = 0;
                    for (int ch = 0; ch < c.channels; ++ch) {
                        if (ch & 1) r += f[ch], ++nr;
                        else l += f[ch], ++nl;
                    }
                    o[2 * i] = l / nl * k;
                    o[2 * i + 1] = r / nr * k;
                }
            }
        };
        // Records the frames in the history at the decoder's position before the read. stateMutex
        // is taken inside decodeMutex, which the caller holds, as the lock order requires.
        auto decodeChunk = [&c](std::size_t n) -> std::size_t {
            c.tmp.resize(n * c.channels);
            std::uint64_t start = c.dec->position();
            std::size_t got = c.dec->read(c.tmp.data(), n);
            if (got > 0) {
                std::lock_guard<std::mutex> lock(c.stateMutex);
                c.appendHistory(start, c.tmp.data(), got);
            }
            return got;
        };
        if (direct) {
            std::size_t got = decodeChunk(frames);
            toStereo(c.tmp.data(), got, out);
            return got;
        }
        // Output frames per input frame; for example, speed 1.088 gives about 0.919.
        double ratio = 1.0 / speed;
        if (!c.src) {
            int err = 0;
            c.src = src_new(SRC_SINC_FASTEST, 2, &err);
            if (!c.src) return 0;
            c.srcRatio = ratio;
            src_set_ratio(c.src, ratio);
        }
        std::size_t produced = 0;
        while (produced < frames) {
            std::size_t inFifo = c.fifo.size() / 2 - c.fifoPos;
            if (inFifo > 0) {
                std::size_t n = std::min(inFifo, frames - produced);
                std::memcpy(out + 2 * produced, &c.fifo[2 * c.fifoPos], n * 2 * sizeof(float));
                c.fifoPos += n;
                produced += n;
                continue;
            }
            if (c.srcEnded) break;
            c.fifo.clear();
            c.fifoPos = 0;
            if (c.inPos * 2 >= c.inBuf.size() && !c.inputEnded) {
                std::size_t got = decodeChunk(kSourceChunk);
                c.inBuf.resize(got * 2);
                c.inPos = 0;
                toStereo(c.tmp.data(), got, c.inBuf.data());
                if (got == 0) c.inputEnded = true;
            }
            std::size_t inFrames = c.inBuf.size() / 2 - c.inPos;
            // Room for this input at the ratio, plus 64 frames of slack.
            std::size_t cap = static_cast<std::size_t>(inFrames * ratio) + 64;
            c.fifo.resize(cap * 2);
            SRC_DATA d{};
            d.data_in = c.inBuf.data() + 2 * c.inPos;
            d.input_frames = static_cast<long>(inFrames);
            d.data_out = c.fifo.data();
            d.output_frames = static_cast<long>(cap);
            d.end_of_input = c.inputEnded ? 1 : 0;
            d.src_ratio = ratio;
            if (src_process(c.src, &d) != 0) {
                c.srcEnded = true;
                c.fifo.clear();
                break;
            }
            c.inPos += static_cast<std::size_t>(d.input_frames_used);
            c.fifo.resize(static_cast<std::size_t>(d.output_frames_gen) * 2);
            if (c.inputEnded && d.output_frames_gen == 0) c.srcEnded = true;
        }
        return produced;
    }

    // decodeMutex is held for the whole period, and stateMutex only around the check and the
    // bookkeeping, so position queries wait briefly. A stopped or draining channel adds nothing.
    void render(Channel& c, std::uint64_t startFrame, std::size_t frames, std::uint32_t outRate) {
        std::lock_guard<std::mutex> dlock(c.decodeMutex);
        {
            std::lock_guard<std::mutex> slock(c.stateMutex);
            if (!c.statePlaying || c.draining) return;
        }
        if (c.seekPending) {
            c.seekPending = false;
            // If the target cannot be reached, the decoder goes to the end, so the channel ends
            // rather than playing on from its old place.
            if (!c.dec->seek(c.seekTarget)) c.dec->seek(c.length);
        }
        bool direct = false;
        const double speed = ChannelSpeed(c, outRate, &direct);
        if (!direct && c.src && std::abs(c.srcRatio - 1.0 / speed) > 1e-12) c.srcRatio = 1.0 / speed;
        if (direct && (c.fifo.size() / 2 > c.fifoPos || c.inPos * 2 < c.inBuf.size())) {
            // Leaving the resampler: drop what it still holds and go on from the heard cursor.
            c.resetDecodeSide();
            c.dec->seek(std::min<std::uint64_t>(static_cast<std::uint64_t>(c.srcCursor), c.length));
        }
        chanBuf.resize(frames * 2);
        std::size_t produced = fill(c, chanBuf.data(), frames, speed, direct);
        c.followDecoderLength();
        {
            std::lock_guard<std::mutex> slock(c.stateMutex);
            // The segment starts at the cursor before it advances. For example, cursor 1000, 441
            // frames and speed 1 give a segment from 1000 and a cursor of 1441.
            if (produced > 0) c.pushSegment({startFrame, produced, c.srcCursor, speed});
            c.srcCursor = std::min(c.srcCursor + produced * speed, static_cast<double>(c.length));
            if (produced < frames) {
                // For example, startFrame 88200 with 300 frames produced sets endOutFrame to
                // 88500; heardPosition stops the channel once the device passes it.
                c.draining = true;
                c.endOutFrame = startFrame + produced;
            }
        }
        float target = c.volume.load();
        float from = c.appliedVolume < 0 ? target : c.appliedVolume;
        c.appliedVolume = target;
        // The gain moves in a straight line from the last period's gain to the target and reaches
        // the target on the last frame. For example, 0.5 to 1.0 over 441 frames steps by about
        // 0.00113.
        float step = produced ? (target - from) / static_cast<float>(produced) : 0;
        for (std::size_t i = 0; i < produced; ++i) {
            float g = from + step * static_cast<float>(i + 1);
            acc[2 * i] += chanBuf[2 * i] * g;
            acc[2 * i + 1] += chanBuf[2 * i + 1] * g;
        }
    }

    // Mixes the next `frames` frames into out (stereo 16-bit); mixMutex held by the caller.
    void mix(std::int16_t* out, std::size_t frames) {
        // Channels add up in float acc. Master times the per-side wave gain is then ramped over
        // the period, scaled to 16 bits, rounded and clipped.
        std::uint32_t outRate = rate.load();
        acc.assign(frames * 2, 0.0f);
        takeActive();
        for (auto& c : active) render(*c, mixed, frames, outRate);
        std::uint32_t wave = waveGain.load();
        float m = std::clamp(master.load(), 0.0f, 1.0f);
        // A half of 65535 gives gain 1, and 0 gives silence.
        float left = m * static_cast<float>(wave & 0xFFFF) / 65535.0f;
        float right = m * static_cast<float>(wave >> 16) / 65535.0f;
        float fromL = appliedLeft < 0 ? left : appliedLeft, fromR = appliedRight < 0 ? right : appliedRight;
        appliedLeft = left;
        appliedRight = right;
        for (std::size_t i = 0; i < frames; ++i) {
            float t = static_cast<float>(i + 1) / static_cast<float>(frames);
            float gl = fromL + (left - fromL) * t, gr = fromR + (right - fromR) * t;
            float l = acc[2 * i] * gl * 32768.0f, r = acc[2 * i + 1] * gr * 32768.0f;   // unity is bit-exact
            out[2 * i] = static_cast<std::int16_t>(std::lrint(std::clamp(l, -32768.0f, 32767.0f)));
            out[2 * i + 1] = static_cast<std::int16_t>(std::lrint(std::clamp(r, -32768.0f, 32767.0f)));
        }
        // The count advances even with nothing playing, so device frame numbers stay continuous
        // for the timelines.
        mixed += frames;
    }

    // Drops the next `frames` frames unmixed (mixMutex held): each playing channel moves on as
    // if they had been heard, and decodes its next period from there.
    void skip(std::size_t frames) {
        const std::uint32_t outRate = rate.load();
        takeActive();
        for (auto& c : active) skipChannel(*c, mixed, frames, outRate);
        mixed += frames;
    }
    void skipChannel(Channel& c, std::uint64_t startFrame, std::size_t frames, std::uint32_t outRate) {
        std::lock_guard<std::mutex> dlock(c.decodeMutex);
        std::lock_guard<std::mutex> slock(c.stateMutex);
        // Moves the cursor by frames times speed without decoding, at most to length. For example,
        // 441 frames at speed 1 with 200 source frames left moves 200 and drains from startFrame +
        // 200. The decoder is repositioned on the next rendered period through seekPending.
        if (!c.statePlaying || c.draining) return;
        bool direct = false;
        const double speed = ChannelSpeed(c, outRate, &direct);
        const double left = static_cast<double>(c.length) - c.srcCursor;
        const std::size_t moved = left <= 0 ? 0 : static_cast<std::size_t>(std::min(static_cast<double>(frames), left / speed));
        if (moved > 0) c.pushSegment({startFrame, moved, c.srcCursor, speed});
        c.srcCursor = std::min(c.srcCursor + moved * speed, static_cast<double>(c.length));
        if (moved < frames) {
            c.draining = true;
            c.endOutFrame = startFrame + moved;
        }
        c.seekPending = true;
        c.seekTarget = static_cast<std::uint64_t>(c.srcCursor);
        c.resetDecodeSide();
    }
    // mixMutex held. The peak scan's idle-priority thread also takes the table lock: rather than
    // wait on it, go on with the previous period's list (a channel started just now joins a period later).
    void takeActive() {
        if (std::unique_lock<std::mutex> lock(tableMutex, std::try_to_lock); lock.owns_lock()) {
            active.clear();
            for (auto& [h, c] : table)
                if (!c->decodeOnly && c->playing.load()) active.push_back(c);
        }
    }

    // 10 ms of output, at least one frame; for example, 441 at 44100 Hz.
    std::size_t periodFrames() const { return std::max<std::uint32_t>(1, rate.load() / 100); }

    // ---- outputs ----

    // The null output's clock goes on from what was heard last.
    void startNullClock() {
        const std::int64_t t = now();
        std::lock_guard<std::mutex> lock(clockMutex);
        // heard is read with the previous clock's settings before the switch, so the heard frame
        // does not jump.
        const std::uint64_t h = heardLocked(t);
        nullClock = NullOutputClock(rate.load(), periodFrames());
        nullClock.Start(t, h);
        onNullClock = true;
        interpolate = false;
    }

    bool waitFor(std::int64_t ns) {
        std::unique_lock<std::mutex> lock(waitMutex);
        // A negative wait becomes zero. A stop wakes the wait early, and the false return ends the
        // caller's loop.
        waitCv.wait_for(lock, std::chrono::nanoseconds(std::max<std::int64_t>(ns, 0)), [this] { return stopThread; });
        return !stopThread;
    }
    bool stopping() {
        std::lock_guard<std::mutex> lock(waitMutex);
        return stopThread;
    }

    // The null output's thread keeps one period mixed ahead of the monotonic clock; what the
    // clock passed while the thread could not run is skipped (see NullOutputClock).
    void nullLoop() {
        RaiseOutputPriority();
        const std::size_t n = periodFrames();
        std::vector<std::int16_t> buf(n * 2);
        while (!stopping()) {
            const std::int64_t t = now();   // no lock held: a test's clock may hold the thread here
            NullOutputClock::Next next;
            {
                std::lock_guard<std::mutex> lock(clockMutex);
                // Step chooses to wait, mix or skip from the time and what has been handed. handed
                // is updated after each period, so the heard frame never passes what was produced.
                next = nullClock.Step(t, handed);
            }
            if (next.pausedSeconds > 0) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "the null output stood still for %.1f s; the show goes on from where it was",
                              next.pausedSeconds);
                LogNote(text);
            }
            if (next.action == NullOutputClock::Action::Wait) {
                if (!waitFor(next.untilNs - t)) break;
                continue;
            }
            std::lock_guard<std::mutex> m(mixMutex);
            if (next.action == NullOutputClock::Action::Mix) mix(buf.data(), n);
            else skip(n);
            // clockMutex is taken while mixMutex is held, which follows the lock order.
            std::lock_guard<std::mutex> lock(clockMutex);
            handed = mixed;
        }
    }

    // The ALSA output's thread: opens the device itself, so that the threads a sound server's
    // plugin starts inherit its priority, and reports to startOutput.
    void alsaThread() {
        RaiseOutputPriority();
        std::string error;
        std::unique_ptr<AlsaPcm> opened = AlsaPcm::Open("default", rate, 50000, &error);
        if (opened) {
            pcm = std::move(opened);
            std::lock_guard<std::mutex> lock(clockMutex);
            // The heard count goes on from what earlier outputs handed, so channel timelines stay
            // valid.
            heardBase = handed;
            baseNs = NowNs();
            interpolate = false;
            onNullClock = false;
            mode = Mode::Alsa;
        }
        {
            std::lock_guard<std::mutex> lock(startMutex);
            // Reported only after pcm is set; startOutput waits for this and not for the thread.
            openState = pcm ? 1 : -1;
            openError = error;
        }
        startCv.notify_all();
        if (pcm) alsaLoop();
    }

    void alsaLoop() {
        const std::size_t n = periodFrames();
        std::vector<std::int16_t> buf(n * 2);
        // Once more than the buffer holds has been taken, the device has played the rest.
        const std::uint64_t runningAfter = mixed + pcm->BufferFrames() + 2 * n;
        HeardClock clock(rate.load());
        while (!stopping()) {
            {
                std::lock_guard<std::mutex> m(mixMutex);
                mix(buf.data(), n);
            }
            std::string error;
            const std::uint64_t recoveries = AlsaPcm::Recoveries();
            bool written = pcm->Write(buf.data(), n, &error);
            if (AlsaPcm::Recoveries() != recoveries) clock.Restart();   // the stream started over
            if (!written) {
                // From here this thread serves as the null output. handed is set to mixed first so
                // the null clock starts after every frame already produced.
                LogLine("sound device lost (" + error + "); going on on the null output");
                pcm.reset();
                {
                    std::lock_guard<std::mutex> lock(clockMutex);
                    handed = mixed;
                }
                mode = Mode::Null;
                startNullClock();
                signalRunning();
                nullLoop();
                return;
            }
            long queued = 0, delay = 0;
            bool known = pcm->Queue(&queued, &delay);
            {
                std::lock_guard<std::mutex> lock(clockMutex);
                std::int64_t now = NowNs();
                handed = mixed;
                if (known) {
                    heardBase = clock.Reading(now, handed, queued, delay);
                    baseNs = now;
                    interpolate = true;
                }
            }
            if (mixed >= runningAfter) signalRunning();
        }
        signalRunning();
    }

    void signalRunning() {
        {
            std::lock_guard<std::mutex> lock(startMutex);
            if (deviceRunning) return;
            deviceRunning = true;
        }
        startCv.notify_all();
    }

    // lifeMutex held.
    void startOutput(std::uint32_t wantedRate) {
        // Does nothing unless stopped. SPIRELO_AUDIO=null turns a Default request into Null.
        // Manual starts no thread, because frames come from AudioManualAdvance. Default waits for
        // alsaThread to report the open, then up to kDeviceStartWaitMs for the device to run. A
        // failed open ends on the null output.
        if (mode != Mode::None) return;
        AudioOutputKind kind = requested;
        const char* env = std::getenv("SPIRELO_AUDIO");
        bool forcedNull = kind == AudioOutputKind::Default && env && std::strcmp(env, "null") == 0;
        if (forcedNull) kind = AudioOutputKind::Null;
        rate = wantedRate ? wantedRate : 44100;
        // -1 makes the first period take the gain without a ramp.
        appliedLeft = appliedRight = -1;
        {
            std::lock_guard<std::mutex> lock(waitMutex);
            // Cleared before any thread starts, so a thread is not stopped by an earlier
            // stopOutput's flag.
            stopThread = false;
        }
        if (kind == AudioOutputKind::Manual) {
            std::lock_guard<std::mutex> lock(clockMutex);
            heardBase = handed;
            interpolate = false;
            onNullClock = false;
            mode = Mode::Manual;
            return;
        }
        if (kind == AudioOutputKind::Default) {
            {
                std::lock_guard<std::mutex> lock(startMutex);
                openState = 0;
                deviceRunning = false;
            }
            thread = std::thread([this] { alsaThread(); });
            std::unique_lock<std::mutex> lock(startMutex);
            startCv.wait(lock, [this] { return openState != 0; });
            if (openState > 0) {
                // A sound server may leave a new stream unplayed for a while (an idle sink
                // wakes on its own schedule, up to seconds later). Waiting here for the device
                // to play keeps that time out of the first play, which then starts at once.
                startCv.wait_for(lock, std::chrono::milliseconds(kDeviceStartWaitMs), [this] { return deviceRunning; });
                return;
            }
            std::string error = openError;
            lock.unlock();
            thread.join();
            LogLine("no usable sound device (ALSA \"default\": " + error + "); playing on the null output");
        } else {
            LogLine(forcedNull ? "SPIRELO_AUDIO=null: playing on the null output" : "playing on the null output");
        }
        mode = Mode::Null;
        startNullClock();
        thread = std::thread([this] { nullLoop(); });
    }

    // lifeMutex held.
    void stopOutput() {
        {
            // Joins the thread first. Then, under mixMutex and clockMutex, heard, handed and mixed
            // are made equal at the largest of them, so a later start continues from there. For
            // example, heard 1000 with handed and mixed 1441 leaves all three at 1441.
            std::lock_guard<std::mutex> lock(waitMutex);
            stopThread = true;
        }
        waitCv.notify_all();
        if (thread.joinable()) thread.join();
        pcm.reset();
        mode = Mode::None;
        manualFail = false;
        std::lock_guard<std::mutex> mixLock(mixMutex);
        active.clear();
        const std::int64_t t = now();
        std::lock_guard<std::mutex> lock(clockMutex);
        std::uint64_t h = heardLocked(t);
        handed = std::max(handed, mixed);
        heardBase = std::max(h, handed);   // nothing queued survives a stop
        handed = heardBase;
        mixed = std::max(mixed, handed);
        lastHeard = heardBase;
        interpolate = false;
        onNullClock = false;
    }

    void switchManualToNull() {
        // Takes lifeMutex itself, so it is called without it. The mode is checked again under the
        // lock.
        std::lock_guard<std::mutex> life(lifeMutex);
        if (mode != Mode::Manual) return;
        LogLine("sound device lost; going on on the null output");
        {
            std::lock_guard<std::mutex> lock(waitMutex);
            stopThread = false;
        }
        mode = Mode::Null;
        startNullClock();
        thread = std::thread([this] { nullLoop(); });
    }

    // ---- opening ----

    AudioHandle open(const char* file, bool module, bool decode, std::uint32_t moduleRate, Owner owner, int* error) {
        // The decoder opener sets the error on failure. freq starts at the file's rate, so speed
        // stays 1 until the rate is changed. frameBytes is 2 bytes per channel, matching the
        // 16-bit frames.
        if (!file) {
            *error = kAudioErrorParameter;
            return 0;
        }
        std::unique_ptr<AudioDecoder> dec = module ? OpenModuleDecoder(file, moduleRate, error)
                                                   : OpenStreamDecoder(file, error);
        if (!dec) return 0;
        auto c = std::make_shared<Channel>();
        c->isModule = module;
        c->decodeOnly = decode;
        c->owner = owner;
        c->channels = dec->channels();
        c->rate = dec->rate();
        c->length = dec->lengthFrames();
        c->frameBytes = 2u * static_cast<std::uint32_t>(c->channels);
        c->freq = static_cast<float>(c->rate);
        c->dec = std::move(dec);
        *error = kAudioOk;
        return insert(std::move(c));
    }

    void freeChannel(AudioHandle h) {
        std::shared_ptr<Channel> c;
        {
            // Removed from the table before it is marked stopped, so takeActive cannot pick it up
            // again. A copy still in active stays alive, and render returns at once.
            std::lock_guard<std::mutex> lock(tableMutex);
            auto it = table.find(h);
            if (it == table.end()) return;
            c = it->second;
            table.erase(it);
        }
        c->playing = false;
        std::lock_guard<std::mutex> slock(c->stateMutex);
        c->statePlaying = false;
    }
};

Engine* gEngine = nullptr;

void StopOutputAtExit() {
    // Registered with atexit, so the output thread is joined before the program's exit completes.
    std::lock_guard<std::mutex> life(gEngine->lifeMutex);
    if (gEngine->mode != Mode::None) gEngine->stopOutput();
}

Engine& E() {
    // Never destroyed: the output is stopped at exit, the rest is left to the system.
    static Engine* engine = [] {
        // Created on the first call under the static-local initialisation guard, so concurrent
        // first calls share one engine.
        gEngine = new Engine;
        std::atexit(StopOutputAtExit);
        return gEngine;
    }();
    return *engine;
}

}  // namespace

// ---- The call shapes ----

std::uint32_t BASS_GetVersion() { return Ok(0x02040001u); }

bool BASS_Init(int device, std::uint32_t freq, std::uint32_t /*flags*/, void* /*window*/, const void* /*classId*/) {
    Engine& e = E();
    std::lock_guard<std::mutex> life(e.lifeMutex);
    if (e.bassInit) return Fail(kAudioErrorAlready, false);
    // Only devices -1, 0 and 1 are accepted. Device 0 with a Default request uses the null output
    // for this start only; requested is restored afterwards. An output already started by a media
    // channel is kept, and freq is then ignored.
    if (device != -1 && device != 0 && device != 1) return Fail(kAudioErrorDevice, false);
    if (e.mode == Mode::None) {
        AudioOutputKind saved = e.requested;
        if (device == 0 && e.requested == AudioOutputKind::Default) e.requested = AudioOutputKind::Null;
        e.startOutput(freq);
        e.requested = saved;
    }
    e.bassInit = true;
    return Ok(true);
}

bool BASS_Free() {
    Engine& e = E();
    std::lock_guard<std::mutex> life(e.lifeMutex);
    // Frees Bass channels only. The output stops only when no media channel is left.
    if (!e.bassInit) return Fail(kAudioErrorNotInitialised, false);
    std::vector<AudioHandle> mine;
    {
        std::lock_guard<std::mutex> lock(e.tableMutex);
        for (auto& [h, c] : e.table)
            if (c->owner == Owner::Bass) mine.push_back(h);
    }
    for (AudioHandle h : mine) e.freeChannel(h);
    e.bassInit = false;
    if (e.mediaChannels == 0 && e.mode != Mode::None) e.stopOutput();
    return Ok(true);
}

int BASS_ErrorGetCode() { return tLastError; }

bool BASS_SetVolume(float volume) {
    // NaN fails both comparisons and is rejected.
    if (!(volume >= 0.0f && volume <= 1.0f)) return Fail(kAudioErrorParameter, false);
    E().master = volume;
    return Ok(true);
}

float BASS_GetVolume() { return Ok(E().master.load()); }

namespace {

AudioHandle CreateBass(bool mem, const char* file, std::uint64_t offset, std::uint64_t length, std::uint32_t flags,
                       bool module, std::uint32_t freq) {
    // Only a plain file path is accepted; memory, offset or length give a parameter error. freq 0
    // takes the output rate. lifeMutex is released before the file is opened.
    Engine& e = E();
    {
        std::lock_guard<std::mutex> life(e.lifeMutex);
        if (!e.bassInit) return Fail(kAudioErrorNotInitialised, AudioHandle{0});
        if (!freq) freq = e.rate.load();
    }
    if (mem || offset != 0 || length != 0 || !file) return Fail(kAudioErrorParameter, AudioHandle{0});
    int error = kAudioOk;
    bool decode = (flags & BASS_STREAM_DECODE) != 0;
    AudioHandle h = e.open(file, module, decode, freq, Owner::Bass, &error);
    if (!h) return Fail(error, AudioHandle{0});
    return Ok(h);
}

std::shared_ptr<Channel> Lookup(AudioHandle h) {
    // Sets the error only on failure; on success the caller's Ok records the result.
    std::shared_ptr<Channel> c = E().find(h);
    if (!c) tLastError = kAudioErrorHandle;
    return c;
}

}  // namespace

AudioHandle BASS_StreamCreateFile(bool mem, const char* file, std::uint64_t offset, std::uint64_t length,
                                  std::uint32_t flags) {
    return CreateBass(mem, file, offset, length, flags, false, 0);
}

AudioHandle BASS_MusicLoad(bool mem, const char* file, std::uint64_t offset, std::uint32_t length,
                           std::uint32_t flags, std::uint32_t freq) {
    return CreateBass(mem, file, offset, length, flags, true, freq);
}

bool BASS_StreamFree(AudioHandle handle) {
    auto c = Lookup(handle);
    // A media channel cannot be freed here.
    if (!c || c->owner != Owner::Bass) return Fail(kAudioErrorHandle, false);
    E().freeChannel(handle);
    return Ok(true);
}

bool BASS_MusicFree(AudioHandle handle) {
    auto c = Lookup(handle);
    if (!c || c->owner != Owner::Bass || !c->isModule) return Fail(kAudioErrorHandle, false);
    E().freeChannel(handle);
    return Ok(true);
}

namespace {

// decodeMutex and stateMutex held: the channel continues from `position` on its next period.
void Reposition(Channel& c, std::uint64_t position) {
    // Starts a new timeline and history at position. render performs the seek before the next
    // period it decodes.
    c.seekPending = true;
    c.seekTarget = position;
    c.srcCursor = static_cast<double>(position);
    c.resetDecodeSide();
    c.resetStateSide(position);
}

}  // namespace

bool BASS_ChannelPlay(AudioHandle handle, bool restart) {
    auto c = Lookup(handle);
    if (!c) return false;
    if (c->decodeOnly) return Fail(kAudioErrorDecodeChannel, false);
    std::lock_guard<std::mutex> dlock(c->decodeMutex);
    std::lock_guard<std::mutex> slock(c->stateMutex);
    // A channel that drained stops here. Played again without restart, it starts at its length,
    // produces nothing and ends on the next period.
    std::uint64_t now = c->heardPosition(E().heard());   // also notices a finished channel
    // Already playing and no restart requested: the position is kept.
    if (c->statePlaying && !restart) return Ok(true);
    Reposition(*c, restart ? 0 : now);
    c->statePlaying = true;
    c->playing = true;
    return Ok(true);
}

bool BASS_ChannelStop(AudioHandle handle) {
    auto c = Lookup(handle);
    if (!c) return false;
    if (c->decodeOnly) return Fail(kAudioErrorDecodeChannel, false);
    std::lock_guard<std::mutex> dlock(c->decodeMutex);
    std::lock_guard<std::mutex> slock(c->stateMutex);
    // The heard position becomes the anchor, so GetPosition stays there and a later play resumes
    // from it.
    std::uint64_t now = c->heardPosition(E().heard());
    if (c->statePlaying) {
        Reposition(*c, now);
        c->statePlaying = false;
        c->playing = false;
    }
    return Ok(true);
}

std::uint32_t BASS_ChannelIsActive(AudioHandle handle) {
    auto c = Lookup(handle);
    if (!c) return BASS_ACTIVE_STOPPED;
    if (c->decodeOnly) {
        std::lock_guard<std::mutex> dlock(c->decodeMutex);
        // A decode channel counts as playing until its decoder reaches its length.
        return Ok(c->dec->position() < c->dec->lengthFrames() ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED);
    }
    std::lock_guard<std::mutex> slock(c->stateMutex);
    c->heardPosition(E().heard());
    return Ok(c->statePlaying ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED);
}

std::uint64_t BASS_ChannelGetLength(AudioHandle handle, std::uint32_t mode) {
    auto c = Lookup(handle);
    if (!c) return kAudioBadPosition;
    if (mode != BASS_POS_BYTE) return Fail(kAudioErrorParameter, kAudioBadPosition);
    // For example, 44100 stereo frames give 176400 bytes.
    return Ok(c->length * c->frameBytes);
}

std::uint64_t BASS_ChannelGetPosition(AudioHandle handle, std::uint32_t mode) {
    auto c = Lookup(handle);
    if (!c) return kAudioBadPosition;
    if (mode != BASS_POS_BYTE) return Fail(kAudioErrorParameter, kAudioBadPosition);
    if (c->decodeOnly) {
        std::lock_guard<std::mutex> dlock(c->decodeMutex);
        return Ok(c->dec->position() * c->frameBytes);
    }
    std::lock_guard<std::mutex> slock(c->stateMutex);
    return Ok(c->heardPosition(E().heard()) * c->frameBytes);
}

bool BASS_ChannelSetPosition(AudioHandle handle, std::uint64_t position, std::uint32_t mode) {
    auto c = Lookup(handle);
    if (!c) return false;
    if (mode != BASS_POS_BYTE) return Fail(kAudioErrorParameter, false);
    // Rounds down to a whole frame. frame equal to length, the end, is allowed.
    std::uint64_t frame = position / c->frameBytes;
    if (frame > c->length) return Fail(kAudioErrorPosition, false);
    std::lock_guard<std::mutex> dlock(c->decodeMutex);
    if (c->decodeOnly) {
        if (!c->dec->seek(frame)) return Fail(kAudioErrorPosition, false);
        return Ok(true);
    }
    std::lock_guard<std::mutex> slock(c->stateMutex);
    // Read first, so a channel that already ended is marked stopped and is not started again by
    // the seek.
    c->heardPosition(E().heard());
    Reposition(*c, frame);
    return Ok(true);
}

double BASS_ChannelBytes2Seconds(AudioHandle handle, std::uint64_t bytes) {
    auto c = Lookup(handle);
    if (!c) return -1.0;
    // Uses the file's rate, not freq. For example, 176400 bytes of stereo 16-bit audio at 44100 Hz
    // is 1.0 s.
    return Ok(static_cast<double>(bytes) / (static_cast<double>(c->frameBytes) * c->rate));
}

std::uint64_t BASS_ChannelSeconds2Bytes(AudioHandle handle, double seconds) {
    auto c = Lookup(handle);
    if (!c) return kAudioBadPosition;
    if (!(seconds >= 0.0) || !std::isfinite(seconds)) return Fail(kAudioErrorParameter, kAudioBadPosition);
    // A hair of tolerance so 0.02 s at 44.1 kHz is 882 frames, not 881.
    auto frames = static_cast<std::uint64_t>(seconds * c->rate + 1e-6);
    return Ok(frames * c->frameBytes);
}

bool BASS_ChannelSetAttribute(AudioHandle handle, std::uint32_t attribute, float value) {
    auto c = Lookup(handle);
    if (!c) return false;
    if (!std::isfinite(value)) return Fail(kAudioErrorParameter, false);
    if (attribute == BASS_ATTRIB_VOL) {
        // Volume is clamped rather than rejected, so 1.5 becomes 1.0.
        c->volume = std::clamp(value, 0.0f, 1.0f);
        return Ok(true);
    }
    if (attribute == BASS_ATTRIB_FREQ) {
        if (value == 0.0f) value = static_cast<float>(c->rate);   // back to the file's own rate
        // The range check runs after 0 is replaced, so a file whose own rate is below 100 Hz
        // cannot be set back with 0.
        if (value < 100.0f || value > 384000.0f) return Fail(kAudioErrorParameter, false);
        c->freq = value;
        return Ok(true);
    }
    return Fail(kAudioErrorParameter, false);
}

bool BASS_ChannelGetAttribute(AudioHandle handle, std::uint32_t attribute, float* value) {
    auto c = Lookup(handle);
    if (!c) return false;
    if (!value) return Fail(kAudioErrorParameter, false);
    if (attribute == BASS_ATTRIB_VOL) *value = c->volume.load();
    else if (attribute == BASS_ATTRIB_FREQ) *value = c->freq.load();
    else return Fail(kAudioErrorParameter, false);
    return Ok(true);
}

namespace {

// The frames heard last (playing channel) or the next frames (decode channel, fewer at its
// end), in out, padded with silence. 0 with the error code set when there are none.
std::size_t TakeFrames(Channel& c, std::size_t frames, std::vector<std::int16_t>& out) {
    // A playing channel's frames come from the history and end at the heard frame; for example,
    // heard 50000 and 882 frames give source frames 49118 to 49999. A decode channel's read
    // consumes its frames and advances the decoder.
    out.assign(frames * c.channels, 0);
    if (c.decodeOnly) {
        std::lock_guard<std::mutex> dlock(c.decodeMutex);
        std::size_t got = c.dec->read(out.data(), frames);
        c.followDecoderLength();
        if (got == 0) return Fail(kAudioErrorEnded, std::size_t{0});
        return got;
    }
    std::lock_guard<std::mutex> slock(c.stateMutex);
    std::uint64_t p = c.heardPosition(E().heard());
    if (!c.statePlaying) return Fail(kAudioErrorNotPlaying, std::size_t{0});
    c.copyHistory(p, frames, out.data());
    return frames;
}

}  // namespace

std::uint32_t BASS_ChannelGetLevel(AudioHandle handle) {
    auto c = Lookup(handle);
    if (!c) return 0;
    // 20 ms at the file's rate, with the same tolerance as Seconds2Bytes; for example, 882 frames
    // at 44100 Hz.
    std::size_t frames = std::max<std::size_t>(1, static_cast<std::size_t>(c->rate * 0.02 + 1e-6));
    thread_local std::vector<std::int16_t> buf;
    if (!TakeFrames(*c, frames, buf)) return 0;
    return Ok(PeakLevel(buf.data(), c->channels, frames));
}

std::uint32_t BASS_ChannelGetData(AudioHandle handle, void* buffer, std::uint32_t length) {
    if (!buffer) return Fail(kAudioErrorParameter, kAudioBadData);
    bool fft = length == BASS_DATA_FFT256;
    // The buffer is zeroed before any other check, so a failed call leaves zeros.
    if (fft) std::memset(buffer, 0, kFftBins * sizeof(float));
    else if (length & 0x80000000u) return Fail(kAudioErrorParameter, kAudioBadData);
    else std::memset(buffer, 0, length);
    auto c = Lookup(handle);
    if (!c) return kAudioBadData;
    thread_local std::vector<std::int16_t> buf;
    if (fft) {
        if (!TakeFrames(*c, kFftFrames, buf)) return kAudioBadData;
        Fft256Magnitudes(buf.data(), c->channels, static_cast<float*>(buffer));
        return Ok(static_cast<std::uint32_t>(kFftBins * sizeof(float)));
    }
    if (length == 0) return Ok(0u);
    // Rounded up to whole frames; for example, 10 bytes of stereo is 3 frames, of which 10 bytes
    // are copied. Playing channels are capped at the history size.
    std::size_t frames = (length + c->frameBytes - 1) / c->frameBytes;
    if (!c->decodeOnly) frames = std::min(frames, kHistoryFrames);
    std::size_t got = TakeFrames(*c, frames, buf);
    if (!got) return kAudioBadData;
    std::size_t bytes = std::min<std::size_t>(length, got * c->frameBytes);
    std::memcpy(buffer, buf.data(), bytes);
    return Ok(static_cast<std::uint32_t>(bytes));
}

void SetWaveOutGain(std::uint16_t left, std::uint16_t right) {
    // mix reads it each period and ramps from the previous value.
    E().waveGain = static_cast<std::uint32_t>(left) | (static_cast<std::uint32_t>(right) << 16);
}

std::uint32_t WaveOutGain() { return E().waveGain.load(); }

void AudioSetOutputKind(AudioOutputKind kind) {
    Engine& e = E();
    std::lock_guard<std::mutex> life(e.lifeMutex);
    // Used by the next startOutput; a running output is not changed.
    e.requested = kind;
}

std::string AudioOutputName() {
    switch (E().mode.load()) {
        case Mode::Alsa: return "alsa:default";
        case Mode::Null: return "null";
        case Mode::Manual: return "manual";
        case Mode::None: break;
    }
    return "";
}

std::uint32_t AudioOutputRate() { return E().mode.load() == Mode::None ? 0 : E().rate.load(); }

std::uint64_t AudioOutputRecoveries() { return AlsaPcm::Recoveries(); }

// Drives the manual output. Each mixed frame counts as heard at once, in periods of at most
// periodFrames; for example, 1000 frames at 44100 Hz are mixed as 441, 441 and 118. A pending
// device failure switches to the null output and mixes nothing.
std::size_t AudioManualAdvance(std::size_t frames, std::vector<std::int16_t>* mixedOut) {
    Engine& e = E();
    if (e.mode.load() != Mode::Manual) return 0;
    if (e.manualFail.exchange(false)) {
        e.switchManualToNull();
        return 0;
    }
    std::lock_guard<std::mutex> m(e.mixMutex);
    // Checked again under mixMutex, because the switch to null may happen between the first check
    // and the lock.
    if (e.mode.load() != Mode::Manual) return 0;
    const std::size_t n = e.periodFrames();
    std::vector<std::int16_t> buf(n * 2);
    std::size_t done = 0;
    while (done < frames) {
        std::size_t k = std::min(n, frames - done);
        e.mix(buf.data(), k);
        {
            std::lock_guard<std::mutex> lock(e.clockMutex);
            e.handed = e.mixed;
            e.heardBase = e.mixed;
        }
        if (mixedOut) mixedOut->insert(mixedOut->end(), buf.begin(), buf.begin() + 2 * k);
        done += k;
    }
    return done;
}

void AudioManualFailDevice() { E().manualFail = true; }

void AudioSetNoteWriter(void (*write)(const std::string& note)) { gNoteWriter = write; }

void AudioSetTestClock(std::function<std::int64_t()> nowNs) {
    Engine& e = E();
    std::lock_guard<std::mutex> life(e.lifeMutex);
    // Replaced only while stopped, because output threads call now() without holding lifeMutex.
    if (e.mode == Mode::None) e.testClock = std::move(nowNs);
}

AudioHandle AudioOpenMediaChannel(const std::string& path) {
    Engine& e = E();
    std::uint32_t rate;
    {
        std::lock_guard<std::mutex> life(e.lifeMutex);
        // The count rises before the file opens, so a BASS_Free in the meantime keeps the output.
        // The file is tried as a stream first, then as a module unless the file itself could not
        // be opened. On failure the count is undone, and the output stops if nothing else uses it.
        if (e.mode == Mode::None) e.startOutput(44100);
        ++e.mediaChannels;
        rate = e.rate.load();
    }
    int error = kAudioOk;
    AudioHandle h = e.open(path.c_str(), false, false, rate, Owner::Media, &error);
    if (!h && error != kAudioErrorFileOpen) h = e.open(path.c_str(), true, false, rate, Owner::Media, &error);
    if (!h) {
        std::lock_guard<std::mutex> life(e.lifeMutex);
        if (--e.mediaChannels == 0 && !e.bassInit && e.mode != Mode::None) e.stopOutput();
        return Fail(error, AudioHandle{0});
    }
    return Ok(h);
}

void AudioFreeMediaChannel(AudioHandle handle) {
    Engine& e = E();
    auto c = e.find(handle);
    if (!c || c->owner != Owner::Media) return;
    e.freeChannel(handle);
    std::lock_guard<std::mutex> life(e.lifeMutex);
    // The count drops only for a Media channel found in the table, so a repeated free does not
    // count twice.
    if (--e.mediaChannels == 0 && !e.bassInit && e.mode != Mode::None) e.stopOutput();
}

}  // namespace spirelo
