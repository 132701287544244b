// IGESR_solid.cpp: the IGES type readers of constructive solid primitives
// (150-168), solid assemblies and manifold solids (184, 186), subfigures,
// colours and associativities (308, 314, 402, 408) and the B-rep topology
// entities (502 vertex list, 504 edge list, 508 loop, 510 face, 514 shell).
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/hr/igesr_local.h"

// Turns the parameter records of IGES solids, structure entities and B-rep topology into
// HR_IGESEntity records, with one reader per entity type that igesr_solid_reader hands out by type
// number. A reader takes its parameters in file order, checks them, allocates with MallocEntity
// once the sizes are known and fills the record. A negative code ends the reading, and after the
// allocation such an exit goes through igesr_fail. Other entities are named by DE number and
// checked by directory type; the loop reader alone also loads the lists it names. The readers
// share the file's read position, so the order of the igesr_ calls must match the order of the
// parameters.
static const char* const hr_source = "IGESR";

// The type of the entry a valid DE pointer names.
static int TypeOf(HR_IGESRFile* f, int de, int* form = nullptr)
{
    // The entry is dereferenced at once, so callers pass numbers that igesr_pointer has accepted.
    const HR_IGESDirEntry* d = igesr_entry(f, de);
    if (form)
        *form = d->form;
    return d->type;
}

// Types accepted as the geometry of an edge (504) and as the parameter curves of a loop (508). For
// 106 the form decides: 11, 12 and 63 are the forms igesr_read_106 turns into a polyline curve,
// while its forms 1 to 3 stay bare points without a curve.
static bool IsEdgeCurve(HR_IGESRFile* f, int de)
{
    int form = 0;
    switch (TypeOf(f, de, &form)) {
    case 100: case 102: case 104: case 110: case 112: case 126: case 130: return true;
    case 106: return form == 11 || form == 12 || form == 63;
    default: return false;
    }
}

// Types accepted as the surface of a face (510). A 118 passes in form 1 alone; in any other form
// it makes ReadEntity510 return HR_UNEXPECTED_VALUE.
static bool IsFaceSurface(HR_IGESRFile* f, int de)
{
    int form = 0;
    switch (TypeOf(f, de, &form)) {
    case 114: case 120: case 122: case 128: case 140: case 190: case 192: case 194: case 196:
    case 198:
        return true;
    case 118: return form == 1;
    default: return false;
    }
}

// ---- primitives -------------------------------------------------------------------

static double Dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The product is formed in locals before c is written, so c may be the same array as a or b.
static void Cross3(const double* a, const double* b, double* c)
{
    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2],
                 z = a[0] * b[1] - a[1] * b[0];
    c[0] = x;
    c[1] = y;
    c[2] = z;
}

// The optional corner, x axis and z axis of 150, 152 and 168 (defaults the
// origin, x and z) and the unit frame x, y = z x x, z.
static int ReadFrame(HR_IGESRFile* f, double* P, double* x, double* y, double* z)
{
    // Values 0 to 2 are the corner, 3 to 5 the x axis and 6 to 8 the z axis.
    double v[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int rc = igesr_opt_doubles(f, 9, v);
    if (rc < 0)
        return rc;
    std::memcpy(P, v, sizeof(double) * 3);
    if (HR_UnitVector(3, v + 3, x) != 0 || HR_UnitVector(3, v + 6, z) != 0)
        return HR_UNEXPECTED_VALUE;
    // y is perpendicular to x and z, but x itself is not made perpendicular to z. Unit axes that
    // are not at right angles give a product shorter than 1, so y is normalised as well; parallel
    // ones give a zero vector.
    Cross3(z, x, y);
    return HR_UnitVector(3, y, y) == 0 ? HR_SUCCESS : HR_UNEXPECTED_VALUE;
}

// The eight corners: P, P + X, P + Y + T, P + Y, then the same four plus
// Z (T is X for a block and the top edge's run along x for a wedge).
static void SetCorners(const double* P0, const double* X, const double* Y, const double* Z0,
                       const double* T, HR_Block* b)
{
    // Working copies, because the flip below changes the corner and the Z edge.
    double P[3], Z[3], XY[3];
    std::memcpy(P, P0, sizeof P);
    std::memcpy(Z, Z0, sizeof Z);
    Cross3(X, Y, XY);
    // A left-handed frame is turned right-handed through the far face: the
    // same solid, positive orientation.
    if (Dot3(XY, Z) < 0.0) {
        // Example: P = (0,0,0), X = (1,0,0), Y = (0,1,0), Z = (0,0,-2) gives a product of -2. P
        // becomes (0,0,-2) and Z becomes (0,0,2), so the box still spans z from -2 to 0. P has to
        // take Z before Z is negated.
        for (int i = 0; i < 3; i++) {
            P[i] += Z[i];
            Z[i] = -Z[i];
        }
    }
    // For a wedge with T = 0 corner 2 falls on corner 3, and so 6 on 7: the record keeps its eight
    // corners with one side shrunk to an edge.
    for (int i = 0; i < 3; i++) {
        b->corner[0][i] = P[i];
        b->corner[1][i] = P[i] + X[i];
        b->corner[2][i] = P[i] + Y[i] + T[i];
        b->corner[3][i] = P[i] + Y[i];
    }
    for (int k = 0; k < 4; k++)
        for (int i = 0; i < 3; i++)
            b->corner[4 + k][i] = b->corner[k][i] + Z[i];
    // The placement is already worked into the corners, so the transform adds nothing.
    HR_SetIdentityXform(b->xform);
}

// Reads three lengths, for a wedge also the length of the top edge, then the optional frame. A
// negative length runs against its axis, and SetCorners puts the handedness right. The record is
// allocated after the last check, so the early returns have nothing to release.
static int ReadBlockOrWedge(HR_IGESRFile* f, HR_IGESDirEntry* pDE, bool wedge)
{
    double L[4] = {0, 0, 0, 0};
    int rc = igesr_doubles(f, wedge ? 4 : 3, L);
    if (rc < 0)
        return rc;
    double P[3], x[3], y[3], z[3];
    if ((rc = ReadFrame(f, P, x, y, z)) < 0)
        return rc;
    // A zero length would leave a flat solid. The top edge of a wedge must be 0 or have the sign
    // of the x length: lengths -4, 2, 3 with -1 pass, since -1 * -4 = 4, while 4, 2, 3 with -1
    // fail.
    if (L[0] == 0.0 || L[1] == 0.0 || L[2] == 0.0 || (wedge && L[3] * L[0] < 0.0))
        return HR_UNEXPECTED_VALUE;
    double ltx = L[3];
    // Turning x round and negating both lengths leaves the solid where it is: -4 and -1 along x
    // are 4 and 1 along -x. Without this step the ltx > 0 test below would take a valid negative
    // run for none.
    if (wedge && L[0] < 0.0) {
        for (double& c : x)
            c = -c;
        L[0] = -L[0];
        ltx = -ltx;
    }
    double X[3], Y[3], Z[3], T[3];
    for (int i = 0; i < 3; i++) {
        X[i] = L[0] * x[i];
        Y[i] = L[1] * y[i];
        Z[i] = L[2] * z[i];
        T[i] = !wedge ? X[i] : ltx > 0.0 ? ltx * x[i] : 0.0;
    }
    HR_IGESEntity* e = MallocEntity(pDE, 0, nullptr);
    if (!e)
        return HR_OUT_OF_MEMORY;
    SetCorners(P, X, Y, Z, T, &e->block);
    return HR_SUCCESS;
}

static int ReadEntity150(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    return ReadBlockOrWedge(f, pDE, false);
}

static int ReadEntity152(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    return ReadBlockOrWedge(f, pDE, true);
}

// Translation to the centre times the rotation taking z to the unit axis.
static int AxisPlacement(const double* centre, const double* axis, HR_Xform xform)
{
    double a[3];
    if (HR_UnitVector(3, axis, a) != 0)
        return HR_UNEXPECTED_VALUE;
    const double zaxis[3] = {0, 0, 1};
    HR_SetIdentityXform(xform);
    double cross[3];
    Cross3(zaxis, a, cross);
    // The cross product is zero for an axis along z as well as for one against it, so the sign of
    // a[2] decides. Axis (0,0,-3) gives a = (0,0,-1) and comes here; (0,0,3) goes to the rotation
    // routine.
    if (Dot3(cross, cross) == 0.0 && a[2] < 0.0) {
        // Opposite to z: a half turn about x (the rotation routine gives
        // the identity for opposite vectors).
        xform[5] = -1.0;
        // Entries 5 and 10 are the y and z places on the diagonal of the row-ordered matrix, so
        // the diagonal becomes 1, -1, -1, 1. That is a proper rotation, whereas negating z alone
        // would mirror the solid.
        xform[10] = -1.0;
    } else {
        HR_GetVectorRotationXform(zaxis, a, xform);
    }
    // The centre goes into entries 3, 7 and 11, the last column. Writing it after the rotation
    // keeps it, whatever the rotation routine puts there.
    for (int r = 0; r < 3; r++)
        xform[4 * r + 3] = centre[r];
    return HR_SUCCESS;
}

// The optional centre (origin) and axis (z) of 154, 156, 160.
static int ReadCentreAxis(HR_IGESRFile* f, double* v)
{
    const double defaults[6] = {0, 0, 0, 0, 0, 1};
    // v needs room for six doubles: the centre in 0 to 2 and the axis in 3 to 5. The axis is
    // returned as read; AxisPlacement normalises it and turns down one without a direction.
    std::memcpy(v, defaults, sizeof defaults);
    return igesr_opt_doubles(f, 6, v);
}

// Both solids become an HR_Frustrum with radius r1 at end 0 and r at end 1. A cylinder is the case
// r = r1. The second radius of a cone may be left out and stays 0, which makes the cone pointed.
static int ReadCylinderOrCone(HR_IGESRFile* f, HR_IGESDirEntry* pDE, bool cone)
{
    double h = 0, r1 = 0, r = 0, ca[6];
    int rc = igesr_double(f, &h);
    if (rc == 0)
        rc = igesr_double(f, &r1);
    if (rc == 0 && cone)
        rc = igesr_opt_double(f, &r);
    // The optional radius may come back with a positive code that is no error, hence >= 0 here.
    // ReadCentreAxis has to run in that case too, because it puts the defaults into ca, which
    // would otherwise be uninitialised.
    if (rc >= 0)
        rc = ReadCentreAxis(f, ca);
    if (rc < 0)
        return rc;
    if (!cone)
        r = r1;
    // The tests are written as negations so that a NaN is refused as well. r may be 0, the apex of
    // a cone.
    if (!(h > 0.0) || !(r1 > 0.0) || !(r >= 0.0))
        return HR_UNEXPECTED_VALUE;
    HR_IGESEntity* e = MallocEntity(pDE, 0, nullptr);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_Frustrum* c = &e->frustrum;
    // The matrix is written straight into the record, so the axis is checked after the allocation
    // and a bad one has to leave through igesr_fail.
    if ((rc = AxisPlacement(ca, ca + 3, c->xform)) < 0)
        return igesr_fail(pDE, rc);
    c->height = h;
    // Equal rx and ry make both ends circular.
    c->rx[0] = c->ry[0] = r1;
    c->rx[1] = c->ry[1] = r;
    return HR_SUCCESS;
}

static int ReadEntity154(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    return ReadCylinderOrCone(f, pDE, false);
}

static int ReadEntity156(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    return ReadCylinderOrCone(f, pDE, true);
}

static int ReadEntity158(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    double r = 0, c[3] = {0, 0, 0};
    int rc = igesr_double(f, &r);
    if (rc == 0)
        rc = igesr_opt_doubles(f, 3, c);
    if (rc < 0)
        return rc;
    if (!(r > 0.0))
        return HR_UNEXPECTED_VALUE;
    HR_IGESEntity* e = MallocEntity(pDE, 0, nullptr);
    if (!e)
        return HR_OUT_OF_MEMORY;
    // The matrix carries the centre alone and the radius is kept apart. In 168 it is the other way
    // round: the matrix holds the sizes and the radius is 1.
    HR_GetTranslationXform(c, e->sphere.xform);
    e->sphere.radius = r;
    return HR_SUCCESS;
}

static int ReadEntity160(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    double r1 = 0, r2 = 0, ca[6];
    int rc = igesr_double(f, &r1);
    if (rc == 0)
        rc = igesr_double(f, &r2);
    if (rc == 0)
        rc = ReadCentreAxis(f, ca);
    if (rc < 0)
        return rc;
    // The tube radius must be nonzero and smaller than the ring radius in absolute value, and the
    // signs are dropped further down. So -5 and 2 are stored as 5 and 2, while 2 and 5 are
    // refused, and a NaN fails the first test.
    if (!(std::fabs(r2) < std::fabs(r1)) || r2 == 0.0)
        return HR_UNEXPECTED_VALUE;
    HR_IGESEntity* e = MallocEntity(pDE, 0, nullptr);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_Torus* t = &e->torus;
    if ((rc = AxisPlacement(ca, ca + 3, t->xform)) < 0)
        return igesr_fail(pDE, rc);
    t->maj_radius = std::fabs(r1);
    t->min_radius = std::fabs(r2);
    return HR_SUCCESS;
}

// An ellipsoid is stored as a unit sphere under a scaling matrix, so it needs no record type of
// its own.
static int ReadEntity168(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    double L[3];
    int rc = igesr_doubles(f, 3, L);
    if (rc < 0)
        return rc;
    double P[3], x[3], y[3], z[3];
    if ((rc = ReadFrame(f, P, x, y, z)) < 0)
        return rc;
    // Unlike the signed lengths of a block, the three semi-axes must be positive; a NaN fails too.
    if (!(L[0] > 0.0) || !(L[1] > 0.0) || !(L[2] > 0.0))
        return HR_UNEXPECTED_VALUE;
    HR_IGESEntity* e = MallocEntity(pDE, 0, nullptr);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_Sphere* s = &e->sphere;
    HR_SetIdentityXform(s->xform);
    // Columns 0 to 2 are the axes times their lengths and column 3 is the centre, so the sphere
    // point (1,0,0) goes to P + L[0] * x. Lengths 2, 3, 4 in the default frame give the diagonal
    // 2, 3, 4, 1.
    for (int r = 0; r < 3; r++) {
        s->xform[4 * r + 0] = L[0] * x[r];
        s->xform[4 * r + 1] = L[1] * y[r];
        s->xform[4 * r + 2] = L[2] * z[r];
        s->xform[4 * r + 3] = P[r];
    }
    s->radius = 1.0;
    return HR_SUCCESS;
}

// ---- structure ---------------------------------------------------------------------

// Reads n pointers, each valid and, when `type` is not 0, naming an entry
// of that type.
static int TypedPointers(HR_IGESRFile* f, int n, int type, int32_t* out)
{
    // On an error out is left partly filled, and the callers then give up the record through
    // igesr_fail.
    for (int i = 0; i < n; i++) {
        int v = 0;
        const int rc = igesr_pointer(f, &v);
        if (rc < 0)
            return rc;
        // The directory entry is compared, not the entity's own parameters, so a pointer that
        // passes may still name an entity that fails to read.
        if (type && TypeOf(f, v) != type)
            return HR_UNEXPECTED_VALUE;
        out[i] = v;
    }
    return HR_SUCCESS;
}

static int ReadEntity184(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 0)
        return HR_NOT_SUPPORTED;
    int n = 0;
    int rc = igesr_count(f, 1, 1, &n);
    if (rc < 0)
        return rc;
    void* extra = nullptr;
    // One block holds two arrays of n: first the item pointers, then the transform pointers. For n
    // = 3 the items are numbers 0 to 2 and the transforms 3 to 5.
    HR_IGESEntity* e = MallocEntity(pDE, 2 * sizeof(int32_t) * (size_t)n, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_IGESSolids* s = &e->solids;
    s->count = n;
    s->items = static_cast<int32_t*>(extra);
    s->flags = s->items + n;
    if ((rc = TypedPointers(f, n, 0, s->items)) < 0)
        return igesr_fail(pDE, rc);
    // In this entity flags holds transform pointers, with 0 for none, and not orientations as in
    // 186 and 514. When the parameters end early the loop stops and the remaining flags are not
    // written, so this counts on MallocEntity handing out zeroed memory.
    for (int i = 0; i < n; i++) {
        int t = 0;
        if ((rc = igesr_opt_int(f, &t)) < 0)
            return igesr_fail(pDE, rc);
        if (rc == 1)
            break;
        if (t != 0 && HR_IGESR_IsBadDEPointer(f, t))
            return igesr_fail(pDE, HR_UNEXPECTED_VALUE);
        s->flags[i] = t;
    }
    return HR_SUCCESS;
}

// A count of (pointer, orientation flag) pairs after `first` of them read
// already (186: the shell; 514: none). Flags store 1 where OF is 0.
static int ReadOrientedList(HR_IGESRFile* f, HR_IGESDirEntry* pDE, int n, int first_ptr,
                            int first_of, int type)
{
    // The first entry counts as one of the list: a 186 with two void shells gives a total of 3,
    // with the outer shell at index 0.
    const int total = n + (first_ptr ? 1 : 0);
    void* extra = nullptr;
    HR_IGESEntity* e = MallocEntity(pDE, 2 * sizeof(int32_t) * (size_t)total, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_IGESSolids* s = &e->solids;
    s->count = total;
    s->items = static_cast<int32_t*>(extra);
    s->flags = s->items + total;
    int k = 0;
    if (first_ptr) {
        s->items[0] = first_ptr;
        s->flags[0] = first_of == 0;
        k = 1;
    }
    // k is the place in the record and runs one ahead of i when the first entry is already there.
    for (int i = 0; i < n; i++, k++) {
        int of = 0;
        // Pointers and flags alternate in the file, so the pointers are fetched one at a time and
        // not in one run as in 184.
        int rc = TypedPointers(f, 1, type, &s->items[k]);
        if (rc == 0)
            rc = igesr_int(f, &of);
        if (rc < 0)
            return igesr_fail(pDE, rc);
        s->flags[k] = of == 0;
    }
    return HR_SUCCESS;
}

static int ReadEntity186(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int shell = 0, sof = 0, n = 0;
    int rc = igesr_pointer(f, &shell);
    if (rc == 0)
        rc = igesr_int(f, &sof);
    // The list of void shells may be empty, but the outer shell before it must be there.
    if (rc == 0)
        rc = igesr_count(f, 0, 2, &n);
    if (rc < 0)
        return rc;
    // Type 0 means that the shells are checked to be valid pointers, not to be 514 entries.
    return ReadOrientedList(f, pDE, n, shell, sof, 0);
}

// The reported line is the one in this helper whichever reader calls it, so each text names its
// reader.
static void Warn(const char* text)
{
    HR_ReportWarning(hr_source, __LINE__, text);
}

static int ReadEntity514(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    // A wrong status flag or a transform is reported but does not stop the reading; the list is
    // stored the same way and the transform is not applied here.
    if (HR_IGESSubordinate(pDE) != 1)
        Warn("ReadEntity514: Shell is not flagged as physically subordinate. Continuing.");
    if (pDE->transform != 0)
        Warn("ReadEntity514: Shell has nonzero transformation. Continuing.");
    int n = 0;
    const int rc = igesr_count(f, 1, 2, &n);
    if (rc < 0)
        return rc;
    // No entry was read ahead, and each face must be a 510.
    return ReadOrientedList(f, pDE, n, 0, 0, 510);
}

// An optional Hollerith name of at most 255 characters kept in the record
// (null when empty): its length is known before the record is allocated.
static int ReadName(HR_IGESRFile* f, char* name, int* length, bool longer_fails)
{
    // name must have 256 bytes. The length can come back larger than the buffer holds: a
    // 300-character name is an error for 308, while 314 goes on with its first 255 characters.
    const int rc = igesr_string(f, 256, name, length);
    if (rc < 0)
        return rc;
    if (longer_fails && *length > 255)
        return HR_UNEXPECTED_VALUE;
    if (*length > 255)
        *length = 255;
    // The code is passed on, not replaced by HR_SUCCESS, because ReadEntity308 has to notice a 1:
    // its count and pointers must still follow the name.
    return rc;
}

static int ReadEntity308(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int depth = 0, n = 0, length = 0;
    char name[256];
    int rc = igesr_int(f, &depth);
    if (rc == 0)
        rc = ReadName(f, name, &length, true);
    if (rc == 0)
        rc = igesr_count(f, 1, 1, &n);
    if (rc < 0)
        return rc;
    if (rc == 1)
        return HR_UNEXPECTED_VALUE;
    void* extra = nullptr;
    // The pointers come first and the name behind them, since characters need no alignment. Three
    // pointers and a name of four letters take 12 + 5 = 17 bytes; an empty name takes none and
    // s->name is not set.
    HR_IGESEntity* e =
        MallocEntity(pDE, sizeof(int32_t) * (size_t)n + (size_t)(length ? length + 1 : 0), &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_IGES308* s = &e->e308;
    s->depth = depth;
    s->count = n;
    s->de = static_cast<int32_t*>(extra);
    if (length) {
        s->name = reinterpret_cast<char*>(s->de + n);
        std::memcpy(s->name, name, (size_t)length + 1);
    }
    // These are read as plain integers without a look at the directory, so a user of s->de cannot
    // count on each one naming an entry.
    for (int i = 0; i < n; i++) {
        int v = 0;
        if ((rc = igesr_int(f, &v)) < 0)
            return igesr_fail(pDE, rc);
        s->de[i] = v;
    }
    return HR_SUCCESS;
}

static int ReadEntity314(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 0)
        return HR_NOT_SUPPORTED;
    double cc[3];
    int length = 0;
    char name[256];
    int rc = igesr_doubles(f, 3, cc);
    if (rc == 0)
        rc = ReadName(f, name, &length, false);
    if (rc < 0)
        return rc;
    void* extra = nullptr;
    HR_IGESEntity* e = MallocEntity(pDE, (size_t)(length ? length + 1 : 0), &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_IGES314* c = &e->e314;
    // The file gives percentages: 50 becomes 0.5. Values outside 0 to 100 are kept without
    // clamping.
    for (int i = 0; i < 3; i++)
        c->rgb[i] = (float)(cc[i] * 0.01);
    if (length) {
        c->name = static_cast<char*>(extra);
        // The terminator is written separately, so a name cut to 255 characters ends correctly
        // whatever the buffer holds after it.
        std::memcpy(c->name, name, (size_t)length);
        c->name[length] = 0;
    }
    return HR_SUCCESS;
}

static int ReadEntity408(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int de = 0;
    // Translation in 0 to 2, scale in 3 with default 1. A scale of 0 is refused below, as it would
    // shrink the subfigure to a point.
    double v[4] = {0, 0, 0, 1};
    int rc = igesr_pointer(f, &de);
    if (rc == 0)
        rc = igesr_opt_doubles(f, 4, v);
    if (rc < 0)
        return rc;
    if (v[3] == 0.0 || TypeOf(f, de) != 308)
        return HR_UNEXPECTED_VALUE;
    HR_IGESEntity* e = MallocEntity(pDE, 0, nullptr);
    if (!e)
        return HR_OUT_OF_MEMORY;
    e->e408.subfigure = de;
    e->e408.scale = v[3];
    std::memcpy(e->e408.translation, v, sizeof e->e408.translation);
    return HR_SUCCESS;
}

// ---- B-rep topology -----------------------------------------------------------------

static int ReadEntity502(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 1)
        return HR_NOT_SUPPORTED;
    if (HR_IGESSubordinate(pDE) != 1)
        Warn("ReadEntity502: Vertex list is not flagged as physically subordinate. Continuing.");
    if (pDE->transform != 0)
        Warn("ReadEntity502: Vertex list has nonzero transformation. Continuing.");
    int n = 0;
    int rc = igesr_count(f, 1, 3, &n);
    if (rc < 0)
        return rc;
    void* extra = nullptr;
    // The points lie flat, three doubles each. Vertex numbers start at 1, so vertex 2 is at points
    // + 3, which is how ReadEntity508 finds it.
    HR_IGESEntity* e = MallocEntity(pDE, sizeof(double) * 3 * (size_t)n, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    e->e502.count = n;
    e->e502.points = static_cast<double*>(extra);
    if ((rc = igesr_doubles(f, 3 * n, e->e502.points)) < 0)
        return igesr_fail(pDE, rc);
    return HR_SUCCESS;
}

static int ReadEntity504(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (HR_IGESSubordinate(pDE) != 1)
        Warn("ReadEntity504: Edge list is not flagged as physically subordinate. Continuing.");
    if (HR_IGESHierarchy(pDE) != 1)
        Warn("ReadEntity504: Edge list hieratchy flag is not 01. Continuing.");
    if (pDE->transform != 0)
        Warn("ReadEntity504: Edge list has nonzero transformation. Continuing.");
    int n = 0;
    // An edge takes five values: the curve, then a list and an index for its start and again for
    // its end.
    int rc = igesr_count(f, 1, 5, &n);
    if (rc < 0)
        return rc;
    void* extra = nullptr;
    HR_IGESEntity* e = MallocEntity(pDE, sizeof(HR_IGESEdge) * (size_t)n, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    e->e504.count = n;
    e->e504.edges = static_cast<HR_IGESEdge*>(extra);
    for (int i = 0; i < n; i++) {
        HR_IGESEdge* g = &e->e504.edges[i];
        rc = igesr_pointer(f, &g->curve);
        if (rc == 0)
            rc = igesr_pointer(f, &g->start_list);
        if (rc == 0)
            rc = igesr_int(f, &g->start_index);
        if (rc == 0)
            rc = igesr_pointer(f, &g->end_list);
        if (rc == 0)
            rc = igesr_int(f, &g->end_index);
        if (rc < 0)
            return igesr_fail(pDE, rc);
        // Indices start at 1. Their upper limit is not tested, since that would take loading the
        // vertex list, which moves the file away from this record.
        if (!IsEdgeCurve(f, g->curve) || TypeOf(f, g->start_list) != 502 ||
            TypeOf(f, g->end_list) != 502 || g->start_index < 1 || g->end_index < 1)
            return igesr_fail(pDE, HR_UNEXPECTED_VALUE);
    }
    return HR_SUCCESS;
}

namespace {
// One loop element as read in the first pass.
struct LoopItem {
    // type is 0 for an edge and 1 for a vertex, edge is the list's DE number, ndx the place in
    // that list from 1, and k the number of parameter curves.
    int type, edge, ndx, of, k;
    size_t first_curve;  // index of its parameter curves in the scratch list
};
}  // namespace

// Reads all parameters of the loop into vectors, then loads the named lists and resolves each
// element to a point or an edge curve, and last allocates the record and copies the elements in.
// Until that allocation the vectors own everything, so the early returns release it by themselves.
static int ReadEntity508(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (HR_IGESSubordinate(pDE) != 1)
        Warn("ReadEntity508: Loop is not flagged as physically subordinate. Continuing.");
    if (pDE->transform != 0)
        Warn("ReadEntity508: Loop has nonzero transformation. Continuing.");
    int n = 0;
    int rc = igesr_count(f, 1, 5, &n);
    if (rc < 0)
        return rc;
    // First pass: this entity's own parameters, before any other entity is
    // read (reading one moves the file).
    std::vector<LoopItem> items;
    std::vector<int32_t> curves;
    items.reserve((size_t)n);
    for (int i = 0; i < n; i++) {
        LoopItem it = {};
        rc = igesr_int(f, &it.type);
        if (rc == 0)
            rc = igesr_pointer(f, &it.edge);
        if (rc == 0)
            rc = igesr_int(f, &it.ndx);
        if (rc == 0)
            rc = igesr_int(f, &it.of);
        if (rc == 0)
            rc = igesr_count(f, 0, 2, &it.k);
        if (rc < 0)
            return rc;
        // Type 0 takes an edge from a 504 and type 1 a vertex from a 502; -1 marks other types and
        // is refused before the directory is asked.
        const int want = it.type == 0 ? 504 : it.type == 1 ? 502 : -1;
        if (want < 0 || TypeOf(f, it.edge) != want || it.ndx < 1)
            return HR_UNEXPECTED_VALUE;
        // The curves of all elements share one list. Elements with 2, 0 and 3 curves start at 0, 2
        // and 2.
        it.first_curve = curves.size();
        for (int j = 0; j < it.k; j++) {
            // isop is read to get past it and then dropped.
            int isop = 0, crv = 0;
            rc = igesr_int(f, &isop);
            if (rc == 0)
                rc = igesr_pointer(f, &crv);
            if (rc < 0)
                return rc;
            if (!IsEdgeCurve(f, crv))
                return HR_UNEXPECTED_VALUE;
            curves.push_back(crv);
        }
        items.push_back(it);
    }
    // Second pass: the vertex and edge lists the elements name.
    std::vector<HR_IGESLoopElement> elements((size_t)n);
    for (int i = 0; i < n; i++) {
        const LoopItem& it = items[(size_t)i];
        HR_IGESLoopElement& el = elements[(size_t)i];
        HR_IGESEntity* list = nullptr;
        rc = HR_IGESR_GetEntity(f, igesr_entry(f, it.edge), &list);
        if (rc < 0 || !list)
            return rc < 0 ? rc : HR_UNEXPECTED_VALUE;
        // The first pass made sure that type 1 names a 502 and type 0 a 504, so the member used
        // here fits the entity. With the list loaded, the upper limit of ndx can be tested at
        // last.
        if (it.type == 1) {
            if (it.ndx > list->e502.count)
                return HR_UNEXPECTED_VALUE;
            // The point is copied, so the element keeps no pointer into the vertex list.
            std::memcpy(el.vertex, list->e502.points + 3 * (size_t)(it.ndx - 1),
                        sizeof el.vertex);
            el.is_vertex = 1;
        } else {
            if (it.ndx > list->e504.count)
                return HR_UNEXPECTED_VALUE;
            el.curve = list->e504.edges[it.ndx - 1].curve;
        }
        el.reversed = it.of == 0;
        el.no_pcurve = it.k == 0;
        el.k = it.k;
    }
    void* extra = nullptr;
    HR_IGESEntity* e = MallocEntity(pDE, sizeof(HR_IGESLoopElement) * (size_t)n, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_IGES508* loop = &e->e508;
    loop->elements = static_cast<HR_IGESLoopElement*>(extra);
    for (int i = 0; i < n; i++) {
        HR_IGESLoopElement* el = &loop->elements[i];
        *el = elements[(size_t)i];
        // pcurves points into the element itself, so it is set after the element has been copied
        // to its final place. Set in the vector, it would point at memory that goes away on
        // return.
        el->pcurves = el->inner;
        // Up to 16 curves stay in the element; 17 or more get a block of their own.
        if (el->k > 16) {
            el->pcurves = static_cast<int32_t*>(std::calloc((size_t)el->k, sizeof(int32_t)));
            if (!el->pcurves) {
                el->pcurves = el->inner;
                HR_ReportError(hr_source, __LINE__, "ReadEntity508: out of memory");
                return igesr_fail(pDE, HR_OUT_OF_MEMORY);
            }
        }
        // count grows element by element, so after a failure at i = 3 it covers elements 0 to 2,
        // whose pcurves are set.
        loop->count = i + 1;
        // For k = 0 the copy is skipped, because curves may be empty and its data pointer null.
        if (el->k > 0)
            std::memcpy(el->pcurves, curves.data() + items[(size_t)i].first_curve,
                        sizeof(int32_t) * (size_t)el->k);
    }
    return HR_SUCCESS;
}

static int ReadEntity510(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (HR_IGESSubordinate(pDE) != 1)
        Warn("ReadEntity510: Face is not flagged as physically subordinate. Continuing.");
    if (pDE->transform != 0)
        Warn("ReadEntity510: Face has nonzero transformation. Continuing.");
    int surf = 0, n = 0, of = 0;
    int rc = igesr_pointer(f, &surf);
    if (rc == 0)
        rc = igesr_count(f, 1, 1, &n);
    if (rc == 0)
        rc = igesr_int(f, &of);
    if (rc < 0)
        return rc;
    if (!IsFaceSurface(f, surf))
        return HR_UNEXPECTED_VALUE;
    void* extra = nullptr;
    HR_IGESEntity* e = MallocEntity(pDE, sizeof(int32_t) * (size_t)n, &extra);
    if (!e)
        return HR_OUT_OF_MEMORY;
    HR_IGESBounded* b = &e->bounded;
    b->type = 510;
    b->surface = surf;
    // 1 says that the first loop is the outer boundary; any other flag value, not just 0, is
    // stored as 2.
    b->boundary_kind = of == 1 ? 1 : 2;
    b->count = n;
    b->boundaries = static_cast<int32_t*>(extra);
    if ((rc = TypedPointers(f, n, 508, b->boundaries)) < 0)
        return igesr_fail(pDE, rc);
    return HR_SUCCESS;
}

// Gives null for a type not listed, so the caller must test before it calls. The form is not
// looked at here: 184, 314 and 502 turn down other forms with HR_NOT_SUPPORTED when they run.
IGESR_TypeReader igesr_solid_reader(int type)
{
    switch (type) {
    case 150: return ReadEntity150;
    case 152: return ReadEntity152;
    case 154: return ReadEntity154;
    case 156: return ReadEntity156;
    case 158: return ReadEntity158;
    case 160: return ReadEntity160;
    case 168: return ReadEntity168;
    case 184: return ReadEntity184;
    case 186: return ReadEntity186;
    case 308: return ReadEntity308;
    case 314: return ReadEntity314;
    case 408: return ReadEntity408;
    case 502: return ReadEntity502;
    case 504: return ReadEntity504;
    case 508: return ReadEntity508;
    case 510: return ReadEntity510;
    case 514: return ReadEntity514;
    default: return nullptr;
    }
}
