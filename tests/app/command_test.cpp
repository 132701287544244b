// The command buffer, its token rules and the dispatcher, run as a user
// types commands at the prompt.
#include "app_fixture.h"

#include <cstring>
#include <string>

namespace command_test {

using zktest::AppState;

namespace {
int runs_a, runs_b, runs_t;
int CommandA() { return ++runs_a; }
int CommandB() { return ++runs_b; }
int Transparent() { return ++runs_t; }
std::string read_token;
int ReadsOneToken()
{
    char token[TOKEN_SIZE];
    NextQuotedToken(token);
    read_token = token;
    return 1;
}
}  // namespace

struct Commands : AppState {
    void SetUp() override {
        AppState::SetUp();
        runs_a = runs_b = runs_t = 0;
        RegisterCommand("Line", CommandA);
        RegisterCommand("Delete", CommandB);
        RegisterTransparentCommand("zm", Transparent);
        RegisterCommand("Read", ReadsOneToken);
    }
};

TEST_F(Commands, UnknownWordsAreReportedNeverKept) {
    EXPECT_EQ(Type("5"), "Unknown Command: 5\n");
    EXPECT_EQ(Type("1,2,3"), "Unknown Command: 1,2,3\n");
    EXPECT_EQ(PendingCommandText()[0], 0);
}

TEST_F(Commands, NamesIgnoreCaseAndTheNewestRegistrationWins) {
    Type("LINE line Line");
    EXPECT_EQ(runs_a, 3);
    RegisterCommand("line", CommandB);
    Type("Line");
    EXPECT_EQ(runs_a, 3);
    EXPECT_EQ(runs_b, 1);
}

TEST_F(Commands, CancelTokensAndEnterRepeat) {
    EXPECT_EQ(Type(""), "");  // Enter before any command: nothing
    EXPECT_EQ(Type("!"), "");
    Type("! ! Line");
    EXPECT_EQ(runs_a, 1);
    // Enter repeats the last command and echoes its name; Delete is never
    // remembered, so Enter after it repeats the command before it.
    EXPECT_EQ(Type(""), "Line\n");
    EXPECT_EQ(runs_a, 2);
    Type("Delete");
    EXPECT_EQ(runs_b, 1);
    EXPECT_EQ(Type(""), "Line\n");
    EXPECT_EQ(runs_a, 3);
    EXPECT_EQ(runs_b, 1);
}

TEST_F(Commands, TransparentCommands) {
    EXPECT_EQ(RunTransparentCommand("nothing"), 0);
    EXPECT_EQ(RunTransparentCommand("ZM"), 1);
    EXPECT_EQ(runs_t, 1);
    // A registered command that is not transparent is recognised but not
    // run inside another command's input.
    EXPECT_EQ(RunTransparentCommand("Line"), 1);
    EXPECT_EQ(runs_a, 0);
    // A transparent run leaves the command state alone.
    Type("Line");
    CommandRecord* last = LastCommand;
    RunTransparentCommand("zm");
    EXPECT_EQ(LastCommand, last);
    EXPECT_EQ(CommandDepth, 0);
    EXPECT_EQ(CurrentCommand, nullptr);
}

TEST_F(Commands, Tokens) {
    char token[TOKEN_SIZE];
    // A buffer of only blanks gives no word and is emptied, by either reader.
    for (void (*next)(char*) : {NextToken, NextQuotedToken}) {
        QueueCommandText("   ");
        ASSERT_NE(PendingCommandText()[0], 0);
        next(token);
        EXPECT_STREQ(token, "");
        EXPECT_STREQ(PendingCommandText(), "");
    }

    QueueCommandText("\"/tmp/x y.3dm\" next");
    NextQuotedToken(token);
    EXPECT_STREQ(token, "/tmp/x y.3dm");
    EXPECT_STREQ(PendingCommandText(), " next");
    NextToken(token);

    QueueCommandText("\"no closing quote here");
    NextQuotedToken(token);
    EXPECT_STREQ(token, "no closing quote here");
    EXPECT_STREQ(PendingCommandText(), "");

    QueueCommandText("");  // Enter
    NextToken(token);
    EXPECT_EQ((unsigned char)token[0], ENTER_MARKER);
    EXPECT_EQ(token[1], 0);
}

TEST_F(Commands, OverlongInputIsRefusedNotOverrun) {
    // A word longer than a token is dropped with a message; the next word
    // is still read.
    std::string word(TOKEN_SIZE + 20, 'w');
    std::string out = Type((word + " Line").c_str());
    EXPECT_EQ(out, "Input word too long (520 characters, at most 499) - ignored.\n");
    EXPECT_EQ(runs_a, 1);

    // A quoted path too long for a token is dropped the same way.
    testing::internal::CaptureStdout();
    QueueCommandText(("\"" + word + "\" Line").c_str());
    char token[TOKEN_SIZE];
    NextQuotedToken(token);
    EXPECT_STREQ(token, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Input text too long (520 characters, at most 499) - ignored.\n");
    EXPECT_STREQ(PendingCommandText(), " Line");
    NextToken(token);

    // Text that would not fit the command buffer is refused whole.
    std::string big(COMMAND_BUFFER_SIZE / 2, 'x');
    EXPECT_TRUE(QueueCommandText(big.c_str()));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(QueueCommandText(big.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Command text too long for the command buffer (25000 bytes) - ignored.\n");
    EXPECT_EQ(strlen(PendingCommandText()), big.size() + 1);
}

TEST_F(Commands, CommandReadsItsOwnArguments) {
    // The command line file arrives as Open with a quoted path: the
    // command takes the whole path, nothing of it runs as a command.
    Type("Read \"/tmp/Line x.3dm\" Line");
    EXPECT_EQ(read_token, "/tmp/Line x.3dm");
    EXPECT_EQ(runs_a, 1);
}

TEST_F(Commands, CommandLineFile) {
    const struct {
        const char* line;
        const char* queued;  // null: refused
    } cases[] = {
        {"/tmp/x y.3dm", " Open \"/tmp/x y.3dm\""},
        {"\"/tmp/x y.3dm\"", " Open \"/tmp/x y.3dm\""},  // quoted by the platform
        {"", ""},
        {"/tmp/a\" Exit \"b", nullptr},
        {"\"/tmp/a\" Exit \"b\"", nullptr},
    };
    char token[TOKEN_SIZE];
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        QueueCommandLineFile(c.line);
        std::string out = testing::internal::GetCapturedStdout();
        if (c.queued) {
            EXPECT_STREQ(PendingCommandText(), c.queued) << c.line;
            EXPECT_EQ(out, *c.queued ? std::string(c.queued + 1) + "\n" : "") << c.line;
        } else {
            EXPECT_STREQ(PendingCommandText(), "") << c.line;
            EXPECT_NE(out.find("may not contain a double quote"), std::string::npos) << out;
        }
        do NextToken(token);
        while (token[0]);
    }
    testing::internal::CaptureStdout();
    QueueCommandLineFile(std::string(600, 'p').c_str());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("too long"), std::string::npos);
    EXPECT_STREQ(PendingCommandText(), "");
}

}  // namespace command_test
