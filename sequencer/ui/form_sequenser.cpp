/*
 * Builds and runs the sequencer editor window over the program's one ShowData. createControls lays
 * out pages, run control, tempo box and tool buttons at fixed positions and connects their
 * handlers. FormCreate builds the per-row labels and check boxes, restores the saved view and
 * loads the sequencer file's notes. One QTimer per sequencer drives SequencerExpiry, and the
 * window mirrors only the shown sequencer's step, run state and tempo. Tempo edits, step-word
 * commands and popup actions go through tempo_commands and sequencer_store, then redraw the
 * current page. The file buttons open and save the .seq file with its notes, letting the sound
 * window keep unsaved work before a load.
 */
#include "sequencer/ui/form_sequenser.h"

#include "common/file_io.h"
#include "common/text_codec.h"
#include "common/ui/qt_helpers.h"
#include "common/ui/text_fit.h"
#include "common/ui/window_placement.h"
#include "core/data_files.h"
#include "core/seq_file.h"
#include "core/settings_file.h"
#include "core/show_data.h"
#include "core/text_routines.h"
#include "dmx/ui/form_usb_com.h"
#include "platform/message_service.h"
#include "platform/program_paths.h"
#include "playback/ui/form_sound.h"
#include "sequencer/notes_file.h"
#include "sequencer/sequencer_store.h"
#include "sequencer/tempo_commands.h"
#include "sequencer/ui/page_controls.h"
#include "sequencer/ui/paint_box.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

TFormSequenser* FormSequenser = nullptr;

using spirelo::ShowData;
using spirelo::ShowDataInstance;

namespace {

using page_controls::Q;
// toStdString encodes UTF-8, the form the spirelo name and path functions receive here.
std::string S(const QString& s) { return s.toStdString(); }

// The name box shows a sequencer's name without its padding, so typing lands after it.
QString SeqNameEditText(int seq) { return Q(spirelo::NameForEdit(spirelo::SeqNameText(ShowDataInstance(), seq))); }

// Sets fixed geometry and returns the same widget, so creation and placement fit in one
// expression.
template <class W>
W* Place(W* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
    return w;
}

// A flat 24x24 tool button that never takes keyboard focus. It shows the icon when one is given,
// and otherwise the text.
QToolButton* SpeedButton(QWidget* parent, const QString& name, const QString& hint, int x, int y,
                         const QString& text = {}, const QIcon& icon = {}, bool checkable = false) {
    auto* b = Place(new QToolButton(parent), x, y, 24, 24);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    b->setCheckable(checkable);
    if (!icon.isNull()) b->setIcon(icon);
    else b->setText(text);
    return b;
}

// The range is set before the value, so a start position above QScrollBar's default 0..99 range is
// not clamped.
QScrollBar* ScrollBar(QWidget* parent, const QString& name, Qt::Orientation o, int min, int max,
                      int position, int x, int y, int width, int height) {
    auto* s = Place(new QScrollBar(o, parent), x, y, width, height);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setValue(position);
    return s;
}

// A label at a fixed place; the default size of 120 by 16 suits one line of text.
QLabel* Label(QWidget* parent, const QString& name, const QString& text, int x, int y, int width = 120,
              int height = 16) {
    auto* l = Place(new QLabel(text, parent), x, y, width, height);
    l->setObjectName(name);
    return l;
}

// A group of radio items in columns, as the original's radio group: the group box, and the
// exclusive button group whose ids are the item indices.
QButtonGroup* RadioItems(QGroupBox* box, const QStringList& items, int columns) {
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    // Column width comes from the box's inner width: a 171-wide box with 3 columns gives (171 -
    // 12) / 3 = 53.
    const int width = (box->width() - 12) / columns;
    // Rows round up, so 4 items in 3 columns take 2 rows.
    const int rows = (int(items.size()) + columns - 1) / columns;
    // Rows count as at least 1 so an empty list does not divide by zero, and rows are never
    // shorter than 18.
    const int rowHeight = std::max(18, (box->height() - 20) / std::max(1, rows));
    for (int i = 0; i < items.size(); ++i) {
        auto* r = Place(new QRadioButton(items[i], box), 6 + (i % columns) * width,
                        16 + (i / columns) * rowHeight, width, 18);
        r->setFocusPolicy(Qt::NoFocus);
        // The button's id is its index, so idClicked reports the item's index directly.
        group->addButton(r, i);
    }
    // The first item starts checked; an empty list leaves nothing checked.
    if (group->button(0)) group->button(0)->setChecked(true);
    return group;
}

// Zero-pads below 10: 9 gives "09", 12 gives "12".
QString TwoDigits(int n) { return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

// The column numbers of one group of 16 sequencers, spaced to stand over the grid's columns.
QString ColumnNumbers(int first) {
    QString text;
    // Each number is padded to 3 characters and trimmed at the end, so first 1 gives "01 02 ...
    // 16" with no trailing space.
    for (int c = 0; c < 16; ++c) text += TwoDigits(first + c).leftJustified(3, ' ');
    return text.trimmed();
}

}  // namespace

// Texts are fitted once every control and caption exists.
TFormSequenser::TFormSequenser(QWidget* parent) : QWidget(parent) {
    createControls();
    spirelo::FitTexts(this);
}

// FormDestroy is guarded by its flags, so a window never created, or one already destroyed, does
// nothing here.
TFormSequenser::~TFormSequenser() { FormDestroy(); }

// --- Building the window -----------------------------------------------------------------

void TFormSequenser::createControls() {
    // The object name and fixed size give every later absolute position below a known frame.
    setObjectName("FormSequenser");
    setWindowTitle("Sequenser");
    setFixedSize(853, 595);

    // The tab widget fills the left part of the window, and the tool column sits to its right from
    // x 664.
    PageControlmain = Place(new QTabWidget(this), 0, 0, 662, 595);
    PageControlmain->setObjectName("PageControlmain");
    PageControlmain->setFocusPolicy(Qt::NoFocus);
    // Tabs are added in order, so their indices are 0 Area RGB, 1 Area Channel, 2 Fix DMX, 3 X-Y,
    // 4 Notes. RedrawAllarea, FormMouseWheel and EditorSettings[2] rely on these numbers.
    auto page = [this](QWidget*& w, const char* name, const QString& caption) {
        w = new QWidget;
        w->setObjectName(name);
        PageControlmain->addTab(w, caption);
    };
    page(tsAreaRGB, "tsAreaRGB", "Area RGB");
    page(tsChannel, "tsChannel", "Area Channel");
    page(tsFixDmx, "tsFixDmx", "Fix DMX");
    page(tsXYDevices, "tsXYDevices", "X-Y devices");
    page(tsNotes, "tsNotes", "Notes");
    tsXYDevices->setEnabled(false);   // the X-Y figure generator is switched off in this system
    MemoNotes = new QPlainTextEdit(tsNotes);
    MemoNotes->setObjectName("MemoNotes");
    auto* notesLayout = new QHBoxLayout(tsNotes);
    notesLayout->setContentsMargins(4, 4, 4, 4);
    notesLayout->addWidget(MemoNotes);

    // The order matters: the popup menus below are attached to PaintBoxSpots and PaintBoxKlapsns,
    // which only the area pages create.
    createToolBar();
    createRunControl();
    createTempoControls();
    createAreaRgbPage();
    createAreaChannelPage();
    createFixDmxPage();
    createFixDmxTools();
    createXYPage();

    GroupBoxChangeGroup = Place(new QGroupBox(" Change group sequensers ", this), 664, 322, 187, 82);
    edtNameSeq = Place(new QLineEdit(GroupBoxChangeGroup), 8, 20, 171, 22);
    edtNameSeq->setObjectName("edtNameSeq");
    rgSeqChange = Place(new QGroupBox(GroupBoxChangeGroup), 8, 44, 171, 34);
    rgSeqChange->setObjectName("rgSeqChange");
    // Item 0 is the first group (1 to 32) and item 1 the second; SecondGroupShown reads the
    // checked id.
    rgSeqChangeItems = RadioItems(rgSeqChange, {"01-32", "33-64"}, 2);
    // The buttons are lifted to y 10 so they fit inside the 34-high box.
    for (QAbstractButton* b : rgSeqChangeItems->buttons()) b->move(b->x(), 10);
    rgSeqChange->setEnabled(false);   // the second group has names and masks only

    GroupBoxPattern = Place(new QGroupBox("Pattern ", this), 664, 408, 187, 58);
    LabelRealAdr = Label(GroupBoxPattern, "LabelRealAdr", "Adr From", 8, 18, 171);
    LabelPatternLeng = Label(GroupBoxPattern, "LabelPatternLeng", "Leng", 8, 36, 171);

    PopupMenuRGB = new QMenu(this);
    PopupMenuRGB->setObjectName("PopupMenuRGB");
    PopupMenuKlapan = new QMenu(this);
    PopupMenuKlapan->setObjectName("PopupMenuKlapan");
    // Each paint box carries its page's popup menu; both menus get the same step-word items below.
    PaintBoxSpots->PopupMenu = PopupMenuRGB;
    PaintBoxKlapsns->PopupMenu = PopupMenuKlapan;

    // Step timers: always running; the run state decides whether an expiry does anything.
    for (int i = 0; i < spirelo::kSequencers; ++i) {
        // Every sequencer gets its own timer, and each starts at kStartInterval until a step word
        // sets a new interval.
        TimerSeq[i] = spirelo::MakeTimer(this, spirelo::kStartInterval);
        TimerSeq[i]->setObjectName(QStringLiteral("TimerSeq%1").arg(i, 2, 10, QChar('0')));
    }
    // Every 300 ms the run selector follows the shown sequencer, and the window position is
    // stored.
    TimerRePaint = spirelo::MakeTimer(this, 300);
    TimerRePaint->setObjectName("TimerRePaint");
    // Every 333 ms the pattern address and length labels are refreshed.
    tmrPattern = spirelo::MakeTimer(this, 333);
    tmrPattern->setObjectName("tmrPattern");

    // --- Handlers, connected after the description's values are in place ---------------
    for (int i = 0; i < spirelo::kSequencers; ++i) {
        // Each timer captures its own index, so one handler serves all of them.
        connect(TimerSeq[i], &QTimer::timeout, this, [this, i] { JobAllviewPic(i); });
        TimerSeq[i]->start();
    }
    connect(TimerRePaint, &QTimer::timeout, this, &TFormSequenser::TimerRePaintTimer);
    connect(tmrPattern, &QTimer::timeout, this, &TFormSequenser::tmrPatternTimer);
    TimerRePaint->start();
    tmrPattern->start();

    // actionTriggered fires only for user scrolling, before the value changes, while
    // sliderPosition already holds the new position. valueChanged also fires when code sets a
    // value, so the Scroll handlers react to the user only and the Change handlers react to both.
    connect(ScrollBarNombSeq, &QScrollBar::actionTriggered, this,
            [this] { ScrollBarNombSeqScroll(ScrollBarNombSeq->sliderPosition()); });
    connect(ScrollBarNombSeq, &QScrollBar::valueChanged, this, &TFormSequenser::ScrollBarNombSeqChange);
    connect(ScrollBarScenaRun, &QScrollBar::actionTriggered, this,
            [this] { ScrollBarScenaRunScroll(ScrollBarScenaRun->sliderPosition()); });
    connect(ScrollBarScenaRun, &QScrollBar::valueChanged, this, &TFormSequenser::ScrollBarScenaRunChange);
    connect(RadioGroupSeqJobItems, &QButtonGroup::idClicked, this, &TFormSequenser::RadioGroupSeqJobClick);
    connect(SpeedButtonAlloff, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonAlloffClick);
    connect(SpeedButtonAllStop, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonAllStopClick);
    connect(SpeedButtonSeqBeg, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonSeqBegClick);
    connect(ScrollBarNombSeq33_64, &QScrollBar::valueChanged, this, &TFormSequenser::ScrollBarNombSeq33_64Change);
    connect(ScrollBarNombSeq33_64, &QScrollBar::actionTriggered, this,
            [this] { ScrollBarNombSeq33_64Scroll(ScrollBarNombSeq33_64->sliderPosition()); });

    connect(ScrollBarSeqSpeed, &QScrollBar::actionTriggered, this,
            [this] { ScrollBarSeqSpeedScroll(ScrollBarSeqSpeed->sliderPosition()); });
    connect(CheckBoxEnableTempo, &QCheckBox::clicked, this, &TFormSequenser::CheckBoxEnableTempoClick);
    // All three scope buttons share one handler, which reads which of them is checked.
    for (QToolButton* b : {SpeedButtonTempAll, SpeedButtonTempSliceSeq, SpeedButtonTempOnlyOne})
        connect(b, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonTempScopeClick);
    connect(SpeedButtonDelAllControl, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonDelAllControlClick);
    connect(SpeedButtonDelOnlyLine, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonDelOnlyLineClick);

    // The step-word commands appear in both step grids' popup menus.
    struct Item { const char* rgb; const char* klapan; const char* caption; std::function<void()> run; };
    // The bool passed to PopupStepWord says whether Rec ON is cleared first: the two stop words
    // leave it as it is.
    const Item items[] = {
        {"Popur_STOP_OFF", "MenuItem12", "Стоп и выкл", [this] { PopupStepWord(spirelo::kWordStopOff, false); }},
        {"Popur_STOP", "MenuItem13", "Стоп секвенции", [this] { PopupStepWord(spirelo::kWordStop, false); }},
        {"Popur_LOOP", "MenuItem14", "Ближайшая петля", [this] { PopupStepWord(spirelo::kWordLoop, true); }},
        {"Popur_To_Start", "MenuItem15", "Повтор с начала", [this] { PopupStepWord(spirelo::kWordToBegin, true); }},
        {"Popur_Del_ctrl_Scena", "MenuItem16", "Удалить команду", [this] { PopupStepWord(-1, true); }},
        {"popur_clear_upr", "MenuItem21", "Очистка всех упр. команд", [this] { popur_clear_uprClick(); }},
        {"popur_scena_set", "MenuItem2", "Установить сцену здесь", [this] { popur_scena_setClick(); }},
    };
    for (const Item& it : items) {
        // The same action function is connected to both menus' items, so the RGB and channel grids
        // behave alike.
        QAction* a = PopupMenuRGB->addAction(QString::fromUtf8(it.caption));
        a->setObjectName(it.rgb);
        connect(a, &QAction::triggered, this, it.run);
        QAction* b = PopupMenuKlapan->addAction(QString::fromUtf8(it.caption));
        b->setObjectName(it.klapan);
        connect(b, &QAction::triggered, this, it.run);
    }
    // Further area popup items and the area pages' handlers need the menus and paint boxes made
    // above.
    createAreaPopupItems();
    connectAreaHandlers();

    connect(PageControlmain, &QTabWidget::currentChanged, this, &TFormSequenser::PageControlmainChange);
    connect(edtNameSeq, &QLineEdit::textChanged, this, &TFormSequenser::edtNameSeqChange);
    connect(rgSeqChangeItems, &QButtonGroup::idClicked, this, &TFormSequenser::rgSeqChangeClick);
    connect(SpeedButtonOpenSequens, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonOpenSequensClick);
    connect(SpeedButtonSaveSeq, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonSaveSeqClick);
    connect(SpeedButtonSaveAsSequens, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonSaveAsSequensClick);
    connect(SpeedButtonLoadDefFile, &QToolButton::clicked, this, &TFormSequenser::SpeedButtonLoadDefFileClick);
    // The X-Y page is connected last, although the page itself is disabled.
    connectXYPage();
}

void TFormSequenser::createToolBar() {
    QStyle* st = style();
    // The file buttons use the style's standard icons.
    SpeedButtonOpenSequens = SpeedButton(this, "SpeedButtonOpenSequens", "Open file sequenser", 666, 4, {},
                                         st->standardIcon(QStyle::SP_DialogOpenButton));
    SpeedButtonSaveAsSequens = SpeedButton(this, "SpeedButtonSaveAsSequens", "Save as file sequenser", 692, 4,
                                           {}, st->standardIcon(QStyle::SP_DriveFDIcon));
    SpeedButtonSaveSeq = SpeedButton(this, "SpeedButtonSaveSeq", "Save file sequenser", 718, 4, {},
                                     st->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButtonUndo = SpeedButton(this, "SpeedButtonUndo", "Undo", 752, 4, {}, st->standardIcon(QStyle::SP_ArrowBack));
    // Undo starts disabled.
    SpeedButtonUndo->setEnabled(false);
    SpeedButtonLoadDefFile = Place(new QToolButton(this), 780, 4, 66, 24);
    SpeedButtonLoadDefFile->setObjectName("SpeedButtonLoadDefFile");
    SpeedButtonLoadDefFile->setText("DEF file");
    SpeedButtonLoadDefFile->setToolTip("Open Old Sequenser");
    SpeedButtonLoadDefFile->setFocusPolicy(Qt::NoFocus);
    // Hidden at start; SpeedButtonLoadDefFileClick hides it again after use.
    SpeedButtonLoadDefFile->setVisible(false);

    // The clear buttons show short letter captions instead of icons.
    SpeedButtonClearPattern = SpeedButton(this, "SpeedButtonClearPattern", "Clear Current Pattern", 666, 30, "CP");
    SpeedButtonClearSeq = SpeedButton(this, "SpeedButtonClearSeq", "Clear Current Sequenser", 692, 30, "CS");
    SpeedButtonClearAllSeq = SpeedButton(this, "SpeedButtonClearAllSeq", "Clear All Sequensers", 718, 30, "CA");
    // Both act while the pattern range is still the one it starts with, steps 253..254 that no
    // timer plays, so nothing seems to happen; their hints say what sets the range.
    const QString range = QString::fromUtf8(
        "Диапазон паттерна задают кнопки темпа All, Pat, 1 или полоса темпа (Pattern: Adr From ... to ...)");
    // Its hint joins its own caption with the pattern-range text shared with the paste button.
    SpeedButtonCopyPattern = SpeedButton(this, "SpeedButtonCopyPattern",
                                         QString::fromUtf8("Кпирование паттерна\n") + range, 752, 30, "cP");
    SpeedButtonCopySequens = SpeedButton(this, "SpeedButtonCopySequens", "Кпирование всего секвенсера", 778, 30, "cS");
    SpeedButtonPasteSequens = SpeedButton(
        this, "SpeedButtonPasteSequens",
        QString::fromUtf8("Вставить скопироанный блок\nПаттерн встаёт с начала диапазона паттерна. ") + range, 804,
        30, {}, st->standardIcon(QStyle::SP_FileDialogContentsView));
    // Paste starts disabled, and PageControlmainChange disables it again on every page change.
    SpeedButtonPasteSequens->setEnabled(false);
}

void TFormSequenser::createRunControl() {
    QStyle* st = style();
    GroupBoxSeq1_32 = Place(new QGroupBox(" Sequensers 1..32 ", this), 664, 58, 187, 138);
    GroupBoxSeq1_32->setObjectName("GroupBoxSeq1_32");
    // 0 to 31 selects one of the first group's 32 sequencers; ShownSeq reads it.
    ScrollBarNombSeq = ScrollBar(GroupBoxSeq1_32, "ScrollBarNombSeq", Qt::Horizontal, 0, 31, 0, 8, 20, 171, 17);
    RadioGroupSeqJob = Place(new QGroupBox(GroupBoxSeq1_32), 8, 40, 171, 38);
    RadioGroupSeqJob->setObjectName("RadioGroupSeqJob");
    // Ids 0, 1 and 2 are used directly as run states: RadioGroupSeqJobClick stores the clicked id,
    // and SetRunStateSelector checks the button whose id equals the state.
    RadioGroupSeqJobItems = RadioItems(RadioGroupSeqJob, {"Off", "Stop", "Play"}, 3);
    for (QAbstractButton* b : RadioGroupSeqJobItems->buttons()) b->move(b->x(), 12);
    // The step bar runs from 0 to kStepBarMax, and lblScena shows its value plus one.
    ScrollBarScenaRun = ScrollBar(GroupBoxSeq1_32, "ScrollBarScenaRun", Qt::Horizontal, 0, spirelo::kStepBarMax, 0,
                                  8, 84, 171, 17);
    lblScena = Label(GroupBoxSeq1_32, "lblScena", "Scena 1", 8, 110, 80);
    SpeedButtonAlloff = SpeedButton(GroupBoxSeq1_32, "SpeedButtonAlloff", "All patterns OFF", 99, 106, {},
                                    st->standardIcon(QStyle::SP_MediaStop));
    SpeedButtonAllStop = SpeedButton(GroupBoxSeq1_32, "SpeedButtonAllStop", "All  patterns STOP", 125, 106, {},
                                     st->standardIcon(QStyle::SP_MediaPause));
    SpeedButtonSeqBeg = SpeedButton(GroupBoxSeq1_32, "SpeedButtonSeqBeg", "Установить на первую сцену", 151, 106,
                                    {}, st->standardIcon(QStyle::SP_MediaSkipBackward));

    // The second group's box has the same geometry and starts hidden; rgSeqChangeClick swaps which
    // of the two boxes is visible.
    GroupBoxSeq33_64 = Place(new QGroupBox("Sequenser 33", this), 664, 58, 187, 138);
    GroupBoxSeq33_64->setObjectName("GroupBoxSeq33_64");
    // 32 to 63 selects a sequencer of the second group, starting at 32.
    ScrollBarNombSeq33_64 = ScrollBar(GroupBoxSeq33_64, "ScrollBarNombSeq33_64", Qt::Horizontal, 32, 63, 32,
                                      8, 20, 171, 17);
    GroupBoxSeq33_64->setVisible(false);
}

void TFormSequenser::createTempoControls() {
    GroupBoxTempo = Place(new QGroupBox(this), 664, 200, 187, 118);
    GroupBoxTempo->setObjectName("GroupBoxTempo");
    // The bar's value is the tempo in milliseconds, the same unit as a step word's interval.
    ScrollBarSeqSpeed = ScrollBar(GroupBoxTempo, "ScrollBarSeqSpeed", Qt::Horizontal, spirelo::kTempoMin,
                                  spirelo::kTempoMax, spirelo::kTempoStart, 8, 12, 171, 17);
    // Arrow clicks move the tempo by 100 ms and page clicks by 1000 ms.
    ScrollBarSeqSpeed->setSingleStep(100);
    ScrollBarSeqSpeed->setPageStep(1000);
    ScrollBarSeqSpeed->setToolTip("Темп паттерна в ms");
    lblTempo = Label(GroupBoxTempo, "lblTempo", "T=1 sec", 8, 32, 171);
    CheckBoxEnableTempo = Place(new QCheckBox("Rec ON", GroupBoxTempo), 8, 52, 90, 20);
    CheckBoxEnableTempo->setObjectName("CheckBoxEnableTempo");
    CheckBoxEnableTempo->setToolTip("Разрешить писать новый темп");
    SpeedButtonTempAll = SpeedButton(GroupBoxTempo, "SpeedButtonTempAll", "Change tempo all patterns", 8, 80,
                                     "All", {}, true);
    SpeedButtonTempSliceSeq = SpeedButton(GroupBoxTempo, "SpeedButtonTempSliceSeq", "Change temp in current pattern",
                                          34, 80, "Pat", {}, true);
    SpeedButtonTempOnlyOne = SpeedButton(GroupBoxTempo, "SpeedButtonTempOnlyOne", "Change temp in current scene",
                                         60, 80, "1", {}, true);
    // An exclusive group, so exactly one scope is checked; Pat is the default, which
    // SetFulltimersMode maps to the current pattern.
    TempScopeGroup = new QButtonGroup(GroupBoxTempo);
    TempScopeGroup->setExclusive(true);
    TempScopeGroup->addButton(SpeedButtonTempAll, 0);
    TempScopeGroup->addButton(SpeedButtonTempSliceSeq, 1);
    TempScopeGroup->addButton(SpeedButtonTempOnlyOne, 2);
    SpeedButtonTempSliceSeq->setChecked(true);
    SpeedButtonDelAllControl = SpeedButton(GroupBoxTempo, "SpeedButtonDelAllControl",
                                           "Удалить линии паттернов и установить время", 125, 80, "xT");
    SpeedButtonDelOnlyLine = SpeedButton(GroupBoxTempo, "SpeedButtonDelOnlyLine", "Удалить только линии паттернов",
                                         151, 80, "x|");
}

void TFormSequenser::createAreaRgbPage() {
    QWidget* p = tsAreaRGB;
    RgbToolGroup = new QButtonGroup(p);
    RgbToolGroup->setExclusive(true);
    // Each tool's button pointer is filled in through the table, so the member variables are set
    // by the loop.
    struct Tool { QToolButton** button; const char* name; const char* hint; const char* text; bool visible; };
    const Tool tools[] = {
        {&SpeedButtonRGBpen, "SpeedButtonRGBpen", "Pencil", "P", true},
        {&SpeedButtonRGBline, "SpeedButtonRGBline", "Draw line", "/", true},
        {&SpeedButtonRGBrect, "SpeedButtonRGBrect", "Paint Squire", "[]", true},
        {&SpeedButton45dw, "SpeedButton45dw", "Линия под 45 гр до границы Паттерна", "\\", true},
        {&SpeedButton45up, "SpeedButton45up", "Линия под 45 гр до границы Паттерна", "/", true},
        {&SpeedButtonRainbow, "SpeedButtonRainbow", "Линия под 45 гр до границы Паттерна", "|", true},
        {&SpeedButtonColorLine, "SpeedButtonColorLine", "Paint line different color", "~", false},
        {&sbCopyRGBtake, "sbCopyRGBtake", "Копировать выделение", "C", false},
    };
    int y = 8;
    for (const Tool& t : tools) {
        *t.button = SpeedButton(p, t.name, QString::fromUtf8(t.hint), 4, y, t.text, {}, true);
        (*t.button)->setVisible(t.visible);
        RgbToolGroup->addButton(*t.button);
        // Only visible tools move y down by 28, so hidden tools leave no gap and share the next
        // visible tool's spot.
        if (t.visible) y += 28;
    }
    // The pencil starts as the chosen tool.
    SpeedButtonRGBpen->setChecked(true);

    // The vertical bar runs from 0 to 138 and starts at the bottom (138).
    ScrollBarSpotPos = ScrollBar(p, "ScrollBarSpotPos", Qt::Vertical, 0, 138, 138, 54, 8, 17, 513);
    ScrollBarSpotPos->setPageStep(20);
    // A 513 by 513 paint box is the RGB grid; the narrow box to its right is its test strip.
    PaintBoxSpots = Place(new TPaintBox(p), 104, 8, 513, 513);
    PaintBoxSpots->setObjectName("PaintBoxSpots");
    PaintBoxSpotTest = Place(new TPaintBox(p), 621, 8, 17, 513);
    PaintBoxSpotTest->setObjectName("PaintBoxSpotTest");
    // The horizontal bar over the steps runs from 0 to 222.
    ScrollBarSeqVisual = ScrollBar(p, "ScrollBarSeqVisual", Qt::Horizontal, 0, 222, 0, 104, 524, 513, 17);
    LabelScBegLow = Label(p, "LabelScBegLow", "01", 104, 543, 40);
    Label(p, "LabelScFromTo", "Scene from to", 310, 543, 120)->setAlignment(Qt::AlignHCenter);
    LabelScBegHi = Label(p, "LabelScBegHi", "31", 590, 543, 27);
    // The page's other tools come after its paint boxes exist.
    createAreaRgbTools();
}

void TFormSequenser::createAreaChannelPage() {
    QWidget* p = tsChannel;
    KlapanToolGroup = new QButtonGroup(p);
    KlapanToolGroup->setExclusive(true);
    struct Tool { QToolButton** button; const char* name; const char* hint; const char* text; bool visible; };
    const Tool tools[] = {
        {&SpeedButtonKlapanPen, "SpeedButtonKlapanPen", "Ставим точку или рисуем произвольную линию", "P", true},
        {&SpeedButtonLineKlapan, "SpeedButtonLineKlapan", "Рисуем ровную линию", "/", true},
        {&SpeedButtonKlapanRecy, "SpeedButtonKlapanRecy", "Рисуем прямоугольную область", "[]", true},
        {&SpeedButton45dwKlap, "SpeedButton45dwKlap", "Линия под 45 гр до границы Паттерна", "\\", true},
        {&SpeedButton45upKlap, "SpeedButton45upKlap", "Линия под 45 гр до границы Паттерна", "/", true},
        {&SpeedButtonCopyTake, "SpeedButtonCopyTake", "Копировать выделение", "C", false},
    };
    int y = 8;
    for (const Tool& t : tools) {
        *t.button = SpeedButton(p, t.name, QString::fromUtf8(t.hint), 4, y, t.text, {}, true);
        (*t.button)->setVisible(t.visible);
        KlapanToolGroup->addButton(*t.button);
        // Same layout rule as the RGB page: only visible tools advance y.
        if (t.visible) y += 28;
    }
    SpeedButtonKlapanPen->setChecked(true);

    // The channel page's vertical bar runs from 0 to 480, starting at the bottom.
    ScrollBarKlapanPos = ScrollBar(p, "ScrollBarKlapanPos", Qt::Vertical, 0, 480, 480, 54, 8, 17, 513);
    ScrollBarKlapanPos->setPageStep(20);
    PaintBoxKlapsns = Place(new TPaintBox(p), 104, 8, 513, 513);
    PaintBoxKlapsns->setObjectName("PaintBoxKlapsns");
    PaintBoxKlapanTest = Place(new TPaintBox(p), 621, 8, 17, 513);
    PaintBoxKlapanTest->setObjectName("PaintBoxKlapanTest");
    ScrollBarSeqKLapan = ScrollBar(p, "ScrollBarSeqKLapan", Qt::Horizontal, 0, 222, 0, 104, 524, 513, 17);
    LabelKlBegLow = Label(p, "LabelKlBegLow", "01", 104, 543, 40);
    Label(p, "LabelKlFromTo", "Сцены от-до", 310, 543, 120)->setAlignment(Qt::AlignHCenter);
    LabelKlBegHi = Label(p, "LabelKlBegHi", "31", 590, 543, 27);
    Label(p, "LabelKlapanNumbers", "Номера Каналов", 4, 524, 100);
    createAreaChannelTools();
}

void TFormSequenser::createFixDmxPage() {
    QWidget* p = tsFixDmx;
    // The height is 19 * 26 - 2 = 492, so the bar spans the 26 grid rows of 19 px each.
    ScrollBarGroupPos = ScrollBar(p, "ScrollBarGroupPos", Qt::Vertical, 0, 486, 0, 8, 16, 17, 19 * 26 - 2);
    ScrollBarGroupPos->setToolTip("Каналы DMX");
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(13);
    // Numbers 1 to 16 go above the grid and 17 to 32 below it; the labels for 33 to 48 and 49 to
    // 64 sit at the lower place, hidden.
    LabelGroupSeqUp = Label(p, "LabelGroupSeqUp", ColumnNumbers(1), 65, 0, 400);
    LabelGroupseqDw = Label(p, "LabelGroupseqDw", ColumnNumbers(17), 65, 516, 400);
    lblGroupseqTree = Label(p, "lblGroupseqTree", ColumnNumbers(33), 65, 516, 400);
    lblGroupseqFour = Label(p, "lblGroupseqFour", ColumnNumbers(49), 65, 516, 400);
    // A fixed-pitch font keeps the three-character numbers aligned over the 24 px grid columns.
    for (QLabel* l : {LabelGroupSeqUp, LabelGroupseqDw, lblGroupseqTree, lblGroupseqFour}) l->setFont(mono);
    lblGroupseqTree->setVisible(false);
    lblGroupseqFour->setVisible(false);
    RadioGroupSeqDuo = Place(new QGroupBox("N Sequenser ", p), 470, 16, 170, 100);
    RadioGroupSeqDuo->setObjectName("RadioGroupSeqDuo");
    // One column of four items, one for each group of 16 sequencers.
    RadioGroupSeqDuoItems = RadioItems(RadioGroupSeqDuo, {"01-16", "17-32", "33-48", "49-64"}, 1);
}

// The labels and check boxes the window builds for itself when it is created.
void TFormSequenser::buildRunTimeControls() {
    QFont rowFont = font();
    rowFont.setPointSize(10);
    for (int i = 0; i < 32; ++i) {
        // For each of 32 rows, one label goes on the RGB page and one on the channel page, 16 px
        // apart, each tagged with its row index.
        for (auto [page, list] : {std::pair{tsAreaRGB, &SpotRowLabels}, std::pair{tsChannel, &KlapanRowLabels}}) {
            QLabel* l = Label(page, {}, TwoDigits(i + 1), 75, 8 + 16 * i, 28, 16);
            l->setFont(rowFont);
            l->setProperty("Tag", i);
            list->push_back(l);
        }
    }
    // 26 row labels for the Fix DMX grid, 19 px apart, matching the cells' rows.
    for (int r = 0; r < 26; ++r) {
        QLabel* l = Label(tsFixDmx, {}, TwoDigits(r + 1), 32, 16 + 19 * r, 30, 17);
        l->setFont(rowFont);
        l->setProperty("Tag", r);
        GroupRowLabels.push_back(l);
    }
    // Cells are stored by column: cell (c, r) is at c * 26 + r, so column 2, row 5 is 57. Its Tag
    // holds the same index.
    GroupCells.resize(16 * 26);
    for (int c = 0; c < 16; ++c)
        for (int r = 0; r < 26; ++r) {
            auto* cb = Place(new QCheckBox(tsFixDmx), 65 + 24 * c, 16 + 19 * r, 17, 17);
            cb->setFocusPolicy(Qt::NoFocus);
            cb->setProperty("Tag", c * 26 + r);
            GroupCells[c * 26 + r] = cb;
        }
    // The 16 boxes under the grid redraw the group view when clicked.
    for (int c = 0; c < 16; ++c) {
        auto* cb = Place(new QCheckBox(tsFixDmx), 65 + 24 * c, 537, 17, 17);
        cb->setFocusPolicy(Qt::NoFocus);
        cb->setProperty("Tag", c);
        connect(cb, &QCheckBox::clicked, this, &TFormSequenser::RedrawAreaGroup);
        GroupColumnBoxes.push_back(cb);
    }
    // The Fix DMX tools are connected only once the cells they act on exist.
    connectFixDmxTools();
}

// --- Creation and destruction ------------------------------------------------------------

void TFormSequenser::FormCreate() {
    // Reads and writes the one shared show data throughout.
    ShowData& d = ShowDataInstance();

    // Pictures of the area pages.
    const QColor face = palette().color(QPalette::Button);
    // A 15 by 15 grey image; the four images after it take their paint boxes' sizes, so they need
    // createControls to have run first.
    IconImage = QImage(15, 15, QImage::Format_RGB32);
    IconImage.fill(QColor(128, 128, 128));
    SpotAreaImage = QImage(PaintBoxSpots->size(), QImage::Format_RGB32);
    SpotAreaImage.fill(face);
    KlapanAreaImage = QImage(PaintBoxKlapsns->size(), QImage::Format_RGB32);
    KlapanAreaImage.fill(face);
    SpotStripImage = QImage(PaintBoxSpotTest->size(), QImage::Format_RGB32);
    SpotStripImage.fill(face);
    KlapanStripImage = QImage(PaintBoxKlapanTest->size(), QImage::Format_RGB32);
    KlapanStripImage.fill(face);

    // The column numbers of the four groups stay with the window; the lower label starts
    // with the upper one's text.
    GroupLabelTexts[0] = LabelGroupSeqUp->text();
    GroupLabelTexts[1] = LabelGroupseqDw->text();
    GroupLabelTexts[2] = lblGroupseqTree->text();
    GroupLabelTexts[3] = lblGroupseqFour->text();
    LabelGroupseqDw->setText(LabelGroupSeqUp->text());

    // Both dialogs start in the program's folder (a folder with no file name in it).
    QString folder = Q(d.ProgramFolder);
    // With no stored program folder, the folder of the program file is used.
    if (folder.isEmpty()) folder = Q(spirelo::DirName(spirelo::ProgramFile()));
    // A trailing slash makes the dialogs treat the name as a folder with no file in it.
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    OpenDialogSeq.Filter = QString::fromUtf8("*.seq Файлы Секвенсера Spirelo|*.seq");
    OpenDialogSeq.Title = QString::fromUtf8("Открыть файл секвенсера и настроек фонтана");
    OpenDialogSeq.DefaultExt = "*.seq";
    OpenDialogSeq.FileName = folder;
    SaveDialogSeq.Filter = QString::fromUtf8("*.seq Файлы Секвенсера Spirelo |*.seq");
    SaveDialogSeq.Title = QString::fromUtf8("Сохранить файл секвенсера и настроек фонтана");
    SaveDialogSeq.FileName = folder;

    // Run-time labels and check boxes, then the grid's hints.
    buildRunTimeControls();
    // Hints are set once the run-time cells exist.
    HintCheckGroup();

    // A stored position off the screen (another monitor layout) would hide the window. Set
    // before the first show, so the window manager puts the frame there and the place kept is
    // the one restored (no creep by a title bar at every start).
    move(d.ProgramOptions[7], d.ProgramOptions[6]);
    // Options 7 and 6 hold x and y; TimerRePaintTimer writes them back the same way.
    spirelo::PlaceOnScreen(this);

    // Shown at start when asked for.
    if (d.ProgramFlags[2]) show();

    // The view as it was saved.
    ScrollBarNombSeq->setValue(d.EditorSettings[9]);
    const int shown = ShownSeq();
    // The first 64 view positions belong to the RGB page, one per sequencer, and the next 64 to
    // the channel page.
    ScrollBarSpotPos->setValue(d.SequencerViewPositions[shown]);
    ScrollBarKlapanPos->setValue(d.SequencerViewPositions[64 + shown]);
    ScrollBarGroupPos->setValue(d.EditorSettings[8]);
    // The saved page is set with signals blocked, so EditorSettings[2] is not written back and Rec
    // ON is not touched.
    SetActivePage(d.EditorSettings[2]);
    SetRunStateSelector(d.SequencerRunState[shown]);
    GroupBoxSeq1_32->setTitle(QStringLiteral("Nomber sequenser %1").arg(shown + 1));
    ScrollBarScenaRun->setValue(d.SequencerCurrentStep[shown]);
    RedrawAllarea();

    setWindowTitle(Q("File sequenser: " + d.sNameFileSeq));
    edtNameSeq->setText(SeqNameEditText(shown));

    // The dialogs open at the sequencer file, and its notes come with it.
    if (spirelo::FileExists(d.sNameFileSeq)) {
        // Both dialogs open at the existing file, and its notes are loaded into the memo.
        OpenDialogSeq.FileName = SaveDialogSeq.FileName = Q(d.sNameFileSeq);
        LoadMemoFromNotesFile();
    }

    // The tempo read-out, the inverter buttons and the pattern's first run.
    QString text;
    // The tempo read-out reflects the bar's start value.
    RePaintTemp(TempoPosition(), text);
    lblTempo->setText(text);
    SetButtonInvertor(0);
    d.EditorSettings[7] = 255;
    // The pattern labels are filled now instead of waiting 333 ms for the first tick.
    tmrPatternTimer();
    // Only after this can FormDestroy run.
    created_ = true;
}

void TFormSequenser::FormDestroy() {
    // Runs once, and only for a window whose FormCreate finished.
    if (!created_ || destroyed_) return;
    destroyed_ = true;
    for (QTimer* t : TimerSeq) t->stop();
    TimerRePaint->stop();
    tmrPattern->stop();
    TimerUndo->stop();
    // Notes are saved only beside an existing sequencer file, so none are written next to a name
    // that was never saved.
    if (spirelo::FileExists(ShowDataInstance().sNameFileSeq)) SaveMemoToNotesFile();
}

// --- Step timers -------------------------------------------------------------------------

int TFormSequenser::ShownSeq() const { return spirelo::ClampSequencer(ScrollBarNombSeq->sliderPosition()); }
int TFormSequenser::StepBarPosition() const { return ScrollBarScenaRun->sliderPosition(); }
int TFormSequenser::TempoPosition() const { return ScrollBarSeqSpeed->sliderPosition(); }

void TFormSequenser::JobAllviewPic(int Seq) {
    // Negative indices are ignored, and indices above the last sequencer run the last one.
    if (Seq < 0) return;
    if (Seq > spirelo::kSequencers - 1) Seq = spirelo::kSequencers - 1;
    ShowData& d = ShowDataInstance();
    QTimer* timer = TimerSeq[Seq];
    // Passing the timer's current interval means r.interval differs only when a new interval word
    // was read.
    const spirelo::ExpiryResult r = spirelo::SequencerExpiry(d, Seq, timer->interval());
    // Only a new interval restarts the timer, so a steady tempo keeps its precise period.
    if (r.interval != timer->interval()) SetTimer(Seq);
    // Off and Stop leave the step bar where the operator put it (Stop previews that step).
    if (Seq != ShownSeq() || !r.wrote) return;
    // The step bar is set with setValue, which fires valueChanged but not actionTriggered, so
    // lblScena follows without StepBarMoved running.
    if (r.stateChanged) SetRunStateSelector(d.SequencerRunState[Seq]);
    ScrollBarScenaRun->setValue(d.SequencerCurrentStep[Seq]);
    RedrawAllarea();
}

// The interval is the word at the sequencer's current step, the same word SequencerExpiry returned
// as r.interval; setting it on a running QTimer restarts it.
void TFormSequenser::SetTimer(int Seq) {
    if (Seq < 0 || Seq >= spirelo::kSequencers) return;
    const ShowData& d = ShowDataInstance();
    const int step = spirelo::ClampSeqStep(d.SequencerCurrentStep[Seq]);
    // A zero interval would make the timer spin; marks never reach here, but stay safe.
    TimerSeq[Seq]->setInterval(std::max<int>(1, d.SequencerStepWords[Seq][step]));
}

// Stop, set and start, so the new period counts from now; an interval below 1 becomes 1.
void TFormSequenser::initTimer(int Seq, int Interval) {
    if (Seq < 0 || Seq >= spirelo::kSequencers) return;
    QTimer* t = TimerSeq[Seq];
    t->stop();
    t->setInterval(std::max(1, Interval));
    t->start();
}

// --- Run control -------------------------------------------------------------------------

void TFormSequenser::SetRunStateSelector(int state) {
    // A state with no matching button leaves the selector unchanged.
    if (QAbstractButton* b = RadioGroupSeqJobItems->button(state)) b->setChecked(true);
}

// The second group counts as shown when item 1 of rgSeqChange is checked.
bool TFormSequenser::SecondGroupShown() const { return rgSeqChangeItems->checkedId() == 1; }

// On user scrolling, the choice is stored in EditorSettings[9] for the next start, and both
// vertical bars take the new sequencer's stored view positions.
void TFormSequenser::ScrollBarNombSeqScroll(int position) {
    ShowData& d = ShowDataInstance();
    const int seq = spirelo::ClampSequencer(position);
    d.EditorSettings[9] = seq;
    ScrollBarKlapanPos->setValue(d.SequencerViewPositions[64 + seq]);
    ScrollBarSpotPos->setValue(d.SequencerViewPositions[seq]);
    QString text;
    RePaintTemp(TempoPosition(), text);
    lblTempo->setText(text);
    RedrawAllarea();
    // The newly shown sequencer's timer restarts at the tempo bar's value.
    initTimer(seq, TempoPosition());
}

// Runs on every value change, including FormCreate's setValue and SpeedButtonOpenSequensClick.
void TFormSequenser::ScrollBarNombSeqChange() {
    ShowData& d = ShowDataInstance();
    const int seq = ShownSeq();
    // Rec ON is cleared before the selection changes, so a tempo drag does not write into the new
    // sequencer unasked.
    UncheckRecOn();
    edtNameSeq->setText(SeqNameEditText(seq));
    SetRunStateSelector(d.SequencerRunState[seq]);
    GroupBoxSeq1_32->setTitle(QString::fromUtf8("Номер секвенсера %1").arg(seq + 1));
    ScrollBarScenaRun->setValue(d.SequencerCurrentStep[seq]);
    RedrawAllarea();
}

// StepBarMoved previews the step in Stop or moves the current step in Play; the timer then
// restarts at the bar's tempo.
void TFormSequenser::ScrollBarScenaRunScroll(int position) {
    const int seq = ShownSeq();
    spirelo::StepBarMoved(ShowDataInstance(), seq, position);
    initTimer(seq, TempoPosition());
    QString text;
    RePaintTemp(TempoPosition(), text);
    lblTempo->setText(text);
    RedrawAllarea();
}

void TFormSequenser::ScrollBarScenaRunChange() {
    // Shown one-based: value 0 reads "Scena 1".
    lblScena->setText(QStringLiteral("Scena %1").arg(ScrollBarScenaRun->value() + 1));
}

void TFormSequenser::RadioGroupSeqJobClick(int index) {
    // Ids outside kRunOff to kRunPlay are ignored.
    if (index < spirelo::kRunOff || index > spirelo::kRunPlay) return;
    ShowDataInstance().SequencerRunState[ShownSeq()] = uint8_t(index);
}

void TFormSequenser::SpeedButtonAlloffClick() {
    // Only a No answer cancels here, unlike the delete buttons, which go on only on Yes.
    if (spirelo::Messages().question("Выключить ВСЕ секвенсеры? ") == spirelo::Answer::No) return;
    spirelo::SetAllRunStates(ShowDataInstance(), spirelo::kRunOff);
    SetRunStateSelector(spirelo::kRunOff);
    RedrawAllarea();
}

void TFormSequenser::SpeedButtonAllStopClick() {
    if (spirelo::Messages().question("Остановить ВСЕ секвенсеры? ") == spirelo::Answer::No) return;
    spirelo::SetAllRunStates(ShowDataInstance(), spirelo::kRunStop);
    SetRunStateSelector(spirelo::kRunStop);
    RedrawAllarea();
}

void TFormSequenser::SpeedButtonSeqBegClick() {
    // setValue does not fire actionTriggered, so only the view and label go back to the first
    // scene; the sequencer's current step is not changed.
    ScrollBarScenaRun->setValue(0);
    RedrawNewSeq();
}

// --- Tempo and step commands -------------------------------------------------------------

void TFormSequenser::UncheckRecOn() {
    // setChecked does not emit clicked, so the handler is called by hand; with the box unchecked,
    // the handler only refreshes the tempo display.
    if (!CheckBoxEnableTempo->isChecked()) return;
    CheckBoxEnableTempo->setChecked(false);
    CheckBoxEnableTempoClick();
}

void TFormSequenser::SetFulltimersMode() {
    ShowData& d = ShowDataInstance();
    const int seq = ShownSeq();
    const int tempo = TempoPosition();
    spirelo::TempoScope scope = spirelo::TempoScope::CurrentPattern;
    // Pat (current pattern) is the default scope when neither All nor 1 is checked.
    if (SpeedButtonTempAll->isChecked()) scope = spirelo::TempoScope::AllPatterns;
    else if (SpeedButtonTempOnlyOne->isChecked()) scope = spirelo::TempoScope::CurrentScene;
    // The Rec ON state and the step bar's position go along with the tempo and scope.
    spirelo::WriteTempo(d, spirelo::SequencerEditInstance(), seq, scope, CheckBoxEnableTempo->isChecked(), tempo,
                        StepBarPosition());
    // The shown sequencer's timer restarts at the new tempo at once.
    initTimer(seq, tempo);
    RedrawNewSeq();
}

void TFormSequenser::ViewTemp() {
    const ShowData& d = ShowDataInstance();
    // Reads the word at the step bar's position, clamped into the store.
    const int word = d.SequencerStepWords[ShownSeq()][spirelo::ClampSeqStep(StepBarPosition())];
    // setValue does not fire actionTriggered, so showing the word does not write a tempo back.
    ScrollBarSeqSpeed->setValue(word);
    QString text;
    RePaintTemp(word, text);
    lblTempo->setText(text);
}

void TFormSequenser::ScrollBarSeqSpeedScroll(int) {
    CheckBoxEnableTempo->setChecked(true);   // shown only: the box's own handler does not run
    SetFulltimersMode();
}

void TFormSequenser::CheckBoxEnableTempoClick() {
    // A check writes the tempo; both a check and an uncheck then re-read the tempo at the step
    // bar.
    if (CheckBoxEnableTempo->isChecked()) SetFulltimersMode();
    ViewTemp();
}

void TFormSequenser::SpeedButtonTempScopeClick() {
    // Rec ON is cleared first, so the scope change rewrites through SetFulltimersMode with
    // recording off.
    UncheckRecOn();
    SaveToUndo();
    SetFulltimersMode();
    ViewTemp();
}

void TFormSequenser::SpeedButtonDelAllControlClick() {
    // Only an explicit Yes goes on; any other answer cancels.
    if (spirelo::Messages().question(spirelo::TwoLines("You change group options. ", "You sure?")) !=
        spirelo::Answer::Yes)
        return;
    SaveToUndo();
    UncheckRecOn();
    // Controls are deleted and the tempo bar's value is set in their place.
    spirelo::DeleteAllControls(ShowDataInstance(), ShownSeq(), TempoPosition());
    SetFulltimersMode();
}

void TFormSequenser::SpeedButtonDelOnlyLineClick() {
    if (spirelo::Messages().question(spirelo::TwoLines("You change group options. ", "You sure?")) !=
        spirelo::Answer::Yes)
        return;
    SaveToUndo();
    UncheckRecOn();
    // Only the pattern lines go; SetFulltimersMode then applies the current tempo and scope.
    spirelo::DeleteOnlyLines(ShowDataInstance(), ShownSeq());
    SetFulltimersMode();
}

// word -1 stands for the tempo of the tempo bar ("delete the command").
void TFormSequenser::PopupStepWord(int word, bool unchecksRecOn) {
    // The undo point is taken before the step word changes.
    SaveToUndo();
    if (unchecksRecOn) UncheckRecOn();
    // -1 stands for the tempo bar's value, as the comment above says, so the step's command
    // becomes a plain interval.
    if (word < 0) word = TempoPosition();
    // The word goes at the edit state's PointedStep of the shown sequencer.
    spirelo::SetStepWordAt(ShowDataInstance(), ShownSeq(), spirelo::SequencerEditInstance().PointedStep,
                           uint16_t(word));
    RedrawNewSeq();
}

void TFormSequenser::popur_clear_uprClick() {
    SaveToUndo();
    UncheckRecOn();
    // Only a Yes clears; the redraw happens either way.
    if (spirelo::Messages().question(spirelo::TwoLines("Нажатие кнопки измненит все значения",
                                                       "управляющих команд в текущем секвенсере!")) ==
        spirelo::Answer::Yes)
        spirelo::ClearAllControls(ShowDataInstance(), ShownSeq());
    RedrawNewSeq();
}

void TFormSequenser::popur_scena_setClick() {
    UncheckRecOn();
    const int step = spirelo::SequencerEditInstance().PointedStep;
    // A pointed step outside the store is ignored.
    if (step < 0 || step >= spirelo::kSequencerSteps) return;
    // The current step is set directly, and the step bar is then moved to match it.
    ShowDataInstance().SequencerCurrentStep[ShownSeq()] = uint16_t(step);
    ScrollBarScenaRun->setValue(step);
    SetFulltimersMode();
    ViewTemp();
}

void TFormSequenser::tmrPatternTimer() {
    // The labels are read from the shared edit state, which other code changes.
    const spirelo::SequencerEditState& e = spirelo::SequencerEditInstance();
    LabelRealAdr->setText(Q(spirelo::PatternAdrText(e)));
    LabelPatternLeng->setText(Q(spirelo::PatternLengText(e)));
}

void TFormSequenser::TimerRePaintTimer() {
    ShowData& d = ShowDataInstance();
    // The selector follows run-state changes made by timers or elsewhere.
    SetRunStateSelector(d.SequencerRunState[ShownSeq()]);
    // Stored as y in option 6 and x in option 7, which FormCreate moves back to at the next start.
    d.ProgramOptions[6] = y();
    d.ProgramOptions[7] = x();
}

// --- Editing services of the area pages --------------------------------------------------

void TFormSequenser::RedrawAllarea() {
    // Only pages 0 to 2 have drawings; the X-Y and Notes pages need none.
    switch (PageControlmain->currentIndex()) {
    case 0: ReDrawAreaSpots(); break;
    case 1: ReDrawAreaKlapan(); break;
    case 2: RedrawAreaGroup(); break;
    default: break;
    }
}

void TFormSequenser::RedrawNewSeq() {
    // While the second group is shown, nothing is refreshed.
    if (SecondGroupShown()) return;
    const ShowData& d = ShowDataInstance();
    const int seq = ShownSeq();
    SetRunStateSelector(d.SequencerRunState[seq]);
    GroupBoxSeq1_32->setTitle(QStringLiteral("Sequenser %1").arg(seq + 1));
    lblScena->setText(QStringLiteral("Scena %1").arg(StepBarPosition() + 1));
    QString text;
    RePaintTemp(TempoPosition(), text);
    lblTempo->setText(text);
    RedrawAllarea();
}


void TFormSequenser::RePaintTemp(int Word, QString& Text) {
    const QString point = QLocale().decimalPoint();
    // A multi-character decimal point falls back to '.'; a one-character one, such as ',', is used
    // as it is.
    Text = Q(spirelo::StepWordText(Word, point.size() == 1 ? point[0].toLatin1() : '.'));
}

// --- Page, name, group -------------------------------------------------------------------

void TFormSequenser::SetActivePage(int index) {
    // Indices outside the tab count are ignored.
    if (index < 0 || index >= PageControlmain->count()) return;
    const bool blocked = PageControlmain->blockSignals(true);   // a program set is no page change
    PageControlmain->setCurrentIndex(index);
    PageControlmain->blockSignals(blocked);
}

void TFormSequenser::PageControlmainChange(int index) {
    // The chosen page is stored, and FormCreate restores it at the next start.
    ShowDataInstance().EditorSettings[2] = index;
    UncheckRecOn();
    RedrawAllarea();
    // Paste is disabled again whenever the page changes.
    SpeedButtonPasteSequens->setEnabled(false);
}

void TFormSequenser::edtNameSeqChange() {
    const QString text = edtNameSeq->text();
    // Empty text is not stored, so clearing the box keeps the old name.
    if (text.isEmpty()) return;
    // The second group's name goes to its own bar's sequencer (32 to 63).
    const int row = SecondGroupShown() ? ScrollBarNombSeq33_64->value() : ShownSeq();
    spirelo::SetSequencerName(ShowDataInstance(), row, S(text));
    HintCheckGroup();
}

void TFormSequenser::rgSeqChangeClick(int index) {
    UncheckRecOn();
    // Item 1 shows the second group's box and item 0 the first's.
    const bool second = index == 1;
    GroupBoxSeq1_32->setVisible(!second);
    GroupBoxSeq33_64->setVisible(second);
    const int seq = second ? ScrollBarNombSeq33_64->value() : ShownSeq();
    (second ? GroupBoxSeq33_64 : GroupBoxSeq1_32)->setTitle(QStringLiteral("Sequenser %1").arg(seq + 1));
    // The name box shows the group's chosen sequencer.
    edtNameSeq->setText(SeqNameEditText(seq));
    RedrawNewSeq();
}

void TFormSequenser::ScrollBarNombSeq33_64Change() {
    // Only the name box and title follow here; the drawing follows in ScrollBarNombSeq33_64Scroll.
    const int seq = ScrollBarNombSeq33_64->value();
    edtNameSeq->setText(SeqNameEditText(seq));
    GroupBoxSeq33_64->setTitle(QString::fromUtf8("Номер секвенсера %1").arg(seq + 1));
}

void TFormSequenser::ScrollBarNombSeq33_64Scroll(int position) {
    // Stored in EditorSettings[3].
    ShowDataInstance().EditorSettings[3] = position;
    RedrawAllarea();
}

// --- Mouse wheel -------------------------------------------------------------------------

void TFormSequenser::wheelEvent(QWheelEvent* event) {
    // Only the vertical delta is used; a common wheel notch is 120. Accepting the event keeps it
    // from reaching the parent.
    FormMouseWheel(event->angleDelta().y());
    event->accept();
}

void TFormSequenser::FormMouseWheel(int delta) {
    // Integer division truncates: a delta of 120 with divisor 40 gives 3, and a delta below the
    // divisor gives 0.
    const int steps = spirelo::WheelSteps(ShowDataInstance(), delta);
    QScrollBar* bar = nullptr;
    switch (PageControlmain->currentIndex()) {
    case 0: bar = ScrollBarSpotPos; break;
    case 1: bar = ScrollBarKlapanPos; break;
    case 2: bar = ScrollBarGroupPos; break;
    default: break;
    }
    // QScrollBar clamps the value to its range, so large wheel moves stop at the ends.
    if (bar) bar->setValue(bar->value() + steps);
    RedrawAllarea();
}

// --- Files -------------------------------------------------------------------------------

void TFormSequenser::LoadMemoFromNotesFile() {
    std::string memo;
    const std::string path = spirelo::NotesFileName(ShowDataInstance().sNameFileSeq);
    const spirelo::IoResult r = spirelo::LoadNotesFile(path, memo);
    // On failure the memo is cleared; only what IsReadFailure accepts as a real read failure is
    // reported.
    if (!r) {
        memo.clear();
        if (spirelo::IsReadFailure(path, r)) spirelo::ReportReadFailure(path, r);
    }
    // The load's outcome is recorded for the path and is later consulted by SaveMemoToNotesFile.
    refusedNotes_.loaded(path, r);
    MemoNotes->setPlainText(Q(memo));
    // Freshly loaded notes count as unchanged, so an open does not save them beside the previous
    // file.
    MemoNotes->document()->setModified(false);
}

bool TFormSequenser::SaveMemoToNotesFile() {
    const std::string path = spirelo::NotesFileName(ShowDataInstance().sNameFileSeq);
    const std::string memo = S(MemoNotes->toPlainText());
    // When refusedNotes_.keeps returns true, nothing is written and the save counts as done.
    if (refusedNotes_.keeps(path, memo)) return true;
    const spirelo::IoResult r = spirelo::SaveNotesFile(path, memo);
    if (r) {
        MemoNotes->document()->setModified(false);
        // On success the memo counts as unchanged again and refusedNotes_ is told.
        refusedNotes_.saved(path);
    } else {
        spirelo::ReportWriteFailure(path, r);
    }
    return bool(r);
}

void TFormSequenser::SpeedButtonOpenSequensClick() {
    // A cancelled dialog changes nothing.
    if (!OpenDialogSeq.Execute(this)) return;
    ShowData& d = ShowDataInstance();
    const std::string previous = d.sNameFileSeq;
    // Notes typed since the last save belong beside the file shown until now.
    if (MemoNotes->document()->isModified() && spirelo::FileExists(previous)) SaveMemoToNotesFile();
    // When the sound window does not allow the load, nothing is loaded; notes typed before were
    // already saved.
    if (FormSound && !FormSound->KeepWorkBeforeLoad(false, true, true)) return;
    const spirelo::FileLoad r = spirelo::OpenSeqFile(d, S(OpenDialogSeq.FileName));
    // The save dialog follows d.sNameFileSeq, whatever it is after the attempt.
    SaveDialogSeq.FileName = Q(d.sNameFileSeq);
    setWindowTitle(Q("Open file Sequenser: " + d.sNameFileSeq));
    // The memo follows the file: its own notes, never the previous file's.
    const bool read = r == spirelo::FileLoad::Loaded || r == spirelo::FileLoad::OldLayout;
    // The memo is reloaded when the file was read or when the name changed even without a read.
    if (read || d.sNameFileSeq != previous) LoadMemoFromNotesFile();
    // The name edit, selector and step bar show the opened file's sequencer, so an edit of the
    // name never carries the previous file's name into this one.
    if (read) ScrollBarNombSeqChange();
    // The file holds the option records and the schedule: the sound window's pages follow.
    if (FormSound) FormSound->ReturnOptionData();
    // Files taken up are reported to the sound window only after a successful read.
    if (read && FormSound) FormSound->ShowFilesTakenUp(false, true);
    RedrawAllarea();
}

void TFormSequenser::SpeedButtonSaveSeqClick() {
    ShowData& d = ShowDataInstance();
    // A file never written yet (a first start names one) is chosen first, its name offered,
    // so that Save never leaves the scenes unsaved without a word.
    if (!spirelo::FileExists(d.sNameFileSeq)) {
        SaveDialogSeq.FileName = Q(d.sNameFileSeq);
        // Notes are written only after Save As succeeded, so they land beside the file chosen.
        if (SaveAsChosenFile()) SaveMemoToNotesFile();
        return;
    }
    spirelo::SaveSeqFile(d);
    SaveMemoToNotesFile();
    // The program's settings are written together with the DMX window's customer texts.
    spirelo::WriteIniSettings(d, CustomerTextsOfDmxWindow());
}

void TFormSequenser::SpeedButtonSaveAsSequensClick() { SaveAsChosenFile(); }

bool TFormSequenser::SaveAsChosenFile() {
    // A cancelled dialog returns false, so callers do not save the notes.
    if (!SaveDialogSeq.Execute(this)) return false;
    ShowData& d = ShowDataInstance();
    const std::string chosen = S(SaveDialogSeq.FileName);
    // Only a file that is there can be rewritten: the current name of one never written is
    // saved without the question.
    if (chosen == d.sNameFileSeq && spirelo::FileExists(chosen) &&
        spirelo::Messages().question("File " + d.sNameFileSeq + "exist, rewrite?") != spirelo::Answer::Yes)
        return false;
    const std::string previous = d.sNameFileSeq;
    // SaveSeqFile takes only d, so the chosen name must be in d.sNameFileSeq before the save.
    d.sNameFileSeq = chosen;
    // A failed save was told to the user; the show keeps the name of the file it came from,
    // so later saves do not go to a file that was never written.
    if (!spirelo::SaveSeqFile(d)) {
        d.sNameFileSeq = previous;
        return false;
    }
    // The open dialog follows the new name.
    OpenDialogSeq.FileName = Q(chosen);
    spirelo::WriteIniSettings(d, CustomerTextsOfDmxWindow());
    setWindowTitle(Q("File sequenser: " + chosen));
    return true;
}

void TFormSequenser::SpeedButtonLoadDefFileClick() {
    const std::string name = spirelo::DefFilePath();
    // A missing file is only reported; in both cases the option data is refreshed and the button
    // is hidden.
    if (!spirelo::FileExists(name)) spirelo::Messages().message("No open file " + name);
    else spirelo::OpenDefFile(ShowDataInstance());
    if (FormSound) FormSound->ReturnOptionData();
    SpeedButtonLoadDefFile->setVisible(false);
}
