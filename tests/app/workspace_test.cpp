// Workspace commands typed at the prompt: a cancelled file choice changes
// nothing; a save without a current workspace asks for a name and keeps it
// only when the layout was written.
#include "app/app.h"
#include "app_fixture.h"
#include "platform/automation.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace workspace_test {

namespace {

struct Workspace : zktest::AppState {
    void SetUp() override {
        ZkAutoReset();
        MainWindow = nullptr;  // a program run by another test left its handle
        AppState::SetUp();
        RegisterCommand("OpenWS", OpenWSCommand);
        RegisterCommand("SaveWS", SaveWSCommand);
        RegisterCommand("SaveWSAs", SaveWSAsCommand);
        CurrentWorkspace[0] = 0;
    }
    void TearDown() override {
        CurrentWorkspace[0] = 0;
        AppState::TearDown();
    }
};

TEST_F(Workspace, CancelledChoicesChangeNothing) {
    ZkAutoAnswer("file", "");
    Type("OpenWS");
    ZkAutoAnswer("file", "");
    Type("SaveWS");
    EXPECT_STREQ(CurrentWorkspace, "");
    EXPECT_EQ(ZkAutoPendingAnswers("file"), 0);
    EXPECT_EQ(ZkAutoFailureCount(), 0);
}

TEST_F(Workspace, SaveAsKeepsTheNameOnlyWhenWritten) {
    zktest::TempDir dir;
    std::string path = dir.path + "/layout.WS";
    ZkAutoAnswer("file", path.c_str());
    std::string out = Type("SaveWS");
    FILE* f = fopen(path.c_str(), "rb");
    if (f) {
        fclose(f);
        EXPECT_EQ(CurrentWorkspace, path);
    } else {
        EXPECT_STREQ(CurrentWorkspace, "");
        EXPECT_NE(out.find("The workspace could not be written to " + path + "\n"),
                  std::string::npos)
            << out;
    }
    EXPECT_EQ(ZkAutoFailureCount(), 0);
}

}  // namespace

}  // namespace workspace_test
