// settings.cpp: the settings file "Zelko.ini" beside the program: the
// reading conventions (a missing key leaves the caller's default), the
// start-up defaults and the workspace setting.
#include "app/app.h"
#include "files/files.h"
#include "gi/gi.h"
#include "platform/profile.h"
#include "toolbox/toolbox.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Reads typed values from the settings file through one text reader, sets the start-up state, and
// restores or stores the workspace path. The readers return 0 and leave the caller's variables
// alone when a key is missing, so a caller stores its default first. CurrentWorkspace links the
// two workspace routines: ReadWorkspaceSetting fills it only after the workspace has opened, and
// while it is empty WriteWorkspaceSetting does nothing.
int ConsoleOnTop = 1;
char CurrentWorkspace[2500];

static const char missing[] = "XX_none_XX";

// Reads a text key; false when it is missing.
static bool ReadIniText(const char* section, const char* key, char* buf, int size)
{
    // Passing the marker as the default makes a missing key recognisable; a key that holds this
    // text, in upper or lower case, counts as missing too.
    GetPrivateProfileString(section, key, missing, buf, (DWORD)size, SettingsPath);
    return strcasecmp(buf, missing) != 0;
}

int ReadIniColor(const char* section, const char* key, int* red, int* green, int* blue)
{
    char text[500];
    if (!ReadIniText(section, key, text, sizeof text)) return 0;
    int v[3];
    const char* p = text;
    for (int i = 0; i < 3; i++) {
        while (*p == ',' || IsBlank((unsigned char)*p)) p++;
        if (!*p || !ParseInt(p, &v[i])) return 0;
        while (*p && *p != ',' && !IsBlank((unsigned char)*p)) p++;
        // Values are clamped, not refused: "300, -5 12" gives 255, 0, 12. The outputs are written
        // only after all three have parsed.
        v[i] = v[i] < 0 ? 0 : v[i] > 255 ? 255 : v[i];
    }
    *red = v[0];
    *green = v[1];
    *blue = v[2];
    return 1;
}

int ReadIniBool(const char* section, const char* key, int* value)
{
    char text[500];
    if (!ReadIniText(section, key, text, sizeof text)) return 0;
    static const char* const yes[] = {"y", "true", "1"};
    static const char* const no[] = {"n", "false", "0"};
    for (const char* w : yes)
        if (strcasecmp(text, w) == 0) return *value = 1, 1;
    for (const char* w : no)
        if (strcasecmp(text, w) == 0) return *value = 0, 1;
    // Any other text, such as "on", leaves the value unchanged.
    return 0;
}

int ReadIniDouble(const char* section, const char* key, double* value)
{
    char text[500];
    if (!ReadIniText(section, key, text, sizeof text)) return 0;
    return ParseDouble(text, value);
}

void InitGlobalsAndSettings(void)
{
    InitGlobalDefaults();
    NumUndo = 5;
    NumRedo = 5;
    DocumentModified = 0;
    FirstHeader = UndoHeader = nullptr;
    InitUndoStacks();
    InitPickedPoints();
    ReadRecentFiles();
    InitLayers();
    CheckLayers();
    // Set before the read, because a missing key leaves it as it is.
    ConsoleOnTop = 1;
    ReadIniBool("Stuff", "ConsoleOnTop", &ConsoleOnTop);
    // The solid-modelling layer asks whether to delete command inputs.
    GI_SetDeleteInputMode(2);
}

int ReadWorkspaceSetting(void)
{
    char path[2500];
    GetPrivateProfileString("Stuff", "Workspace", "_nows_", path, sizeof path, SettingsPath);
    if (strcasecmp(path, "_nows_") == 0) return 0;
    // Opened only to test that the file can be read; if not, CurrentWorkspace stays as it was.
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    fclose(f);
    if (!OpenWorkspace(path)) {
        CurrentWorkspace[0] = 0;
        return 0;
    }
    snprintf(CurrentWorkspace, sizeof CurrentWorkspace, "%s", path);
    return 1;
}

void WriteWorkspaceSetting(void)
{
    if (!CurrentWorkspace[0]) return;
    WriteWorkspace(CurrentWorkspace);
    WritePrivateProfileString("Stuff", "Workspace", CurrentWorkspace, SettingsPath);
}
