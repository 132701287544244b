// Triangle faces, the ring of side faces between two polygons, the wedge
// shell and the common side of two surfaces: every tedge's 3-D edge must
// run with its pcurve on the face's surface, twins must pair up both ways,
// and the faces of closed shells must face outwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace nk_wedge_test {

namespace {

struct NkWedge : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

// Every tedge of the face: the point of its pcurve at t on the surface is
// the point of its 3-D edge (own or the twin's) at t, or at -t when the
// tedge runs against the edge. Returns the number of tedges.
int ExpectEdgesFollowPcurves(NK_FACE* f)
{
    int n = 0;
    NK_BOUNDARY* b = f->bnd0;
    do {
        NK_TEDGE* te = b->te0;
        do {
            NK_CURVE* edge = nk_te_edge(te);
            EXPECT_NE(edge, nullptr);
            double dom[2];
            EXPECT_EQ(nk_domain(te->pedge, dom), 0);
            for (int k = 0; edge && k <= 4; k++) {
                const double t = dom[0] + (dom[1] - dom[0]) * k / 4;
                double uv[2], S[3], E[3];
                EXPECT_GE(nk_eval_crv_pt(t, te->pedge, uv), 0);
                EXPECT_GE(nk_eval_srf_pt(uv[0], uv[1], f->srf, S), 0);
                EXPECT_GE(nk_eval_crv_pt(te->revedge ? -t : t, edge, E), 0);
                EXPECT_LT(nk_v_dist(S, E, 3), 1e-12) << "tedge " << n << " t " << t;
            }
            ++n;
            te = te->next;
        } while (te != b->te0);
        b = b->next;
    } while (b != f->bnd0);
    return n;
}

// Walks a shell: edges against pcurves on every face, twins paired both
// ways across faces with exactly one edge between them; the oriented
// normal of each face at a point inside it points away from M (when M is
// given). Returns {faces, twin pairs, unpaired tedges}.
std::vector<int> WalkShell(NK_SHELL* sh, const double* M)
{
    int faces = 0, twinned = 0, unpaired = 0;
    NK_FACE* f = sh->face0;
    do {
        ++faces;
        ExpectEdgesFollowPcurves(f);
        NK_TEDGE* te = f->bnd0->te0;
        do {
            if (te->twin) {
                ++twinned;
                EXPECT_EQ(te->twin->twin, te);
                EXPECT_NE(te->twin->owner->owner, f);
                EXPECT_TRUE((te->edge == nullptr) != (te->twin->edge == nullptr));
                // Oriented by the faces' normals, twins run opposite ways.
                EXPECT_NE(te->revedge ^ f->flipnorm,
                          te->twin->revedge ^ te->twin->owner->owner->flipnorm);
            } else {
                ++unpaired;
            }
            te = te->next;
        } while (te != f->bnd0->te0);
        if (M) {
            double u = 0, v = 0, P[3], N[3];
            EXPECT_EQ(nk_face_inner_uv(f, &u, &v, 1e-18, nullptr), 1);
            EXPECT_EQ(nk_srf_pt_norm(u, v, f->srf, P, N), 0);
            const double s = f->flipnorm ? -1 : 1;
            EXPECT_GT(s * (N[0] * (P[0] - M[0]) + N[1] * (P[1] - M[1]) + N[2] * (P[2] - M[2])), 0)
                << "face " << faces;
        }
        f = f->next;
    } while (f != sh->face0);
    return {faces, twinned / 2, unpaired};
}

TEST_F(NkWedge, TriangleFace)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, P2[3] = {3, 1, 0};
    NK_FACE* f = nk_face_tri(P0, P1, P2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->flipnorm, 0);
    EXPECT_EQ(nk_count(f->bnd0), 3);
    EXPECT_EQ(ExpectEdgesFollowPcurves(f), 3);
    double dom[4], P[3], N[3];
    ASSERT_EQ(nk_domain(f->srf, dom), 0);
    // The domain's corners carry P0, P1, P2 and the parallelogram's fourth.
    const double corners[4][2] = {{dom[0], dom[1]}, {dom[2], dom[1]}, {dom[2], dom[3]}, {dom[0], dom[3]}};
    const double want[4][3] = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 1, 0}};
    for (int k = 0; k < 4; k++) {
        ASSERT_EQ(nk_eval_srf_pt(corners[k][0], corners[k][1], f->srf, P), 1);
        for (int c = 0; c < 3; c++) EXPECT_NEAR(P[c], want[k][c], 1e-14);
    }
    ASSERT_EQ(nk_srf_pt_norm(dom[2] / 2, dom[3] / 2, f->srf, P, N), 0);
    EXPECT_NEAR(N[2], 1, 1e-14);
    // The loop keeps the half below the diagonal from P0 to P2.
    const double du = dom[2] - dom[0], dv = dom[3] - dom[1];
    EXPECT_EQ(nk_q_uv_in_face(f, dom[0] + 0.7 * du, dom[1] + 0.2 * dv, nullptr), 1);
    EXPECT_EQ(nk_q_uv_in_face(f, dom[0] + 0.2 * du, dom[1] + 0.7 * dv, nullptr), 0);
    EXPECT_EQ(nk_check(f), 0);
    nk_free((void**)&f);

    // Points 0.011 apart make a face; within the 0.01 tolerance they do not.
    const double A[3] = {0.011, 0, 0}, B[3] = {0.005, 0.005, 0}, C[3] = {0, 1, 0};
    f = nk_face_tri(P0, A, C);
    EXPECT_NE(f, nullptr);
    nk_free((void**)&f);
    const double nan3[3] = {0, std::nan(""), 0}, far3[3] = {5, 0, 0};
    const double* bad[][3] = {{nullptr, P1, P2}, {P0, B, C}, {P0, P1, P0}, {P0, nan3, P2},
                              {P0, P1, far3}};  // the last three collinear
    for (const auto& b : bad) EXPECT_EQ(nk_face_tri(b[0], b[1], b[2]), nullptr);
}

TEST_F(NkWedge, SideFacesBetweenPolygons)
{
    EXPECT_EQ(nk_sh_prism_sides(2, nullptr, nullptr), nullptr);
    // A square tube whose top is smaller than its bottom, and a 20-gon.
    for (int n : {4, 20}) {
        std::vector<double> b((size_t)n * 3), t((size_t)n * 3);
        for (int i = 0; i < n; i++) {
            const double a = 2 * M_PI * i / n;
            const double bi[3] = {2 * std::cos(a), 2 * std::sin(a), 0};
            const double ti[3] = {std::cos(a), std::sin(a), 3};
            for (int c = 0; c < 3; c++) b[3 * i + c] = bi[c], t[3 * i + c] = ti[c];
        }
        auto* bottom = (const double(*)[3])b.data();
        auto* top = (const double(*)[3])t.data();
        EXPECT_EQ(nk_sh_prism_sides(2, bottom, top), nullptr);
        NK_SHELL* sh = nk_sh_prism_sides(n, bottom, top);
        ASSERT_NE(sh, nullptr);
        EXPECT_EQ(sh->outer, 0);
        const double M[3] = {0, 0, 1.5};
        EXPECT_EQ(WalkShell(sh, M), (std::vector<int>{n, n, 2 * n}));
        // Every side face runs over the same v domain.
        NK_FACE* f = sh->face0;
        do {
            double dom[4];
            ASSERT_EQ(nk_domain(f->srf, dom), 0);
            EXPECT_EQ(dom[1], 0);
            EXPECT_NEAR(dom[3], std::sqrt(10.0), 1e-12);  // |top[i] - bottom[i]|
            f = f->next;
        } while (f != sh->face0);
        EXPECT_EQ(nk_check(sh), 0);
        nk_free((void**)&sh);
    }
}

TEST_F(NkWedge, WedgeShell)
{
    const double lifted[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    // A top that is not a translate of the bottom: the caps' pcurves must
    // still map onto the side faces' edges.
    const double skewed[6][3] = {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0.5, 0.5, 2}, {2, 0.2, 2.5}, {0, 1.5, 2}};
    for (const auto* c : {lifted, skewed}) {
        NK_SHELL* sh = nk_sh_wedge(c);
        ASSERT_NE(sh, nullptr);
        EXPECT_EQ(sh->outer, 1);
        double M[3] = {0, 0, 0};
        for (int i = 0; i < 6; i++)
            for (int k = 0; k < 3; k++) M[k] += c[i][k] / 6;
        EXPECT_EQ(WalkShell(sh, M), (std::vector<int>{5, 9, 0}));
        EXPECT_EQ(nk_check(sh), 0);
        nk_free((void**)&sh);
    }
    EXPECT_EQ(nk_sh_wedge(nullptr), nullptr);
    // A flat top on the bottom's plane leaves side faces without area.
    const double flat[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(nk_sh_wedge(flat), nullptr);
    double spoilt[6][3];
    std::copy(&lifted[0][0], &lifted[0][0] + 18, &spoilt[0][0]);
    spoilt[4][1] = std::nan("");
    EXPECT_EQ(nk_sh_wedge(spoilt), nullptr);
}

TEST_F(NkWedge, CommonSide)
{
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
    NK_SURFACE* A = nk_srf_pln_3pt(O, X, Y);
    // Side 3 of A (v = vmax) from its lower u to its upper.
    double P[3][3];
    nk_srf_side_pts(A, 3, 3, &P[0][0]);
    EXPECT_EQ(P[0][0], 0);
    EXPECT_EQ(P[1][0], 0.5);
    EXPECT_EQ(P[2][0], 1);
    EXPECT_EQ(P[1][1], 1);
    struct Case {
        double c[3][3];  // corner, u-side point, v-side point of B
        double tol;
        int r, sideA, sideB, sense;
    } cases[] = {
        {{{1, 1, 0}, {1, 0, 0}, {2, 1, 0}}, 1e-9, 1, 2, 1, -1},        // A's u-max side, reversed
        {{{1, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 1e-9, 1, 2, 1, 1},         // the same way
        {{{1, 0, 0}, {1, 0.5, 0}, {2, 0, 0}}, 1e-9, 0, 0, 0, 0},       // only half of it
        {{{1, 0, 1e-3}, {1, 1, 1e-3}, {2, 0, 1e-3}}, 1e-2, 1, 2, 1, 1},  // apart within tol
        {{{1, 0, 1e-3}, {1, 1, 1e-3}, {2, 0, 1e-3}}, 1e-4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        NK_SURFACE* B = nk_srf_pln_3pt(c.c[0], c.c[1], c.c[2]);
        int sa = 9, sb = 9, s = 9;
        EXPECT_EQ(nk_srf_common_side(A, B, c.tol, &sa, &sb, &s), c.r);
        EXPECT_EQ(sa, c.sideA);
        EXPECT_EQ(sb, c.sideB);
        EXPECT_EQ(s, c.sense);
        nk_free((void**)&B);
    }
    int sa = 9, sb = 9, s = 9;
    EXPECT_EQ(nk_srf_common_side(A, A, -1, &sa, &sb, &s), -1);
    EXPECT_EQ(sa + sb + s, 0);
    EXPECT_EQ(nk_srf_common_side(A, A, std::nan(""), &sa, &sb, &s), -1);
    EXPECT_EQ(nk_srf_common_side(A, nullptr, 1, &sa, &sb, &s), -1);
    EXPECT_EQ(nk_srf_common_side(A, A, 1, &sa, &sb, nullptr), -1);
    nk_free((void**)&A);
}

}  // namespace

}  // namespace nk_wedge_test
