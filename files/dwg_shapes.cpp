// dwg_shapes.cpp: texts of DWG drawings drawn as line segments with compiled
// shape fonts ("AutoCAD-86 shapes"): finding and loading the font file, the
// process-wide font cache, the interpreter of shape bytes, the "%%" control
// sequences, and the box drawn when a text has no font.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "files/dwg_reader.h"

// Draws text as pen strokes read from compiled shape fonts. DrawFields finds the font of a text's
// style in the cache or on disk, pushes the entity's transform and fills a DwgTextState.
// DrawDwgTextString then runs a shape per character on that one state, so each character starts
// where the pen was left. Shape bytes become steps, and MoveDwgPen turns a step into a segment for
// EmitDwgSegment when the pen is down. If no font can be had, a box of estimated size is drawn
// instead.
enum { FONT_HEADER = 30, MAX_SHAPE_NESTING = 16, MAX_PEN_STACK = 8 };

// Most recently used font first. The cache owns the fonts, so a pointer from FindDwgShapeFont must
// not be freed by the caller, nor used after FreeDwgShapeFonts.
static DwgShapeFont* font_cache = nullptr;

// ---- finding and loading fonts ----------------------------------------------------

int GetDwgFontPath(DwgReader* reader, int id, int style_index, char* out)
{
    char name[DWG_PATH_SIZE];
    if (GetDwgStyleFontFile(reader, id, style_index, name) != 0)
        return -1;
    // A name without an extension gets .shx and a .pfb name is replaced by simplex.shx. Another
    // type, such as .ttf, is refused, and the text is then drawn as a box.
    const char* dot = std::strrchr(name, '.');
    if (!dot) {
        std::strcat(name, ".shx");  // the name holds at most 64 characters
    } else if (strcasecmp(dot + 1, "pfb") == 0) {
        std::strcpy(name, "simplex.shx");
    } else if (strcasecmp(dot + 1, "shx") != 0) {
        return -1;
    }
    DwgFile* f = FindDwgFile(reader, id);
    char found[DWG_PATH_SIZE];
    if (reader->file_finder && f && reader->file_finder(found, name, f->path, 2) == 0) {
        std::memcpy(out, found, DWG_PATH_SIZE);
        out[DWG_PATH_SIZE - 1] = 0;
    } else {
        // When the finder has no answer, the bare name is returned; whether the file exists shows
        // only when the font is loaded.
        std::memcpy(out, name, DWG_PATH_SIZE);
    }
    return 0;
}

// Also takes a font that was only partly read: the arrays come zeroed from DwgCalloc, so shapes
// not yet loaded are null.
static void FreeFont(DwgShapeFont* font)
{
    if (!font)
        return;
    if (font->shapes)
        for (int k = 0; k <= font->last; k++) DwgFree(font->shapes[k]);
    DwgFree(font->shapes);
    DwgFree(font->counts);
    DwgFree(font);
}

static int Short(const unsigned char* p)
{
    // Two bytes, low byte first, as a signed number: 0x41 0x00 is 65 and 0xFF 0xFF is -1.
    return (int16_t)(uint16_t)(p[0] | p[1] << 8);
}

// Reads the font's index and shapes; false when the file is short, names a
// shape outside 0 .. last or twice, or lacks shape 0 or its above value.
static bool ReadShapes(FILE* in, DwgShapeFont* font, int count)
{
    if (font->last < 0 || count < 0)
        return false;
    font->shapes = static_cast<unsigned char**>(DwgCalloc((size_t)font->last + 1, sizeof(unsigned char*)));
    font->counts = static_cast<int16_t*>(DwgCalloc((size_t)font->last + 1, sizeof(int16_t)));
    if (!font->shapes || !font->counts)
        return false;
    if (count == 0)
        return false;  // no shape 0
    unsigned char* index = static_cast<unsigned char*>(DwgCalloc((size_t)count, 4));
    if (!index)
        return false;
    // The whole index, four bytes a shape, comes before the shape data. The data then follows in
    // index order, so it can be read straight on.
    bool ok = std::fread(index, 4, (size_t)count, in) == (size_t)count;
    for (int k = 0; ok && k < count; k++) {
        const int number = Short(index + 4 * k), bytes = Short(index + 4 * k + 2);
        // The number is used as an array position, so it is checked before anything is stored.
        if (number < 0 || number > font->last || bytes < 0 || font->counts[number] > 0 ||
            font->shapes[number]) {
            ok = false;
            break;
        }
        if (bytes == 0)
            continue;
        unsigned char* data = static_cast<unsigned char*>(DwgCalloc((size_t)bytes, 1));
        if (!data || std::fread(data, 1, (size_t)bytes, in) != (size_t)bytes) {
            DwgFree(data);
            ok = false;
            break;
        }
        font->shapes[number] = data;
        font->counts[number] = (int16_t)bytes;
    }
    DwgFree(index);
    // Shape 0 ends with above, below, modes and 0; above divides the text.
    const int n0 = font->counts[0];
    // A count below 4 also covers a shape 0 that was never stored, so shapes[0] is not null below.
    if (!ok || n0 < 4)
        return false;
    font->above = (int8_t)font->shapes[0][n0 - 4];
    font->below = (int8_t)font->shapes[0][n0 - 3];
    // A zero here would make the division 1.0 / above in DrawFields meaningless, so the font is
    // refused.
    return font->above != 0;
}

int LoadDwgShapeFont(const char* path, DwgShapeFont** out)
{
    // The length is checked because the path is later copied into the font's fixed array.
    if (!path || std::strlen(path) >= DWG_PATH_SIZE)
        return -1;
    FILE* in = std::fopen(path, "rb");
    if (!in)
        return -1;
    unsigned char head[FONT_HEADER];
    DwgShapeFont* font = nullptr;
    bool ok = std::fread(head, 1, FONT_HEADER, in) == FONT_HEADER &&
              std::memcmp(head, "AutoCAD-86 shapes", 17) == 0;
    if (ok) {
        font = static_cast<DwgShapeFont*>(DwgCalloc(1, sizeof(DwgShapeFont)));
        ok = font != nullptr;
    }
    if (ok) {
        std::strcpy(font->path, path);
        font->version_flag = std::memcmp(head + 18, " 1.0", 4) == 0 ? 1 : 0;
        // Three numbers end the header: the first shape at 24, the last at 26 and the count of
        // index entries at 28.
        font->first = (int16_t)Short(head + 24);
        font->last = (int16_t)Short(head + 26);
        ok = ReadShapes(in, font, Short(head + 28));
    }
    std::fclose(in);
    if (!ok) {
        FreeFont(font);
        return -1;
    }
    // The font joins the cache only once it is complete, so a file that fails leaves no trace and
    // *out is not touched.
    font->next = font_cache;
    font_cache = font;
    *out = font;
    return 0;
}

int FindDwgShapeFont(const char* path, DwgShapeFont** out)
{
    // Walks the links rather than the fonts, so that a font found can be unhooked without knowing
    // the one before it. It then goes to the front, where the next text in the same style finds it
    // first. Paths are compared without regard to case.
    for (DwgShapeFont** link = &font_cache; *link; link = &(*link)->next) {
        DwgShapeFont* font = *link;
        if (strcasecmp(font->path, path) == 0) {
            *link = font->next;
            font->next = font_cache;
            font_cache = font;
            *out = font;
            return 0;
        }
    }
    return LoadDwgShapeFont(path, out);
}

void FreeDwgShapeFonts(void)
{
    while (font_cache) {
        DwgShapeFont* next = font_cache->next;
        FreeFont(font_cache);
        font_cache = next;
    }
}

// ---- the pen -----------------------------------------------------------------------------

// A pen position (drawing units before rotation) in the entity's system.
static void PenPoint(const DwgTextState* s, const double* pen, double* out)
{
    double x = pen[0], y = pen[1];
    // Unrotated text skips the turn. Otherwise, with a quarter turn and origin (10, 5), the pen
    // position (2, 0) becomes (0, 2) and then (10, 7).
    if (!(s->sin_rotation == 0 && s->cos_rotation == 1)) {
        const double rx = x * s->cos_rotation - y * s->sin_rotation;
        y = x * s->sin_rotation + y * s->cos_rotation;
        x = rx;
    }
    out[0] = x + s->origin[0];
    out[1] = y + s->origin[1];
    out[2] = s->origin[2];
}

// Carries out the step in s->step, given in font units, and draws it if the pen is down. The pen
// is kept before rotation; PenPoint applies that only to the drawn ends, so steps add up without
// turning.
int MoveDwgPen(DwgTextState* s)
{
    // The oblique value is a tangent, so a rise of 10 with 0.25 shifts the pen 2.5 to the right.
    // The width factor does not stretch that slant.
    double dx = s->width_factor * s->step[0] + s->oblique * s->step[1];
    double dy = s->step[1];
    // Bit 0x2 mirrors the text left to right and bit 0x4 upside down. The slant is already
    // included, so it is mirrored too.
    if (s->generation & 0x2)
        dx = -dx;
    if (s->generation & 0x4)
        dy = -dy;
    // The unit is 1 / above, so a stroke as tall as the above value comes out at the text height.
    // With height 10 and above 20, a step of 4 measures 2.
    dx = dx * s->scale * s->unit;
    dy = dy * s->scale * s->unit;
    const double next[3] = {s->pen[0] + dx, s->pen[1] + dy, 0};
    int r = 0;
    if (s->pen_down) {
        double a[3], b[3];
        PenPoint(s, s->pen, a);
        PenPoint(s, next, b);
        r = EmitDwgSegment(s->file, a, b, s->colour);
    }
    // The pen moves even when the pen is up or the segment failed.
    s->pen[0] = next[0];
    s->pen[1] = next[1];
    return r;
}

static int Move(DwgTextState* s, double dx, double dy)
{
    s->step[0] = dx;
    s->step[1] = dy;
    return MoveDwgPen(s) != 0 ? DWG_SEGMENT_FAILED : 0;
}

// Splits a vector byte: the high half is the length, the low half one of 16 directions,
// counterclockwise from +X. 0x32 gives (3, 3) and 0x41 gives (4, 2). The larger component equals
// the length, so slanted vectors are longer than it.
void DwgShapeVector(int byte, double* step)
{
    static const double dir[16][2] = {{1, 0},     {1, 0.5},  {1, 1},   {0.5, 1}, {0, 1},    {-0.5, 1},
                                      {-1, 1},    {-1, 0.5}, {-1, 0},  {-1, -0.5}, {-1, -1}, {-0.5, -1},
                                      {0, -1},    {0.5, -1}, {1, -1},  {1, -0.5}};
    const int length = (byte >> 4) & 0xF;
    step[0] = length * dir[byte & 0xF][0];
    step[1] = length * dir[byte & 0xF][1];
}

int DrawDwgShapeArc(DwgTextState* s, const double* start, const double* end, double bulge)
{
    const double dx = end[0] - start[0], dy = end[1] - start[1];
    // The same construction as for polyline bulges, here in font units: the chord's middle moved
    // sideways by half the chord times the bulge.
    const double mid[2] = {(start[0] + end[0]) / 2 + bulge * dy / 2,
                           (start[1] + end[1]) / 2 - bulge * dx / 2};
    if (std::fabs(bulge) > 10) {
        const double half = (std::sqrt(bulge * bulge + 1) - 1) / bulge;
        const int r = DrawDwgShapeArc(s, start, mid, half);
        return r ? r : DrawDwgShapeArc(s, mid, end, half);
    }
    // Only differences are passed on, so start and end may be given from any origin; the arc
    // begins where the pen is.
    const int r = Move(s, mid[0] - start[0], mid[1] - start[1]);
    return r ? r : Move(s, end[0] - mid[0], end[1] - mid[1]);
}

// ---- shapes ------------------------------------------------------------------------------

int DwgShapeCommandLength(const unsigned char* bytes, int available)
{
    if (available <= 0)
        return 0;
    int length = 1;
    switch (bytes[0]) {
    case 0: return 0;
    case 3:
    case 4:
    case 7: length = 2; break;
    case 8:
    case 10: length = 3; break;
    case 11: length = 6; break;
    case 12: length = 4; break;
    case 9:
    case 13: {
        // Pairs (code 9) or arcs (code 13) up to the pair (0, 0).
        const int item = bytes[0] == 9 ? 2 : 3;
        length = 1;
        // Both bytes of a pair are tested within the available count, so a list without its end
        // pair stops at the end of the shape.
        while (length + 1 < available && !(bytes[length] == 0 && bytes[length + 1] == 0))
            length += item;
        length += 2;
        break;
    }
    default: break;
    }
    return length < available ? length : available;
}

static int8_t Signed(unsigned char b)
{
    return (int8_t)b;
}

int DrawDwgShape(DwgTextState* s)
{
    const DwgShapeFont* font = s->font;
    int code = s->code;
    // A character the font lacks is drawn as "?". A font without that one as well returns -1,
    // which ends the text.
    if (code < font->first || code > font->last || code < 0 || !font->shapes[code]) {
        code = '?';
        if (code < font->first || code > font->last || !font->shapes[code])
            return -1;
    }
    const unsigned char* b = font->shapes[code];
    const int n = font->counts[code];
    // The work count starts again for each character but runs on through nested shapes, so shapes
    // that call one another cannot multiply it.
    if (s->depth == 0)
        s->work = 0;
    int r = 0;
    // Every operand is read within the shape's count: a command cut short
    // ends the shape.
    for (int i = 0; i < n && r == 0;) {
        // Ends the shape with what was drawn so far and no error.
        if (++s->work > DWG_MAX_SHAPE_WORK)
            return r;
        const int op = b[i++];
        const int left = n - i;
        switch (op) {
        case 0: break;
        case 1: s->pen_down = 1; break;
        case 2: s->pen_down = 0; break;
        case 3:
        case 4: {
            if (left < 1)
                return r;
            const int k = Signed(b[i++]);
            if (op == 4)
                s->scale *= k;
            else if (k != 0)
                s->scale /= k;
            break;
        }
        case 5:
            // The stack holds 8 positions: a further push is ignored, and a pop from an empty
            // stack leaves the pen where it is.
            if (s->stacked < MAX_PEN_STACK) {
                s->stack[s->stacked][0] = s->pen[0];
                s->stack[s->stacked][1] = s->pen[1];
                s->stacked++;
            }
            break;
        case 6:
            if (s->stacked > 0) {
                s->stacked--;
                s->pen[0] = s->stack[s->stacked][0];
                s->pen[1] = s->stack[s->stacked][1];
            }
            break;
        case 7: {
            if (left < 1)
                return r;
            // The nested shape runs on a copy, so a scale it changes does not reach this one.
            // Beyond 16 levels the call is skipped, which stops a shape that calls itself.
            DwgTextState sub = *s;
            sub.code = b[i++];
            sub.depth = s->depth + 1;
            if (sub.depth <= MAX_SHAPE_NESTING)
                r = DrawDwgShape(&sub);
            // Carried back so that the limit counts the nested shape's commands too.
            s->work = sub.work;
            break;
        }
        case 8:
            if (left < 2)
                return r;
            r = Move(s, Signed(b[i]), Signed(b[i + 1]));
            i += 2;
            break;
        case 9:
            while (r == 0) {
                // The list may be much longer than one command, so each pair counts as work.
                if (n - i < 2 || ++s->work > DWG_MAX_SHAPE_WORK)
                    return r;
                const int dx = Signed(b[i]), dy = Signed(b[i + 1]);
                i += 2;
                if (dx == 0 && dy == 0)
                    break;
                r = Move(s, dx, dy);
            }
            break;
        case 10:
        case 11: {
            const int skip = op == 10 ? 2 : 5;
            if (left < skip)
                return r;
            i += skip;
            break;
        }
        case 12:
        case 13:
            while (r == 0) {
                if (n - i < 2 || ++s->work > DWG_MAX_SHAPE_WORK)
                    return r;
                const int dx = Signed(b[i]), dy = Signed(b[i + 1]);
                // The pair (0, 0) ends a list of arcs and has no bulge byte after it. A single
                // arc, code 12, has no such end.
                if (op == 13 && dx == 0 && dy == 0) {
                    i += 2;
                    break;
                }
                if (n - i < 3)
                    return r;
                const double from[2] = {0, 0}, to[2] = {(double)dx, (double)dy};
                // The bulge byte is in 127ths: 127 is a half circle and a negative value bends the
                // other way.
                r = DrawDwgShapeArc(s, from, to, Signed(b[i + 2]) / 127.0);
                i += 3;
                if (op == 12)
                    break;
            }
            break;
        case 14:
            // The command after code 14 belongs to vertical text only. Otherwise it is passed over
            // whole, operands included: 8 with its two bytes moves i by 3. DrawFields sets bit
            // 0x10 for vertical styles.
            if (!(s->generation & 0x10))
                i += DwgShapeCommandLength(b + i, left);
            break;
        default: {
            double step[2];
            DwgShapeVector(op, step);
            r = Move(s, step[0], step[1]);
            break;
        }
        }
    }
    return r;
}

// ---- texts -----------------------------------------------------------------------------

int DrawDwgTextString(DwgTextState* s, const DwgString* string)
{
    const char* t = string->text;
    const int n = t ? string->length : 0;
    const bool newer = s->font->version_flag != 0;
    for (int i = 0; i < n;) {
        // The character is taken as signed, so bytes from 0x80 up become negative and are drawn as
        // "?" by DrawDwgShape.
        int code = (signed char)t[i];
        if (code == '%' && i + 2 < n && t[i + 1] == '%') {
            const char c = t[i + 2];
            i += 3;
            if (c >= '0' && c <= '9') {
                // The digits name the shape; a number beyond any shape draws "?".
                code = 0;
                // Steps back to the first digit and reads as many as follow: "%%065" gives 65.
                // Past 100000 the digits are still consumed but no longer added, so the number
                // cannot overflow and stays beyond any 16-bit shape number.
                for (i--; i < n && t[i] >= '0' && t[i] <= '9'; i++)
                    if (code < 100000)
                        code = code * 10 + (t[i] - '0');
            } else if (c == '%') {
                code = '%';
            } else if (c == 'c' || c == 'C') {
                // The shape numbers of the diameter, degree and plus-minus signs depend on the
                // font's version flag.
                code = newer ? 258 : 129;
            } else if (c == 'd' || c == 'D') {
                code = newer ? 256 : 127;
            } else if (c == 'p' || c == 'P') {
                code = newer ? 257 : 128;
            } else {
                continue;
            }
        } else if (code == '%' && i + 1 < n && t[i + 1] == '%') {
            break;  // "%%" ending the text draws nothing
        } else {
            i++;
        }
        s->code = code;
        const int r = DrawDwgShape(s);
        if (r != 0)
            return r;
    }
    return 0;
}

// What the three text kinds share: their placement, style and string.
struct TextFields {
    const double* point;
    double height, rotation, width_factor, oblique;
    int style, generation;
    const DwgString* string;
};

static TextFields FieldsOfText(const DwgEntity* e)
{
    const DwgTextBody& t = e->text;
    return {t.point, t.height, t.rotation, t.width_factor, t.oblique, t.style, t.generation_flags,
            &t.text};
}

static TextFields FieldsOfAttribute(const DwgEntity* e, const DwgString* string)
{
    const DwgAttributeBody& a = e->attribute;
    return {a.point, a.height, a.rotation, a.width_factor, a.oblique, a.style, a.generation_flags,
            string};
}

static int DrawBox(DwgFile* file, const DwgEntity* e, const TextFields& t, int colour)
{
    // An empty text draws no box.
    if (!t.string->text || t.string->length <= 0)
        return 0;
    if (PushDwgOcs(e->extrusion) != 0)
        return DWG_SEGMENT_FAILED;
    const double* p = t.point;
    const double h = t.height, c = std::cos(t.rotation), s = std::sin(t.rotation);
    // Without a font the width can only be estimated: 0.85 of the height for each character. Four
    // characters of height 10 and width factor 1 give 34.
    const double L = t.string->length * t.width_factor * h * 0.85;
    double q[5][3];
    // The fifth point equals the first, so four segments between neighbours close the box.
    for (int k = 0; k < 5; k++) {
        const double along = (k == 1 || k == 2) ? L : 0, up = (k == 2 || k == 3) ? h : 0;
        q[k][0] = p[0] + along * c - up * s;
        q[k][1] = p[1] + along * s + up * c;
        q[k][2] = p[2];
    }
    int r = 0;
    for (int k = 0; k < 4 && r == 0; k++)
        if (EmitDwgSegment(file, q[k], q[k + 1], colour) != 0)
            r = DWG_SEGMENT_FAILED;
    PopDwgTransform(GetDwgTransform());
    return r;
}

int DrawDwgTextBox(DwgFile* file, const DwgEntity* text, int colour)
{
    return DrawBox(file, text, FieldsOfText(text), colour);
}

int DrawDwgAttribBox(DwgFile* file, const DwgEntity* attrib, int colour)
{
    return DrawBox(file, attrib, FieldsOfAttribute(attrib, &attrib->attribute.value), colour);
}

int DrawDwgAttdefBox(DwgFile* file, const DwgEntity* attdef, int colour)
{
    return DrawBox(file, attdef, FieldsOfAttribute(attdef, &attdef->attribute.tag), colour);
}

// The fields are taken by value because the generation flags are changed below for this text only.
static int DrawFields(DwgFile* file, const DwgEntity* e, TextFields t, int colour)
{
    DwgReader* reader = file->reader;
    char path[DWG_PATH_SIZE];
    DwgShapeFont* font = nullptr;
    // The font is looked up before the string is examined, so an empty text with no usable font
    // still reports the font error.
    if (GetDwgFontPath(reader, file->id, t.style, path) != 0 || FindDwgShapeFont(path, &font) != 0) {
        DrawBox(file, e, t, colour);
        return DwgFail(reader, DWG_ERR_FONT);
    }
    const DwgStyle* styles = static_cast<const DwgStyle*>(file->tables[DWG_TABLE_STYLE]);
    // Bit 0x4 of the style means vertical text. It is passed on as 0x10, since 0x4 in the text's
    // own flags already means upside down.
    if (styles[t.style].generation_flags & 0x4)
        t.generation |= 0x10;
    if (!t.string->text || t.string->length <= 0)
        return 0;
    if (PushDwgOcs(e->extrusion) != 0)
        return DWG_SEGMENT_FAILED;
    DwgTextState s = {};
    // The insertion point stays in the entity's system; the transform pushed above takes it to the
    // world.
    std::memcpy(s.origin, t.point, sizeof s.origin);
    s.unit = 1.0 / font->above;
    s.scale = t.height;
    s.sin_rotation = std::sin(t.rotation);
    s.cos_rotation = std::cos(t.rotation);
    s.width_factor = t.width_factor;
    s.oblique = std::tan(t.oblique);
    s.generation = t.generation;
    // The pen starts down, at (0, 0) relative to the insertion point.
    s.pen_down = 1;
    s.colour = colour;
    s.file = file;
    s.font = font;
    const int r = DrawDwgTextString(&s, t.string);
    PopDwgTransform(GetDwgTransform());
    return r;
}

int DrawDwgText(DwgFile* file, const DwgEntity* text, int colour)
{
    return DrawFields(file, text, FieldsOfText(text), colour);
}

int DrawDwgAttrib(DwgFile* file, const DwgEntity* attrib, int colour)
{
    // Bit 0x1 marks an invisible attribute.
    if (attrib->attribute.attribute_flags & 0x1)
        return 0;
    return DrawFields(file, attrib, FieldsOfAttribute(attrib, &attrib->attribute.value), colour);
}

int DrawDwgAttdef(DwgFile* file, const DwgEntity* attdef, int colour)
{
    // A definition has no value of its own to show, so its tag is drawn.
    return DrawFields(file, attdef, FieldsOfAttribute(attdef, &attdef->attribute.tag), colour);
}

// A line from start to the pen, offset by a sixth of the font's above value
// (in drawing units: a sixth of the scale); the pen is restored.
static int DrawRule(const double* start, DwgTextState* s, double sign)
{
    // The sign is -1 for a line below and 1 for one above: with a scale of 3 the line is moved by
    // 0.5. The offset is applied before rotation, so the line turns with the text.
    const double off = sign * s->scale / 6;
    const double from[3] = {start[0], start[1] + off, 0}, to[3] = {s->pen[0], s->pen[1] + off, 0};
    double a[3], b[3];
    PenPoint(s, from, a);
    PenPoint(s, to, b);
    return EmitDwgSegment(s->file, a, b, s->colour) != 0 ? DWG_SEGMENT_FAILED : 0;
}

int DrawDwgUnderline(const double* start, DwgTextState* state)
{
    return DrawRule(start, state, -1);
}

int DrawDwgOverline(const double* start, DwgTextState* state)
{
    return DrawRule(start, state, 1);
}
