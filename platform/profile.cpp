// profile.cpp: settings files. Each file is read once into a cache of its
// lines (unknown lines are kept as they are, so a rewrite changes only what
// was set) and written back, whole and atomically, when flushed.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/safefile.h"

#include "platform/profile.h"

namespace {

// One line of a settings file, kept in two forms: raw is what a rewrite puts back, while key and
// value are what lookups compare and return. Lines of other kinds, such as headers, comments and
// blanks, have is_key false and empty key and value, so they pass through load and write_file
// untouched.
struct Line {
    std::string raw;     // the line as read or written, without its line end
    bool is_key;
    std::string key;     // trimmed
    std::string value;   // trimmed, quotes removed
};

// A header and the lines under it up to the next header. When has_header is true, lines[0] is the
// header line itself, so erasing the section removes its header too and new keys must go in at
// index 1 or later.
struct Section {
    bool has_header;     // false for the lines before the first header
    std::string name;    // trimmed
    std::vector<Line> lines;
};

// A whole file in memory. sections[0] is always the headerless one, even when it holds no lines,
// so code may call sections.back() without a check.
struct File {
    bool readable;       // false: too large or not a regular file
    bool dirty;
    // Taken from the first line feed in the file: LF when no carriage return stands before it,
    // otherwise CRLF. A new file, or one with no line feed, gets CRLF.
    std::string eol;     // the line end the file uses
    std::vector<Section> sections;
};

const long max_file = 16L << 20;

// Keyed by the path exactly as the caller spelled it. Map nodes do not move, so a File* from load
// stays good while other files are added, until its entry is flushed or the cache is cleared.
std::map<std::string, File> cache;

bool same(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    // The casts matter: tolower is undefined for a negative char, which a byte above 127 can be.
    for (size_t i = 0; i < n; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

bool is_text(const std::string& s)
{
    // Tabs and bytes from 128 up count as text; the other control characters do not. A line that
    // fails is kept raw but never becomes a key or a header.
    for (unsigned char c : s)
        if (c == 0 || (c < 32 && c != '\t')) return false;
    return true;
}

Line parse_line(const std::string& raw)
{
    Line l = {raw, false, "", ""};
    if (!is_text(raw)) return l;
    std::string t = trim(raw);
    if (t.empty() || t[0] == ';' || t[0] == '[') return l;
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos) return l;
    l.key = trim(t.substr(0, eq));
    if (l.key.empty()) return l;
    // Blanks go before the quotes do, so blanks inside quotes survive: k = " x " reads as " x "
    // with both its spaces. Only one pair of quotes is removed.
    l.value = trim(t.substr(eq + 1));
    if (l.value.size() >= 2 && l.value.front() == '"' && l.value.back() == '"')
        l.value = l.value.substr(1, l.value.size() - 2);
    l.is_key = true;
    return l;
}

// A section header's name, or false when the line is no header.
bool header_name(const std::string& raw, std::string* name)
{
    if (!is_text(raw)) return false;
    std::string t = trim(raw);
    if (t.empty() || t[0] != '[') return false;
    // The name ends at the first ']' and the rest of the line is ignored: "[ab ] note" has its ']'
    // at index 4, so 3 characters are taken and trimmed to "ab".
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    *name = trim(t.substr(1, close - 1));
    return true;
}

File* load(const char* path)
{
    // The cached copy wins even if the file has changed on disk since; only after a flush or a
    // reset is it read again.
    auto it = cache.find(path);
    if (it != cache.end()) return &it->second;
    // A missing file stays in this state, readable and empty, so reads give defaults and a write
    // can create it.
    File f = {true, false, "\r\n", {}};
    f.sections.push_back(Section{false, "", {}});
    struct stat st;
    if (stat(path, &st) == 0) {
        // Checked before opening, because opening something like a pipe could block.
        if (!S_ISREG(st.st_mode) || st.st_size > max_file) f.readable = false;
    }
    FILE* fp = f.readable ? std::fopen(path, "rb") : nullptr;
    if (fp) {
        std::string data;
        char buf[65536];
        size_t n;
        // Stops soon after the limit is passed, whatever size stat gave; the size is then tested
        // again on what was really read.
        while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0 && data.size() <= (size_t)max_file)
            data.append(buf, n);
        std::fclose(fp);
        if (data.size() > (size_t)max_file) f.readable = false;
        size_t first_nl = data.find('\n');
        f.eol = (first_nl != std::string::npos && first_nl > 0 && data[first_nl - 1] == '\r') ? "\r\n" : "\n";
        if (first_nl == std::string::npos) f.eol = "\r\n";
        size_t pos = 0;
        while (f.readable && pos < data.size()) {
            size_t nl = data.find('\n', pos);
            if (nl == std::string::npos) nl = data.size();
            std::string raw = data.substr(pos, nl - pos);
            // Every carriage return before the line feed ends the line: a
            // rewrite ends each line with the file's own line end, and a line
            // must read the same after it.
            while (!raw.empty() && raw.back() == '\r') raw.pop_back();
            pos = nl + 1;
            std::string name;
            if (header_name(raw, &name)) {
                // The header line is stored as the section's first line, with its raw text, so
                // write_file needs no special case for headers.
                f.sections.push_back(Section{true, name, {}});
                f.sections.back().lines.push_back(Line{raw, false, "", ""});
            } else {
                f.sections.back().lines.push_back(parse_line(raw));
            }
        }
    }
    return &cache.emplace(path, std::move(f)).first->second;
}

Section* find_section(File* f, const char* name)
{
    // The first match wins, so a later section of the same name is not looked at. The headerless
    // section is skipped, which means its keys cannot be reached by any section name.
    for (Section& s : f->sections)
        if (s.has_header && same(s.name, name)) return &s;
    return nullptr;
}

Line* find_key(Section* s, const char* key)
{
    // The pointer goes into the section's vector and is good only until a line is inserted or
    // erased.
    for (Line& l : s->lines)
        if (l.is_key && same(l.key, key)) return &l;
    return nullptr;
}

// Copies a list of terminated strings, ended by a second terminator.
DWORD copy_list(const std::vector<std::string>& items, char* buf, DWORD size)
{
    // Two bytes are the least that can hold an empty list with both its terminators.
    if (size < 2) {
        if (size == 1) buf[0] = 0;
        return 0;
    }
    DWORD pos = 0;
    for (const std::string& s : items) {
        // One byte is held back for the second terminator. With size 8 and the items "abc" and
        // "defgh", "abc" takes 4 bytes, room is 3, "de" and its terminator fill them, byte 7 gets
        // the last terminator, and the result is 6.
        if (pos + s.size() + 1 > size - 1) {
            size_t room = size - 1 - pos;
            if (room > 0) {
                std::memcpy(buf + pos, s.data(), room - 1);
                buf[pos + room - 1] = 0;
                pos += (DWORD)room;
            }
            buf[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buf + pos, s.c_str(), s.size() + 1);
        pos += (DWORD)s.size() + 1;
    }
    buf[pos] = 0;
    // Counts each string's terminator but not the closing one: "abc" and "de" give 7.
    return pos;
}

DWORD copy_value(const std::string& v, char* buf, DWORD size)
{
    // Needs size of at least 1, or the subtraction wraps round; GetPrivateProfileString turns size
    // 0 away first.
    size_t n = std::min(v.size(), (size_t)size - 1);
    std::memcpy(buf, v.data(), n);
    buf[n] = 0;
    return (DWORD)n;
}

bool write_file(const std::string& path, const File& f)
{
    std::string out;
    // Only raw is written, so a change to a Line must update raw as well as value. Each line gets
    // the file's line end, the last one too.
    for (const Section& s : f.sections)
        for (const Line& l : s.lines) out += l.raw + f.eol;
    SafeFile sf;
    if (!SafeFileOpen(&sf, path.c_str(), "wb")) return false;
    std::fwrite(out.data(), 1, out.size(), sf.file);
    return SafeFileCommit(&sf) != 0;
}

bool flush(const char* path)
{
    bool ok = true;
    // A null path means every file. Entries leave the cache whether or not they were dirty, and
    // one failed write does not stop the others; it only makes the result false.
    for (auto it = cache.begin(); it != cache.end();) {
        if (path && it->first != path) {
            ++it;
            continue;
        }
        if (it->second.dirty && !write_file(it->first, it->second)) ok = false;
        it = cache.erase(it);
    }
    return ok;
}

bool has_break(const char* s) { return s && (std::strchr(s, '\n') || std::strchr(s, '\r')); }

// Settings that would change the file's structure when written (a line
// break, a ']' in a section name, an '=' in a key) are refused.
bool safe_to_write(const char* section, const char* key, const char* value)
{
    if (has_break(section) || has_break(key) || has_break(value)) return false;
    if (section && std::strchr(section, ']')) return false;
    // A key starting with '[' or ';' would be read back as a header or a comment, and an empty one
    // would not be read as a key at all.
    if (key && (std::strchr(key, '=') || trim(key).empty() || trim(key)[0] == '[' || trim(key)[0] == ';'))
        return false;
    return true;
}

// Writes unsaved changes at normal program exit. It must stay below cache in this file: statics
// are destroyed in reverse order, so cache is still alive when this destructor runs.
struct FlushAtExit {
    ~FlushAtExit() { flush(nullptr); }
} flush_at_exit;

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* default_value,
                              char* buf, DWORD size, const char* file)
{
    if (!buf || size == 0) return 0;
    // Trailing blanks of the default are dropped, as the system does.
    std::string def = default_value ? default_value : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.pop_back();
    File* f = file && file[0] ? load(file) : nullptr;
    if (!f || !f->readable) {
        if (!section || !key) return copy_list({}, buf, size);
        return copy_value(def, buf, size);
    }
    if (!section) {
        std::vector<std::string> names;
        // Names come in file order, and a name used by two headers is listed twice.
        for (const Section& s : f->sections)
            if (s.has_header) names.push_back(s.name);
        return copy_list(names, buf, size);
    }
    Section* s = find_section(f, section);
    if (!key) {
        std::vector<std::string> keys;
        if (s)
            for (const Line& l : s->lines)
                if (l.is_key) keys.push_back(l.key);
        return copy_list(keys, buf, size);
    }
    Line* l = s ? find_key(s, key) : nullptr;
    return copy_value(l ? l->value : def, buf, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int default_value, const char* file)
{
    if (!section || !key) return (UINT)default_value;
    // Stands for "key missing". A value read from a file cannot equal it, since is_text rejects
    // lines holding byte 1.
    const char* marker = "\x01missing\x01";
    char buf[256];
    GetPrivateProfileString(section, key, marker, buf, sizeof buf, file);
    if (std::strcmp(buf, marker) == 0) return (UINT)default_value;
    const char* p = buf;
    bool neg = false;
    if (*p == '-' || *p == '+') neg = *p++ == '-';
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Held at 2147483648, one above INT_MAX, so long digit strings cannot overflow and INT_MIN
        // can still be reached once the sign is applied. "-12abc" gives -12.
        if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;
    }
    if (neg) v = -v;
    v = std::clamp<long long>(v, INT_MIN, INT_MAX);
    return (UINT)(int)v;
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file)
{
    if (!file || !file[0]) {
        if (section || key || value) return FALSE;
        return flush(nullptr) ? TRUE : FALSE;
    }
    if (!section && !key && !value) return flush(file) ? TRUE : FALSE;
    if (!section || !safe_to_write(section, key, value)) return FALSE;
    File* f = load(file);
    if (!f->readable) return FALSE;
    Section* s = find_section(f, section);
    if (!key) {
        if (s) {
            // The position comes from pointer arithmetic on the vector's storage. Index 0 is never
            // erased here, as find_section does not return the headerless section.
            f->sections.erase(f->sections.begin() + (s - f->sections.data()));
            f->dirty = true;
        }
        return TRUE;
    }
    std::string k = trim(key);
    if (!value) {
        if (s) {
            auto& ls = s->lines;
            auto it = std::find_if(ls.begin(), ls.end(), [&](const Line& l) { return l.is_key && same(l.key, k.c_str()); });
            if (it != ls.end()) {
                ls.erase(it);
                f->dirty = true;
            }
        }
        return TRUE;
    }
    std::string v = value;
    // raw keeps the value just as given, quotes included, while value gets the same trimming and
    // unquoting as parse_line, so a read gives the same before and after a flush.
    Line nl = {k + "=" + v, true, k, trim(v)};
    if (nl.value.size() >= 2 && nl.value.front() == '"' && nl.value.back() == '"')
        nl.value = nl.value.substr(1, nl.value.size() - 2);
    if (!s) {
        // A blank line before a new section, unless the file is empty.
        Section& last = f->sections.back();
        bool empty_file = f->sections.size() == 1 && last.lines.empty();
        if (!empty_file && !last.lines.empty() && !trim(last.lines.back().raw).empty())
            last.lines.push_back(Line{"", false, "", ""});
        // Adding a section may move the whole vector, so the blank line is added through last
        // before this, and s is taken only after it.
        f->sections.push_back(Section{true, trim(section), {Line{"[" + trim(section) + "]", false, "", ""}}});
        s = &f->sections.back();
    }
    Line* l = find_key(s, k.c_str());
    if (l) {
        // Writing the same text again leaves the file clean, so a flush does not rewrite it for
        // nothing.
        if (l->value == nl.value && l->raw == nl.raw) return TRUE;
        *l = nl;
    } else {
        // After the section's last non-blank line.
        size_t at = s->lines.size();
        while (at > 1 && trim(s->lines[at - 1].raw).empty()) --at;
        // Blank lines that part this section from the next stay below the new key: with header,
        // a=1 and two blanks, at goes from 4 to 2. It stops at 1 so that the key never lands above
        // the header.
        s->lines.insert(s->lines.begin() + (long)at, nl);
    }
    f->dirty = true;
    return TRUE;
}

// Forgets every cached file without writing (tests start from the files).
void ZkResetProfiles(void) { cache.clear(); }
