/*
 * A bold yellow label laid as a strip along the bottom edge of a given panel. It is made on the
 * first non-empty notice and found again later by its object name among the panel's direct
 * children. Show sets the text, or hides the strip for an empty text, and the label refits itself
 * whenever the panel is resized.
 */
#include "playback/ui/copy_notice.h"

#include <QEvent>

namespace {
constexpr char kName[] = "CopyNoticeLine";
}

CopyNoticeLine::CopyNoticeLine(QWidget* panel) : QLabel(panel) {
    setObjectName(kName);
    setWordWrap(true);   // every copy's whole name, on as many lines as it takes
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAutoFillBackground(true);
    setStyleSheet("QLabel { background: #FFF3A0; color: black; border: 2px solid #806000; padding: 4px; font-weight: bold; }");
    // Lets eventFilter refit the strip on each resize of the panel.
    panel->installEventFilter(this);
}

CopyNoticeLine* CopyNoticeLine::Of(QWidget* panel) {
    return panel ? panel->findChild<CopyNoticeLine*>(kName, Qt::FindDirectChildrenOnly) : nullptr;
}

void CopyNoticeLine::Show(QWidget* panel, const QString& text) {
    if (!panel) return;
    CopyNoticeLine* line = Of(panel);
    if (!line) {
        if (text.isEmpty()) return;
        line = new CopyNoticeLine(panel);
    }
    line->setText(text);
    line->setVisible(!text.isEmpty());
    line->fit();
}

void CopyNoticeLine::fit() {
    QWidget* panel = parentWidget();
    // At the bottom: the main window's tool bar stays over the panel's top.
    const int width = panel->width();
    // The wrapped text's height at the panel's full width, so a long name makes the strip taller.
    const int height = heightForWidth(width);
    setGeometry(0, panel->height() - height, width, height);
    raise();
}

bool CopyNoticeLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) fit();
    return QLabel::eventFilter(watched, event);
}
