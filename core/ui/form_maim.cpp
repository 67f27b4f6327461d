/*
 * The main strip window: a tool bar and a status bar docked across the top of the screen, which
 * open and save the track project, bring the other windows forward, set the fountain mode and move
 * the playback mark. The constructor builds the controls and connects each button to its handler.
 * FormCreate, which the constructor does not call, resets the shared ShowData, fills it from the
 * settings, sequencer and track files and marks the instance running. Most handlers write into the
 * ShowData and ShowClock singletons and call FormSound only after checking it for null. FormClose
 * keeps work and writes settings, and FormDestroy, guarded to run once, ends an open live-data
 * mapping and marks the instance ended.
 */
#include "core/ui/form_maim.h"

#include "common/ui/key_codes.h"
#include "common/ui/text_fit.h"
#include "common/ui/window_placement.h"
#include "core/instance_guard.h"
#include "core/seq_file.h"
#include "core/settings_file.h"
#include "core/show_data.h"
#include "core/text_routines.h"
#include "core/track_file.h"
#include "core/ui/form_about.h"
#include "dmx/live_data_writer.h"
#include "dmx/ui/form_usb_com.h"
#include "dmx/ui/form_visual.h"
#include "platform/message_service.h"
#include "platform/program_paths.h"
#include "playback/show_clock.h"
#include "playback/ui/form_button.h"
#include "playback/ui/form_sound.h"
#include "sequencer/ui/form_sequenser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// The global main window. TFormUSB_COM::changeModeByHand checks it for null and routes mode
// changes through it when it is set.
TFormMaim* FormMaim = nullptr;

namespace {
// Tool bar (30) and status bar (23); the window manager's title bar and border make up the
// rest of the original's 84 pixels.
constexpr int kClientHeight = spirelo::kToolBarClientHeight;
}  // namespace

using spirelo::ShowDataInstance;
using spirelo::ShowClockInstance;

namespace {

// A small glyph for the buttons the style has no icon for: a coloured tile with a letter.
QIcon LetterIcon(const QString& text, QColor colour) {
    // 18 by 18 pixels, the same as the icon size given to the tool bar, so the tile is drawn
    // without scaling.
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(150));
    // The half-pixel offset puts the one-pixel outline on pixel centres, so under antialiasing it
    // stays sharp inside the 18-pixel tile.
    p.drawRoundedRect(QRectF(0.5, 0.5, 17, 17), 3, 3);
    QFont f = p.font();
    f.setBold(true);
    // Two-character captions such as "|<" and ">|" get 8 pixels so that both characters fit the
    // tile, and single letters get 12.
    f.setPixelSize(text.size() > 1 ? 8 : 12);
    p.setFont(f);
    // Picks the text colour by lightness for contrast. For example, yellow (230,200,60) has
    // lightness (230+60)/2 = 145, which is above 140, so its text is black; steel blue
    // (70,130,180) has (180+70)/2 = 125, so its text is white.
    p.setPen(colour.lightness() > 140 ? Qt::black : Qt::white);
    p.drawText(QRect(0, 0, 18, 18), Qt::AlignCenter, text);
    return QIcon(pm);
}

void ShowWindow(QWidget* w) { spirelo::BringBack(w); }

}  // namespace

// Texts are fitted after createControls, so every child widget already exists when FitTexts runs.
TFormMaim::TFormMaim(QWidget* parent) : QWidget(parent) {
    createControls();
    spirelo::FitTexts(this);
}

// FormDestroy keeps a destroyed_ flag, so reaching it here after an earlier explicit call does
// nothing a second time.
TFormMaim::~TFormMaim() {
    FormDestroy();
}

void TFormMaim::createControls() {
    setWindowTitle(QStringLiteral("Файл: "));
    // The rest of the window goes through these two pointers, which point at the member dialogs.
    OpenDialogTrack = &openDialog_;
    SaveDialogTrack = &saveDialog_;
    openDialog_.Filter = QStringLiteral("Файлы Spirelo|*.trk");
    openDialog_.Title = QStringLiteral("Открыть файлы Plotvane");
    openDialog_.DefaultExt = QStringLiteral("*.trk");
    saveDialog_.Filter = QStringLiteral("Файлы проекта|*.trk");
    saveDialog_.Title = QStringLiteral("Cохранить файлы Plotvane");
    saveDialog_.DefaultExt = QStringLiteral("*.trk");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(this);
    ToolBar->setFixedHeight(30);
    ToolBar->setIconSize(QSize(18, 18));
    ToolBar->setFocusPolicy(Qt::NoFocus);
    ToolBar->setMovable(false);
    layout->addWidget(ToolBar);

    StatusBarMain = new spirelo::StatusPanels({100, 100, 100, 100, 100, 50}, 4, this);
    StatusBarMain->setFixedHeight(23);
    layout->addWidget(StatusBarMain);
    // The stretch takes any extra height, so the tool bar and status bar stay at the top.
    layout->addStretch(1);

    QStyle* st = style();
    // Makes each tool button a child of the tool bar and appends it, so the order of the calls
    // below is the order on screen. The member pointer is assigned through the reference. Only the
    // mode buttons pass checkable = true.
    auto button = [&](QToolButton*& b, const QString& hint, const QIcon& icon, bool checkable = false) {
        b = new QToolButton(ToolBar);
        b->setToolTip(hint);
        b->setIcon(icon);
        b->setFixedSize(23, 23);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCheckable(checkable);
        ToolBar->addWidget(b);
        return b;
    };

    button(SpeedButtonOpenProject, "Open track and sound", st->standardIcon(QStyle::SP_DialogOpenButton));
    button(SpeedButtonSaveFile, "Save All Project", st->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButtonSaveFile->setEnabled(false);
    ToolBar->addSeparator();
    button(SpeedButtonAbout, "About", st->standardIcon(QStyle::SP_MessageBoxInformation));
    ToolBar->addSeparator();
    button(SpeedButtonWindowSound, "Wiev Sound form", st->standardIcon(QStyle::SP_MediaVolume));
    button(SpeedButtonWindowSequenser, "Wiev Sequenser form", LetterIcon("S", QColor(70, 130, 180)));
    button(SpeedButtonWindowDMX_COM, "Wiev Scroll form", LetterIcon("U", QColor(60, 150, 60)));
    button(SpeedButtonFormTest, "Wiev DMX visual form ", LetterIcon("V", QColor(150, 90, 170)));
    // Hidden in the window's description; nothing shows it.
    QAction* formButtonAction = nullptr;
    button(SpeedButtonFormButton, "Wiev button form ", LetterIcon("B", QColor(200, 140, 40)));
    // addWidget wraps the button in a QAction. The tool bar shows or hides its widgets through
    // these actions, so the last action is hidden rather than the button itself.
    formButtonAction = ToolBar->actions().last();
    formButtonAction->setVisible(false);
    ToolBar->addSeparator();
    button(sbNewBegTo0, "Set mark to start", LetterIcon("|<", QColor(230, 200, 60)));
    button(sbNewStart, "Play line start", LetterIcon(">|", QColor(230, 200, 60)));
    sbNewStart->setEnabled(false);
    button(SpeedButtonDelNewStart, "Delete line start", LetterIcon("X", QColor(230, 200, 60)));
    ToolBar->addSeparator();
    button(SpeedButtonbegin, "Play from Start", st->standardIcon(QStyle::SP_MediaSkipBackward));
    button(SpeedButtonPrew, "Set seek Back", st->standardIcon(QStyle::SP_MediaSeekBackward));
    button(SpeedButtonForward, "Set seek forward", st->standardIcon(QStyle::SP_MediaSeekForward));
    ToolBar->addSeparator();
    button(SpeedButtonModeAllOFF, "Mode OFF fountain (All DMX=0)", LetterIcon("0", QColor(90, 90, 90)), true);
    button(SpeedButtonModeStatick, "Mode Manual Control", LetterIcon("M", QColor(70, 110, 200)), true);
    button(SpeedButtonModePause, "Mode Stop Fountain", st->standardIcon(QStyle::SP_MediaPause), true);
    button(SpeedButtonModePlay, "Mode Dynamic Fountain", LetterIcon("D", QColor(40, 170, 170)), true);
    button(SpeedButtonModeDance, "Mode Dance Fountain", st->standardIcon(QStyle::SP_MediaPlay), true);
    button(SpeedButtonModeMusic, "Mode Music from Shedule and  Dynamic Fountain",
           LetterIcon("♪", QColor(200, 80, 120)), true);
    // The music mode button is hidden the same way. It still joins ModeGroup below, and its click
    // handler is still connected.
    ToolBar->actions().last()->setVisible(false);
    ToolBar->addSeparator();
    button(SpeedButtonShedule, "Shedule is Turn ON", LetterIcon("T", QColor(200, 60, 60)));

    // In an exclusive group, checking one mode button unchecks the others, so the checked button
    // always shows one mode.
    ModeGroup = new QButtonGroup(this);
    ModeGroup->setExclusive(true);
    for (QToolButton* b : {SpeedButtonModeAllOFF, SpeedButtonModeStatick, SpeedButtonModePause,
                           SpeedButtonModePlay, SpeedButtonModeDance, SpeedButtonModeMusic})
        ModeGroup->addButton(b);
    // Dance is checked to match AquelMode = 4, which FormCreate sets. setChecked emits no clicked
    // signal, so no mode handler runs here.
    SpeedButtonModeDance->setChecked(true);

    // Single fixed border, docked across the top of the desktop: tool bar and status bar only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedHeight(kClientHeight);
    dockOnScreen();

    // Key preview: none of the window's controls takes the focus, so every key reaches the
    // window itself.
    setFocusPolicy(Qt::StrongFocus);

    // Each connection has this window as its context, so it is dropped when the window is
    // destroyed.
    connect(SpeedButtonOpenProject, &QToolButton::clicked, this, [this] { SpeedButtonOpenProjectClick(); });
    connect(SpeedButtonSaveFile, &QToolButton::clicked, this, [this] { SpeedButtonSaveFileClick(); });
    connect(SpeedButtonAbout, &QToolButton::clicked, this, [this] { SpeedButtonAboutClick(); });
    connect(SpeedButtonWindowSound, &QToolButton::clicked, this, [this] { SpeedButtonWindowSoundClick(); });
    connect(SpeedButtonWindowSequenser, &QToolButton::clicked, this, [this] { SpeedButtonWindowSequenserClick(); });
    // The USB/DMX window button goes through DiagramItemClick, which brings forward FormUSB_COM.
    connect(SpeedButtonWindowDMX_COM, &QToolButton::clicked, this, [this] { DiagramItemClick(); });
    connect(SpeedButtonFormTest, &QToolButton::clicked, this, [this] { SpeedButtonFormTestClick(); });
    connect(SpeedButtonFormButton, &QToolButton::clicked, this, [this] { SpeedButtonFormButtonClick(); });
    connect(sbNewBegTo0, &QToolButton::clicked, this, [this] { sbNewBegTo0Click(); });
    connect(sbNewStart, &QToolButton::clicked, this, [this] { sbNewStartClick(); });
    connect(SpeedButtonDelNewStart, &QToolButton::clicked, this, [this] { SpeedButtonDelNewStartClick(); });
    connect(SpeedButtonbegin, &QToolButton::clicked, this, [this] { SpeedButtonbeginClick(); });
    connect(SpeedButtonPrew, &QToolButton::clicked, this, [this] { SpeedButtonPrewClick(); });
    connect(SpeedButtonForward, &QToolButton::clicked, this, [this] { SpeedButtonForwardClick(); });
    connect(SpeedButtonModeAllOFF, &QToolButton::clicked, this, [this] { SpeedButtonModeAllOFFClick(); });
    connect(SpeedButtonModeStatick, &QToolButton::clicked, this, [this] { SpeedButtonModeStatickClick(); });
    connect(SpeedButtonModePause, &QToolButton::clicked, this, [this] { SpeedButtonModePauseClick(); });
    connect(SpeedButtonModePlay, &QToolButton::clicked, this, [this] { SpeedButtonModePlayClick(); });
    connect(SpeedButtonModeDance, &QToolButton::clicked, this, [this] { SpeedButtonModeDanceClick(); });
    connect(SpeedButtonModeMusic, &QToolButton::clicked, this, [this] { SpeedButtonModeMusicClick(); });
    connect(SpeedButtonShedule, &QToolButton::clicked, this, [this] { SpeedButtonSheduleClick(); });
}

// The frame, title bar and close box included, across the top of the screen; once the window
// manager has drawn the frame, the client is narrowed by its borders.
void TFormMaim::dockOnScreen() {
    // Computes the frame from the current frame margins and the available desktop area, then
    // applies it. The same lambda is used for both placements below.
    auto dock = [this] {
        const spirelo::FrameMargins m = spirelo::MarginsOf(this);
        spirelo::ApplyFrame(this, spirelo::ToolBarFrame(spirelo::AvailableArea(this), m), m, true);
    };
    dock();
    // The first call places the window with the margins known now. WhenFramed runs the lambda
    // again later, which the comment above ties to the window manager drawing the frame.
    spirelo::WhenFramed(this, dock);
}

void TFormMaim::SetTrackCaption(const QString& name) {
    setWindowTitle(QStringLiteral("File track: ") + name);
}

// --- Creation and end ----------------------------------------------------------------------

void TFormMaim::FormCreate() {
    auto& d = ShowDataInstance();
    // The guard has let this start through (ProgramMain refuses earlier): mark it running.
    spirelo::InstanceGuardInstance().markRunning();
    // Marks the live data as not open. FormDestroy and FileMappingEnd act only when this flag is
    // 1.
    d.MappingOpenFlag = 0;
    d.ScanProgress = 100;
    // 84 pixels with the frame: the client holds just the tool bar and the status bar.
    setFixedHeight(kClientHeight);
    // The reset comes before the settings are read, so it does not wipe the values read from the
    // file.
    spirelo::ResetShowData(d);
    spirelo::ReadIniSettings(d);
    {
        const std::string program = spirelo::ProgramFile();
        const size_t slash = program.rfind('/');
        // Keeps the program's folder with its trailing slash. For example, "/usr/bin/spirelo" has
        // its last '/' at index 8, so the result is "/usr/bin/". A path with no slash gives "./".
        d.ProgramFolder = slash == std::string::npos ? std::string("./") : program.substr(0, slash + 1);
    }
    // The sequencer file before the track file.
    spirelo::ClearDmxBuffers(d);
    const spirelo::FileLoad seq = spirelo::OpenSeqFile(d);
    // Only a Loaded or OldLayout result counts as read. Any other result leaves SoundPlaceRead
    // false.
    d.SoundPlaceRead = seq == spirelo::FileLoad::Loaded || seq == spirelo::FileLoad::OldLayout;
    spirelo::OpenTrackFile(d);
    const QString name = QString::fromStdString(d.sNameFileProject);
    // Both dialogs start at the loaded project's name, so the first open or save offers it.
    OpenDialogTrack->FileName = name;
    SaveDialogTrack->FileName = name;
    SetTrackCaption(name);
    // Save is disabled at construction and enabled only once a project name exists, here or after
    // an open.
    SpeedButtonSaveFile->setEnabled(true);
    // Matches SpeedButtonModeDance, down from the start.
    d.AquelMode = 4;
}

void TFormMaim::FormClose() {
    // Every end comes here (the window, a stop signal, the display gone): changed work is
    // kept in copies before the program goes, so the next start names them.
    if (FormSound) FormSound->KeepWorkAtEnd();
    // The settings are written together with the customer texts of the DMX window.
    // CustomerTextsOfDmxWindow returns empty defaults when that window does not exist.
    spirelo::WriteIniSettings(ShowDataInstance(), CustomerTextsOfDmxWindow());
}

void TFormMaim::FormDestroy() {
    // The destructor and an explicit call can both reach this, and the flag makes the second call
    // return at once.
    if (destroyed_) return;
    destroyed_ = true;
    auto& d = ShowDataInstance();
    // Only an open mapping is ended. FileMappingEnd writes zero levels into both sections before
    // unmapping them.
    if (d.MappingOpenFlag == 1) spirelo::FileMappingEnd(d, spirelo::LiveDataInstance());
    spirelo::InstanceGuardInstance().markEnded();
}

void TFormMaim::closeEvent(QCloseEvent* event) {
    // Work is kept and settings are written before the close is accepted. closedByUser is then
    // emitted for whatever is connected to it.
    FormClose();
    event->accept();
    emit closedByUser();
}

// --- Keys ----------------------------------------------------------------------------------

void TFormMaim::FormKeyDown(int key) {
    // Key 32 is the space bar's virtual-key code. Space copies the new start only while the mark
    // exists, which is what the enabled state of sbNewStart records, and only when the sound
    // window exists.
    if (key == 32 && sbNewStart->isEnabled() && FormSound) FormSound->NewStartCopy();
}

void TFormMaim::keyPressEvent(QKeyEvent* event) {
    // The key is then passed to the base class, so the usual handling still applies.
    FormKeyDown(spirelo::VirtualKeyFromEvent(event));
    QWidget::keyPressEvent(event);
}


// --- Modes -----------------------------------------------------------------------------------

void TFormMaim::setScheduleOn(bool on) {
    // The box follows the stored flag; setting it by program runs no click handler, so the
    // flag is written here, or the next save would bring the schedule back.
    if (FormSound && FormSound->CheckBoxScheduleON) FormSound->CheckBoxScheduleON->setChecked(on);
    // The stored schedule flag: 1 means on, 0 means off.
    ShowDataInstance().ProgramFlags[10] = on ? 1 : 0;
}

// Stops the schedule, stores the mode number and lets the sound window apply it. The handlers
// below use mode 0 for all off, 1 for pause, 2 for manual, 3 for dynamic play, 4 for dance and 5
// for music.
void TFormMaim::ChangeModeByHand(int mode) {
    setScheduleOn(false);
    ShowDataInstance().AquelMode = uint8_t(mode);
    if (FormSound) FormSound->SetJobingMode();
}

void TFormMaim::SpeedButtonModeAllOFFClick() { ChangeModeByHand(0); }
void TFormMaim::SpeedButtonModePauseClick() { ChangeModeByHand(1); }
// Manual mode also brings forward the USB/DMX window, where the hand levels are set, before it
// stores mode 2.
void TFormMaim::SpeedButtonModeStatickClick() {
    setScheduleOn(false);
    ShowWindow(FormUSB_COM);
    ShowDataInstance().AquelMode = 2;
    if (FormSound) FormSound->SetJobingMode();
}
void TFormMaim::SpeedButtonModePlayClick() { ChangeModeByHand(3); }
void TFormMaim::SpeedButtonModeDanceClick() { ChangeModeByHand(4); }

// Without the sound window the click does nothing further, and the mode stays as it was.
void TFormMaim::SpeedButtonModeMusicClick() {
    if (!FormSound) return;
    auto& d = ShowDataInstance();
    QListWidget* list = FormSound->ListBoxMusic;
    const int selected = list ? list->currentRow() : -1;
    // Any row other than 0 takes the music branch, including -1 when there is no list or no
    // current row.
    if (selected != 0) {
        setScheduleOn(false);
        d.AquelMode = 5;
        // The list returns to the stored row. A value outside the list clears the selection, as
        // the inline comment notes.
        if (list) list->setCurrentRow(d.ProgramOptions[30]);   // out of range: no selection
        d.MusicStartRequest = 1;
        FormSound->SetModeAquel_MUSIC();
        FormSound->setNextMusic();
        const int a = FormSound->ScrollBarVolumMusic ? FormSound->ScrollBarVolumMusic->value() : 0;
        const int b = FormSound->ScrollBarVolmusicMain ? FormSound->ScrollBarVolmusicMain->value() : 0;
        // The volume is the product of the two bars, clamped to 0..65535. For example, 100 and 100
        // give 10000, while 300 and 300 give 90000, which becomes 65535.
        FormSound->SetVolume(std::clamp(a * b, 0, 65535));
        if (FormSound->ScrollBarVolumMusic) FormSound->ScrollBarVolumMusic->setEnabled(true);
        if (FormSound->ScrollBarMusicTrack) FormSound->ScrollBarMusicTrack->setEnabled(true);
        return;
    }
    // Row 0 selected: the stored row is reset to 0 and the user is asked whether to switch to Play
    // instead. Any answer other than Yes returns.
    d.ProgramOptions[30] = 0;
    if (spirelo::Messages().question(spirelo::TwoLines("Cross to mode PLAY", "You sure?")) !=
        spirelo::Answer::Yes)
        return;
    // The Play button is checked by the program, which runs no click handler, so the mode-3 steps
    // follow inline.
    SpeedButtonModePlay->setChecked(true);
    setScheduleOn(false);
    d.AquelMode = 3;
    FormSound->SetJobingMode();
}

// Only turns the schedule on, writing both the sound window's box and the stored flag. The mode is
// left as it is.
void TFormMaim::SpeedButtonSheduleClick() { setScheduleOn(true); }

// --- Project -------------------------------------------------------------------------------

void TFormMaim::SpeedButtonOpenProjectClick() {
    // A cancelled dialog returns before anything changes.
    if (!OpenDialogTrack->Execute(this)) return;
    // When the sound window refuses to keep the current work, loading is abandoned and the track
    // stays as it was.
    if (FormSound && !FormSound->KeepWorkBeforeLoad(true, false, true)) return;
    auto& d = ShowDataInstance();
    // Takes StripExt(name) + ".trk"; a file that cannot be used keeps the current name, so a
    // later save does not overwrite it.
    const spirelo::FileLoad r = spirelo::OpenTrackFile(d, OpenDialogTrack->FileName.toStdString());
    // The sound window refreshes its edit state and play file whatever the load result. The
    // files-taken-up view is shown only for a usable file.
    if (FormSound) {
        FormSound->ShowTrackEditState();
        FormSound->MadePlayFile();
        if (r == spirelo::FileLoad::Loaded || r == spirelo::FileLoad::OldLayout) FormSound->ShowFilesTakenUp(true, false);
    }
    // The name is read back after the load, so an unusable file leaves the dialog and caption on
    // the project that is still current.
    const QString name = QString::fromStdString(d.sNameFileProject);
    SaveDialogTrack->FileName = name;
    SetTrackCaption(name);
    SpeedButtonSaveFile->setEnabled(true);
}

// Brings the dialogs and caption in line with the current project, then writes the track file, the
// sequencer file and the settings on each click. No result of these writes is checked here.
void TFormMaim::SpeedButtonSaveFileClick() {
    auto& d = ShowDataInstance();
    const QString name = QString::fromStdString(d.sNameFileProject);
    OpenDialogTrack->FileName = name;
    SaveDialogTrack->FileName = name;
    SetTrackCaption(name);
    SpeedButtonSaveFile->setEnabled(true);
    spirelo::SaveTrackFile(d);
    spirelo::SaveSeqFile(d);
    spirelo::WriteIniSettings(d, CustomerTextsOfDmxWindow());
}

// --- Windows -------------------------------------------------------------------------------

void TFormMaim::SpeedButtonAboutClick() { ShowWindow(FormAbout); }
// Each window button brings its global window forward through BringBack.
void TFormMaim::SpeedButtonWindowSoundClick() { ShowWindow(FormSound); }
void TFormMaim::SpeedButtonWindowSequenserClick() { ShowWindow(FormSequenser); }
void TFormMaim::DiagramItemClick() { ShowWindow(FormUSB_COM); }
void TFormMaim::SpeedButtonFormTestClick() { ShowWindow(FormVisual); }
void TFormMaim::SpeedButtonFormButtonClick() { ShowWindow(FormButton); }

// --- New-start mark and transport --------------------------------------------------------------

void TFormMaim::sbNewBegTo0Click() {
    // Puts the new-start mark at pixel 1 and step 1, the start of the track. Enabling sbNewStart
    // also lets the space key act in FormKeyDown.
    auto& c = ShowClockInstance();
    c.NewStartPixel = 1;
    c.NewStartStep = 1;
    sbNewStart->setEnabled(true);
    if (FormSound) {
        if (FormSound->LabelSpace) FormSound->LabelSpace->show();
        if (FormSound->ShapeSpace) FormSound->ShapeSpace->show();
    }
}

void TFormMaim::SpeedButtonDelNewStartClick() {
    // kNoRestartMark means no mark. Disabling sbNewStart also turns the space key off in
    // FormKeyDown.
    ShowClockInstance().NewStartPixel = spirelo::kNoRestartMark;
    sbNewStart->setEnabled(false);
    if (FormSound) {
        if (FormSound->LabelSpace) FormSound->LabelSpace->hide();
        if (FormSound->ShapeSpace) FormSound->ShapeSpace->hide();
    }
}

void TFormMaim::sbNewStartClick() {
    // Does the same as the space key when the mark is set.
    if (FormSound) FormSound->NewStartCopy();
}

void TFormMaim::SpeedButtonbeginClick() {
    // The DMX buffers are cleared before the sound window rewinds to the start.
    spirelo::ClearDmxBuffers(ShowDataInstance());
    if (FormSound) FormSound->SoundToBegin();
}

// Both seek buttons only raise a request flag in the show clock. Nothing in this window clears it.
void TFormMaim::SpeedButtonForwardClick() { ShowClockInstance().SeekForwardRequest = 1; }
void TFormMaim::SpeedButtonPrewClick() { ShowClockInstance().SeekBackRequest = 1; }
