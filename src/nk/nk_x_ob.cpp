// nk_x_ob: intersections of two kernel objects of any supported kinds,
// dispatched by their classes to pair drivers that all answer with an array
// of isolated points (3 doubles each, kernel memory) and the curves (one
// curve, or a list of them joined where their ends meet).
#include "src/nk/nkapi.h"

#include "kernel/nk.h"

#include <cstring>
#include <vector>

namespace {
// Sorts two objects into kinds and intersects them with the matching pair driver. nk_x_ob_ob is
// the entry point: lists are dealt with first, then curves, then surfaces, shells and faces. A
// pair driver converts its input, runs a kernel intersector, gathers what it finds in a Result and
// hands that to the caller only on success. List drivers call nk_x_ob_ob again for each member, so
// nested lists unfold by recursion. A return of 0 means success and negative codes say why nothing
// came back; their meaning differs between drivers.
enum Kind { kOther, kList, kCurve, kSurface, kFace, kShell };

// Tedges and boundaries count as curves, because nk_ob_to_crv is what the curve drivers run on
// them. Both list classes share kList, and list_driver tells them apart again when it fetches
// members.
Kind kind_of(void* ob)
{
    switch (nk_ob_rec(ob)) {
    case NK_LIST_ID:
    case NK_CRVS_LIST_ID:
        return kList;
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
    case NK_TEDGE_ID:
    case NK_BOUNDARY_ID:
        return kCurve;
    case NK_SURFACE_ID:
        return kSurface;
    case NK_FACE_ID:
        return kFace;
    case NK_SHELL_ID:
        return kShell;
    default:
        return kOther;
    }
}

// Gathered points and curves of a driver, handed out in the uniform form.
struct Result {
    // Flat x, y, z triples, so the size stays a multiple of 3.
    std::vector<double> pts;
    // Stays null until the first curve arrives, so null and an empty list both mean no curves.
    NK_LIST* crvs = nullptr;

    // Frees whatever was not handed out, which lets a driver return an error without cleaning up
    // its gathered curves.
    ~Result() { nk_free((void**)&crvs); }
    // Takes ownership of c in every case: the list owns it, or it is freed when no list could be
    // created. Callers must not use or free c afterwards. Null is accepted, so the result of a
    // failed copy can be passed straight in.
    void add_curve(void* c)
    {
        if (!c)
            return;
        if (!crvs)
            crvs = (NK_LIST*)nk_new(NK_LIST_ID);
        if (crvs)
            nk_list_add(crvs, c, 1);
        else
            nk_free(&c);
    }
    // A driver's curve output: a list's members copied, a curve taken.
    void take_curves(void* c)
    {
        if (!c)
            return;
        if (nk_ob_rec(c) == NK_LIST_ID) {
            NK_LIST* l = (NK_LIST*)c;
            // The members are copied because the list that holds them is freed right after. The
            // walk stops at length as well as at a null link, so it ends whether or not the links
            // close into a ring.
            NK_LINK* k = l->link0;
            for (int i = 0; k && i < l->length; ++i, k = k->next)
                if (k->ob)
                    add_curve(nk_copy(k->ob));
            nk_free(&c);
        } else {
            add_curve(c);
        }
    }
    bool empty() const { return pts.empty() && (!crvs || crvs->length == 0); }
    // Moves the gathered data to the caller. It writes only the outputs it has data for, so they
    // must have been cleared by start5 beforehand. Six doubles give *npts = 2; if the array cannot
    // be allocated, the count goes back to 0 so that it agrees with the null pointer.
    void hand_out(int* npts, double** out_pts, void** out_crvs)
    {
        *npts = (int)(pts.size() / 3);
        if (!pts.empty()) {
            *out_pts = (double*)nk_mem_alloc(pts.size() * sizeof(double));
            if (*out_pts)
                std::memcpy(*out_pts, pts.data(), pts.size() * sizeof(double));
            else
                *npts = 0;
        }
        if (crvs && crvs->length == 1) {
            NK_LINK* k = crvs->link0;
            *out_crvs = k->ob;
            // The link gives up its ownership first; otherwise freeing the list on the next line
            // would destroy the curve just handed out.
            k->owned = 0;
            nk_free((void**)&crvs);
        } else if (crvs && crvs->length > 1) {
            void* l = crvs;
            // Detached before joining, so the destructor cannot free a list that now belongs to
            // the caller.
            crvs = nullptr;
            nk_join_crvs(&l);
            *out_crvs = l;
        }
    }
};

// Checks and clears the outputs before looking at the inputs. After -2 the caller therefore holds
// null pointers and a zero count, while after -1 nothing has been written.
int start5(void* a, void* b, int* npts, double** pts, void** crvs)
{
    if (!npts || !pts || !crvs)
        return -1;
    *npts = 0;
    *pts = nullptr;
    *crvs = nullptr;
    return !a || !b ? -2 : 0;
}

// Overload resolution prefers this plain function to the template for NK_CURVE**, so curves go
// through nk_free_crv and other kinds through nk_free.
void drop(NK_CURVE** c) { nk_free_crv(c); }
template <class T>
void drop(T** ob)
{
    nk_free((void**)ob);
}

// The opening of a pair driver: its outputs cleared (start5), then obA and
// obB converted into owned copies *A and *B of the kinds it works on. 0, or
// the driver's answer: -1/-2 from start5, -3 when obA does not convert, -4
// when obB does not (nothing is left to free then).
template <class TA, class TB>
int open_pair(void* obA, void* obB, int* npts, double** pts, void** crvs,
              int (*toA)(void*, TA**), TA** A, int (*toB)(void*, TB**), TB** B)
{
    const int rc = start5(obA, obB, npts, pts, crvs);
    if (rc != 0)
        return rc;
    // A converter may report success and still leave null, or fail with something half built, so
    // both are tested and *A is dropped either way.
    if (toA(obA, A) != 0 || !*A) {
        drop(A);
        return -3;
    }
    if (toB(obB, B) != 0 || !*B) {
        drop(A);
        drop(B);
        return -4;
    }
    return 0;
}

}  // namespace

// Walks the ring of intersection records in order along A. A record that opens an overlap yields
// the piece of A up to the record that closes it, plus both end points; other records yield a
// point. A kernel failure and an empty record ring both answer -5.
int nk_xob_crv_crv(void* obA, void* obB, int* npts, double** pts, void** crvs)
{
    NK_CURVE* A = nullptr;
    NK_CURVE* B = nullptr;
    int rc = open_pair(obA, obB, npts, pts, crvs, nk_ob_to_crv, &A, nk_ob_to_crv, &B);
    if (rc != 0)
        return rc;
    // Holds if the getter leaves it untouched; the header then gets 2 * 0.001 = 0.002.
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    NK_XCC_HEADER* x = nk_bld_xcc_header(A, B, 2 * itol, nullptr);
    int err = 0;
    if (x)
        nk_xcc_eps(x, &err);
    Result res;
    if (!x || err || !x->ccxd0) {
        rc = -5;
    } else {
        NK_CCXD* first = x->ccxd0;
        NK_CCXD* r = first;
        // The guard bounds the walk should the ring not lead back to its first record.
        for (long guard = 0; r && guard < 10000000; ++guard) {
            if (r->next != r && r->to == 0) {  // an overlap run opens at r
                res.pts.insert(res.pts.end(), r->A, r->A + 3);
                NK_CCXD* s = r->next;
                // Skips records inside the run. With records r0 (isolated), r1 (to = 0), r2 (from
                // = to = 0) and r3 (from = 0, to not 0), the run goes from r1 to r3: one piece
                // between their s values, and the points of r0, r1 and r3.
                while (s != first && s->from == 0 && s->to == 0)
                    s = s->next;
                if (s == first)
                    break;
                NK_CURVE* piece = nullptr;
                if (nk_crv_subcrv(A, nullptr, nullptr, r->s, s->s, &piece) == 0)
                    res.add_curve(piece);
                // Continues from the closing record, whose point is added below, so the inner
                // records give no points of their own.
                r = s;
            }
            const size_t n = res.pts.size();
            // Compares with the last stored point only, which removes neighbours closer than itol,
            // such as the two ends of a very short run. Equal points further apart in the ring
            // both stay.
            if (n == 0 || !nk_q_pt_eq_eps(r->A, &res.pts[n - 3], itol, 3))
                res.pts.insert(res.pts.end(), r->A, r->A + 3);
            r = r->next;
            if (r == first)
                break;
        }
        rc = res.empty() ? -6 : 0;
    }
    nk_free_xcc_header(&x);
    nk_free_crv(&A);
    nk_free_crv(&B);
    if (rc == 0)
        res.hand_out(npts, pts, crvs);
    return rc;
}

// Differs from the curve-curve walk in two ways: each stretch between neighbouring records becomes
// its own piece, left to hand_out to join, and the point of each record is stored without
// comparing it to the one before.
int nk_xob_crv_srf(void* obA, void* obB, int* npts, double** pts, void** crvs)
{
    NK_CURVE* crv = nullptr;
    NK_SURFACE* srf = nullptr;
    int rc = open_pair(obA, obB, npts, pts, crvs, nk_ob_to_crv, &crv, nk_ob_to_srf, &srf);
    if (rc != 0)
        return rc;
    double itol = 0.001;
    nk_get_isect_tol(&itol);
    NK_XCS_HEADER* x = nk_bld_xcs_header(crv, srf, 2 * itol, nullptr);
    int err = 0;
    if (x)
        nk_x_cs_eps(x, &err);
    Result res;
    if (!x || err || !x->csxd0) {
        rc = -5;
    } else {
        NK_CSXD* first = x->csxd0;
        NK_CSXD* r = first;
        for (long guard = 0; r && guard < 10000000; ++guard) {
            // A stretch on the surface from r to its successor.
            if (r->to == 0 && r->next && r->next != r) {
                NK_CURVE* piece = nullptr;
                if (nk_crv_subcrv(crv, nullptr, nullptr, r->t, r->next->t, &piece) == 0)
                    res.add_curve(piece);
            }
            res.pts.insert(res.pts.end(), r->C, r->C + 3);
            r = r->next;
            if (r == first)
                break;
        }
        rc = res.empty() ? -6 : 0;
    }
    // The header was built on the two converted copies, so it is released before them.
    nk_free_xcs_header(&x);
    nk_free_crv(&crv);
    nk_free((void**)&srf);
    if (rc == 0)
        res.hand_out(npts, pts, crvs);
    return rc;
}

int nk_xob_crv_face(void* obA, void* obB, int* npts, double** pts, void** crvs)
{
    NK_CURVE* crv = nullptr;
    NK_FACE* face = nullptr;
    int rc = open_pair(obA, obB, npts, pts, crvs, nk_ob_to_crv, &crv, nk_ob_to_face, &face);
    if (rc != 0)
        return rc;
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    // A free-standing trimmed edge on the curve (it owns the curve now).
    NK_TEDGE* te = nk_bld_te(nullptr, nullptr, nullptr, crv, tol, 0, 0, 0, nullptr, tol, nullptr);
    // On failure the edge has not taken the curve, so it is freed here. On the normal path it goes
    // with te, and must not be freed a second time.
    if (!te) {
        nk_free_crv(&crv);
        nk_free((void**)&face);
        return -3;
    }
    NK_TEFXD* ring = nullptr;
    int flag = 0, err = 0;
    nk_x_te_fac(te, face, tol, &ring, &flag, &err);
    Result res;
    // A set flag is treated as failure just like err. An empty ring is not: it falls through and
    // ends as -6.
    if (err || flag) {
        rc = -5;
    } else {
        // No ring: the curve misses the face, which is "nothing found".
        NK_TEFXD* d = ring;
        for (long guard = 0; d && guard < 10000000; ++guard) {
            // A missing successor wraps to the start of the ring. When that makes nx equal to d
            // there is a single record and no stretch to cut.
            NK_TEFXD* nx = d->next ? d->next : ring;
            if (d->hits && d->hits->to > 2 && nx != d) {  // the edge runs on the face
                NK_CURVE* piece = nullptr;
                // crv is still read here although te owns it, so te has to outlive this loop.
                if (nk_crv_subcrv(crv, nullptr, nullptr, d->t, nx->t, &piece) == 0)
                    res.add_curve(piece);
            }
            res.pts.insert(res.pts.end(), d->P, d->P + 3);
            d = d->next;
            if (d == ring)
                break;
        }
        rc = res.empty() ? -6 : 0;
    }
    nk_free_tefxd(&ring);
    nk_free((void**)&te);
    nk_free((void**)&face);
    if (rc == 0)
        res.hand_out(npts, pts, crvs);
    return rc;
}

// Runs the curve against each face of the shell and pools the answers. A face that fails or is
// missed is passed over, and only a pool that stays empty gives -4. obA is handed on unconverted,
// since nk_xob_crv_face makes its own copy each time. Here -3 means that the shell did not
// convert.
int nk_xob_crv_sh(void* obA, void* obB, int* npts, double** pts, void** crvs)
{
    int rc = start5(obA, obB, npts, pts, crvs);
    if (rc != 0)
        return rc;
    NK_SHELL* sh = nullptr;
    if (nk_ob_to_sh(obB, &sh) != 0 || !sh) {
        nk_free((void**)&sh);
        return -3;
    }
    Result res;
    NK_FACE* f = sh->face0;
    for (long guard = 0; f && guard < 10000000; ++guard) {
        int n = 0;
        double* p = nullptr;
        void* c = nullptr;
        if (nk_xob_crv_face(obA, f, &n, &p, &c) == 0) {
            if (p && n > 0)
                res.pts.insert(res.pts.end(), p, p + 3 * (size_t)n);
            res.take_curves(c);
        } else {
            nk_free(&c);
        }
        // The kernel wants the size of the block back, and it must match what hand_out allocated:
        // two points make 2 * 3 * 8 = 48 bytes.
        nk_mem_free((void**)&p, (size_t)(n > 0 ? n : 0) * 3 * sizeof(double));
        f = f->next;
        if (f == sh->face0)
            break;
    }
    nk_free((void**)&sh);
    if (res.empty())
        return -4;
    res.hand_out(npts, pts, crvs);
    // A point on an edge is met by both faces: keep one of each cluster.
    if (*npts >= 2)
        nk_pts_dedup(npts, pts);
    return 0;
}
int nk_xob_srf_srf(void* obA, void* obB, int* npts, double** pts, void** crvs)
{
    // Converted copies: a surface given twice meets itself as two
    // coincident surfaces.
    NK_SURFACE* A = nullptr;
    NK_SURFACE* B = nullptr;
    int rc = open_pair(obA, obB, npts, pts, crvs, nk_ob_to_srf, &A, nk_ob_to_srf, &B);
    if (rc != 0)
        return rc;
    double dtol = 0.01, itol = 0.001;
    nk_get_dist_tol(&dtol);
    nk_get_isect_tol(&itol);
    NK_XSS_3D_HEADER* x = nk_bld_xss3d_header(A, B, nullptr, nullptr, nullptr, dtol);
    int err = 0;
    if (x)
        nk_x_srf_srf_3d(x, 2 * itol, nullptr, 1, &err);
    Result res;
    if (!x || err) {
        rc = -5;
    } else {
        // Both curve lists, x_crvs and x_crvs_ov, go into one result. The curves are copied
        // because the header that holds them is freed below.
        for (NK_CRVS_LIST* l : {x->x_crvs, x->x_crvs_ov})
            for (NK_CRVS* c = l ? l->crvs0 : nullptr; c; c = c->next)
                if (c->crv)
                    res.add_curve(nk_copy(c->crv));
        // The chain ends at cpn, even if that point still has a successor.
        if (x->x_pts)
            for (NK_CPOINT* cp = x->x_pts->cp1; cp; cp = cp->next) {
                res.pts.insert(res.pts.end(), cp->Pw, cp->Pw + 3);
                if (cp == x->x_pts->cpn)
                    break;
            }
        rc = res.empty() ? -6 : 0;
    }
    nk_free((void**)&x);
    nk_free((void**)&A);
    nk_free((void**)&B);
    if (rc == 0)
        res.hand_out(npts, pts, crvs);
    return rc;
}
// Converts both operands to shells, so a face or a surface can be the partner. It answers with
// curves only.
int nk_xob_sh_ob(void* obA, void* obB, void** crvs)
{
    NK_SHELL* A = nullptr;
    NK_SHELL* B = nullptr;
    int n = 0;
    // Stand in for the point outputs that open_pair and hand_out expect. No points are gathered
    // here, so this stays null and needs no freeing.
    double* none = nullptr;
    int rc = open_pair(obA, obB, &n, &none, crvs, nk_ob_to_sh, &A, nk_ob_to_sh, &B);
    if (rc != 0)
        return rc;
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    NK_FACE_TEDLS* lstA = nullptr;
    NK_FACE_TEDLS* lstB = nullptr;
    Result res;
    const NK_MMBOX* ba = nk_ob_box(A);
    const NK_MMBOX* bb = nk_ob_box(B);
    // Boxes further apart than tol cannot meet, which spares the full shell intersection.
    if (!ba || !bb || !nk_box_near(ba, bb, tol, 3)) {
        rc = -5;
    } else {
        int err = 0;
        nk_sh_x_tedls(A, B, tol, &lstA, &lstB, &err);
        if (err != 0 || !lstA || !lstB) {
            rc = -10;
        } else {
            // The 3-D edge of every new tedge on A's faces.
            NK_FACE_TEDLS* e = lstA;
            do {
                // A chain is the stretch from head to tail, so the walk stops at tail whatever its
                // next points to.
                for (NK_TEDL_CHAIN* c = e->chains; c; c = c->next)
                    for (NK_TEDL* r = c->head; r; r = r == c->tail ? nullptr : r->next) {
                        NK_CURVE* edge = r->te ? nk_te_edge(r->te) : nullptr;
                        if (edge)
                            res.add_curve(nk_copy(edge));
                    }
                e = e->next;
            } while (e && e != lstA);
            rc = res.crvs && res.crvs->length > 0 ? 0 : -11;
        }
    }
    nk_free_face_tedls(&lstA, 1);
    nk_free_face_tedls(&lstB, 1);
    nk_free((void**)&A);
    nk_free((void**)&B);
    if (rc == 0)
        res.hand_out(&n, &none, crvs);
    return rc;
}
// Also serves a surface paired with a face, since nk_ob_to_face converts both operands. Like the
// shell driver it answers with curves only.
int nk_xob_face_face(void* obA, void* obB, void** crvs)
{
    NK_FACE* fA = nullptr;
    NK_FACE* fB = nullptr;
    int n = 0;
    double* none = nullptr;
    int rc = open_pair(obA, obB, &n, &none, crvs, nk_ob_to_face, &fA, nk_ob_to_face, &fB);
    if (rc != 0)
        return rc;
    double dtol = 0.01;
    nk_get_dist_tol(&dtol);
    NK_XFF_HEADER* x = (NK_XFF_HEADER*)nk_new(NK_XFF_HEADER_ID);
    int err = 0;
    Result res;
    if (x) {
        x->fA = fA;
        x->fB = fB;
        x->ftol = dtol;
        nk_x_face_face_eps(x, &err);
    }
    if (!x || err || !x->nteAdp) {
        rc = -5;
    } else {
        // Every tedge of the ring that each new tedge belongs to.
        NK_TEDL* d = x->nteAdp;
        for (long g = 0; d && g < 1000000; ++g) {
            NK_TEDGE* te = d->te;
            for (long k = 0; te && k < 1000000; ++k) {
                NK_CURVE* e = nk_te_edge(te);
                if (e)
                    res.add_curve(nk_copy(e));
                te = te->next;
                if (te == d->te)
                    break;
            }
            d = d->next;
            if (d == x->nteAdp)
                break;
        }
        rc = res.crvs && res.crvs->length > 0 ? 0 : -6;
    }
    // Goes before fA and fB, which it still points to.
    nk_free((void**)&x);
    nk_free((void**)&fA);
    nk_free((void**)&fB);
    if (rc == 0)
        res.hand_out(&n, &none, crvs);
    return rc;
}

// The list drivers: X against every member of the list L in turn.
static int list_driver(void* X, void* L, bool x_first, int* npts, double** pts, void** crvs)
{
    int rc = x_first ? start5(X, L, npts, pts, crvs) : start5(L, X, npts, pts, crvs);
    if (rc != 0)
        return rc;
    const int k = nk_ob_rec(L);
    if (k != NK_LIST_ID && k != NK_CRVS_LIST_ID)
        return -3;
    const int count = nk_count(L);
    Result res;
    for (int i = 0; i < count; ++i) {
        // A plain list is read through nk_list_next, which takes no index, while a curves list is
        // read by position.
        void* m = k == NK_LIST_ID ? nk_list_next((NK_LIST*)L) : nk_child(L, i);
        int n = 0;
        double* p = nullptr;
        void* c = nullptr;
        // The order of the operands is kept as the caller gave it. A null member comes back as -2
        // and is skipped; a member of an unsupported kind answers 0 with nothing and adds nothing.
        rc = x_first ? nk_x_ob_ob(X, m, &n, &p, &c) : nk_x_ob_ob(m, X, &n, &p, &c);
        if (rc == 0) {
            if (p && n > 0)
                res.pts.insert(res.pts.end(), p, p + 3 * (size_t)n);
            res.take_curves(c);
        } else {
            nk_free(&c);
        }
        nk_mem_free((void**)&p, (size_t)(n > 0 ? n : 0) * 3 * sizeof(double));
    }
    if (res.empty())
        return -6;
    // What earlier members found stands even when the last one missed.
    res.hand_out(npts, pts, crvs);
    return 0;
}

int nk_xob_crv_list(void* a, void* l, int* n, double** p, void** c)
{
    return list_driver(a, l, true, n, p, c);
}
// Walks l and sets each member against the whole of b; nk_x_ob_ob then walks b in turn. Lists of 2
// and 3 plain objects thus lead to 6 pair calls.
int nk_xob_list_list(void* l, void* b, int* n, double** p, void** c)
{
    return list_driver(b, l, false, n, p, c);
}
int nk_xob_srf_list(void* a, void* l, int* n, double** p, void** c)
{
    return list_driver(a, l, true, n, p, c);
}
int nk_xob_face_list(void* a, void* l, int* n, double** p, void** c)
{
    return list_driver(a, l, true, n, p, c);
}
int nk_xob_sh_list(void* a, void* l, int* n, double** p, void** c)
{
    return list_driver(a, l, true, n, p, c);
}

// Clears the outputs, picks the driver and tidies up after it. On a driver's error all three
// outputs are reset, so the caller has nothing to free.
int nk_x_ob_ob(void* obA, void* obB, int* npts, double** pts, void** crvs)
{
    const int open = start5(obA, obB, npts, pts, crvs);
    if (open != 0)
        return open;
    const Kind a = kind_of(obA), b = kind_of(obB);
    int rc = 0;
    // An unsupported kind is not an error: the answer is 0 with empty outputs, whereas a supported
    // pair that misses gives a negative code.
    if (a == kOther || b == kOther)
        return 0;
    if (a == kList || b == kList) {
        void* L = a == kList ? obA : obB;
        // X is the operand that is not the list. The list drivers take it first, so for a list
        // given first the operands are swapped.
        void* X = a == kList ? obB : obA;
        const Kind x = a == kList ? b : a;
        if (x == kList)
            rc = nk_xob_list_list(obA, obB, npts, pts, crvs);
        else if (x == kCurve)
            rc = nk_xob_crv_list(X, L, npts, pts, crvs);
        else if (x == kSurface)
            rc = nk_xob_srf_list(X, L, npts, pts, crvs);
        else if (x == kFace)
            rc = nk_xob_face_list(X, L, npts, pts, crvs);
        else
            rc = nk_xob_sh_list(X, L, npts, pts, crvs);
    } else if (a == kCurve || b == kCurve) {
        void* C = a == kCurve ? obA : obB;
        void* X = a == kCurve ? obB : obA;
        const Kind x = a == kCurve ? b : a;
        if (x == kCurve)
            rc = nk_xob_crv_crv(obA, obB, npts, pts, crvs);
        else if (x == kSurface)
            rc = nk_xob_crv_srf(C, X, npts, pts, crvs);
        else if (x == kFace)
            rc = nk_xob_crv_face(C, X, npts, pts, crvs);
        else
            rc = nk_xob_crv_sh(C, X, npts, pts, crvs);
    } else if (a == kSurface && b == kSurface) {
        // From here on only surfaces, faces and shells remain. Any pair with a shell goes to the
        // shell driver, and what is left is face with face or face with surface.
        rc = nk_xob_srf_srf(obA, obB, npts, pts, crvs);
    } else if (a == kShell || b == kShell) {
        rc = nk_xob_sh_ob(obA, obB, crvs);
    } else {
        rc = nk_xob_face_face(obA, obB, crvs);
    }
    if (rc != 0) {
        nk_free(crvs);
        *crvs = nullptr;
        // The size is worked out from *npts, so the count may be zeroed only after this call.
        nk_mem_free((void**)pts, (size_t)(*npts > 0 ? *npts : 0) * 3 * sizeof(double));
        *pts = nullptr;
        *npts = 0;
        return rc;
    }
    // Applies only while kernel checking is switched on. Curves that fail are dropped and the
    // answer is -99, but points already found stay in the outputs, so a caller has to free *pts on
    // this code too, as list_driver does.
    if (*crvs && nk_q_check_on() && nk_check(*crvs) != 0) {
        nk_free(crvs);
        *crvs = nullptr;
        return -99;
    }
    return 0;
}
