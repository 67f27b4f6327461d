// The line over the show button panel (along its bottom edge) that tells what became of unsaved work at the last load:
// never a box, since a load runs inside the show tick and the show PC may have nobody at it.
#pragma once

#include <QLabel>
#include <QString>

class CopyNoticeLine : public QLabel {
    Q_OBJECT
public:
    // The line of panel, made at the first call; an empty text hides it.
    static void Show(QWidget* panel, const QString& text);
    static CopyNoticeLine* Of(QWidget* panel);   // nullptr before the first notice

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CopyNoticeLine(QWidget* panel);
    void fit();
};
