// input.cpp: modal reading of typed tokens, typed numbers and words with a
// prompt, and the prompt itself.
#include "app/app.h"
#include "platform/win.h"

#include <cstdlib>
#include <cstring>

int WaitForTypedToken(char* token)
{
    token[0] = 0;
    if (IsCommandEnding()) return 0;
    int old = SetInModalInput(1);
    int result = -1;
    for (bool first = true; result < 0; first = false) {
        // Handle what is queued before looking at the buffer, and wait only
        // when neither holds anything: text queued before the call is read
        // without a message having to arrive first.
        if (!first) WaitMessage();
        MSG msg;
        while (result < 0 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_LBUTTONDOWN) continue;
            if (msg.message == WM_QUIT) {
                // The main loop must still see it to end the program.
                PostQuitMessage((int)msg.wParam);
                result = 0;
            } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) ||
                       TakeCloseAsCancel(&msg)) {
                result = 0;
            } else {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        if (result < 0 && IsCommandEnding()) result = 0;
        if (result < 0 && PendingCommandText()[0]) {
            NextToken(token);
            // A buffer of only blanks holds no token: keep waiting.
            if (token[0]) result = strcmp(token, "!") == 0 ? 0 : 1;
        }
    }
    SetInModalInput(old);
    return result;
}

static bool IsEnterToken(const char* token)
{
    return (unsigned char)token[0] == ENTER_MARKER && !token[1];
}

// The C library reads a typed point's first coordinate as a number: a
// point where a number is asked would be taken as a value nobody typed.
static bool RefuseTypedPoint(const char* token)
{
    if (!strchr(token, ',')) return false;
    ConsolePrint("\"%s\" is a point, and a number is asked for here: it was not used.\n", token);
    return true;
}

int ParseTypedNumber(const char* token, double* value)
{
    double n;
    if (!ParseDouble(token, &n)) return 0;
    if (RefuseTypedPoint(token)) return -1;
    *value = n;
    return 1;
}

// A typed number: a command name ends the read (it runs once the command
// has ended, and "2Sphere" is that command, not the number 2); a word that
// is no number is said. 1 with the value, 0 without.
template <typename T>
static int ReadTypedNumber(T* value, int (*parse)(const char*, T*), bool enter_keeps)
{
    char token[TOKEN_SIZE];
    if (!WaitForTypedToken(token)) return 0;
    if (enter_keeps && IsEnterToken(token)) return 1;
    if (TakeCommandName(token, 0)) return 0;
    T read;
    if (RefuseTypedPoint(token)) return 0;
    if (!parse(token, &read)) return RefuseTypedToken(token), 0;
    *value = read;
    return 1;
}

int ReadTypedDouble(double* value)
{
    return ReadTypedNumber(value, ParseDouble, false);
}

int ReadTypedInt(int* value)
{
    return ReadTypedNumber(value, ParseInt, false);
}

int ReadTypedDoubleOrEnter(double* value)
{
    return ReadTypedNumber(value, ParseDouble, true);
}

int ReadTypedIntOrEnter(int* value)
{
    return ReadTypedNumber(value, ParseInt, true);
}

void ShowCommandPrompt(void)
{
    ShowPrompt("Command: ");
}

// "<prompt> <default>: " or "<prompt>: " in a 200-byte line.
static void ShowNumberPrompt(const char* prompt, const char* default_text)
{
    char line[200];
    if (!prompt) prompt = "Choose a Number";
    if (default_text)
        snprintf(line, sizeof line, "%s <%s>: ", prompt, default_text);
    else
        snprintf(line, sizeof line, "%s: ", prompt);
    ShowPrompt(line);
}

int GetNumber(const char* prompt, int has_default, double* value)
{
    char text[64] = "";
    if (has_default) snprintf(text, sizeof text, "%g", *value);
    ShowNumberPrompt(prompt, has_default ? text : nullptr);
    int ok = has_default ? ReadTypedDoubleOrEnter(value) : ReadTypedDouble(value);
    return ok ? 0 : -1;
}

int GetInteger(const char* prompt, int has_default, int* value)
{
    char text[32] = "";
    if (has_default) snprintf(text, sizeof text, "%d", *value);
    ShowNumberPrompt(prompt, has_default ? text : nullptr);
    int ok = has_default ? ReadTypedIntOrEnter(value) : ReadTypedInt(value);
    return ok ? 0 : -1;
}

int GetString(const char* prompt, int has_default, char* text, int size)
{
    return GetStringAnswer(prompt, has_default, text, size, nullptr);
}

int GetStringAnswer(const char* prompt, int has_default, char* text, int size,
                    int (*is_answer)(const char*))
{
    if (!prompt) prompt = "Enter text";
    size_t n = strlen(prompt) + (has_default ? strlen(text) : 0) + 20;
    char* line = (char*)malloc(n);
    if (!line) return -1;
    if (has_default)
        snprintf(line, n, "%s <%s>: ", prompt, text);
    else
        snprintf(line, n, "%s: ", prompt);
    ShowPrompt(line);
    free(line);
    char token[TOKEN_SIZE];
    if (!WaitForTypedToken(token)) return -1;
    if (IsEnterToken(token)) {
        if (!has_default && size > 0) text[0] = 0;
        return 0;
    }
    if (!(is_answer && is_answer(token)) && TakeCommandName(token, 0)) return -1;
    if (size <= 0) return 0;
    snprintf(text, (size_t)size, "%s", token);
    return 0;
}

// Copies a finished pick back into the caller's request, keeping the
// caller's own callback and data: the copy's point at this routine's
// local pair must not outlive the call.
static void CopyBack(GETPOINT* request, const GETPOINT* copy)
{
    GetPointDraw draw = request->draw_callback;
    void* data = request->user_data;
    *request = *copy;
    request->draw_callback = draw;
    request->user_data = data;
}

// One pick of a distance request: a typed number goes into the caller's
// request, any other ending but a point is copied back to it.
static int DistancePick(GETPOINT* request, GETPOINT* pick)
{
    pick->flags |= GPF_NUMBER;
    const int r = GetPoint(pick);
    if (r == GP_NUMBER)
        request->number = pick->number;
    else if (r != GP_POINT)
        CopyBack(request, pick);
    return r;
}

GetPointResult GetDistanceInput(GETPOINT* request)
{
    double pair[6];
    if (request->has_base) {
        memcpy(pair, request->base, 3 * sizeof(double));
    } else {
        GETPOINT first = *request;
        const int r = DistancePick(request, &first);
        if (r != GP_POINT) return r == GP_NUMBER ? GP_POINT : r;
        memcpy(pair, first.point, 3 * sizeof(double));
    }
    GETPOINT second = *request;
    second.has_base = 1;
    memcpy(second.base, pair, 3 * sizeof(double));
    memcpy(pair + 3, pair, 3 * sizeof(double));
    second.draw_callback = DistanceFeedback;
    second.user_data = pair;
    const int r = DistancePick(request, &second);
    if (r != GP_POINT) return r == GP_NUMBER ? GP_POINT : r;
    request->number = PointDistance(pair, second.point);
    return GP_POINT;
}
