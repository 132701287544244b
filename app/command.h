// command.h: the command registry, the dispatcher, the command buffer with
// its tokens, and the typed input of commands (tokens, numbers and words
// with a prompt).
#pragma once
#include "app/list.h"
#include "app/undo.h"

struct MSG;

// ---- command registry, dispatcher and command buffer -----------------------

struct CommandRecord {
    CommandRecord* newer;  // registered after this one
    CommandRecord* older;  // registered before; searches follow this link
    char* name;            // heap copy, owned
    int (*handler)(void);
    int transparent;       // 1: may run inside another command's input
};

enum {
    COMMAND_BUFFER_SIZE = 50000,
    TOKEN_SIZE = 500,            // bytes of a token buffer, terminator included
    ENTER_MARKER = 0xFF,         // the token of Enter with nothing typed
};

extern CommandRecord* CommandList;  // newest registration
extern CommandRecord* CurrentCommand;
extern CommandRecord* LastCommand;
extern int CommandDepth;
extern UndoRecord CommandUndoRecord;
extern int InModalInput;
extern int DocumentModified;
extern int DeselectAfterCommand;
extern List PickedPoints;  // points accepted during the command (3 doubles each)

// Allocates the live and the spare buffer; 0 when memory runs out.
int InitCommandBuffers(void);
void FreeCommandBuffers(void);
// The pending command text (read only), "" before the buffers exist.
const char* PendingCommandText(void);

CommandRecord* RegisterCommand(const char* name, int (*handler)(void));
CommandRecord* RegisterTransparentCommand(const char* name, int (*handler)(void));
void FreeCommandList(void);
CommandRecord* FindCommand(const char* name);

void DispatchTypedCommand(void);
CommandRecord* RunCommand(CommandRecord* r);
void RepeatLastCommand(void);
int RunTransparentCommand(const char* token);
// Every prompt looks at a typed token in this order: its cancel, Enter and
// step-back words, the words it gives a meaning of its own (options, snap
// or level words), then command names (TakeCommandName), and only then
// numbers, points and other text, so that a name that begins with digits
// ("2Sphere") is a name and not the number 2.
//
// The command a typed token names, or null; the undo words name none here:
// a prompt takes them for a step back or refuses them, so that a stray Undo
// never takes back finished work.
CommandRecord* CommandNamedBy(const char* token);
// A typed token that names a command (CommandNamedBy): a transparent command
// runs inside the prompt when the prompt runs them (transparent set): 1.
// Any other command ends the running command, to run once it has returned,
// which the prompt ends as cancelled: 2; a name that cannot run next (no
// command runs, or one is already waiting) is said to be of no use: -1.
// 0 when the token names no command, with nothing said.
int TakeCommandName(const char* token, int transparent);
// Says on the console that a typed token is of no use here (Enter silently).
void RefuseTypedToken(const char* token);
// A typed token that no step of a prompt took: TakeCommandName, and a token
// that names no command is said on the console (Enter silently). 1: a
// transparent command ran, 2: the prompt ends, 0: the token was said.
int OfferTypedToken(const char* token, int transparent);
// 1 once a prompt of the running command has handed a command name on:
// until the command returns, every prompt and question answers as Esc at
// once without reading input, so that the name runs next.
int IsCommandEnding(void);
// A token that a typed-value prompt could not read: when it names a
// command, it goes back to run after the running command (1); anything
// else is said on the console (0).
int ReturnCommandToken(const char* token);
void BeginCommandRecord(void);
void EndCommandRecord(void);

// Appends a blank and the text (the Enter marker for empty text). Text that
// would not fit the buffer is refused whole with a console message; 1 queued.
int QueueCommandText(const char* text);
void QueueAndEchoCommand(const char* name);
void QueueCancelAndCommand(const char* name);
// Pop the next token into a TOKEN_SIZE buffer. A word too long for it is
// dropped with a console message and the following word is taken.
void NextToken(char* token);
void NextQuotedToken(char* token);
int WaitForTypedToken(char* token);
// A typed number for a prompt that takes one: 1 with the value, 0 for a
// word that is no number (left to the caller), -1 for a typed point
// ("x,y[,z]"), which is no number: it is said on the console.
int ParseTypedNumber(const char* token, double* value);
int ReadTypedDouble(double* value);
int ReadTypedInt(int* value);
int ReadTypedDoubleOrEnter(double* value);
int ReadTypedIntOrEnter(int* value);
int ShowPrompt(const char* text);
void ShowCommandPrompt(void);
void ShowCoordinates(const double* point);
void ShowStatusValue(double value);
void ClearStatusValue(void);
int SetInModalInput(int flag);
// Every modal input loop shows each message it takes to this first. The
// main window's WM_CLOSE (the user closing the program, or the end of a
// script's input) is posted again and 1 answered, which the input takes as
// a cancel: the command ends, and the window closes once the main loop
// sees the message again. Any other message: 0.
int TakeCloseAsCancel(const MSG* msg);
void InitPickedPoints(void);

// Typed values with a prompt: 0 with the value, -1 on cancel, a bad token
// or a command name (which runs once the command has ended).
int GetNumber(const char* prompt, int has_default, double* value);
int GetInteger(const char* prompt, int has_default, int* value);
int GetString(const char* prompt, int has_default, char* text, int size);
// GetString whose typed word is an answer, even when it names a command,
// where is_answer says so (null: none): the words a prompt gives a meaning.
int GetStringAnswer(const char* prompt, int has_default, char* text, int size,
                    int (*is_answer)(const char*));
