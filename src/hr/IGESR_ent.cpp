// IGESR_ent.cpp: the IGES type readers of curves, surfaces, trimming and
// plane entities that keep their IGES form (arcs, conics, lines, points,
// ruled and revolved surfaces, boundaries, analytic surfaces), and the
// table that dispatches on the entity type. Spline entities and copious
// data are read in IGESR_spline.cpp.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/hr/hr_solve.h"
#include "src/hr/igesr_local.h"

// Turns the parameter record of one directory entry into a filled HR_IGESEntity. igesr_type_reader
// picks a reader by type number, and that reader takes its parameters from the file strictly in
// record order, since each igesr_ call continues where the last one stopped. Most readers parse
// into locals and check them before ENTITY_OR_FAIL creates the entity, while the simpler ones
// create it first; once it exists, errors go out through igesr_fail with the same directory entry.
// Readers that need another entity's geometry finish their own parameters first, because fetching
// that entity moves the file. The analytic surfaces share one path: ReadAnalytic gathers the
// input, AnalyticFrame builds the axes, and each reader then fills its own shape.
static const char* const hr_source = "IGESR";

// Declares the local e in the calling function and returns from that function when allocation
// fails, so it can be used once per scope and not as the body of an if. With a non-zero
// extra_size, extra receives the room for the arrays that the entity's fields will point into.
#define ENTITY_OR_FAIL(pDE, extra_size, extra)                       \
    HR_IGESEntity* e = MallocEntity(pDE, extra_size, extra);         \
    if (!e)                                                          \
        return HR_OUT_OF_MEMORY

// A pointer that the record may leave at 0 (none) or set to a valid entry.
static int OptionalPointer(HR_IGESRFile* f, int* value)
{
    const int rc = igesr_opt_int(f, value);
    if (rc < 0)
        return rc;
    // 0 is let through before the check, so callers must themselves treat 0 as "none" before using
    // the value as an entry.
    if (*value != 0 && HR_IGESR_IsBadDEPointer(f, *value))
        return HR_UNEXPECTED_VALUE;
    return HR_SUCCESS;
}

// Reads count DE pointers, each checked, into de.
static int Pointers(HR_IGESRFile* f, int count, int32_t* de)
{
    for (int i = 0; i < count; i++) {
        int v = 0;
        const int rc = igesr_pointer(f, &v);
        if (rc < 0)
            return rc;
        // After a failure the earlier slots are filled and the rest are not, while callers have
        // already stored the full count. The entity must therefore be given up through igesr_fail,
        // not kept with a shorter list.
        de[i] = v;
    }
    return HR_SUCCESS;
}

static int ReadEntity100(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_IGES100* a = &e->e100;
    double v[7];
    const int rc = igesr_doubles(f, 7, v);
    if (rc < 0)
        return igesr_fail(pDE, rc);
    // The seven values are z followed by three pairs, so the copies start at 1, 3 and 5. Each copy
    // takes its length from the destination, which has to stay an array of two doubles.
    a->z = v[0];
    std::memcpy(a->center, v + 1, sizeof a->center);
    std::memcpy(a->start, v + 3, sizeof a->start);
    std::memcpy(a->end, v + 5, sizeof a->end);
    return HR_SUCCESS;
}

// A count and that many checked pointers (102, 402).
static int ReadPointerList(HR_IGESRFile* f, HR_IGESDirEntry* pDE, bool by_lookup)
{
    int n = 0;
    int rc = igesr_count(f, 1, 1, &n);
    if (rc < 0)
        return rc;
    void* extra = nullptr;
    ENTITY_OR_FAIL(pDE, sizeof(int32_t) * (size_t)n, &extra);
    // The list lives in the extra room allocated with the entity, so it needs no allocation of its
    // own. Its size comes from n, which must not change after this point.
    e->pointers.count = n;
    e->pointers.de = static_cast<int32_t*>(extra);
    for (int i = 0; i < n; i++) {
        int v = 0;
        if ((rc = igesr_int(f, &v)) < 0)
            return igesr_fail(pDE, rc);
        // The two callers differ only in how a pointer is checked: 402 needs HR_IGESR_GetDE to
        // find the entry, 102 only needs the pointer not to be bad. The entry found is dropped,
        // and the list keeps the number as it was read.
        if (by_lookup) {
            HR_IGESDirEntry* d = nullptr;
            if ((rc = HR_IGESR_GetDE(f, v, &d)) < 0)
                return igesr_fail(pDE, rc);
        } else if (HR_IGESR_IsBadDEPointer(f, v)) {
            return igesr_fail(pDE, HR_UNEXPECTED_VALUE);
        }
        e->pointers.de[i] = v;
    }
    return HR_SUCCESS;
}

static int ReadEntity102(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    return ReadPointerList(f, pDE, false);
}

static int ReadEntity402(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    const int form = pDE->form;
    // Only the group forms are a plain count and pointer list. Other associativity forms lay out
    // their parameters differently, so reading them this way would take unrelated numbers for
    // pointers.
    if (form != 1 && form != 7 && form != 14 && form != 15)
        return HR_NOT_SUPPORTED;
    return ReadPointerList(f, pDE, true);
}

static int ReadEntity104(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_IGES104* c = &e->e104;
    double v[11];
    const int rc = igesr_doubles(f, 11, v);
    if (rc < 0)
        return igesr_fail(pDE, rc);
    // The eleven values are six conic coefficients, z at index 6, then the start pair at 7 and the
    // end pair at 9. The array lengths in HR_IGES104 have to match these offsets.
    std::memcpy(c->coeff, v, sizeof c->coeff);
    c->z = v[6];
    std::memcpy(c->start, v + 7, sizeof c->start);
    std::memcpy(c->end, v + 9, sizeof c->end);
    return HR_SUCCESS;
}

// ---- planes --------------------------------------------------------------------

// Fills the frame-independent part of a plane record: the display patch of
// half-size s about the centre, with its knots and vertices in extra.
static void SetPlanePatch(const HR_IGESRFile* f, HR_IGESPlane* p, double* extra)
{
    // The half-size reaches from the centre back to the origin and then twice max_coordinate
    // further. A point whose coordinates stay within max_coordinate is at most about 1.73 times
    // that from the origin, so its projection falls inside the patch. With centre (3,4,0) and
    // max_coordinate 10, s is 5 + 20 = 25.
    double s = std::sqrt(HR_DotProduct(3, p->center, p->center)) + 2.0 * f->max_coordinate;
    // Written as a negated comparison so that a NaN also becomes 1. The patch thus keeps a
    // non-zero size even for a plane through the origin in a model with no extent.
    if (!(s >= 1.0))
        s = 1.0;
    if (s > 1e10)
        s = 1e10;
    // The layout of extra is two knots for each direction, then four vertices of three doubles.
    // This has to agree with kPlaneExtra, which sizes the block.
    double* knot0 = extra;
    double* knot1 = extra + 2;
    double* cv = extra + 4;
    // The knots run from -s to s, the same distances the corners are moved along the unit axes. A
    // surface parameter is therefore a length measured from the centre: (0,0) is the centre and
    // (s,s) the corner at +x, +y.
    knot0[0] = knot1[0] = -s;
    knot0[1] = knot1[1] = s;
    const double* x = p->axis[0];
    const double* y = p->axis[1];
    // The second direction varies fastest, so vertex 1 is (-x,+y) and vertex 2 is (+x,-y).
    // Swapping the two would exchange the surface's parameter directions against its knots and
    // turn its normal over.
    const double sign[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int k = 0; k < 4; k++)
        for (int c = 0; c < 3; c++)
            cv[3 * k + c] = p->center[c] + sign[k][0] * s * x[c] + sign[k][1] * s * y[c];
    HR_NurbSrf* srf = &p->srf;
    srf->dim = 3;
    srf->is_rat = 0;
    srf->order[0] = srf->order[1] = 2;
    srf->cv_count[0] = srf->cv_count[1] = 2;
    // The surface points into the entity's extra block and owns nothing, so its knots and vertices
    // last only as long as that block.
    srf->knot[0] = knot0;
    srf->knot[1] = knot1;
    srf->cv = cv;
}

// Four knots and twelve vertex coordinates, the exact amount SetPlanePatch writes. Both plane
// readers, 108 and 190, must allocate this much before calling it.
static const size_t kPlaneExtra = sizeof(double) * (4 + 12);

// x and y from the unit normal z as the toolkit frames a normal.
static int FrameFromNormal(HR_IGESPlane* p)
{
    // axis[2] must already hold the unit normal. x is chosen perpendicular to it and y is z cross
    // x, which makes the frame right-handed; for z = (0,0,1) and x = (1,0,0), y is (0,1,0).
    if (HR_GetPerpendicularVector(p->axis[2], p->axis[0]) != 0)
        return HR_UNEXPECTED_VALUE;
    double len = 0.0;
    HR_CrossProduct(p->axis[2], p->axis[0], p->axis[1], &len);
    return HR_UnitVector(3, p->axis[1], p->axis[1]) == 0 ? HR_SUCCESS : HR_UNEXPECTED_VALUE;
}

static bool IsZero3(const double* v)
{
    return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
}

static int ReadEntity108(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    double abcd[4];
    int rc = igesr_doubles(f, 4, abcd);
    if (rc < 0)
        return rc;
    int curve = 0;
    if ((rc = OptionalPointer(f, &curve)) < 0)
        return rc;
    // The display point starts at the origin, so a record that gives none has its patch centred on
    // the origin's projection onto the plane.
    double display[3] = {0, 0, 0};
    if ((rc = igesr_opt_doubles(f, 3, display)) < 0)
        return rc;
    // Three zero coefficients give no normal. The test is made before the entity is created, so a
    // plain return is enough here.
    if (IsZero3(abcd))
        return HR_UNEXPECTED_VALUE;
    void* extra = nullptr;
    ENTITY_OR_FAIL(pDE, kPlaneExtra, &extra);
    HR_IGESPlane* p = &e->plane;
    if (HR_UnitVector(3, abcd, p->axis[2]) != 0 || FrameFromNormal(p) != 0)
        return igesr_fail(pDE, HR_UNEXPECTED_VALUE);
    std::memcpy(p->equation, abcd, sizeof(double) * 3);
    // The record states Ax + By + Cz = D, while the stored equation is zero on the plane, hence
    // the change of sign. A record of 0, 0, 1, 5 is stored as 0, 0, 1, -5, which vanishes at z =
    // 5.
    p->equation[3] = -abcd[3];
    p->curve = curve;
    // The centre must be set before SetPlanePatch, which takes both the patch size and its corners
    // from it. The axes were set above for the same reason.
    HR_ProjectPointToPlane(p->equation, display, p->center);
    SetPlanePatch(f, p, static_cast<double*>(extra));
    return HR_SUCCESS;
}

static int ReadEntity110(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    double v[6];
    const int rc = igesr_doubles(f, 6, v);
    if (rc < 0)
        return igesr_fail(pDE, rc);
    std::memcpy(e->e110.start, v, sizeof e->e110.start);
    std::memcpy(e->e110.end, v + 3, sizeof e->e110.end);
    return HR_SUCCESS;
}

static int ReadEntity116(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    const int rc = igesr_opt_doubles(f, 3, e->e116.point);
    return rc < 0 ? igesr_fail(pDE, rc) : HR_SUCCESS;
}

static int ReadEntity118(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    // The form carries meaning here: it becomes equal_arc_length below, 1 for form 0 and 0 for
    // form 1. Any other form is refused before a parameter is read.
    if (pDE->form != 0 && pDE->form != 1)
        return HR_NOT_SUPPORTED;
    int v[4];
    int rc = igesr_pointer(f, &v[0]);
    // Each step runs only while the earlier ones returned 0, so the first error is kept and
    // nothing further is read. The other readers with mixed parameters use the same chain.
    if (rc == 0)
        rc = igesr_pointer(f, &v[1]);
    if (rc == 0)
        rc = igesr_int(f, &v[2]);
    if (rc == 0)
        rc = igesr_int(f, &v[3]);
    if (rc < 0)
        return rc;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_IGES118* r = &e->e118;
    r->de1 = v[0];
    r->de2 = v[1];
    r->dirflg = v[2];
    r->devflg = v[3];
    r->equal_arc_length = pDE->form == 0 ? 1 : 0;
    return HR_SUCCESS;
}

static int ReadEntity120(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 0)
        return HR_NOT_SUPPORTED;
    int axis = 0, generatrix = 0;
    double angles[2];
    int rc = igesr_pointer(f, &axis);
    if (rc == 0)
        rc = igesr_pointer(f, &generatrix);
    if (rc == 0)
        rc = igesr_doubles(f, 2, angles);
    if (rc < 0)
        return rc;
    // The axis line is read after this entity's own parameters: reading it
    // moves the file.
    HR_IGESDirEntry* pL = igesr_entry(f, axis);
    // Only a 110 entity has the e110 start and end that are copied below, so the type has to be
    // checked before the entity is used.
    if (pL->type != 110)
        return HR_UNEXPECTED_VALUE;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_IGESEntity* line = nullptr;
    if ((rc = HR_IGESR_GetEntity(f, pL, &line)) < 0 || !line)
        return igesr_fail(pDE, rc);
    HR_IGES120* r = &e->e120;
    // The end points are copied by value, so this record does not refer to the line entity
    // afterwards. The generatrix, in contrast, is kept as a pointer number and not read here.
    std::memcpy(r->axis_start, line->e110.start, sizeof r->axis_start);
    std::memcpy(r->axis_end, line->e110.end, sizeof r->axis_end);
    r->sa = angles[0];
    r->ta = angles[1];
    r->generatrix = generatrix;
    return HR_SUCCESS;
}

static int ReadEntity122(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 0)
        return HR_NOT_SUPPORTED;
    int de = 0;
    double v[3];
    int rc = igesr_pointer(f, &de);
    if (rc == 0)
        rc = igesr_doubles(f, 3, v);
    if (rc < 0)
        return rc;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    std::memcpy(e->e122.terminate, v, sizeof v);
    e->e122.directrix = de;
    return HR_SUCCESS;
}

static int ReadEntity123(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    const int rc = igesr_doubles(f, 3, e->e123.direction);
    return rc < 0 ? igesr_fail(pDE, rc) : HR_SUCCESS;
}

static int ReadEntity124(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    double* m = e->e124.matrix;
    // The record gives only the first three rows of four. Starting from the identity supplies the
    // last row 0, 0, 0, 1, which the twelve values do not reach.
    HR_SetIdentityXform(m);
    const int rc = igesr_opt_doubles(f, 12, m);
    return rc < 0 ? igesr_fail(pDE, rc) : HR_SUCCESS;
}

static int ReadEntity130(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    int de = 0, flag = 0, de2 = 0, ndim = 0, pf = 0;
    double d1 = 0, td1 = 0, d2 = 0, td2 = 0, n[3], tt[2];
    int rc = igesr_pointer(f, &de);
    if (rc == 0)
        rc = igesr_int(f, &flag);
    if (rc == 0)
        rc = igesr_int(f, &de2);
    if (rc == 0)
        rc = igesr_int(f, &ndim);
    if (rc == 0)
        rc = igesr_int(f, &pf);
    if (rc == 0)
        rc = igesr_double(f, &d1);
    if (rc == 0)
        rc = igesr_double(f, &td1);
    if (rc == 0)
        rc = igesr_double(f, &d2);
    if (rc == 0)
        rc = igesr_double(f, &td2);
    if (rc == 0)
        rc = igesr_doubles(f, 3, n);
    if (rc == 0)
        rc = igesr_doubles(f, 2, tt);
    if (rc < 0)
        return rc;
    // What has to be valid depends on flag. With 1, de2, ndim and pf are stored unchecked; with 2
    // or 3, pf must be 1 or 2; with 3, de2 must also be a usable pointer and ndim lie in 1 to 3.
    // The tt range must rise strictly, and the negated comparison also refuses a NaN: 0 to 1
    // passes, 1 to 1 does not.
    if (flag < 1 || flag > 3 ||
        (flag == 3 && (HR_IGESR_IsBadDEPointer(f, de2) || ndim < 1 || ndim > 3)) ||
        (flag >= 2 && pf != 1 && pf != 2) || !(tt[0] < tt[1]))
        return HR_UNEXPECTED_VALUE;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_IGES130* o = &e->e130;
    // The normal is stored at unit length, so the distances beside it keep their own scale. A
    // normal that cannot be made unit fails the whole entity.
    if (HR_UnitVector(3, n, o->normal) != 0)
        return igesr_fail(pDE, HR_UNEXPECTED_VALUE);
    o->de = de;
    o->flag = flag;
    o->de2 = de2;
    o->ndim = ndim;
    o->pf = pf;
    o->d1 = d1;
    o->d2 = d2;
    o->td1 = td1;
    o->td2 = td2;
    o->tt1 = tt[0];
    o->tt2 = tt[1];
    return HR_SUCCESS;
}

static int ReadEntity140(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    double v[4];
    int de = 0;
    int rc = igesr_doubles(f, 4, v);
    if (rc == 0)
        rc = igesr_pointer(f, &de);
    if (rc < 0)
        return rc;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    e->e140.surface = de;
    // The first three values are read because the distance and the surface pointer follow them in
    // the record; they are not stored.
    e->e140.distance = v[3];
    return HR_SUCCESS;
}

// ---- trimming ------------------------------------------------------------------

static int ReadEntity141(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 0)
        return HR_NOT_SUPPORTED;
    int type = 0, pref = 0, sptr = 0, n = 0;
    int rc = igesr_int(f, &type);
    if (rc == 0)
        rc = igesr_int(f, &pref);
    if (rc == 0)
        rc = igesr_pointer(f, &sptr);
    if (rc == 0)
        rc = igesr_count(f, 1, 3, &n);
    if (rc < 0)
        return rc;
    // pref is checked once here and then copied into each boundary element, as the record gives
    // one value for the whole boundary.
    if ((type != 0 && type != 1) || pref < 0 || pref > 3)
        return HR_UNEXPECTED_VALUE;
    void* extra = nullptr;
    ENTITY_OR_FAIL(pDE, sizeof(HR_IGESBoundaryElement) * (size_t)n, &extra);
    HR_IGES141* b = &e->e141;
    b->surface = sptr;
    b->elements = static_cast<HR_IGESBoundaryElement*>(extra);
    for (int i = 0; i < n; i++) {
        HR_IGESBoundaryElement* el = &b->elements[i];
        int crv = 0, sense = 0, k = 0;
        rc = igesr_pointer(f, &crv);
        if (rc == 0)
            rc = igesr_int(f, &sense);
        if (rc == 0)
            rc = igesr_count(f, 0, 1, &k);
        if (rc < 0)
            return igesr_fail(pDE, rc);
        // type decides whether parameter curves are expected: 0 demands none for each curve and 1
        // demands at least one. Sense is 1 for forward and 2 for reversed, and other values are
        // refused.
        if ((sense != 1 && sense != 2) || (type == 0 && k != 0) || (type == 1 && k < 1))
            return igesr_fail(pDE, HR_UNEXPECTED_VALUE);
        el->curve = crv;
        el->reversed = sense == 2;
        el->pref = pref;
        // Up to 16 pointers use the array inside the element, and only longer lists get a heap
        // array. While pcurves points at inner, the element must not be moved by a plain copy, as
        // the copy would still point into the old one. Cleanup must likewise tell the two cases
        // apart and free only the heap array.
        el->pcurves = el->inner;
        if (k > 16) {
            el->pcurves = static_cast<int32_t*>(std::calloc((size_t)k, sizeof(int32_t)));
            if (!el->pcurves) {
                // Leaves no null pointer behind in the element. This element is not yet in
                // b->count, which still covers only the ones before it.
                el->pcurves = el->inner;
                HR_ERROR("ReadEntity141: out of memory");
                return igesr_fail(pDE, HR_OUT_OF_MEMORY);
            }
        }
        // Counted before the pointers are read, so that a failure among
        // them frees this element's own array too.
        b->count = i + 1;
        el->k = k;
        if ((rc = Pointers(f, k, el->pcurves)) < 0)
            return igesr_fail(pDE, rc);
    }
    return HR_SUCCESS;
}

static int ReadEntity142(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 0)
        return HR_NOT_SUPPORTED;
    int crtn = 0, sptr = 0, bptr = 0, cptr = 0, pref = 0;
    int rc = igesr_opt_int(f, &crtn);
    if (rc == 0)
        rc = igesr_pointer(f, &sptr);
    // Either curve may be 0 (not given), as current writers leave the
    // parameter-space curve out; one of them must be there.
    if (rc == 0)
        rc = OptionalPointer(f, &bptr);
    if (rc == 0)
        rc = OptionalPointer(f, &cptr);
    if (rc == 0)
        rc = igesr_opt_int(f, &pref);
    if (rc < 0)
        return rc;
    // A count of curves is not enough of a test here, so both pointers are looked at: one of them
    // may be 0, but a record with neither describes no curve on the surface.
    if (crtn < 0 || crtn > 3 || (bptr == 0 && cptr == 0))
        return HR_UNEXPECTED_VALUE;
    void* extra = nullptr;
    ENTITY_OR_FAIL(pDE, sizeof(int32_t), &extra);
    HR_IGES142* c = &e->e142;
    c->surface = sptr;
    c->curve = cptr;
    // Entity 142 numbers the preference the other way round from 141: here 1 prefers the
    // parameter-space curve and 2 the model-space one. Exchanging them gives the 141 numbering, so
    // code that uses either record can read pref alike; 3 is kept and other values become 0.
    c->pref = pref == 1 ? 2 : pref == 2 ? 1 : pref == 3 ? 3 : 0;
    // The slot is allocated even when bptr is 0, but count is then 0, so loops over the boundaries
    // skip the zero it holds.
    c->count = bptr ? 1 : 0;
    c->boundaries = static_cast<int32_t*>(extra);
    c->boundaries[0] = bptr;
    return HR_SUCCESS;
}

static int ReadEntity143(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 0)
        return HR_NOT_SUPPORTED;
    int type = 0, sptr = 0, n = 0;
    int rc = igesr_int(f, &type);
    if (rc == 0)
        rc = igesr_pointer(f, &sptr);
    if (rc == 0)
        rc = igesr_count(f, 0, 1, &n);
    if (rc < 0)
        return rc;
    if (type != 0 && type != 1)
        return HR_UNEXPECTED_VALUE;
    void* extra = nullptr;
    ENTITY_OR_FAIL(pDE, sizeof(int32_t) * (size_t)n, &extra);
    HR_IGESBounded* b = &e->bounded;
    b->type = 143;
    b->surface = sptr;
    // HR_IGESBounded is shared with 144, where this field is 0 or 1. The value 2 therefore marks a
    // list that came from 143, with no separate outer boundary.
    b->boundary_kind = 2;
    b->count = n;
    b->boundaries = static_cast<int32_t*>(extra);
    if ((rc = Pointers(f, n, b->boundaries)) < 0)
        return igesr_fail(pDE, rc);
    return HR_SUCCESS;
}

static int ReadEntity144(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    if (pDE->form != 0)
        return HR_NOT_SUPPORTED;
    int pts = 0, n1 = 0, n2 = 0, pto = 0;
    int rc = igesr_pointer(f, &pts);
    if (rc == 0)
        rc = igesr_int(f, &n1);
    if (rc == 0)
        rc = igesr_count(f, 0, 1, &n2);
    if (rc == 0)
        rc = igesr_int(f, &pto);
    if (rc < 0)
        return rc;
    // pto is checked only when n1 is 1. With n1 at 0 its value is ignored, whatever the record
    // holds there.
    if ((n1 != 0 && n1 != 1) || (n1 == 1 && HR_IGESR_IsBadDEPointer(f, pto)))
        return HR_UNEXPECTED_VALUE;
    void* extra = nullptr;
    ENTITY_OR_FAIL(pDE, sizeof(int32_t) * ((size_t)n1 + (size_t)n2), &extra);
    HR_IGESBounded* b = &e->bounded;
    b->type = 144;
    b->surface = pts;
    b->boundary_kind = n1;
    // The outer boundary, if given, takes slot 0 and the inner ones follow from slot n1. With n1 =
    // 1 and n2 = 2 the count is 3 and the inner loops sit at 1 and 2; with n1 = 0 they start at 0,
    // so boundary_kind must be consulted before slot 0 is taken as the outer one.
    b->count = n1 + n2;
    b->boundaries = static_cast<int32_t*>(extra);
    if (n1 == 1)
        b->boundaries[0] = pto;
    if ((rc = Pointers(f, n2, b->boundaries + n1)) < 0)
        return igesr_fail(pDE, rc);
    return HR_SUCCESS;
}

// ---- analytic surfaces ---------------------------------------------------------

// A point (116) or a direction (123, or a 110 line's end minus start where
// allowed) of a referenced entity, as stored without its own transform.
static int ReferencedVector(HR_IGESRFile* f, int de, bool is_location, double* v)
{
    HR_IGESDirEntry* d = igesr_entry(f, de);
    HR_IGESEntity* r = nullptr;
    // A line can give a direction but not a location, so 110 is refused when is_location is set.
    // The type is tested before the entity is read, and it also decides which member is copied
    // below.
    if (d->type != 116 && d->type != 123 && (d->type != 110 || is_location))
        return HR_UNEXPECTED_VALUE;
    const int rc = HR_IGESR_GetEntity(f, d, &r);
    if (rc < 0 || !r)
        return rc < 0 ? rc : HR_UNEXPECTED_VALUE;
    if (d->type == 116)
        std::memcpy(v, r->e116.point, sizeof(double) * 3);
    else if (d->type == 123)
        std::memcpy(v, r->e123.direction, sizeof(double) * 3);
    else
        for (int i = 0; i < 3; i++)
            v[i] = r->e110.end[i] - r->e110.start[i];
    return HR_SUCCESS;
}

// The frame of an analytic surface: unit z from the axis; form 1: x from
// the reference direction made perpendicular to z, y = z x x; form 0: x
// and y as for a plane.
static int AnalyticFrame(const double* axis, const double* ref, double* x, double* y, double* z)
{
    if (HR_UnitVector(3, axis, z) != 0)
        return HR_UNEXPECTED_VALUE;
    if (ref) {
        // Removes the part of ref that lies along z, which needs z to be unit already. With axis
        // (0,0,2) and ref (1,0,1), z is (0,0,1), d is 1 and r is (1,0,0). A ref parallel to the
        // axis leaves r at zero, with no direction to use for x.
        const double d = HR_DotProduct(3, ref, z);
        double r[3];
        for (int i = 0; i < 3; i++)
            r[i] = ref[i] - d * z[i];
        if (HR_UnitVector(3, r, x) != 0)
            return HR_UNEXPECTED_VALUE;
    } else if (HR_GetPerpendicularVector(z, x) != 0) {
        return HR_UNEXPECTED_VALUE;
    }
    double len = 0.0;
    HR_CrossProduct(z, x, y, &len);
    // z and x are perpendicular unit vectors, so y is already close to unit length; this step
    // takes out the rounding.
    return HR_UnitVector(3, y, y) == 0 ? HR_SUCCESS : HR_UNEXPECTED_VALUE;
}

// Columns x, y, z, then the translation to the location.
static void FramePlacement(const double* x, const double* y, const double* z,
                           const double* location, HR_Xform xform)
{
    HR_SetIdentityXform(xform);
    for (int r = 0; r < 3; r++) {
        xform[4 * r + 0] = x[r];
        xform[4 * r + 1] = y[r];
        xform[4 * r + 2] = z[r];
        xform[4 * r + 3] = location[r];
    }
}

// The pointers of 190-198: location, then the axis when has_axis, then the
// reference direction in form 1; then values doubles.
struct AnalyticInput {
    double location[3];
    double axis[3];
    double ref[3];
    // Two slots are enough for the largest value_count passed by the readers below; a surface with
    // more values needs this array enlarged first.
    double values[2];
};

static int ReadAnalytic(HR_IGESRFile* f, const HR_IGESDirEntry* pDE, bool has_axis,
                        int value_count, bool axis_after_values, AnalyticInput* in)
{
    // Forms 0 and 1 are the only ones accepted, and form 1 is the one with a reference direction.
    // AnalyticFrame's callers rely on this when they pass ref only for form 1.
    if (pDE->form != 0 && pDE->form != 1)
        return HR_NOT_SUPPORTED;
    int loc = 0, axis = 0, ref = 0;
    int rc = igesr_pointer(f, &loc);
    if (rc == 0 && has_axis && !axis_after_values)
        rc = igesr_pointer(f, &axis);
    for (int i = 0; rc == 0 && i < value_count; i++)
        rc = igesr_double(f, &in->values[i]);
    // This branch serves the sphere, whose axis comes after the radius and only in form 1. The
    // other surfaces read theirs before the values, in both forms.
    if (rc == 0 && axis_after_values && pDE->form == 1)
        rc = igesr_pointer(f, &axis);
    if (rc == 0 && pDE->form == 1)
        rc = igesr_pointer(f, &ref);
    if (rc < 0)
        return rc;
    // The referenced entities are fetched only now, after the last parameter of this record,
    // because each fetch can move the file away from it.
    if ((rc = ReferencedVector(f, loc, true, in->location)) < 0)
        return rc;
    // The default z direction stays when no axis pointer was read, as for a sphere in form 0, so
    // AnalyticFrame gets a usable axis in that case too.
    in->axis[0] = in->axis[1] = 0.0;
    in->axis[2] = 1.0;
    if (axis && (rc = ReferencedVector(f, axis, false, in->axis)) < 0)
        return rc;
    if (ref && (rc = ReferencedVector(f, ref, false, in->ref)) < 0)
        return rc;
    return HR_SUCCESS;
}

static int AnalyticPlacement(const HR_IGESDirEntry* pDE, const AnalyticInput* in, HR_Xform xform)
{
    double x[3], y[3], z[3];
    const int rc = AnalyticFrame(in->axis, pDE->form == 1 ? in->ref : nullptr, x, y, z);
    if (rc < 0)
        return rc;
    FramePlacement(x, y, z, in->location, xform);
    return HR_SUCCESS;
}

static int ReadEntity190(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    AnalyticInput in = {};
    int rc = ReadAnalytic(f, pDE, true, 0, false, &in);
    if (rc != 0)
        return rc;
    void* extra = nullptr;
    ENTITY_OR_FAIL(pDE, kPlaneExtra, &extra);
    HR_IGESPlane* p = &e->plane;
    if ((rc = AnalyticFrame(in.axis, pDE->form == 1 ? in.ref : nullptr, p->axis[0], p->axis[1],
                            p->axis[2])) < 0)
        return igesr_fail(pDE, rc);
    std::memcpy(p->center, in.location, sizeof p->center);
    std::memcpy(p->equation, p->axis[2], sizeof(double) * 3);
    // The normal is unit here, so the constant is minus the plane's distance from the origin along
    // it. With normal (0,0,1) and location (1,2,5) it is -5.
    p->equation[3] = -HR_DotProduct(3, p->axis[2], in.location);
    SetPlanePatch(f, p, static_cast<double*>(extra));
    return HR_SUCCESS;
}

static int ReadEntity192(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    AnalyticInput in = {};
    int rc = ReadAnalytic(f, pDE, true, 1, false, &in);
    if (rc != 0)
        return rc;
    const double r = in.values[0];
    if (!(r > 0.0))
        return HR_UNEXPECTED_VALUE;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_Frustrum* c = &e->frustrum;
    if ((rc = AnalyticPlacement(pDE, &in, c->xform)) < 0)
        return igesr_fail(pDE, rc);
    // The record gives a radius but no length, so the height is left at 0 and both ends get the
    // same radius. Users of the record must not take this 0 for a measured height.
    c->height = 0.0;
    c->rx[0] = c->rx[1] = c->ry[0] = c->ry[1] = r;
    return HR_SUCCESS;
}

static int ReadEntity194(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    AnalyticInput in = {};
    int rc = ReadAnalytic(f, pDE, true, 2, false, &in);
    if (rc != 0)
        return rc;
    const double r = in.values[0], angle = in.values[1];
    if (!(r > 0.0) || !(angle > 0.0 && angle < 90.0))
        return HR_UNEXPECTED_VALUE;
    // The semi-angle is in degrees. An extremely small positive angle can still underflow to a
    // tangent of 0, which is refused because the height divides by it.
    const double t = std::tan(HR_DegreesToRadians(angle));
    if (t == 0.0)
        return HR_UNEXPECTED_VALUE;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_Frustrum* c = &e->frustrum;
    if ((rc = AnalyticPlacement(pDE, &in, c->xform)) < 0)
        return igesr_fail(pDE, rc);
    // The height is where a cone of radius r narrows to a point, so the second end has radius 0.
    // With r = 2 and an angle of 45 degrees, t is about 1 and the height about 2.
    c->height = r / t;
    c->rx[0] = c->ry[0] = r;
    c->rx[1] = c->ry[1] = 0.0;
    return HR_SUCCESS;
}

static int ReadEntity196(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    AnalyticInput in = {};
    // Form 0: location and radius; form 1 adds the axis and the reference.
    int rc = ReadAnalytic(f, pDE, true, 1, true, &in);
    if (rc != 0)
        return rc;
    if (!(in.values[0] > 0.0))
        return HR_UNEXPECTED_VALUE;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_Sphere* s = &e->sphere;
    if ((rc = AnalyticPlacement(pDE, &in, s->xform)) < 0)
        return igesr_fail(pDE, rc);
    s->radius = in.values[0];
    return HR_SUCCESS;
}

static int ReadEntity198(HR_IGESRFile* f, HR_IGESDirEntry* pDE)
{
    AnalyticInput in = {};
    int rc = ReadAnalytic(f, pDE, true, 2, false, &in);
    if (rc != 0)
        return rc;
    const double major = in.values[0], minor = in.values[1];
    // The major radius must be strictly the larger, so a torus that touches or crosses itself is
    // refused: 5 and 2 pass, 2 and 2 do not. NaN values fail the test as well.
    if (!(minor > 0.0 && major > minor))
        return HR_UNEXPECTED_VALUE;
    ENTITY_OR_FAIL(pDE, 0, nullptr);
    HR_Torus* t = &e->torus;
    if ((rc = AnalyticPlacement(pDE, &in, t->xform)) < 0)
        return igesr_fail(pDE, rc);
    t->maj_radius = major;
    t->min_radius = minor;
    return HR_SUCCESS;
}

// ---- dispatch -------------------------------------------------------------------

namespace {
struct TypeEntry {
    int type;
    IGESR_TypeReader reader;
};
}  // namespace

// The search goes through the table in order and stops at the first match, so a type should appear
// once, but the order of the rows does not matter. A new reader takes effect only when it is
// listed here.
static const TypeEntry kReaders[] = {
    {100, ReadEntity100},  {102, ReadEntity102},  {104, ReadEntity104},
    {106, igesr_read_106}, {108, ReadEntity108},  {110, ReadEntity110},
    {112, igesr_read_112}, {114, igesr_read_114}, {116, ReadEntity116},
    {118, ReadEntity118},  {120, ReadEntity120},  {122, ReadEntity122},
    {123, ReadEntity123},  {124, ReadEntity124},  {126, igesr_read_126},
    {128, igesr_read_128}, {130, ReadEntity130},  {140, ReadEntity140},
    {141, ReadEntity141},  {142, ReadEntity142},  {143, ReadEntity143},
    {144, ReadEntity144},  {190, ReadEntity190},  {192, ReadEntity192},
    {194, ReadEntity194},  {196, ReadEntity196},  {198, ReadEntity198},
    {402, ReadEntity402},
};

// A type that is not in the table is passed on to igesr_solid_reader, so its result, not this
// table, decides what becomes of unlisted types.
IGESR_TypeReader igesr_type_reader(int type)
{
    for (const TypeEntry& t : kReaders)
        if (t.type == type)
            return t.reader;
    return igesr_solid_reader(type);
}
