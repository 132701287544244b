// command.cpp: the command registry, the two command buffers and their
// token rules, and the dispatcher that runs one typed command inside an
// undo record.
#include "app/app.h"
#include "display/display.h"
#include "platform/win.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

CommandRecord* CommandList;
CommandRecord* CurrentCommand;
CommandRecord* LastCommand;
int CommandDepth;
UndoRecord CommandUndoRecord;
int InModalInput;
int DocumentModified;
int DeselectAfterCommand;
List PickedPoints;

// The live buffer holds the pending text; popping a token copies the rest
// into the spare buffer and swaps the two, so nothing shifts in place.
static char* live_buffer;
static char* spare_buffer;
static int buffer_size;

// Set while a command name typed at a prompt waits to run after the
// command it ended; that command's later prompts answer as Esc at once.
static int redirected_command;

int InitCommandBuffers(void)
{
    redirected_command = 0;
    buffer_size = COMMAND_BUFFER_SIZE;
    live_buffer = (char*)calloc((size_t)buffer_size, 1);
    spare_buffer = (char*)calloc((size_t)buffer_size, 1);
    return live_buffer && spare_buffer;
}

void FreeCommandBuffers(void)
{
    free(live_buffer);
    free(spare_buffer);
    live_buffer = spare_buffer = nullptr;
}

const char* PendingCommandText(void)
{
    return live_buffer ? live_buffer : "";
}

void InitPickedPoints(void)
{
    InitList(&PickedPoints, 3 * sizeof(double), 40);
}

// ---- registry -----------------------------------------------------------------

CommandRecord* RegisterCommand(const char* name, int (*handler)(void))
{
    CommandRecord* r = (CommandRecord*)calloc(1, sizeof *r);
    if (!r) return nullptr;
    r->name = strdup(name);
    if (!r->name) {
        free(r);
        return nullptr;
    }
    r->handler = handler;
    r->older = CommandList;
    if (CommandList) CommandList->newer = r;
    CommandList = r;
    return r;
}

CommandRecord* RegisterTransparentCommand(const char* name, int (*handler)(void))
{
    CommandRecord* r = RegisterCommand(name, handler);
    if (r) r->transparent = 1;
    return r;
}

void FreeCommandList(void)
{
    while (CommandList) {
        CommandRecord* older = CommandList->older;
        free(CommandList->name);
        free(CommandList);
        CommandList = older;
    }
    CurrentCommand = LastCommand = nullptr;
}

CommandRecord* FindCommand(const char* name)
{
    for (CommandRecord* r = CommandList; r; r = r->older)
        if (strcasecmp(r->name, name) == 0) return r;
    return nullptr;
}

// ---- buffer and tokens ----------------------------------------------------------

int QueueCommandText(const char* text)
{
    if (!live_buffer) return 0;
    static const char enter[] = {(char)ENTER_MARKER, 0};
    if (!*text) text = enter;
    size_t used = strlen(live_buffer), len = strlen(text);
    // A blank, the text and the terminator must fit; partial text could
    // turn the tail of one command into a different command.
    if (used + 1 + len + 1 > (size_t)buffer_size) {
        ConsolePrint("Command text too long for the command buffer (%zu bytes) - ignored.\n",
                     len);
        return 0;
    }
    live_buffer[used] = ' ';
    memcpy(live_buffer + used + 1, text, len + 1);
    return 1;
}

void QueueAndEchoCommand(const char* name)
{
    if (!*name) {
        QueueCommandText("");
        return;
    }
    if (!QueueCommandText(name)) return;
    ClearConsoleInput();
    ConsolePrint("%s\n", name);
}

void QueueCancelAndCommand(const char* name)
{
    QueueCommandText("!");
    QueueAndEchoCommand(name);
}

// Makes the text from `rest` on the live buffer (via the spare buffer).
static void KeepRest(const char* rest)
{
    size_t len = strlen(rest);
    memcpy(spare_buffer, rest, len + 1);
    char* t = live_buffer;
    live_buffer = spare_buffer;
    spare_buffer = t;
}

void NextToken(char* token)
{
    token[0] = 0;
    if (!live_buffer) return;
    const char* p = live_buffer;
    for (;;) {
        p = SkipBlanks(p);
        if (!*p) {
            live_buffer[0] = 0;
            return;
        }
        const char* start = p;
        while (*p && !IsBlank((unsigned char)*p)) p++;
        size_t len = (size_t)(p - start);
        if (len < TOKEN_SIZE) {
            memcpy(token, start, len);
            token[len] = 0;
            KeepRest(p);
            return;
        }
        ConsolePrint("Input word too long (%zu characters, at most %d) - ignored.\n", len,
                     TOKEN_SIZE - 1);
    }
}

void NextQuotedToken(char* token)
{
    token[0] = 0;
    if (!live_buffer) return;
    // An unquoted word, or only blanks (which empty the buffer), as NextToken.
    const char* p = SkipBlanks(live_buffer);
    if (*p != '"') {
        NextToken(token);
        return;
    }
    const char* start = p + 1;
    const char* end = strchr(start, '"');
    size_t len = end ? (size_t)(end - start) : strlen(start);
    const char* rest = end ? end + 1 : start + len;
    if (len >= TOKEN_SIZE) {
        ConsolePrint("Input text too long (%zu characters, at most %d) - ignored.\n", len,
                     TOKEN_SIZE - 1);
        len = 0;
    }
    memcpy(token, start, len);
    token[len] = 0;
    if (end)
        KeepRest(rest);
    else
        live_buffer[0] = 0;
}

// ---- running commands -----------------------------------------------------------

void BeginCommandRecord(void)
{
    // Headers created or deleted between commands (not by a command) were
    // collected here with no record to close. Created ones simply stay in
    // the scene; deleted ones can never be restored, so those still in the
    // undo pool are freed instead of waiting there until exit.
    List* deleted = &CommandUndoRecord.undone;
    for (int i = 0; i < deleted->count; i++) {
        Header* h = ((Header**)deleted->data)[i];
        if (h && (h->flags & HEADER_IN_UNDO)) FreeHeader(h);
    }
    FreeList(&CommandUndoRecord.active);
    FreeList(&CommandUndoRecord.undone);
    ForgetLayerTable();
    InitUndoRecord(&CommandUndoRecord);
}

void EndCommandRecord(void)
{
    if (CommandUndoRecord.active.count + CommandUndoRecord.undone.count > 0) DocumentModified = 1;
    // The layer table as it is after the command: the end-of-command check
    // belongs to the change it records.
    if (CommandUndoRecord.layers) CheckLayers();
    CloseUndoRecord(&CommandUndoRecord, 1);
    PickedPoints.count = 0;
    CheckLayers();
    if (!ActiveViewport && FirstViewport) SetActiveViewport(FirstViewport);
    ReleasePromptSelection();
}

CommandRecord* RunCommand(CommandRecord* r)
{
    if (!r || !r->handler) return nullptr;
    CommandDepth++;
    BeginCommandRecord();
    CurrentCommand = r;
    r->handler();
    CurrentCommand = nullptr;
    EndCommandRecord();
    CommandDepth--;
    if (strcasecmp(r->name, "delete") == 0) return nullptr;
    LastCommand = r;
    return r;
}

void RepeatLastCommand(void)
{
    if (CommandDepth != 0 || !LastCommand) return;
    // What was typed after the Enter is kept: it is the repeated command's
    // first answer, typed ahead.
    ConsolePrint("%s\n", LastCommand->name);
    RunCommand(LastCommand);
}

int RunTransparentCommand(const char* token)
{
    CommandRecord* r = FindCommand(token);
    if (!r) return 0;
    if (r->transparent && r->handler) r->handler();
    return 1;
}

// Puts a token back at the front of the live buffer; 0 when it does not fit.
static int UnreadToken(const char* token)
{
    if (!live_buffer) return 0;
    size_t len = strlen(token), rest = strlen(live_buffer);
    if (len + 1 + rest + 1 > (size_t)buffer_size) return 0;
    memcpy(spare_buffer, token, len);
    spare_buffer[len] = ' ';
    memcpy(spare_buffer + len + 1, live_buffer, rest + 1);
    char* t = live_buffer;
    live_buffer = spare_buffer;
    spare_buffer = t;
    return 1;
}

// The command named by token runs once the running one has ended (at most
// once per command): 1 when the token went back to the buffer for that;
// else 0 with the token said to be of no use, unless it is a bare Enter.
static int RedirectOrRefuse(const char* token, bool can_redirect)
{
    if (can_redirect && CommandDepth > 0 && !redirected_command && UnreadToken(token)) {
        redirected_command = 1;
        ConsolePrint("\"%s\" ends the command and runs next.\n", token);
        return 1;
    }
    if ((unsigned char)token[0] != ENTER_MARKER) ConsolePrint("Can't use \"%s\" here.\n", token);
    return 0;
}

int IsCommandEnding(void)
{
    return redirected_command && CommandDepth > 0;
}

CommandRecord* CommandNamedBy(const char* token)
{
    // "undo" and "u" mean a step back where a prompt takes them; where it
    // does not, they do not end the command to undo the one before.
    if (strcasecmp(token, "undo") == 0 || strcasecmp(token, "u") == 0) return nullptr;
    return FindCommand(token);
}

int TakeCommandName(const char* token, int transparent)
{
    CommandRecord* r = CommandNamedBy(token);
    if (!r) return 0;
    if (r->transparent && transparent) {
        if (r->handler) r->handler();
        return 1;
    }
    return RedirectOrRefuse(token, true) ? 2 : -1;
}

void RefuseTypedToken(const char* token)
{
    RedirectOrRefuse(token, false);
}

int OfferTypedToken(const char* token, int transparent)
{
    const int taken = TakeCommandName(token, transparent);
    if (taken == 0) RefuseTypedToken(token);
    return taken > 0 ? taken : 0;
}

int ReturnCommandToken(const char* token)
{
    const int taken = TakeCommandName(token, 0);
    if (taken == 0) RefuseTypedToken(token);
    return taken == 2;
}

void DispatchTypedCommand(void)
{
    char token[TOKEN_SIZE];
    NextToken(token);
    if (!token[0]) return;
    // A command name that ended the previous command's prompt shows on the
    // command line as if typed there.
    if (redirected_command) {
        redirected_command = 0;
        if (FindCommand(token)) ConsolePrint("%s\n", token);
    }
    if ((unsigned char)token[0] == ENTER_MARKER && !token[1]) {
        RepeatLastCommand();
        return;
    }
    while (strcmp(token, "!") == 0) {
        NextToken(token);
        if (!token[0]) return;
    }
    CommandRecord* r = FindCommand(token);
    if (!r) {
        ConsolePrint("Unknown Command: %s\n", token);
        return;
    }
    RunCommand(r);
}

int SetInModalInput(int flag)
{
    int old = InModalInput;
    InModalInput = flag;
    return old;
}

int TakeCloseAsCancel(const MSG* msg)
{
    if (!msg || msg->message != WM_CLOSE || !msg->hwnd || msg->hwnd != MainWindow) return 0;
    PostMessage(MainWindow, WM_CLOSE, 0, 0);
    return 1;
}
