// The sound window's music player: opening the show's audio, play, stop, seeks, the volume and
// frequency bars, and the audio engine's start and end with the window.
#include "playback/ui/form_sound.h"

#include <QMetaObject>
#include <QSlider>
#include <QToolButton>

#include <filesystem>

#include "core/event_log.h"
#include "core/settings_file.h"
#include "core/show_data.h"
#include "core/text_routines.h"
#include "core/track_file.h"
#include "core/ui/form_maim.h"
#include "dmx/ui/form_usb_com.h"
#include "platform/audio.h"
#include "platform/message_service.h"
#include "playback/peak_scan.h"
#include "playback/player.h"
#include "playback/show_clock.h"
#include "playback/show_tick.h"
#include "sequencer/ui/form_sequenser.h"

using namespace spirelo;

namespace {

// This is the starting range of the frequency bar in Hz. SetFrequencyBar widens it when the opened
// audio reports a rate outside it.
inline constexpr int kFrequencyMin = 1000;
inline constexpr int kFrequencyMax = 192000;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// --- What the player does to the main window ----------------------------------------------

void PressMainButton(QToolButton* TFormMaim::*button) {
    // Takes a pointer to a button member of TFormMaim. It does nothing while the main window or
    // that button does not exist.
    if (FormMaim && FormMaim->*button) (FormMaim->*button)->setChecked(true);
}

void EnableMain(QToolButton* TFormMaim::*button, bool on) {
    if (FormMaim && FormMaim->*button) (FormMaim->*button)->setEnabled(on);
}

// The seek buttons only make sense with audio; the two mode buttons among the transport
// (pause = STOP, play = DINAM) are disabled only while an open is under way.
void SetMainSeekButtons(bool on) {
    EnableMain(&TFormMaim::SpeedButtonbegin, on);
    EnableMain(&TFormMaim::SpeedButtonForward, on);
    EnableMain(&TFormMaim::SpeedButtonPrew, on);
}

void SetMainModeTransport(bool on) {
    EnableMain(&TFormMaim::SpeedButtonModePlay, on);
    EnableMain(&TFormMaim::SpeedButtonModePause, on);
}

void SetMainPanel(int index, const QString& text) {
    if (FormMaim && FormMaim->StatusBarMain) FormMaim->StatusBarMain->setPanelText(index, text);
}

// No stacked message boxes from the timer paths: the timers go on inside a modal box.
MessageGuard& PlayerMessages() {
    // One guard serves every player message in this file and is made on first use; each message
    // call passes its box to the guard's Show.
    static MessageGuard guard;
    return guard;
}

// The sound window's side of opening the show's audio.
class SoundWindowPlayerHost : public PlayerHost {
public:
    // Holds the window pointer without owning it; each host lives on the stack for only one
    // OpenShowAudio call.
    explicit SoundWindowPlayerHost(TFormSound* f) : f_(f) {}
    void WriteLog(const std::string& who, const std::string& where, const std::string& info) override {
        spirelo::WriteLog(who, where, info);
    }
    void SetCaption(const std::string& audioFile) override {
        f_->setWindowTitle(QStringLiteral("Sound File: ") + Q(audioFile));
    }
    // While the open runs, the seek and mode buttons are off, sbNewStart is enabled, and the space
    // label and shape show. TransportNoAudio or TransportReady then turn the mode buttons back on,
    // and the seek buttons only with audio.
    void TransportOpening() override {
        SetMainSeekButtons(false);
        SetMainModeTransport(false);
        EnableMain(&TFormMaim::sbNewStart, true);
        if (f_->LabelSpace) f_->LabelSpace->show();
        if (f_->ShapeSpace) f_->ShapeSpace->show();
    }
    void TransportNoAudio() override {
        SetMainSeekButtons(false);
        SetMainModeTransport(true);
    }
    void TransportReady() override {
        if (f_->PaintBoxGraficWave) f_->PaintBoxGraficWave->setEnabled(true);
        SetMainSeekButtons(true);
        SetMainModeTransport(true);
    }
    void ErrorPop(const std::string& text) override { f_->ErrorPop(Q(text)); }
    void Message(const std::string& text) override {
        PlayerMessages().Show([&text] { Messages().message(text); });
    }
    void SetFrequencyBar(int hz) override {
        QScrollBar* bar = f_->ScrollBarFriquence;
        if (!bar) return;
        // The range is widened before setValue, which would clamp otherwise. For example, 200000
        // Hz raises the maximum from 192000 to 200000, and the value then lands as given.
        if (hz > bar->maximum()) bar->setMaximum(hz);
        if (hz < bar->minimum()) bar->setMinimum(hz);
        bar->setValue(hz);
    }
    void SetVolumeBar(int percent) override {
        if (f_->ScrollBarVolume) f_->ScrollBarVolume->setValue(percent);
    }
    void SetSongPanel(int songSteps) override {
        SetMainPanel(3, QStringLiteral("bits Song: ") + QString::number(songSteps));
    }
    void SearchAlltrack() override { f_->SearchAlltrack(); }
    int ClearDmxChoice() override {
        // Reads the control while it exists and falls back to the stored ProgramOptions[16]
        // otherwise.
        return f_->rgClearDmx ? f_->rgClearDmx->itemIndex() : ShowDataInstance().ProgramOptions[16];
    }
    void ClearAreaForNewSong() override { f_->ClearAreaForNewSong(); }
    ScanDoneCallback ScanDone() override {
        // The scan's end reaches the GUI thread, which alone touches ScanProgress. The window
        // outlives the scan: its destruction joins it first.
        TFormSound* f = f_;
        return [f] {
            // The queued call runs the lambda in f's thread on its next event-loop turn, not in
            // the thread that calls the callback.
            QMetaObject::invokeMethod(f, [] { ShowDataInstance().ScanProgress = 100; },
                                      Qt::QueuedConnection);
        };
    }

private:
    TFormSound* f_;
};

}  // namespace

// --- Creation and destruction ----------------------------------------------------------------

// Places are within the player panel above the pages (128 x 70 above its own buttons).
void TFormSound::createPlayerControls() {
    // Without a player panel, the controls go onto the window itself at the same coordinates.
    QWidget* const parent = PlayerPanel ? PlayerPanel : this;
    ScrollBarVolume = new QScrollBar(Qt::Horizontal, parent);
    ScrollBarVolume->setObjectName("ScrollBarVolume");
    // Volume is a percentage, moved in steps of 10 by page clicks.
    ScrollBarVolume->setRange(0, 100);
    ScrollBarVolume->setPageStep(10);
    ScrollBarVolume->setGeometry(0, 15, 128, 14);
    LabelVolume = new QLabel("Volume 0 %", parent);
    LabelVolume->setObjectName("LabelVolume");
    LabelVolume->setGeometry(0, 0, 82, 14);

    ScrollBarFriquence = new QScrollBar(Qt::Horizontal, parent);
    ScrollBarFriquence->setObjectName("ScrollBarFriquence");
    ScrollBarFriquence->setRange(kFrequencyMin, kFrequencyMax);
    ScrollBarFriquence->setSingleStep(100);
    ScrollBarFriquence->setPageStep(1000);
    // Set before the connect below, so ScrollBarFriquenceChange does not run for it; the label
    // text is therefore written by hand to match.
    ScrollBarFriquence->setValue(44100);
    ScrollBarFriquence->setGeometry(0, 47, 128, 14);
    LabelFriq = new QLabel("Friq 44100 Hz", parent);
    LabelFriq->setObjectName("LabelFriq");
    LabelFriq->setGeometry(0, 32, 96, 14);

    SpeedButtonMp3 = new QToolButton(parent);
    SpeedButtonMp3->setObjectName("SpeedButtonMp3");
    SpeedButtonMp3->setText("Mp3");
    SpeedButtonMp3->setToolTip("Open audio file");
    SpeedButtonMp3->setFocusPolicy(Qt::NoFocus);
    SpeedButtonMp3->setGeometry(86, 0, 42, 14);

    SpeedButtonSoundBegin = new QToolButton(parent);
    SpeedButtonSoundBegin->setObjectName("SpeedButtonSoundBegin");
    SpeedButtonSoundBegin->setText("|<");
    SpeedButtonSoundBegin->setToolTip("To begin");
    SpeedButtonSoundBegin->setFocusPolicy(Qt::NoFocus);
    SpeedButtonSoundBegin->setGeometry(100, 31, 28, 15);

    OpenDialogSound.Title = "Open audio file";
    OpenDialogSound.Filter = "Audio file|*.mp3";   // the show's audio is always its ".mp3"
    OpenDialogSound.DefaultExt = "mp3";

    connect(ScrollBarVolume, &QScrollBar::valueChanged, this, [this] { ScrollBarVolumeChange(); });
    // The value change only relabels, while the user's action also sets the playing volume. A
    // program setValue, like the one in NewAudioForShow, therefore does not reach the channel.
    connect(ScrollBarVolume, &QScrollBar::actionTriggered, this, [this] { ScrollBarVolumeScroll(); });
    // Unlike volume, frequency is applied on every value change, so SetFrequencyBar during an open
    // also sets the channel's rate.
    connect(ScrollBarFriquence, &QScrollBar::valueChanged, this, [this] { ScrollBarFriquenceChange(); });
    connect(SpeedButtonMp3, &QToolButton::clicked, this, [this] { SpeedButtonMp3Click(); });
    connect(SpeedButtonSoundBegin, &QToolButton::clicked, this, [this] { SpeedButtonSoundBeginClick(); });
}

void TFormSound::PlayerCreate() {
    ShowClock& c = ShowClockInstance();
    // Before creation sets the marker band from the track file, so its change handler runs.
    if (trckbrFFTbpm)
        connect(trckbrFFTbpm, &QSlider::valueChanged, this, &TFormSound::trckbrFFTbpmChange,
                Qt::UniqueConnection);
    // Peak arrays are sized to the waveform width only when empty, so peaks already present are
    // kept.
    if (c.PeakLeft.empty()) c.PeakLeft.resize(kWaveformWidth);
    if (c.PeakRight.empty()) c.PeakRight.resize(kWaveformWidth);
    // Each failure is reported and the window goes on being made. OtherVersion goes through the
    // message guard; InitFailed goes through ErrorPop, which adds the audio library's error code.
    switch (StartAudioEngine(c)) {
    case AudioStart::Ready:
        break;
    case AudioStart::OtherVersion:
        PlayerMessages().Show([] { Messages().error("Other vers BASS.DLL\r\nError=TFormSound.FormCreate"); });
        break;
    case AudioStart::InitFailed:
        ErrorPop("dont init audio devise");
        break;
    }
}

void TFormSound::PlayerDestroy() {
    StopAudioEngine(ShowClockInstance(), PeakScannerInstance());
}

// --- Opening the show's audio ----------------------------------------------------------------

void TFormSound::MadePlayFile() {
    SoundWindowPlayerHost host(this);
    OpenShowAudio(ShowClockInstance(), ShowDataInstance(), PeakScannerInstance(), host);
}

void TFormSound::SpeedButtonMp3Click() {
    // A false from Execute leaves everything as it was.
    if (!OpenDialogSound.Execute(this)) return;
    NewAudioForShow(OpenDialogSound.FileName);
}

void TFormSound::NewAudioForShow(const QString& fileName) {
    const std::string refusal = NewAudioRefusal(fileName.toStdString());
    // A non-empty text from NewAudioRefusal is the reason the file is refused; it is shown and
    // nothing is changed.
    if (!refusal.empty()) {
        PlayerMessages().Show([&refusal] { Messages().error(refusal); });
        return;
    }
    // The show in memory goes under the new music's name, its tracks perhaps cleared.
    if (!KeepWorkBeforeLoad(true, false, true)) return;
    ShowData& d = ShowDataInstance();
    // The project is renamed after the audio: StripExt of the chosen path with ".trk" appended.
    d.sNameFileProject = StripExt(fileName.toStdString()) + ".trk";
    // The volume is set in both the track state and the bar. The bar's setValue only relabels,
    // since the channel volume follows user actions alone.
    d.TrackEditState[3] = 50;
    ScrollBarVolume->setValue(50);
    MadePlayFile();
    // Asked after the audio is open. A Yes resets the track data before SaveTrackFile writes it,
    // so the saved file holds the cleared tracks.
    if (Messages().question(NewAudioQuestionText()) == Answer::Yes) ResetTrackData(d);
    ShowTrackEditState();
    SaveTrackFile(d);
    WriteIniSettings(d, CustomerTextsOfDmxWindow());
    // Length panel, filled from the newly opened song's step count.
    SetMainPanel(2, QStringLiteral("Leng: ") + Q(timeTostr(ShowClockInstance().SongSteps)));
    if (FormSequenser) FormSequenser->update();
    ClearDmxBuffers(d);
    SearchAlltrack();
    if (FormMaim) FormMaim->SetTrackCaption(Q(d.sNameFileProject));
}

// --- Transport ---------------------------------------------------------------------------------

void TFormSound::SoundPlay() {
    // The main window's Dance mode button is pressed only when PlayerPlay reports success;
    // SoundStop does the same with the Pause button.
    if (PlayerPlay(ShowClockInstance())) PressMainButton(&TFormMaim::SpeedButtonModeDance);
}

void TFormSound::SoundStop() {
    if (PlayerStop(ShowClockInstance())) PressMainButton(&TFormMaim::SpeedButtonModePause);
}

void TFormSound::SoundBeginSet() { PlayerBeginSet(ShowClockInstance()); }

void TFormSound::SoundToBegin() { PlayerToBegin(ShowClockInstance()); }

void TFormSound::SpeedButtonSoundBeginClick() { SoundToBegin(); }

void TFormSound::NewStartCopy() {
    // Plays only when the seek to the new start succeeded.
    if (PlayerSeekNewStart(ShowClockInstance())) SoundPlay();
}

void TFormSound::ErrorPop(const QString& Text) {
    // The text is combined with the audio library's last error code, read at this moment.
    const std::string text = ErrorPopText(Text.toStdString(), BASS_ErrorGetCode());
    PlayerMessages().Show([&text] { Messages().message(text); });
}

// --- Volume and frequency ----------------------------------------------------------------------

void TFormSound::ScrollBarVolumeChange() {
    LabelVolume->setText(QStringLiteral("Volume ") + QString::number(ScrollBarVolume->value()) +
                         QStringLiteral(" %"));
}

void TFormSound::ScrollBarVolumeScroll() {
    // During actionTriggered, sliderPosition already holds the new position. The value goes into
    // TrackEditState[3] and is passed on to SetShowVolume.
    const int v = ScrollBarVolume->sliderPosition();
    ShowDataInstance().TrackEditState[3] = v;
    SetShowVolume(ShowClockInstance(), v);
}

void TFormSound::ScrollBarFriquenceChange() {
    const int hz = ScrollBarFriquence->value();
    LabelFriq->setText(QStringLiteral("Friq ") + QString::number(hz) + QStringLiteral(" Hz"));
    SetShowFrequency(ShowClockInstance(), hz);
}

