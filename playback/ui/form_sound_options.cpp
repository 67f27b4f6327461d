// The Option page: each control copies its value into its option slot; the save commands of
// the window, the volume autosave and the status-bar messages.
#include "playback/ui/form_sound.h"

#include "common/file_io.h"
#include "common/ui/qt_helpers.h"
#include "core/seq_file.h"
#include "core/settings_file.h"
#include "core/show_data.h"
#include "core/track_file.h"
#include "dmx/ui/form_usb_com.h"
#include "playback/play_lists.h"
#include "playback/project_save.h"
#include "sequencer/ui/form_sequenser.h"

#include <QSignalBlocker>

using namespace spirelo;

namespace {

// Converts a std::string to a QString through fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Stores 1 when the box is checked and 0 when it is not. ReturnOptionData reads the same slot back
// with != 0, so any nonzero stored value shows as checked.
void SetFlag(const QCheckBox* box, int index) { ShowDataInstance().ProgramFlags[index] = box->isChecked() ? 1 : 0; }

}  // namespace

// ---- Option controls ------------------------------------------------------------------------

void TFormSound::RadioGroupStartPlayListClick() { ShowDataInstance().ProgramOptions[10] = RadioGroupStartPlayList->itemIndex(); }
// Each radio-group handler here stores the group's selected index unchanged into its own
// ProgramOptions slot (10, 11, 16, 5). ReturnOptionData puts the same slots back.
void TFormSound::RadioButtonClickModeClick() { ShowDataInstance().ProgramOptions[11] = RadioButtonClickMode->itemIndex(); }
void TFormSound::rgClearDmxClick() { ShowDataInstance().ProgramOptions[16] = rgClearDmx->itemIndex(); }
void TFormSound::RadioGroupRecQuitClick() { ShowDataInstance().ProgramOptions[5] = RadioGroupRecQuit->itemIndex(); }

// Only relabels: a value of 7 gives "Sense 7". The slot is written by the scroll handler, so a
// value set by the program changes the text but not ProgramOptions[1].
void TFormSound::ScrollBarWheelSensorChange() {
    lblWheelSensor->setText(QString("Sense %1").arg(ScrollBarWheelSensor->value()));
}

// Runs on actionTriggered, which Qt emits before the action reaches value(). sliderPosition()
// already holds the new position, so it is read instead of value().
void TFormSound::ScrollBarWheelSensorScroll() {
    ShowDataInstance().ProgramOptions[1] = ScrollBarWheelSensor->sliderPosition();
}

// Flag slots 3, 1, 2, 4 and 9 are the same ones ReturnOptionData reads back.
void TFormSound::CheckBoxWheelDirectClick() { SetFlag(CheckBoxWheelDirect, 3); }
void TFormSound::CheckBoxFormSoundClick() { SetFlag(CheckBoxFormSound, 1); }
void TFormSound::CheckBoxFormSequenserClick() { SetFlag(CheckBoxFormSequenser, 2); }
void TFormSound::CheckBoxFormButtonsClick() { SetFlag(CheckBoxFormButtons, 4); }
void TFormSound::chkVolumeClick() { SetFlag(chkVolume, 9); }

// Runs on every value change, from the user or from setValue. A value of 70 writes 70 into
// ProgramOptions[12] and relabels the box with MainMusicVolumeCaption(70).
void TFormSound::ScrollBarVolmusicMainChange() {
    const int v = ScrollBarVolmusicMain->value();
    ShowDataInstance().ProgramOptions[12] = v;
    CheckBoxVolmusicMain->setText(Q(MainMusicVolumeCaption(v)));
}

void TFormSound::ScrollBarVolumNewChange() {
    const int v = ScrollBarVolumNew->value();
    ShowDataInstance().ProgramOptions[14] = v;
    CheckBoxVolumNew->setText(Q(NewFountainVolumeCaption(v)));
}

// Only the label follows the bar; the show tick reads ScrollBarTaprSpring->value() itself each
// time it runs.
void TFormSound::ScrollBarTaprSpringChange() { LabelTimeSpring->setText(QString::number(ScrollBarTaprSpring->value())); }
// Maps the bar onto window opacity from 0 to 1: 255 gives fully opaque, 128 about 0.5.
void TFormSound::ScrollBarAlphaChange() { setWindowOpacity(ScrollBarAlpha->value() / 255.0); }
void TFormSound::trckbrGainChange() { ShowDataInstance().TrackEditState[11] = trckbrGain->value(); }

// The lamp shape beside each of these three buttons takes one colour while its button is checked
// and the other while it is not.
void TFormSound::SpeedButtonAGCClick() { shpAGC->setBrushColor(SpeedButtonAGC->isChecked() ? 0x0000FF : 0x808080); }
void TFormSound::SpeedButtonATCClick() { shpATC->setBrushColor(SpeedButtonATC->isChecked() ? 0x0000FF : 0x808080); }
void TFormSound::SpeedButtonABCClick() { shpABC->setBrushColor(SpeedButtonABC->isChecked() ? 0x0000FF : 0x808080); }

// Puts the option records into the Option and Schedule pages, after creation and after a load
// of a file that holds them.
void TFormSound::ReturnOptionData() {
    const ShowData& d = ShowDataInstance();
    RadioGroupStartPlayList->setItemIndex(d.ProgramOptions[10]);
    RadioButtonClickMode->setItemIndex(d.ProgramOptions[11]);
    rgClearDmx->setItemIndex(d.ProgramOptions[16]);
    // A stored 3 selects item 2, while 0, 1 and 2 select their own item; TimerWindowTimer maps it
    // the same way.
    RadioGroupCoda->setItemIndex(d.ProgramOptions[3] == 3 ? 2 : d.ProgramOptions[3]);
    RadioGroupRecQuit->setItemIndex(d.ProgramOptions[5]);
    ScrollBarWheelSensor->setValue(d.ProgramOptions[1]);
    // Called by hand because setValue emits valueChanged only when the value differs, and the
    // label must show the loaded value also when it equals the bar's current one.
    ScrollBarWheelSensorChange();
    CheckBoxWheelDirect->setChecked(d.ProgramFlags[3] != 0);
    CheckBoxFormSound->setChecked(d.ProgramFlags[1] != 0);
    CheckBoxFormSequenser->setChecked(d.ProgramFlags[2] != 0);
    CheckBoxFormButtons->setChecked(d.ProgramFlags[4] != 0);
    chkVolume->setChecked(d.ProgramFlags[9] != 0);
    // A stored value outside a bar's range shows clamped; the slot keeps what was stored.
    const int32_t main = d.ProgramOptions[12], fresh = d.ProgramOptions[14];
    ScrollBarVolmusicMain->setValue(main);
    ScrollBarVolumNew->setValue(fresh);
    // setValue fires the volume handlers, which write the bar's clamped value into slots 12 and
    // 14. The stored values were read into locals first, because d refers to those same slots.
    // With a stored 150 on a bar whose maximum is 100, the bar shows 100 and the slot keeps 150.
    ShowDataInstance().ProgramOptions[12] = main;
    ShowDataInstance().ProgramOptions[14] = fresh;
    ScrollBarVolumMusic->setValue(d.ProgramOptions[15]);
    SetScheduleOnBox(d.ProgramFlags[10] != 0);
    CheckBoxSpotJobAlwaus->setChecked(d.ProgramFlags[11] != 0);
    RadioGroupRadioButton->setItemIndex(d.ProgramOptions[31]);
    ReturnTimeData();
}

// ---- Saves and messages -------------------------------------------------------------------

namespace {

// Bundles the callbacks the project-save routines call back into. Each callback fetches
// ShowDataInstance() when it runs, and the status and caption callbacks hold the window pointer w.
ProjectSaveHost SaveHost(TFormSound* w) {
    ProjectSaveHost h;
    h.fileExists = [](const std::string& p) { return FileExists(p); };
    h.saveTrack = [] { return bool(SaveTrackFile(ShowDataInstance())); };
    h.saveSeq = [] { return bool(SaveSeqFile(ShowDataInstance())); };
    h.saveNotes = [] {
        // Without a sequencer window there are no notes to write, and this step counts as done.
        if (!FormSequenser) return true;
        return FormSequenser->SaveMemoToNotesFile();
    };
    h.writeIni = [] { return bool(WriteIniSettings(ShowDataInstance(), CustomerTextsOfDmxWindow())); };
    h.status = [w](const std::string& t) { w->StatuBarString(Q(t)); };
    h.musicCaption = [w](const std::string& t) { w->GroupBoxMUsicList->setTitle(Q(t)); };
    return h;
}

// Points at the three name fields of the shared show data, so the save routines read whatever
// names are current when they run.
ProjectFiles Files() {
    const ShowData& d = ShowDataInstance();
    return {&d.sNameFileSeq, &d.sNameFileProject, &d.MusicListFileName};
}

}  // namespace

void TFormSound::SpeedButtonSaveSequensClick() { SaveSequencerSide(Files(), SaveHost(this)); }

void TFormSound::SpeedButtonSaveFileTrackClick() { SaveWholeProject(Files(), SaveHost(this)); }

void TFormSound::TimerRecFileSequenserTimer() {
    // Disabled first, so one arming by a volume-bar move gives exactly one autosave; the next move
    // by the user arms it again.
    SetTimerEnabled(TimerRecFileSequenser, false);
    AutoSaveSequencer(Files(), SaveHost(this));
}

// Panel 5 holds the messages; TimerStatusBarTimer blanks it once holdMs milliseconds have passed.
void TFormSound::StatuBarString(const QString& Text, int holdMs) {
    StatusBar->setPanelText(5, Text);
    // Each message stays its full time, also when it follows another one.
    TimerStatusBar->setInterval(holdMs);
    // The interval is set before the restart, so a 3000 ms message that follows a 1000 ms one gets
    // its own 3000 ms.
    SetTimerEnabled(TimerStatusBar, false);
    SetTimerEnabled(TimerStatusBar, true);
}

void TFormSound::TimerStatusBarTimer() {
    StatusBar->setPanelText(5, " ");
    SetTimerEnabled(TimerStatusBar, false);
}

void TFormSound::connectOptionHandlers() {
    // The last panel reaches to the bar's right edge, so a save message shows its whole path.
    if (QLabel* messages = StatusBar->panel(5)) {
        // Taken out and added back with stretch factor 1, so this panel gets the bar's spare
        // width. The minimum keeps it at 50 pixels when the bar is narrow.
        StatusBar->removeWidget(messages);
        messages->setMinimumWidth(50);
        messages->setMaximumWidth(QWIDGETSIZE_MAX);
        StatusBar->addWidget(messages, 1);
        messages->show();
    }
    connect(RadioGroupStartPlayList, &SoundRadioGroup::clicked, this, &TFormSound::RadioGroupStartPlayListClick);
    connect(RadioButtonClickMode, &SoundRadioGroup::clicked, this, &TFormSound::RadioButtonClickModeClick);
    connect(rgClearDmx, &SoundRadioGroup::clicked, this, &TFormSound::rgClearDmxClick);
    connect(RadioGroupRecQuit, &SoundRadioGroup::clicked, this, &TFormSound::RadioGroupRecQuitClick);
    connect(ScrollBarWheelSensor, &QScrollBar::valueChanged, this, [this] { ScrollBarWheelSensorChange(); });
    connect(ScrollBarWheelSensor, &QScrollBar::actionTriggered, this, [this] { ScrollBarWheelSensorScroll(); });
    connect(CheckBoxWheelDirect, &QCheckBox::clicked, this, &TFormSound::CheckBoxWheelDirectClick);
    connect(CheckBoxFormSound, &QCheckBox::clicked, this, &TFormSound::CheckBoxFormSoundClick);
    connect(CheckBoxFormSequenser, &QCheckBox::clicked, this, &TFormSound::CheckBoxFormSequenserClick);
    connect(CheckBoxFormButtons, &QCheckBox::clicked, this, &TFormSound::CheckBoxFormButtonsClick);
    connect(chkVolume, &QCheckBox::clicked, this, &TFormSound::chkVolumeClick);
    connect(ScrollBarVolmusicMain, &QScrollBar::valueChanged, this, [this] { ScrollBarVolmusicMainChange(); });
    connect(ScrollBarVolumNew, &QScrollBar::valueChanged, this, [this] { ScrollBarVolumNewChange(); });
    // Only a move by the user arms the autosave, never a fill by the program.
    for (QScrollBar* bar : {ScrollBarVolmusicMain, ScrollBarVolumNew})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { SetTimerEnabled(TimerRecFileSequenser, true); });
    connect(ScrollBarTaprSpring, &QScrollBar::valueChanged, this, [this] { ScrollBarTaprSpringChange(); });
    connect(ScrollBarAlpha, &QScrollBar::valueChanged, this, [this] { ScrollBarAlphaChange(); });
    connect(trckbrGain, &QSlider::valueChanged, this, [this] { trckbrGainChange(); });
    connect(SpeedButtonAGC, &QToolButton::clicked, this, &TFormSound::SpeedButtonAGCClick);
    connect(SpeedButtonATC, &QToolButton::clicked, this, &TFormSound::SpeedButtonATCClick);
    connect(SpeedButtonABC, &QToolButton::clicked, this, &TFormSound::SpeedButtonABCClick);
    for (QToolButton* b : {SpeedButtonSaveSequens, SpeedButtonSaveSequen, SpeedButtonSaveSeqOption, SpeedButtonSaveSeqMus})
        connect(b, &QToolButton::clicked, this, &TFormSound::SpeedButtonSaveSequensClick);
    connect(SpeedButtonSaveFileTrack, &QToolButton::clicked, this, &TFormSound::SpeedButtonSaveFileTrackClick);
    connect(TimerRecFileSequenser, &QTimer::timeout, this, &TFormSound::TimerRecFileSequenserTimer);
    connect(TimerStatusBar, &QTimer::timeout, this, &TFormSound::TimerStatusBarTimer);
}
