/*
 * Connects the window_places arithmetic to Qt: it reads screen geometry and the frame margins
 * drawn around a widget, then moves or resizes the widget so its frame lies on its screen. Two
 * function-local statics hold test overrides, and the screen and margin queries check them first.
 * PlaceOnScreen keeps the window on screen at once, then hands a FrameWatch a callback that does
 * it again once the frame has appeared. The watch is a child of the window and filters the
 * window's events. It deletes itself after the callback runs, or after five seconds with no frame.
 */
#include "common/ui/window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace spirelo {

namespace {
// Built on first call, so it is ready whenever a function below reads it; nullopt means the real
// screens.
std::optional<QRect>& Override() {
    static std::optional<QRect> area;
    return area;
}

std::optional<FrameMargins>& OverrideMargins() {
    static std::optional<FrameMargins> margins;
    return margins;
}


// Watches a window from its show until its frame is known, a few seconds at most.
class FrameWatch : public QObject {
public:
    // The window is the watch's QObject parent, so the watch goes with it. A window that is
    // already visible starts the five-second limit now, since its Show event has already passed.
    FrameWatch(QWidget* window, std::function<void()> again) : QObject(window), window_(window), again_(std::move(again)) {
        window->installEventFilter(this);
        if (window->isVisible()) startClock();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            // Show falls through, so a frame already known at show time is caught by the same
            // check.
            case QEvent::Show:
                startClock();
                [[fallthrough]];
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Expose:
                // Zero margins mean no frame yet. done_ keeps the callback to one run when several
                // events arrive before the posted call.
                if (!done_ && window_->isVisible() && MarginsOf(window_) != FrameMargins{}) {
                    done_ = true;
                    // Outside the event that told of the frame, so the new place is not undone by it.
                    QTimer::singleShot(0, this, [this] {
                        if (again_) again_();
                        deleteLater();
                    });
                }
                break;
            default:
                break;
        }
        // The watch only observes, so the window still receives every event.
        return false;
    }

private:
    void startClock() {
        // Only the first Show starts the clock. After 5000 ms with no frame, the watch deletes
        // itself and `again` is never called.
        if (!clockStarted_) QTimer::singleShot(5000, this, [this] { if (!done_) deleteLater(); });
        clockStarted_ = true;
    }

    QWidget* window_;
    std::function<void()> again_;
    bool done_ = false;
    bool clockStarted_ = false;
};
}  // namespace

void OverrideAvailableGeometry(std::optional<QRect> area) { Override() = area; }
void OverrideFrameMargins(std::optional<FrameMargins> margins) { OverrideMargins() = margins; }

Box AvailableArea(const Box& frame) {
    if (Override()) return ToBox(*Override());
    QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen the frame serves as its own area, so KeepInside leaves it where it
    // is.
    if (!primary) return frame;
    // Primary first, so ScreenIndexOf's fallback to index 0 picks it. The screen's full geometry
    // decides which screen; its available geometry is returned.
    QList<QScreen*> screens{primary};
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary) screens << s;
    std::vector<Box> boxes;
    for (QScreen* s : screens) boxes.push_back(ToBox(s->geometry()));
    return ToBox(screens[qsizetype(ScreenIndexOf(frame, boxes))]->availableGeometry());
}

Box AvailableArea(const QWidget* window) {
    return window ? AvailableArea(FrameOf(window)) : AvailableArea();
}

Box AvailableArea() {
    if (Override()) return ToBox(*Override());
    QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? ToBox(primary->availableGeometry()) : Box{};
}

FrameMargins MarginsOf(const QWidget* window) {
    if (!window) return {};
    if (OverrideMargins()) return *OverrideMargins();
    const QRect f = window->frameGeometry(), g = window->geometry();
    // Client offset inside the frame on each side. For example, frame left 100 and client left 104
    // give left 4.
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

Box FrameOf(const QWidget* window) {
    if (!window) return {};
    const FrameMargins m = MarginsOf(window);
    // x and y are the frame's position in Qt, and the size is the client's plus the margins. For
    // example, an 800x600 client with margins 4,30,4,4 gives an 808x634 frame.
    return {window->x(), window->y(), window->width() + m.across(), window->height() + m.down()};
}

void ApplyFrame(QWidget* window, const Box& frame, const FrameMargins& m, bool resize) {
    if (!window) return;
    // The client size is the frame size less the margins, at least 1 on each axis.
    if (resize) window->resize(std::max(frame.width - m.across(), 1), std::max(frame.height - m.down(), 1));
    // A window's pos is its frame's: before the first show the window manager is asked to put
    // the frame there, afterwards Qt moves the client by the frame it knows.
    window->move(frame.x, frame.y);
}

void KeepOnScreen(QWidget* window) {
    if (!window || LeftToWindowManager(window)) return;
    const FrameMargins m = MarginsOf(window);
    const Box frame = FrameOf(window);
    // Equal minimum and maximum sizes mean a fixed size, so only a window whose size can change is
    // shrunk.
    const bool resizable = window->minimumSize() != window->maximumSize();
    const Box inside = KeepInside(frame, AvailableArea(frame), resizable);
    // Nothing is applied when the frame already fits. The client is resized only when KeepInside
    // changed the size.
    if (inside != frame) ApplyFrame(window, inside, m, inside.width != frame.width || inside.height != frame.height);
}

bool LeftToWindowManager(const QWidget* window) {
    // A minimised window alone does not count.
    return window && (window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized));
}

void PlaceOnScreen(QWidget* window) {
    KeepOnScreen(window);
    // The first pass used the margins known now, often zero. The second pass repeats it with the
    // real frame.
    WhenFramed(window, [window] { KeepOnScreen(window); });
}

void WhenFramed(QWidget* window, std::function<void()> again) {
    if (window) new FrameWatch(window, std::move(again));
}

void BringBack(QWidget* window) {
    if (!window) return;
    // Clears only the minimised bit, so a maximised or full-screen state survives.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace spirelo
