// What a show does on its own while it plays, and what the operator does only to look at it,
// is no edit: both show files still count as saved, so no copy is made of them at the next load.
#include "core/seq_file.h"
#include "core/track_file.h"
#include "playback/live_keys.h"
#include "playback/modes.h"
#include "playback/show_tick.h"
#include "playback/track_edit.h"
#include "sequencer/sequencer_store.h"

#include <gtest/gtest.h>

#include <memory>

using namespace spirelo;

namespace {

struct QuietTickHost : ShowTickHost {
    uint64_t position = 0;
    bool AudioOpen() override { return true; }
    uint32_t ChannelPosition() override { return uint32_t(position); }
    void SetChannelPosition(uint64_t b) override { position = b; }
    void ChannelPlay(bool) override {}
    void SetChannelVolume(float) override {}
    void SoundStop() override {}
    void ClearShowListSelection() override {}
    void PlayListBoxCurrent() override {}
    void setNextFile() override {}
    void ClearAreaForNewSong() override {}
    void RecordingPassEnded(int) override {}
    void CalculateFFT() override {}
    void Redraw(int) override {}
    void ShowRealTime(int) override {}
};

struct QuietModeHost : ModeHost {
    void SoundPlay() override {}
    void SoundStop() override {}
    void PressModeButton(int) override {}
    void MediaPlayerStopIfPlaying() override {}
    void SetShowVolume(int) override {}
    void SetVolumeBar(int) override {}
    void SetWaveVolume(int) override {}
    int MusicSelectedIndex() override { return 2; }
    void StartMusicEntry() override {}
};

class WorkUnchanged : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShowData(*d);
        // Track 0 plays sequencer 3 from step 20 and sets scenes on it later; the sequencer
        // drives channels 1..4 and stops itself at its step 40.
        for (int ch = 0; ch < 4; ++ch) d->SequencerChannelMask[3][ch] = 1;
        d->SequencerStepData[3][10][0] = 200;
        d->SequencerStepWords[3][40] = kWordStop;
        put(20, kCmdSeqPlay, 10, 255);
        for (int step = 300; step < 1200; step += 100) put(step, kCmdSetScene, 10, 128);
        put(700, kCmdSeqPlay, 0, 255);
        // The schedule is on and its first slot switches to MUSIC at 21:00, in the minute played.
        d->ProgramFlags[10] = 1;
        d->ScheduleHour[1] = 21;
        d->ScheduleMinute[1] = 0;
        d->ScheduleMode[1] = kModeMusic;
        // Stored values the program replaces when it first uses them: a key kit beyond the
        // last and a wheel divisor of 0.
        d->TrackEditState[9] = 12;
        d->ProgramOptions[1] = 0;
        NoteTrackSaved(*d);
        NoteSeqSaved(*d);
    }
    void put(int step, int cmd, int scene, int level) {
        d->TrackSeq[0][step] = 3;
        d->TrackScene[0][step] = uint8_t(scene);
        d->TrackLevel[0][step] = uint8_t(level);
        d->TrackCommand[0][step] = uint8_t(cmd);
    }

    std::unique_ptr<ShowData> d = MakeShowData();
};

// One minute at 10 ms ticks, the sequencer timers at their intervals and the mode timer every
// second across 21:00, as the windows run them.
TEST_F(WorkUnchanged, AMinuteOfPlayAndOfTheModeTimer) {
    ShowClock clk;
    clk.BytesPerStep = 8820;   // 44.1 kHz 16-bit stereo: 20 steps a second
    clk.BytesPerPixel = 8820 * 1200 / 970;
    clk.SongSteps = 1200;
    clk.SoundChannel = 1;
    clk.SelectionStartPixel = clk.SelectionEndPixel = kNoRestartMark;
    ShowTickState st;
    st.FirstTickFlag = 0;
    for (int t = 1; t <= kTracks; ++t) st.TrackOn[t] = 1;
    ShowTickControls c;
    QuietTickHost host;
    ModeState m;
    QuietModeHost modeHost;
    int timerLeft[kSequencers] = {};
    bool played = false, musicSet = false;

    for (int tick = 0; tick < 6000; ++tick) {
        host.position = uint64_t(tick) * 1764 + 100;
        RunShowTick(*d, clk, st, c, host);
        for (int s = 0; s < kSequencers; ++s) {
            if (d->SequencerRunState[s] != kRunPlay) continue;
            played = true;
            if ((timerLeft[s] -= 10) > 0) continue;
            const ExpiryResult r = SequencerExpiry(*d, s, kStartInterval);
            timerLeft[s] = r.interval;
        }
        if (tick % 100 == 0) {
            const int second = 30 + tick / 100;
            const ScheduleInputs in{20 + second / 60, second / 60 == 0 ? 59 : 0, second % 60, true};
            const ScheduleResult r = ApplySchedule(*d, m, in);
            if (r.newMode >= 0) {
                SetJobingMode(*d, m, modeHost);
                musicSet = true;
            }
        }
        // The key panel and the sound window read the kit and the record track as they draw.
        CurrentKit(*d);
        RecordTrack(*d);
    }
    ASSERT_TRUE(played);
    ASSERT_TRUE(musicSet);
    ASSERT_EQ(d->ScheduleHour[0], 21);
    EXPECT_FALSE(TrackChangedSinceSaved(*d));
    EXPECT_FALSE(SeqChangedSinceSaved(*d));
}

// Scrolling the grids by the wheel and the DMX read-out, and choosing another record track,
// which the three track views follow.
TEST_F(WorkUnchanged, AScrollAndAViewChange) {
    d->SequencerViewPositions[5] += WheelSteps(*d, 240);
    d->SequencerViewPositions[64 + 5] = 30;
    d->TrackEditState[5] = 7;
    FollowRecordTrack(*d, RecordTrack(*d));
    d->ProgramOptions[21] = 100;   // the DMX read-out's first row
    d->ProgramOptions[22] = 1;     // its page
    EXPECT_FALSE(TrackChangedSinceSaved(*d));
    EXPECT_FALSE(SeqChangedSinceSaved(*d));
}

}  // namespace
