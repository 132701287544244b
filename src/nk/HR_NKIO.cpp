// HR_NKIO: kernel objects as chunks of the chunked geometry file. One
// object chunk per object: the application's own chunks (through the
// installed hooks), then one data chunk holding the class's fields, the
// objects it is made of as complete nested object chunks, and a CRC-16 of
// its own fields. Everything is little-endian with fixed widths.
//
// The reader trusts nothing it reads: every count, byte and index is checked
// against its range and against the bytes left in the chunk before anything
// is allocated, and a failed read frees what it built.
#include "kernel/nk.h"
#include "kernel/objects/nk_o_int.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

// Writes kernel objects as nested chunks and builds them again from such chunks. Writing checks an
// object and gathers its fields before its data chunk begins, then recurses into the parts it
// owns; an outermost object is assembled in memory and copied out at the end. Reading dispatches
// on the typecode, checks sizes against the bytes left, and builds parts before the object that
// owns them. Twin links cannot be nested, so they travel as positions in a list, which makes the
// walk order of loops and edges part of the format. The hooks are shared by all reads and writes.
static const char* const nkio_source = "C:\\src\\nk\\HR_NKIO";

static NKWriteHook write_hook;
static NKReadHook read_hook;
static NKAfterReadHook after_read_hook;

// Reading limits: the kernel's degree limit and the widest point it keeps.
enum { MAX_DIM = 64, MAX_ORDER = 33, MAX_RING = 10000, MAX_TWINS = 65536 };
// Marks that a trimmed edge read carries until its twin is resolved.
enum { TWIN_SAME_FACE = 1, TWIN_OTHER_FACE = 2 };

// Leaves the function at the first code other than success. Use it only where nothing is held that
// the function must free itself.
#define TRY(call)                      \
    do {                               \
        const int rc_ = (call);        \
        if (rc_ != HR_SUCCESS)         \
            return rc_;                \
    } while (0)

static int illegal(int line, const char* text)
{
    HR_ReportError(nkio_source, line, text);
    return HR_ILLEGAL_INPUT;
}

// Replaces all three hooks at once; a null one switches that step off.
void HR_SetNKIOCallbacks(NKWriteHook write, NKReadHook read, NKAfterReadHook after_read)
{
    write_hook = write;
    read_hook = read;
    after_read_hook = after_read;
}

// Zero means that the class has no chunk of its own, and HR_WriteNKObject refuses such an object.
uint32_t HR_GetNKTypecode(int class_id)
{
    switch (class_id) {
    case NK_SHELL_ID: return TCODE_NK_SHELL;
    case NK_FACE_ID: return TCODE_NK_FACE;
    case NK_BOUNDARY_ID: return TCODE_NK_BOUNDARY;
    case NK_TEDGE_ID: return TCODE_NK_TEDGE;
    case NK_SURFACE_ID: return TCODE_NK_SURFACE;
    case NK_CURVE_ID: return TCODE_NK_CURVE;
    case NK_SPLINE_ID: return TCODE_NK_SPLINE;
    default: return 0;
    }
}

// ---- writing ----------------------------------------------------------------------

// The fields of one data chunk, gathered before the chunk is begun so that
// a refused object leaves no half-written data chunk behind.
struct Fields {
    std::vector<uint8_t> b;
    // Keeps the low byte, so -1 is stored as 255; fields that can be negative are read back
    // through rd_s8.
    void u8(int v) { b.push_back(uint8_t(v)); }
    void u16(int v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void i32(int32_t v)
    {
        // Shifted as an unsigned value, so a negative number gives its two's complement bytes,
        // lowest first.
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void f64(double v)
    {
        uint64_t u;
        // Copies the bit pattern, so the value comes back exactly.
        memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            b.push_back(uint8_t(u >> (8 * i)));
    }
    void f64s(const double* v, int n)
    {
        for (int i = 0; i < n; ++i)
            f64(v[i]);
    }
    // A box as the object holds it; a missing box is written empty.
    void box(const NK_MMBOX* box, int dim)
    {
        // A missing box is stored with min 1 above max -1, which no real box has.
        for (int i = 0; i < dim; ++i)
            f64(box && box->min ? box->min[i] : 1.0);
        for (int i = 0; i < dim; ++i)
            f64(box && box->max ? box->max[i] : -1.0);
    }
};

// The data chunk: its fields under the CRC, then the nested objects, then
// the CRC and the chunk's length.
static int write_data(uint32_t typecode, const Fields& f, const std::vector<void*>& nested,
                      FILE* file)
{
    HR_ChunkHeader dh;
    TRY(HR_BeginWriteChunk(typecode + TCODE_NK_DATA, 0, &dh, file));
    // The check value covers only what passes through dh. Nested objects are written straight to
    // the file and carry check values of their own, so their bytes stay out of this one.
    TRY(HR_BeginChunkCRC(&dh));
    TRY(HR_WriteBytes(int(f.b.size()), f.b.data(), &dh));
    for (void* ob : nested)
        TRY(HR_WriteNKObject(ob, file));
    TRY(HR_WriteChunkCRC(&dh));
    return HR_EndWriteChunk(&dh);
}

static int write_spline(NK_SPLINE* bs, FILE* file)
{
    if (!bs || bs->rec != NK_SPLINE_ID || bs->dim < 1 || bs->m < 1 || bs->n < 1)
        return illegal(74, "ILLEGAL INPUT: !bs || bs->rec != NK_SPLINE_ID || bs->dim < 1 || "
                           "bs->m < 1 || bs->n < 1");
    // The reader takes cv_count as a signed 16-bit number, hence the limit of 32767.
    if (bs->dim > MAX_DIM || bs->m + 1 > MAX_ORDER || bs->m + bs->n > 32767)
        return illegal(74, "ILLEGAL INPUT: bs->dim > 64 || bs->m > 32 || bs->m + bs->n > 32767");
    const int m = bs->m, order = m + 1, cv_count = m + bs->n;
    // nd goes to the first knot, m - 1 nodes before node0, and ndn to the last, as far beyond
    // noden.
    NK_NODE* nd = bs->node0;
    for (int i = 0; i < m - 1 && nd; ++i)
        nd = nd->prev;
    NK_NODE* ndn = bs->noden;
    for (int i = 0; i < m - 1 && ndn; ++i)
        ndn = ndn->next;
    if (!nd || !ndn)
        return illegal(79, "ILLEGAL INPUT: !nd || !ndn");
    if (!nd->t || !ndn->t || !bs->node0->t || !bs->noden->t)
        return -3;
    int flags = 0;
    // Knots never decrease, so if the outermost knot equals the domain end, the ones between do
    // too. Bit 1 marks that at the start and bit 2 at the end. Order 2 has no knots outside the
    // domain, so it stores no flag byte.
    if (order > 2) {
        if (*nd->t == *bs->node0->t)
            flags |= 1;
        if (*bs->noden->t == *ndn->t)
            flags |= 2;
    }
    // On file 0 is not rational, 1 homogeneous and 2 plain with weight; the reader maps them back
    // to 0, -1 and 1.
    const int rat = bs->rat == -1 ? 1 : bs->rat == 1 ? 2 : 0;
    const int len = bs->dim + (rat ? 1 : 0);
    Fields f;
    f.u8(bs->dim);
    f.u8(rat);
    f.u8(order);
    f.u16(cv_count);
    f.u8(bs->form == 1 || bs->form == 2 ? bs->form : 0);
    f.u8(bs->ctype);
    f.box(bs->box, bs->dim);
    if (order > 2)
        f.u8(flags);
    // Each flagged end is stored once instead of order - 1 times. Order 4 with 7 points has 9
    // knots, and with both flags set 9 - 2 - 2 = 5 are written, beginning with the one at node0.
    int count = order + cv_count - 2;
    if (flags & 1) {
        count -= order - 2;
        nd = bs->node0;
    }
    if (flags & 2)
        count -= order - 2;
    for (int i = 0; i < count; ++i, nd = nd->next) {
        if (!nd)
            return HR_ILLEGAL_INPUT;
        if (!nd->t)
            return -3;
        f.f64(*nd->t);
    }
    nd = bs->node0;
    for (int i = 0; i < cv_count; ++i, nd = nd->next) {
        if (!nd)
            return HR_ILLEGAL_INPUT;
        if (!nd->Pw)
            return -3;
        f.f64s(nd->Pw, len);
    }
    return write_data(TCODE_NK_SPLINE, f, {}, file);
}

static int write_curve(NK_CURVE* crv, FILE* file)
{
    if (!crv || crv->rec != NK_CURVE_ID || crv->dim < 1 || crv->nbs < 1 || !crv->bs0)
        return illegal(262, "ILLEGAL INPUT: !crv || crv->rec != NK_CURVE_ID || crv->dim < 1 || "
                            "crv->nbs < 1 || !crv->bs0");
    if (crv->dim > MAX_DIM || crv->nbs > 65535)
        return illegal(262, "ILLEGAL INPUT: crv->dim > 64 || crv->nbs > 65535");
    std::vector<void*> splines;
    NK_SPLINE* bs = crv->bs0;
    int i = 0;
    // Stops after nbs splines even if the ring runs on. The check below then needs both the right
    // count and a return to bs0.
    do {
        splines.push_back(bs);
        bs = bs->next;
        ++i;
    } while (bs && bs != crv->bs0 && i < crv->nbs);
    if (i != crv->nbs || bs != crv->bs0)
        return illegal(269, "ILLEGAL INPUT: i != crv->nbs || bs != bs0");
    Fields f;
    f.u8(crv->dim);
    f.u8(crv->form);
    f.u16(crv->nbs);
    f.box(crv->box, crv->dim);
    return write_data(TCODE_NK_CURVE, f, splines, file);
}

static int write_surface(NK_SURFACE* srf, FILE* file)
{
    if (!srf || srf->dim != 3 || srf->mu < 1 || srf->nu < 1 || srf->mv < 1 || srf->nv < 1 ||
        !srf->node0)
        return illegal(358, "ILLEGAL INPUT: !srf || srf->dim != 3 || srf->mu < 1 || srf->nu < 1 "
                            "|| srf->mv < 1 || srf->nv < 1 || !srf->node0");
    if (srf->mu + 1 > MAX_ORDER || srf->mv + 1 > MAX_ORDER || srf->nu > 65535 ||
        srf->nv > 65535)
        return illegal(358, "ILLEGAL INPUT: srf->mu > 32 || srf->mv > 32 || srf->nu > 65535 || "
                            "srf->nv > 65535");
    // Steps from node0 to the grid corner where both knot lines begin, mu - 1 columns and mv - 1
    // rows back.
    NK_SNODE* nd0 = srf->node0;
    for (int i = 0; i < srf->mu - 1 && nd0; ++i)
        nd0 = nd0->uprev;
    for (int i = 0; i < srf->mv - 1 && nd0; ++i)
        nd0 = nd0->vprev;
    if (!nd0)
        return illegal(364, "ILLEGAL INPUT: !nd0");
    // A weight is stored with each point as soon as either direction is rational, and the reader
    // works out the same point length from the two marks.
    const bool rat = srf->ratu || srf->ratv;
    Fields f;
    f.u8(3);
    f.u8(srf->stype);
    f.u8(srf->mu);
    f.u8(srf->mv);
    f.u16(srf->nu);
    f.u16(srf->nv);
    f.u8(srf->ratu);
    f.u8(srf->ratv);
    f.u8(srf->formu);
    f.u8(srf->formv);
    f.u8(srf->poleu);
    f.u8(srf->polev);
    f.box(srf->box, 3);
    NK_SNODE* nd = nd0;
    // The u knots are taken along the bottom row, and the v knots below along the left column; the
    // other nodes share those cells.
    for (int i = 0; i < 2 * srf->mu + srf->nu - 1; ++i, nd = nd->unext) {
        if (!nd || !nd->u)
            return illegal(400, "ILLEGAL INPUT: !nd->u");
        f.f64(*nd->u);
    }
    nd = nd0;
    for (int i = 0; i < 2 * srf->mv + srf->nv - 1; ++i, nd = nd->vnext) {
        if (!nd || !nd->v)
            return illegal(412, "ILLEGAL INPUT: !nd->v");
        f.f64(*nd->v);
    }
    NK_SNODE* column = srf->node0;
    // Points go out column by column from node0, v fastest, the order in which the reader fills
    // them.
    for (int i = 0; i < srf->mu + srf->nu; ++i, column = column->unext) {
        nd = column;
        for (int j = 0; j < srf->mv + srf->nv; ++j, nd = nd ? nd->vnext : nullptr) {
            if (!nd || !nd->Pw)
                return illegal(427, "ILLEGAL INPUT: !nd->Pw");
            f.f64s(nd->Pw, rat ? 4 : 3);
        }
        if (!column->unext && i + 1 < srf->mu + srf->nu)
            return illegal(427, "ILLEGAL INPUT: !nd->Pw");
    }
    return write_data(TCODE_NK_SURFACE, f, {}, file);
}

// The face that a trimmed edge belongs to through its loop; null for an edge or loop that stands
// alone.
static NK_FACE* face_of(const NK_TEDGE* te)
{
    return te && te->owner ? te->owner->owner : nullptr;
}

static int write_tedge(NK_TEDGE* te, FILE* file)
{
    if (!te || !te->pedge)
        return illegal(554, "ILLEGAL INPUT: !tedge || !tedge->pedge");
    // Bit 1 says that a space curve follows the parameter curve. Bit 2 marks a twin in the same
    // face and bit 4 one in another; at most one of these two is set. The twin itself is stored in
    // the list of the face or shell.
    int flags = te->edge ? 1 : 0;
    if (te->twin)
        flags |= face_of(te->twin) == face_of(te) ? 2 : 4;
    Fields f;
    f.u8(flags);
    f.i32(te->revedge);
    f.i32(te->gcon);
    f.i32(te->mono);
    f.f64(te->e_tol);
    f.f64(te->pe_tol);
    // The parameter curve comes first, the order in which read_tedge expects them.
    std::vector<void*> nested = {te->pedge};
    if (te->edge)
        nested.push_back(te->edge);
    return write_data(TCODE_NK_TEDGE, f, nested, file);
}

// The members of a ring from first, at most MAX_RING of them; false when
// the ring does not close within that many.
template <class T>
static bool ring_members(T* first, std::vector<T*>& out)
{
    // An empty ring counts as closed. Otherwise the walk must come back to first: a ring of
    // exactly 10000 members passes and one of 10001 does not. The limit also ends the walk when
    // the links loop without meeting first. On false, out still holds the members visited.
    out.clear();
    if (!first)
        return true;
    T* p = first;
    do {
        out.push_back(p);
        p = p->next;
    } while (p && p != first && out.size() < MAX_RING);
    return p == first;
}

static int write_boundary(NK_BOUNDARY* bnd, FILE* file)
{
    if (!bnd || !bnd->te0 || !bnd->box)
        return illegal(683, "ILLEGAL INPUT: !bnd || !bnd->te0 || !bnd->box");
    std::vector<NK_TEDGE*> tes;
    if (!ring_members(bnd->te0, tes))
        return illegal(690, "ILLEGAL INPUT: te != te0");
    // The stored count lets the reader judge the ring's size before it reads a member.
    Fields f;
    f.i32(int32_t(tes.size()));
    f.i32(bnd->btype);
    f.box(bnd->box, 2);
    return write_data(TCODE_NK_BOUNDARY, f, std::vector<void*>(tes.begin(), tes.end()), file);
}

// The loops of a face and the trimmed edges of every loop, with the checks
// and report lines of the face (or shell) writer.
struct LoopLines {
    int no_bnd0, no_te0, te_ring, bnd_ring;
};

// Replaces loops but appends to tes, so a shell calling this face by face gathers its edges in
// face, loop, ring order. The twin indices count in that order.
static int face_loops(NK_FACE* face, const LoopLines& lines, std::vector<NK_BOUNDARY*>& loops,
                      std::vector<NK_TEDGE*>& tes)
{
    if (!face->bnd0)
        return illegal(lines.no_bnd0, "ILLEGAL INPUT: !bnd0");
    if (!ring_members(face->bnd0, loops)) {
        // The loop ring is reported after the edge rings it could walk.
        for (NK_BOUNDARY* b : loops)
            if (!b->te0)
                return illegal(lines.no_te0, "ILLEGAL INPUT: !te0");
        return illegal(lines.bnd_ring, "ILLEGAL INPUT: bnd != bnd0");
    }
    std::vector<NK_TEDGE*> ring;
    for (NK_BOUNDARY* b : loops) {
        if (!b->te0)
            return illegal(lines.no_te0, "ILLEGAL INPUT: !te0");
        if (!ring_members(b->te0, ring))
            return illegal(lines.te_ring, "ILLEGAL INPUT: te != te0");
        tes.insert(tes.end(), ring.begin(), ring.end());
    }
    return HR_SUCCESS;
}

// The twin list of a face (same_face) or shell: each listed edge's twin as
// its position in the list.
static int twin_indices(const std::vector<NK_TEDGE*>& tes, bool same_face, int line, Fields& f)
{
    // A face lists the edges whose twin is in the same face, a shell those whose twin is in
    // another. Marking the list in two passes lets an edge refer to a twin that comes later.
    std::vector<NK_TEDGE*> listed;
    for (NK_TEDGE* te : tes)
        if (te->twin && (face_of(te->twin) == face_of(te)) == same_face)
            listed.push_back(te);
    // With 65536 entries the highest position is 65535, the largest that two bytes hold.
    if (listed.size() > MAX_TWINS)
        return illegal(line, "ILLEGAL INPUT: twincnt > 65536");
    std::unordered_map<const NK_TEDGE*, int> position;
    for (size_t k = 0; k < listed.size(); ++k)
        position[listed[k]] = int(k);
    f.i32(int32_t(listed.size()));
    for (NK_TEDGE* te : listed) {
        // For the list a, b, c, d with a paired to c and b to d, the indices are 2, 3, 0, 1. A
        // twin outside the list, such as one in a face that is not part of this shell, refuses the
        // whole object.
        const auto it = position.find(te->twin);
        if (it == position.end())
            return illegal(line, "ILLEGAL INPUT: j >= twincnt");
        f.u16(it->second);
    }
    return HR_SUCCESS;
}

static int write_face(NK_FACE* face, FILE* file)
{
    if (!face || !face->box || !face->srf || face->srf->dim != 3)
        return illegal(782, "ILLEGAL INPUT: !face || !face->box || !face->srf || face->srf->dim "
                            "!= 3");
    std::vector<NK_BOUNDARY*> loops;
    std::vector<NK_TEDGE*> tes;
    TRY(face_loops(face, {784, 789, 798, 803}, loops, tes));
    Fields f;
    f.i32(face->flipnorm);
    f.i32(face->ftype);
    // The low bit says that the stored loops are complete. Two loops give 5, from which read_face
    // gets 5 / 2 = 2 loops and no added rectangle.
    f.i32(int32_t(2 * loops.size() + 1));
    f.box(face->box, 3);
    TRY(twin_indices(tes, true, 845, f));
    // The surface goes first, then the loops in ring order.
    std::vector<void*> nested = {face->srf};
    nested.insert(nested.end(), loops.begin(), loops.end());
    return write_data(TCODE_NK_FACE, f, nested, file);
}

static int write_shell(NK_SHELL* sh, FILE* file)
{
    if (!sh || !sh->box || !sh->face0)
        return illegal(978, "ILLEGAL INPUT: !shell || !shell->box || !shell->f");
    std::vector<NK_FACE*> faces;
    // The faces found are examined before an open ring is reported, so a bad loop is named first.
    const bool closed = ring_members(sh->face0, faces);
    std::vector<NK_BOUNDARY*> loops;
    std::vector<NK_TEDGE*> tes;
    for (NK_FACE* face : faces)
        TRY(face_loops(face, {986, 989, 998, 1003}, loops, tes));
    if (!closed)
        return illegal(1008, "ILLEGAL INPUT: face != face0");
    Fields f;
    f.i32(sh->outer);
    f.i32(int32_t(faces.size()));
    f.box(sh->box, 3);
    // Only pairs across faces are listed here; each face stores its inner pairs in its own chunk.
    TRY(twin_indices(tes, false, 1050, f));
    return write_data(TCODE_NK_SHELL, f, std::vector<void*>(faces.begin(), faces.end()), file);
}

// The chunk of one object: the hook's chunks come first and the data chunk last, because the
// reader takes the data chunk to end together with the object.
static int write_object(void* ob, uint32_t typecode, FILE* file)
{
    HR_ChunkHeader h;
    TRY(HR_BeginWriteChunk(typecode, 0, &h, file));
    if (write_hook)
        TRY(write_hook(ob, typecode, file));
    switch (typecode) {
    case TCODE_NK_SHELL: TRY(write_shell((NK_SHELL*)ob, file)); break;
    case TCODE_NK_FACE: TRY(write_face((NK_FACE*)ob, file)); break;
    case TCODE_NK_BOUNDARY: TRY(write_boundary((NK_BOUNDARY*)ob, file)); break;
    case TCODE_NK_TEDGE: TRY(write_tedge((NK_TEDGE*)ob, file)); break;
    case TCODE_NK_SURFACE: TRY(write_surface((NK_SURFACE*)ob, file)); break;
    case TCODE_NK_CURVE: TRY(write_curve((NK_CURVE*)ob, file)); break;
    // HR_WriteNKObject has already turned away unknown classes, so only a spline is left.
    default: TRY(write_spline((NK_SPLINE*)ob, file)); break;
    }
    return HR_EndWriteChunk(&h);
}

// Nesting depth of the writes under way: an outermost object is put
// together in memory, where going back to fill in a chunk's length costs
// nothing, and reaches the file in one write.
static int write_depth;

int HR_WriteNKObject(void* ob, FILE* file)
{
    if (!ob || !file)
        return illegal(1181, "ILLEGAL INPUT: !object || !fileptr");
    const uint32_t typecode = HR_GetNKTypecode(nk_ob_rec(ob));
    if (!typecode)
        return HR_ILLEGAL_INPUT;
    char* bytes = nullptr;
    size_t size = 0;
    // Nested objects find the depth above zero and write into the stream they are given. If no
    // memory stream can be opened, the object is written straight to the file.
    FILE* mem = write_depth == 0 ? open_memstream(&bytes, &size) : nullptr;
    if (!mem)
        return write_object(ob, typecode, file);
    ++write_depth;
    int rc = write_object(ob, typecode, mem);
    --write_depth;
    // Closing the stream settles bytes and size, so it must come before they are used. The file is
    // touched only when the whole object was written without failure.
    if (fclose(mem) != 0 && rc == HR_SUCCESS)
        rc = HR_UNABLE_TO_WRITE;
    if (rc == HR_SUCCESS && size > 0 && fwrite(bytes, 1, size, file) != size)
        rc = HR_UNABLE_TO_WRITE;
    // The buffer of open_memstream belongs to the caller and is freed whatever the outcome.
    free(bytes);
    return rc;
}

// ---- reading ----------------------------------------------------------------------

static int64_t bytes_left(const HR_ChunkHeader* h)
{
    // An unreadable position counts as nothing left, so the size checks that use this refuse the
    // count.
    int64_t left = 0;
    return HR_ChunkBytesLeft(h, &left) == HR_SUCCESS ? left : 0;
}

// Fields of a data chunk, read through its header (and so under its CRC).
static int rd_u8(HR_ChunkHeader* h, int* v)
{
    uint8_t b;
    TRY(HR_ReadBytes(1, &b, h));
    *v = b;
    return HR_SUCCESS;
}

// For fields where -1 is a possible value, such as the rational marks of a surface.
static int rd_s8(HR_ChunkHeader* h, int* v)
{
    uint8_t b;
    TRY(HR_ReadBytes(1, &b, h));
    *v = int8_t(b);
    return HR_SUCCESS;
}

static int rd_u16(HR_ChunkHeader* h, int* v)
{
    uint8_t b[2];
    // Low byte first, as Fields::u16 writes it.
    TRY(HR_ReadBytes(2, b, h));
    *v = b[0] | b[1] << 8;
    return HR_SUCCESS;
}

static int rd_i32(HR_ChunkHeader* h, int* v)
{
    int32_t x;
    TRY(HR_ReadInt(&x, h));
    *v = x;
    return HR_SUCCESS;
}

// n doubles, each finite.
static int rd_f64s(HR_ChunkHeader* h, double* v, int n)
{
    uint8_t b[8];
    for (int i = 0; i < n; ++i) {
        TRY(HR_ReadBytes(8, b, h));
        uint64_t u = 0;
        for (int k = 0; k < 8; ++k)
            u |= uint64_t(b[k]) << (8 * k);
        memcpy(&v[i], &u, 8);
        // Refusing NaN and infinity here lets the later knot comparisons be plain ones.
        if (!std::isfinite(v[i]))
            return HR_UNEXPECTED_VALUE;
    }
    return HR_SUCCESS;
}

static int rd_box(HR_ChunkHeader* h, NK_MMBOX* box, int dim)
{
    // The builder makes the box, so a missing one means that its allocation failed.
    if (!box || !box->min || !box->max)
        return HR_OUT_OF_MEMORY;
    TRY(rd_f64s(h, box->min, dim));
    return rd_f64s(h, box->max, dim);
}

// The knot cell for the next value along a line of nodes: the previous
// cell when the value equals it, else a new one; a decreasing value is
// refused.
static int next_cell(HR_ChunkHeader* h, NK_KNOT* prev, NK_KNOT** cell)
{
    double v;
    TRY(rd_f64s(h, &v, 1));
    if (prev && v < *prev)
        return HR_UNEXPECTED_VALUE;
    // Sharing the cell is how the nodes record a repeated knot, as it is in the objects that were
    // written. prev is a copy of the pointer, so a caller may pass the same variable for prev and
    // cell.
    if (prev && v == *prev) {
        *cell = prev;
        return HR_SUCCESS;
    }
    *cell = (NK_KNOT*)nk_mem_alloc(sizeof(NK_KNOT));
    if (!*cell)
        return HR_OUT_OF_MEMORY;
    **cell = v;
    return HR_SUCCESS;
}

// Declared early because nested objects are read through it while it in turn calls the class
// readers.
static int read_object(HR_ChunkHeader* h, int nested, void** ob);

// One nested object chunk of the expected typecode inside a data chunk;
// whatever it built is freed when it fails.
static int read_nested(HR_ChunkHeader* dh, uint32_t expected, void** ob)
{
    *ob = nullptr;
    HR_ChunkHeader c;
    int rc = HR_BeginReadInnerChunk(dh, &c);
    // The parent's fields promised this object, so the end of the chunk is a failure here and not
    // a normal stop.
    if (rc == HR_END_OF_FILE)
        return HR_UNABLE_TO_READ;
    TRY(rc);
    if (c.typecode != expected)
        return HR_UNEXPECTED_VALUE;
    // Nested mode keeps the twin marks on the edges for the face or shell above.
    rc = read_object(&c, 1, ob);
    if (rc == HR_SUCCESS && !*ob)
        rc = HR_UNEXPECTED_VALUE;
    // read_object hands the object over before it reads the check value, so a failure can still
    // come with an object to free.
    if (rc != HR_SUCCESS && *ob)
        nk_free(ob);
    return rc;
}

// Runs a class's field reader and frees what it built when it fails.
template <class T>
static int read_or_free(HR_ChunkHeader* h, void** ob, int (*fields)(HR_ChunkHeader*, T**))
{
    // The field reader stores its object in built as soon as it exists, which is why it may leave
    // through TRY halfway.
    T* built = nullptr;
    const int rc = fields(h, &built);
    if (rc != HR_SUCCESS) {
        if (built)
            nk_free((void**)&built);
        return rc;
    }
    *ob = built;
    return HR_SUCCESS;
}

static int read_spline_fields(HR_ChunkHeader* h, NK_SPLINE** out)
{
    int dim, rat, order, cv_count, form, ctype;
    TRY(rd_s8(h, &dim));
    TRY(rd_u8(h, &rat));
    TRY(rd_u8(h, &order));
    TRY(rd_u16(h, &cv_count));
    // Values above 32767 turn negative here and fail the test against order below.
    cv_count = int16_t(cv_count);
    TRY(rd_u8(h, &form));
    TRY(rd_u8(h, &ctype));
    if (dim < 1 || dim > MAX_DIM || rat > 2 || order < 2 || order > MAX_ORDER ||
        cv_count < order || form > 3)
        return HR_UNEXPECTED_VALUE;
    // The least the fields can take: clamped ends, no knot stored twice.
    const int len = dim + (rat ? 1 : 0);
    const int64_t knots_max = order + cv_count - 2;
    // Counts the box, the flag byte, the fewest knots and the points. In 3D with order 4 and 4
    // plain points that is 48 + 1 + 8 * 2 + 96 = 161 bytes. This must pass before the nodes are
    // allocated, so a large count in a short chunk costs nothing.
    const int64_t least = 16 * int64_t(dim) + (order > 2 ? 1 : 0) +
                          8 * (knots_max - 2 * (order - 2)) + 8 * int64_t(cv_count) * len;
    if (least > bytes_left(h))
        return HR_UNEXPECTED_VALUE;
    const int m = order - 1, n = cv_count - order + 1;
    // File code 1 becomes -1, 2 becomes 1 and 0 stays 0. Form 3 is accepted but kept as 0.
    NK_SPLINE* bs = nk_bld_bs_kn(dim, nullptr, nullptr, ctype, m, n, rat == 1 ? -1 : rat == 2,
                                 form == 3 ? 0 : form, 0);
    if (!bs)
        return HR_OUT_OF_MEMORY;
    *out = bs;
    TRY(rd_box(h, bs->box, dim));
    int flags = 0;
    if (order > 2)
        TRY(rd_u8(h, &flags));
    if (flags > 3)
        return HR_UNEXPECTED_VALUE;
    // Back to the first knot's node, m - 1 before node0.
    NK_NODE* nd = bs->node0;
    for (int i = 0; i < m - 1; ++i)
        nd = nd->prev;
    int count = int(knots_max);
    if (flags & 1)
        count -= order - 2;
    if (flags & 2)
        count -= order - 2;
    NK_KNOT* cell = nullptr;
    TRY(next_cell(h, nullptr, &cell));
    nd->t = cell;
    // Repeats the first knot up to node0. With order 4, 7 points and both flags, 5 values are
    // stored: the first covers 3 nodes, the other four take one each, and the loop after them
    // gives the last 2 nodes the final cell, 9 in all.
    for (int i = 0; (flags & 1) && i < order - 2; ++i) {
        nd = nd->next;
        nd->t = cell;
    }
    for (int i = 1; i < count; ++i) {
        nd = nd->next;
        TRY(next_cell(h, cell, &cell));
        nd->t = cell;
    }
    for (nd = nd->next; nd && (flags & 2); nd = nd->next)
        nd->t = cell;
    if (!(*bs->noden->t > *bs->node0->t))
        return HR_UNEXPECTED_VALUE;  // an empty domain
    // The points begin at node0; the nodes before it carry knots only.
    nd = bs->node0;
    for (int i = 0; i < cv_count; ++i, nd = nd->next)
        TRY(rd_f64s(h, nd->Pw, len));
    return HR_SUCCESS;
}

static int read_curve(HR_ChunkHeader* h, void** ob)
{
    int dim, form, nbs;
    TRY(rd_s8(h, &dim));
    TRY(rd_s8(h, &form));
    TRY(rd_u16(h, &nbs));
    // Every spline chunk takes more than its 16 bytes of chunk headers.
    if (dim < 1 || dim > MAX_DIM || form < -1 || form > 2 || nbs < 1 ||
        16 * int64_t(dim) + 16 * int64_t(nbs) > bytes_left(h))
        return HR_UNEXPECTED_VALUE;
    // From here on the curve is freed at the single exit below, so the steps set rc instead of
    // using TRY.
    NK_CURVE* crv = nk_bld_crv(dim);
    if (!crv)
        return HR_OUT_OF_MEMORY;
    crv->form = form;
    // Counts the splines actually linked, so a curve that fails halfway is consistent when it is
    // freed.
    crv->nbs = 0;
    int rc = rd_box(h, crv->box, dim);
    for (int i = 0; rc == HR_SUCCESS && i < nbs; ++i) {
        void* bs = nullptr;
        rc = read_nested(h, TCODE_NK_SPLINE, &bs);
        if (rc != HR_SUCCESS)
            break;
        NK_SPLINE* s = (NK_SPLINE*)bs;
        // This spline is not in the ring yet, so freeing the curve would not reach it.
        if (s->dim != dim) {
            nk_free(&bs);
            rc = HR_UNEXPECTED_VALUE;
            break;
        }
        if (!crv->bs0) {
            s->next = s->prev = s;
            crv->bs0 = crv->bs = s;
        } else {
            // Links the spline in before bs0, which is the end of the ring and keeps the file's
            // order. The old last member must be given its new next before bs0->prev is changed.
            s->prev = crv->bs0->prev;
            s->next = crv->bs0;
            crv->bs0->prev->next = s;
            crv->bs0->prev = s;
        }
        ++crv->nbs;
    }
    if (rc != HR_SUCCESS) {
        nk_free((void**)&crv);
        return rc;
    }
    *ob = crv;
    return HR_SUCCESS;
}

static int read_surface_fields(HR_ChunkHeader* h, NK_SURFACE** out)
{
    int dim, stype, mu, mv, nu, nv, ratu, ratv, formu, formv, poleu, polev;
    TRY(rd_s8(h, &dim));
    TRY(rd_u8(h, &stype));
    TRY(rd_u8(h, &mu));
    TRY(rd_u8(h, &mv));
    TRY(rd_u16(h, &nu));
    TRY(rd_u16(h, &nv));
    TRY(rd_s8(h, &ratu));
    TRY(rd_s8(h, &ratv));
    TRY(rd_u8(h, &formu));
    TRY(rd_u8(h, &formv));
    TRY(rd_u8(h, &poleu));
    TRY(rd_u8(h, &polev));
    // Degrees stop at 32, one below MAX_ORDER.
    if (dim != 3 || mu < 1 || mu >= MAX_ORDER || mv < 1 || mv >= MAX_ORDER || nu < 1 ||
        nv < 1 || ratu < -1 || ratu > 1 || ratv < -1 || ratv > 1 || formu > 2 || formv > 2 ||
        poleu > 3 || polev > 3)
        return HR_UNEXPECTED_VALUE;
    const int len = dim + (ratu || ratv ? 1 : 0);
    const int ucols = 2 * mu + nu - 1, vrows = 2 * mv + nv - 1;
    // Box, knots of both directions and points, in 64 bits because large span counts multiply
    // beyond int. A plain patch of degree 3 by 3 with one span each way needs 6 + 6 + 6 + 16 * 3 =
    // 66 doubles, or 528 bytes.
    const int64_t doubles =
        6 + int64_t(ucols) + vrows + int64_t(mu + nu) * int64_t(mv + nv) * len;
    if (8 * doubles > bytes_left(h))
        return HR_UNEXPECTED_VALUE;
    NK_SURFACE* srf = nk_bld_srf(dim, stype, mu, mv, nu, nv, ratu, ratv, formu, formv);
    if (!srf)
        return HR_OUT_OF_MEMORY;
    *out = srf;
    srf->poleu = poleu;
    srf->polev = polev;
    TRY(rd_box(h, srf->box, 3));
    // Both knot lines start at the grid corner, reached from node0 by mu - 1 and mv - 1 steps.
    NK_SNODE* corner = srf->node0;
    for (int i = 0; i < mu - 1; ++i)
        corner = corner->uprev;
    for (int i = 0; i < mv - 1; ++i)
        corner = corner->vprev;
    NK_KNOT* cell = nullptr;
    NK_SNODE* nd = corner;
    for (int i = 0; i < ucols; ++i, nd = nd->unext) {
        // The first knot of each direction gets no predecessor, so the v knots may start below the
        // last u knot and never share its cell.
        TRY(next_cell(h, i ? cell : nullptr, &cell));
        nd->u = cell;
    }
    nd = corner;
    for (int i = 0; i < vrows; ++i, nd = nd->vnext) {
        TRY(next_cell(h, i ? cell : nullptr, &cell));
        nd->v = cell;
    }
    // Every node takes its column's u cell and its row's v cell.
    for (NK_SNODE* row = corner; row; row = row->vnext)
        for (NK_SNODE *p = row, *top = corner; p; p = p->unext, top = top->unext) {
            p->u = top->u;
            p->v = row->v;
        }
    if (!(*srf->noden->u > *srf->node0->u) || !(*srf->noden->v > *srf->node0->v))
        return HR_UNEXPECTED_VALUE;  // an empty domain
    // Points start at node0 and run through v fastest, as write_surface stores them.
    NK_SNODE* column = srf->node0;
    for (int i = 0; i < mu + nu; ++i, column = column->unext) {
        nd = column;
        for (int j = 0; j < mv + nv; ++j, nd = nd->vnext)
            TRY(rd_f64s(h, nd->Pw, len));
    }
    return HR_SUCCESS;
}

static int read_spline(HR_ChunkHeader* h, void** ob)
{
    return read_or_free(h, ob, read_spline_fields);
}

static int read_surface(HR_ChunkHeader* h, void** ob)
{
    return read_or_free(h, ob, read_surface_fields);
}

static int read_tedge(HR_ChunkHeader* h, void** ob)
{
    int flags, revedge, gcon, mono;
    double tol[2];
    TRY(rd_u8(h, &flags));
    TRY(rd_i32(h, &revedge));
    TRY(rd_i32(h, &gcon));
    TRY(rd_i32(h, &mono));
    TRY(rd_f64s(h, tol, 2));
    // A twin is either in the same face or in another, so both bits together are refused.
    if (flags > 7 || (flags & 6) == 6)
        return HR_UNEXPECTED_VALUE;
    void* pedge = nullptr;
    void* edge = nullptr;
    TRY(read_nested(h, TCODE_NK_CURVE, &pedge));
    // The parameter curve must be 2D, and the space curve, when flagged, 3D.
    int rc = nk_dim(pedge) == 2 ? HR_SUCCESS : HR_UNEXPECTED_VALUE;
    if (rc == HR_SUCCESS && (flags & 1)) {
        rc = read_nested(h, TCODE_NK_CURVE, &edge);
        if (rc == HR_SUCCESS && nk_dim(edge) != 3)
            rc = HR_UNEXPECTED_VALUE;
    }
    NK_TEDGE* te = nullptr;
    if (rc == HR_SUCCESS) {
        te = nk_bld_te(nullptr, nullptr, nullptr, (NK_CURVE*)edge, tol[0], revedge, gcon, mono,
                       (NK_CURVE*)pedge, tol[1], nullptr);
        if (!te)
            rc = HR_OUT_OF_MEMORY;
    }
    // Without a trimmed edge the two curves still belong to this function.
    if (rc != HR_SUCCESS) {
        nk_free(&edge);
        nk_free(&pedge);
        return rc;
    }
    ((NK_CURVE*)pedge)->owner = te;
    if (edge)
        ((NK_CURVE*)edge)->owner = te;
    // spare carries the mark until resolve_twins or clear_twin_marks takes it off again.
    te->spare = (flags & 2) ? TWIN_SAME_FACE : (flags & 4) ? TWIN_OTHER_FACE : 0;
    *ob = te;
    return HR_SUCCESS;
}

// A ring count: 1 to MAX_RING, each member at least a pair of chunk headers.
static bool ring_count_ok(const HR_ChunkHeader* h, int count, int64_t fields_after)
{
    // fields_after is the size of the fixed fields still to come before the members: 32 for a
    // loop, its four box values, and 52 for a shell, six box values and the twin count.
    return count >= 1 && count <= MAX_RING && fields_after + 16 * int64_t(count) <= bytes_left(h);
}

// Reads count nested objects of one class into a ring; frees it on failure.
static int read_ring(HR_ChunkHeader* h, uint32_t typecode, int count, void** first)
{
    for (int i = 0; i < count; ++i) {
        void* ob = nullptr;
        // A member that fails has been freed by read_nested; the ones already linked are freed
        // here with the ring.
        const int rc = read_nested(h, typecode, &ob);
        if (rc != HR_SUCCESS) {
            nk_ring_free(first);
            return rc;
        }
        nk_ring_append(first, ob, nullptr);
    }
    return HR_SUCCESS;
}

// A box read as min then max corners into a box the builder made.
static void set_box(NK_MMBOX* box, const double* v, int dim)
{
    // Replaces what the builder left in the box with the stored corners.
    memcpy(box->min, v, size_t(dim) * sizeof(double));
    memcpy(box->max, v + dim, size_t(dim) * sizeof(double));
}

static int read_boundary(HR_ChunkHeader* h, void** ob)
{
    int count, btype;
    TRY(rd_i32(h, &count));
    TRY(rd_i32(h, &btype));
    if (!ring_count_ok(h, count, 32))
        return HR_UNEXPECTED_VALUE;
    double box[4];
    TRY(rd_f64s(h, box, 4));
    void* te0 = nullptr;
    TRY(read_ring(h, TCODE_NK_TEDGE, count, &te0));
    NK_BOUNDARY* bnd = nk_bld_bnd(nullptr, nullptr, nullptr, btype, (NK_TEDGE*)te0);
    // If a loop was made but has no box, it holds the edges and they go with it; if none was made,
    // the ring of edges is still on its own.
    if (!bnd || !bnd->box) {
        if (bnd)
            nk_free((void**)&bnd);
        else
            nk_ring_free(&te0);
        return HR_OUT_OF_MEMORY;
    }
    set_box(bnd->box, box, 2);
    *ob = bnd;
    return HR_SUCCESS;
}

// The twin count and indices of a face or shell: the count at most the
// largest list and within the bytes left, every index below the count.
static int read_twin_indices(HR_ChunkHeader* h, std::vector<int>& index)
{
    int count;
    TRY(rd_i32(h, &count));
    // Two bytes an index, checked before the list is sized.
    if (count < 0 || count > MAX_TWINS || 2 * int64_t(count) > bytes_left(h))
        return HR_UNEXPECTED_VALUE;
    index.resize(size_t(count));
    for (int& i : index) {
        TRY(rd_u16(h, &i));
        // resolve_twins uses each index as a subscript without another test, so it must be below
        // the count.
        if (i >= count)
            return HR_UNEXPECTED_VALUE;
    }
    return HR_SUCCESS;
}

// Pairs the edges that carry the mark, listed in walk order, by the stored
// indices; the pairs must be mutual. The marks are cleared either way.
static int resolve_twins(const std::vector<NK_TEDGE*>& tes, int mark, const std::vector<int>& index,
                         int line)
{
    // The order of tes must be the writer's walk order, since an index is only a position among
    // the marked edges.
    std::vector<NK_TEDGE*> listed;
    for (NK_TEDGE* te : tes)
        if (te->spare == mark) {
            listed.push_back(te);
            te->spare = 0;
        }
    // An empty list leaves the marked edges without a twin and is not a failure.
    if (index.empty())
        return HR_SUCCESS;
    if (listed.size() != index.size())
        return illegal(line, "ILLEGAL INPUT: i != twincnt");
    // All indices are tested before a link is set. 2, 3, 0, 1 passes; 1, 2, 0 fails at the first
    // entry, because entry 1 leads to 2 and not back to 0. An edge paired with itself fails as
    // well.
    for (size_t k = 0; k < index.size(); ++k)
        if (index[k] == int(k) || index[size_t(index[k])] != int(k))
            return HR_UNEXPECTED_VALUE;
    for (size_t k = 0; k < index.size(); ++k)
        listed[k]->twin = listed[size_t(index[k])];
    return HR_SUCCESS;
}

// Walks loops and then their edges, the same order as face_loops when writing, so that the stored
// twin positions fit.
static std::vector<NK_TEDGE*> loop_ring_tedges(NK_BOUNDARY* bnd0)
{
    std::vector<NK_TEDGE*> out, ring;
    std::vector<NK_BOUNDARY*> loops;
    if (bnd0)
        ring_members(bnd0, loops);
    for (NK_BOUNDARY* b : loops)
        if (b->te0) {
            ring_members(b->te0, ring);
            out.insert(out.end(), ring.begin(), ring.end());
        }
    return out;
}

static int read_face(HR_ChunkHeader* h, void** ob)
{
    int flipnorm, ftype, word;
    double box[6];
    std::vector<int> twins;
    TRY(rd_i32(h, &flipnorm));
    TRY(rd_i32(h, &ftype));
    TRY(rd_i32(h, &word));
    // Word 5 means two stored loops; word 4 means two stored loops and the rectangle loop besides.
    // Word 1 would leave the face without a loop.
    const int loops = word / 2;
    // An even word adds the rectangle loop; a face needs one loop at least.
    if (word < 1 || loops > MAX_RING || (loops == 0 && word % 2))
        return HR_UNEXPECTED_VALUE;
    TRY(rd_f64s(h, box, 6));
    TRY(read_twin_indices(h, twins));
    // The one extra is the surface chunk, which comes before the loops.
    if (16 * int64_t(loops + 1) > bytes_left(h))
        return HR_UNEXPECTED_VALUE;
    void* srf = nullptr;
    TRY(read_nested(h, TCODE_NK_SURFACE, &srf));
    void* bnd0 = nullptr;
    int rc = HR_SUCCESS;
    if (word % 2 == 0) {
        bnd0 = nk_bld_bnd_srf((NK_SURFACE*)srf, 1);
        if (!bnd0)
            rc = HR_OUT_OF_MEMORY;
    }
    if (rc == HR_SUCCESS && loops > 0) {
        void* stored = nullptr;
        rc = read_ring(h, TCODE_NK_BOUNDARY, loops, &stored);
        if (rc == HR_SUCCESS) {
            // The stored loops follow the rectangle loop in the ring.
            std::vector<NK_BOUNDARY*> members;
            // The members are gathered before any link is changed. Each is then made a ring of its
            // own, the state in which nk_ring_append can take it.
            ring_members((NK_BOUNDARY*)stored, members);
            for (NK_BOUNDARY* b : members) {
                b->next = b->prev = b;
                nk_ring_append(&bnd0, b, nullptr);
            }
        }
    }
    // Pairs only the twins inside this face; marks for other faces stay on for read_shell.
    if (rc == HR_SUCCESS)
        rc = resolve_twins(loop_ring_tedges((NK_BOUNDARY*)bnd0), TWIN_SAME_FACE, twins, 945);
    NK_FACE* face = nullptr;
    if (rc == HR_SUCCESS) {
        face = nk_bld_face(nullptr, nullptr, nullptr, (NK_SURFACE*)srf, flipnorm, ftype,
                           (NK_BOUNDARY*)bnd0);
        if (!face || !face->box)
            rc = HR_OUT_OF_MEMORY;
    }
    // A face that was built owns its surface and loops and is freed whole; until then the two are
    // freed separately.
    if (rc != HR_SUCCESS) {
        if (face) {
            nk_free((void**)&face);
        } else {
            nk_ring_free(&bnd0);
            nk_free(&srf);
        }
        return rc;
    }
    // Done last, so the stored box replaces the one the builder gave the face.
    set_box(face->box, box, 3);
    *ob = face;
    return HR_SUCCESS;
}

static int read_shell(HR_ChunkHeader* h, void** ob)
{
    int outer, count;
    double box[6];
    std::vector<int> twins;
    TRY(rd_i32(h, &outer));
    TRY(rd_i32(h, &count));
    if (!ring_count_ok(h, count, 52))
        return HR_UNEXPECTED_VALUE;
    TRY(rd_f64s(h, box, 6));
    TRY(read_twin_indices(h, twins));
    void* face0 = nullptr;
    TRY(read_ring(h, TCODE_NK_FACE, count, &face0));
    // The edges of the faces in ring order, the same list that write_shell counted its indices in.
    std::vector<NK_TEDGE*> tes;
    std::vector<NK_FACE*> faces;
    ring_members((NK_FACE*)face0, faces);
    for (NK_FACE* f : faces) {
        std::vector<NK_TEDGE*> t = loop_ring_tedges(f->bnd0);
        tes.insert(tes.end(), t.begin(), t.end());
    }
    // By now the faces have settled their inner pairs, so only the marks for twins in another face
    // are left.
    int rc = resolve_twins(tes, TWIN_OTHER_FACE, twins, 1141);
    NK_SHELL* sh = nullptr;
    if (rc == HR_SUCCESS) {
        sh = nk_bld_sh(nullptr, nullptr, nullptr, outer, (NK_FACE*)face0);
        if (!sh || !sh->box)
            rc = HR_OUT_OF_MEMORY;
    }
    // A shell that was built takes its faces with it; otherwise the ring of faces is freed by
    // itself.
    if (rc != HR_SUCCESS) {
        if (sh)
            nk_free((void**)&sh);
        else
            nk_ring_free(&face0);
        return rc;
    }
    set_box(sh->box, box, 3);
    *ob = sh;
    return HR_SUCCESS;
}

// Without a read hook: the application's chunks are passed over up to the
// data chunk's typecode and length.
static int skip_to_data(HR_ChunkHeader* h, uint32_t data_typecode)
{
    for (;;) {
        HR_ChunkHeader c;
        // Reading the header moves the file on, so on success the position is at the first field
        // of the data chunk, where read_object goes on.
        const int rc = HR_BeginReadInnerChunk(h, &c);
        if (rc == HR_END_OF_FILE)
            return HR_UNEXPECTED_VALUE;  // no data chunk
        TRY(rc);
        if (c.typecode == data_typecode)
            return HR_SUCCESS;
        // A short chunk has no body to pass over.
        if (!(c.typecode & TCODE_SHORT) && c.length > 0)
            TRY(HR_SkipBytes(c.length, &c));
    }
}

// Clears the twin marks left on the trimmed edges of an object read on its
// own (a loop or trimmed edge whose twin was in no list read with it).
static void clear_twin_marks(void* ob)
{
    // The marks sit in spare, a field of the kernel's own edge, so none may stay once the object
    // is handed to the application.
    std::vector<NK_TEDGE*> tes;
    switch (nk_ob_rec(ob)) {
    case NK_TEDGE_ID: tes.push_back((NK_TEDGE*)ob); break;
    case NK_BOUNDARY_ID: ring_members(((NK_BOUNDARY*)ob)->te0, tes); break;
    case NK_FACE_ID: tes = loop_ring_tedges(((NK_FACE*)ob)->bnd0); break;
    case NK_SHELL_ID: {
        std::vector<NK_FACE*> faces;
        ring_members(((NK_SHELL*)ob)->face0, faces);
        for (NK_FACE* f : faces)
            for (NK_TEDGE* te : loop_ring_tedges(f->bnd0))
                te->spare = 0;
        break;
    }
    default: break;
    }
    for (NK_TEDGE* te : tes)
        te->spare = 0;
}

// Reads the body of one object whose header has been read already. The object goes into *ob before
// the check value and the last hook, so a failure after that point still leaves it there, and
// read_nested relies on this to free it.
static int read_object(HR_ChunkHeader* h, int nested, void** ob)
{
    const uint32_t typecode = h->typecode;
    if (!HR_GetNKTypecode(int(typecode - TCODE_NK_SHELL) >= 0 ? 0 : 0) && false)
        return HR_SUCCESS;
    int (*reader)(HR_ChunkHeader*, void**) = nullptr;
    switch (typecode) {
    case TCODE_NK_SHELL: reader = read_shell; break;
    case TCODE_NK_FACE: reader = read_face; break;
    case TCODE_NK_BOUNDARY: reader = read_boundary; break;
    case TCODE_NK_TEDGE: reader = read_tedge; break;
    case TCODE_NK_SURFACE: reader = read_surface; break;
    case TCODE_NK_CURVE: reader = read_curve; break;
    case TCODE_NK_SPLINE: reader = read_spline; break;
    // Any other typecode is passed over with success and no object; read_nested treats that
    // missing object as a failure.
    default: return HR_SkipBytes(h->length, h);
    }
    const uint32_t data_typecode = typecode + TCODE_NK_DATA;
    Header* appdata = nullptr;
    // The hook takes the place of skip_to_data and must do the same work: consume the
    // application's chunks and the header of the data chunk. What it puts in appdata goes on to
    // the last hook.
    if (read_hook)
        TRY(read_hook(typecode, data_typecode, nested, &appdata, h->file));
    else
        TRY(skip_to_data(h, data_typecode));
    // The data chunk ends with the object chunk: the hook must have left
    // the file inside it.
    int64_t left = 0;
    TRY(HR_ChunkBytesLeft(h, &left));
    // The two bytes are the check value, the least a data chunk can end with.
    if (left < 2)
        return HR_UNEXPECTED_VALUE;
    // The data chunk's header was consumed above, so its record is put together by hand and given
    // the object's own end. The check value starts here, at the first field, where the writer
    // started it.
    HR_ChunkHeader dh = {};
    dh.typecode = data_typecode;
    dh.file = h->file;
    dh.data_end = h->data_end;
    TRY(HR_BeginChunkCRC(&dh));
    void* built = nullptr;
    // A class reader frees its own parts on failure, so nothing is left to release here.
    TRY(reader(&dh, &built));
    *ob = built;
    TRY(HR_ReadChunkCRC(&dh));
    // Anything after the check value belongs to no field.
    TRY(HR_ChunkBytesLeft(h, &left));
    if (left > 0)
        return HR_UNEXPECTED_VALUE;
    // For a nested object the marks must stay, because the face or shell being read still has to
    // pair its edges.
    if (!nested)
        clear_twin_marks(built);
    // The last hook sees the finished object, and its result becomes the result of the read.
    return after_read_hook ? after_read_hook(built, nested, appdata) : HR_SUCCESS;
}

int HR_ReadNKObject(HR_ChunkHeader* h, int nested, void** ob)
{
    // Emptied before the other checks, so a refused header also leaves no object behind.
    if (ob)
        *ob = nullptr;
    if (!h || !h->file || !ob)
        return illegal(1264, "ILLEGAL INPUT: !objectheader || !objectheader->file");
    // Turns away other categories, short chunks, which have no body, and lengths too small for an
    // object before anything is read.
    if (TYPECODE_CATEGORY(h->typecode) != TCODE_NK || (h->typecode & TCODE_SHORT) ||
        h->length < 10)
        return illegal(1265, "ILLEGAL INPUT: TYPECODE_CATEGORY(objectheader->typecode) != "
                             "TCODE_NK || objectheader->length < 10");
    return read_object(h, nested, ob);
}
