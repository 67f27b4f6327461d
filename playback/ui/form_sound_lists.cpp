// The sound window's two lists: the show play list (Play List page) with the loading of the
// current show, and the background music list (Schedule page) with its player and volume.
#include "playback/ui/form_sound.h"

#include "common/file_io.h"
#include "common/ui/qt_helpers.h"
#include "core/data_files.h"
#include "core/event_log.h"
#include "core/settings_file.h"
#include "core/show_data.h"
#include "core/text_routines.h"
#include "core/track_file.h"
#include "core/ui/form_maim.h"
#include "dmx/ui/form_usb_com.h"
#include "platform/audio.h"
#include "platform/media_player.h"
#include "platform/message_service.h"
#include "platform/program_paths.h"
#include "playback/modes.h"
#include "playback/play_lists.h"
#include "sequencer/ui/form_sequenser.h"

#include <QFileInfo>

#include <string>
#include <vector>

using namespace spirelo;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Copies each row's text from top to bottom, giving the order that is saved to a list file or
// rearranged by a drop.
std::vector<std::string> Entries(const QListWidget* box) {
    std::vector<std::string> items;
    items.reserve(size_t(box->count()));
    for (int i = 0; i < box->count(); ++i) items.push_back(box->item(i)->text().toStdString());
    return items;
}

// Clearing first means the box holds only the given entries, in their order; any earlier current
// row and selection are lost, so callers that need a row set it again afterwards.
void FillList(QListWidget* box, const std::vector<std::string>& items) {
    box->clear();
    for (const std::string& s : items) box->addItem(Q(s));
}

// Fills box from a list file and selects the stored row (0 when it no longer exists); true when
// the file gave at least one line.
bool LoadListBox(QListWidget* box, const std::string& file, int32_t& row, QLabel* countLabel) {
    std::vector<std::string> items;
    // With no file name there is nothing to read: the box is left untouched and the caller keeps
    // its previous dialog names.
    if (file.empty()) return false;
    // On a failed read the box keeps its old entries; only failures that IsReadFailure accepts are
    // reported to the operator.
    if (const IoResult r = ReadPathList(file, items); !r) {
        if (IsReadFailure(file, r)) ReportReadFailure(file, r);
        return false;
    }
    FillList(box, items);
    // A file with no lines still clears the box, but the count label is left as it was and false
    // is returned.
    if (box->count() == 0) return false;
    // The stored row is rewritten through the reference, so the caller's value ends up holding the
    // row that was actually selected.
    row = MusicListIndex(row, box->count());
    box->setCurrentRow(row);
    countLabel->setText(QString::number(box->count()));
    return true;
}

// Appends every file the dialog gave, in its order; the dialog opens next in their folder. A
// name that cannot be stored in a list is left out, and the operator told.
void AddChosenFiles(FileDialog& dlg, QListWidget* box, QWidget* parent) {
    // A cancelled dialog adds nothing.
    if (!dlg.Execute(parent)) return;
    std::vector<std::string> refused;
    for (const QString& f : dlg.Files) {
        if (FitsPathList(f.toStdString())) box->addItem(f);
        else refused.push_back(f.toStdString());
    }
    // All refused names are reported together in one warning, after the accepted ones have been
    // added.
    if (!refused.empty()) Messages().warning(PathsNotAddedText(refused));
}

void DeleteSelected(QListWidget* box) {
    // The selection is taken once before the loop. Each row is looked up again because every
    // removal shifts the rows below it. takeItem hands the item back to the caller, so it must be
    // deleted here.
    for (QListWidgetItem* item : box->selectedItems()) delete box->takeItem(box->row(item));
}

bool DragAccepted(SoundListBox* box, QObject* source, int x, int y) {
    // Only a drag from the same box with a current item is accepted, so a drop can only reorder
    // entries, never bring in new ones. A refused drag sets the mark to -2 instead of a target
    // row.
    const bool accept = source == box && box->currentItem() != nullptr;
    box->SetDropMark(accept ? box->TargetAt(x, y) : -2);
    return accept;
}

void DragDropped(SoundListBox* box, int x, int y) {
    // With no current item there is no entry to move. Otherwise the list is rebuilt from the moved
    // vector, and the moved entry becomes current at the row DropMove returns.
    if (!box->currentItem()) return;
    std::vector<std::string> items = Entries(box);
    const int moved = DropMove(items, box->currentRow(), box->TargetAt(x, y));
    FillList(box, items);
    box->setCurrentRow(moved);
}

}  // namespace

// ---- Files of the lists -------------------------------------------------------------------

void TFormSound::loadLists() {
    ShowData& d = ShowDataInstance();
    // The music row is passed as the stored option itself, so its corrected value is kept. The
    // dialogs take the list's name only if the file gave lines.
    if (LoadListBox(ListBoxMusic, d.MusicListFileName, d.ProgramOptions[30], lblmaxFileMusic))
        dlgOpenMusicList.FileName = dlgSaveMusicList.FileName = Q(d.MusicListFileName);
    // The title names the stored file even when it could not be read.
    GroupBoxMUsicList->setTitle(Q("Music List " + d.MusicListFileName));
    // Only the selection is brought into the list: PlayListBoxCurrent applies its own rule to
    // the stored index.
    int32_t showRow = d.ProgramOptions[24];
    // The show list is given a local copy of the row, so option 24 is left unchanged here.
    if (LoadListBox(ListBoxShow, d.ShowListFileName, showRow, lblmaxFileShow))
        SaveDialogShow.FileName = OpenDialogShow.FileName = Q(d.ShowListFileName);
}

void TFormSound::saveShowList() {
    // An empty show list is never written, so a saved file is not replaced by nothing.
    if (!ListBoxShow || ListBoxShow->count() < 1) return;
    ShowData& d = ShowDataInstance();
    // When there is no name, or the named file is gone, the list is written beside the program
    // under the program's name with the extension .shw.
    if (d.ShowListFileName.empty() || !FileExists(d.ShowListFileName))
        d.ShowListFileName = StripExt(BesideProgramPath()) + ".shw";
    const IoResult r = WritePathList(d.ShowListFileName, Entries(ListBoxShow));
    if (!r) {
        WriteLog("FormSound", "FormClose", "show_list_not_saved_" + r.message);
        ReportWriteFailure(d.ShowListFileName, r);   // the list is the operator's work
    }
    // The dialogs take the name even when the write failed, so the next save offers the same file.
    OpenDialogShow.FileName = SaveDialogShow.FileName = Q(d.ShowListFileName);
}

// ---- The show play list -------------------------------------------------------------------

bool TFormSound::PlayListBoxCurrent(bool byHand) {
    ShowData& d = ShowDataInstance();
    // The area is cleared before any checks, including for an empty list or a load that is later
    // stopped.
    ClearAreaForNewSong();
    const int count = ListBoxShow->count();
    if (count < 1) return true;
    int& index = d.ProgramOptions[24];
    // The stored index is normalised by ShowListIndex and written back to option 24 before it is
    // used as a row.
    index = ShowListIndex(index, count);
    ListBoxShow->setCurrentRow(index);
    ListBoxShow->item(index)->setSelected(true);
    const std::string path = ListBoxShow->item(index)->text().toStdString();
    // A missing or unusable entry keeps the running show: its name, tracks and audio.
    const bool replaces = FileExists(path);
    // The keep-work step is asked only when a file would replace the show. Returning false is the
    // only way the caller learns that the load was stopped.
    if (replaces && !KeepWorkBeforeLoad(true, false, byHand)) return false;
    const FileLoad r = replaces ? OpenTrackFile(d, path) : FileLoad::Missing;
    // A file with the old layout is taken up in the same way as a current one.
    if (r == FileLoad::Loaded || r == FileLoad::OldLayout) {
        ShowTrackEditState();
        MadePlayFile();
        // This runs after ShowTrackEditState and MadePlayFile, so the values the controls have
        // normalised are what is recorded as saved.
        ShowFilesTakenUp(true, false);
        if (FormMaim) {
            if (FormMaim->OpenDialogTrack) FormMaim->OpenDialogTrack->FileName = Q(d.sNameFileProject);
            if (FormMaim->SaveDialogTrack) FormMaim->SaveDialogTrack->FileName = Q(d.sNameFileProject);
            FormMaim->SetTrackCaption(Q(d.sNameFileProject));
            if (FormMaim->SpeedButtonSaveFile) FormMaim->SpeedButtonSaveFile->setEnabled(true);
        }
        // The add dialog opens next in the folder of the show just loaded.
        OpenDialogListBox.FileName = Q(path);
    }
    // The sequencer is redrawn whatever the outcome, because the area was cleared at the start.
    if (FormSequenser) FormSequenser->RedrawAllarea();
    else WriteLog("FormSound", "PlayListBoxCurrent", "not_assigned_FormSequenser");
    // A missing file or a failed load still returns true; the running show stays in place.
    return true;
}

void TFormSound::setNextFile(bool byHand) {
    const int count = ListBoxShow->count();
    if (count < 1) return;
    ShowData& d = ShowDataInstance();
    // Stepping through the list switches to dance mode before the next entry is loaded.
    d.AquelMode = kModeDance;
    ListBoxShow->clearSelection();
    // The index is advanced before loading. The result of PlayListBoxCurrent is not used, so the
    // index stays advanced even if loading is stopped.
    d.ProgramOptions[24] = NextIndex(d.ProgramOptions[24], count);
    PlayListBoxCurrent(byHand);
}

void TFormSound::setPrevFile() {
    const int count = ListBoxShow->count();
    if (count < 1) return;
    ShowData& d = ShowDataInstance();
    d.AquelMode = kModeDance;
    ListBoxShow->clearSelection();
    d.ProgramOptions[24] = PrevIndex(d.ProgramOptions[24], count);
    PlayListBoxCurrent();
}

void TFormSound::SpeedButtonPrevClick() { setPrevFile(); }
void TFormSound::SpeedButtonFollowClick() { setNextFile(); }

void TFormSound::ListBoxShowClick() {
    ShowData& d = ShowDataInstance();
    // Option 11 chooses the gesture that loads an entry: when it is 1 a single click does nothing,
    // and ListBoxShowDblClick does nothing when it is 0. A click with no current row is ignored.
    if (d.ProgramOptions[11] == 1 || ListBoxShow->currentRow() < 0) return;
    d.ProgramOptions[24] = ListBoxShow->currentRow();
    PlayListBoxCurrent();
}

void TFormSound::ListBoxShowDblClick() {
    ShowData& d = ShowDataInstance();
    if (d.ProgramOptions[11] == 0 || ListBoxShow->currentRow() < 0) return;
    // Unlike a single click, a double click also switches to dance mode.
    d.AquelMode = kModeDance;
    d.ProgramOptions[24] = ListBoxShow->currentRow();
    PlayListBoxCurrent();
}

bool TFormSound::ListBoxShowDragOver(QObject* source, int x, int y) {
    return DragAccepted(ListBoxShow, source, x, y);
}

void TFormSound::ListBoxShowDragDrop(int x, int y) { DragDropped(ListBoxShow, x, y); }

void TFormSound::SpeedButtonAddListClick() {
    AddChosenFiles(OpenDialogListBox, ListBoxShow, this);
    lblmaxFileShow->setText(QString::number(ListBoxShow->count()));
}

void TFormSound::SpeedButtonClearOneListClick() {
    if (ListBoxShow->count() < 1) return;
    DeleteSelected(ListBoxShow);
    lblmaxFileShow->setText(QString::number(ListBoxShow->count()));
}

void TFormSound::SpeedButtonListClearClick() {
    if (ListBoxShow->count() < 1) return;
    if (Messages().question("Delete all list files?") != Answer::Yes) return;
    ListBoxShow->clear();
    // Clearing the show list also resets its stored index to the first row.
    ShowDataInstance().ProgramOptions[24] = 0;
    lblmaxFileShow->setText("NO");
}

void TFormSound::SpeedButtonLoadListClick() {
    if (!OpenDialogShow.Execute(this)) return;
    ShowData& d = ShowDataInstance();
    std::vector<std::string> items;
    const std::string file = OpenDialogShow.FileName.toStdString();
    if (const IoResult r = ReadPathList(file, items); !r) {
        WriteLog("FormSound", "SpeedButtonLoadListClick", "show_list_not_read");
        ReportReadFailure(file, r);
        return;
    }
    // A failed read returns before this point, leaving both the box and ShowListFileName as they
    // were.
    FillList(ListBoxShow, items);
    SaveDialogShow.FileName = OpenDialogShow.FileName;
    d.ShowListFileName = file;
}

void TFormSound::SpeedButtonSaveListClick() {
    if (!SaveDialogShow.Execute(this)) return;
    ShowData& d = ShowDataInstance();
    const std::string file = SaveDialogShow.FileName.toStdString();
    const IoResult r = WritePathList(file, Entries(ListBoxShow));
    if (!r) {
        ReportWriteFailure(file, r);
        return;
    }
    OpenDialogShow.FileName = SaveDialogShow.FileName;
    d.ShowListFileName = file;
    // The settings are written again so that the new list name is stored with them.
    WriteIniSettings(d, CustomerTextsOfDmxWindow());
}

// ---- The background music list ------------------------------------------------------------

void TFormSound::PlayListMusicCurrent() {
    ShowData& d = ShowDataInstance();
    const int count = ListBoxMusic->count();
    if (count < 1) return;
    int& index = d.ProgramOptions[30];
    // MusicListIndex corrects the stored index for the current count and writes it back to option
    // 30.
    index = MusicListIndex(index, count);
    ListBoxMusic->setCurrentRow(index);
    ListBoxMusic->item(index)->setSelected(true);
    lblmaxFileMusic->setText(QString::number(count));
    const std::string path = ListBoxMusic->item(index)->text().toStdString();
    // Without an existing file, a start request of 1 and a player, the entry is only selected.
    // setNextMusic, setPrevMusic and ListBoxMusicDblClick set the request before calling this.
    if (!FileExists(path) || d.MusicStartRequest != 1 || !MediaPlayer) return;
    // The request is cleared before Open, so a file that fails to open is not tried again on the
    // next call.
    d.MusicStartRequest = 0;
    if (!MediaPlayer->Open(path)) {
        WriteLog("FormSound", "PlayListMusicCurrent", "media_not_open");
        return;
    }
    // While the window is made the entry is only opened: a later MUSIC plays it from its start.
    if (!creating_ && d.AquelMode == kModeMusic) MediaPlayer->Play();
    // The track bar works in milliseconds and runs from 0 to the opened file's length.
    ScrollBarMusicTrack->setValue(0);
    ScrollBarMusicTrack->setMaximum(int(MediaPlayer->LengthMs()));
    GroupBoxMusic->setTitle(Q("Music List " + path + " "));
}

void TFormSound::setNextMusic() {
    const int count = ListBoxMusic->count();
    if (count < 1) return;
    ShowData& d = ShowDataInstance();
    // Stepping through the list requests a start, so the new entry is opened at once, and it plays
    // if the mode is MUSIC.
    d.MusicStartRequest = 1;
    ListBoxMusic->clearSelection();
    d.ProgramOptions[30] = NextIndex(d.ProgramOptions[30], count);
    PlayListMusicCurrent();
}

void TFormSound::setPrevMusic() {
    const int count = ListBoxMusic->count();
    if (count < 1) return;
    ShowData& d = ShowDataInstance();
    d.MusicStartRequest = 1;
    ListBoxMusic->clearSelection();
    d.ProgramOptions[30] = PrevIndex(d.ProgramOptions[30], count);
    PlayListMusicCurrent();
}

void TFormSound::SpeedButtonPrevMusicClick() { setPrevMusic(); }
void TFormSound::SpeedButtonFollowMusicClick() { setNextMusic(); }

void TFormSound::ListBoxMusicDblClick() {
    const int row = ListBoxMusic->currentRow();
    if (row < 1) return;
    ShowData& d = ShowDataInstance();
    d.ProgramOptions[30] = row;
    // A double click switches to MUSIC mode and requests a start, so the chosen entry is opened
    // and plays.
    d.AquelMode = kModeMusic;
    d.MusicStartRequest = 1;
    PlayListMusicCurrent();
}

bool TFormSound::ListBoxMusicDragOver(QObject* source, int x, int y) {
    return DragAccepted(ListBoxMusic, source, x, y);
}

void TFormSound::ListBoxMusicDragDrop(int x, int y) { DragDropped(ListBoxMusic, x, y); }

void TFormSound::SpeedButtonAddMusicClick() {
    AddChosenFiles(dlgOpenSoundMusic, ListBoxMusic, this);
    lblmaxFileMusic->setText(QString::number(ListBoxMusic->count()));
}

void TFormSound::SpeedButtonClearOneMusicClick() {
    if (ListBoxMusic->count() < 1) return;
    DeleteSelected(ListBoxMusic);
    lblmaxFileMusic->setText(QString::number(ListBoxMusic->count()));
}

void TFormSound::SpeedButtonClearAllMusicClick() {
    if (ListBoxMusic->count() < 1) return;
    if (Messages().question("Delete all list files?") != Answer::Yes) return;
    // Unlike the show list, option 30 is left as it was.
    ListBoxMusic->clear();
    lblmaxFileMusic->setText("NO");
}

void TFormSound::SpeedButtonLoadListMusicClick() {
    if (!dlgOpenMusicList.Execute(this)) return;
    ShowData& d = ShowDataInstance();
    std::vector<std::string> items;
    const std::string file = dlgOpenMusicList.FileName.toStdString();
    if (const IoResult r = ReadPathList(file, items); !r) {
        WriteLog("FormSound", "SpeedButtonLoadListMusicClick", "music_list_not_read");
        ReportReadFailure(file, r);
        return;
    }
    FillList(ListBoxMusic, items);
    dlgSaveMusicList.FileName = dlgOpenMusicList.FileName;
    d.MusicListFileName = file;
    // Loading updates the count and the group title, which a failed read leaves unchanged.
    lblmaxFileMusic->setText(QString::number(ListBoxMusic->count()));
    GroupBoxMUsicList->setTitle(Q("Music List " + file));
}

void TFormSound::SpeedButtonSaveListMusicClick() {
    if (!dlgSaveMusicList.Execute(this)) return;
    ShowData& d = ShowDataInstance();
    const std::string file = dlgSaveMusicList.FileName.toStdString();
    const IoResult r = WritePathList(file, Entries(ListBoxMusic));
    if (!r) {
        ReportWriteFailure(file, r);
        return;
    }
    dlgOpenMusicList.FileName = dlgSaveMusicList.FileName;
    d.MusicListFileName = file;
    lblmaxFileMusic->setText(QString::number(ListBoxMusic->count()));
    GroupBoxMUsicList->setTitle(Q("Music List " + file));
}

// Outside MUSIC the seek commands only move the position: no background music over a show.
void TFormSound::SpeedButtoneNDClick() {
    // With no player or no open file the button does nothing.
    if (!MediaPlayer || !MediaPlayer->IsOpen()) return;
    MediaPlayer->SeekMs(ToFinishPositionMs(MediaPlayer->LengthMs()));
    if (ShowDataInstance().AquelMode == kModeMusic) MediaPlayer->Play();
}

void TFormSound::ScrollBarMusicTrackScroll() {
    if (!MediaPlayer || !MediaPlayer->IsOpen()) return;
    // During actionTriggered the slider position already holds the new place but the value does
    // not yet, which is why sliderPosition is read.
    MediaPlayer->SeekMs(ScrollBarMusicTrack->sliderPosition());
    if (ShowDataInstance().AquelMode == kModeMusic) MediaPlayer->Play();
}

void TFormSound::ScrollBarVolumMusicChange() {
    const int v = ScrollBarVolumMusic->value();
    // The label always follows the bar, even when the gain is left alone.
    lblvolume->setText(Q(MusicVolumeText(v)));
    // The gain is the whole output's: only MUSIC may set it from the music bars.
    if (ShowDataInstance().AquelMode == kModeMusic)
        SetVolume(MusicVolumeWord(ScrollBarVolmusicMain->value(), v));
}

void TFormSound::ScrollBarVolumMusicScroll() {
    // The stored option takes the slider position for the same reason as the track bar: on
    // actionTriggered the value has not moved yet.
    ShowDataInstance().ProgramOptions[15] = ScrollBarVolumMusic->sliderPosition();
}

void TFormSound::SetVolume(int level) {
    // The level is clamped to the 16-bit range before it is narrowed, for example -5 gives 0 and
    // 70000 gives 65535, and the same value is passed for both arguments.
    const int l = level < 0 ? 0 : (level > 65535 ? 65535 : level);
    SetWaveOutGain(uint16_t(l), uint16_t(l));
}

void TFormSound::connectListHandlers() {
    // Both show-list gestures are connected, and option 11 decides which one acts; the music list
    // reacts only to double clicks.
    connect(ListBoxShow, &QListWidget::itemClicked, this, [this] { ListBoxShowClick(); });
    connect(ListBoxShow, &QListWidget::itemDoubleClicked, this, [this] { ListBoxShowDblClick(); });
    ListBoxShow->dragOver = [this](QObject* s, int x, int y) { return ListBoxShowDragOver(s, x, y); };
    // The source is dropped here because the drag-over hook has already accepted only drags from
    // this box.
    ListBoxShow->dragDrop = [this](QObject*, int x, int y) { ListBoxShowDragDrop(x, y); };
    connect(SpeedButtonLoadList, &QToolButton::clicked, this, &TFormSound::SpeedButtonLoadListClick);
    connect(SpeedButtonSaveList, &QToolButton::clicked, this, &TFormSound::SpeedButtonSaveListClick);
    connect(SpeedButtonAddList, &QToolButton::clicked, this, &TFormSound::SpeedButtonAddListClick);
    connect(SpeedButtonClearOneList, &QToolButton::clicked, this, &TFormSound::SpeedButtonClearOneListClick);
    connect(SpeedButtonListClear, &QToolButton::clicked, this, &TFormSound::SpeedButtonListClearClick);
    connect(SpeedButtonPrev, &QToolButton::clicked, this, &TFormSound::SpeedButtonPrevClick);
    connect(SpeedButtonFollow, &QToolButton::clicked, this, &TFormSound::SpeedButtonFollowClick);

    connect(ListBoxMusic, &QListWidget::itemDoubleClicked, this, [this] { ListBoxMusicDblClick(); });
    ListBoxMusic->dragOver = [this](QObject* s, int x, int y) { return ListBoxMusicDragOver(s, x, y); };
    ListBoxMusic->dragDrop = [this](QObject*, int x, int y) { ListBoxMusicDragDrop(x, y); };
    connect(SpeedButtonAddMusic, &QToolButton::clicked, this, &TFormSound::SpeedButtonAddMusicClick);
    connect(SpeedButtonClearOneMusic, &QToolButton::clicked, this, &TFormSound::SpeedButtonClearOneMusicClick);
    connect(SpeedButtonClearAllMusic, &QToolButton::clicked, this, &TFormSound::SpeedButtonClearAllMusicClick);
    connect(SpeedButtonLoadListMusic, &QToolButton::clicked, this, &TFormSound::SpeedButtonLoadListMusicClick);
    connect(SpeedButtonSaveListMusic, &QToolButton::clicked, this, &TFormSound::SpeedButtonSaveListMusicClick);
    connect(SpeedButtonPrevMusic, &QToolButton::clicked, this, &TFormSound::SpeedButtonPrevMusicClick);
    connect(SpeedButtonFollowMusic, &QToolButton::clicked, this, &TFormSound::SpeedButtonFollowMusicClick);
    connect(SpeedButtoneND, &QToolButton::clicked, this, &TFormSound::SpeedButtoneNDClick);
    connect(ScrollBarMusicTrack, &QScrollBar::actionTriggered, this, [this] { ScrollBarMusicTrackScroll(); });
    // valueChanged updates the label and gain for every change, while actionTriggered stores the
    // setting only for the operator's own actions on the bar.
    connect(ScrollBarVolumMusic, &QScrollBar::valueChanged, this, [this] { ScrollBarVolumMusicChange(); });
    connect(ScrollBarVolumMusic, &QScrollBar::actionTriggered, this, [this] { ScrollBarVolumMusicScroll(); });
}
