// The view settings dialogs answered as a user fills them in.
#include <cmath>
#include <string>

#include "platform/dialogs.h"
#include "vpfixture.h"

namespace viewdlg_test {

namespace {

// Runs the zoom, pan, rotate and field of view dialogs with scripted input and checks the settings
// they leave behind. Answer queues Fill as a step and then opens the dialog; while it is up, Fill
// records its caption and controls and supplies the input lines. Tests compare that text with the
// starting values and the dialog's result with OK or Cancel. The settings are globals, so SetUp
// resets them before each test.
class SettingsDialogTest : public ViewportTest {
protected:
    void SetUp() override
    {
        ViewportTest::SetUp();
        ResetNavigationSettings();
    }
    // Answers the next dialog with the lines once it is up; what its
    // static and edit controls 101 to 105 showed, separated by "|".
    struct Filling {
        std::initializer_list<const char*> lines;
        std::string shown;
    };
    // Reads the controls before giving any answers, so the text holds the values the dialog opened
    // with, not the typed ones.
    static void Fill(void* ctx)
    {
        auto* f = static_cast<Filling*>(ctx);
        HWND dlg = GetActiveWindow();
        char caption[100] = "";
        GetWindowText(dlg, caption, sizeof caption);
        f->shown = caption;
        for (int id = 101; id <= 105; id++) {
            char text[100] = "";
            GetDlgItemText(dlg, id, text, sizeof text);
            f->shown += std::string("|") + text;
        }
        for (const char* l : f->lines)
            ZkAutoAnswer("dialog", l);
    }
    static std::string Answer(std::initializer_list<const char*> lines, int (*open)(), int* result)
    {
        // The queued step keeps a pointer to this local, so open() must bring up its dialog and
        // run the step before returning.
        Filling f = {lines, ""};
        ZkAutoQueueStep(Fill, &f);
        *result = open();
        return f.shown;
    }
};

}  // namespace

TEST_F(SettingsDialogTest, ZoomFactorsAndBorders)
{
    int r = -1;
    const std::string shown =
        Answer({"101 = abc", "102 = 5", "104 = 0.0000001", "105 = abc", "OK"}, ZoomSettingsDialog, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(shown, "Change Zoom Parameters|0.900|1.111|Zoom Out = 1 / Zoom In|1.100|0.900");
    EXPECT_EQ(ZoomInFactor, 0.9);
    EXPECT_EQ(ZoomOutFactor, 1 / 0.9);  // the check box wins over the field
    EXPECT_EQ(ZoomExtentsBorder, 0);
    EXPECT_EQ(ZoomExtentsPerspBorder, 0.9);

    // Zero is refused as a factor and 0.9 stays. Clearing check box 103 lets field 102 count, so
    // 1.5 is stored as typed.
    Answer({"101 = 0", "103 = 0", "102 = 1.5", "OK"}, ZoomSettingsDialog, &r);
    EXPECT_EQ(ZoomInFactor, 0.9);
    EXPECT_EQ(ZoomOutIsInverse, 0);
    EXPECT_EQ(ZoomOutFactor, 1.5);

    ZoomInFactor = 0;  // an unusable old factor goes back to the start value
    Answer({"101 = nan", "OK"}, ZoomSettingsDialog, &r);
    EXPECT_EQ(ZoomInFactor, 0.9);

    Answer({"101 = 0.5", "Cancel"}, ZoomSettingsDialog, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(ZoomInFactor, 0.9);
}

TEST_F(SettingsDialogTest, PanAndRotateSteps)
{
    int r = -1;
    // The -1 in field 104 is refused, which leaves the factor at 0.25.
    Answer({"101 = 1", "103 = 7", "104 = -1", "105 = 1", "OK"}, PanSettingsDialog, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(PanMode, 1);
    EXPECT_EQ(PanDistance, 7);
    EXPECT_EQ(PanFactor, 0.25);
    EXPECT_EQ(PanReverse, 1);

    const std::string shown = Answer({"101 = 1", "103 = 90", "104 = 0.5", "106 = 0", "108 = 1", "OK"},
                                     RotateSettingsDialog, &r);
    EXPECT_EQ(shown, "Change Rotate Parameters|Absolute:|Divisions of a circle:  1 / |5.000|60.000|Reverse Action");
    EXPECT_EQ(RotateMode, 1);
    // The dialog takes degrees but the step is kept in radians, so 90 becomes pi / 2.
    EXPECT_DOUBLE_EQ(RotateStep, M_PI / 2);
    EXPECT_EQ(RotateDivisions, 60);
    EXPECT_EQ(RotateStopAtPoles, 0);
    EXPECT_EQ(RotateAbout, 1);
}

TEST_F(SettingsDialogTest, FieldOfView)
{
    Viewport* vp = MakeViewport(200, 100);
    ASSERT_NE(vp, nullptr);
    // The dialog takes no viewport argument; it works on the active one.
    SetActiveViewport(vp);
    // A parallel view has no field of view: no dialog.
    EXPECT_EQ(FieldOfViewDialog(), 0);
    EXPECT_EQ(ZkAutoPendingSteps(), 0);
    int r = -1;
    ASSERT_EQ(SetPerspective(vp, 1e-5), 1);

    std::string shown = Answer({"106 = 1", "109 = 45", "OK"}, FieldOfViewDialog, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(shown, "Set Perspective Field of View||6.843|0.120||Specific mm:");
    // The size is the tangent of the angle: 45 degrees gives 1.0, and the old 0.12 was shown as
    // 6.843 degrees.
    EXPECT_NEAR(vp->viewplanesize, 1.0, 1e-12);
    EXPECT_EQ(vp->viewundo[0].viewplanesize, 0.12);

    for (const char* bad : {"109 = 90", "109 = 0", "109 = abc"}) {
        Answer({"106 = 1", bad, "OK"}, FieldOfViewDialog, &r);
        EXPECT_NEAR(vp->viewplanesize, 1.0, 1e-12) << bad;
    }
    Answer({"107 = 1", "110 = 1e300", "OK"}, FieldOfViewDialog, &r);
    EXPECT_NEAR(vp->viewplanesize, 1.0, 1e-12);
    Answer({"109 = 10", "OK"}, FieldOfViewDialog, &r);  // nothing checked
    EXPECT_NEAR(vp->viewplanesize, 1.0, 1e-12);
    Answer({"107 = 1", "110 = 0.5", "OK"}, FieldOfViewDialog, &r);
    EXPECT_EQ(vp->viewplanesize, 0.5);
    // The second accepted change moved 0.12 from slot 0 to slot 1. Slot 2 is still empty, so the
    // refused entries saved no view.
    EXPECT_EQ(vp->viewundo[1].viewplanesize, 0.12);
    EXPECT_EQ(vp->viewundo[2].valid, 0);
}

}  // namespace viewdlg_test
