// commdlg.cpp: the common dialogs. Open and save file (filters, the
// remembered filter index, default extension, file-must-exist and
// overwrite checks), colour, font (the installed TrueType faces), and
// the file printer's print and set-up (printdlg.cpp). Headless each prints
// its title and reads its answer as a line; tests answer through
// automation (kinds "file", "color", "font"). Help has no viewer here.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fnmatch.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/dlgpriv.h"
#include "platform/winpriv.h"

// One code shared by all the dialogs here. The file, colour and font calls set it to 0 on entry,
// so after a FALSE return a caller reads 0 for a cancel and a CDERR_ or FNERR_ code for a failure.
static DWORD last_error;

DWORD CommDlgExtendedError(void) { return last_error; }

static std::string trim(const std::string& s)
{
    // The text kept is the half-open range from a to b. A string of nothing but blanks brings a up
    // to b and gives an empty result. The casts matter because isspace is undefined for negative
    // char values.
    size_t a = 0, b = s.size();
    while (a < b && std::isspace((unsigned char)s[a])) ++a;
    while (b > a && std::isspace((unsigned char)s[b - 1])) --b;
    return s.substr(a, b - a);
}

static std::string lower(std::string s)
{
    // Folding goes byte by byte, so letters stored as several bytes are not folded as characters;
    // comparisons built on this ignore case for plain single-byte letters.
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

// Shows the prompt (printed headless, a window on a display) and reads the
// answer; false when there is none.
static bool ask(const char* kind, const std::string& what, const char* how, std::string* line)
{
    if (ZkCommandEnding()) return false;  // cancelled without a word
    // Only a run with neither a display nor automation prints the prompt here; in the other two
    // modes the text goes to ZkPromptLine alone.
    const bool headless = !ZkX11Active() && ZkMode() != ZK_MODE_AUTOMATION;
    do {
        if (headless) ZkWriteOut(what + how + ": ");
        if (!ZkPromptLine(kind, what + how, line)) {
            if (headless) ZkWriteOut("The input ended without an answer: the question is cancelled.\n");
            return false;
        }
        // A click line that cannot click was said, and answers nothing.
    } while (headless && ZkUnusableClickLine(*line));
    // A click line is no answer: the question is cancelled and the click
    // goes on to whatever waits after it.
    if (!ZkX11Active() && ZkMode() != ZK_MODE_AUTOMATION && ZkIsClickLine(*line)) {
        ZkWriteOut("a click is no answer here: the question is cancelled\n");
        ZkUnreadLine(*line);
        return false;
    }
    return true;
}

// A typed line the question cannot take that names a command ends the
// question as Esc would, and the command runs next, as at a prompt; true
// when it did.
static bool command_ends_question(const std::string& line)
{
    // On a display or under automation a command word is never taken as one: the result is false
    // and the caller handles the line as an ordinary answer.
    if (ZkX11Active() || ZkMode() == ZK_MODE_AUTOMATION || !ZkIsCommandLine(line)) return false;
    ZkWriteOut("\"" + line + "\" is no answer: the question is cancelled, and \"" + line + "\" runs next.\n");
    ZkUnreadLine(line);
    return true;
}

// ---- open and save ----

struct Filter {
    // The pattern may hold several masks parted by semicolons, as in "*.txt;*.log"; matches()
    // takes them apart.
    std::string description, pattern;
};

static std::vector<Filter> filters_of(const char* list)
{
    // "Text\0*.txt\0All\0*.*\0\0" gives two filters, Text with *.txt and All with *.*. A null list
    // gives none, which the callers take as no filtering at all.
    std::vector<Filter> out;
    if (!list) return out;
    // Pairs of terminated strings, the list ending with an empty string.
    const char* p = list;
    while (*p) {
        Filter f;
        f.description = p;
        // The added 1 steps over the terminator, so p stands on the pattern or, if that is empty,
        // on the end of the list.
        p += f.description.size() + 1;
        // A description with no pattern after it ends the list, and the half pair is dropped.
        if (!*p) break;
        f.pattern = p;
        p += f.pattern.size() + 1;
        out.push_back(f);
    }
    return out;
}

static bool is_dir(const std::string& p)
{
    // The error_code overload does not throw on a file system error; a path that cannot be
    // examined simply counts as no folder.
    std::error_code ec;
    return std::filesystem::is_directory(p, ec);
}

static bool exists(const std::string& p)
{
    std::error_code ec;
    return std::filesystem::exists(p, ec);
}

// ---- the file dialog as a real window ----

enum { FD_FOLDER = 200, FD_LIST = 201, FD_NAME = 202, FD_TYPE = 203 };

// State passed between file_window and file_proc, which gets no parameter of its own. There is one
// copy, so one file window can be open at a time. filters points at the vector owned by
// file_dialog and must outlive the window; index counts from 1, with 0 for no filter; answer is
// filled only when OK is accepted.
static struct {
    std::string folder;
    const std::vector<Filter>* filters;
    DWORD index;
    std::string proposed;
    std::string answer;
} fd;

static bool matches(const std::string& name, const std::string& patterns)
{
    size_t a = 0;
    // The bound includes the size itself so that the last mask is tried too: with no further
    // semicolon b becomes the size, a becomes one more than that, and the loop ends. Empty pieces
    // are skipped, so an empty pattern matches no name.
    while (a <= patterns.size()) {
        size_t b = patterns.find(';', a);
        if (b == std::string::npos) b = patterns.size();
        std::string p = trim(patterns.substr(a, b - a));
        if (!p.empty() && fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
        a = b + 1;
    }
    return false;
}

static void fill_files(HWND dlg)
{
    SetDlgItemText(dlg, FD_FOLDER, fd.folder.c_str());
    HWND list = GetDlgItem(dlg, FD_LIST);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> dirs, files;
    std::error_code ec;
    // Errors land in ec instead of being thrown, so a folder that cannot be read ends the loop and
    // the list shows just "../". Names starting with a dot are left out.
    for (std::filesystem::directory_iterator it(fd.folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n.empty() || n[0] == '.') continue;
        // The trailing slash is what marks a folder in the list; file_proc looks for it to tell a
        // folder from a file. Folders are shown whatever the filter, while files must match the
        // chosen one.
        if (it->is_directory(ec)) dirs.push_back(n + "/");
        else if (fd.filters->empty() || !fd.index || matches(n, (*fd.filters)[fd.index - 1].pattern)) files.push_back(n);
    }
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
    // The way up is added before the sorted names so that it stays on top, and it carries the same
    // slash, so a double click on it goes through enter_folder.
    SendMessage(list, LB_ADDSTRING, 0, (LPARAM)"../");
    for (const std::string& d : dirs) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)d.c_str());
    for (const std::string& f : files) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)f.c_str());
}

static void enter_folder(HWND dlg, const std::string& sub)
{
    std::error_code ec;
    // Joining with / replaces the folder outright when sub is absolute, so a full path typed as
    // the name works as well as a list entry.
    std::filesystem::path p = std::filesystem::path(fd.folder) / sub;
    // Resolving the path keeps "../" from piling up: "/home/a" with "../" becomes "/home". If that
    // fails, the path is only tidied as text.
    std::filesystem::path c = std::filesystem::weakly_canonical(p, ec);
    fd.folder = (ec ? p.lexically_normal() : c).string();
    fill_files(dlg);
}

static INT_PTR file_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        for (const Filter& f : *fd.filters)
            SendDlgItemMessage(dlg, FD_TYPE, CB_ADDSTRING, 0, (LPARAM)(f.description + " (" + f.pattern + ")").c_str());
        // The combo box counts its entries from 0 and fd.index from 1, so one is taken off here
        // and added back when the selection changes.
        SendDlgItemMessage(dlg, FD_TYPE, CB_SETCURSEL, fd.index ? fd.index - 1 : 0, 0);
        SetDlgItemText(dlg, FD_NAME, fd.proposed.c_str());
        fill_files(dlg);
        SetFocus(GetDlgItem(dlg, FD_NAME));
        // FALSE tells the dialog manager that the focus was already set, here to the name field.
        return FALSE;
    }
    if (msg != WM_COMMAND) return FALSE;
    int id = LOWORD(wp), code = HIWORD(wp);
    char item[512] = "";
    if (id == FD_LIST && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        int i = (int)SendDlgItemMessage(dlg, FD_LIST, LB_GETCURSEL, 0, 0);
        // This covers both no selection, which gives a negative index, and an entry too long for
        // item with its terminator. Either way the click is dropped before LB_GETTEXT could write
        // past the buffer.
        if (i < 0 || SendDlgItemMessage(dlg, FD_LIST, LB_GETTEXTLEN, (WPARAM)i, 0) >= (LRESULT)sizeof item) return TRUE;
        SendDlgItemMessage(dlg, FD_LIST, LB_GETTEXT, (WPARAM)i, (LPARAM)item);
        std::string n = item;
        bool dir = !n.empty() && n.back() == '/';
        if (code == LBN_DBLCLK && dir) enter_folder(dlg, n);
        else if (!dir) {
            SetDlgItemText(dlg, FD_NAME, n.c_str());
            // A double click on a file goes through the OK branch below by way of the same
            // message, and that branch reads back the name just put in the field.
            if (code == LBN_DBLCLK) SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        return TRUE;
    }
    if (id == FD_TYPE && code == CBN_SELCHANGE) {
        fd.index = (DWORD)SendDlgItemMessage(dlg, FD_TYPE, CB_GETCURSEL, 0, 0) + 1;
        fill_files(dlg);
        return TRUE;
    }
    if (id == IDOK && code == BN_CLICKED) {
        GetDlgItemText(dlg, FD_NAME, item, sizeof item);
        std::string n = trim(item);
        if (n.empty()) return TRUE;
        std::filesystem::path p(n);
        if (p.is_relative()) p = std::filesystem::path(fd.folder) / p;
        if (is_dir(p.string())) {
            // A folder typed as the name is opened, as in the list.
            enter_folder(dlg, n);
            SetDlgItemText(dlg, FD_NAME, "");
            return TRUE;
        }
        // The answer has the form a typed line has, for example "/home/a/x.txt | 2", and
        // file_dialog splits it again. Checks for a missing or existing file are left to
        // file_dialog, which opens the window anew when one fails.
        fd.answer = p.string() + (fd.index ? " | " + std::to_string(fd.index) : "");
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    if (id == IDCANCEL && code == BN_CLICKED) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// The file dialog on a display: a list of the folder's files of the chosen
// type and its subfolders, the name, the type. The answer is the line a
// headless run would read.
static bool file_window(HWND owner, const std::string& title, const std::string& folder, const std::string& proposed,
                        const std::vector<Filter>& filters, DWORD index, std::string* line)
{
    static const ZkDialogItemDef items[] = {
        {"static", IDC_STATIC, "Look in:", SS_LEFT, 6, 8, 44, 9, 0},
        {"static", FD_FOLDER, "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 52, 8, 200, 9, 0},
        {"listbox", FD_LIST, nullptr, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 6, 22, 246, 110, 0},
        {"static", IDC_STATIC, "File &name:", SS_LEFT, 6, 140, 54, 9, 0},
        {"edit", FD_NAME, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 62, 138, 136, 12, 0},
        {"static", IDC_STATIC, "Files of &type:", SS_LEFT, 6, 158, 54, 9, 0},
        {"combobox", FD_TYPE, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 62, 156, 136, 80, 0},
        {"button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 204, 137, 48, 14, 0},
        {"button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 204, 155, 48, 14, 0},
    };
    // The definition borrows the title's characters and lives on this stack frame, and both last
    // until DialogBoxParam has returned. It is registered at each opening because the title can
    // differ from call to call.
    ZkDialogDef d = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, title.c_str(), 0, 0, 258, 176,
                     nullptr, 0, items, (int)(sizeof items / sizeof items[0]), WS_EX_DLGMODALFRAME};
    if (!ZkRegisterDialogResource("#zk file", &d)) return false;
    std::error_code ec;
    fd.folder = folder.empty() ? std::filesystem::current_path(ec).string() : folder;
    fd.filters = &filters;
    fd.index = index;
    fd.proposed = proposed;
    fd.answer.clear();
    // Anything but IDOK, be it a cancel or a window that could not open, counts as no answer, and
    // line is left untouched.
    if (DialogBoxParam(nullptr, "#zk file", owner, file_proc, 0) != IDOK) return false;
    *line = fd.answer;
    return true;
}

static int file_dialog(OPENFILENAME* ofn, bool save)
{
    // The loop below runs until a path passes all the checks or the user cancels. A refusal goes
    // round again with folder and proposed as the last answer left them. The caller's structure is
    // written only at the end, apart from the needed size stored in a buffer that is too small.
    last_error = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAME)) {
        last_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ZkCommandEnding()) return FALSE;
    std::vector<Filter> filters = filters_of(ofn->lpstrFilter);
    // The index counts from 1. A 0 or a number past the end falls back to the first filter, so 5
    // with two filters gives 1; with no filters at all it becomes 0.
    DWORD index = ofn->nFilterIndex ? ofn->nFilterIndex : 1;
    if (index > filters.size()) index = filters.empty() ? 0 : 1;
    std::string title = ofn->lpstrTitle ? ofn->lpstrTitle : save ? "Save As" : "Open";
    std::string folder = ofn->lpstrInitialDir && ofn->lpstrInitialDir[0] ? ofn->lpstrInitialDir : "";
    // The buffer also brings in the proposed name. The bounded length stops the read at nMaxFile
    // if the caller left no terminator.
    std::string proposed(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));

    while (true) {
        std::string what = "[" + title + "]\n";
        if (!filters.empty()) {
            what += "  filters:";
            for (size_t i = 0; i < filters.size(); ++i)
                what += (i ? ", " : " ") + std::to_string(i + 1) + " " + filters[i].description + " (" +
                        filters[i].pattern + ")" + (i + 1 == index ? " *" : "");
            what += "\n";
        }
        if (!folder.empty()) what += "  folder: " + folder + "\n";
        if (!proposed.empty()) what += "  name: " + proposed + "\n";
        std::string line;
        if (ZkX11Active() ? !file_window(ofn->hwndOwner, title, folder, proposed, filters, index, &line)
                          : !ask("file", what, "path (\" | filter\" after it), empty to cancel", &line))
            return FALSE;
        line = trim(line);
        // A bare "cancel" is always the way out, so a file of that name has to be given with a
        // folder, as in "./cancel".
        if (line.empty() || lower(line) == "cancel") return FALSE;
        // Any word may name a file: one that names a command is taken as
        // the command unless it has an extension or a folder.
        if (line.find_first_of("./\\") == std::string::npos && command_ends_question(line)) return FALSE;
        // An optional filter after " | ": its number or its description.
        size_t bar = line.rfind(" | ");
        // Without a filter in the answer the current one stays chosen. The search above takes the
        // last " | ", so earlier ones remain part of the path.
        DWORD chosen = index;
        if (bar != std::string::npos) {
            std::string f = trim(line.substr(bar + 3));
            line = trim(line.substr(0, bar));
            chosen = 0;
            char* end = nullptr;
            long n = std::strtol(f.c_str(), &end, 10);
            // The whole text must be a number in range to count as one: "2" picks the second
            // filter, while "2x" is left to be compared with the descriptions, where the first
            // match ends the search.
            if (end != f.c_str() && !*end && n >= 1 && n <= (long)filters.size()) chosen = (DWORD)n;
            for (size_t i = 0; !chosen && i < filters.size(); ++i)
                if (lower(filters[i].description) == lower(f)) chosen = (DWORD)i + 1;
            if (!chosen) {
                ZkPromptRefused("the dialog has no filter \"" + f + "\"");
                continue;
            }
        }
        std::filesystem::path p(line);
        // A relative name is taken from the dialog's folder when there is one, otherwise
        // absolute() resolves it against the current directory. Normalising then removes "." and
        // ".." so that the tests and the caller get a plain path.
        if (p.is_relative() && !folder.empty()) p = std::filesystem::path(folder) / p;
        std::error_code ec;
        std::filesystem::path abs = std::filesystem::absolute(p, ec);
        if (!ec) p = abs.lexically_normal();
        std::string path = p.string();
        // The default extension is added only to a name without any dot: with "txt", "report"
        // becomes "report.txt" and "report.v2" stays as it is. It has to come before the existence
        // tests, which must look at the final name.
        if (ofn->lpstrDefExt && ofn->lpstrDefExt[0] && p.filename().string().find('.') == std::string::npos)
            path += std::string(".") + ofn->lpstrDefExt;
        std::filesystem::path pp(path);
        std::string parent = pp.parent_path().string();
        if (pp.filename().empty() || is_dir(path)) {
            // A folder given as the name is opened, as the dialog does.
            folder = path;
            proposed.clear();
            ZkPromptRefused(path + " is a folder; give a file name");
            continue;
        }
        // Asked again, the dialog shows where this answer pointed.
        if (is_dir(parent)) {
            // This is done before the checks that may refuse the path, so the next round starts
            // from it. A parent that does not exist leaves the previous folder and name in place.
            folder = parent;
            proposed = pp.filename().string();
        }
        if ((ofn->Flags & OFN_PATHMUSTEXIST) && !parent.empty() && !is_dir(parent)) {
            MessageBox(ofn->hwndOwner, (path + "\nPath does not exist.\nCheck the path and try again.").c_str(),
                       title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
            MessageBox(ofn->hwndOwner, (path + "\nFile not found.\nCheck the file name and try again.").c_str(),
                       title.c_str(), MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // The question is put only when saving over something that exists, and any reply but Yes
        // goes back to the dialog rather than cancelling it.
        if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists(path) &&
            MessageBox(ofn->hwndOwner, (path + " already exists.\nDo you want to replace it?").c_str(),
                       title.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            continue;
        // One more byte is needed for the terminator. The second limit keeps the offsets stored
        // below within a WORD.
        if (path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF) {
            // The size needed goes into the first two bytes, as the caller
            // may retry with a bigger buffer.
            if (ofn->nMaxFile >= 2) {
                WORD need = (WORD)std::min<size_t>(path.size() + 1, 0xFFFF);
                // The copy goes by bytes because a char buffer need not be aligned for a WORD. A
                // buffer of a single byte is left alone, as the size would not fit.
                std::memcpy(ofn->lpstrFile, &need, sizeof need);
            }
            last_error = FNERR_BUFFERTOOSMALL;
            return FALSE;
        }
        std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
        // The name ends the path, so its start is the difference in length: "/home/a/x.txt" has 13
        // characters and the name 5, which gives 8.
        size_t name_at = path.size() - pp.filename().string().size();
        ofn->nFileOffset = (WORD)name_at;
        size_t dot = path.rfind('.');
        // The offset points just past the dot, 10 for "/home/a/x.txt". A dot before name_at
        // belongs to a folder, as in "/a.b/c", and gives 0 for no extension.
        ofn->nFileExtension = dot != std::string::npos && dot >= name_at ? (WORD)(dot + 1) : 0;
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
            std::snprintf(ofn->lpstrFileTitle, ofn->nMaxFileTitle, "%s", path.c_str() + name_at);
        // With no filters chosen is 0, and the caller's index is kept.
        if (chosen) ofn->nFilterIndex = chosen;
        return TRUE;
    }
}

BOOL GetOpenFileName(OPENFILENAME* ofn) { return file_dialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return file_dialog(ofn, true); }

// ---- colour ----

static bool parse_color(const std::string& s, COLORREF* out)
{
    // Two forms are taken: "#FF8000" and three decimal numbers such as "255, 128 0", both of which
    // give red 255, green 128 and blue 0. On failure out is not written.
    std::string t = trim(s);
    if (t.size() == 7 && t[0] == '#') {
        // The digits collect with red in the highest of three bytes, while a COLORREF holds red in
        // the lowest, so the parts are taken out and put together again by RGB.
        unsigned v = 0;
        for (size_t i = 1; i < 7; ++i) {
            if (!std::isxdigit((unsigned char)t[i])) return false;
            v = v * 16 + (unsigned)std::stoi(t.substr(i, 1), nullptr, 16);
        }
        *out = RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
        return true;
    }
    int c[3];
    const char* p = t.c_str();
    for (int& x : c) {
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        // The range test also stops numbers too large for a long, since strtol returns its largest
        // or smallest value for them.
        if (end == p || v < 0 || v > 255) return false;
        x = (int)v;
        p = end;
        while (*p == ' ' || *p == ',') ++p;
    }
    // Anything left after the third number, such as a fourth one, makes the text invalid.
    if (*p) return false;
    *out = RGB(c[0], c[1], c[2]);
    return true;
}

BOOL ChooseColor(CHOOSECOLOR* cc)
{
    last_error = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLOR)) {
        last_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // The custom colours only have to be present; nothing here reads or changes them.
    if (!cc->lpCustColors) {
        last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    // The mask keeps the three colour bytes and drops the top one. Without CC_RGBINIT the question
    // starts from black.
    COLORREF now = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
    while (true) {
        char cur[48];
        std::snprintf(cur, sizeof cur, "%d %d %d", GetRValue(now), GetGValue(now), GetBValue(now));
        std::string what = std::string("[Color] ") + cur + "\n";
        std::string line;
        if (!ask("color", what, "red green blue (or #RRGGBB), empty keeps it, \"cancel\"", &line)) return FALSE;
        line = trim(line);
        if (lower(line) == "cancel") return FALSE;
        COLORREF c = now;
        if (!line.empty() && !parse_color(line, &c)) {
            // Commands are looked for only after the line failed as a colour, so a valid colour is
            // never mistaken for one.
            if (command_ends_question(line)) return FALSE;
            ZkPromptRefused("\"" + line + "\" is not a colour: give red, green and blue from 0 to 255");
            continue;
        }
        cc->rgbResult = c;
        return TRUE;
    }
}

// ---- font ----

static std::vector<std::string> installed_faces(void)
{
    // The fonts are searched once per process and each caller gets a copy of the list. done is set
    // before the work, so a failed FreeType start is not tried again and the list stays empty.
    static std::vector<std::string> faces;
    static bool done;
    if (done) return faces;
    done = true;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return faces;
    std::error_code ec;
    for (const char* root : {"/usr/share/fonts/truetype", "/usr/local/share/fonts"}) {
        // A folder that is missing sets ec and skips its loop; the next root sets ec afresh.
        std::filesystem::recursive_directory_iterator it(root, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::string ext = lower(it->path().extension().string());
            if (ext != ".ttf") continue;
            FT_Face face = nullptr;
            if (FT_New_Face(lib, it->path().string().c_str(), 0, &face) != 0) continue;
            // A name must fit lfFaceName with its terminator. A longer one is left out, since it
            // would be cut there and no longer name the font.
            if (face->family_name && std::strlen(face->family_name) < LF_FACESIZE)
                faces.push_back(face->family_name);
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(lib);
    // unique drops only equal neighbours, so the sort must come first. Duplicates are usual, as
    // the regular and bold files of a font share a family name.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    return faces;
}

// The face a font dialog starts on: the one it was given when that is
// installed, else the plain text face the program draws its own text with
// (the first face by name may be a symbol or mathematical one), else the
// first installed face.
static std::string first_face(const std::vector<std::string>& faces, const LOGFONT& lf, bool init)
{
    // Without init the first wish is empty and is passed over. The result is the installed
    // spelling, not the one asked for. The list must not be empty, because the fallback takes its
    // first element; ChooseFont checks that beforehand.
    for (const std::string& want : {std::string(init ? lf.lfFaceName : ""), std::string("DejaVu Sans")})
        for (const std::string& f : faces)
            if (!want.empty() && lower(f) == lower(want)) return f;
    return faces[0];
}

int ZkInstalledFontFace(int i, char* face, int size)
{
    // The return value is the number of faces whatever i is, so a caller can ask with an index out
    // of range to get just the count. The name is cut to size if need be.
    std::vector<std::string> faces = installed_faces();
    if (i >= 0 && i < (int)faces.size() && face && size > 0) std::snprintf(face, (size_t)size, "%s", faces[(size_t)i].c_str());
    return (int)faces.size();
}

// ---- the font dialog from the program's own template ----

static const char* const font_styles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// These are suggestions for the list only; a typed size is checked against the limits, not against
// this table.
static const int font_sizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
static CHOOSEFONT* font_request;  // the font dialog open now (one at a time)

static std::string item_text(HWND dlg, int id)
{
    // A control the template lacks reads as empty text, so a missing style box means regular. The
    // mask of 3 below picks out the combo box type bits.
    char buf[LF_FACESIZE + 32] = "";
    HWND c = GetDlgItem(dlg, id);
    if (!c) return "";
    // What a combo box with an edit field says is its text; a list-only
    // one says its chosen item.
    bool list_only = (GetWindowLong(c, GWL_STYLE) & 3) == CBS_DROPDOWNLIST;
    int i = (int)SendMessage(c, CB_GETCURSEL, 0, 0);
    if (list_only && i >= 0 && SendMessage(c, CB_GETLBTEXTLEN, (WPARAM)i, 0) < (LRESULT)sizeof buf)
        SendMessage(c, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
    else
        GetWindowText(c, buf, sizeof buf);
    return trim(buf);
}

// The default part of the font dialog; the program's hook sees each
// message first and keeps the ones it handles (returns nonzero).
static INT_PTR font_template_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    CHOOSEFONT* cf = font_request;
    if (!cf) return FALSE;
    LOGFONT& lf = *cf->lpLogFont;
    if (msg == WM_INITDIALOG) {
        bool init = (cf->Flags & CF_INITTOLOGFONTSTRUCT) != 0;
        std::vector<std::string> faces = installed_faces();
        for (const std::string& f : faces) SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0, (LPARAM)f.c_str());
        std::string face = first_face(faces, lf, init);
        SendDlgItemMessage(dlg, cmb1, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)face.c_str());
        for (const char* s : font_styles) SendDlgItemMessage(dlg, cmb2, CB_ADDSTRING, 0, (LPARAM)s);
        // Italic counts 1 and bold 2, so the sum is the index into font_styles: bold italic gives
        // 3, "Bold Italic". The order of that table must stay in step.
        int style = (init && lf.lfItalic ? 1 : 0) + (init && lf.lfWeight >= FW_SEMIBOLD ? 2 : 0);
        SendDlgItemMessage(dlg, cmb2, CB_SETCURSEL, (WPARAM)style, 0);
        for (int s : font_sizes) SendDlgItemMessage(dlg, cmb3, CB_ADDSTRING, 0, (LPARAM)std::to_string(s).c_str());
        // Heights are pixels at 96 to the inch and their sign is ignored here: -13 gives 9.75,
        // shown as 10 points. A height of 0 starts at 10.
        long pts = init && lf.lfHeight ? std::lround(std::abs(lf.lfHeight) * 72.0 / 96.0) : 10;
        SetDlgItemText(dlg, cmb3, std::to_string(pts).c_str());
        // The hook runs last so that it finds the lists filled and can change them. It gets the
        // CHOOSEFONT in place of lp, and its result becomes the dialog's.
        if (cf->lpfnHook && (cf->Flags & CF_ENABLEHOOK)) return (INT_PTR)cf->lpfnHook(dlg, msg, wp, (LPARAM)cf);
        return TRUE;
    }
    // A nonzero result from the hook ends the message here, even for OK and Cancel, so the hook
    // can refuse to close the dialog.
    if (cf->lpfnHook && (cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook(dlg, msg, wp, lp)) return TRUE;
    if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return FALSE;
    if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    if (LOWORD(wp) != IDOK) return FALSE;
    std::string face = item_text(dlg, cmb1), style = lower(item_text(dlg, cmb2)), size = item_text(dlg, cmb3);
    std::vector<std::string> faces = installed_faces();
    std::string found;
    for (const std::string& f : faces)
        if (lower(f) == lower(face)) found = f;
    char* end = nullptr;
    double pts = std::strtod(size.c_str(), &end);
    int lo = (cf->Flags & CF_LIMITSIZE) ? cf->nSizeMin : 1, hi = (cf->Flags & CF_LIMITSIZE) ? cf->nSizeMax : 1638;
    if (found.empty()) {
        MessageBox(dlg, "There is no font with that name.\nChoose a font from the list of fonts.", "Font",
                   MB_OK | MB_ICONEXCLAMATION);
        // Returning without EndDialog keeps the dialog open for another try; the size check below
        // does the same.
        return TRUE;
    }
    // The test is written as a negation so that "nan", which strtod accepts, is refused too: its
    // comparisons are all false. A remainder such as the "pt" in "12pt" is refused by *end.
    if (end == size.c_str() || *end || !(pts >= lo && pts <= hi)) {
        MessageBox(dlg, ("Size must be between " + std::to_string(lo) + " and " + std::to_string(hi) + " points.").c_str(),
                   "Font", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    bool bold = style.find("bold") != std::string::npos, italic = style.find("italic") != std::string::npos;
    // The result starts from zeros, so other fields of the caller's LOGFONT, such as underline, do
    // not carry over. It is copied over the caller's only once all checks are passed.
    LOGFONT out = {};
    // A negative height asks for the character height rather than the cell height: 12 points give
    // -16. iPointSize is in tenths of a point, so 10.5 becomes 105.
    out.lfHeight = -(LONG)std::lround(pts * 96.0 / 72.0);
    out.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    out.lfItalic = italic ? 1 : 0;
    std::snprintf(out.lfFaceName, LF_FACESIZE, "%s", found.c_str());
    lf = out;
    cf->iPointSize = (int)std::lround(pts * 10);
    cf->nFontType = (WORD)(SCREEN_FONTTYPE | (bold ? BOLD_FONTTYPE : REGULAR_FONTTYPE) | (italic ? ITALIC_FONTTYPE : 0));
    EndDialog(dlg, IDOK);
    return TRUE;
}

BOOL ChooseFont(CHOOSEFONT* cf)
{
    last_error = 0;
    if (!cf || cf->lStructSize != sizeof(CHOOSEFONT)) {
        last_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!cf->lpLogFont) {
        last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    std::vector<std::string> faces = installed_faces();
    if (faces.empty()) {
        // Nothing to choose from: the dialog cannot open.
        last_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if ((cf->Flags & CF_ENABLETEMPLATE) && cf->lpTemplateName) {
        // The program's own dialog: the standard controls (cmb1 face, cmb2
        // style, cmb3 size) and its hook's controls, answered like any dialog.
        if (font_request) {
            last_error = CDERR_INITIALIZATION;
            return FALSE;
        }
        // The request must be in place before the dialog opens, as WM_INITDIALOG arrives during
        // the call, and be cleared after it, or each later template dialog would be refused.
        font_request = cf;
        INT_PTR r = DialogBoxParam(cf->hInstance, cf->lpTemplateName, cf->hwndOwner, font_template_proc, 0);
        font_request = nullptr;
        // A result of -1 means that the dialog could not be created; a cancel leaves the code at
        // 0.
        if (r == -1) last_error = CDERR_INITIALIZATION;
        return r == IDOK ? TRUE : FALSE;
    }
    LOGFONT& lf = *cf->lpLogFont;
    bool init = (cf->Flags & CF_INITTOLOGFONTSTRUCT) != 0;
    std::string face = first_face(faces, lf, init);
    // The size stays a fraction here, so keeping it gives the same height back: -15 shows as 11.25
    // points and turns into -15 again.
    double points = init && lf.lfHeight ? std::abs(lf.lfHeight) * 72.0 / 96.0 : 10.0;
    bool bold = init && lf.lfWeight >= FW_SEMIBOLD, italic = init && lf.lfItalic;
    int lo = (cf->Flags & CF_LIMITSIZE) ? cf->nSizeMin : 1, hi = (cf->Flags & CF_LIMITSIZE) ? cf->nSizeMax : 1638;
    while (true) {
        char cur[128];
        std::snprintf(cur, sizeof cur, "%s, %g%s%s", face.c_str(), points, bold ? ", bold" : "", italic ? ", italic" : "");
        std::string what = std::string("[Font] ") + cur + "\n  faces:";
        for (size_t i = 0; i < faces.size(); ++i) what += (i ? ", " : " ") + faces[i];
        what += "\n";
        std::string line;
        if (!ask("font", what, "face, size[, bold][, italic], empty keeps it, \"cancel\"", &line)) return FALSE;
        line = trim(line);
        if (lower(line) == "cancel") return FALSE;
        std::string nf = face;
        double np = points;
        bool nb = bold, ni = italic;
        if (!line.empty()) {
            std::vector<std::string> parts;
            size_t a = 0;
            // "DejaVu Sans, 12, bold" splits into three trimmed parts: face, size and styles. An
            // empty part is kept, so a comma with nothing after it is refused as a size or a
            // style.
            while (a <= line.size()) {
                size_t b = line.find(',', a);
                if (b == std::string::npos) b = line.size();
                parts.push_back(trim(line.substr(a, b - a)));
                a = b + 1;
            }
            nf.clear();
            for (const std::string& f : faces)
                if (lower(f) == lower(parts[0])) nf = f;
            if (nf.empty()) {
                // As with colours, a line is tried as a command only once its first part is found
                // to name no installed face.
                if (command_ends_question(line)) return FALSE;
                ZkPromptRefused("no installed face is called \"" + parts[0] + "\"");
                continue;
            }
            np = 0;
            if (parts.size() > 1) {
                char* end = nullptr;
                np = std::strtod(parts[1].c_str(), &end);
                if (end == parts[1].c_str() || *end || !(np >= lo && np <= hi)) {
                    ZkPromptRefused("the size must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
                    continue;
                }
            } else {
                // A face given alone keeps the current size.
                np = points;
            }
            // The style does not carry over in the same way: once a face is given, bold and italic
            // are off unless the line names them. Only an empty answer keeps them.
            nb = ni = false;
            bool bad = false;
            for (size_t i = 2; i < parts.size(); ++i) {
                std::string w = lower(parts[i]);
                if (w == "bold") nb = true;
                else if (w == "italic") ni = true;
                else if (w != "regular") bad = true;
            }
            if (bad) {
                ZkPromptRefused("a font style is bold, italic or regular");
                continue;
            }
        }
        LOGFONT out = {};
        out.lfHeight = -(LONG)std::lround(np * 96.0 / 72.0);
        out.lfWeight = nb ? FW_BOLD : FW_NORMAL;
        out.lfItalic = ni ? 1 : 0;
        std::snprintf(out.lfFaceName, LF_FACESIZE, "%s", nf.c_str());
        lf = out;
        cf->iPointSize = (int)std::lround(np * 10);
        cf->nFontType = (WORD)(SCREEN_FONTTYPE | (nb ? BOLD_FONTTYPE : REGULAR_FONTTYPE) | (ni ? ITALIC_FONTTYPE : 0));
        return TRUE;
    }
}

// ---- printing and help ----

BOOL PrintDlg(PRINTDLG* pd)
{
    if (!pd || pd->lStructSize != sizeof(PRINTDLG)) {
        last_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // The address of last_error is handed on so that a failure found there is also reported by
    // CommDlgExtendedError.
    return ZkPrintDialog(pd, &last_error);
}

// HELP_QUIT succeeds because there is no help window to close; any other command reports failure.
BOOL WinHelp(HWND, const char*, UINT command, ULONG_PTR) { return command == HELP_QUIT ? TRUE : FALSE; }
