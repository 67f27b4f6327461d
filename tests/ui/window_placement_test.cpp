// Windows keep their documented or saved place when it fits the screen and are moved just onto it
// when not; the track boxes sit where the Tracks page shows them in the tall window.
#include "common/ui/window_placement.h"
#include "core/show_data.h"
#include "dmx/ui/form_visual.h"
#include "platform/message_service.h"
#include "platform/program_paths.h"
#include "playback/modes.h"
#include "playback/show_tick.h"
#include "playback/ui/form_button.h"
#include "playback/ui/form_sound.h"
#include "sequencer/ui/form_sequenser.h"
#include "ui/program_folder_test.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using namespace spirelo;

namespace {

struct Placement : test::ProgramFolderTest<> {
    void SetUp() override {
        setenv("SPIRELO_AUDIO", "null", 1);
        ProgramFolderTest::SetUp();
        ShowData& d = ShowDataInstance();
        ResetShowData(d);
        ShowFilesInFolder(d);
        ShowTickStateInstance().FirstTickFlag = 1;
        ModeStateInstance().AudioFirstOpen = 1;
    }
    void TearDown() override {
        delete FormSound;
        FormSound = nullptr;
        delete FormVisual;
        FormVisual = nullptr;
        delete FormSequenser;
        FormSequenser = nullptr;
        delete FormButton;
        FormButton = nullptr;
        OverrideAvailableGeometry(QRect(0, 0, 1280, 1024));   // as main() set it
        OverrideFrameMargins(std::nullopt);
        ProgramFolderTest::TearDown();
    }
};

}  // namespace

// The documented place (left 250, top 350) with width 1108 leaves 78 px off a 1280 screen.
TEST_F(Placement, TheSoundWindowIsMovedOntoTheScreen) {
    OverrideAvailableGeometry(QRect(0, 0, 1280, 1024));
    ShowDataInstance().FirstStart = false;
    ShowDataInstance().SoundPlaceRead = true;   // as from a saved sequencer file
    FormSound = new TFormSound();
    FormSound->FormCreate();
    EXPECT_EQ(FormSound->width(), 1108);
    EXPECT_EQ(FormSound->pos(), QPoint(1280 - 1108, 350));

    // One track box at its place on the Tracks page: box 11 is column 1, row 2.
    QCheckBox* box = nullptr;
    for (QCheckBox* b : FormSound->findChildren<QCheckBox*>())
        if (b->toolTip() == "On track 11") box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->geometry(), QRect(33, 437, 17, 16));
}

TEST_F(Placement, TheDmxMonitorOpensAtItsPlace) {
    OverrideAvailableGeometry(QRect(0, 0, 1280, 1024));
    FormVisual = new TFormVisual();
    FormVisual->FormCreate();
    EXPECT_EQ(FormVisual->pos(), QPoint(10, 100));
    delete FormVisual;

    // A panel at the screen's left and top: moved beside it, same size.
    OverrideAvailableGeometry(QRect(100, 150, 1180, 874));
    FormVisual = new TFormVisual();
    FormVisual->FormCreate();
    EXPECT_EQ(FormVisual->pos(), QPoint(100, 150));
}

// Under a window manager a window's frame is its client with a title bar and borders: the frame,
// not only the client, comes onto the screen, and a fixed-size window keeps its size.
TEST_F(Placement, AFramedWindowComesWholeOntoTheScreen) {
    const FrameMargins titleBar{1, 24, 1, 1};
    OverrideFrameMargins(titleBar);
    ShowData& d = ShowDataInstance();
    d.ProgramOptions[7] = 1280 - 853;   // the client alone would end at the screen's corner
    d.ProgramOptions[6] = 1024 - 595;
    FormSequenser = new TFormSequenser;
    FormSequenser->FormCreate();
    EXPECT_EQ(FormSequenser->size(), QSize(853, 595));
    EXPECT_EQ(FrameOf(FormSequenser), (Box{1280 - 855, 1024 - 620, 855, 620}));

    // Full screen, the window manager's: left where it put the window; back to normal, it comes
    // onto the screen again.
    FormVisual = new TFormVisual();
    FormVisual->FormCreate();
    FormVisual->move(1500, 0);   // a move would end the full screen: first
    FormVisual->setWindowState(Qt::WindowFullScreen);
    KeepOnScreen(FormVisual);
    EXPECT_EQ(FormVisual->pos(), QPoint(1500, 0));
    FormVisual->setWindowState(Qt::WindowNoState);
    KeepOnScreen(FormVisual);
    EXPECT_EQ(FrameOf(FormVisual).right(), 1280);
}

// The show panel fills the screen frame and all: its buttons share the client that is left.
TEST_F(Placement, TheShowPanelsFrameFillsTheScreen) {
    const FrameMargins titleBar{1, 24, 1, 1};
    OverrideFrameMargins(titleBar);
    FormButton = new TFormButton();
    FormButton->FormCreate();
    EXPECT_EQ(FrameOf(FormButton), (Box{0, 0, 1280, 1024}));
    EXPECT_EQ(FormButton->size(), QSize(1278, 999));
    const QRect client = FormButton->rect();
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(client.contains(FormButton->ButtonShapes[i]->geometry())) << "button " << i + 1;
        EXPECT_TRUE(FormButton->ButtonShapes[i]->geometry().contains(FormButton->ButtonImages[i]->geometry()));
    }
    EXPECT_EQ(FormButton->ButtonShapes[11]->geometry(), QRect(3 * 319 + 10, 2 * 333 + 10, 223, 233))
        << "a quarter and a third of the client each";
}
