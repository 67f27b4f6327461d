// The layout parameter window beside the running main window: edits through key events, saves
// that keep what was not edited, the report and notes texts, the diagram and its printout.
#include "common/ui/window_placement.h"
#include "platform/message_service.h"
#include "platform/program_paths.h"
#include "platform/termination_signals.h"
#include "ui/program_folder_test.h"
#include "tests/file_seam.h"
#include "visualiser/layout_file.h"
#include "visualiser/ui/form_main.h"
#include "visualiser/ui/form_set.h"
#include "visualiser/ui/print_dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <memory>
#include <regex>

#include <sys/stat.h>

using namespace spirelo;

namespace {

// Each test gets a program folder named for the visualiser, a live-data section name of its own,
// and real main and layout windows. TearDown lifts every answerer and screen override the tests
// set and deletes the windows.
class FormSetTest : public test::ProgramFolderTest<> {
protected:
    FormSetTest() : ProgramFolderTest("Glimmora") {}
    // The X display check comes before the folder is set up, so a skipped test leaves nothing to
    // tear down. The pid in the section name keeps parallel runs of the suite on one machine from
    // sharing a live-data section.
    void SetUp() override {
        if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs an X display";
        ProgramFolderTest::SetUp();
        section = "GlimmoraSetTest" + std::to_string(::getpid());
    }
    void TearDown() override {
        // The answerers are cleared first: several tests install lambdas that capture their own
        // locals, which are gone once the test body has returned.
        PrintDialog::SetAnswerer(nullptr);
        FileDialog::SetAnswerer(nullptr);
        deleteWindows();
        OverrideFrameMargins(std::nullopt);
        OverrideAvailableGeometry(std::nullopt);
        SharedSection::unlink(section);
        ProgramFolderTest::TearDown();
    }
    // Starts from a reset table and lets the caller's function set only the fields it is about,
    // then saves under the test folder and returns the full path. A failed save is an EXPECT
    // failure, not a stop.
    std::string writeLayout(const std::string& name, void (*fill)(CollectorTable&)) {
        auto t = std::make_unique<CollectorTable>();
        ResetCollectorTable(*t);
        fill(*t);
        std::string path = Path(name);
        EXPECT_TRUE(SaveLayoutFile(path, *t).io);
        return path;
    }
    // LastFile is written before the main window's FormCreate, which loads that layout. A path
    // that does not exist, such as "none.a3d", gives the "No File" state several tests start from.
    // The layout window is made second; its controls act on the main window, for example its tour
    // timer.
    void createWindows(const std::string& layout) {
        IniFile ini(Path("Glimmora.ini"));
        ini.writeString("File", "LastFile", layout);
        ASSERT_TRUE(ini.save());
        FormMain = new TFormMain;
        FormMain->LiveSectionName = section;
        FormMain->FormCreate();
        FormSet = new TFormSet;
        FormSet->FormCreate();
    }
    // The layout window goes first, before the main window it acts on. Several tests expect its
    // end (saves, the notes question's answer) to happen exactly at this delete. Both globals go
    // back to null, so TearDown calling this again after a test already did does nothing.
    void deleteWindows() {
        delete FormSet;
        FormSet = nullptr;
        delete FormMain;
        FormMain = nullptr;
    }
    // Reads the whole file for byte-exact comparisons; a failed read is reported, and the test
    // goes on with what came back.
    std::vector<uint8_t> bytes(const std::string& path) {
        std::vector<uint8_t> b;
        EXPECT_TRUE(ReadWholeFile(path, b));
        return b;
    }
    // Select-all and one Backspace empty the box through the edit's own key handling, so the clear
    // passes through the same path as the typing that follows.
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Letter by letter as the keyboard sends them (QTest's own helpers know only ASCII).
        for (QChar ch : text) {
            // Digits and ASCII carry their upper-cased code as the key, as a keyboard sends them:
            // '.' is Qt::Key_Period (0x2E) and 'a' is Key_A (0x41). Cyrillic letters carry key 0
            // and arrive through the event's text alone.
            QKeyEvent press(QEvent::KeyPress, ch.isDigit() || ch.unicode() < 128 ? ch.toUpper().unicode() : 0,
                            Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &release);
        }
    }

    // Name of the live-data section handed to the main window; the prefix differs from the
    // main-window test's.
    std::string section;
};

// The preset is loaded with values the window can neither show nor type. Every collector from 1 to
// 33 is then stepped through and the layout saved. The file must come back byte for byte, so
// showing a value writes nothing back into the table.
TEST_F(FormSetTest, SteppingThroughCollectorsChangesNothing) {
    std::string path = writeLayout("preset.a3d", [](CollectorTable& t) {
        FillPresetLayout(t);
        t.Kolvo[30] = 255;              // a count the edit could not type
        t.Kind[31] = 40;                // an index past the list
        t.Nozzle[31] = 77;
        t.Name[32][0] = 3;
        t.Name[32][1] = '\t';           // a control byte in a name
        t.X[33] = 75;                   // outside the edit's range
    });
    std::vector<uint8_t> before = bytes(path);
    createWindows(path);
    // Collector 31's kind 40 and nozzle 77 lie past both combo lists, so both combos show no item
    // (-1) rather than some nearby item.
    for (int c = 1; c <= 33; ++c) {
        FormSet->ScrollBarNomberKollectors->setValue(c);
        EXPECT_EQ(FormSet->LabelNomber->text().toStdString(), "Номер коллектора " + std::to_string(c));
        if (c == 31) {
            EXPECT_EQ(FormSet->ComboBoxType->currentIndex(), -1);
            EXPECT_EQ(FormSet->ComboBoxJet->currentIndex(), -1);
        }
    }
    // Back at collector 1, the X edit shows the preset's value with a comma as the decimal mark.
    FormSet->ScrollBarNomberKollectors->setValue(1);
    EXPECT_EQ(FormSet->EditPosX->text(), "-0,86");
    ASSERT_TRUE(FormSet->SaveFile());
    EXPECT_EQ(bytes(path), before);
    EXPECT_TRUE(messages->log.empty());
}

// The window's first place (500, 500) hangs off a 1280x1024 screen: under a window manager its
// frame, title bar and all, is moved onto the screen, at its own size.
TEST_F(FormSetTest, ItsFrameComesWholeOntoTheScreen) {
    OverrideAvailableGeometry(QRect(0, 0, 1280, 1024));
    OverrideFrameMargins(FrameMargins{1, 24, 1, 1});
    createWindows(writeLayout("preset.a3d", FillPresetLayout));
    // The client size is taken before show: the move onto the screen must not shrink the window.
    const QSize client = FormSet->size();
    FormSet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FormSet));
    QApplication::processEvents();
    EXPECT_EQ(FormSet->size(), client);
    // Margins of 1, 24, 1 and 1 make the frame 2 wider and 25 taller than the client, pushed
    // against the bottom-right corner. A 600x400 client would get its frame at (1280-600-2,
    // 1024-400-25) = (678, 599).
    EXPECT_EQ(FrameOf(FormSet), (Box{1280 - client.width() - 2, 1024 - client.height() - 25, client.width() + 2,
                                     client.height() + 25}));
}

TEST_F(FormSetTest, TypingGoesThroughTheKeyFilter) {
    // Only collector 2 is set up, as a ring, and edited; the last check shows collector 1 kept its
    // value.
    createWindows(writeLayout("a.a3d", [](CollectorTable& t) { t.Kind[2] = kKindRing; }));
    FormSet->show();
    FormSet->ScrollBarNomberKollectors->setValue(2);
    CollectorTable& t = VisualiserInstance().collectors;
    type(FormSet->EditPosX, "-75");
    // "-75" is below the X range, so the table holds the bound, -50, while the typed text stays as
    // it was.
    EXPECT_EQ(t.X[2], -50);
    type(FormSet->EditPosX, "2.555");   // "." enters ","; the third decimal is refused
    EXPECT_EQ(FormSet->EditPosX->text(), "2,55");
    EXPECT_FLOAT_EQ(t.X[2], 2.55f);
    type(FormSet->EditSweep, "-75");    // no "-" here
    EXPECT_EQ(FormSet->EditSweep->text(), "75");
    // The sweep takes digits only, and 75 is above its range, so the stored size is 50.
    EXPECT_EQ(t.Size[2], 50);
    // The edit takes at most three digits, so "3000" shows "300", and the table caps the count at
    // 44. One Backspace leaves "30", which is in range and stored as typed.
    type(FormSet->EditKolvo, "3000");
    EXPECT_EQ(FormSet->EditKolvo->text(), "300");
    EXPECT_EQ(t.Kolvo[2], 44);
    QTest::keyClick(FormSet->EditKolvo, Qt::Key_Backspace);
    EXPECT_EQ(t.Kolvo[2], 30);
    type(FormSet->EditName, "Кольцо");
    // The stored name is padded with blanks to 16 characters: six letters and ten blanks.
    EXPECT_EQ(CollectorName(t, 2), "Кольцо          ");
    EXPECT_EQ(t.X[1], 0) << "collector 1 untouched";

    // A user scroll writes the field; the bar's label follows.
    FormSet->ScrollBarKlapDMX->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One user step from 0 gives valve channel 1, and the label shows that channel in its text.
    EXPECT_EQ(t.ValveDmx[2], 1);
    EXPECT_EQ(FormSet->LabelKlapDMX->text().toStdString(), "КлапDMX 1>>30");
    // The signal is emitted directly, as a user's pick of item 4 would emit it, and writes nozzle
    // 4.
    FormSet->ComboBoxJet->activated(4);
    EXPECT_EQ(t.Nozzle[2], 4);
}

// An empty name is stored as 16 blanks, yet the box shows "". A click at its right end followed by
// typing must put "Show1" at the start of the name, padded to 16, and this must survive a save and
// a reload.
TEST_F(FormSetTest, ANameTypedAtTheEndOfItsBoxIsStored) {
    createWindows(writeLayout("a.a3d", [](CollectorTable& t) {
        t.Kind[2] = kKindRing;
        SetCollectorName(t, 2, "");     // a name the window itself left empty: 16 blanks
    }));
    FormSet->show();
    FormSet->ScrollBarNomberKollectors->setValue(2);
    QLineEdit* edit = FormSet->EditName;
    EXPECT_EQ(edit->text(), "");
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    QTest::keyClicks(edit, "Show1");
    EXPECT_EQ(CollectorName(VisualiserInstance().collectors, 2), "Show1           ");
    ASSERT_TRUE(FormSet->SaveFile());
    auto t = std::make_unique<CollectorTable>();
    ASSERT_TRUE(LoadLayoutFile(Path("a.a3d"), *t).ok());
    EXPECT_EQ(CollectorName(*t, 2), "Show1           ");
}

// Creation sets the scroll bars without moving the main window's step (10000 ms). Two user steps
// down then bring it to 5000 ms.
TEST_F(FormSetTest, TheTourTimerFollowsOnlyTheUser) {
    createWindows(Path("none.a3d"));
    EXPECT_EQ(FormMain->tmrStep->interval(), 10000) << "creation leaves the main window's step";
    EXPECT_EQ(FormSet->lblDelay->text().toStdString(), "Время выхода струи 0ms");
    FormSet->ScrollBarTimer->triggerAction(QAbstractSlider::SliderSingleStepSub);
    FormSet->ScrollBarTimer->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(FormMain->tmrStep->interval(), 5000);
    // A programmatic value of 10 reads 250ms on the delay label.
    FormSet->ScrollBarDElay->setValue(10);
    EXPECT_EQ(FormSet->lblDelay->text().toStdString(), "Время выхода струи 250ms");

    // Without a layout the report is shown but written nowhere.
    FormSet->btn5->click();
    EXPECT_TRUE(FormSet->MemoRashet->isVisibleTo(FormSet));
    EXPECT_EQ(FormSet->MemoRashet->toPlainText().toStdString(),
              "Программа визуализации фонтанов\nИмя файла: No File\n ");
    // The name is checked relative to the working directory, where a name built from "No File"
    // would land.
    EXPECT_FALSE(std::filesystem::exists("No File.txR"));
}

TEST_F(FormSetTest, AViewButtonWritesTheReportAndTheNotes) {
    std::string path = writeLayout("ring.a3d", [](CollectorTable& t) {
        t.Kind[1] = kKindRing;
        t.Nozzle[1] = 4;
        t.Kolvo[1] = 5;
        t.Kind[2] = kKindRing;
        t.SpotDmx[2] = 1;
        t.SpotGroups[2] = 2;
        t.ValveDmx[2] = 8;
        t.Kolvo[2] = 4;
    });
    createWindows(path);
    // The area view is the one chosen when a layout loads.
    EXPECT_TRUE(FormSet->SpeedButtonArea->isChecked());
    FormSet->MemoTxt->setPlainText("первая\nвторая");
    // Switching to the report builds it and writes both companion files, the report and the notes.
    FormSet->SpeedButtonMemoRaschet->click();
    EXPECT_TRUE(FormSet->MemoRashet->isVisibleTo(FormSet));
    EXPECT_FALSE(FormSet->PaintBox->isVisibleTo(FormSet));
    std::string report, notes;
    ASSERT_TRUE(ReadTextCompanion(LayoutReportPath(path), report));
    EXPECT_EQ(report, FormSet->MemoRashet->toPlainText().toStdString());
    EXPECT_NE(report.find("Колво форсунок 5 шт"), std::string::npos);
    // Lights 1..6 (two groups of three) and valves 8..11.
    EXPECT_NE(report.find("\nADR DMX свет от 1 до 6\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nADR DMX Клапана от 8 до 11\n"), std::string::npos) << report;
    std::string raw;
    ASSERT_TRUE(ReadWholeFile(LayoutNotesPath(path), raw));
    // The raw notes file has CRLF line ends and a closing CRLF, while the memo held "\n" and no
    // trailing newline.
    EXPECT_EQ(raw, "первая\r\nвторая\r\n");
    FormSet->SpeedButtonMemoTxt->click();
    EXPECT_TRUE(FormSet->MemoTxt->isVisibleTo(FormSet));
    EXPECT_FALSE(FormSet->MemoRashet->isVisibleTo(FormSet));
}

TEST_F(FormSetTest, SaveWithoutAFileAsksForOneAndCopiesKeepTheTour) {
    createWindows(Path("none.a3d"));
    messages->log.clear();
    CollectorTable& t = VisualiserInstance().collectors;
    // After btn7, collector 29 is a line. Setting TourLast to 9 lets the paste below show that it
    // leaves the tour alone.
    FormSet->btn7->click();
    EXPECT_EQ(t.Kind[29], kKindLine);
    t.TourLast() = 9;
    FormSet->ScrollBarNomberKollectors->setValue(3);
    // Paste stays disabled until something has been copied.
    EXPECT_FALSE(FormSet->SpeedButtonPaste->isEnabled());
    FormSet->SpeedButtonCopy->click();
    ASSERT_TRUE(FormSet->SpeedButtonPaste->isEnabled());
    FormSet->ScrollBarNomberKollectors->setValue(1);
    FormSet->SpeedButtonPaste->click();
    // Collector 3's pump channel, 119, has been pasted into collector 1.
    EXPECT_EQ(t.PumpDmx[1], 119);
    EXPECT_EQ(t.TourLast(), 9);
    // ChkOff turns collector 2 off, while the shown collector 1 keeps its box checked.
    FormSet->SpeedButtonChkOff->click();
    EXPECT_EQ(t.Enabled[2], 0);
    EXPECT_TRUE(FormSet->chkon->isChecked());

    FormSet->MemoTxt->setPlainText("с новым именем");
    // A Save As that fails leaves the path and the captions.
    FileDialog::SetAnswerer([&](const FileDialog&) -> std::optional<QString> {
        return QString::fromStdString(Path("no such folder/x.a3d"));
    });
    QString title = FormSet->windowTitle();
    FormSet->SpeedButtonSaveAs->click();
    // Exactly one error box for the failed write, and neither the layout path nor the window title
    // moves.
    ASSERT_EQ(messages->log.size(), 1u);
    EXPECT_EQ(messages->log[0].kind, MessageKind::Error);
    EXPECT_EQ(VisualiserInstance().LayoutFileName, "No File");
    EXPECT_EQ(FormSet->windowTitle(), title);
    messages->log.clear();

    // Save with no file behind it asks once through the file dialog. The new name then becomes the
    // layout path and the title, and the notes are written beside it.
    std::string chosen = Path("new.a3d");
    int asked = 0;
    FileDialog::SetAnswerer([&](const FileDialog&) -> std::optional<QString> {
        ++asked;
        return QString::fromStdString(chosen);
    });
    FormSet->SpeedButtonSave->click();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(VisualiserInstance().LayoutFileName, chosen);
    EXPECT_EQ(FormSet->windowTitle().toStdString(), "Установка параметров фонтана File:" + chosen);
    std::string notes;
    ASSERT_TRUE(ReadTextCompanion(LayoutNotesPath(chosen), notes)) << "the notes go with the new name";
    EXPECT_EQ(notes, "с новым именем");
    // The file exists now, so this Save writes without asking and tells nothing.
    FormSet->SpeedButtonSave->click();
    EXPECT_EQ(asked, 1) << "the file exists now";
    EXPECT_TRUE(messages->log.empty());
}

// Notes typed with no layout loaded are written to no file the operator did not choose: they wait
// in the memo, and the close asks to save a layout with them.
TEST_F(FormSetTest, NotesWithoutALayoutWaitForOneAndTheCloseAsks) {
    // Each answer gets fresh windows. The end of the loop removes the chosen layout and its notes,
    // so the No round cannot see what the Yes round saved.
    for (Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        createWindows(Path("none.a3d"));
        messages->log.clear();
        FormSet->MemoTxt->setPlainText("без макета");
        FormSet->SpeedButtonMemoRaschet->click();   // building the report saves the notes of a layout
        FormSet->SpeedButtonMemoTxt->click();
        // A layout-less memo must not create a notes file named after "No File" in the working
        // directory.
        EXPECT_FALSE(std::filesystem::exists("No File.txT"));
        EXPECT_TRUE(messages->log.empty());

        const std::string chosen = Path("with notes.a3d");
        FileDialog::SetAnswerer([&](const FileDialog&) -> std::optional<QString> { return QString::fromStdString(chosen); });
        messages->answers = {answer};
        // Closing the main window asks the question; the save it leads to happens when the layout
        // window is deleted below.
        FormMain->close();
        ASSERT_EQ(messages->log.size(), 1u);
        EXPECT_EQ(messages->log[0].kind, MessageKind::Question);
        EXPECT_EQ(messages->log[0].text, "Заметки набраны без макета и не сохранены.\r\nСохранить макет вместе с ними?");
        delete FormSet;
        FormSet = nullptr;
        std::string notes;
        EXPECT_EQ(bool(ReadTextCompanion(LayoutNotesPath(chosen), notes)), answer == Answer::Yes);
        if (answer == Answer::Yes) {
            EXPECT_EQ(notes, "без макета");
            EXPECT_EQ(IniFile(Path("Glimmora.ini")).readString("File", "LastFile", ""), chosen);
        }
        // The notes also never land in a file named after the program in the test folder.
        EXPECT_FALSE(std::filesystem::exists(Path("Glimmora.txT")));
        EXPECT_FALSE(std::filesystem::exists("No File.txT"));
        delete FormMain;
        FormMain = nullptr;
        std::filesystem::remove(chosen);
        std::filesystem::remove(LayoutNotesPath(chosen));
    }
}

// Notes that could not be read at load (over their bound, a pipe, a failing disk) are not
// replaced by the empty memo shown for them: not by the views' saves, a Save As onto the layout,
// another layout's open or the close. Notes typed afterwards are saved.
TEST_F(FormSetTest, RefusedNotesOutliveTheSavesUntilTheOperatorTypes) {
    const std::string layout = writeLayout("park.a3d", [](CollectorTable&) {});
    const std::string other = writeLayout("other.a3d", [](CollectorTable&) {});
    const std::string notes = LayoutNotesPath(layout);
    // Save As is answered with the layout's own path, so it saves onto the layout whose notes
    // could not be read.
    FileDialog::SetAnswerer([&](const FileDialog&) -> std::optional<QString> { return QString::fromStdString(layout); });
    enum Kind { Oversized, Fifo, FailingDisk };
    for (const Kind kind : {Oversized, Fifo, FailingDisk}) {
        SCOPED_TRACE(kind == Fifo ? "a FIFO" : kind == Oversized ? "an oversized file" : "a failing disk");
        std::filesystem::remove(notes);
        // The oversized case is one byte past the bound; the other two use a short note with a
        // CRLF end.
        const std::string kept = kind == Oversized ? std::string(kMaxTextCompanionBytes + 1, 'x') : "pump 3 leaks\r\n";
        const bool fifo = kind == Fifo;
        if (fifo) ASSERT_EQ(::mkfifo(notes.c_str(), 0600), 0);
        else ASSERT_TRUE(WriteFileAtomic(notes, kept));
        // A FIFO must still be a FIFO; any other notes file must still hold exactly what was
        // written.
        auto untouched = [&] {
            std::string now;
            return fifo ? std::filesystem::is_fifo(notes) : ReadWholeFile(notes, now) && now == kept;
        };
        messages->log.clear();
        std::optional<test::FileSeamScope> disk;
        // The seam fails only the notes path, with EIO, and only until the optional is reset.
        if (kind == FailingDisk) disk.emplace(FileLayerSeam{[&](const std::string& p) { return p == notes ? EIO : 0; }, {}});
        createWindows(layout);
        ASSERT_EQ(VisualiserInstance().LayoutFileName, layout);
        EXPECT_EQ(FormSet->MemoTxt->toPlainText(), "");
        // The unreadable notes are told once, at the load, with their path in the text; the saves
        // and the close that follow add no message.
        ASSERT_EQ(messages->log.size(), 1u) << "told once, at the load";
        EXPECT_NE(messages->log[0].text.find(notes), std::string::npos) << messages->log[0].text;
        FormSet->SpeedButtonMemoRaschet->click();
        FormSet->SpeedButtonMemoTxt->click();
        FormSet->SpeedButtonSaveAs->click();
        FormMain->close();
        deleteWindows();
        disk.reset();   // the check reads through the same file layer
        EXPECT_TRUE(untouched());
        EXPECT_EQ(messages->log.size(), 1u);
        if (kind == FailingDisk) continue;   // read again, the notes show

        createWindows(layout);
        // Opening another layout and coming back still leaves the notes untouched. Only keys typed
        // into the memo make them the operator's to save.
        ASSERT_TRUE(FormSet->OpenLayout(other));
        EXPECT_TRUE(untouched());
        ASSERT_TRUE(FormSet->OpenLayout(layout));
        FormSet->MemoTxt->setFocus();
        QTest::keyClicks(FormSet->MemoTxt, "pump 3");
        FormSet->SpeedButtonMemoRaschet->click();
        std::string raw;
        // A FIFO at the notes path has been replaced by a regular file holding just the typed text
        // with CRLF.
        EXPECT_TRUE(std::filesystem::is_regular_file(notes));
        ASSERT_TRUE(ReadWholeFile(notes, raw));
        EXPECT_EQ(raw, "pump 3\r\n");
        deleteWindows();
    }
}

// Notes are typed for a layout that has no file. The Yes answer must save that table (collector 1
// a ring) and the notes under the chosen name before the open loads "other.a3d" in their place.
TEST_F(FormSetTest, OpeningALayoutOverNotesWithoutOneOffersToSaveThemWithTheirLayout) {
    const std::string other = writeLayout("other.a3d", [](CollectorTable& t) { t.Kind[1] = kKindSingle; });
    createWindows(Path("none.a3d"));
    VisualiserInstance().collectors.Kind[1] = kKindRing;
    FormSet->MemoTxt->setPlainText("к кольцу");
    const std::string chosen = Path("ring.a3d");
    FileDialog::SetAnswerer([&](const FileDialog&) -> std::optional<QString> { return QString::fromStdString(chosen); });
    messages->log.clear();
    messages->answers = {Answer::Yes};
    ASSERT_TRUE(FormSet->OpenLayout(other));
    ASSERT_EQ(messages->log.size(), 1u);
    EXPECT_EQ(messages->log[0].kind, MessageKind::Question);
    // Saved before the open replaced the layout the notes were typed for.
    auto saved = std::make_unique<CollectorTable>();
    ResetCollectorTable(*saved);
    ASSERT_TRUE(LoadLayoutFile(chosen, *saved).ok());
    EXPECT_EQ(saved->Kind[1], kKindRing);
    std::string notes;
    ASSERT_TRUE(ReadTextCompanion(LayoutNotesPath(chosen), notes));
    EXPECT_EQ(notes, "к кольцу");
    EXPECT_EQ(VisualiserInstance().LayoutFileName, other);
    EXPECT_EQ(VisualiserInstance().collectors.Kind[1], kKindSingle);
}

namespace {
// The close's question waits when SIGTERM comes: the signal answers it No.
struct SignalAnswersMessages : RecordingMessages {
    // The question is recorded, then a signal ending is flagged while it waits, and No is
    // returned, as the signal would answer it.
    Answer question(const std::string& text) override {
        RecordingMessages::question(text);
        SetEndingOnSignal(true);
        return Answer::No;
    }
};
}  // namespace

// An end on a signal can ask no one: the notes go to a file of their own beside the settings,
// named with the time of the end; the end says where, and so does the next start, once.
TEST_F(FormSetTest, AnEndOnASignalKeepsNotesWithoutALayoutInAFileOfItsOwn) {
    const std::string prefix = "Заметки без макета сохранены в ";
    // The notes of a layout named after the program are no one else's to overwrite.
    const std::string layoutNotes = Path("Glimmora.txT");
    ASSERT_TRUE(WriteTextCompanion(layoutNotes, "заметки макета Glimmora.a3d"));
    std::vector<std::string> kept;
    // The first round flags the signal before the close; the second flags it from inside the
    // close's question through SignalAnswersMessages.
    for (bool whileAsking : {false, true}) {
        SCOPED_TRACE(whileAsking ? "signal while the close asks" : "signal before the close");
        auto asking = std::make_shared<SignalAnswersMessages>();
        // Installed only in the second round. In both rounds the object is made, so its log can be
        // cleared without a check.
        if (whileAsking) InstallMessageService(asking);
        createWindows(Path("none.a3d"));
        FormSet->MemoTxt->setPlainText(QString::fromStdString("ночная правка " + std::to_string(kept.size())));
        messages->log.clear();
        asking->log.clear();
        // The flag is reset right after the close, so the window deletes and later rounds run as a
        // normal end.
        SetEndingOnSignal(!whileAsking);
        FormMain->close();
        SetEndingOnSignal(false);
        const auto& log = whileAsking ? asking->log : messages->log;
        // With the question asked, the log holds the question and then the plain note naming the
        // file; without it, only the note.
        ASSERT_EQ(log.size(), whileAsking ? 2u : 1u);
        EXPECT_EQ(log.back().kind, MessageKind::Plain);
        ASSERT_EQ(log.back().text.rfind(prefix, 0), 0u) << log.back().text;
        const std::filesystem::path path = log.back().text.substr(prefix.size());
        EXPECT_EQ(path.parent_path(), std::filesystem::path(Path("Glimmora.ini")).parent_path());
        // The name is the program name, "notes", and the date and time of the end. The optional "
        // (n)" lets a second end within the same second keep a file of its own.
        EXPECT_TRUE(std::regex_match(path.filename().string(),
                                     std::regex(R"(Glimmora notes \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \(\d+\))?\.txt)")))
            << path;
        kept.push_back(path.string());
        deleteWindows();
        // The fixture's recording service goes back in for the rest of the test.
        InstallMessageService(messages);
    }
    // Two ends, even within one second, keep two files.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(kept[0], kept[1]);
    for (size_t k = 0; k < kept.size(); ++k) {
        std::string notes;
        ASSERT_TRUE(ReadTextCompanion(kept[k], notes)) << kept[k];
        EXPECT_EQ(notes, "ночная правка " + std::to_string(k));
    }
    std::string layoutText;
    ASSERT_TRUE(ReadTextCompanion(layoutNotes, layoutText));
    EXPECT_EQ(layoutText, "заметки макета Glimmora.a3d");

    // Counts the messages that name the second round's file, the last end's.
    auto told = [&] {
        return std::count_if(messages->log.begin(), messages->log.end(),
                             [&](const auto& m) { return m.text == prefix + kept[1]; });
    };
    messages->log.clear();
    createWindows(Path("none.a3d"));
    EXPECT_EQ(told(), 1) << "the next start says where the last end kept them";
    deleteWindows();
    messages->log.clear();
    createWindows(Path("none.a3d"));
    EXPECT_EQ(told(), 0) << "once";
    deleteWindows();
    for (const std::string& k : kept) std::filesystem::remove(k);
    std::filesystem::remove(layoutNotes);
}

// A ring at collector 2 is drawn in the diagram, which is then printed to a PDF, cancelled, and
// failed.
TEST_F(FormSetTest, DiagramAndPrintout) {
    createWindows(writeLayout("ring.a3d", [](CollectorTable& t) {
        t.Kind[2] = kKindRing;
        t.Kolvo[2] = 4;
        t.X[2] = 10;
        t.Size[2] = 4;
    }));
    // The paint timer's handler is called directly, so the diagram is drawn without waiting for
    // the timer.
    FormSet->TimerPaintTimer();
    // The reference is taken once and read again after the grid click, so the click must redraw
    // into this same image.
    const QImage& img = FormSet->DiagramImage();
    // The mask drops alpha, so only the colour is compared.
    EXPECT_EQ(img.pixel(2, 2) & 0xFFFFFF, 0x000000u) << "the frame";
    EXPECT_EQ(img.pixel(600, 520) & 0xFFFFFF, 0xFF0000u) << "the first dot, red";
    EXPECT_EQ(img.pixel(100, 50) & 0xFFFFFF, 0xFFFFFFu) << "no grid yet";
    FormSet->SpeedButtonGrid->click();
    EXPECT_EQ(img.pixel(100, 50) & 0xFFFFFF, 0x808080u) << "a grey grid line at x = 100";

    std::string pdf = Path("page.pdf");
    // An answerer returning false stands for Cancel on the print dialog.
    PrintDialog::SetAnswerer([](QPrinter&) { return false; });
    FormSet->SpeedButtonPrint->click();
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "cancel prints nothing";
    PrintDialog::SetAnswerer([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    FormSet->SpeedButtonPrint->click();
    std::vector<uint8_t> b = bytes(pdf);
    std::string text(b.begin(), b.end());
    ASSERT_GT(text.size(), 5u);
    EXPECT_EQ(text.substr(0, 5), "%PDF-");
    // A PDF's page tree with "/Count 1" means a single page.
    EXPECT_NE(text.find("/Count 1"), std::string::npos) << "one page";
    EXPECT_TRUE(messages->log.empty());

    // A page that cannot begin is told.
    PrintDialog::SetAnswerer([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(Path("no such folder/page.pdf")));
        return true;
    });
    FormSet->SpeedButtonPrint->click();
    ASSERT_EQ(messages->log.size(), 1u);
    EXPECT_EQ(messages->log[0].text, "Печать невозможна");
}

}  // namespace
