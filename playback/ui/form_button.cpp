/*
 * Runs the show button panel. For each slot, FormCreate makes a rounded shape, a BMP picture, a
 * number label and a name label, tags all four with the slot index, and routes their mouse presses
 * through the form's event filter. Positions come from ShowButtonAt for the current client size;
 * they are recomputed on each resize and after fillScreen stretches the frame over the available
 * area. Names are read again from the first entries of FormSound's show list on every show. A
 * press selects and starts that entry, then recolours the buttons.
 */
#include "playback/ui/form_button.h"

#include "common/ui/qt_helpers.h"
#include "common/ui/window_placement.h"
#include "core/show_data.h"
#include "platform/program_paths.h"
#include "playback/show_buttons.h"
#include "playback/ui/form_sound.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

using namespace spirelo;

TFormButton* FormButton = nullptr;

namespace {

constexpr uint32_t kMoneyGreenValue = 0xC0DCC0;   // RGB(192, 220, 192)
constexpr uint32_t kAquaValue = 0xFFFF00;         // RGB(0, 255, 255)

// Tries the show data's program folder first, then the installed data folder. When neither has the
// file, it still returns the path beside the program; a missing file there makes load fail and the
// picture hide.
QString PictureFile(int i) {
    const std::string name = ShowButtonPictureName(i);
    const std::string& folder = ShowDataInstance().ProgramFolder;
    if (!folder.empty() && QFileInfo::exists(QString::fromStdString(folder + name)))
        return QString::fromStdString(folder + name);
    // An installed program ships its pictures in its data folder.
    const std::string shipped = InstalledDataFolder();
    if (!shipped.empty() && QFileInfo::exists(QString::fromStdString(shipped + name)))
        return QString::fromStdString(shipped + name);
    return QString::fromStdString(BesideProgramFolder() + name);
}

}  // namespace

void ShowButtonShape::setBrushColor(uint32_t color) {
    // Repaints only on a change, since onClickButton recolours every shape on each press.
    if (color == brush_) return;
    brush_ = color;
    update();
}

void ShowButtonShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0x80), 3));
    p.setBrush(ColorFromValue(brush_));
    // Inset by half the 3-pixel pen so the outline stays inside the widget: a 100×60 widget draws
    // a 97×57 rectangle from (1.5, 1.5).
    p.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 12, 12);
}

bool ShowButtonPicture::load(const QString& path) {
    image_ = QImage();
    QImage img(path, "BMP");
    if (img.isNull()) return false;
    img = img.convertToFormat(QImage::Format_ARGB32);
    // After the conversion each scan line is a run of QRgb. Every pixel anywhere that equals the
    // bottom-left one becomes 0, which is fully transparent.
    const QRgb clear = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] == clear) line[x] = 0;
    }
    image_ = img;
    return true;
}

void ShowButtonPicture::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.drawImage(rect(), image_);
}

TFormButton::TFormButton(QWidget* parent) : QWidget(parent) {
    createControls();
}

TFormButton::~TFormButton() {
    FormDestroy();
}

void TFormButton::createControls() {
    setObjectName("FormButton");
    // The form itself holds no controls: FormCreate makes them for the screen it finds.
}

void TFormButton::FormCreate() {
    setWindowTitle("CREATED PROGRAMMS");

    QFont numberFont = font();
    numberFont.setPointSize(14);
    numberFont.setBold(true);
    QFont nameFont = font();
    nameFont.setPointSize(10);
    nameFont.setBold(true);
    for (int i = 0; i < kShowButtons; ++i) {
        auto* shape = new ShowButtonShape(this);
        auto* picture = new ShowButtonPicture(this);
        if (!picture->load(PictureFile(i))) picture->hide();
        auto* number = new QLabel(QString::number(i + 1), this);
        number->setFont(numberFont);
        number->resize(number->sizeHint());
        auto* name = new QLabel(this);
        name->setFont(nameFont);
        // One Tag on all four parts lets a press on any of them reach eventFilter with the slot
        // index.
        for (QWidget* w : std::initializer_list<QWidget*>{shape, picture, number, name}) {
            w->setProperty("Tag", i);
            w->setToolTip(QString("Button%1").arg(i + 1));
            w->setCursor(Qt::PointingHandCursor);
            w->installEventFilter(this);
        }
        ButtonShapes[i] = shape;
        ButtonImages[i] = picture;
        ButtonNumberLabels[i] = number;
        ButtonNameLabels[i] = name;
    }
    fillScreen();
    spirelo::WhenFramed(this, [this] { fillScreen(); });
    ReadShowNames();
    // With flag 4 set, the panel is shown at once and kept above other windows.
    if (ShowDataInstance().ProgramFlags[4]) {
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    }
}

// The frame covers the screen, title bar and borders included, as the window's place and size
// were the screen's: under a window manager they come out of the client, not off the screen.
void TFormButton::fillScreen() {
    // When the window manager places the window, nothing is framed or laid out here; resizeEvent
    // still lays the buttons out.
    if (spirelo::LeftToWindowManager(this)) return;
    spirelo::ApplyFrame(this, spirelo::AvailableArea(), spirelo::MarginsOf(this), true);
    layOutButtons();
}

// The buttons fill the client, whatever the frame left of the screen.
void TFormButton::layOutButtons() {
    for (int i = 0; i < kShowButtons; ++i) {
        // Slots are null before FormCreate and after FormDestroy, and resizeEvent may run in
        // either state.
        if (!ButtonShapes[i]) continue;
        const ShowButtonGeometry g = ShowButtonAt(width(), height(), i);
        ButtonShapes[i]->setGeometry(g.shape.x, g.shape.y, g.shape.w, g.shape.h);
        ButtonImages[i]->setGeometry(g.picture.x, g.picture.y, g.picture.w, g.picture.h);
        ButtonNumberLabels[i]->move(g.numberX, g.numberY);
        ButtonNameLabels[i]->move(g.nameX, g.nameY);
    }
}

void TFormButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutButtons();
}

// Each slot is nulled after its delete, so the destructor's second call deletes nothing twice.
void TFormButton::FormDestroy() {
    for (int i = 0; i < kShowButtons; ++i) {
        delete ButtonShapes[i];
        delete ButtonImages[i];
        delete ButtonNumberLabels[i];
        delete ButtonNameLabels[i];
        ButtonShapes[i] = nullptr;
        ButtonImages[i] = nullptr;
        ButtonNumberLabels[i] = nullptr;
        ButtonNameLabels[i] = nullptr;
    }
}

void TFormButton::ReadShowNames() {
    const QListWidget* list = FormSound ? FormSound->ListBoxShow : nullptr;
    const int count = list ? list->count() : 0;
    for (int i = 0; i < kShowButtons; ++i) {
        if (!ButtonNameLabels[i]) continue;
        // Slots past the list's end get an empty name: with five shows, slots 5 and up are blank.
        const QString name = i < count ? QString::fromStdString(OnlyMinName(list->item(i)->text().toStdString())) : QString();
        ButtonNameLabels[i]->setText(name);
        // Resized to fit the new text, since layOutButtons only moves the labels.
        ButtonNameLabels[i]->resize(ButtonNameLabels[i]->sizeHint());
    }
}

void TFormButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ReadShowNames();   // the list may have changed since the buttons were made
}

bool TFormButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant tag = watched->property("Tag");
        // Only the tagged parts carry Tag, and for them the press is consumed; other objects reach
        // the base filter.
        if (tag.isValid()) {
            onClickButton(tag.toInt());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFormButton::onClickButton(int Index) {
    if (!FormSound || !FormSound->ListBoxShow) return;
    QListWidget* list = FormSound->ListBoxShow;
    if (!ShowButtonPressable(Index, list->count())) return;
    list->setCurrentRow(Index);
    ShowDataInstance().ProgramOptions[24] = list->currentRow();
    if (!FormSound->PlayListBoxCurrent()) return;   // the show's changes could not be kept
    SelectedButton = Index;
    // The started button turns aqua and every other existing shape money green.
    for (int i = 0; i < kShowButtons; ++i)
        if (ButtonShapes[i]) ButtonShapes[i]->setBrushColor(i == SelectedButton ? kAquaValue : kMoneyGreenValue);
}
