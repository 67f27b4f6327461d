/*
 * Turns one frame of audio data into meter values: a VU level, per-band levels with their peaks,
 * holds, averages and beat flags, and an overall level divided by a divisor that adjusts itself.
 * All of this lasts in SpectrumState between calls. Each band's gain also adjusts itself, rising
 * while the band is quiet and falling while it is loud.
 */
#include "playback/spectrum.h"

#include <cmath>
#include <limits>

namespace spirelo {

SpectrumState::SpectrumState() { InitBandGains(*this); }

SpectrumState& SpectrumInstance() {
    static auto* instance = new SpectrumState();
    return *instance;
}

void InitBandGains(SpectrumState& s) {
    // Band k starts at gain 100k + 50: slot 0 at 50, slot 3 at 350.
    for (int k = 0; k < kFftGainSlots; ++k) s.BandGain[k] = 100 * k + 50;
}

int32_t BandLevelOf(int32_t gain, float magnitude) {
    if (!std::isfinite(magnitude)) return 0;
    double v = static_cast<double>(gain) * static_cast<double>(magnitude);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    double r = std::round(v);
    // Halves round to even: a gain of 350 and a magnitude of 0.01 give 3.5, which becomes 4, while
    // 2.5 becomes 2.
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    return static_cast<int32_t>(r);
}

static int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

SpectrumOutput CalculateFFT(SpectrumState& s, const SpectrumInput& in, const SpectrumControls& c) {
    SpectrumOutput out;

    // VU from one sample of the heard audio.
    const int32_t v = in.SampleOk ? static_cast<int32_t>(in.SecondSample) / 196 : 0;
    // The VU jumps up at once to a louder sample, falls by 3 per call otherwise, and is kept
    // within 0..255.
    if (v < 0)
        s.VuLevel = 0;
    else if (v > s.VuLevel)
        s.VuLevel = v;
    else
        s.VuLevel -= 3;
    s.VuLevel = Clamp(s.VuLevel, 0, 255);
    // The slow bar shows VuSlow as it was before this call moves it by c.Mid toward the VU level.
    out.ProgressBarDown = s.VuSlow;
    if (s.VuLevel > s.VuSlow)
        s.VuSlow += c.Mid;
    else
        s.VuSlow -= c.Mid;
    out.ProgressBarMidl = s.VuLevel;

    // The bands.
    const int32_t H = kSpectrumHeight;
    for (int k = 0; k < kFftBands; ++k) {
        const float magnitude = in.Fft ? in.Fft[k] : 0.0f;
        const int32_t L = BandLevelOf(s.BandGain[k], magnitude);
        s.BandLevel[k] = L;
        // Each band's gain falls by 10 once its level reaches 14 and otherwise rises by 10, up to
        // kBandGainMax.
        s.BandGain[k] += (L >= 14) ? -10 : 10;
        if (s.BandGain[k] > kBandGainMax) s.BandGain[k] = kBandGainMax;
        const int32_t lv = L < H ? L : H;

        int32_t& peak = s.SpectrumPeak[k];
        peak = (lv >= peak) ? lv : peak - c.Decay;
        if (peak < 0) peak = 0;
        int32_t& hold = s.BandHold[k];
        hold = (lv >= hold) ? lv : hold - 1;
        peak = (lv >= peak) ? lv : peak - 3;
        if (hold < 0) hold = 0;
        if (peak < 0) peak = 0;

        int32_t& avg = s.BandAverage[k];
        avg += (avg < L) ? c.Mid : -c.Mid;
        avg = Clamp(avg, 1, 127);

        // A beat fires once for each count. With Margin 5, an average of 40 and a threshold of 20,
        // a level of 50 fires, and another beat can fire only after the level drops below 20,
        // which clears the flag and advances the count.
        if (s.BeatCount[k] != s.BeatSeen[k] && L > c.GainThreshold && L > avg + c.Margin) {
            s.BeatSeen[k] = s.BeatCount[k];
            s.BeatFlag[k] = 1;
            s.BeatPhase[k] = static_cast<uint8_t>(s.BeatPhase[k] + 1);
            if (s.BeatPhase[k] > 3) s.BeatPhase[k] = 0;
        }
        if (avg - c.Margin > L && L < c.GainThreshold) {
            s.BeatFlag[k] = 0;
            s.BeatCount[k] = static_cast<uint8_t>(s.BeatCount[k] + 1);
        }
    }

    // Overall level with its automatic divisor.
    if (s.LevelKoef < 96) s.LevelKoef = 96;
    if (s.LevelKoef > 512) s.LevelKoef = 512;
    // Only the low 16 bits are used: 32768 with a divisor of 256 gives 128. The divisor grows
    // while LevelSlow is above 128 and shrinks otherwise, which pulls the slow level toward 128.
    const int32_t lev = in.LevelOk ? static_cast<int32_t>(in.Level & 0xFFFF) / s.LevelKoef : 0;
    if (lev > s.LevelPeak) {
        s.LevelPeak += 30;
        if (lev <= s.LevelPeak) s.LevelPeak = lev;
    }
    if (s.LevelPeak > 1) --s.LevelPeak;
    if (s.LevelPeak > 1) --s.LevelPeak;
    s.LevelSlow += (s.LevelPeak > s.LevelSlow) ? 1 : -1;
    s.LevelKoef = static_cast<int16_t>(s.LevelKoef + ((s.LevelSlow > 128) ? 1 : -1));

    // Read-outs.
    out.PbGain = s.LevelPeak;
    out.PbGainPlav = s.LevelSlow;
    if (c.Agc) {
        out.SetGainThreshold = true;
        out.GainThreshold = s.LevelKoef / 10;
    }
    return out;
}

}  // namespace spirelo
