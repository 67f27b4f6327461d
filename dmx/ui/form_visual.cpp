/*
 * Builds a fixed-height window that shows the DMX channel monitor. A paint box copies part of a
 * shared image onto the screen. A column of toggles, a checkbox and sixteen radio buttons choose
 * how and what is drawn. A 16 ms timer calls tmrRepaintTimer, which redraws the image from the
 * toggles' states and the mouse position the box reports, then asks the box to repaint. Picking a
 * radio item writes its id to MonitorTap and reruns CountLengForm, which moves the side controls
 * and sets the window width and caption. SetTimerEnabled(tmrRepaint, true) is called again on
 * show, activation and paint, and the timer is stopped on close.
 */
#include "dmx/ui/form_visual.h"

#include "common/ui/qt_helpers.h"
#include "common/ui/text_fit.h"
#include "common/ui/window_placement.h"
#include "dmx/ui/monitor_paint.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TFormVisual* FormVisual = nullptr;

using namespace spirelo;

namespace {

// Height shared by the narrow and the wide window, one pixel more than the 130-pixel options group
// placed at y 0.
constexpr int kClientHeight = 131;

// Captions in radio-button id order: ids 0 to 7 fill the first column and ids 8 to 15 the second.
// The chosen id is what RadioButtonVisualClick writes to MonitorTap.
const char* const kVisualItems[16] = {
    "DMXout", "Sequens", "Hand", "EffRate", "EffMUX", "Invers ", "Master", "MinMax",
    "Coder  ", "FTDI   ", "ScrlTest", "ScrlMIN ", "ScrlMAX", "ScrlCoder", "BufQrate ", "Debugger",
};

// Creates a checkable 23x22 button at x 0. It takes no keyboard focus, so a click leaves focus
// where it was. Only its y is final here; CountLengForm moves it sideways.
QToolButton* MakeToggle(QWidget* parent, const QString& caption, const QString& hint, bool down, int y) {
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setChecked(down);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(0, y, 23, 22);
    return b;
}

}  // namespace

// Mouse tracking delivers move events with no button pressed. The opaque flag is kept true by
// paintEvent, which covers every pixel with the image or with black.
TMonitorPaintBox::TMonitorPaintBox(TFormVisual* form, QWidget* parent) : QWidget(parent), form_(form) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Copies only the leftmost ShownWidth columns of the image and paints the rest black. For example,
// with a box 1232 wide and ShownWidth 1000, columns 1000 to 1231 are black. When ShownWidth is 0,
// only the fill runs.
void TMonitorPaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage& img = form_->MonitorBitmap();
    const int w = form_->ShownWidth();
    if (w > 0) p.drawImage(QPoint(0, 0), img, QRect(0, 0, w, img.height()));
    if (w < width()) p.fillRect(QRect(w, 0, width() - w, height()), Qt::black);
}

void TMonitorPaintBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The position is in paint-box coordinates. The form stores it, and the next repaint reads it.
    form_->pbUpMouseMove(pos.x(), pos.y());
    QWidget::mouseMoveEvent(event);
}

TFormVisual::TFormVisual(QWidget* parent) : QWidget(parent) {
    createControls();
    spirelo::FitTexts(this);
}

TFormVisual::~TFormVisual() = default;

void TFormVisual::createControls() {
    setWindowTitle(QStringLiteral("Channels DMX512 "));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setClientWidth(1232);

    bitmap_ = MakeMonitorImage();
    // The box is created before the side controls, so the raise loop below can put those controls
    // above it.
    pbUp = new TMonitorPaintBox(this, this);
    pbUp->setGeometry(0, 0, kMonitorImageWidth, kMonitorImageHeight);

    // The y positions step by 24 pixels. E, C and S start down and feed MonitorLook on every tick.
    // ">>" starts up, so the window starts narrow.
    SpeedButtonEveryCol = MakeToggle(this, "E", "Spots one color", true, 2);
    SpeedButtonColor = MakeToggle(this, "C", "All lines different color", true, 26);
    SpeedButtonSpace = MakeToggle(this, "S", "Separate lines high", true, 50);
    SpeedButtonMore = MakeToggle(this, ">>", "Additionally option", false, 74);
    CheckBoxViewChannel = new QCheckBox(this);
    CheckBoxViewChannel->setToolTip("View Running Channel");
    CheckBoxViewChannel->setGeometry(0, 104, 18, 18);

    RadioButtonVisual = new QGroupBox(" What To Visual  ", this);
    RadioButtonVisual->setToolTip("Change sourse visual");
    RadioButtonVisual->setGeometry(0, 0, 184, 130);
    QFont small = RadioButtonVisual->font();
    small.setPixelSize(10);
    RadioButtonVisual->setFont(small);
    RadioButtonVisualGroup = new QButtonGroup(this);
    RadioButtonVisualGroup->setExclusive(true);
    // Two columns of eight, 14 pixels per row. For example, i 10 goes to x 6 + 88 = 94 and y 16 +
    // 2*14 = 44.
    for (int i = 0; i < 16; ++i) {
        auto* rb = new QRadioButton(kVisualItems[i], RadioButtonVisual);
        rb->setGeometry(6 + (i / 8) * 88, 16 + (i % 8) * 14, 86, 14);
        RadioButtonVisualGroup->addButton(rb, i);
        RadioButtonVisualItems[size_t(i)] = rb;
    }
    // setChecked emits no idClicked, so this does not write MonitorTap; only a user's click does.
    RadioButtonVisualItems[0]->setChecked(true);

    // The controls beside the graph sit above it (opaque) when the window is narrow.
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButtonEveryCol, SpeedButtonColor, SpeedButtonSpace,
                                                      SpeedButtonMore, CheckBoxViewChannel, RadioButtonVisual}) {
        w->setAutoFillBackground(true);
        w->raise();
    }

    tmrRepaint = MakeTimer(this, 16);

    connect(tmrRepaint, &QTimer::timeout, this, [this] { tmrRepaintTimer(); });
    connect(SpeedButtonMore, &QToolButton::clicked, this, [this] { SpeedButtonMoreClick(); });
    // The handler ignores the signal's id and reads checkedId itself.
    connect(RadioButtonVisualGroup, &QButtonGroup::idClicked, this, [this] { RadioButtonVisualClick(); });
}

void TFormVisual::setClientWidth(int w) {
    // A fixed size keeps the user from resizing; only the code changes the width.
    setFixedSize(w, kClientHeight);
    // The narrow form would show a sliver of the options, a letter of their title cut off:
    // they show with the wide form only.
    if (RadioButtonVisual) RadioButtonVisual->setVisible(SpeedButtonMore->isChecked());
}

void TFormVisual::FormCreate() {
    // Only the first call does the work; later calls return at once.
    if (created_) return;
    created_ = true;
    move(10, 100);
    spirelo::PlaceOnScreen(this);
    SetTimerEnabled(tmrRepaint, true);
    CountLengForm(0);
}

void TFormVisual::CountLengForm(int Count) {
    // The layout arithmetic lives in spirelo::CountLengForm. Here the result is applied: the
    // controls move horizontally with their y kept, MonitorWidth is kept for the repaints and for
    // SpeedButtonMoreClick, and the >> button picks the wide or narrow width.
    const MonitorLayout l = spirelo::CountLengForm(ShowDataInstance(), Count);
    MonitorWidth = l.MonitorWidth;
    for (QToolButton* b : {SpeedButtonEveryCol, SpeedButtonColor, SpeedButtonSpace, SpeedButtonMore})
        b->move(l.buttonsLeft, b->y());
    CheckBoxViewChannel->move(l.checkLeft, CheckBoxViewChannel->y());
    RadioButtonVisual->move(l.radioLeft, RadioButtonVisual->y());
    setClientWidth(SpeedButtonMore->isChecked() ? l.wideWidth : l.narrowWidth);
    setWindowTitle(QString::fromStdString(l.caption));
}

void TFormVisual::RadioButtonVisualClick() {
    // checkedId is -1 when nothing is checked, and the clamp makes that 0. Ids 0 to 9 lay out with
    // Count 0 and ids 10 to 15 with 510; for example, ScrlTest (id 10) gives CountLengForm(510).
    const int item = std::clamp(RadioButtonVisualGroup->checkedId(), 0, 15);
    DmxOutputStateInstance().MonitorTap = uint8_t(item);
    CountLengForm(item <= 9 ? 0 : 510);
}

// Uses the MonitorWidth stored by CountLengForm, so only the width and the options group's
// visibility change; no control moves.
void TFormVisual::SpeedButtonMoreClick() { setClientWidth(MonitorWindowWidth(MonitorWidth, SpeedButtonMore->isChecked())); }

void TFormVisual::pbUpMouseMove(int X, int Y) {
    box_.MonitorMouseX = X;
    box_.MonitorMouseY = Y;
}

void TFormVisual::tmrRepaintTimer() {
    // Skips drawing while hidden. A negative W from RepaintMonitorImage leaves shownWidth_ and the
    // screen as they were.
    if (!isVisible()) return;
    const MonitorLook look{SpeedButtonEveryCol->isChecked(), SpeedButtonColor->isChecked(), SpeedButtonSpace->isChecked()};
    const int W = RepaintMonitorImage(bitmap_, ShowDataInstance(), DmxOutputStateInstance(), MonitorWidth, look,
                                      CheckBoxViewChannel->isChecked(), box_);
    if (W < 0) return;
    shownWidth_ = W;
    pbUp->update();
}

void TFormVisual::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    SetTimerEnabled(tmrRepaint, true);   // FormShow
}

void TFormVisual::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) SetTimerEnabled(tmrRepaint, true);   // FormActivate
}

void TFormVisual::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    SetTimerEnabled(tmrRepaint, true);   // FormPaint
}

void TFormVisual::closeEvent(QCloseEvent* event) {
    // Stopped before the base handler runs. A later show, activation or paint turns the timer on
    // again.
    tmrRepaint->stop();   // FormClose
    QWidget::closeEvent(event);
}
