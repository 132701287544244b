// HR_NK_igesr: IGES entities to kernel objects, the curves and surfaces.
// One directory entry and everything it references becomes kernel objects
// handed to the caller's function with their level and colour; the trimmed
// surfaces, faces and shells are in HR_NK_igesr_face.cpp.
#include "src/nk/HR_NK_int.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A placement that changes nothing: the identity, or all zero (no matrix).
bool is_plain_xform(const double* M)
{
    // A null matrix counts as plain, so callers may pass no placement at all.
    if (!M)
        return true;
    bool zero = true, identity = true;
    for (int i = 0; i < 16; i++) {
        zero = zero && M[i] == 0.0;
        // In a 4 by 4 matrix stored flat, i % 5 == 0 picks the diagonal entries 0, 5, 10 and 15.
        // The comparison is exact: a matrix that differs from the identity only by rounding is
        // still applied.
        identity = identity && M[i] == ((i % 5 == 0) ? 1.0 : 0.0);
    }
    return zero || identity;
}

}  // namespace

// Types below 100, the 300 to 399 range and the matrix entity 124 are not converted as objects. A
// subfigure definition (308) is therefore reached only through its instance (408), and a colour
// definition (314) only through a colour field.
bool is_geometry_type(int type)
{
    return !(type < 100 || (type >= 300 && type <= 399) || type == 124);
}

// parent x own, or own alone without a parent.
void chain_xform(const double* parent, const double* own, double* out)
{
    // Only parent may be null; own is read on both paths. A plain parent is skipped, so own is
    // copied bit for bit without a multiplication.
    if (parent && !is_plain_xform(parent))
        HR_MultiplyXform(parent, own, out);
    else
        std::memcpy(out, own, sizeof(HR_Xform));
}

// A null object and a plain matrix are both no-ops, so callers need not test for either.
void move_object(void* ob, const double* M)
{
    if (ob && !is_plain_xform(M))
        nk_xform4(ob, M);
}

// The entry and entity of a DE pointer from the file: 0, or a negative
// code (HR_UNEXPECTED_VALUE for a bad pointer or no entity).
int read_entry(HR_IGESRFile* f, int ptr, HR_IGESDirEntry** pDE, HR_IGESEntity** e)
{
    *pDE = nullptr;
    *e = nullptr;
    // The pointer comes straight from the file, so it is tested before it is used to fetch an
    // entry.
    if (HR_IGESR_IsBadDEPointer(f, ptr))
        return HR_UNEXPECTED_VALUE;
    int rc = HR_IGESR_GetDE(f, ptr, pDE);
    // A negative code passes through. A positive code or a missing entry becomes
    // HR_UNEXPECTED_VALUE, so callers can rely on 0 meaning that both outputs are set.
    if (rc != 0 || !*pDE)
        return rc < 0 ? rc : HR_UNEXPECTED_VALUE;
    rc = HR_IGESR_GetEntity(f, *pDE, e);
    if (rc < 0)
        return rc;
    return *e ? 0 : HR_UNEXPECTED_VALUE;
}

// The pointer is passed by value, so the caller's own variable still holds the old address
// afterwards. Callers that go on using or returning that variable must set it to null themselves.
void free_object(void* ob)
{
    if (ob)
        nk_free(&ob);
}

// The domain is read from the knots at node0 and noden, so both nodes must exist.
void spline_domain(NK_SPLINE* bs, double* a, double* b)
{
    *a = *bs->node0->t;
    *b = *bs->noden->t;
}

namespace {

// A toolkit curve as a clamped kernel spline with its form and box.
int nurb_to_spline(const HR_Nurb* nurb, int dim, void** ob)
{
    NK_SPLINE* bs = nullptr;
    // On failure *ob is left untouched and there is nothing for the caller to free.
    const int rc = HR_ConvertNurbToNK_SPLINE(nurb, &bs);
    if (rc < 0)
        return rc;
    nk_bs_clamp(bs, 0);
    // A curve wanted in two dimensions loses its third coordinate, index 2.
    if (dim == 2 && bs->dim == 3)
        nk_bs_del_dim(bs, 2);
    // The form is cleared so that nothing carried over from the conversion remains when it is
    // worked out again on the clamped spline.
    bs->form = 0;
    nk_set_bs_form(bs);
    nk_set_bs_box(bs);
    *ob = bs;
    return 0;
}

int nurb_srf_to_surface(const HR_NurbSrf* ts, void** ob)
{
    NK_SURFACE* srf = nullptr;
    const int rc = HR_ConvertNurbSrfToNK_SURFACE(ts, &srf);
    if (rc < 0)
        return rc;
    nk_srf_clamp(srf, 0, 0);
    // A form of 2 is lowered to 1 once the surface is clamped. The closed-direction tests in the
    // face code ask only for a form above 0, so such a direction still counts as closed.
    if (srf->formu == 2)
        srf->formu = 1;
    if (srf->formv == 2)
        srf->formv = 1;
    nk_set_sbox(srf);
    *ob = srf;
    return 0;
}

// The last node carrying a control point.
NK_NODE* last_cv_node(NK_SPLINE* bs)
{
    // The list is walked to its very end rather than taking noden, which marks the end of the
    // domain. An empty spline gives null.
    NK_NODE* p = bs->node0;
    while (p && p->next)
        p = p->next;
    return p;
}

// Rational control points are stored multiplied by their weight, which sits at index dim. The
// weight is kept and the new point scaled by it: M = (2, 3) with weight 0.5 is stored as (1, 1.5).
// M must hold at least dim values.
void set_cv(NK_SPLINE* bs, NK_NODE* nd, const double* M)
{
    const double w = bs->rat < 0 ? nd->Pw[bs->dim] : 1.0;
    for (int i = 0; i < bs->dim; i++)
        nd->Pw[i] = M[i] * w;
}

}  // namespace

// Makes the end of bs0 and the start of bs1 the same point by moving the last control point of one
// and the first of the other. Passing the same spline twice closes it. Both must be clamped, since
// only then does an end control point lie on the curve's end.
int JoinIGESSegments(NK_SPLINE* bs0, NK_SPLINE* bs1)
{
    // The dimension limit also protects E, S and M, which hold three values each.
    if (!bs0 || !bs1 || bs0->dim != bs1->dim || bs0->dim < 2 || bs0->dim > 3)
        return illegal(2854, "ILLEGAL INPUT: !bs0 || !bs1 || bs0->dim != bs1->dim || "
                             "bs0->dim < 2 || bs0->dim > 3");
    // Two different closed splines are refused: moving an end of either to meet the other would
    // open it.
    if (bs0 != bs1 && (bs0->form > 0 && bs1->form > 0))
        return illegal(2856, "ILLEGAL INPUT: bs0 != bs1 && (bs0->form > 0 && bs1->form > 0)");
    double a0, b0, a1, b1, E[3], S[3];
    spline_domain(bs0, &a0, &b0);
    spline_domain(bs1, &a1, &b1);
    if (nk_eval1_0(b0, bs0, E) < 0 || nk_eval1_0(a1, bs1, S) < 0)
        return -1;
    const int dim = bs0->dim;
    bool differ = false;
    // The comparison is exact, so even a rounding gap is closed. Ends that already agree skip all
    // editing and only have their forms and boxes refreshed.
    for (int i = 0; i < dim; i++)
        differ = differ || E[i] != S[i];
    if (differ) {
        double M[3];
        // A closed spline keeps its end and the open one comes to it; otherwise the two meet
        // halfway. With E = (1, 0) and S = (1.2, 0), two open splines meet at (1.1, 0), but if bs0
        // is closed they meet at (1, 0).
        for (int i = 0; i < dim; i++)
            M[i] = bs0 == bs1         ? 0.5 * (E[i] + S[i])
                   : bs0->form > 0 ? E[i]
                   : bs1->form > 0 ? S[i]
                                   : 0.5 * (E[i] + S[i]);
        // Each open spline is cut where it passes nearest the meeting point.
        if (bs0 != bs1 && bs0->form <= 0) {
            // The search starts from the end being joined. The cut is made only for a parameter
            // strictly inside the domain; otherwise the spline stays whole and the control point
            // move below closes the gap alone. Reparametrizing restores the old domain, so the cut
            // does not change the spline's parameter range.
            double h = b0;
            if (nk_crv_pt_param(bs0, M, 40, &h) >= 0 && h > a0 && h < b0 &&
                nk_bs_ext_end(bs0, h) == 1)
                nk_bs_reparam(bs0, a0, b0);
        }
        if (bs0 != bs1 && bs1->form <= 0) {
            double h = a1;
            if (nk_crv_pt_param(bs1, M, 40, &h) >= 0 && h > a1 && h < b1 &&
                nk_bs_ext_start(bs1, h) == 1)
                nk_bs_reparam(bs1, a1, b1);
        }
        // For a spline that was closed M is its own end point, so this leaves its shape as it was.
        // For one spline passed twice, both its end points become M.
        set_cv(bs0, last_cv_node(bs0), M);
        set_cv(bs1, bs1->node0, M);
        // Moving the ends can turn an open spline into a closed one, so the old forms are dropped
        // before they are computed again.
        bs0->form = bs1->form = 0;
    }
    nk_set_bs_form(bs0);
    nk_set_bs_box(bs0);
    if (bs1 != bs0) {
        nk_set_bs_form(bs1);
        nk_set_bs_box(bs1);
    }
    return 0;
}

int GetIGESAttributes(HR_IGESRFile* f, HR_IGESDirEntry* parent, HR_IGESDirEntry* pDE,
                      int* level, double* rgb, HR_IGESDirEntry** attribute)
{
    // The parent's attributes win when there is no entry of its own or when the parent's hierarchy
    // value is 0; in other cases the entry's own are used. The chosen entry also goes back through
    // attribute, and may be null.
    HR_IGESDirEntry* a = parent && (!pDE || HR_IGESHierarchy(parent) == 0) ? parent : pDE;
    if (attribute)
        *attribute = a;
    *level = a ? a->level : 0;
    // The grey is set before anything can return or fail, so rgb is always defined: a colour that
    // cannot be read simply leaves it.
    rgb[0] = rgb[1] = rgb[2] = 0.75;
    if (!a)
        return 0;
    if (a->colour < 0) {
        HR_IGESDirEntry* cde = nullptr;
        HR_IGESEntity* ce = nullptr;
        // A negative colour is a negated directory pointer: -45 means the colour definition at
        // entry 45. An entry of another type is ignored.
        if (read_entry(f, -a->colour, &cde, &ce) == 0 && cde->type == 314)
            for (int i = 0; i < 3; i++)
                rgb[i] = ce->e314.rgb[i];
    } else if (a->colour > 0) {
        float r, g, b;
        // A positive colour is a colour number, looked up in the toolkit's table.
        if (HR_IGESW_GetColorRGB(a->colour, &r, &g, &b) == 0) {
            rgb[0] = r;
            rgb[1] = g;
            rgb[2] = b;
        }
    }
    return 0;
}

// Reports the refusal and returns the code to pass on. It frees nothing, so the caller disposes of
// the refused object first.
int piece_refused(int dim)
{
    char text[120];
    std::snprintf(text, sizeof text,
                  "IGES curve refused: it cannot take the dimension %d of the curve it is part of",
                  dim);
    HR_ReportError(hr_nk_source, __LINE__, text);
    return HR_UNEXPECTED_VALUE;
}

// Going from two dimensions to three adds a zero third coordinate; going from three to two drops
// the third. The object stays the caller's, and after -1 it may already have been altered, so
// callers free it.
int curve_to_dim(void* ob, int dim)
{
    const int id = nk_ob_rec(ob);
    if ((id != NK_SPLINE_ID && id != NK_CURVE_ID) || (dim != 2 && dim != 3))
        return -1;
    const int has = nk_dim(ob);
    if (has != dim) {
        if (has == 2 && dim == 3) {
            if (id == NK_SPLINE_ID)
                nk_bs_add_dim(static_cast<NK_SPLINE*>(ob), 0.0);
            else
                nk_crv_add_dim(static_cast<NK_CURVE*>(ob), 0.0);
        } else if (has == 3 && dim == 2) {
            if (id == NK_SPLINE_ID)
                nk_bs_del_dim(static_cast<NK_SPLINE*>(ob), 2);
            else
                nk_crv_del_dim(static_cast<NK_CURVE*>(ob), 2);
        } else {
            return -1;
        }
    }
    if (id == NK_SPLINE_ID)
        return static_cast<NK_SPLINE*>(ob)->dim == dim ? 0 : -1;
    const NK_CURVE* crv = static_cast<NK_CURVE*>(ob);
    if (crv->dim != dim)
        return -1;
    // The curve's own dimension is not enough: each spline in its ring is checked, since a single
    // one of another dimension would be read with the wrong layout later.
    for (NK_SPLINE* bs : ring_splines(crv))
        if (bs->dim != dim)
            return -1;
    return 0;
}

// A dim of 0 accepts the curve in whatever dimension it has. When the dimension cannot be reached,
// the object is freed, *ob is null and the refusal is reported.
int referenced_curve(IGESImport& c, int ptr, int dim, void** ob)
{
    const int rc = referenced_curve(c, ptr, ob);
    if (rc < 0 || !dim || curve_to_dim(*ob, dim) == 0)
        return rc;
    free_object(*ob);
    *ob = nullptr;
    return piece_refused(dim);
}

// The object of a referenced entry, converted without a matrix; see the
// declaration.
int referenced_object(IGESImport& c, int ptr, void** ob, int* type)
{
    *ob = nullptr;
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    int rc = read_entry(c.f, ptr, &d, &e);
    if (rc < 0)
        return rc;
    // The type is written before the conversion, so it is set even when the conversion then fails.
    if (type)
        *type = d->type;
    // No parent matrix is passed, but the entry's own matrix is still applied. The placement of
    // the referring entity is added once, when the whole object is finished; passing it here would
    // apply it twice.
    rc = ConvertIGESGeometry(c, nullptr, d, e, ob);
    if (rc < 0)
        return rc;
    // The internal code 1 for an unhandled type is turned into a negative code, so callers see
    // either 0 with an object or a failure.
    if (rc > 0 || !*ob)
        return HR_NOT_SUPPORTED;
    return 0;
}

// The curve-like object of a referenced entry, converted without a matrix:
// a spline, or a curve. Unhandled types give HR_NOT_SUPPORTED, other
// objects HR_UNEXPECTED_VALUE.
int referenced_curve(IGESImport& c, int ptr, void** ob)
{
    const int rc = referenced_object(c, ptr, ob, nullptr);
    if (rc != 0)
        return rc;
    const int id = nk_ob_rec(*ob);
    if (id != NK_SPLINE_ID && id != NK_CURVE_ID) {
        free_object(*ob);
        *ob = nullptr;
        return HR_UNEXPECTED_VALUE;
    }
    return 0;
}

// A spline is wrapped and from then on belongs to the curve; a curve passes through unchanged.
// Callers go on with the returned pointer only.
NK_CURVE* as_curve(void* ob)
{
    if (nk_ob_rec(ob) == NK_SPLINE_ID)
        return nk_bs_to_crv(static_cast<NK_SPLINE*>(ob));
    return static_cast<NK_CURVE*>(ob);
}

// Adds a spline or curve to the end of *crv, pulling the neighbouring ends together when both are
// open. The piece is used up on every path, including refusal, so callers must not free it.
int append_piece(NK_CURVE** crv, void* piece, int dim)
{
    // Splines of two dimensions in one curve would be read and written
    // beyond the points of the smaller.
    if (curve_to_dim(piece, dim) != 0) {
        free_object(piece);
        return piece_refused(dim);
    }
    const bool is_bs = nk_ob_rec(piece) == NK_SPLINE_ID;
    NK_SPLINE* first = is_bs ? static_cast<NK_SPLINE*>(piece)
                             : static_cast<NK_CURVE*>(piece)->bs0;
    const int pform = is_bs ? first->form : static_cast<NK_CURVE*>(piece)->form;
    // The first piece becomes the curve itself; there is nothing to join it to yet.
    if (!*crv) {
        *crv = as_curve(piece);
        return 0;
    }
    NK_CURVE* cv = *crv;
    if (!first) {
        free_object(piece);
        return 0;
    }
    // Only open pieces can be joined end to end. If either side is closed or already marked, the
    // whole is marked -1 for unconnected: a full circle followed by a line gives -1. In the ring
    // of splines, bs0->prev is the last one.
    if (cv->form != 0 || pform != 0 || !cv->bs0)
        cv->form = -1;
    else
        JoinIGESSegments(cv->bs0->prev, first);
    // The mark is saved and put back after the piece is added, so that finish_composite sees it
    // whatever the kernel calls do to the form.
    const int mark = cv->form;
    if (is_bs) {
        if (nk_crv_add_bs(cv, first) != 0)
            free_object(piece);
    } else {
        nk_crv_append(cv, static_cast<NK_CURVE*>(piece));
        free_object(piece);
    }
    cv->form = mark;
    return 0;
}

// The form of a composite recomputed, an unconnected mark kept.
void finish_composite(NK_CURVE* crv)
{
    // The mark has to outlive the recomputation because AddIGESLoopToFace refuses to build loops
    // from curves whose form is -1.
    const bool unconnected = crv->form == -1;
    crv->form = 0;
    nk_set_crv_form(crv);
    if (unconnected)
        crv->form = -1;
    nk_set_crv_box(crv);
}

namespace {

// One spline of a curve-like object (a curve joined); the object is used up.
NK_SPLINE* as_spline(void* ob)
{
    if (nk_ob_rec(ob) == NK_SPLINE_ID)
        return static_cast<NK_SPLINE*>(ob);
    NK_SPLINE* bs = nullptr;
    // A failed conversion gives null, and the source object is freed all the same, so callers test
    // the result and never free ob.
    if (nk_ob_rec(ob) == NK_CURVE_ID && nk_ob_to_bs(ob, &bs) < 0)
        bs = nullptr;
    free_object(ob);
    return bs;
}

// The composite's members in order, each taking the composite's dimension
// dim (2 when it is used as a parameter-space curve).
int composite_curve(IGESImport& c, const HR_IGESEntity* e, int dim, void** ob)
{
    NK_CURVE* crv = nullptr;
    for (int i = 0; i < e->pointers.count; i++) {
        void* piece = nullptr;
        int rc = referenced_curve(c, e->pointers.de[i], &piece);
        if (rc == 0)
            rc = append_piece(&crv, piece, dim);
        // One failing member gives up the whole composite. The piece needs no freeing here, since
        // append_piece has already used it up.
        if (rc < 0) {
            free_object(crv);
            return rc;
        }
    }
    if (!crv)
        return HR_NOT_SUPPORTED;
    finish_composite(crv);
    *ob = crv;
    return 0;
}

int plane_geometry(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    const HR_IGESPlane& p = e->plane;
    // Without a bounding curve the plane is passed on as the surface the toolkit holds for it.
    if (!p.curve)
        return nurb_srf_to_surface(&p.srf, ob);
    void* bound = nullptr;
    const int rc = referenced_curve(c, p.curve, 3, &bound);
    if (rc < 0)
        return rc;
    NK_CURVE* crv = as_curve(bound);
    NK_FACE* face = nk_bld_face_pln(&crv, p.center, p.axis[2], p.axis[0], p.axis[1]);
    // When no planar face can be built from the boundary, the boundary curve itself becomes the
    // result, so the entity still yields an object.
    if (face) {
        free_object(crv);
        *ob = face;
    } else {
        *ob = crv;
    }
    return 0;
}

// A rail of a ruled surface: a spline, or a point.
int ruled_rail(IGESImport& c, int ptr, NK_SPLINE** bs, double* P, bool* is_point)
{
    *bs = nullptr;
    *is_point = false;
    HR_IGESDirEntry* d = nullptr;
    HR_IGESEntity* e = nullptr;
    int rc = read_entry(c.f, ptr, &d, &e);
    if (rc < 0)
        return rc;
    void* ob = nullptr;
    // The general conversion is used instead of referenced_curve because a rail may be a point,
    // which that function rejects.
    rc = ConvertIGESGeometry(c, nullptr, d, e, &ob);
    if (rc < 0)
        return rc;
    if (rc > 0 || !ob)
        return HR_UNEXPECTED_VALUE;
    if (nk_ob_rec(ob) == NK_POINT_ID) {
        const NK_POINT* pt = static_cast<NK_POINT*>(ob);
        for (int i = 0; i < 3; i++)
            P[i] = i < pt->dim ? pt->array[i] : 0.0;
        *is_point = true;
        free_object(ob);
        return 0;
    }
    const int id = nk_ob_rec(ob);
    if (id != NK_SPLINE_ID && id != NK_CURVE_ID) {
        free_object(ob);
        return HR_UNEXPECTED_VALUE;
    }
    // Both rails are brought to three dimensions here, so the surface builders get splines of
    // equal dimension.
    if (curve_to_dim(ob, 3) != 0) {
        free_object(ob);
        return piece_refused(3);
    }
    *bs = as_spline(ob);
    return *bs ? 0 : HR_UNEXPECTED_VALUE;
}

int ruled_surface(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    const HR_IGES118& r = e->e118;
    NK_SPLINE* bs[2] = {nullptr, nullptr};
    double P[2][3];
    bool point[2];
    // If the first rail fails, the second is not read and point[1] stays unset, so rc has to be
    // tested before the flags are.
    int rc = ruled_rail(c, r.de1, &bs[0], P[0], &point[0]);
    if (rc == 0)
        rc = ruled_rail(c, r.de2, &bs[1], P[1], &point[1]);
    // The rails are freed on success as well as on failure; each exit after they are loaded goes
    // through here.
    auto done = [&](int code) {
        for (NK_SPLINE* b : bs)
            if (b)
                nk_bs_free(&b);
        return code;
    };
    if (rc < 0)
        return done(rc);
    // Each rail must be a spline or a point, and at least one must be a spline, since two points
    // span no surface.
    if ((!bs[0] && !point[0]) || (!bs[1] && !point[1]) || (!bs[0] && !bs[1]))
        return done(HR_ILLEGAL_INPUT);
    // With the direction flag set, the start of the first rail is ruled to the end of the second
    // instead of to its start.
    if (r.dirflg && bs[1])
        nk_bs_rev(bs[1]);
    // Both rails get the domain 0 to 1 so that equal parameters correspond before their knots are
    // made compatible.
    for (NK_SPLINE* b : bs)
        if (b)
            nk_bs_reparam(b, 0.0, 1.0);
    NK_SURFACE* srf = nullptr;
    if (bs[0] && bs[1]) {
        if (nk_bs_compat2(bs[0], bs[1]) < 0)
            return done(HR_ILLEGAL_INPUT);
        srf = nk_srf_rul(bs[0], bs[1], 0.0, 1.0, 1);
    } else {
        // The point is the apex; v runs from the first rail to the second.
        const int k = bs[0] ? 0 : 1;
        // Here k is the spline's index and 1 - k the point's. With the point as second rail (k =
        // 0) the last two arguments are 1 and 0; with it as first rail they are 0 and 1.
        srf = nk_srf_cone_pt(bs[k], P[1 - k], 0.0, 1.0, k == 0 ? 1.0 : 0.0, k == 0 ? 0.0 : 1.0);
    }
    if (!srf)
        return done(HR_ILLEGAL_INPUT);
    *ob = srf;
    return done(0);
}

const double kTwoPi = 6.283185307179586;

int revolved_surface(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    const HR_IGES120& r = e->e120;
    double D[3];
    for (int i = 0; i < 3; i++)
        D[i] = r.axis_start[i] - r.axis_end[i];
    // Coinciding axis points give no direction. Note that D runs from the axis end to its start:
    // start (0, 0, 5) and end (0, 0, 0) give (0, 0, 1).
    if (nk_v_unit(D, 3) != 1)
        return HR_ILLEGAL_INPUT;
    void* gen = nullptr;
    const int rc = referenced_curve(c, r.generatrix, 3, &gen);
    if (rc < 0)
        return rc == HR_UNEXPECTED_VALUE ? HR_NOT_SUPPORTED : rc;
    NK_SPLINE* bs = as_spline(gen);
    if (!bs)
        return HR_NOT_SUPPORTED;
    double sa = r.sa, ta = r.ta;
    int code = 0;
    NK_SURFACE* srf = nullptr;
    // The full turn is built as the arc 0 .. 2 pi too, so that v = 0 is
    // the generatrix itself as IGES has it.
    if (!(ta - sa > 0.035 && ta - sa < 5.933185307179587)) {
        sa = 0.0;
        ta = kTwoPi;
    }
    srf = nk_srf_rev_ang(bs, r.axis_start, D, sa, ta, 0, 0.0, &code);
    nk_bs_free(&bs);
    if (!srf)
        return HR_ILLEGAL_INPUT;
    // The v direction takes the angles in radians as its domain, so a quarter turn from 0 runs
    // from 0 to about 1.5708. It uses sa and ta as they stand after the full-turn case above.
    nk_srf_reparam(srf, 1, sa, ta);
    *ob = srf;
    return 0;
}

int tabulated_cylinder(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    void* dir = nullptr;
    const int rc = referenced_curve(c, e->e122.directrix, 3, &dir);
    if (rc < 0)
        return rc;
    NK_SPLINE* bs = as_spline(dir);
    if (!bs)
        return HR_UNEXPECTED_VALUE;
    double S[3] = {0, 0, 0};
    // The extrusion is measured from the directrix's first point. The dimension is tested first
    // because S holds three values.
    if (bs->dim != 3 || nk_eval1_0(*bs->node0->t, bs, S) < 0) {
        nk_bs_free(&bs);
        return HR_UNEXPECTED_VALUE;
    }
    double D[3];
    for (int i = 0; i < 3; i++)
        D[i] = e->e122.terminate[i] - S[i];
    // The terminate point gives both direction and height: a directrix starting at (1, 0, 0) with
    // terminate point (1, 0, 4) is extruded by 4 along (0, 0, 1).
    const double len = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
    // Written as a negation so that a length that is not a number is refused along with zero.
    if (!(len > 0.0)) {
        nk_bs_free(&bs);
        return HR_ILLEGAL_INPUT;
    }
    for (double& d : D)
        d /= len;
    NK_SURFACE* srf = nk_srf_extrude(bs, D, len, 0.0, 1.0);
    nk_bs_free(&bs);
    if (!srf)
        return HR_ILLEGAL_INPUT;
    *ob = srf;
    return 0;
}

int offset_curve(IGESImport& c, HR_IGESEntity* e, void** ob)
{
    const HR_IGES130& o = e->e130;
    // Only the constant offset distance, flag 1, is converted, which is why d1 is the one distance
    // used below.
    if (o.flag != 1)
        return HR_NOT_SUPPORTED;
    void* base = nullptr;
    const int rc = referenced_curve(c, o.de, 3, &base);
    if (rc < 0)
        return rc;
    NK_CURVE* crv = as_curve(base);
    NK_OFF_PAR* par = nk_bld_off(o.normal, 0, o.d1, 0.001, nullptr);
    int err = 0;
    NK_CURVE* off = par ? nk_crv_off(crv, par, &err) : nullptr;
    // The parameters and the base curve are released whether or not the offset succeeded; the
    // result is a curve of its own.
    nk_free_off(&par);
    free_object(crv);
    if (!off)
        return HR_NOT_SUPPORTED;
    off->form = 0;
    nk_set_crv_form(off);
    *ob = off;
    return 0;
}

// The solid primitives and analytic surfaces: the shells and surfaces of
// the primitive records. 1 for another type.
int csg_primitive(int type, HR_IGESEntity* e, void** ob)
{
    NK_SHELL* sh = nullptr;
    NK_SURFACE* srf = nullptr;
    int rc = 0;
    switch (type) {
    case 150:
    case 152: rc = HR_ConvertBlockToNK_SHELL(&e->block, &sh); break;
    case 192:
    case 194:
        // An analytic surface of no extent: only a face's loops give it one.
        if (e->frustrum.height == 0.0)
            return HR_NOT_SUPPORTED;
        rc = HR_ConvertFrustrumToNK_SHELL(&e->frustrum, &sh);
        break;
    case 154:
    case 156: rc = HR_ConvertFrustrumToNK_SHELL(&e->frustrum, &sh); break;
    case 158:
    case 168:
    case 196: rc = HR_ConvertSphereToNK_SURFACE(&e->sphere, &srf); break;
    case 160:
    case 198: rc = HR_ConvertTorusToNK_SURFACE(&e->torus, &srf); break;
    default: return 1;
    }
    if (rc < 0)
        return rc;
    *ob = sh ? static_cast<void*>(sh) : static_cast<void*>(srf);
    return *ob ? 0 : HR_NOT_SUPPORTED;
}

// The caller passes the result code of the conversion that filled n. The toolkit curve is freed on
// both paths, so nothing is left to release after this call.
int toolkit_curve(int rc, HR_Nurb* n, int dim, void** ob)
{
    if (rc >= 0)
        rc = nurb_to_spline(n, dim, ob);
    free_nurb(n);
    return rc;
}

// The conversion of one geometric entity by type: 0 with an object, 1 for
// a type not handled here, or a negative code.
int geometry_by_type(IGESImport& c, HR_IGESDirEntry* pDE, HR_IGESEntity* e, void** ob)
{
    // An entity use of 5 marks a curve in a surface's parameter plane, which is built in two
    // dimensions; everything else is built in three.
    const int dim = HR_IGESEntityUse(pDE) == 5 ? 2 : 3;
    // Zeroed so that free_nurb finds defined members even when a conversion fails before filling
    // them.
    HR_Nurb n = {};
    switch (pDE->type) {
    case 100:
        return toolkit_curve(
            HR_IGES_100ToNurb(e->e100.z, e->e100.center, e->e100.start, e->e100.end, dim, &n),
            &n, dim, ob);
    case 102: return composite_curve(c, e, dim, ob);
    case 104:
        return toolkit_curve(HR_IGES_104ToNurb(pDE->form, e->e104.coeff, e->e104.z,
                                               e->e104.start, e->e104.end, dim, &n),
                             &n, dim, ob);
    // A missing toolkit curve gives 1, like an unhandled type; callers end up with
    // HR_NOT_SUPPORTED for it.
    case 106: return e->e106.nurb ? nurb_to_spline(e->e106.nurb, dim, ob) : 1;
    case 108:
    case 190: return plane_geometry(c, e, ob);
    case 110:
        return toolkit_curve(HR_IGES_110ToNurb(e->e110.start, e->e110.end, dim, &n), &n, dim,
                             ob);
    case 112:
    case 126: return e->curve.nurb ? nurb_to_spline(e->curve.nurb, dim, ob) : 1;
    case 114:
    case 128: return e->surface.srf ? nurb_srf_to_surface(e->surface.srf, ob) : 1;
    case 116: {
        // A point is built in three dimensions whatever the entity use says, matching the three
        // coordinates copied into it.
        NK_POINT* pt = nk_bld_pt(3, nullptr);
        if (!pt)
            return HR_OUT_OF_MEMORY;
        std::memcpy(pt->array, e->e116.point, 3 * sizeof(double));
        *ob = pt;
        return 0;
    }
    case 118: return ruled_surface(c, e, ob);
    case 120: return revolved_surface(c, e, ob);
    case 122: return tabulated_cylinder(c, e, ob);
    case 130: return offset_curve(c, e, ob);
    case 140: return HR_NOT_SUPPORTED;
    default: return csg_primitive(pDE->type, e, ob);
    }
}

// What follows every conversion: the placement, then a spline with kinks
// made a curve and curves split at their kinks. Returns the object.
void* geometry_tail(void* ob, const double* M, const double* own)
{
    HR_Xform T;
    chain_xform(M, own, T);
    // The object is moved before its box is computed and its kinks are examined, so both describe
    // the placed geometry.
    move_object(ob, T);
    if (nk_ob_rec(ob) == NK_SPLINE_ID) {
        NK_SPLINE* bs = static_cast<NK_SPLINE*>(ob);
        nk_set_bs_box(bs);
        if (bs->n > 1 && !nk_q_g1(bs)) {
            NK_CURVE* crv = nk_bs_to_crv(bs);
            // If the spline cannot be wrapped as a curve, it is kept as it is rather than lost.
            if (crv)
                ob = crv;
        }
    }
    if (nk_ob_rec(ob) == NK_CURVE_ID) {
        NK_CURVE* crv = static_cast<NK_CURVE*>(ob);
        if (crv->nbs > 1 || (crv->bs0 && crv->bs0->m > 1)) {
            nk_crv_split_kinks(crv);
            nk_crv_merge_bs(crv);
        }
        // Splitting and merging change the ring, so the current-spline pointer is set back to the
        // first one.
        crv->bs = crv->bs0;
    }
    return ob;
}

}  // namespace

// Converts without entering pDE in the chain. ConvertIGESEntity calls this one because it already
// holds the guard for the same entry. A result of 1 leaves *ob null, and that caller then tries
// the trimmed surfaces, shells and groups.
int convert_geometry(IGESImport& c, const double* M, HR_IGESDirEntry* pDE, HR_IGESEntity* e,
                     void** ob)
{
    *ob = nullptr;
    int rc = geometry_by_type(c, pDE, e, ob);
    if (rc < 0 || rc == 1) {
        free_object(*ob);
        *ob = nullptr;
        return rc;
    }
    if (!*ob)
        return HR_NOT_SUPPORTED;
    *ob = geometry_tail(*ob, M, e->xform);
    return 0;
}

int ConvertIGESGeometry(IGESImport& c, const double* M, HR_IGESDirEntry* pDE,
                        HR_IGESEntity* e, void** ob)
{
    *ob = nullptr;
    // References come through here. The guard refuses an entry that is already being converted
    // further up, so entities that refer to each other in a circle end with a code instead of
    // recursing without end.
    ChainGuard guard(c, pDE);
    if (!guard.ok)
        return HR_UNEXPECTED_VALUE;
    return convert_geometry(c, M, pDE, e, ob);
}
