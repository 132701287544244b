// gdi_meta.cpp: metafile device contexts. A metafile DC draws nothing; every
// drawing call made on it is kept as a Windows metafile record (16-bit
// words, little-endian), and CloseMetaFile writes the 18-byte metafile
// header and the records to the file named at creation.
//
// Drawing objects reach the file when they are first selected: a create
// record puts them into the lowest free slot of the metafile's object
// table, a select record names the slot, and DeleteObject on the object
// writes a delete record and frees the slot. Coordinates are stored as
// 16-bit numbers; values beyond that range are clamped.
#include "platform/gdi_private.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

// Record function numbers of the metafile format.
enum : uint16_t {
    META_EOF = 0x0000,
    META_SETBKCOLOR = 0x0201,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETTEXTALIGN = 0x012E,
    META_SELECTOBJECT = 0x012D,
    META_DELETEOBJECT = 0x01F0,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_TEXTOUT = 0x0521,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
};

struct ZkMeta {
    std::string path;
    std::vector<uint16_t> words;    // the records, header not included
    std::vector<ZkGdiObj*> table;   // object table slots, null when free
    uint32_t max_record = 3;        // the EOF record's size at least
    bool failed = false;            // a record could not be stored
};

// The metafile handle CloseMetaFile returns: the file it wrote.
struct ZkMetaFile {
    std::string path;
};

static std::unordered_set<ZkMeta*>& LiveMetas()
{
    static std::unordered_set<ZkMeta*> s;
    return s;
}

static std::unordered_set<ZkMetaFile*>& LiveMetaFiles()
{
    static std::unordered_set<ZkMetaFile*> s;
    return s;
}

static uint16_t Word16(long long v)
{
    return (uint16_t)(int16_t)std::clamp(v, -32768LL, 32767LL);
}

// One record: its size in words (a 32-bit count), its function, its words.
static void Record(ZkMeta* m, uint16_t function, const std::vector<uint16_t>& params)
{
    const size_t size = 3 + params.size();
    if (size > 0xFFFFFFFFu || m->words.size() > (size_t)0x7FFFFFFF - size) {
        m->failed = true;
        return;
    }
    m->words.push_back((uint16_t)(size & 0xFFFF));
    m->words.push_back((uint16_t)(size >> 16));
    m->words.push_back(function);
    m->words.insert(m->words.end(), params.begin(), params.end());
    m->max_record = std::max(m->max_record, (uint32_t)size);
}

static void PushColor(std::vector<uint16_t>* p, COLORREF c)
{
    p->push_back((uint16_t)(c & 0xFFFF));
    p->push_back((uint16_t)(c >> 16));
}

// The bytes of a string as words, padded with a zero byte to an even length.
static void PushBytes(std::vector<uint16_t>* p, const char* s, size_t n)
{
    for (size_t i = 0; i < n; i += 2) {
        const uint8_t lo = (uint8_t)s[i], hi = i + 1 < n ? (uint8_t)s[i + 1] : 0;
        p->push_back((uint16_t)(lo | hi << 8));
    }
}

static void CreateRecord(ZkMeta* m, const ZkGdiObj* o)
{
    std::vector<uint16_t> p;
    if (o->kind == ZK_OBJ_PEN) {
        p.push_back((uint16_t)o->pen.lopnStyle);
        p.push_back(Word16(o->pen.lopnWidth.x));
        p.push_back(0);
        PushColor(&p, o->pen.lopnColor);
        Record(m, META_CREATEPENINDIRECT, p);
    } else if (o->kind == ZK_OBJ_BRUSH) {
        p.push_back((uint16_t)o->brush.lbStyle);
        PushColor(&p, o->brush.lbColor);
        p.push_back((uint16_t)o->brush.lbHatch);
        Record(m, META_CREATEBRUSHINDIRECT, p);
    } else {
        const LOGFONT& f = o->font;
        for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
            p.push_back(Word16(v));
        const uint8_t b[8] = {f.lfItalic,       f.lfUnderline,    f.lfStrikeOut, f.lfCharSet,
                              f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,  f.lfPitchAndFamily};
        PushBytes(&p, (const char*)b, 8);
        char face[LF_FACESIZE] = {};
        std::memcpy(face, f.lfFaceName, LF_FACESIZE - 1);
        PushBytes(&p, face, LF_FACESIZE);
        Record(m, META_CREATEFONTINDIRECT, p);
    }
}

// The object's slot, creating it in the lowest free one the first time.
static int Slot(ZkMeta* m, ZkGdiObj* o)
{
    for (size_t i = 0; i < m->table.size(); i++)
        if (m->table[i] == o)
            return (int)i;
    size_t i = 0;
    while (i < m->table.size() && m->table[i])
        i++;
    if (i >= 0xFFFF) {
        m->failed = true;
        return -1;
    }
    if (i == m->table.size())
        m->table.push_back(nullptr);
    m->table[i] = o;
    CreateRecord(m, o);
    return (int)i;
}

void ZkMetaSelect(ZkDC* dc, ZkGdiObj* o)
{
    if (!dc->meta || !o || (o->kind != ZK_OBJ_PEN && o->kind != ZK_OBJ_BRUSH && o->kind != ZK_OBJ_FONT))
        return;
    const int slot = Slot(dc->meta, o);
    if (slot >= 0)
        Record(dc->meta, META_SELECTOBJECT, {(uint16_t)slot});
}

void ZkMetaObjectDeleted(ZkGdiObj* o)
{
    if (!o || o->stock)
        return;
    for (ZkMeta* m : LiveMetas())
        for (size_t i = 0; i < m->table.size(); i++)
            if (m->table[i] == o) {
                Record(m, META_DELETEOBJECT, {(uint16_t)i});
                m->table[i] = nullptr;
            }
}

void ZkMetaFree(ZkDC* dc)
{
    if (!dc->meta)
        return;
    LiveMetas().erase(dc->meta);
    delete dc->meta;
    dc->meta = nullptr;
}

// ----- the recorded calls (dc->meta is set) ----------------------------------------

static uint16_t Function(int which);

void ZkMetaPoint(ZkDC* dc, int which, int x, int y)
{
    Record(dc->meta, Function(which), {Word16(y), Word16(x)});
}

void ZkMetaShape(ZkDC* dc, int ellipse, int l, int t, int r, int b)
{
    Record(dc->meta, ellipse ? META_ELLIPSE : META_RECTANGLE,
           {Word16(b), Word16(r), Word16(t), Word16(l)});
}

BOOL ZkMetaPoly(ZkDC* dc, int polygon, const POINT* pts, int count)
{
    if (count > 0x7FFF)
        return FALSE;
    std::vector<uint16_t> p;
    p.push_back((uint16_t)count);
    for (int i = 0; i < count; i++) {
        p.push_back(Word16(pts[i].x));
        p.push_back(Word16(pts[i].y));
    }
    Record(dc->meta, polygon ? META_POLYGON : META_POLYLINE, p);
    return TRUE;
}

void ZkMetaMode(ZkDC* dc, int which, uint32_t value)
{
    const uint16_t function = Function(which);
    if (function == META_SETTEXTCOLOR || function == META_SETBKCOLOR) {
        std::vector<uint16_t> p;
        PushColor(&p, value);
        Record(dc->meta, function, p);
    } else {
        Record(dc->meta, function, {(uint16_t)value});
    }
}

BOOL ZkMetaText(ZkDC* dc, int x, int y, const char* text, int count)
{
    if (count < 0 || count > 0x7FFF || (count && !text))
        return FALSE;
    std::vector<uint16_t> p;
    p.push_back((uint16_t)count);
    PushBytes(&p, text ? text : "", (size_t)count);
    p.push_back(Word16(y));
    p.push_back(Word16(x));
    Record(dc->meta, META_TEXTOUT, p);
    return TRUE;
}

static uint16_t Function(int which)
{
    switch (which) {
    case ZK_META_MOVETO: return META_MOVETO;
    case ZK_META_LINETO: return META_LINETO;
    case ZK_META_BKMODE: return META_SETBKMODE;
    case ZK_META_TEXTCOLOR: return META_SETTEXTCOLOR;
    case ZK_META_BKCOLOR: return META_SETBKCOLOR;
    case ZK_META_TEXTALIGN: return META_SETTEXTALIGN;
    case ZK_META_ROP2: return META_SETROP2;
    case ZK_META_POLYFILL: return META_SETPOLYFILLMODE;
    default: return META_EOF;
    }
}

// ----- the public calls --------------------------------------------------------------

HDC CreateMetaFile(const char* path)
{
    if (!path || !*path)
        return nullptr;  // only metafiles on disk are made here
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return nullptr;
    std::fclose(f);
    HDC hdc = ZkNewDC(ZK_DC_META);
    ZkDC* dc = ZkCheckDC(hdc);
    dc->meta = new ZkMeta;
    dc->meta->path = path;
    LiveMetas().insert(dc->meta);
    return hdc;
}

static bool WriteWords(std::FILE* f, const std::vector<uint16_t>& w)
{
    std::vector<uint8_t> bytes(w.size() * 2);
    for (size_t i = 0; i < w.size(); i++) {
        bytes[2 * i] = (uint8_t)(w[i] & 0xFF);
        bytes[2 * i + 1] = (uint8_t)(w[i] >> 8);
    }
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

HMETAFILE CloseMetaFile(HDC hdc)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || !dc->meta)
        return nullptr;
    ZkMeta* m = dc->meta;
    Record(m, META_EOF, {});
    const uint64_t total = 9 + (uint64_t)m->words.size();
    bool ok = !m->failed && total <= 0xFFFFFFFFu;
    if (ok) {
        const std::vector<uint16_t> header = {
            2,      // a metafile on disk
            9,      // header words
            0x0300, // format version
            (uint16_t)(total & 0xFFFF), (uint16_t)(total >> 16),
            (uint16_t)m->table.size(),
            (uint16_t)(m->max_record & 0xFFFF), (uint16_t)(m->max_record >> 16),
            0,      // no parameters
        };
        std::FILE* f = std::fopen(m->path.c_str(), "wb");
        ok = f && WriteWords(f, header) && WriteWords(f, m->words);
        if (f && std::fclose(f) != 0)
            ok = false;
    }
    ZkMetaFile* mf = ok ? new ZkMetaFile{m->path} : nullptr;
    if (mf)
        LiveMetaFiles().insert(mf);
    DeleteDC(hdc);
    return mf;
}

BOOL DeleteMetaFile(HMETAFILE h)
{
    if (!h || !LiveMetaFiles().count(h))
        return FALSE;
    LiveMetaFiles().erase(h);
    delete h;
    return TRUE;
}

int SetMapMode(HDC hdc, int mode)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int old = dc->map_mode ? dc->map_mode : MM_TEXT;
    if (dc->meta) {
        Record(dc->meta, META_SETMAPMODE, {(uint16_t)mode});
    } else if (mode != MM_TEXT) {
        return 0;  // drawing on pixels is always one unit a pixel
    }
    dc->map_mode = mode;
    return old;
}

static BOOL WindowPair(HDC hdc, uint16_t function, int x, int y)
{
    ZkDC* dc = ZkCheckDC(hdc);
    if (!dc || !dc->meta)
        return FALSE;  // no mapping on pixel targets
    Record(dc->meta, function, {Word16(y), Word16(x)});
    return TRUE;
}

BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old)
{
    if (old)
        *old = POINT{0, 0};
    return WindowPair(hdc, META_SETWINDOWORG, x, y);
}

BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old)
{
    if (old)
        *old = SIZE{1, 1};
    return WindowPair(hdc, META_SETWINDOWEXT, x, y);
}
