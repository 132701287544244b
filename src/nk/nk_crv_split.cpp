// nk_crv_split: a curve divided at a parameter or at the point nearest a
// given point.
#include "src/nk/nkapi.h"

#include "kernel/nk.h"
#include "kernel/objects/nk_o_int.h"
#include "src/hr/hr.h"

#include <vector>

// Divides geometry with a cutter: a curve at one parameter, faces along a curve or an
// intersection, a shell into two sides, and a ring of faces by nearly any kind of object. The
// entry points clear the output first, turn their inputs into working objects, cut those, and hand
// back a new NK_LIST that owns the parts. Results are negative codes on failure. For nk_cut_faces,
// the cutter first becomes a list of trimming pieces through nk_cut_tedls, and the ring is then
// sliced along them. Faces that shared edges must pass through separate_faces before they are
// handed out singly.
int nk_crv_split_pt(void* crv, const double* P, const double* t, void** list)
{
    if (!list)
        return -1;
    *list = nullptr;
    if (!crv)
        return -2;
    if (nk_ob_rec(crv) != NK_CURVE_ID)
        return -3;
    NK_CURVE* c = (NK_CURVE*)crv;
    double at = 0.0;
    // A given parameter wins over P, which is then not read. Without it the parameter comes from
    // the curve point nearest P.
    if (t) {
        at = *t;
    } else {
        int err = 0;
        if (!P || !nk_crv_near_pt(c, P, &at, &err) || err)
            return -4;
    }
    double dom[2];
    // The split must lie strictly inside the domain. On a domain 0 to 10, t = 4 gives 0 to 4 and 4
    // to 10, while t = 0 or t = 10 ends with -5. Written as a negated test, it rejects a NaN too.
    if (nk_crv_domain(c, dom) != 0 || !(dom[0] < at && at < dom[1]))
        return -5;
    NK_CURVE* work = nullptr;
    if (nk_ob_to_crv(c, &work) != 0 || !work)
        return -6;
    // The split returns the part before the parameter and leaves the rest in work. If it returns
    // work itself nothing was cut off, and before must be cleared, or the same curve would enter
    // the list twice.
    NK_CURVE* before = nk_crv_split_at(work, at);
    if (before == work)
        before = nullptr;
    NK_LIST* out = (NK_LIST*)nk_new(NK_LIST_ID);
    if (!out) {
        nk_free_crv(&before);
        nk_free_crv(&work);
        return -6;
    }
    if (before)
        nk_list_add(out, before, 1);
    nk_list_add(out, work, 1);
    *list = out;
    return nk_api_check_out(list);
}

// ---- faces split along a cutter, objects divided by a cutting shell -----------------

namespace {
// Upper bound on ring walks, so that a damaged ring that does not lead back to its start cannot
// loop without end.
constexpr long kRingLimit = 10000000;

bool curve_like(int rec)
{
    return rec == NK_SPLINE_ID || rec == NK_CURVE_ID || rec == NK_TEDGE_ID || rec == NK_BOUNDARY_ID;
}

double dist_tol()
{
    // The preset 0.01 stands if the call leaves tol untouched.
    double tol = 0.01;
    nk_get_dist_tol(&tol);
    return tol;
}

// The faces of a ring in ring order.
std::vector<NK_FACE*> ring_faces(NK_FACE* face0)
{
    // The walk ends on coming back to face0 or at a null link, so an open chain works as well, and
    // a null start gives an empty vector. As the result is a snapshot, callers may change links
    // while they go through it.
    std::vector<NK_FACE*> all;
    NK_FACE* f = face0;
    for (long i = 0; f && i < kRingLimit; ++i) {
        all.push_back(f);
        f = f->next;
        if (f == face0)
            break;
    }
    return all;
}

void free_ring(NK_FACE* face0)
{
    nk_ring_free((void**)&face0);
}

bool cancelled()
{
    return HR_CheckCancel() != 0;
}

// fn on every face of the ring while the cancel poll lets the work go on:
// 0, or HR_CANCEL.
template <class F>
int each_face_polled(NK_FACE* face0, F fn)
{
    // The poll comes before each face, so a cancel leaves the remaining faces undone and whatever
    // fn has already gathered stays with the caller to free.
    for (NK_FACE* f : ring_faces(face0)) {
        if (cancelled())
            return HR_CANCEL;
        fn(f);
    }
    return 0;
}
}  // namespace

namespace {

// Separates the faces of a ring along their shared edges, so that each can
// stand alone: an edge that only its twin in another face carried gets its
// own copy, and the pair is unlinked.
void separate_faces(NK_FACE* faces)
{
    for (NK_FACE* f : ring_faces(faces)) {
        std::vector<NK_TEDGE*> tes;
        nk_face_tedges(f, tes);
        for (NK_TEDGE* te : tes) {
            NK_TEDGE* tw = te->twin;
            // Only the side without an edge of its own is served here, and only if the twin lies
            // in another face; a seam within one face stays linked. If the twin is the side
            // without the edge, it gets its copy when its own face comes up in the outer loop.
            if (!te->edge && tw && tw->edge && tw->owner && tw->owner->owner != f) {
                te->edge = nk_crv_copy(tw->edge, nullptr);
                // Both sides are reset together, since neither has a neighbour once the pair is
                // unlinked.
                te->gcon = tw->gcon = -1;
                te->twin = nullptr;
                tw->twin = nullptr;
            }
        }
    }
}

} // namespace

// Returns the number of faces in the list when all goes well, otherwise a negative code or the
// nonzero code of the output check. A curve-like cutter is used as it is; a surface, face or shell
// is first replaced by its intersection curve with the face.
int nk_split_faces(void* ob, void* cutter, void** list)
{
    if (!list)
        return -1;
    *list = nullptr;
    if (!ob || !cutter)
        return -2;
    NK_FACE* face = nullptr;
    if (nk_ob_to_face(ob, &face) != 0 || !face)
        return -8;
    const int rec = nk_ob_rec(cutter);
    NK_CURVE* crv = nullptr;
    int rc = 0;
    if (curve_like(rec)) {
        if (nk_ob_to_crv(cutter, &crv) != 0 || !crv)
            rc = -3;
    } else if (rec == NK_SURFACE_ID || rec == NK_FACE_ID || rec == NK_SHELL_ID) {
        void* x = nullptr;
        const int xr = rec == NK_SHELL_ID ? nk_xob_sh_ob(face, cutter, &x) : nk_xob_face_face(face, cutter, &x);
        // Only a single curve is accepted as the intersection; any other result, or none, ends as
        // -5. The curve is copied because x is freed on the next line.
        if (xr == 0 && x && nk_ob_rec(x) == NK_CURVE_ID)
            crv = nk_crv_copy((NK_CURVE*)x, nullptr);
        nk_free(&x);
        if (!crv)
            rc = -5;
    } else if (rec == NK_CRVS_LIST_ID) {
        // A list of curves is refused with a code of its own, apart from the -6 for other
        // unsupported kinds.
        rc = -4;
    } else {
        rc = -6;
    }
    if (rc != 0) {
        nk_free((void**)&face);
        return rc;
    }
    const double tol = dist_tol();
    int err = 0;
    const int n = nk_face_split_crv(face, crv, tol, tol, &err);
    nk_free_crv(&crv);
    // From here on face may head a ring of several pieces, so the whole ring is freed rather than
    // one face.
    if (n <= 0 || err) {
        free_ring(face);
        return -9;
    }
    // Each copy must stand alone.
    separate_faces(face);
    NK_LIST* out = (NK_LIST*)nk_new(NK_LIST_ID);
    int count = 0;
    // Without an output list the loop runs over an empty vector, and the test after it does the
    // cleaning up. The list receives copies, which is why the ring can be freed as a whole
    // afterwards.
    for (NK_FACE* f : out ? ring_faces(face) : std::vector<NK_FACE*>{}) {
        NK_FACE* c = nullptr;
        if (nk_face_copy_into(f, &c) && c) {
            nk_list_add(out, c, 1);
            ++count;
        }
    }
    free_ring(face);
    if (!out || count == 0) {
        nk_free((void**)&out);
        return -9;
    }
    *list = out;
    const int chk = nk_api_check_out(list);
    return chk != 0 ? chk : count;
}

// Gets the two sides by running the same shell operation twice, the second time with the cutter
// flipped. Both results must exist, or neither is returned. Unlike nk_split_faces it returns 0 on
// success, not a count.
int nk_split_sh(void* ob, void* cutter, void** list)
{
    if (!list)
        return -1;
    *list = nullptr;
    if (!ob || !cutter)
        return -2;
    const int rec = nk_ob_rec(cutter);
    if (rec == NK_CURVE_ID || rec == NK_TEDGE_ID || rec == NK_BOUNDARY_ID) {
        // A shell is not divided by a curve: no parts, which is a failure.
        NK_CURVE* crv = nullptr;
        // The conversion only decides the code: -3 for a curve that cannot be converted, -5 for
        // one that can.
        const int cr = nk_ob_to_crv(cutter, &crv);
        nk_free_crv(&crv);
        return cr != 0 ? -3 : -5;
    }
    if (rec != NK_SURFACE_ID && rec != NK_FACE_ID && rec != NK_SHELL_ID)
        return -5;
    NK_SHELL* A = nullptr;
    NK_SHELL* B = nullptr;
    if (nk_ob_to_sh(ob, &A) != 0 || !A) {
        nk_free((void**)&A);
        return -3;
    }
    if (nk_ob_to_sh(cutter, &B) != 0 || !B) {
        nk_free((void**)&A);
        nk_free((void**)&B);
        return -4;
    }
    const double tol = dist_tol();
    int err1 = 0, err2 = 0;
    void* first = nk_sh_csec(A, B, tol, &err1);
    // A is used up by the first operation, so it is released and built from ob again; B is kept,
    // since the second run needs it flipped.
    nk_free((void**)&A);
    if (nk_ob_to_sh(ob, &A) != 0 || !A) {  // a fresh A for the other side
        nk_free((void**)&A);
        nk_free((void**)&B);
        nk_free(&first);
        return -6;
    }
    nk_sh_flip(B);
    void* second = nk_sh_csec(A, B, tol, &err2);
    nk_free((void**)&A);
    nk_free((void**)&B);
    // The results are checked only if checking is switched on. One bad side discards both, so a
    // caller does not receive half of a division.
    const bool bad = err1 || err2 || !first || !second ||
                     (nk_q_check_on() && (nk_check(first) != 0 || nk_check(second) != 0));
    NK_LIST* out = bad ? nullptr : (NK_LIST*)nk_new(NK_LIST_ID);
    if (!out) {
        nk_free(&first);
        nk_free(&second);
        return -99;
    }
    nk_list_add(out, first, 1);
    nk_list_add(out, second, 1);
    *list = out;
    return 0;
}

// ---- cutting a face set by any cutter ------------------------------------------------

namespace {

// The pieces that a face-like cutter leaves on every face of the ring.
int face_cutter_tedls(NK_FACE* faces, void* cutter, double tol, NK_TEDL** out)
{
    NK_FACE* fb = nullptr;
    if (nk_ob_to_face(cutter, &fb) != 0 || !fb)
        return 0;
    const int rc = each_face_polled(faces, [&](NK_FACE* f) {
        NK_XSS_HEADER* hdr = nk_bld_xss_header(f->srf, fb->srf, tol, tol, nullptr, nullptr, nullptr);
        if (!hdr)
            return;
        int err = 0;
        nk_x_srf_srf_eps(hdr, 0, 1, &err);
        bool overlap = false;
        NK_TEDL* mine = nullptr;
        // After an intersection error s is null, so the face contributes no pieces and the work
        // goes on with the next one.
        NK_XSS_CSEG* s = err ? nullptr : hdr->cseg0;
        for (long i = 0; s && i < kRingLimit; ++i) {
            // One tangent segment is enough to give up on the segments for this pair of faces; the
            // pieces gathered so far are dropped below and replaced by overlapping edges.
            if (s->tan0 || s->tan1) {
                overlap = true;
                break;
            }
            NK_TEDL* ra = nullptr;
            NK_TEDL* rb = nullptr;
            int e = 0;
            // Pieces come back for both faces. Those on the ring face are kept, those on the
            // cutter are freed, because only the ring is cut.
            nk_ff_crv_tedls(f, fb, s->crv, s->pcrvA, s->pcrvB, tol, &ra, &rb, &e);
            nk_tedls_append(&mine, ra);
            nk_free_tedls(&rb);
            s = s->next;
            // The segments form a ring, so the walk ends on reaching the first one again.
            if (s == hdr->cseg0)
                break;
        }
        if (overlap) {
            // Tangent or overlapping surfaces: the boundary edges that lie
            // on the other face, both ways.
            nk_free_tedls(&mine);
            mine = nullptr;
            int flag = 0;
            NK_TEDL* on_f = nk_ff_edge_overlaps(f, fb, tol, &flag);
            NK_TEDL* on_b = nk_ff_edge_overlaps(fb, f, tol, &flag);
            nk_tedls_append(&mine, on_f);
            nk_free_tedls(&on_b);
        }
        nk_tedls_append(out, mine);
        nk_free((void**)&hdr);
    });
    nk_free((void**)&fb);
    return rc;
}
}  // namespace

// Collects trimming pieces by the kind of cutter. Containers are worked through member by member
// by recursion, so nested lists and assemblies are handled too. A cutter of an unknown kind gives
// 0 and an empty list, so the caller must test the list as well as the code.
int nk_cut_tedls(NK_FACE* faces, void* cutter, double tol, NK_TEDL** tedls)
{
    if (!tedls)
        return -1;
    *tedls = nullptr;
    if (!faces || !cutter)
        return -1;
    if (cancelled())
        return HR_CANCEL;
    const int rec = nk_ob_rec(cutter);
    int rc = 0;
    switch (rec) {
    case NK_LIST_ID:
    case NK_CRVS_LIST_ID:
    case NK_SHELL_ID:
    case NK_PART_ID:
    case NK_ASSEMBLY_ID: {
        const int n = nk_count(cutter);
        for (int i = 0; i < n && rc == 0; ++i) {
            NK_TEDL* sub = nullptr;
            rc = nk_cut_tedls(faces, nk_child(cutter, i), tol, &sub);
            if (rc == HR_CANCEL) {
                nk_free_tedls(&sub);
                break;
            }
            // A member that fails is passed over and the others still count; only a cancel stops
            // the loop.
            rc = 0;
            nk_tedls_append(tedls, sub);
        }
        break;
    }
    case NK_SPLINE_ID:
    case NK_CURVE_ID:
    case NK_TEDGE_ID:
    case NK_BOUNDARY_ID: {
        NK_CURVE* crv = nullptr;
        if (nk_ob_to_crv(cutter, &crv) != 0 || !crv)
            break;
        rc = each_face_polled(faces, [&](NK_FACE* f) {
            int err = 0;
            nk_tedls_append(tedls, nk_crv_face_tedls(f, nullptr, crv, tol, 1, &err));
        });
        nk_free_crv(&crv);
        break;
    }
    case NK_SURFACE_ID:
    case NK_FACE_ID:
        rc = face_cutter_tedls(faces, cutter, tol, tedls);
        break;
    default:
        break;
    }
    // A cancel gives back no partial result: the pieces gathered up to then are freed.
    if (rc == HR_CANCEL) {
        nk_free_tedls(tedls);
        *tedls = nullptr;
    }
    return rc;
}

// Cuts a working ring of faces made from ob and moves the resulting faces into the list without
// copying them again. Returns 0, HR_CANCEL, or a negative code: -3 if there is nothing to cut or
// to cut with, -4 if a single face stayed whole, -5 if the slicing left something unresolved.
int nk_cut_faces(void* ob, void* cutter, void** list)
{
    if (!list)
        return -1;
    *list = nullptr;
    if (!ob || !cutter)
        return -1;
    // Checking is off while the ring is being cut. The former state is remembered and put back at
    // the end, which is why later failures set rc instead of returning at once.
    const bool check = nk_q_check_on() != 0;
    nk_check_off();
    NK_FACE* faces = nullptr;
    if (nk_ob_rec(ob) == NK_SHELL_ID)
        faces = nk_face_ring_copy(((NK_SHELL*)ob)->face0);
    else
        nk_ob_to_face(ob, &faces);
    int rc = faces ? 0 : -3;
    NK_TEDL* tedls = nullptr;
    if (rc == 0) {
        // Half the distance tolerance is used here and for the slicing below, so a tolerance of
        // 0.01 gives 0.005. Both steps should use the same value.
        rc = nk_cut_tedls(faces, cutter, 0.5 * dist_tol(), &tedls);
        if (rc == 0 && !tedls)
            rc = -3;
    }
    if (rc == 0 && cancelled())
        rc = HR_CANCEL;
    if (rc == 0) {
        // Each face of the ring is cut along the pieces lying on it; new
        // faces join the ring behind the face they came from.
        int n = 0, unresolved = 0, err = 0;
        nk_face_slice_tedls(faces, 0.5 * dist_tol(), 0.5 * dist_tol(), tedls, &n, &unresolved,
                            &err);
        if (err == HR_CANCEL)
            rc = HR_CANCEL;
        else if (err)
            ++unresolved;
        // A face that is its own successor is alone in the ring, so no cut went through it.
        if (rc == 0 && faces->next == faces)
            rc = -4;
        else if (rc == 0 && unresolved)
            rc = -5;
    }
    if (rc == 0) {
        separate_faces(faces);
        NK_LIST* out = (NK_LIST*)nk_new(NK_LIST_ID);
        // Each unlink moves faces on to what is left of the ring and ends with null, so after a
        // full run the cleanup below finds nothing to free. If the list could not be made, the
        // ring is still whole and is freed there.
        while (out && faces) {
            NK_FACE* f = faces;
            nk_ring_unlink(f, (void**)&faces);
            f->owner = nullptr;
            nk_list_add(out, f, 1);
        }
        *list = out;
        rc = out ? 0 : -5;
    }
    nk_free_tedls(&tedls);
    if (faces)
        free_ring(faces);
    if (check)
        nk_check_on();
    return rc;
}
