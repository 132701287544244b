// dwg_writer.h: a small writer of DWG drawings (versions "AC1006" and
// "AC1009") for the reader's tests, the fuzz corpus and the benchmark. It
// lays out the bytes as the format's tables give them: the header with its
// optional fields by version and header level, table records, entities
// with their head, common fields and body, and block definitions. Bodies
// are written field by field by the caller with the Bytes helpers.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace dwgw {

// Little-endian byte sink.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(int v)
    {
        b.push_back((uint8_t)v);
        return *this;
    }
    Bytes& i16(int v)
    {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    Bytes& i32(int64_t v)
    {
        for (int k = 0; k < 4; k++) u8((int)((v >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes& f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 0; k < 8; k++) u8((int)((bits >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes& pt(double x, double y) { return f64(x).f64(y); }
    Bytes& pt(double x, double y, double z) { return f64(x).f64(y).f64(z); }
    // A fixed field of `width` bytes: the text, then NULs.
    Bytes& text(const std::string& s, size_t width)
    {
        for (size_t k = 0; k < width; k++) u8(k < s.size() ? (uint8_t)s[k] : 0);
        return *this;
    }
    // A counted string: 16-bit length and the bytes.
    Bytes& str(const std::string& s)
    {
        i16((int)s.size());
        for (char ch : s) u8((uint8_t)ch);
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    size_t size() const { return b.size(); }
};

// One entity: head, common fields by the flag bits, the caller's body.
struct Ent {
    int type = 0;
    int flags = 0;
    int opts = 0;
    int layer = 0;
    bool erased = false;
    int extra = 0;                 // flags 0x40: the extra-flags byte
    std::vector<uint8_t> xdata;    // extra 0x02
    int colour = 0;                // flags 0x01
    int line_type = 0;             // flags 0x02
    double elevation = 0;          // flags 0x04 (not for LINE, POINT, LINE3D, 3DFACE)
    double thickness = 0;          // flags 0x08
    std::vector<uint8_t> handle;   // flags 0x20
    int handle_length = -1;        // the length byte; -1: handle.size()
    int paper_space = 0;           // version 3, flags 0x40, extra 0x04
    Bytes body;
    int length = -1;               // the stored length; -1: the true one
};

inline bool FullCoordinates(int type)
{
    return type == 1 || type == 2 || type == 21 || type == 22;
}

// depth 0 in the entity section, 1 in a block definition.
inline std::vector<uint8_t> EncodeEntity(const Ent& e, int version, int depth)
{
    Bytes out;
    out.u8((e.type & 0x7F) | (e.erased ? 0x80 : 0)).u8(e.flags).i16(0).i16(e.layer).i16(e.opts);
    if (e.flags & 0x40) {
        out.u8(e.extra);
        if (e.extra & 0x02) out.i16((int)e.xdata.size()).raw(e.xdata);
    }
    if (e.flags & 0x01) out.u8(e.colour);
    if (e.flags & 0x02) out.i16(e.line_type);
    if ((e.flags & 0x04) && !FullCoordinates(e.type)) out.f64(e.elevation);
    if (e.flags & 0x08) out.f64(e.thickness);
    if ((e.flags & 0x20) && (version == 3 || depth == 0)) {
        out.u8(e.handle_length >= 0 ? e.handle_length : (int)e.handle.size());
        out.raw(e.handle);
    }
    if (version == 3 && (e.flags & 0x40) && (e.extra & 0x04)) out.i16(e.paper_space);
    out.raw(e.body.b);
    int length = e.length >= 0 ? e.length : (int)out.size();
    out.b[2] = (uint8_t)(length & 0xFF);
    out.b[3] = (uint8_t)((length >> 8) & 0xFF);
    return out.b;
}

// One table record: flags, 32-byte name, the use word of version 3, then
// the caller's fields.
struct Rec {
    int flags = 0;
    std::string name;
    int use = 0;
    Bytes fields;
};

struct Block {
    int flags = 0;  // the BLOCK table record's flags
    std::string name;
    std::vector<Ent> entities;  // BLOCK ... ENDBLK as the caller writes them
    int offset = -1;            // the record's offset; -1: where the writer puts it
};

// Offsets in a header holding every optional field.
enum {
    H_BLOCK = 44, H_LAYER = 54, H_STYLE = 64, H_LTYPE = 74, H_VIEW = 84,
    H_UCS = 1007, H_VIEWPORT = 1280, H_APPID = 1298, H_DIMSTYLE = 1314, H_VIEWPORTENT = 1695,
    H_FULL = 1727,
};
// Descriptor offset by table index (APPID, BLOCK, DIMSTYLE, LAYER, LTYPE,
// STYLE, UCS, VIEW, VIEWPORT, VIEWPORTENT).
inline const int kDescOffset[10] = {H_APPID, H_BLOCK, H_DIMSTYLE, H_LAYER, H_LTYPE,
                                    H_STYLE, H_UCS,   H_VIEW,     H_VIEWPORT, H_VIEWPORTENT};

struct Drawing {
    int version = 3;  // 2 "AC1006", 3 "AC1009"
    int level = 205;  // header level
    std::string version_text;  // overrides the text of the version when set
    uint8_t header[H_FULL] = {};
    std::vector<Rec> tables[10];
    int record_size[10] = {};   // 0: the longest record
    std::vector<Ent> entities;
    std::vector<Block> blocks;  // also the BLOCK table, in this order

    // Header values at their offsets in the full layout.
    Drawing& SetDouble(int offset, double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 0; k < 8; k++) header[offset + k] = (uint8_t)((bits >> (8 * k)) & 0xFF);
        return *this;
    }
    Drawing& SetShort(int offset, int v)
    {
        header[offset] = (uint8_t)(v & 0xFF);
        header[offset + 1] = (uint8_t)((v >> 8) & 0xFF);
        return *this;
    }
    Drawing& SetLong(int offset, int64_t v)
    {
        for (int k = 0; k < 4; k++) header[offset + k] = (uint8_t)((v >> (8 * k)) & 0xFF);
        return *this;
    }

    // The header as the file holds it, optional fields dropped.
    std::vector<uint8_t> SerialHeader() const
    {
        std::vector<uint8_t> out;
        auto run = [&](int from, int to) { out.insert(out.end(), header + from, header + to); };
        run(0, 1005);
        if (level >= 81) run(1005, 1007);
        run(1007, 1298);
        if (level > 159) {
            if (version == 3)
                run(1298, 1308);
            else
                out.insert(out.end(), 12, 0xEE);  // 12 bytes that are skipped
            run(1308, 1310);
        }
        run(1310, 1723);
        if (level > 204) run(1723, 1725);
        run(1725, 1727);
        return out;
    }

    std::vector<uint8_t> Build()
    {
        std::string vt = !version_text.empty() ? version_text : version == 3 ? "AC1009" : "AC1006";
        std::memcpy(header, vt.data(), 6);
        const char* head_text = "\0\0\0\0\0\0\0\0\0\0\0\0\0\0";
        std::memcpy(header + 6, head_text, 14);
        SetShort(17, level);
        // Sizes: header first, then every table, then entities and blocks.
        size_t header_size = SerialHeader().size();
        std::vector<uint8_t> table_bytes;
        int table_offset[10] = {};
        int sizes[10] = {};
        std::vector<std::vector<uint8_t>> block_defs;
        std::vector<size_t> block_rel;
        size_t rel = 0;
        for (const Block& b : blocks) {
            std::vector<uint8_t> def;
            for (const Ent& e : b.entities) {
                std::vector<uint8_t> one = EncodeEntity(e, version, 1);
                def.insert(def.end(), one.begin(), one.end());
            }
            block_rel.push_back(rel);
            rel += def.size();
            block_defs.push_back(def);
        }
        if (!blocks.empty()) {
            tables[1].clear();
            for (size_t i = 0; i < blocks.size(); i++) {
                Rec r;
                r.flags = blocks[i].flags;
                r.name = blocks[i].name;
                r.fields.i32(blocks[i].offset >= 0 ? blocks[i].offset : (int64_t)block_rel[i]);
                tables[1].push_back(r);
            }
        }
        size_t at = header_size;
        for (int t = 0; t < 10; t++) {
            std::vector<std::vector<uint8_t>> recs;
            int longest = 0;
            for (const Rec& r : tables[t]) {
                Bytes rb;
                rb.u8(r.flags).text(r.name, 32);
                if (version == 3) rb.i16(r.use);
                rb.raw(r.fields.b);
                longest = std::max(longest, (int)rb.size());
                recs.push_back(rb.b);
            }
            sizes[t] = record_size[t] ? record_size[t] : longest;
            table_offset[t] = (int)at;
            for (auto& r : recs) {
                r.resize((size_t)sizes[t], 0);
                table_bytes.insert(table_bytes.end(), r.begin(), r.end());
                at += r.size();
            }
            if (t == 0 && version == 2) continue;  // no APPID descriptor in version 2
            SetShort(kDescOffset[t], sizes[t]);
            SetLong(kDescOffset[t] + 2, (int64_t)recs.size());
            SetLong(kDescOffset[t] + 6, table_offset[t]);
        }
        std::vector<uint8_t> ents;
        for (const Ent& e : entities) {
            std::vector<uint8_t> one = EncodeEntity(e, version, 0);
            ents.insert(ents.end(), one.begin(), one.end());
        }
        size_t entity_start = at, entity_end = at + ents.size();
        size_t block_start = entity_end;
        SetLong(20, (int64_t)entity_start);
        SetLong(24, (int64_t)entity_end);
        SetLong(28, (int64_t)block_start);
        std::vector<uint8_t> out = SerialHeader();
        out.insert(out.end(), table_bytes.begin(), table_bytes.end());
        out.insert(out.end(), ents.begin(), ents.end());
        for (auto& d : block_defs) out.insert(out.end(), d.begin(), d.end());
        return out;
    }
};

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// ---- entities as the tests and the benchmark use them ------------------------------

inline Ent Line(double x0, double y0, double z0, double x1, double y1, double z1, int layer = 0)
{
    Ent e;
    e.type = 1;
    e.layer = layer;
    e.body.pt(x0, y0, z0).pt(x1, y1, z1);
    return e;
}

inline Ent Arc(double cx, double cy, double r, double a0, double a1)
{
    Ent e;
    e.type = 8;
    e.body.pt(cx, cy).f64(r).f64(a0).f64(a1);
    return e;
}

inline Ent Text(double x, double y, double height, const std::string& s)
{
    Ent e;
    e.type = 7;
    e.body.pt(x, y).f64(height).str(s);
    return e;
}

inline Ent Polyline(int opts = 0)
{
    Ent e;
    e.type = 19;
    e.opts = opts;
    return e;
}

inline Ent Vertex(double x, double y)
{
    Ent e;
    e.type = 20;
    e.body.pt(x, y);
    return e;
}

inline Ent Seqend()
{
    Ent e;
    e.type = 17;
    e.body.i32(0);
    return e;
}

inline Ent Insert(int block, double x, double y)
{
    Ent e;
    e.type = 14;
    e.body.i16(block).pt(x, y);
    return e;
}

inline Ent BlockStart(double x, double y)
{
    Ent e;
    e.type = 12;
    e.body.pt(x, y);
    return e;
}

inline Ent Endblk()
{
    Ent e;
    e.type = 13;
    return e;
}

// ---- AME solids and blocks as the converter's tests use them ---------------------------

// A LAYER record: flags 0x1 frozen; a negative colour is a layer that is off.
inline Rec Layer(const std::string& name, int flags = 0, int colour = 7)
{
    Rec r;
    r.name = name;
    r.flags = flags;
    r.fields.i16(colour).i16(0);
    return r;
}

// Extended data of an AME node: the application name (APPID record 0),
// the opening control item, the three words with the type word, one more
// word; the caller adds the node's values with the Ame helpers.
inline Bytes AmeNode(int type)
{
    Bytes b;
    b.u8(1).i16(0).u8(2).u8(0);
    b.u8(0x46).i16(0).u8(0x47).i32(0).u8(0x46).i16(type).u8(0x46).i16(0);
    return b;
}
inline Bytes& AmeShort(Bytes& b, int v)
{
    return b.u8(0x46).i16(v);
}
inline Bytes& AmePoint(Bytes& b, double x, double y, double z)
{
    return b.u8(0x0A).pt(x, y, z);
}
// A handle of eight bytes whose last is low.
inline Bytes& AmeHandle(Bytes& b, int low)
{
    b.u8(0x05);
    for (int k = 0; k < 7; k++) b.u8(0);
    return b.u8(low);
}

// An INSERT of the block carrying the extended data and a one-byte handle.
inline Ent AmeInsert(int block, const Bytes& data, int layer, int handle, double x = 0, double y = 0)
{
    Ent e = Insert(block, x, y);
    e.layer = layer;
    e.flags = 0x40 | 0x20;
    e.extra = 0x02;
    e.xdata = data.b;
    e.handle = {(uint8_t)handle};
    return e;
}

// Block 0 "loop" holding a line along x and an INSERT of itself at
// (0, 1); the drawing inserts it at (x, 0) and then draws a line along y.
inline Drawing SelfInsertingDrawing(double x)
{
    Drawing d;
    Block self;
    self.name = "loop";
    self.entities = {BlockStart(0, 0), Line(0, 0, 0, 1, 0, 0), Insert(0, 0, 1), Endblk()};
    d.blocks.push_back(self);
    d.entities = {Insert(0, x, 0), Line(0, 0, 0, 0, 1, 0)};
    return d;
}

// ---- records and entities of the drawing walker's tests ------------------------------

// A STYLE record naming a font file; gen: its generation flags.
inline Rec StyleRecord(const std::string& name, const std::string& font, int gen = 0)
{
    Rec r;
    r.name = name;
    r.fields.f64(0).f64(1).f64(0).u8(gen).f64(1).text(font, 64).text("", 64);
    return r;
}

inline Ent Circle(double cx, double cy, double r)
{
    Ent e;
    e.type = 3;
    e.body.pt(cx, cy).f64(r);
    return e;
}

// TRACE (9), SOLID (11): four 2D corners; 3DFACE (22): four 3D corners.
inline Ent Quad(int type, const double (&c)[4][3])
{
    Ent e;
    e.type = type;
    for (const auto& p : c) {
        if (type == 22)
            e.body.pt(p[0], p[1], p[2]);
        else
            e.body.pt(p[0], p[1]);
    }
    return e;
}

// A POLYLINE with its flags byte and, for meshes, its M and N counts.
inline Ent PolylineFlags(int flags, int m = 0, int n = 0)
{
    Ent e;
    e.type = 19;
    e.opts = 0x1 | (m || n ? 0x30 : 0);
    e.body.u8(flags);
    if (m || n) e.body.i16(m).i16(n);
    return e;
}

inline Ent BulgeVertex(double x, double y, double bulge)
{
    Ent e;
    e.type = 20;
    e.opts = 0x4;
    e.body.pt(x, y).f64(bulge);
    return e;
}

// A vertex with its flags byte (0xC0: a polyface mesh's vertex).
inline Ent FlaggedVertex(double x, double y, int flags)
{
    Ent e;
    e.type = 20;
    e.opts = 0x8;
    e.body.pt(x, y).u8(flags);
    return e;
}

// A version 3 polyface face record naming four vertices (from 1; negative:
// the edge from it is invisible; 0: none).
inline Ent FaceRecord(int i1, int i2, int i3, int i4)
{
    Ent e;
    e.type = 20;
    e.opts = 0x4000 | 0x8 | 0x20 | 0x40 | 0x80 | 0x100;
    e.body.u8(0x80).i16(i1).i16(i2).i16(i3).i16(i4);
    return e;
}

// An INSERT with scales and rotation (opts 0x1, 0x2, 0x4, 0x8).
inline Ent InsertScaled(int block, double x, double y, double sx, double sy, double sz, double rotation)
{
    Ent e;
    e.type = 14;
    e.opts = 0x1 | 0x2 | 0x4 | 0x8;
    e.body.i16(block).pt(x, y).f64(sx).f64(sy).f64(rotation).f64(sz);
    return e;
}

// A version 3 BLOCK naming an external drawing.
inline Ent BlockXref(const std::string& drawing)
{
    Ent e;
    e.type = 12;
    e.opts = 0x2;
    e.body.pt(0, 0).str(drawing);
    return e;
}

// A DIMENSION drawing block `block` at the insertion point (x, y).
inline Ent Dimension(int block, double x, double y)
{
    Ent e;
    e.type = 23;
    e.opts = 0x1;
    e.body.i16(block).pt(0, 0, 0).pt(0, 0).pt(x, y);
    return e;
}

// A TEXT with rotation, width factor, oblique angle, STYLE and generation
// flags (opts 0x1 .. 0x10).
inline Ent TextStyled(double x, double y, double height, const std::string& s, double rotation,
                      double width, double oblique, int style, int gen)
{
    Ent e;
    e.type = 7;
    e.opts = 0x1 | 0x2 | 0x4 | 0x8 | 0x10;
    e.body.pt(x, y).f64(height).str(s).f64(rotation).f64(width).f64(oblique).u8(style).u8(gen);
    return e;
}

// ATTDEF (15: value, prompt, tag) or ATTRIB (16: value, tag) with its flags.
inline Ent Attribute(int type, double x, double y, double height, const std::string& value,
                     const std::string& tag, int flags)
{
    Ent e;
    e.type = type;
    e.body.pt(x, y).f64(height).str(value);
    if (type == 15) e.body.str("PROMPT");
    e.body.str(tag).u8(flags);
    return e;
}

}  // namespace dwgw
