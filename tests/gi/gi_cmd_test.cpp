// The command frame: registration under both names, the bracket's warning
// lines, the layer's console line, the delete-input mode and the ordinal
// words.
#include "app/app_fixture.h"
#include "gi/gi.h"
#include "gi/gi_handlers.h"
#include "platform/automation.h"
#include "src/hr/hr.h"

#include <string>

namespace gi_cmd_test {

using zktest::AppState;

namespace {

int ApplicationTrim(void)
{
    return 1;
}

struct GiFrame : AppState {};

// A command of the layer that met three math-library errors on its way.
int ThreeMathErrors(void)
{
    GI_BeginCommand();
    for (int i = 0; i < 3; i++) HR_CountMathError("DOMAIN", "sqrt");
    GI_Printf("done");
    GI_EndCommand();
    return 1;
}

int CleanCommand(void)
{
    GI_BeginCommand();
    GI_Printf("done");
    GI_EndCommand();
    return 1;
}

}  // namespace

TEST_F(GiFrame, RegistersEveryCommandUnderBothNames)
{
    GI_RegisterCommands();
    int count = 0;
    for (CommandRecord* r = CommandList; r; r = r->older) {
        count++;
        EXPECT_EQ(r->transparent, 0) << r->name;
    }
    EXPECT_EQ(count, 214);
    EXPECT_EQ(GI_CommandCount(), 107);
    EXPECT_STREQ(GI_CommandName(0), "bu");
    EXPECT_STREQ(GI_CommandName(104), "writeOBJFile");
    EXPECT_STREQ(GI_CommandName(106), "ffblend");
    EXPECT_EQ(GI_CommandName(107), nullptr);
    for (const char* name : {"bu", "testcp", "writeOBJFile", "help"}) {
        const std::string km = std::string("km") + name;
        ASSERT_NE(FindCommand(name), nullptr) << name;
        ASSERT_NE(FindCommand(km.c_str()), nullptr) << km;
        EXPECT_EQ(FindCommand(name)->handler, FindCommand(km.c_str())->handler) << name;
    }
    EXPECT_EQ(FindCommand("kmhelp")->handler, GI_HelpCommand);

    // The application registers after the layer: its "Trim" answers "trim",
    // the layer's stays reachable as "kmtrim".
    RegisterCommand("Trim", ApplicationTrim);
    EXPECT_EQ(FindCommand("trim")->handler, ApplicationTrim);
    EXPECT_EQ(FindCommand("kmtrim")->handler, GI_Cmd_trim);
    EXPECT_EQ(FindCommand("bu")->handler, GI_Cmd_bu);
}

TEST_F(GiFrame, BracketReportsMathErrorsOfTheCommandOnly)
{
    RegisterCommand("threeerrors", ThreeMathErrors);
    RegisterCommand("clean", CleanCommand);
    HR_CountMathError("DOMAIN", "log");  // before the command: not its own
    EXPECT_EQ(Type("threeerrors"),
              "done\n\nWARNING: This action generated 3 math library error signals.\n");
    EXPECT_EQ(Type("clean"), "done\n");
}

TEST_F(GiFrame, PrintfPrintsOneLineOfAtMost1022Characters)
{
    const std::string fits(1022, 'x');
    testing::internal::CaptureStdout();
    EXPECT_EQ(GI_Printf("%s", fits.c_str()), 0);
    EXPECT_EQ(GI_Printf("%s", (fits + "y").c_str()), -1);
    EXPECT_EQ(GI_Printf(nullptr), -1);
    EXPECT_EQ(GI_Printf("*Cancel*"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), fits + "\n*Cancel*\n");
}

TEST_F(GiFrame, OrdinalWordsClampBothEnds)
{
    const struct {
        int index;
        const char* word;
    } cases[] = {{-5, "First"}, {0, "First"}, {1, "Second"}, {9, "Tenth"}, {10, "Next"}, {57, "Next"}};
    for (const auto& c : cases) EXPECT_STREQ(GI_OrdinalWord(c.index), c.word) << c.index;
}

// Mode 2 asks with No as the default (Enter keeps the inputs); modes 0 and
// 1 answer without a question; other values leave the mode alone.
TEST_F(GiFrame, DeleteInputMode)
{
    ZkAutoReset();
    const int start = GI_SetDeleteInputMode(2);
    EXPECT_EQ(GI_SetDeleteInputMode(7), 2);
    EXPECT_EQ(GI_SetDeleteInputMode(-1), 2);
    EXPECT_EQ(GI_AskDeleteInput(0), 2);

    const int boxes = ZkAutoMessageBoxCount();
    ZkAutoAnswer("messagebox", "");
    EXPECT_EQ(GI_AskDeleteInput(1), 0);
    ZkAutoAnswer("messagebox", "yes");
    EXPECT_EQ(GI_AskDeleteInput(1), 1);
    ASSERT_EQ(ZkAutoMessageBoxCount(), boxes + 2);
    EXPECT_STREQ(ZkAutoMessageBoxText(boxes), "Delete input objects?");
    EXPECT_STREQ(ZkAutoMessageBoxCaption(boxes), " ");

    GI_SetDeleteInputMode(1);
    EXPECT_EQ(GI_AskDeleteInput(1), 1);
    GI_SetDeleteInputMode(0);
    EXPECT_EQ(GI_AskDeleteInput(1), 0);
    EXPECT_EQ(ZkAutoMessageBoxCount(), boxes + 2);
    GI_SetDeleteInputMode(start);

    EXPECT_EQ(GI_GetFitTolPrompt(), 1);
    EXPECT_EQ(GI_SetFitTolPrompt(0), 1);
    EXPECT_EQ(GI_SetFitTolPrompt(1), 0);
}

}  // namespace gi_cmd_test
