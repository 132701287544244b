// Cutting the top face of a box along new tedges made from curves: a
// circle either way round, an open curve inside, a cut from a hole to the
// outer loop, and the new tedges of a curve's inside pieces.
#include <gtest/gtest.h>

#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

#include <cmath>
#include <vector>

namespace nk_face_cut_test {

namespace {

template <typename T>
int Count(T* first)
{
    int n = 0;
    T* r = first;
    do {
        ++n;
        r = r->next;
    } while (r && r != first && n < 1000);
    return n;
}

struct Box {
    NK_SHELL* sh = nullptr;
    NK_FACE* top = nullptr;
    Box()
    {
        NkStart();
        const double P[3] = {0, 0, 0}, S[3] = {4, 2, 1};
        sh = nk_sh_box_solid(P, S);
        NK_FACE* f = sh->face0;
        for (int i = 0; i < 6; ++i, f = f->next)
            if (f->box->min[2] > 0.999)
                top = f;
    }
    ~Box() { nk_free((void**)&sh); }
    // The face of the top block holding the point above (x, y).
    NK_FACE* FaceAt(double x, double y)
    {
        const double P[3] = {x, y, 1};
        NK_FACE* f = sh->face0;
        for (int i = 0; i < Count(sh->face0); ++i, f = f->next) {
            if (f->box->min[2] < 0.999)
                continue;
            double uv[2];
            int e = 0, on = 0;
            if (nk_srf_pt_global(f->srf, P, uv, &e) && nk_q_uv_in_face(f, uv[0], uv[1], &on) == 1)
                return f;
        }
        return nullptr;
    }
};

NK_CURVE* Circle(double r, double nz)
{
    const double C[3] = {1, 1, 1}, N[3] = {0, 0, nz}, X[3] = {1, 0, 0};
    return nk_bs_to_crv(nk_bs_arc_cen(C, N, r, X, 0.0, 2.0 * M_PI, 3));
}

} // namespace

TEST(nk_face_cut, CircleKeepsTheDiscOnTheFaceRecordOnlyCounterClockwise)
{
    // The top face's outward normal is +z: a circle turning about +z runs
    // counter-clockwise on it.
    for (double nz : {1.0, -1.0}) {
        Box box;
        ASSERT_NE(box.top, nullptr);
        NK_CURVE* c = Circle(0.5, nz);
        int nnew = -1, nslit = -1, err = 0;
        EXPECT_EQ(nk_face_cut_crvs(box.top, c, nullptr, 0.01, 1, &nnew, &nslit, &err), 1) << nz;
        EXPECT_EQ(nnew, 1);
        EXPECT_EQ(nslit, 0);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(Count(box.sh->face0), 7);
        NK_FACE* disc = box.FaceAt(1, 1);
        NK_FACE* rest = box.FaceAt(3, 1);
        ASSERT_NE(disc, nullptr);
        ASSERT_NE(rest, nullptr);
        EXPECT_NE(disc, rest);
        EXPECT_EQ(disc == box.top, nz > 0) << nz;
        EXPECT_EQ(Count(rest->bnd0), 2);
        EXPECT_EQ(Count(disc->bnd0), 1);
        nk_free_crv(&c);
    }
}

TEST(nk_face_cut, OpenCurvesLeaveSlits)
{
    Box box;
    ASSERT_NE(box.top, nullptr);
    // Inside the face, touching no edge.
    const double A[3] = {0.5, 0.5, 1}, B[3] = {1.5, 1.0, 1};
    NK_CURVE* line = nk_crv_line(A, B, 3);
    int err = 0;
    NK_TEDL* tedls = nk_crv_face_tedls(box.top, nullptr, line, 0.01, 1, &err);
    ASSERT_NE(tedls, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(Count(tedls), 1);
    EXPECT_EQ(tedls->ote0, nullptr);
    EXPECT_EQ(tedls->ote1, nullptr);
    int nnew = -1, nslit = -1;
    EXPECT_EQ(nk_face_cut_tedls(box.top, 0.01, tedls, &nnew, &nslit, &err), 0);
    EXPECT_EQ(nnew, 0);
    EXPECT_EQ(nslit, 1);
    EXPECT_EQ(Count(box.sh->face0), 6);
    EXPECT_EQ(Count(box.top->bnd0), 2);
    nk_free_tedls(&tedls);
    nk_free_crv(&line);
}

TEST(nk_face_cut, CutFromAHoleToTheOuterLoopJoinsThem)
{
    Box box;
    ASSERT_NE(box.top, nullptr);
    NK_CURVE* c = Circle(0.5, -1.0);
    int nnew = 0, nslit = 0, err = 0;
    ASSERT_EQ(nk_face_cut_crvs(box.top, c, nullptr, 0.01, 1, &nnew, &nslit, &err), 1);
    NK_FACE* holed = box.FaceAt(3, 1);
    ASSERT_NE(holed, nullptr);
    ASSERT_EQ(Count(holed->bnd0), 2);
    // From the hole's right-most point down across the outer loop.
    const double A[3] = {1.5, 1, 1}, B[3] = {1.5, -1, 1};
    NK_CURVE* line = nk_crv_line(A, B, 3);
    NK_TEDL* tedls = nk_crv_face_tedls(holed, nullptr, line, 0.01, 1, &err);
    ASSERT_NE(tedls, nullptr);
    ASSERT_EQ(Count(tedls), 1);
    EXPECT_NE(tedls->ote0, nullptr);
    EXPECT_NE(tedls->ote1, nullptr);
    EXPECT_EQ(nk_face_cut_tedls(holed, 0.01, tedls, &nnew, &nslit, &err), 0);
    EXPECT_EQ(nnew, 0);
    EXPECT_EQ(nslit, 1);
    EXPECT_EQ(Count(holed->bnd0), 1);
    EXPECT_EQ(holed->bnd0->btype, 0);
    EXPECT_EQ(Count(box.sh->face0), 7);
    nk_free_tedls(&tedls);
    nk_free_crv(&line);
    nk_free_crv(&c);
}

TEST(nk_face_cut, LineAcrossTheFaceMakesTwoFacesAndPairedEdges)
{
    Box box;
    ASSERT_NE(box.top, nullptr);
    const double A[3] = {2, -1, 1}, B[3] = {2, 3, 1};
    NK_CURVE* line = nk_crv_line_t(0, 4, A, B, 3);
    int err = 0;
    NK_TEDL* tedls = nk_crv_face_tedls(box.top, nullptr, line, 0.01, 1, &err);
    ASSERT_NE(tedls, nullptr);
    ASSERT_EQ(Count(tedls), 1);
    ASSERT_NE(tedls->ote0, nullptr);
    ASSERT_NE(tedls->ote0->twin, nullptr);
    NK_FACE* side = tedls->ote0->twin->owner->owner;
    const double tw_uv[2] = {tedls->tw_uv0[0], tedls->tw_uv0[1]};
    int nnew = 0, nslit = 0;
    EXPECT_EQ(nk_face_cut_tedls(box.top, 0.01, tedls, &nnew, &nslit, &err), 1);
    // The crossed edge's twin is cut where the crossing lies on its face:
    // two of its halves meet exactly at tw_uv.
    int at = 0;
    NK_TEDGE* s = side->bnd0->te0;
    for (int k = 0; k < Count(side->bnd0->te0); ++k, s = s->next) {
        double d[2], uv[2];
        nk_crv_domain(s->pedge, d);
        for (double x : {d[0], d[1]}) {
            nk_eval_crv_pt(x, s->pedge, uv);
            at += uv[0] == tw_uv[0] && uv[1] == tw_uv[1];
        }
    }
    EXPECT_EQ(at, 2);
    EXPECT_EQ(nslit, 0);
    EXPECT_EQ(Count(box.sh->face0), 7);
    EXPECT_NE(box.FaceAt(1, 1), box.FaceAt(3, 1));
    // Every tedge of the shell has its twin.
    NK_FACE* f = box.sh->face0;
    for (int i = 0; i < 7; ++i, f = f->next) {
        NK_BOUNDARY* b = f->bnd0;
        NK_TEDGE* te = b->te0;
        for (int k = 0; k < Count(b->te0); ++k, te = te->next)
            EXPECT_TRUE(te->twin && te->twin->twin == te);
    }
    nk_free_tedls(&tedls);
    nk_free_crv(&line);
}


namespace {

double EndDist(NK_CURVE* a, int ea, NK_CURVE* b, int eb)
{
    double da[2], db[2], A[3], B[3];
    nk_crv_domain(a, da);
    nk_crv_domain(b, db);
    nk_eval_crv_pt(da[ea], a, A);
    nk_eval_crv_pt(db[eb], b, B);
    return nk_v_dist(A, B, a->dim);
}

// New tedges of the straight 3-D segment A-B on the face, tol 0.01.
NK_TEDL* Segment(NK_FACE* f, double ax, double ay, double bx, double by)
{
    const double A[3] = {ax, ay, 1}, B[3] = {bx, by, 1};
    NK_CURVE* line = nk_crv_line(A, B, 3);
    int err = 0;
    NK_TEDL* r = nk_crv_face_tedls(f, nullptr, line, 0.01, 1, &err);
    nk_free_crv(&line);
    return r;
}

int UnpairedTedges(NK_SHELL* sh)
{
    int n = 0;
    NK_FACE* f = sh->face0;
    for (int i = 0; i < Count(sh->face0); ++i, f = f->next) {
        NK_BOUNDARY* b = f->bnd0;
        for (int j = 0; j < Count(f->bnd0); ++j, b = b->next) {
            NK_TEDGE* te = b->te0;
            for (int k = 0; k < Count(b->te0); ++k, te = te->next)
                if (!te->twin || te->twin->twin != te)
                    ++n;
        }
    }
    return n;
}

} // namespace

TEST(nk_face_cut, FreeEndsNearEachOtherMeetUnlessATedgeIsShort)
{
    struct Case {
        double gap;     // between the first segment's end and the second's start
        double len2;    // length of the second segment
        bool meet;
    };
    // Joining distance: tol 0.01, or a third of the shorter tedge.
    const Case cases[] = {{0.005, 1.0, true}, {0.02, 1.0, false}, {0.008, 0.02, false},
                          {0.005, 0.02, true}};
    for (const Case& c : cases) {
        Box box;
        NK_TEDL* ring = Segment(box.top, 0.5, 1.0, 1.5, 1.0);
        ASSERT_NE(ring, nullptr);
        nk_tedls_append(&ring, Segment(box.top, 1.5 + c.gap, 1.0, 1.5 + c.gap + c.len2, 1.0));
        ASSERT_EQ(Count(ring), 2);
        NK_TEDL* second = ring->next;
        const int moved = nk_tedls_snap(ring, box.top, 0.01);
        EXPECT_EQ(moved, c.meet ? 1 : 0) << c.gap << " " << c.len2;
        const double d3 = EndDist(ring->te->edge, 1, second->te->edge, 0);
        const double d2 = EndDist(ring->te->pedge, 1, second->te->pedge, 0);
        if (c.meet) {
            EXPECT_EQ(d3, 0.0);
            EXPECT_EQ(d2, 0.0);
            // The first tedge is untouched.
            double d[2], P[3];
            nk_crv_domain(ring->te->edge, d);
            nk_eval_crv_pt(d[1], ring->te->edge, P);
            EXPECT_NEAR(P[0], 1.5, 1e-12);
        } else {
            EXPECT_NEAR(d3, c.gap, 1e-9);
        }
        // Cut: the joined tedges make one slit loop of four halves, apart
        // ones two loops.
        int nnew = -1, nslit = -1, err = 0;
        EXPECT_EQ(nk_face_cut_tedls(box.top, 0.01, ring, &nnew, &nslit, &err), 0);
        EXPECT_EQ(nnew, 0);
        EXPECT_EQ(nslit, 2);
        EXPECT_EQ(Count(box.top->bnd0), c.meet ? 2 : 3);
        EXPECT_EQ(UnpairedTedges(box.sh), 0);
        nk_free_tedls(&ring);
    }
}

TEST(nk_face_cut, EndNearAVertexSnapsOntoIt)
{
    Box box;
    // Across the bottom edge at x = 2 and out through the right edge 0.005
    // below the corner (4, 2).
    NK_TEDL* ring = Segment(box.top, 1.5, -0.49875, 4.5, 2.49375);
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(Count(ring), 1);
    ASSERT_NE(ring->ote1, nullptr);
    NK_TEDGE* right = ring->ote1;
    EXPECT_GE(nk_tedls_snap(ring, box.top, 0.01), 1);
    double d[2], P[3];
    nk_crv_domain(ring->te->edge, d);
    nk_eval_crv_pt(d[1], ring->te->edge, P);
    EXPECT_NEAR(P[0], 4.0, 1e-12);
    EXPECT_NEAR(P[1], 2.0, 1e-12);
    // The crossing now lies at an end of the crossed tedge's pedge.
    double pd[2];
    nk_crv_domain(ring->ote1->pedge, pd);
    EXPECT_TRUE(ring->pe_t1 == pd[0] || ring->pe_t1 == pd[1]);
    if (right->twin) {
        double uv[2], tw[2];
        nk_crv_domain(right->twin->pedge, tw);
        EXPECT_TRUE(ring->tw_t1 == tw[0] || ring->tw_t1 == tw[1]);
        nk_eval_crv_pt(ring->tw_t1, right->twin->pedge, uv);
        EXPECT_EQ(uv[0], ring->tw_uv1[0]);
        EXPECT_EQ(uv[1], ring->tw_uv1[1]);
    }
    int nnew = 0, nslit = 0, err = 0;
    EXPECT_EQ(nk_face_cut_tedls(box.top, 0.01, ring, &nnew, &nslit, &err), 1);
    EXPECT_EQ(Count(box.sh->face0), 7);
    EXPECT_EQ(UnpairedTedges(box.sh), 0);
    // The right edge was not split: the triangle has three tedges.
    NK_FACE* tri = box.FaceAt(3.5, 0.5);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(Count(tri->bnd0->te0), 3);
    nk_free_tedls(&ring);
}

TEST(nk_face_cut, EndsNearEachOtherOnOneTedgeShareTheCrossing)
{
    Box box;
    NK_TEDL* ring = Segment(box.top, 1.0, 1.0, 1.0, -1.0);
    ASSERT_NE(ring, nullptr);
    nk_tedls_append(&ring, Segment(box.top, 1.004, 1.5, 1.004, -1.0));
    ASSERT_EQ(Count(ring), 2);
    NK_TEDL* second = ring->next;
    ASSERT_EQ(ring->ote1, second->ote1);
    ASSERT_NE(ring->ote1, nullptr);
    EXPECT_EQ(nk_tedls_snap(ring, box.top, 0.01), 1);
    EXPECT_EQ(EndDist(ring->te->edge, 1, second->te->edge, 1), 0.0);
    EXPECT_EQ(EndDist(ring->te->pedge, 1, second->te->pedge, 1), 0.0);
    EXPECT_EQ(second->pe_t1, ring->pe_t1);
    EXPECT_EQ(second->t1, ring->t1);
    // One cut of the bottom edge serves both.
    NK_TEDGE* bottom = ring->ote1;
    const int before = Count(bottom->owner->te0);
    int nnew = 0, nslit = 0, err = 0;
    nk_face_cut_tedls(box.top, 0.01, ring, &nnew, &nslit, &err);
    EXPECT_EQ(Count(box.top->bnd0->te0), before + 1 + 4);
    EXPECT_EQ(UnpairedTedges(box.sh), 0);
    nk_free_tedls(&ring);
}


TEST(nk_face_cut, CollapsedSidePedgesRunOverTheirCoordinate)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* srf = nk_srf_sphere(C, 1.0, &code);
    ASSERT_NE(srf, nullptr);
    ASSERT_TRUE(srf->poleu || srf->polev);
    NK_FACE* face = nk_srf_to_face(srf);
    ASSERT_NE(face, nullptr);
    NK_SHELL* sh = nk_faces_to_sh(face);
    // The loop's sides along a pole: no 3-D edge, and a domain unrelated to
    // the coordinate they run over.
    std::vector<NK_TEDGE*> pole;
    NK_TEDGE* te = face->bnd0->te0;
    for (int k = 0; k < Count(face->bnd0->te0); ++k, te = te->next) {
        double d[2], A[3], B[3], a[2], b[2];
        nk_crv_domain(te->pedge, d);
        nk_eval_crv_pt(d[0], te->pedge, a);
        nk_eval_crv_pt(d[1], te->pedge, b);
        nk_eval_srf_pt(a[0], a[1], srf, A);
        nk_eval_srf_pt(b[0], b[1], srf, B);
        if (nk_v_dist(A, B, 3) > 1e-9 || te->twin)
            continue;
        nk_free_crv(&te->edge);
        nk_crv_reparam(te->pedge, 10.0, 11.0);
        pole.push_back(te);
    }
    ASSERT_FALSE(pole.empty());
    // Any cut runs the step: an open parameter curve in the middle.
    double u[2], v[2];
    nk_srf_domain(srf, u, v);
    const double A[2] = {0.4 * u[0] + 0.6 * u[1], 0.5 * (v[0] + v[1])};
    const double B[2] = {0.6 * u[0] + 0.4 * u[1], 0.5 * (v[0] + v[1])};
    NK_CURVE* pc = nk_crv_line(A, B, 2);
    int err = 0, nnew = 0, nslit = 0;
    NK_TEDL* ring = nk_crv_face_tedls(face, pc, nullptr, 0.01, 1, &err);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(nk_face_cut_tedls(face, 0.01, ring, &nnew, &nslit, &err), 0);
    for (NK_TEDGE* p : pole) {
        const NK_SPLINE* bs = p->pedge->bs0;
        const double* P0 = bs->node0->Pw;
        const double* P1 = bs->node0->next->Pw;
        const int c = std::fabs(P1[0] - P0[0]) >= std::fabs(P1[1] - P0[1]) ? 0 : 1;
        double d[2];
        nk_crv_domain(p->pedge, d);
        EXPECT_EQ(d[0], std::fmin(P0[c], P1[c]));
        EXPECT_EQ(d[1], std::fmax(P0[c], P1[c]));
    }
    nk_free_tedls(&ring);
    nk_free_crv(&pc);
    nk_free((void**)&sh);
}


TEST(nk_face_cut, EndsNearEachOtherOnASeamAndItsTwinMeetAcrossIt)
{
    NkStart();
    const double A3[3] = {0, 0, 0}, B3[3] = {0, 0, 2};
    int code = 0;
    NK_SURFACE* srf = nk_srf_cyl(A3, B3, 1.0, &code);
    ASSERT_NE(srf, nullptr);
    NK_FACE* face = nk_srf_to_face(srf);
    ASSERT_NE(face, nullptr);
    NK_SHELL* sh = nk_faces_to_sh(face);
    double dom[2][2];
    nk_srf_domain(srf, dom[0], dom[1]);
    // The two sides lying on the seam: constant in coordinate c at either
    // end of its range.
    NK_TEDGE* side[2] = {nullptr, nullptr};
    int c = -1;
    NK_TEDGE* te = face->bnd0->te0;
    for (int k = 0; k < Count(face->bnd0->te0); ++k, te = te->next) {
        double d[2], a[2], b[2];
        nk_crv_domain(te->pedge, d);
        nk_eval_crv_pt(d[0], te->pedge, a);
        nk_eval_crv_pt(d[1], te->pedge, b);
        for (int cc = 0; cc < 2; ++cc)
            if (a[cc] == b[cc]) {
                double S0[3], S1[3];
                double lo[2] = {a[0], a[1]}, hi[2] = {a[0], a[1]};
                lo[cc] = dom[cc][0];
                hi[cc] = dom[cc][1];
                nk_eval_srf_pt(lo[0], lo[1], srf, S0);
                nk_eval_srf_pt(hi[0], hi[1], srf, S1);
                if (nk_v_dist(S0, S1, 3) < 1e-9) {
                    side[a[cc] == dom[cc][0] ? 0 : 1] = te;
                    c = cc;
                }
            }
    }
    ASSERT_GE(c, 0);
    ASSERT_NE(side[0], nullptr);
    ASSERT_NE(side[1], nullptr);
    const int o = 1 - c;
    const double mid = 0.5 * (dom[o][0] + dom[o][1]);
    // A parameter step along the seam that moves 0.004 in space.
    double S0[3], S1[3], p0[2], p1[2];
    p0[c] = p1[c] = dom[c][0];
    p0[o] = mid;
    p1[o] = mid + 1e-3;
    nk_eval_srf_pt(p0[0], p0[1], srf, S0);
    nk_eval_srf_pt(p1[0], p1[1], srf, S1);
    const double delta = 0.004 * 1e-3 / nk_v_dist(S0, S1, 3);
    // Record A ends on the low side at mid, record B on the high side at
    // mid + delta: the same seam, 0.004 apart.
    auto pline = [&](double c0, double o0, double c1, double o1) {
        double P[2], Q[2];
        P[c] = c0;
        P[o] = o0;
        Q[c] = c1;
        Q[o] = o1;
        return nk_crv_line(P, Q, 2);
    };
    const double w = dom[c][1] - dom[c][0];
    NK_CURVE* pa = pline(dom[c][0] + 0.3 * w, mid, dom[c][0] - 0.1 * w, mid);
    NK_CURVE* pb = pline(dom[c][1] - 0.3 * w, mid + delta, dom[c][1] + 0.1 * w, mid + delta);
    int err = 0;
    NK_TEDL* ring = nk_crv_face_tedls(face, pa, nullptr, 0.01, 1, &err);
    ASSERT_NE(ring, nullptr);
    nk_tedls_append(&ring, nk_crv_face_tedls(face, pb, nullptr, 0.01, 1, &err));
    ASSERT_EQ(Count(ring), 2);
    NK_TEDL* ra = ring;
    NK_TEDL* rb = ring->next;
    ASSERT_EQ(ra->ote1, side[0]);
    ASSERT_EQ(rb->ote1, side[1]);
    // The seam's two sides are one edge seen from either side.
    side[0]->twin = side[1];
    side[1]->twin = side[0];
    EXPECT_EQ(nk_tedls_snap(ring, face, 0.01), 1);
    EXPECT_EQ(EndDist(ra->te->edge, 1, rb->te->edge, 1), 0.0);
    // B's pedge end: A's, carried across the seam to the high side.
    double d[2], uvb[2], uva[2];
    nk_crv_domain(rb->te->pedge, d);
    nk_eval_crv_pt(d[1], rb->te->pedge, uvb);
    nk_crv_domain(ra->te->pedge, d);
    nk_eval_crv_pt(d[1], ra->te->pedge, uva);
    EXPECT_EQ(uvb[c], side[1]->pedge->box->min[c]);
    EXPECT_EQ(uvb[o], uva[o]);
    EXPECT_EQ(ra->tw_uv1[0], uvb[0]);
    EXPECT_EQ(ra->tw_uv1[1], uvb[1]);
    EXPECT_EQ(ra->tw_t1, rb->pe_t1);
    double q[2];
    nk_eval_crv_pt(rb->pe_t1, side[1]->pedge, q);
    EXPECT_NEAR(q[o], uva[o], 1e-9);
    side[0]->twin = side[1]->twin = nullptr;
    nk_free_tedls(&ring);
    nk_free_crv(&pa);
    nk_free_crv(&pb);
    nk_free((void**)&sh);
}

}  // namespace nk_face_cut_test
