/*
 * A fixed-size settings window that edits one collector at a time in the shared table from
 * VisualiserInstance() and draws the layout as a diagram. The collector selector sets
 * CurrentCollector, and ReturnScrollKollektor then copies that collector into the edits, combos
 * and bars. User edits, combo choices and scroll actions write back into the table, while
 * refreshes only move controls and labels. A one-second timer redraws an off-screen image, which
 * DiagramBox shows through a window chosen by the vertical bar, and recounts jets. Layouts are
 * opened and saved with companion notes and report files, and FormDestroy saves settings only
 * after FormCreate has run.
 */
#include "visualiser/ui/form_set.h"

#include "common/file_io.h"
#include "common/ui/qt_helpers.h"
#include "common/ui/text_fit.h"
#include "common/ui/window_placement.h"
#include "platform/message_service.h"
#include "platform/termination_signals.h"
#include "visualiser/layout_file.h"
#include "visualiser/layout_report.h"
#include "visualiser/ui/form_main.h"
#include "visualiser/ui/print_dialog.h"
#include "visualiser/visualiser_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <ctime>
#include <filesystem>

using namespace spirelo;

TFormSet* FormSet = nullptr;

namespace {

// Base window title; setCaptions appends the current layout path to it.
const char* kCaption = "Установка параметров фонтана";
// fromStdString reads the bytes as UTF-8, so the Cyrillic literals and file paths convert as
// written.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The left panel runs from x 4 to 248 and the diagram view starts at 254, below a toolbar row
// whose buttons sit at y 3 with height 26.
constexpr int kPanelLeft = 4;
constexpr int kPanelWidth = 244;
constexpr int kViewLeft = 254;
constexpr int kViewTop = 34;
constexpr int kViewHeight = 800;
// The number of diagram rows that do not fit in the view, so the vertical bar's value is the top
// image row shown.
constexpr int kVertRange = kDiagramSize - kViewHeight;   // 0..200

// Width is the caption's text width plus 14, but never below 30. x advances by that width plus a
// 2-pixel gap so successive calls lay buttons out left to right: a 40-pixel caption gives w 54 and
// moves x by 56. NoFocus keeps a click from taking focus away from an edit.
QToolButton* MakeSpeedButton(QWidget* parent, const QString& caption, const QString& hint, int& x,
                             bool checkable = false) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCheckable(checkable);
    int w = std::max(30, b->fontMetrics().horizontalAdvance(caption) + 14);
    b->setGeometry(x, 3, w, 26);
    x += w + 2;
    return b;
}

QLabel* MakeLabel(QWidget* parent, int y) {
    auto* l = new QLabel(parent);
    l->setGeometry(kPanelLeft, y, kPanelWidth, 17);
    return l;
}

QScrollBar* MakeBar(QWidget* parent, int min, int max, int page, int y) {
    auto* s = new QScrollBar(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setPageStep(page);
    s->setGeometry(kPanelLeft, y, kPanelWidth, 16);
    return s;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& hint, int x, int y, int w) {
    auto* e = new QLineEdit(parent);
    e->setToolTip(hint);
    e->setGeometry(x, y, w, 22);
    return e;
}

}  // namespace

// Opaque painting is set because paintEvent covers the whole box with the image, so Qt need not
// clear the background first.
DiagramBox::DiagramBox(TFormSet* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DiagramBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    int top = owner_->ScrollBarVert->value();
    // Copies kViewHeight rows starting at the bar's value. At the bar's maximum, kVertRange, the
    // last kViewHeight rows of the square image are shown.
    p.drawImage(QPoint(0, 0), owner_->DiagramImage(), QRect(0, top, kDiagramSize, kViewHeight));
}

// The image starts white so the box shows a blank diagram until the first timer tick paints it.
// FitTexts runs after every control exists.
TFormSet::TFormSet(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      diagram_(kDiagramSize, kDiagramSize, QImage::Format_RGB32) {
    diagram_.fill(Qt::white);
    createControls();
    spirelo::FitTexts(this);
}

// FormDestroy clears created_ on its first full run, so calling it again here writes nothing
// twice.
TFormSet::~TFormSet() { FormDestroy(); }

void TFormSet::createControls() {
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // Width is the view plus 22, leaving room for the 16-pixel vertical bar placed 2 pixels right
    // of the view.
    setFixedSize(kViewLeft + kDiagramSize + 22, kViewTop + kViewHeight + 4);

    int x = kPanelLeft;
    SpeedButtonNew = MakeSpeedButton(this, "New", "Новый файл", x);
    SpeedButtonOpen = MakeSpeedButton(this, "Open", "Открыть файл", x);
    SpeedButtonSave = MakeSpeedButton(this, "Save", "Сохранить", x);
    SpeedButtonSaveAs = MakeSpeedButton(this, "Save as", "Сохранить с новым именем", x);
    // The extra 8 pixels separate button groups on the toolbar.
    x += 8;
    SpeedButtonCopyFromLast = MakeSpeedButton(this, "Copy last", "Копирование с предыдущей", x);
    SpeedButtonCopy = MakeSpeedButton(this, "Copy", "Копирование в буфер", x);
    SpeedButtonPaste = MakeSpeedButton(this, "Paste", "Вставка из буфера", x);
    x += 8;
    SpeedButtonGrid = MakeSpeedButton(this, "Grid", "Вкл сетку", x, true);
    SpeedButtonArea = MakeSpeedButton(this, "Diagram", "Схема", x, true);
    SpeedButtonMemoRaschet = MakeSpeedButton(this, "Report", "Расчёт", x, true);
    btn5 = MakeSpeedButton(this, "Calc", "Расчёт", x, true);
    SpeedButtonMemoTxt = MakeSpeedButton(this, "Notes", "Заметки", x, true);
    viewGroup = new QButtonGroup(this);
    viewGroup->setExclusive(true);
    // The four view buttons are exclusive, so exactly one view is checked. Report and Calc both
    // show the same report memo, as ViewButtonClick sets.
    for (QToolButton* b : {SpeedButtonArea, SpeedButtonMemoRaschet, btn5, SpeedButtonMemoTxt}) viewGroup->addButton(b);
    SpeedButtonArea->setChecked(true);
    x += 8;
    SpeedButtonPrint = MakeSpeedButton(this, "Print", "Печать", x);
    x += 8;
    SpeedButtonChkOn = MakeSpeedButton(this, "on", "Включить все коллекторы", x);
    SpeedButtonChkOff = MakeSpeedButton(this, "off", "Только текущий коллектор", x);
    btn7 = MakeSpeedButton(this, "WR", "Записать образец", x);
    // Paste stays disabled until Copy has filled the buffer.
    SpeedButtonPaste->setEnabled(false);

    int y = kViewTop;
    LabelNomber = MakeLabel(this, y);
    LabelNomber->setText(Q(NumberLabel(1)));
    // Collectors are numbered from 1, matching the clamp in CurrentCollector.
    ScrollBarNomberKollectors = MakeBar(this, 1, kCollectors, 10, y + 18);
    ScrollBarNomberKollectors->setValue(1);
    y += 40;
    ComboBoxType = new QComboBox(this);
    for (int k = 0; k < kCollectorKinds; ++k) ComboBoxType->addItem(Q(CollectorKindText(k)));
    ComboBoxType->setGeometry(kPanelLeft, y, 170, 24);
    chkon = new QCheckBox("on", this);
    chkon->setGeometry(kPanelLeft + 178, y, kPanelWidth - 178, 24);
    y += 28;
    ComboBoxJet = new QComboBox(this);
    for (int k = 0; k < kNozzleKinds; ++k) ComboBoxJet->addItem(Q(NozzleText(k)));
    ComboBoxJet->setGeometry(kPanelLeft, y, 170, 24);
    y += 28;
    EditName = MakeEdit(this, "Имя коллектора", kPanelLeft, y, kPanelWidth);
    y += 26;
    // (244 − 8) / 3 = 78, so three edits with two 4-pixel gaps take 242 of the 244 panel pixels.
    const int w3 = (kPanelWidth - 8) / 3;
    EditPosX = MakeEdit(this, "X, m", kPanelLeft, y, w3);
    EditPosY = MakeEdit(this, "Y, m", kPanelLeft + w3 + 4, y, w3);
    EditPosZ = MakeEdit(this, "Z, m", kPanelLeft + 2 * (w3 + 4), y, w3);
    y += 26;
    EditSweep = MakeEdit(this, "Размер коллектора, m", kPanelLeft, y, w3);
    EditHigh = MakeEdit(this, "Высота струи, m", kPanelLeft + w3 + 4, y, w3);
    EditNaklon = MakeEdit(this, "Наклон струи, m", kPanelLeft + 2 * (w3 + 4), y, w3);
    y += 26;
    EditKolvo = MakeEdit(this, "Количество форсунок, шт", kPanelLeft, y, w3);
    EditSpot = MakeEdit(this, "Количество прожекторов, шт", kPanelLeft + w3 + 4, y, w3);
    y += 30;
    // Ties each numeric edit to its field. eventFilter, editChanged and ReturnScrollKollektor all
    // look edits up through this list.
    fieldEdits_ = {{EditPosX, EditField::PosX},   {EditPosY, EditField::PosY},     {EditPosZ, EditField::PosZ},
                   {EditSweep, EditField::Sweep}, {EditHigh, EditField::High},     {EditNaklon, EditField::Naklon},
                   {EditKolvo, EditField::Kolvo}, {EditSpot, EditField::Spot}};

    // Places a label with its bar 18 pixels below it, then moves y down 38 for the next pair.
    auto pair = [&](QLabel*& label, QScrollBar*& bar, int min, int max, int page) {
        label = MakeLabel(this, y);
        bar = MakeBar(this, min, max, page, y + 18);
        y += 38;
    };
    pair(LabelRotatAll, ScrollBarRotatAll, 0, 359, 90);
    pair(LabelRotatJet, ScrollBarRotatJet, 0, 359, 90);
    pair(LabelLengJet, ScrollBarLengJet, 50, 250, 50);
    pair(LabelProp, ScrollBarProporcia, 0, 180, 45);
    pair(LabelSpotDMX, ScrollBarSpotDMX, 0, 512, 48);
    pair(LabelFriqDMX, ScrollBarFriqDMX, 0, 512, 100);
    pair(LabelKlapDMX, ScrollBarKlapDMX, 0, 512, 100);
    pair(LabelSkewDMX, ScrollBarSkewDMX, 0, 512, 10);
    pair(LabelMin, ScrollBarMin, 0, 150, 10);
    pair(LabelMax, ScrollBarMax, 50, 255, 10);
    pair(lblDelay, ScrollBarDElay, 0, 250, 10);
    // The tour step in seconds, from 3 to 21 and 7 by default. Its value sets FormMain's step
    // timer.
    ScrollBarTimer = MakeBar(this, 3, 21, 1, y);
    ScrollBarTimer->setToolTip("Шаг тура, s");
    ScrollBarTimer->setValue(7);
    // These defaults are set before any signal is connected, so they write nothing into the table.
    // updateLabels then shows them.
    ScrollBarLengJet->setValue(100);
    ScrollBarMax->setValue(255);
    updateLabels();

    PaintBox = new DiagramBox(this, this);
    PaintBox->setGeometry(kViewLeft, kViewTop, kDiagramSize, kViewHeight);
    ScrollBarVert = new QScrollBar(Qt::Vertical, this);
    ScrollBarVert->setRange(0, kVertRange);
    ScrollBarVert->setPageStep(100);
    ScrollBarVert->setGeometry(kViewLeft + kDiagramSize + 2, kViewTop, 16, kViewHeight);
    // The report memo, the notes memo and the diagram with its bar share one area; ViewButtonClick
    // shows only the view that is checked.
    MemoRashet = new QPlainTextEdit(this);
    MemoRashet->setGeometry(kViewLeft, kViewTop, kDiagramSize + 18, kViewHeight);
    MemoRashet->setReadOnly(true);
    MemoRashet->hide();
    MemoTxt = new QPlainTextEdit(this);
    MemoTxt->setGeometry(kViewLeft, kViewTop, kDiagramSize + 18, kViewHeight);
    MemoTxt->hide();

    // Ticks every 1000 ms but is started only at the end of FormCreate.
    TimerPaint = MakeTimer(this, 1000);
    dlgOpen.Filter = dlgSave.Filter = "Файлы виртуального фонтана *.a3d |*.a3d";
    dlgOpen.DefaultExt = dlgSave.DefaultExt = "*.a3d";

    connect(ScrollBarNomberKollectors, &QScrollBar::valueChanged, this, [this] { ScrollBarNomberKollectorsChange(); });
    connect(TimerPaint, &QTimer::timeout, this, [this] { TimerPaintTimer(); });
    connect(SpeedButtonNew, &QToolButton::clicked, this, [this] { SpeedButtonNewClick(); });
    connect(SpeedButtonOpen, &QToolButton::clicked, this, [this] { SpeedButtonOpenClick(); });
    connect(SpeedButtonSave, &QToolButton::clicked, this, [this] { SpeedButtonSaveClick(); });
    connect(SpeedButtonSaveAs, &QToolButton::clicked, this, [this] { SpeedButtonSaveAsClick(); });
    connect(SpeedButtonCopyFromLast, &QToolButton::clicked, this, [this] { SpeedButtonCopyFromLastClick(); });
    connect(SpeedButtonCopy, &QToolButton::clicked, this, [this] { SpeedButtonCopyClick(); });
    connect(SpeedButtonPaste, &QToolButton::clicked, this, [this] { SpeedButtonPasteClick(); });
    connect(SpeedButtonGrid, &QToolButton::clicked, this, [this] { SpeedButtonGridClick(); });
    for (QToolButton* b : {SpeedButtonArea, SpeedButtonMemoRaschet, btn5, SpeedButtonMemoTxt})
        connect(b, &QToolButton::clicked, this, [this] { ViewButtonClick(); });
    connect(SpeedButtonPrint, &QToolButton::clicked, this, [this] { SpeedButtonPrintClick(); });
    connect(SpeedButtonChkOn, &QToolButton::clicked, this, [this] { SpeedButtonChkOnClick(); });
    connect(SpeedButtonChkOff, &QToolButton::clicked, this, [this] { SpeedButtonChkOffClick(); });
    connect(btn7, &QToolButton::clicked, this, [this] { btn7Click(); });

    // Only the user's edits write the collector: a refresh must not change what it shows.
    for (const FieldEdit& f : fieldEdits_) {
        // The filter sees each key before the edit does, so FilterEditKey can drop or replace it.
        f.edit->installEventFilter(this);
        // f is captured by value, so each lambda keeps its own edit and field pair after the loop
        // ends.
        connect(f.edit, &QLineEdit::textEdited, this, [this, f] { editChanged(f.edit, f.field); });
    }
    // The name is written into the table on every keystroke, not only when editing ends.
    connect(EditName, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetCollectorName(VisualiserInstance().collectors, CurrentCollector(), text.toStdString());
    });
    // activated fires only on a user choice, so setCurrentIndex during a refresh never writes the
    // index back. The index is stored as uint8_t.
    connect(ComboBoxType, &QComboBox::activated, this,
            [this](int i) { VisualiserInstance().collectors.Kind[CurrentCollector()] = uint8_t(i); });
    connect(ComboBoxJet, &QComboBox::activated, this,
            [this](int i) { VisualiserInstance().collectors.Nozzle[CurrentCollector()] = uint8_t(i); });
    // clicked, unlike toggled, is not emitted by setChecked, so a refresh leaves Enabled
    // untouched.
    connect(chkon, &QCheckBox::clicked, this,
            [this](bool on) { VisualiserInstance().collectors.Enabled[CurrentCollector()] = on ? 1 : 0; });

    // A scroll writes the field; a change (the user's or a refresh's) only the label.
    auto scroll = [this](QScrollBar* bar, auto store) {
        // When actionTriggered fires, sliderPosition already holds the position after the action,
        // while value has not yet changed. So the store receives the new position.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar, store](int) {
            store(VisualiserInstance().collectors, CurrentCollector(), bar->sliderPosition());
        });
        connect(bar, &QScrollBar::valueChanged, this, [this] { updateLabels(); });
    };
    // Each store casts to the field's type: floats for the rotations, 8-bit for ranges up to 255,
    // and 16-bit for the 0..512 DMX bars.
    scroll(ScrollBarRotatAll, [](CollectorTable& t, int c, int p) { t.RotatAll[c] = float(p); });
    scroll(ScrollBarRotatJet, [](CollectorTable& t, int c, int p) { t.RotatJet[c] = float(p); });
    scroll(ScrollBarLengJet, [](CollectorTable& t, int c, int p) { t.LengJet[c] = uint8_t(p); });
    scroll(ScrollBarProporcia, [](CollectorTable& t, int c, int p) { t.Proporcia[c] = uint8_t(p); });
    scroll(ScrollBarSpotDMX, [](CollectorTable& t, int c, int p) { t.SpotDmx[c] = uint16_t(p); });
    scroll(ScrollBarFriqDMX, [](CollectorTable& t, int c, int p) { t.PumpDmx[c] = uint16_t(p); });
    scroll(ScrollBarKlapDMX, [](CollectorTable& t, int c, int p) { t.ValveDmx[c] = uint16_t(p); });
    scroll(ScrollBarSkewDMX, [](CollectorTable& t, int c, int p) { t.SkewDmx[c] = uint16_t(p); });
    scroll(ScrollBarMin, [](CollectorTable& t, int c, int p) { t.Min[c] = uint8_t(p); });
    scroll(ScrollBarMax, [](CollectorTable& t, int c, int p) { t.Max[c] = uint8_t(p); });
    // The delay bar has no store; moving it only relabels.
    connect(ScrollBarDElay, &QScrollBar::valueChanged, this, [this] { updateLabels(); });
    connect(ScrollBarTimer, &QScrollBar::valueChanged, this, [](int p) {
        // The value is in seconds and the interval in milliseconds, so 7 gives 7000. Nothing
        // happens while FormMain is null.
        if (FormMain) FormMain->tmrStep->setInterval(p * 1000);
    });
    // Using PaintBox as the context object drops the connection with the box.
    connect(ScrollBarVert, &QScrollBar::valueChanged, PaintBox, [this] { PaintBox->update(); });
}

// Restores the saved position, 500,500 by default, and PlaceOnScreen then keeps the window
// visible. It opens the start layout and remembers its path in both dialogs only if the layout
// opened. created_ is set before the timer starts, so FormDestroy will save settings.
void TFormSet::FormCreate() {
    IniFile& ini = FormMain->Ini();
    int left = int(ini.readInteger("FormSet", "Left", 500));
    int top = int(ini.readInteger("FormSet", "Top", 500));
    // The stored value is read and then discarded.
    ini.readInteger("FormSet", "Kollectors", 1);   // read as before; the selector starts at 1
    move(left, top);
    spirelo::PlaceOnScreen(this);
    ScrollBarNomberKollectors->setValue(1);
    // Set directly because setValue(1) emits nothing when the bar already shows 1, which would
    // leave the change handler unrun.
    VisualiserInstance().CurrentCollector = 1;
    std::string path = FormMain->StartLayoutPath();
    if (OpenFile(path)) dlgOpen.FileName = dlgSave.FileName = Q(path);
    ReturnScrollKollektor();
    created_ = true;
    SetTimerEnabled(TimerPaint, true);
}

// Always stops the timer. Settings and notes are saved only once, only after FormCreate and only
// while FormMain exists. Each save also writes the fixed value 1510 under the Price section.
void TFormSet::FormDestroy() {
    if (TimerPaint) TimerPaint->stop();
    if (!created_ || !FormMain) return;
    created_ = false;
    IniFile& ini = FormMain->Ini();
    ini.writeInteger("FormSet", "Left", pos().x());
    ini.writeInteger("FormSet", "Top", pos().y());
    ini.writeInteger("FormSet", "Kollectors", ScrollBarNomberKollectors->value());
    ini.writeInteger("Price", "Truba_D30mm_S2mm_1m", 1510);
    FormMain->SaveIni();
    saveNotes();
}

int TFormSet::CurrentCollector() const {
    // A stored 0 reads as collector 1, and anything past kCollectors reads as the last one.
    return std::clamp(VisualiserInstance().CurrentCollector, 1, kCollectors);
}

void TFormSet::saveNotes() {
    const std::string& layout = VisualiserInstance().LayoutFileName;
    // Without a layout the notes stay in the memo: the next saved layout takes them along.
    if (layout == kNoLayoutFile) return;
    // refusedNotes_ may hold back a write for this path and text. After a successful write it is
    // told through saved().
    const std::string path = LayoutNotesPath(layout);
    std::string text = MemoTxt->toPlainText().toStdString();
    if (refusedNotes_.keeps(path, text)) return;
    IoResult io = WriteTextCompanion(path, text);
    if (io) refusedNotes_.saved(path);
    else Messages().error("Не могу записать " + path + "\r\n" + io.message);
}

// Notes counted as loose by NotesWithoutLayout normally lead to a question, and answering Yes
// opens Save As. Only when a termination signal ends the program and the notes are still loose
// does the code write them to a time-stamped file next to the ini file.
void TFormSet::KeepNotesWithoutLayout() {
    const VisualiserState& s = VisualiserInstance();
    auto loose = [&] { return NotesWithoutLayout(s.LayoutFileName, MemoTxt->toPlainText().toStdString()); };
    if (!loose()) return;
    if (!EndingOnSignal()) {
        if (Messages().question("Заметки набраны без макета и не сохранены.\r\nСохранить макет вместе с ними?") ==
            Answer::Yes)
            SpeedButtonSaveAsClick();
        // Answered by the operator, not by a signal that ended the box or the dialog.
        if (!EndingOnSignal() || !loose()) return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    std::string path = KeptNotesPath(s.IniFileName, when);
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing; such a path counts as free.
    // Numbered variants 1 to 99 are tried while the candidate exists.
    for (int taken = 1; taken < 100 && std::filesystem::exists(path, ec); ++taken)
        path = KeptNotesPath(s.IniFileName, when, taken);
    IoResult io = WriteTextCompanion(path, MemoTxt->toPlainText().toStdString());
    if (!io) {
        Messages().error("Не могу записать " + path + "\r\n" + io.message);
        return;
    }
    Messages().message("Заметки без макета сохранены в " + path);
    // The kept file's path is recorded in FormMain's ini.
    if (FormMain) RememberKeptNotes(FormMain->Ini(), path);
}

bool TFormSet::OpenFile(const std::string& path) {
    VisualiserState& s = VisualiserInstance();
    // Asked before the load replaces the layout that the notes were typed for.
    KeepNotesWithoutLayout();
    // Loads into the shared table. The caption and any message from the loader are shown even when
    // loading fails.
    LayoutLoadResult r = LoadLayoutFile(path, s.collectors);
    if (FormMain) FormMain->setWindowTitle(Q(r.caption));
    if (!r.message.empty()) Messages().message(r.message);
    if (!r.ok()) return false;
    // The notes belong to their layout: keep the old ones, then show the new layout's.
    if (s.LayoutFileName != path) saveNotes();
    s.LayoutFileName = path;
    std::string notes;
    const IoResult io = ReadTextCompanion(LayoutNotesPath(path), notes);
    // IsReadFailure decides which read results get reported. When the read fails, the memo is
    // cleared instead.
    if (IsReadFailure(LayoutNotesPath(path), io))
        Messages().error("Ошибка чтения файла " + LayoutNotesPath(path) + "\r\n" + io.message);
    // refusedNotes_ learns how the new notes read, which later guides saveNotes.
    refusedNotes_.loaded(LayoutNotesPath(path), io);
    MemoTxt->setPlainText(io ? Q(notes) : QString());
    return true;
}

bool TFormSet::SaveFile() {
    VisualiserState& s = VisualiserInstance();
    // Without a layout name nothing is written and false is returned. SpeedButtonSaveClick sends
    // that case to Save As.
    if (s.LayoutFileName == kNoLayoutFile) return false;
    LayoutSaveResult r = SaveLayoutFile(s.LayoutFileName, s.collectors);
    if (!r.io) {
        Messages().error("Ошибка записи файла " + s.LayoutFileName + "\r\n" + r.io.message);
        return false;
    }
    if (FormMain) FormMain->setWindowTitle(Q(r.caption));
    return true;
}

void TFormSet::setCaptions(const std::string& path) {
    setWindowTitle(Q(std::string(kCaption) + " File:" + path));
}

// After a successful open, the dialog path, the window caption and a return to collector 1 follow,
// with every control refreshed from the loaded table.
bool TFormSet::OpenLayout(const std::string& path) {
    if (!OpenFile(path)) return false;
    setCaptions(path);
    dlgSave.FileName = Q(path);
    VisualiserInstance().CurrentCollector = 1;
    ScrollBarNomberKollectors->setValue(1);
    ReturnScrollKollektor();
    return true;
}

void TFormSet::ScrollBarNomberKollectorsChange() {
    // The bar's range keeps this within 1..kCollectors.
    VisualiserInstance().CurrentCollector = ScrollBarNomberKollectors->value();
    LabelNomber->setText(Q(NumberLabel(ScrollBarNomberKollectors->value())));
    ReturnScrollKollektor();
}

// Most labels take only their bar's value. The spot and valve labels also read SpotGroups and
// Kolvo of the current collector. The delay label uses FormMain's DMX input interval, or 25 ms
// when FormMain is null.
void TFormSet::updateLabels() {
    const CollectorTable& t = VisualiserInstance().collectors;
    int c = CurrentCollector();
    LabelRotatAll->setText(Q(RotatAllLabel(ScrollBarRotatAll->value())));
    LabelRotatJet->setText(Q(RotatJetLabel(ScrollBarRotatJet->value())));
    LabelLengJet->setText(Q(LengJetLabel(ScrollBarLengJet->value())));
    LabelProp->setText(Q(ProporciaLabel(ScrollBarProporcia->value())));
    LabelSpotDMX->setText(Q(SpotDmxLabel(ScrollBarSpotDMX->value(), t.SpotGroups[c])));
    LabelFriqDMX->setText(Q(PumpDmxLabel(ScrollBarFriqDMX->value())));
    LabelKlapDMX->setText(Q(ValveDmxLabel(ScrollBarKlapDMX->value(), t.Kolvo[c])));
    LabelSkewDMX->setText(Q(SkewDmxLabel(ScrollBarSkewDMX->value())));
    LabelMin->setText(Q(MinLabel(ScrollBarMin->value())));
    LabelMax->setText(Q(MaxLabel(ScrollBarMax->value())));
    int interval = FormMain ? FormMain->TimerDmxIn->interval() : 25;
    lblDelay->setText(Q(DelayLabel(ScrollBarDElay->value(), interval)));
}

// Copies the current collector into every control. setText and setValue emit neither textEdited
// nor actionTriggered, so the table is not written back.
void TFormSet::ReturnScrollKollektor() {
    const CollectorTable& t = VisualiserInstance().collectors;
    int c = CurrentCollector();
    LabelNomber->setText(Q(NumberLabel(c)));
    EditName->setText(Q(NameFieldText(t, c)));
    chkon->setChecked(t.Enabled[c] != 0);
    // An index from a file past the list shows no item.
    ComboBoxType->setCurrentIndex(t.Kind[c] < ComboBoxType->count() ? t.Kind[c] : -1);
    ComboBoxJet->setCurrentIndex(t.Nozzle[c] < ComboBoxJet->count() ? t.Nozzle[c] : -1);
    for (const FieldEdit& f : fieldEdits_) f.edit->setText(Q(EditFieldText(t, c, f.field)));
    auto set = [](QScrollBar* bar, double v, bool round) {
        // Clamps each stored value into its bar's range. RotatAll is rounded and RotatJet
        // truncated first, so 44.6 shows as 45 on the first bar and 44 on the second.
        bar->setValue(ClampPosition(round ? std::round(v) : v, bar->minimum(), bar->maximum()));
    };
    set(ScrollBarRotatAll, t.RotatAll[c], true);
    set(ScrollBarRotatJet, std::trunc(double(t.RotatJet[c])), false);
    set(ScrollBarProporcia, t.Proporcia[c], false);
    set(ScrollBarLengJet, t.LengJet[c], false);
    set(ScrollBarSpotDMX, t.SpotDmx[c], false);
    set(ScrollBarFriqDMX, t.PumpDmx[c], false);
    set(ScrollBarKlapDMX, t.ValveDmx[c], false);
    set(ScrollBarMax, t.Max[c], false);
    set(ScrollBarMin, t.Min[c], false);
    set(ScrollBarSkewDMX, t.SkewDmx[c], false);
    // Called once more because bars whose value did not change emit nothing, yet their labels may
    // depend on Kolvo or SpotGroups of the new collector.
    updateLabels();
}

void TFormSet::editChanged(QLineEdit* edit, EditField field) {
    // Text that is not a number (a paste) leaves the field as it was.
    ApplyEditText(VisualiserInstance().collectors, CurrentCollector(), field, edit->text().toStdString());
}

// forwarding_ lets the comma this filter sends itself pass through unchecked. Other events, and
// keys for edits not in fieldEdits_, go to the base filter.
bool TFormSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || forwarding_) return QWidget::eventFilter(watched, event);
    auto* edit = qobject_cast<QLineEdit*>(watched);
    auto it = std::find_if(fieldEdits_.begin(), fieldEdits_.end(), [&](const FieldEdit& f) { return f.edit == edit; });
    if (it == fieldEdits_.end()) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    char32_t ch;
    // Backspace becomes '\b' for FilterEditKey. Tab, Backtab and keys without text, such as
    // arrows, go to the edit unfiltered.
    if (key->key() == Qt::Key_Backspace) ch = U'\b';
    else if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->text().isEmpty()) return false;
    else ch = key->text().toUcs4().value(0);
    // FilterEditKey judges the key against the text, the selection start and its length, or the
    // caret with length 0 when nothing is selected. The length counts UTF-16 units.
    int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    int length = edit->hasSelectedText() ? int(edit->selectedText().size()) : 0;
    switch (FilterEditKey(edit->text().toStdString(), start, length, ch, it->field)) {
    case KeyVerdict::Accept: return false;
    case KeyVerdict::Drop: return true;
    // Swallows the original key and sends a plain comma keypress in its place, so the edit inserts
    // a comma.
    case KeyVerdict::AcceptAsComma: {
        QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, ",");
        forwarding_ = true;
        QCoreApplication::sendEvent(edit, &comma);
        forwarding_ = false;
        return true;
    }
    }
    return true;
}

// A click on the form itself reloads every control from the table. An edit whose text was not
// applied then shows the stored value again.
void TFormSet::mousePressEvent(QMouseEvent* e) {
    ReturnScrollKollektor();
    QWidget::mousePressEvent(e);
}

// prims_ is rebuilt on each call from the table, the current collector and the grid button. The
// screen draws with stamped dots and the printout without.
void TFormSet::drawOnto(QPainter& p, bool stampDots) {
    DiagramPrimitives(VisualiserInstance().collectors, CurrentCollector(), SpeedButtonGrid->isChecked(), prims_);
    painter_.Draw(p, prims_, stampDots);
}

// The painter ends before update is requested, so the image is no longer being painted when
// DiagramBox copies from it.
void TFormSet::PaintDiagram() {
    QPainter p(&diagram_);
    drawOnto(p, true);
    p.end();
    PaintBox->update();
}

void TFormSet::TimerPaintTimer() {
    PaintDiagram();
    VisualiserState& s = VisualiserInstance();
    // Jets are recounted from the table on each tick, after the repaint.
    RecountJets(s.collectors, s.jets);
}

void TFormSet::SpeedButtonNewClick() {
    NewLayout(VisualiserInstance().collectors);
    ReturnScrollKollektor();
}

void TFormSet::SpeedButtonOpenClick() {
    if (!dlgOpen.Execute(this)) return;
    OpenLayout(dlgOpen.FileName.toStdString());
}

// When no file exists yet at the layout path, Save As is shown in its place.
void TFormSet::SpeedButtonSaveClick() {
    // Nothing saved yet at that path: ask for one instead of doing nothing.
    if (!FileExists(VisualiserInstance().LayoutFileName)) {
        SpeedButtonSaveAsClick();
        return;
    }
    SaveFile();
}

// Writes to the chosen path first. On failure, LayoutFileName, the captions and the notes stay as
// they were.
void TFormSet::SpeedButtonSaveAsClick() {
    if (!dlgSave.Execute(this)) return;
    VisualiserState& s = VisualiserInstance();
    std::string path = dlgSave.FileName.toStdString();
    LayoutSaveResult r = SaveLayoutFile(path, s.collectors);
    if (!r.io) {
        Messages().error("Ошибка записи файла " + path + "\r\n" + r.io.message);
        return;
    }
    // The path changes only once the layout is there; the notes follow it.
    s.LayoutFileName = path;
    if (FormMain) FormMain->setWindowTitle(Q(r.caption));
    setCaptions(path);
    dlgOpen.FileName = Q(path);
    // Writes the memo under the new layout's notes path.
    saveNotes();
}

void TFormSet::SpeedButtonCopyFromLastClick() {
    // Controls are refreshed only when CopyFromLast reports a change.
    if (CopyFromLast(VisualiserInstance().collectors, CurrentCollector())) ReturnScrollKollektor();
}

void TFormSet::SpeedButtonCopyClick() {
    CopyToBuffer(VisualiserInstance().collectors, CurrentCollector());
    // From here on Paste stays enabled.
    SpeedButtonPaste->setEnabled(true);
}

void TFormSet::SpeedButtonPasteClick() {
    PasteFromBuffer(VisualiserInstance().collectors, CurrentCollector());
    ReturnScrollKollektor();
}

void TFormSet::SpeedButtonGridClick() { PaintDiagram(); }

// Shows the view whose button is checked. Both Report and Calc show the report memo. The report is
// rebuilt on every switch.
void TFormSet::ViewButtonClick() {
    PaintBox->setVisible(SpeedButtonArea->isChecked());
    ScrollBarVert->setVisible(SpeedButtonArea->isChecked());
    MemoRashet->setVisible(SpeedButtonMemoRaschet->isChecked() || btn5->isChecked());
    MemoTxt->setVisible(SpeedButtonMemoTxt->isChecked());
    SetDefMemo();
}

void TFormSet::SetDefMemo() {
    // Notes are saved first, so switching views never loses the notes memo.
    saveNotes();
    const VisualiserState& s = VisualiserInstance();
    std::string text = JoinLines(BuildReport(s.collectors, s.LayoutFileName));
    MemoRashet->setPlainText(Q(text));
    // Without a layout the report appears only in the memo. Otherwise it is also written next to
    // the layout file.
    if (s.LayoutFileName == kNoLayoutFile) return;
    const std::string path = LayoutReportPath(s.LayoutFileName);
    IoResult io = WriteTextCompanion(path, text);
    if (!io) Messages().error("Не могу записать " + path + "\r\n" + io.message);
}

void TFormSet::SpeedButtonPrintClick() {
    QPrinter printer(QPrinter::HighResolution);
    // Without a printer only the PDF file remains, and Qt would propose the home folder itself
    // as its name.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        const std::string& layout = VisualiserInstance().LayoutFileName;
        QString file = layout != kNoLayoutFile ? Q(LayoutStem(layout) + ".pdf") : QDir::home().filePath("Glimmora.pdf");
        printer.setOutputFileName(file);
    }
    // Cancelling the dialog prints nothing.
    if (!PrintDialog::Execute(printer, this)) return;
    QPainter p;
    if (!p.begin(&printer)) {
        Messages().error("Печать невозможна");
        return;
    }
    // The whole sheet, square, as large as the printable area allows.
    QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    // Both axes get the same scale, so the square diagram fills the shorter side of the printable
    // area. With an area of 4800×6600 pixels, side is 4800, and kDiagramSize units map onto 4800
    // pixels each way.
    double side = std::min(area.width(), area.height());
    p.scale(side / kDiagramSize, side / kDiagramSize);
    drawOnto(p, false);
    p.end();
}

void TFormSet::SpeedButtonChkOnClick() {
    AllOn(VisualiserInstance().collectors);
    ReturnScrollKollektor();
}

void TFormSet::SpeedButtonChkOffClick() {
    // Solo receives the current collector, and the refresh shows the resulting Enabled state.
    Solo(VisualiserInstance().collectors, CurrentCollector());
    ReturnScrollKollektor();
}

void TFormSet::btn7Click() {
    // Replaces the table with the preset layout and then refreshes the controls.
    FillPresetLayout(VisualiserInstance().collectors);
    ReturnScrollKollektor();
}
