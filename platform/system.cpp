// system.cpp: the program's own path and the reported Windows version,
// global memory blocks, the table of built-in loadable modules, file-name
// helpers, and the console's echo to standard output.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system.h"
#include "platform/winpriv.h"

// ---- module file name and version ----

static std::string program_folder_override;
// Kept apart from the string because an empty override still counts: program_path then skips
// ZELKO_PROGRAM_DIR and goes on to the executable's real path.
static bool has_override;

static std::string program_path(void)
{
    std::string folder;
    if (has_override)
        folder = program_folder_override;
    else if (const char* env = std::getenv("ZELKO_PROGRAM_DIR"); env && env[0])
        folder = env;
    if (!folder.empty()) {
        // "/tmp/a" and "/tmp/a/" both give "/tmp/a/zelko".
        if (folder.back() != '/') folder += '/';
        return folder + "zelko";
    }
    char buf[4096];
    // readlink writes no terminator, so one byte of buf is held back for the one added below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = 0;
    return buf;
}

DWORD GetModuleFileName(HMODULE, char* buf, DWORD size)
{
    if (!buf || size == 0) return 0;
    std::string p = program_path();
    if (p.empty()) return 0;
    // size counts the terminator, so a path of exactly size characters is already too long. A full
    // copy returns less than size, which lets the caller tell it from a cut one.
    if (p.size() >= size) {
        std::memcpy(buf, p.data(), size - 1);
        buf[size - 1] = 0;
        return size;
    }
    std::memcpy(buf, p.c_str(), p.size() + 1);
    return (DWORD)p.size();
}

void ZkSetProgramFolder(const char* folder)
{
    has_override = folder != nullptr;
    program_folder_override = folder ? folder : "";
}

static int program_module_tag;

HMODULE GetModuleHandle(const char* name)
{
    // The tag's address serves only as a distinct non-null handle. It is not in the modules table,
    // so GetProcAddress and FreeLibrary refuse it.
    if (!name) return (HMODULE)&program_module_tag;
    return nullptr;
}

BOOL GetVersionEx(OSVERSIONINFO* info)
{
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return FALSE;
    info->dwMajorVersion = 4;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 1381;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::strcpy(info->szCSDVersion, "Service Pack 6");
    return TRUE;
}

// Build 1381 is 0x565, so the result is 0x05650004.
DWORD GetVersion(void) { return 4u | (0u << 8) | (1381u << 16); }

// ---- global memory ----

struct GlobalBlock {
    std::vector<uint8_t> bytes;
    int locks;
};
// Every live block. block_of looks a handle up here by address before anything is read through it.
static std::unordered_set<GlobalBlock*> blocks;

static GlobalBlock* block_of(HGLOBAL h)
{
    GlobalBlock* b = (GlobalBlock*)h;
    return b && blocks.count(b) ? b : nullptr;
}

static const size_t max_block = (size_t)1 << 30;

HGLOBAL GlobalAlloc(UINT, size_t size)
{
    if (size > max_block) return nullptr;
    GlobalBlock* b = new (std::nothrow) GlobalBlock();
    if (!b) return nullptr;
    try {
        // A request for 0 bytes gets 1, so a live block has a non-null data pointer and a
        // GlobalSize above 0, which SetClipboardData relies on to recognise a handle. The bytes
        // are zeroed whatever the flags say.
        b->bytes.assign(size ? size : 1, 0);
    } catch (...) {
        delete b;
        return nullptr;
    }
    b->locks = 0;
    blocks.insert(b);
    return (HGLOBAL)b;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t size, UINT)
{
    GlobalBlock* b = block_of(mem);
    if (!b || size > max_block) return nullptr;
    try {
        // Growing may move the bytes, so a pointer from an earlier GlobalLock must be fetched
        // again; the handle itself stays the same. Added bytes are zero.
        b->bytes.resize(size ? size : 1, 0);
    } catch (...) {
        return nullptr;
    }
    return mem;
}

void* GlobalLock(HGLOBAL mem)
{
    GlobalBlock* b = block_of(mem);
    if (!b) return nullptr;
    ++b->locks;
    return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    GlobalBlock* b = block_of(mem);
    if (!b || b->locks == 0) return FALSE;
    --b->locks;
    // After two locks the first unlock returns TRUE and the second FALSE, so FALSE also marks the
    // normal last unlock.
    return b->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL mem)
{
    GlobalBlock* b = block_of(mem);
    return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    GlobalBlock* b = block_of(mem);
    if (!b) return mem;
    // The lock count is not consulted: pointers from GlobalLock end here even if the block is
    // still locked.
    blocks.erase(b);
    delete b;
    return nullptr;
}

// ---- modules ----

struct ZkModule {
    std::string name;  // file name, lower case, without folder
    std::vector<ZkModuleExport> exports;
    // Loads not yet matched by FreeLibrary. At 0 GetProcAddress refuses the handle, but the record
    // stays in the table.
    int uses;
    bool registered;
};
// Handles are the addresses of these records. The unique_ptr keeps each address fixed while the
// vector grows, and no record is erased.
static std::vector<std::unique_ptr<ZkModule>> modules;

// "C:\Bin\Tools" becomes "tools.dll". The folder goes first, so a dot in a folder name does not
// pass for an extension. A null name or one ending in a separator gives "", which registration
// refuses.
static std::string module_key(const char* file_name)
{
    std::string n = file_name ? file_name : "";
    size_t slash = n.find_last_of("/\\");
    if (slash != std::string::npos) n = n.substr(slash + 1);
    for (char& c : n) c = (char)std::tolower((unsigned char)c);
    if (!n.empty() && n.find('.') == std::string::npos) n += ".dll";
    return n;
}

// Skips unregistered records, so registering a name again after its removal makes a new record,
// and handles to the old one still resolve nothing.
static ZkModule* find_module(const std::string& key)
{
    for (auto& m : modules)
        if (m->registered && m->name == key) return m.get();
    return nullptr;
}

BOOL ZkRegisterModule(const char* file_name, const ZkModuleExport* exports, int count)
{
    std::string key = module_key(file_name);
    if (key.empty() || count < 0 || (count > 0 && !exports)) return FALSE;
    ZkModule* m = find_module(key);
    if (!m) {
        modules.push_back(std::make_unique<ZkModule>());
        m = modules.back().get();
        m->name = key;
        m->uses = 0;
        m->registered = true;
    }
    // An existing record is refilled in place, so handles already loaded see the new table.
    m->exports.assign(exports, exports + count);
    return TRUE;
}

BOOL ZkUnregisterModule(const char* file_name)
{
    ZkModule* m = find_module(module_key(file_name));
    if (!m) return FALSE;
    // Handles already given out stay readable but resolve nothing.
    m->registered = false;
    // uses is left alone, so holders of the handle can still balance their loads with FreeLibrary.
    m->exports.clear();
    return TRUE;
}

HMODULE LoadLibrary(const char* file_name)
{
    ZkModule* m = find_module(module_key(file_name));
    if (!m) return nullptr;
    ++m->uses;
    return (HMODULE)m;
}

static ZkModule* module_of(HMODULE h)
{
    // Compares addresses only, so an unknown handle is rejected without being dereferenced.
    for (auto& m : modules)
        if ((HMODULE)m.get() == h) return m.get();
    return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    ZkModule* m = module_of(module);
    if (!m || m->uses == 0) return FALSE;
    --m->uses;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    ZkModule* m = module_of(module);
    if (!m || !name || m->uses == 0) return nullptr;
    for (const ZkModuleExport& e : m->exports) {
        // An ordinal travels as a small number in the pointer itself, so this test must come
        // before strcmp, which would read from that address.
        if (IS_INTRESOURCE(name)) {
            if (e.ordinal && e.ordinal == (WORD)(uintptr_t)name) return e.proc;
        } else if (e.name && std::strcmp(e.name, name) == 0) {
            return e.proc;
        }
    }
    return nullptr;
}

// ---- paths ----

static void put(char* out, size_t cap, const std::string& s)
{
    if (!out) return;
    // cap must be at least 1, or cap - 1 wraps round; the callers pass the _MAX_ sizes.
    size_t n = std::min(s.size(), cap - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    std::string p = path ? path : "";
    std::string d;
    // A Windows drive letter in a path typed by a user is kept as the drive.
    if (p.size() >= 2 && std::isalpha((unsigned char)p[0]) && p[1] == ':') {
        d = p.substr(0, 2);
        p = p.substr(2);
    }
    size_t slash = p.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
    // Only the last dot of the file part counts: "c:/dwg/plan.v2.dwg" splits into "c:", "/dwg/",
    // "plan.v2" and ".dwg", while "/a.b/plan" has no extension.
    size_t dot = file.find_last_of('.');
    std::string name = dot == std::string::npos ? file : file.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : file.substr(dot);
    put(drive, _MAX_DRIVE, d);
    put(dir, _MAX_DIR, folder);
    put(fname, _MAX_FNAME, name);
    put(ext, _MAX_EXT, extension);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext)
{
    if (!path) return;
    std::string p;
    if (drive && drive[0]) p += drive;
    if (dir && dir[0]) {
        p += dir;
        if (p.back() != '/' && p.back() != '\\') p += '/';
    }
    if (fname) p += fname;
    if (ext && ext[0]) {
        if (ext[0] != '.') p += '.';
        p += ext;
    }
    put(path, _MAX_PATH, p);
}

DWORD GetCurrentDirectory(DWORD size, char* buf)
{
    char tmp[4096];
    if (!getcwd(tmp, sizeof tmp)) return 0;
    size_t n = std::strlen(tmp);
    // When the buffer is too small nothing is written and the result is the size needed,
    // terminator included: for "/home", size 5 returns 6, while size 6 copies it and returns 5.
    if (!buf || size <= n) return (DWORD)(n + 1);
    std::memcpy(buf, tmp, n + 1);
    return (DWORD)n;
}

BOOL SetCurrentDirectory(const char* path) { return path && chdir(path) == 0 ? TRUE : FALSE; }

DWORD GetFileAttributes(const char* path)
{
    struct stat st;
    if (!path || stat(path, &st) != 0) return INVALID_FILE_ATTRIBUTES;
    DWORD a = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
    if (access(path, W_OK) != 0) a |= FILE_ATTRIBUTE_READONLY;
    // NORMAL stands alone, used only when no other flag is set; a directory without write access
    // gives 0x11.
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

BOOL DeleteFile(const char* path) { return path && unlink(path) == 0 ? TRUE : FALSE; }

// ---- console echo ----

void ZkAutoCaptureEcho(const char* text, size_t n);

void ZkConsoleEcho(const char* text, size_t n)
{
    if (!text || n == 0) return;
    if (ZkMode() == ZK_MODE_AUTOMATION) {
        ZkAutoCaptureEcho(text, n);
        return;
    }
    ZkWriteOut(std::string(text, n));
}

void ZkConsoleEchoInput(const char* text, size_t n)
{
    if (ZkMode() == ZK_MODE_TERMINAL) return;
    ZkConsoleEcho(text, n);
}
