// Sphere face against cylinder face: a sphere centred on the axis of a
// narrower cylinder meets it in two circles; a piece is built on the circle
// its crossing lies on, with an exact parameter line on the cylinder. A
// crossing on neither circle ends the pair; an off-axis sphere is declined.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/faceface/nk_xff_util.h"
#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_f_sph_cyl_test {

namespace {
struct SphCyl : ::testing::Test {
    void SetUp() override { NkStart(); }
};

NK_FACE* SphereFace(const double* C, double R)
{
    int code = 0;
    return nk_srf_to_face(nk_srf_sphere(C, R, &code));
}

NK_FACE* CylFace(double r)
{
    const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2};
    int code = 0;
    return nk_srf_to_face(nk_srf_cyl(A, B, r, &code));
}

// Largest distance from the circle of radius r in the plane z = h about
// the z axis.
double CircleDev(NK_CURVE* crv, NK_SURFACE* srf, double h, double r)
{
    auto off = [h, r](const double* P) {
        return std::fmax(std::fabs(P[2] - h), std::fabs(std::hypot(P[0], P[1]) - r));
    };
    return CurveMax(crv, srf, off, nullptr, 40);
}

// The distinct knot values of srf along u (dir 0) or v (dir 1).
std::vector<double> Knots(const NK_SURFACE* srf, int dir)
{
    std::vector<double> k;
    const NK_KNOT* last = dir ? srf->noden->v : srf->noden->u;
    for (const NK_SNODE* n = srf->node0; n; n = dir ? n->vnext : n->unext) {
        const NK_KNOT* c = dir ? n->v : n->u;
        if (!c)
            break;
        if (k.empty() || *c != k.back())
            k.push_back(*c);
        if (c == last)
            break;
    }
    return k;
}

// Points where the circle (centre C, unit axis N, radius r) crosses srf's
// knot lines (the seam included), found by walking the circle in small
// steps and watching its parameters on srf; appended to X unless already
// there (within 1e-3).
void WalkedCrossings(NK_SURFACE* srf, const double* C, const double* N, double r,
                     std::vector<double>* X)
{
    const std::vector<double> kn[2] = {Knots(srf, 0), Knots(srf, 1)};
    double z[3], x[3], y[3];
    nk_v_frame(N, z, x, y);
    const int n = 7200;
    double prev[2] = {0, 0}, Pp[3] = {0, 0, 0};
    for (int i = 0; i <= n; ++i) {
        const double a = 2 * M_PI * i / n;
        double P[3];
        for (int c = 0; c < 3; ++c)
            P[c] = C[c] + r * (std::cos(a) * x[c] + std::sin(a) * y[c]);
        double uv[2] = {0, 0};
        int err = 0;
        ASSERT_TRUE(nk_pt_on_srf(srf, P, &uv[0], &uv[1], 1e-9, &err));
        for (int d = 0; i > 0 && d < 2; ++d) {
            const double range = kn[d].back() - kn[d].front();
            bool cross = std::fabs(uv[d] - prev[d]) > 0.5 * range;  // over the seam
            for (double k : kn[d])
                cross = cross || (prev[d] - k) * (uv[d] - k) < 0 || uv[d] == k;
            bool known = false;
            for (size_t j = 0; cross && j < X->size() && !known; j += 3)
                known = nk_v_dist(&(*X)[j], P, 3) < 1e-3 || nk_v_dist(&(*X)[j], Pp, 3) < 1e-3;
            if (cross && !known)
                X->insert(X->end(), P, P + 3);
        }
        nk_v_copy(uv, prev, 2);
        nk_v_copy(P, Pp, 3);
    }
}

// 1 when P's parameters on srf lie on one of its knot lines (1e-9).
bool OnKnotLine(NK_SURFACE* srf, const double* P)
{
    double uv[2] = {0, 0};
    int err = 0;
    if (!nk_pt_on_srf(srf, P, &uv[0], &uv[1], 1e-9, &err))
        return false;
    for (int d = 0; d < 2; ++d)
        for (double k : Knots(srf, d))
            if (std::fabs(uv[d] - k) < 1e-9)
                return true;
    return false;
}
}  // namespace

TEST_F(SphCyl, CoaxialSphereCutsTwoCirclesOnePieceEach)
{
    const double O[3] = {0, 0, 0};
    NK_FACE* S = SphereFace(O, 1);
    NK_FACE* C = CylFace(0.6);
    int err = 0;
    // Entry and exit on the circle z = -0.8 where it meets the cylinder's
    // seam ruling, on both sides of the seam.
    double ur[2], vr[2], S0[3];
    nk_srf_domain(C->srf, ur, vr);
    nk_eval_srf_pt(ur[0], vr[0], C->srf, S0);
    const double th = std::atan2(S0[1], S0[0]);
    const double X[3] = {0.6 * std::cos(th), 0.6 * std::sin(th), -0.8};
    const double T[3] = {-std::sin(th), std::cos(th), 0};
    NK_SRF_ANA* b = nk_srf_ana_get(C->srf, &err);
    ASSERT_TRUE(b);
    const int k = b->cyl.code == 1 ? 1 : 0;
    double uvA[2] = {0, 0}, uvB[2] = {0, 0}, Q[3], Su[3], Sv[3], N[3];
    ASSERT_TRUE(nk_pt_on_sph(S->srf, X, &uvA[0], &uvA[1], 1e-9, &err));
    ASSERT_TRUE(nk_pt_on_cyl(C->srf, X, &uvB[0], &uvB[1], 1e-9, &err));
    nk_srf_norm_d1(uvB[0], uvB[1], C->srf, Q, Su, Sv, N);
    const double* rng = k == 0 ? ur : vr;
    const bool up = nk_v_dot(k == 0 ? Su : Sv, T, 3) > 0;
    double bIn[2] = {uvB[0], uvB[1]}, bOut[2] = {uvB[0], uvB[1]};
    bIn[k] = up ? rng[0] : rng[1];
    bOut[k] = up ? rng[1] : rng[0];
    NK_FFSEGD* r = nk_bld_ffsegd(nullptr, 4, 4, X, T, -1, 0, uvA, bIn, nullptr, nullptr, 0, 0,
                                 nullptr, nullptr, 0, 0, 0, 0);
    nk_bld_ffsegd(r, 4, 4, X, T, 1, 0, uvA, bOut, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0,
                  0, 0);
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, S, C, r);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 4;
    const double ftol = 1e-5;
    EXPECT_EQ(nk_f_sph_cyl(&vid, pair, ftol, &ra, &rb, &err), 1);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->next, ra);
    EXPECT_EQ(ra->V_id0, 4);
    EXPECT_EQ(ra->V_id1, 4);
    EXPECT_EQ(ra->lhs, 1);
    EXPECT_EQ(rb->lhs, -1);
    EXPECT_LT(CircleDev(ra->te->edge, nullptr, -0.8, 0.6), 1e-12);
    EXPECT_EQ(rb->te->pe_tol, 0.0);
    EXPECT_LT(CircleDev(rb->te->pedge, C->srf, -0.8, 0.6), 1e-12);
    EXPECT_EQ(ra->te->pe_tol, ftol);
    EXPECT_LT(CircleDev(ra->te->pedge, S->srf, -0.8, 0.6), ftol);
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    // A crossing on neither circle ends the pair with nothing built.
    for (NK_FFSEGD* p : {r, r->next})
        p->P[2] = 0.1;
    EXPECT_EQ(nk_f_sph_cyl(&vid, pair, ftol, &ra, &rb, &err), 1);
    EXPECT_EQ(ra, nullptr);
    nk_free_ffseg_entry(&pair);
    // A sphere off the axis crossing the cylinder: declined.
    const double O2[3] = {0.5, 0, 0};
    NK_FACE* S2 = SphereFace(O2, 0.5);
    pair = nk_bld_ffseg_entry(nullptr, S2, C, nullptr);
    EXPECT_EQ(nk_f_sph_cyl(&vid, pair, ftol, &ra, &rb, &err), 0);
    EXPECT_EQ(ra, nullptr);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&S);
    nk_free((void**)&S2);
    nk_free((void**)&C);
}

// The circles of a coaxial sphere and cylinder are split where they cross
// the knot lines of either surface: every crossing the walk along the circle
// finds is listed once, every listed point lies on the circle and on a knot
// line, and knot planes worked out once for both circles give the same lists.
// The axis is tilted so that the two surfaces' knot lines cross the circles
// at different points.
TEST_F(SphCyl, CirclesAreSplitAtEveryKnotLineOfBothSurfaces)
{
    const double O[3] = {0, 0, 0}, N[3] = {2 / 7.0, 3 / 7.0, 6 / 7.0},
                 A[3] = {-4 / 7.0, -6 / 7.0, -12 / 7.0}, B[3] = {4 / 7.0, 6 / 7.0, 12 / 7.0};
    int code = 0;
    NK_FACE* S = SphereFace(O, 1);
    NK_FACE* C = nk_srf_to_face(nk_srf_cyl(A, B, 0.6, &code));
    NK_ISO_PLANES pS, pC;
    nk_iso_planes(S->srf, &pS);
    nk_iso_planes(C->srf, &pC);
    for (double h : {-0.8, 0.8}) {
        SCOPED_TRACE(h);
        double Cc[3];
        nk_v_scale(h, N, Cc, 3);
        int err = 0;
        NK_CP_LIST* list = nk_ffx_circ_knots(S->srf, C->srf, Cc, N, 0.6, &err);
        NK_CP_LIST* shared = nk_ffx_circ_knots_at(&pS, &pC, Cc, N, 0.6, &err);
        ASSERT_EQ(err, 0);
        ASSERT_TRUE(list && shared);
        std::vector<double> walked;
        WalkedCrossings(S->srf, Cc, N, 0.6, &walked);
        WalkedCrossings(C->srf, Cc, N, 0.6, &walked);
        EXPECT_EQ(list->n, (int)walked.size() / 3);
        EXPECT_GE(list->n, 8);
        ASSERT_EQ(shared->n, list->n);
        std::vector<double> got;
        for (NK_CPOINT *p = list->cp1, *q = shared->cp1; p && q; p = p->next, q = q->next) {
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(p->Pw[c], q->Pw[c]);
            EXPECT_NEAR(nk_v_difdot(p->Pw, Cc, N, 3), 0, 1e-12);
            EXPECT_NEAR(nk_v_dist(p->Pw, Cc, 3), 0.6, 1e-12);
            EXPECT_TRUE(OnKnotLine(S->srf, p->Pw) || OnKnotLine(C->srf, p->Pw));
            got.insert(got.end(), p->Pw, p->Pw + 3);
            if (p == list->cpn)
                break;
        }
        for (size_t j = 0; j < walked.size(); j += 3) {
            double best = 1e9;
            for (size_t i = 0; i < got.size(); i += 3)
                best = std::fmin(best, nk_v_dist(&got[i], &walked[j], 3));
            EXPECT_LT(best, 2e-3);
        }
        nk_free_cp_list(&list);
        nk_free_cp_list(&shared);
    }
    nk_free((void**)&S);
    nk_free((void**)&C);
}
}  // namespace nk_f_sph_cyl_test
