// The main window's creation, mode buttons, project buttons, new-start mark and transport,
// with the sound and DMX windows constructed beside it (their creation is theirs to test).
#include "core/ui/form_maim.h"

#include "common/ini_file.h"
#include "core/instance_guard.h"
#include "core/show_data.h"
#include "core/seq_file.h"
#include "core/track_file.h"
#include "dmx/live_data_writer.h"
#include "dmx/output_pipeline.h"
#include "dmx/ui/form_usb_com.h"
#include "platform/message_service.h"
#include "platform/program_paths.h"
#include "platform/termination_signals.h"
#include "platform/ui/qt_messages.h"
#include "platform/ui/signal_end.h"
#include "playback/modes.h"
#include "playback/show_clock.h"
#include "playback/ui/copy_notice.h"
#include "playback/ui/form_button.h"
#include "playback/ui/form_sound.h"
#include "playback/unsaved_copies.h"
#include "tests/file_seam.h"
#include "ui/program_folder_test.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using spirelo::Answer;
using spirelo::ShowClockInstance;
using spirelo::ShowDataInstance;

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string, so the
// find() checks below fail instead of throwing.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each test gets a fresh program folder (dir) and a message recorder (messages) from
// ProgramFolderTest, plus the three windows held in the global form pointers that the main
// window's handlers reach, such as FormSound at scheduleOn.
struct MainWindow : spirelo::test::ProgramFolderTest<> {
    void SetUp() override {
        ProgramFolderTest::SetUp();
        auto& guard = spirelo::InstanceGuardInstance();
        // The guard file sits in the test's folder, so the creation and closing tests read the
        // marks this test wrote, not another run's.
        guard.setGuardFile((dir / "twice.ini").string());
        ASSERT_EQ(guard.acquire(), spirelo::InstanceGuard::Result::Acquired);

        // Show data and clock are shared instances that outlive a test, so each field a test reads
        // back starts from a known value: DANCE (4), schedule off, option 30 cleared, no project
        // name, no new-start mark and no pending seek.
        auto& d = ShowDataInstance();
        d.AquelMode = 4;
        d.ProgramFlags[10] = 0;
        d.ProgramOptions[30] = 0;
        d.sNameFileProject.clear();
        ShowClockInstance().NewStartPixel = spirelo::kNoRestartMark;
        ShowClockInstance().SeekForwardRequest = 0;
        ShowClockInstance().SeekBackRequest = 0;

        // FormMaim is made first and the other two after it; TearDown deletes them in the opposite
        // order.
        FormMaim = new TFormMaim();
        FormSound = new TFormSound();
        FormUSB_COM = new TFormUSB_COM();
    }

    void TearDown() override {
        // Each pointer is nulled after its delete so no later code follows a dangling global;
        // tests that delete a form themselves leave nullptr, and deleting that is a no-op.
        delete FormUSB_COM;
        FormUSB_COM = nullptr;
        delete FormSound;
        FormSound = nullptr;
        delete FormMaim;
        FormMaim = nullptr;
        // Clears any answerer a test installed and points the guard back at the program's own
        // file.
        spirelo::FileDialog::SetAnswerer(nullptr);
        spirelo::InstanceGuardInstance().setGuardFile(spirelo::InstanceGuardFile());
        ProgramFolderTest::TearDown();
    }

    // Ticks both the check box and flag 10, because the mode handlers are checked for clearing
    // both.
    void scheduleOn() {
        FormSound->CheckBoxScheduleON->setChecked(true);
        ShowDataInstance().ProgramFlags[10] = 1;
    }
};

}  // namespace

TEST_F(MainWindow, CreationLoadsTheSequencerFileBeforeTheTrackFileAndEndsInDance) {
    auto& d = ShowDataInstance();
    // Values FormCreate must overwrite: mode 0 becomes DANCE (4), the mapping flag drops to 0 and
    // the scan progress ends at 100.
    d.AquelMode = 0;
    d.MappingOpenFlag = 1;
    d.ScanProgress = 7;
    FormMaim->FormCreate();

    // Neither file exists: each open logs its miss, in the order they ran.
    const std::string log = ReadText(dir / "Spirelo.Log");
    // Both names must be in the log and the sequencer open must come first.
    const auto seq = log.find("OpenSeqFile");
    const auto track = log.find("OpenTrackFile");
    ASSERT_NE(seq, std::string::npos);
    ASSERT_NE(track, std::string::npos);
    EXPECT_LT(seq, track);

    EXPECT_EQ(d.AquelMode, 4);
    EXPECT_TRUE(FormMaim->SpeedButtonModeDance->isChecked());
    EXPECT_EQ(d.MappingOpenFlag, 0);
    EXPECT_EQ(d.ScanProgress, 100);
    // The window is only its tool bar and status bar tall, with no client area between them.
    EXPECT_EQ(FormMaim->height(), FormMaim->ToolBar->height() + FormMaim->StatusBarMain->height());
    // The program folder is the program file's path up to and including its last slash, e.g.
    // "/opt/x/spirelo" gives "/opt/x/".
    EXPECT_EQ(d.ProgramFolder, spirelo::ProgramFile().substr(0, spirelo::ProgramFile().rfind('/') + 1));

    // With no track file on disk the project still takes dir/Spirelo.trk, and the caption, both
    // dialogs and the save button follow it.
    const QString name = QString::fromStdString((dir / "Spirelo.trk").string());
    EXPECT_EQ(QString::fromStdString(d.sNameFileProject), name);
    EXPECT_EQ(FormMaim->windowTitle(), "File track: " + name);
    EXPECT_EQ(FormMaim->OpenDialogTrack->FileName, name);
    EXPECT_EQ(FormMaim->SaveDialogTrack->FileName, name);
    EXPECT_TRUE(FormMaim->SpeedButtonSaveFile->isEnabled());

    spirelo::IniFile guard((dir / "twice.ini").string());
    // "noNormal" and "Spirelo" while running; the closing test expects "Normal" and "noJobSpirelo"
    // once the window is deleted.
    EXPECT_EQ(guard.readString("Appl", "Complete", ""), "noNormal");
    EXPECT_EQ(guard.readString("Appl", "Repeat", ""), "Spirelo");
    // Missing files are only logged; no message box is shown.
    EXPECT_TRUE(messages->log.empty());
}

// A first start has no track file: the effect table must not hold sequencer 1's channels at 0.
TEST_F(MainWindow, WithoutATrackFileHandLevelsAndSequencersReachTheOutput) {
    auto& d = ShowDataInstance();
    // All-zero effect tables are the case under test: FormCreate has no file to reload them from.
    std::memset(d.EffectTime, 0, sizeof d.EffectTime);   // what an earlier table might have left
    std::memset(d.EffectSeq, 0, sizeof d.EffectSeq);
    FormMaim->FormCreate();
    ASSERT_FALSE(fs::exists(dir / "Spirelo.trk"));
    // The output state and its vibrato wave are set up before ProcTimerDMX first uses them.
    auto st = spirelo::MakeDmxOutputState();
    spirelo::InitVibratoWave(*st);
    d.SequencerChannelMask[0][0] = 1;   // sequencer 1 drives channel 1
    d.DmxFrame[1] = 200;

    d.AquelMode = spirelo::kModeStatic;
    d.StaticModeFlag = 1;
    d.HandEnable[1] = 1;
    d.HandLevel[1] = 150;
    // Ten output cycles of 10 let the level settle; with static mode and the hand channel enabled,
    // the hand level 150 reaches the output rather than the frame's 200.
    for (int k = 0; k < 10; ++k) spirelo::ProcTimerDMX(d, *st, 10);
    EXPECT_EQ(d.DmxOut[1], 150);

    d.AquelMode = spirelo::kModeStop;
    d.StaticModeFlag = 0;
    d.HandEnable[1] = 0;
    d.SequencerRunState[0] = spirelo::kRunPlay;
    // In STOP with sequencer 1 playing, channel 1 takes the frame's 200.
    for (int k = 0; k < 10; ++k) spirelo::ProcTimerDMX(d, *st, 10);
    EXPECT_EQ(d.DmxOut[1], 200);
    // Restores the shared show data so the mask does not drive channel 1 in later tests.
    d.SequencerRunState[0] = spirelo::kRunOff;
    d.SequencerChannelMask[0][0] = 0;
}

// No FormCreate here: the window as constructed, before any file is loaded.
TEST_F(MainWindow, TheWindowAsDescribed) {
    EXPECT_EQ(FormMaim->windowTitle(), QStringLiteral("Файл: "));
    EXPECT_EQ(FormMaim->StatusBarMain->panelCount(), 6);
    EXPECT_EQ(FormMaim->StatusBarMain->panel(5)->width(), 50);
    EXPECT_FALSE(FormMaim->SpeedButtonSaveFile->isEnabled());
    EXPECT_FALSE(FormMaim->sbNewStart->isEnabled());
    EXPECT_EQ(FormMaim->OpenDialogTrack->Filter, QStringLiteral("Файлы Spirelo|*.trk"));
    EXPECT_EQ(FormMaim->SaveDialogTrack->Title, QStringLiteral("Cохранить файлы Plotvane"));
    // The "text|pattern" filter becomes Qt's "text (pattern)" form.
    EXPECT_EQ(spirelo::FileDialog::QtFilter(FormMaim->OpenDialogTrack->Filter),
              QStringLiteral("Файлы Spirelo (*.trk)"));
    EXPECT_EQ(FormMaim->SpeedButtonModeMusic->toolTip(), "Mode Music from Shedule and  Dynamic Fountain");
    // At most one mode button is down.
    FormMaim->SpeedButtonModePause->setChecked(true);
    EXPECT_FALSE(FormMaim->SpeedButtonModeDance->isChecked());
}

TEST_F(MainWindow, EachModeButtonUnticksTheScheduleThenStoresTheMode) {
    // Each case names a click handler, the mode it must store and the button it must leave down,
    // as pointers to members.
    struct Case { void (TFormMaim::*handler)(); int mode; QToolButton* TFormMaim::*button; };
    const Case cases[] = {
        {&TFormMaim::SpeedButtonModeAllOFFClick, 0, &TFormMaim::SpeedButtonModeAllOFF},
        {&TFormMaim::SpeedButtonModePauseClick, 1, &TFormMaim::SpeedButtonModePause},
        {&TFormMaim::SpeedButtonModeStatickClick, 2, &TFormMaim::SpeedButtonModeStatick},
        {&TFormMaim::SpeedButtonModePlayClick, 3, &TFormMaim::SpeedButtonModePlay},
        {&TFormMaim::SpeedButtonModeDanceClick, 4, &TFormMaim::SpeedButtonModeDance},
    };
    auto& d = ShowDataInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // 9 is no mode at all, so the value seen at the untick shows whether the mode was still
        // unset then.
        d.AquelMode = 9;   // no mode: whatever runs first still sees it
        scheduleOn();
        // Hidden first, so only the static case (2) can show it.
        FormUSB_COM->hide();
        // Another button down: only SetJobingMode, applying the stored mode, presses this one.
        (c.mode == 1 ? FormMaim->SpeedButtonModeDance : FormMaim->SpeedButtonModePause)->setChecked(true);
        int modeWhenUnticked = -1;
        // Connected for this case only and disconnected before the next, since the lambda holds
        // references into the loop.
        auto conn = QObject::connect(FormSound->CheckBoxScheduleON, &QCheckBox::toggled,
                                     [&](bool on) { if (!on) modeWhenUnticked = d.AquelMode; });
        (FormMaim->*c.handler)();
        QObject::disconnect(conn);
        // The schedule was unticked before the mode was stored.
        EXPECT_EQ(modeWhenUnticked, 9);
        EXPECT_FALSE(FormSound->CheckBoxScheduleON->isChecked());
        EXPECT_EQ(d.ProgramFlags[10], 0);   // the next save keeps the schedule off
        EXPECT_EQ(d.AquelMode, c.mode);
        EXPECT_TRUE((FormMaim->*c.button)->isChecked());
        EXPECT_EQ(FormUSB_COM->isVisible(), c.mode == 2);
    }
    EXPECT_TRUE(messages->log.empty());
}

TEST_F(MainWindow, TheStaticButtonShowsTheDmxWindowBeforeStoringTheMode) {
    auto& d = ShowDataInstance();
    d.AquelMode = 9;
    // Records the stored mode when the DMX window receives its Show event; returning false lets
    // the event go on.
    struct ShowWatch : QObject {
        int modeAtShow = -1;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show) modeAtShow = ShowDataInstance().AquelMode;
            return false;
        }
    } watch;
    FormUSB_COM->installEventFilter(&watch);
    FormMaim->SpeedButtonModeStatickClick();
    // 9 at Show time means the window appeared before the mode 2 was stored.
    EXPECT_EQ(watch.modeAtShow, 9);
    EXPECT_EQ(d.AquelMode, 2);
}

TEST_F(MainWindow, TheScheduleButtonOnlyTicksTheSchedule) {
    auto& d = ShowDataInstance();
    d.AquelMode = 1;
    FormMaim->SpeedButtonSheduleClick();
    EXPECT_TRUE(FormSound->CheckBoxScheduleON->isChecked());
    EXPECT_EQ(d.ProgramFlags[10], 1);
    // The schedule button leaves the mode as it was.
    EXPECT_EQ(d.AquelMode, 1);
}

TEST_F(MainWindow, MusicButtonWithoutTheFirstEntryEntersMusicMode) {
    auto& d = ShowDataInstance();
    // The music list has three entries; the two scroll bars get ranges so the handler has values
    // to set within.
    FormSound->ListBoxMusic->addItems({"a.mp3", "b.mp3", "c.mp3"});
    FormSound->ScrollBarVolumMusic->setRange(0, 100);
    FormSound->ScrollBarVolmusicMain->setRange(100, 640);
    struct Case { int selected; int stored; int firstRowSet; };
    // A stored index outside the list selects nothing rather than a wrong entry.
    for (const Case c : {Case{-1, 2, 2}, Case{1, 2, 2}, Case{1, 77, -1}}) {
        SCOPED_TRACE(c.selected);
        FormSound->ListBoxMusic->setCurrentRow(c.selected);
        d.ProgramOptions[30] = c.stored;
        d.MusicStartRequest = 0;
        d.AquelMode = 4;
        scheduleOn();
        // Disabled first, so the handler's enabling of both bars is seen.
        FormSound->ScrollBarVolumMusic->setEnabled(false);
        FormSound->ScrollBarMusicTrack->setEnabled(false);
        messages->log.clear();
        // Only the first row change is checked, since later selections may follow it.
        std::vector<int> rows;   // the music list's selections, in order
        auto conn = QObject::connect(FormSound->ListBoxMusic, &QListWidget::currentRowChanged,
                                     [&](int row) { rows.push_back(row); });
        FormMaim->SpeedButtonModeMusicClick();
        QObject::disconnect(conn);
        // Music mode is 5; the schedule is unticked and a music start is requested.
        EXPECT_EQ(d.AquelMode, 5);
        EXPECT_FALSE(FormSound->CheckBoxScheduleON->isChecked());
        EXPECT_EQ(d.ProgramFlags[10], 0);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), c.firstRowSet);
        EXPECT_EQ(d.MusicStartRequest, 1);
        EXPECT_TRUE(FormSound->ScrollBarVolumMusic->isEnabled());
        EXPECT_TRUE(FormSound->ScrollBarMusicTrack->isEnabled());
        for (const auto& m : messages->log) EXPECT_NE(m.kind, spirelo::MessageKind::Question) << m.text;
    }
}

TEST_F(MainWindow, MusicButtonOnTheFirstEntryAsksToCrossToPlay) {
    auto& d = ShowDataInstance();
    FormSound->ListBoxMusic->addItems({"a.mp3", "b.mp3"});
    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        FormSound->ListBoxMusic->setCurrentRow(0);
        // Dance is down before the click, so Play's state shows only what the answer did.
        FormMaim->SpeedButtonModeDance->setChecked(true);
        d.ProgramOptions[30] = 1;
        d.AquelMode = 4;
        scheduleOn();
        messages->log.clear();
        // The recorder answers the next question with this value.
        messages->answers = {answer};
        FormMaim->SpeedButtonModeMusicClick();
        ASSERT_EQ(messages->log.size(), 1u);
        EXPECT_EQ(messages->log[0].kind, spirelo::MessageKind::Question);
        EXPECT_EQ(messages->log[0].text, "Cross to mode PLAY\n\rYou sure?");
        // Option 30 is cleared whatever the answer.
        EXPECT_EQ(d.ProgramOptions[30], 0);
        const bool yes = answer == Answer::Yes;
        // Yes crosses to PLAY (3) and unticks the schedule; No keeps DANCE and leaves the schedule
        // on.
        EXPECT_EQ(d.AquelMode, yes ? 3 : 4);
        EXPECT_EQ(FormMaim->SpeedButtonModePlay->isChecked(), yes);
        EXPECT_EQ(FormSound->CheckBoxScheduleON->isChecked(), !yes);
        EXPECT_EQ(d.ProgramFlags[10], yes ? 0 : 1);
    }
}

TEST_F(MainWindow, OpenCancelledChangesNothing) {
    FormMaim->FormCreate();
    auto& d = ShowDataInstance();
    const std::string name = d.sNameFileProject;
    const QString caption = FormMaim->windowTitle();
    int asked = 0;
    // The answerer stands in for the open dialog; returning nullopt is a cancel.
    spirelo::FileDialog::SetAnswerer([&](const spirelo::FileDialog& dlg) -> std::optional<QString> {
        ++asked;
        EXPECT_EQ(dlg.Title, QStringLiteral("Открыть файлы Plotvane"));
        return std::nullopt;
    });
    FormMaim->SpeedButtonOpenProjectClick();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d.sNameFileProject, name);
    EXPECT_EQ(FormMaim->windowTitle(), caption);
    EXPECT_TRUE(messages->log.empty());
}

TEST_F(MainWindow, OpenTakesTheChosenShowAndSaveWritesEveryFile) {
    auto& d = ShowDataInstance();
    FormMaim->FormCreate();
    // A show on disk with a recognisable track name.
    const std::string show = (dir / "evening.trk").string();
    // Saves evening.trk with 'Q', then puts 'x' in memory and the old name back, so a 'Q' after
    // the open can only have come from the file.
    d.sNameFileProject = show;
    d.TrackNames[3][0] = 'Q';
    ASSERT_TRUE(spirelo::SaveTrackFile(d).ok);
    d.TrackNames[3][0] = 'x';
    d.sNameFileProject = (dir / "Spirelo.trk").string();

    spirelo::FileDialog::SetAnswerer([&](const spirelo::FileDialog&) -> std::optional<QString> {
        // The handler swaps the extension, so evening.mp3 loads evening.trk.
        return QString::fromStdString((dir / "evening.mp3").string());   // the extension is replaced
    });
    FormMaim->SpeedButtonOpenProjectClick();
    EXPECT_EQ(d.sNameFileProject, show);
    EXPECT_EQ(d.TrackNames[3][0], 'Q');
    EXPECT_EQ(FormMaim->windowTitle(), "File track: " + QString::fromStdString(show));
    EXPECT_EQ(FormMaim->SaveDialogTrack->FileName, QString::fromStdString(show));

    // Removing the file first proves the save writes it anew, along with the sequencer and
    // settings files.
    fs::remove(show);
    FormMaim->SpeedButtonSaveFileClick();
    EXPECT_TRUE(fs::exists(show));
    EXPECT_TRUE(fs::exists(dir / "Spirelo.seq"));
    EXPECT_TRUE(fs::exists(dir / "Spirelo.ini"));
    EXPECT_EQ(FormMaim->OpenDialogTrack->FileName, QString::fromStdString(show));
}

namespace {
// The copies of a show file in the test's folder, newest first.
std::vector<std::string> CopiesIn(const fs::path& file) {
    std::vector<std::string> names;
    // Copies are looked up for the test process's effective user.
    for (const auto& c : spirelo::CopiesOf(file.string(), ::geteuid())) names.push_back(c.path);
    return names;
}
}  // namespace

TEST_F(MainWindow, OpenOverAChangedShowKeepsItInACopyAndStopsWhenNoneCanBeWritten) {
    auto& d = ShowDataInstance();
    FormMaim->FormCreate();
    // The copy notice is drawn on the show panel, so one is made; Panel deletes it on every exit,
    // early ASSERT returns included.
    FormButton = new TFormButton();
    struct Panel {
        ~Panel() {
            delete FormButton;
            FormButton = nullptr;
        }
    } panel;
    // Two show files with the same content, so only the edit below separates memory from park.trk.
    for (const char* name : {"park.trk", "evening.trk"}) {
        d.sNameFileProject = (dir / name).string();
        ASSERT_TRUE(spirelo::SaveTrackFile(d).ok);
    }
    ASSERT_EQ(spirelo::OpenTrackFile(d, (dir / "park.trk").string()), spirelo::FileLoad::Loaded);
    // A 16-byte track name change leaves park.trk's loaded copy unsaved.
    std::memcpy(d.TrackNames[1], "Park EDIT4      ", 16);
    spirelo::FileDialog::SetAnswerer([&](const spirelo::FileDialog&) -> std::optional<QString> {
        return QString::fromStdString((dir / "evening.trk").string());
    });
    FormMaim->SpeedButtonOpenProjectClick();
    // Waits for copy writing to finish before the folder is listed.
    spirelo::UnsavedCopiesInstance().WaitAll();
    EXPECT_EQ(d.sNameFileProject, (dir / "evening.trk").string());
    const std::vector<std::string> copies = CopiesIn(dir / "park.trk");
    // Exactly one copy of park.trk, holding the edited name.
    ASSERT_EQ(copies.size(), 1u);
    const std::string kept = ReadText(copies[0]);
    EXPECT_NE(kept.find("Park EDIT4"), std::string::npos);
    EXPECT_TRUE(messages->log.empty()) << "a copy written is no question";
    // Said where the operator looks: the status bar and the line over the show panel.
    const QString notice = QString::fromStdString("Unsaved changes kept in " + copies[0]);
    // The notice is the same text in status panel 5 of the sound window and on the visible notice
    // line.
    EXPECT_EQ(FormSound->StatusBar->panel(5)->text(), notice);
    ASSERT_NE(CopyNoticeLine::Of(FormButton), nullptr);
    EXPECT_EQ(CopyNoticeLine::Of(FormButton)->text(), notice);
    EXPECT_FALSE(CopyNoticeLine::Of(FormButton)->isHidden());

    // A disk that takes no copy: the open stops, the edits stay loaded, and the operator is told.
    std::memcpy(d.TrackNames[1], "Evening EDIT5   ", 16);
    {
        // The scope's hook answers ENOSPC for each call, so copies fail as on a full disk; it ends
        // at the closing brace, before the checks.
        spirelo::test::FileSeamScope full({nullptr, [](int, bool) { return ENOSPC; }});
        spirelo::FileDialog::SetAnswerer([&](const spirelo::FileDialog&) -> std::optional<QString> {
            return QString::fromStdString((dir / "park.trk").string());
        });
        FormMaim->SpeedButtonOpenProjectClick();
    }
    // The open stopped: evening stays the project and its edit stays in memory.
    EXPECT_EQ(d.sNameFileProject, (dir / "evening.trk").string());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.TrackNames[1]), 16), "Evening EDIT5   ");
    // One message, naming that the work could not be kept, and no copy was left behind.
    ASSERT_EQ(messages->log.size(), 1u);
    EXPECT_NE(messages->log[0].text.find("could not be kept"), std::string::npos) << messages->log[0].text;
    EXPECT_TRUE(CopiesIn(dir / "evening.trk").empty());
}

TEST_F(MainWindow, ClosingOverChangedWorkKeepsItForTheNextStart) {
    auto& d = ShowDataInstance();
    FormMaim->FormCreate();
    // Both files saved, then each changed: the hand level belongs to the sequencer file, the name
    // to the track file.
    ASSERT_TRUE(spirelo::SaveTrackFile(d).ok);
    ASSERT_TRUE(spirelo::SaveSeqFile(d).ok);
    d.HandLevel[7] = 128;   // a level set by hand is part of the sequencer file
    std::memcpy(d.TrackNames[0], "Closing edit    ", 16);
    FormMaim->show();
    // No wait: the copies must already exist when close() returns.
    EXPECT_TRUE(FormMaim->close());
    const std::vector<std::string> track = CopiesIn(dir / "Spirelo.trk"), seq = CopiesIn(dir / "Spirelo.seq");
    ASSERT_EQ(track.size(), 1u) << "on disk when the close returns";
    ASSERT_EQ(seq.size(), 1u);
    EXPECT_NE(ReadText(track[0]).find("Closing edit"), std::string::npos);
    // The next start reads the show's own files and names both copies.
    spirelo::ResetShowData(d);
    d.sNameFileProject = (dir / "Spirelo.trk").string();
    d.sNameFileSeq = (dir / "Spirelo.seq").string();
    ASSERT_EQ(spirelo::OpenSeqFile(d), spirelo::FileLoad::Loaded);
    ASSERT_EQ(spirelo::OpenTrackFile(d), spirelo::FileLoad::Loaded);
    FormSound->ShowFilesTakenUp(true, true);
    EXPECT_EQ(FormSound->StatusBar->panel(5)->text().toStdString(),
              "Newer unsaved copy: " + track[0] + ", " + seq[0]);
}

TEST_F(MainWindow, NewStartMarkAndTransport) {
    auto& clock = ShowClockInstance();
    // Setting the mark at the start gives pixel 1 and step 1, enables the jump button and shows
    // the space hint.
    FormMaim->sbNewBegTo0Click();
    EXPECT_EQ(clock.NewStartPixel, 1);
    EXPECT_EQ(clock.NewStartStep, 1);
    EXPECT_TRUE(FormMaim->sbNewStart->isEnabled());
    EXPECT_FALSE(FormSound->LabelSpace->isHidden());
    EXPECT_FALSE(FormSound->ShapeSpace->isHidden());

    // Deleting the mark restores kNoRestartMark and hides both again.
    FormMaim->SpeedButtonDelNewStartClick();
    EXPECT_EQ(clock.NewStartPixel, spirelo::kNoRestartMark);
    EXPECT_FALSE(FormMaim->sbNewStart->isEnabled());
    EXPECT_TRUE(FormSound->LabelSpace->isHidden());
    EXPECT_TRUE(FormSound->ShapeSpace->isHidden());

    FormMaim->SpeedButtonForwardClick();
    FormMaim->SpeedButtonPrewClick();
    // Each seek button raises its request from the fixture's 0 to 1.
    EXPECT_EQ(clock.SeekForwardRequest, 1);
    EXPECT_EQ(clock.SeekBackRequest, 1);

    auto& d = ShowDataInstance();
    // Nonzero output and target values, so the begin button's clearing is seen.
    d.DmxOut[512] = 200;
    d.DmxTarget[1] = 9;
    FormMaim->SpeedButtonbeginClick();
    EXPECT_EQ(d.DmxOut[512], 0);
    EXPECT_EQ(d.DmxTarget[1], 0);
}

TEST_F(MainWindow, SpaceWithoutAMarkDoesNothing) {
    auto& clock = ShowClockInstance();
    clock.NewStartPixel = spirelo::kNoRestartMark;
    const int32_t step = clock.CurStep;
    // Space is tried both as a Qt key event and straight through FormKeyDown with its character
    // code 32; with no mark neither moves the step or sets a mark.
    QTest::keyClick(FormMaim, Qt::Key_Space);
    FormMaim->FormKeyDown(32);
    EXPECT_EQ(clock.CurStep, step);
    EXPECT_EQ(clock.NewStartPixel, spirelo::kNoRestartMark);
    EXPECT_FALSE(FormMaim->sbNewStart->isEnabled());
}

// Settings that exist but cannot be read: the user is told once, at start, which file; the show
// runs on defaults, and neither the close nor the USB window writes over the file.
TEST_F(MainWindow, UnreadableSettingsAreReportedOnceAndNeverWrittenOver) {
    // A link to itself fails to open with ELOOP, an error even root gets.
    fs::create_symlink("Spirelo.ini", dir / "Spirelo.ini");
    // Create, show and close, then close and delete the USB window, so every path that might save
    // settings has run before the checks.
    FormMaim->FormCreate();
    FormMaim->show();
    EXPECT_TRUE(FormMaim->close());
    FormUSB_COM->close();
    delete FormUSB_COM;
    FormUSB_COM = nullptr;

    std::vector<std::string> errors;
    for (const auto& e : messages->log)
        if (e.kind == spirelo::MessageKind::Error) errors.push_back(e.text);
    // Exactly one error, naming the settings file; the log also records the failed read.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((dir / "Spirelo.ini").string()), std::string::npos) << errors[0];
    EXPECT_NE(ReadText(dir / "Spirelo.Log").find("Settings_not_read"), std::string::npos);
    // The link is still a link to itself, so nothing replaced it.
    EXPECT_TRUE(fs::is_symlink(dir / "Spirelo.ini"));
    EXPECT_EQ(fs::read_symlink(dir / "Spirelo.ini"), "Spirelo.ini");
}

TEST_F(MainWindow, ClosingWritesTheSettingsAndEndsTheProgram) {
    FormMaim->FormCreate();
    // Removed after creation, so the file's presence afterwards shows the close wrote it.
    fs::remove(dir / "Spirelo.ini");
    QSignalSpy ended(FormMaim, &TFormMaim::closedByUser);
    FormMaim->show();
    EXPECT_TRUE(FormMaim->close());
    // One closedByUser signal per close.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(fs::exists(dir / "Spirelo.ini"));

    // Its end releases the live-data sections and writes the ended marks.
    auto& live = spirelo::LiveDataInstance();
    // Names are made unique per process so the sections cannot meet another run's; the old names
    // are restored at the end.
    const std::string names[] = {live.DmxName, live.SpectrName};
    live.DmxName = "SpireloMaimTestDmx" + std::to_string(::getpid());
    live.SpectrName = "SpireloMaimTestSpectr" + std::to_string(::getpid());
    ASSERT_TRUE(spirelo::FileMappingToON(ShowDataInstance(), live, *messages));
    ASSERT_EQ(ShowDataInstance().MappingOpenFlag, 1);
    // Deleting the main window is the program's end: it writes the ended marks, clears the mapping
    // flag and closes both sections.
    delete FormMaim;
    FormMaim = nullptr;
    spirelo::IniFile guard((dir / "twice.ini").string());
    EXPECT_EQ(guard.readString("Appl", "Complete", ""), "Normal");
    EXPECT_EQ(guard.readString("Appl", "Repeat", ""), "noJobSpirelo");
    EXPECT_EQ(ShowDataInstance().MappingOpenFlag, 0);
    EXPECT_FALSE(live.DmxMap.isOpen());
    EXPECT_FALSE(live.SpectrMap.isOpen());
    // The test removes the sections it made under its own names.
    spirelo::SharedSection::unlink(live.DmxName);
    spirelo::SharedSection::unlink(live.SpectrName);
    live.DmxName = names[0];
    live.SpectrName = names[1];
}

namespace {
// Records each question and puts it in a real box, which waits until something answers it.
struct BoxShowingMessages : spirelo::RecordingMessages {
    spirelo::QtMessages box{"test"};
    Answer question(const std::string& text) override {
        // Records the question, then shows it in a real box and returns whatever that box is
        // answered.
        RecordingMessages::question(text);
        return box.question(text);
    }
};
}  // namespace

// A `kill` while the operator's question waits: the question is answered No and the window closes
// as the operator's close would, the settings written.
TEST_F(MainWindow, SigtermWhileAQuestionWaitsAnswersNoAndClosesWithTheSettingsSaved) {
    auto boxes = std::make_shared<BoxShowingMessages>();
    // Questions now block in a modal box until something answers them.
    spirelo::InstallMessageService(boxes);
    // Termination signals are taken and the program is not yet ending on one; the flag is set
    // false again at the end.
    ASSERT_TRUE(spirelo::InstallTerminationSignals());
    spirelo::TakeTerminationSignals();
    spirelo::SetEndingOnSignal(false);
    auto& d = ShowDataInstance();
    FormMaim->FormCreate();
    FormMaim->show();
    FormSound->ListBoxMusic->addItems({"a.mp3"});
    FormSound->ListBoxMusic->setCurrentRow(0);
    // Row 0 selected with option 30 set is the case that asks the PLAY question.
    d.ProgramOptions[30] = 1;
    scheduleOn();
    // No close time is stored yet, so one found later was written by this close.
    ASSERT_TRUE(spirelo::IniFile((dir / "Spirelo.ini").string()).readString("AreaTime", "Closed", "").empty());

    QEventLoop loop;
    // On the signal, SignalEnd closes the window; the loop quits on closedByUser.
    spirelo::SignalEnd end([] { FormMaim->close(); });
    QObject::connect(FormMaim, &TFormMaim::closedByUser, &loop, &QEventLoop::quit);
    end.mainLoopStarts();
    QTimer kill;
    // Every 5 polls for the question's box as the active modal widget; the timer stops before
    // SIGTERM so the signal is raised once.
    QObject::connect(&kill, &QTimer::timeout, [&] {
        if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            kill.stop();
            ::raise(SIGTERM);
        }
    });
    kill.start(5);
    // Queued so the click runs inside loop.exec(), where its modal box can be found.
    QTimer::singleShot(0, [] { FormMaim->SpeedButtonModeMusicClick(); });
    // After 10 seconds the loop quits anyway, so a hang fails the checks instead of stalling the
    // run.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();

    ASSERT_EQ(boxes->log.size(), 1u);
    EXPECT_EQ(boxes->log[0].text, "Cross to mode PLAY\n\rYou sure?");
    // The box was answered No, so the mode stayed DANCE and Play was not pressed.
    EXPECT_EQ(d.AquelMode, 4);   // No: still in DANCE
    EXPECT_FALSE(FormMaim->SpeedButtonModePlay->isChecked());
    EXPECT_FALSE(FormMaim->isVisible());
    // No modal box is left open, and the close wrote its close time to the settings.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    spirelo::IniFile ini((dir / "Spirelo.ini").string());
    EXPECT_FALSE(ini.readString("AreaTime", "Closed", "").empty());
    spirelo::SetEndingOnSignal(false);
}
