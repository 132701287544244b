// Procedural surfaces: refresh of the grid, pole flags, procedural
// iso-curves, sampled boxes, copies and splits, and the frame default.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk_eval_fixture.h"

namespace nk_srf_prc_test {

namespace {

const double kPi = 3.14159265358979323846;

// Evaluators answer 1 on success, as the kernel's own procedural surfaces do.

// S(u, v) = (2u, 3v, 0) with its partials.
int Flat(double u, double v, int du, int dv, NK_SURFACE*, double** D)
{
    int idx = 0;
    for (int j = 0; j <= dv; ++j)
        for (int k = 0; k <= std::min(du, std::max(du, dv) - j); ++k, ++idx) {
            if (!D[idx])
                continue;
            double* P = D[idx];
            if (k == 0 && j == 0)
                nk_v_set3(P, 2 * u, 3 * v, 0);
            else if (k == 1 && j == 0)
                nk_v_set3(P, 2, 0, 0);
            else if (k == 0 && j == 1)
                nk_v_set3(P, 0, 3, 0);
            else
                nk_v_set3(P, 0, 0, 0);
        }
    return 1;
}

// A sphere of radius 1: u turns about z, v runs from pole to pole.
int Sphere(double u, double v, int du, int dv, NK_SURFACE*, double** D)
{
    if (du > 0 || dv > 0)
        return -1;  // points only
    const double a = kPi * v;
    nk_v_set3(D[0], std::sin(a) * std::cos(u), std::sin(a) * std::sin(u), std::cos(a));
    return 1;
}

// The paraboloid (u, v, u^2 + v^2), points only.
int Bowl(double u, double v, int, int, NK_SURFACE*, double** D)
{
    nk_v_set3(D[0], u, v, u * u + v * v);
    return 1;
}

// The bowl, except that it answers failure (0) at u = 1.4, where neither
// the control points nor the sampled box are evaluated.
int HalfBowl(double u, double v, int du, int dv, NK_SURFACE* s, double** D)
{
    return std::fabs(u - 1.4) < 1e-12 ? 0 : Bowl(u, v, du, dv, s, D);
}

int frees = 0;
void CountFree(NK_PRC**) { ++frees; }

NK_SURFACE* Procedural(NK_SRF_PRC_EVAL eval, int nu, int nv, void* user = nullptr,
                       NK_SRF_PRC_FREE fr = nullptr)
{
    NK_SURFACE* s = nk_bld_srf(3, 0, 1, 1, nu, nv, 0, 0, 0, 0);
    nk_srf_unif_kn_u(s);
    nk_srf_unif_kn_v(s);
    NK_PRC* r = nk_bld_prc_srf(s, 0, 0, 1, nullptr, user, eval, nullptr, fr);
    nk_sub_add(&s->sub, r, 38, (int)sizeof(NK_PRC), 1);
    nk_srf_prc_upd(s);
    return s;
}

std::vector<double> Eval(NK_SRF_PRC_EVAL f, double u, double v)
{
    std::vector<double> P(3);
    double* D[1] = {P.data()};
    f(u, v, 0, 0, nullptr, D);
    return P;
}

}  // namespace

TEST(nk_srf_prc, RefreshAndPoles)
{
    NkStart();
    NK_SURFACE* s = Procedural(Bowl, 2, 2);
    EXPECT_EQ(nk_q_srf_prc(s), 1);
    EXPECT_EQ(s->stype, 0);
    ExpectAllNear(std::vector<double>(s->noden->Pw, s->noden->Pw + 3), {2, 2, 8}, 0);
    EXPECT_EQ(s->poleu, 0);
    EXPECT_EQ(s->polev, 0);
    double P[3];
    ASSERT_GE(nk_eval_srf_pt(0.5, 1.5, s, P), 0);
    ExpectAllNear({P[0], P[1], P[2]}, {0.5, 1.5, 2.5}, 1e-15);
    nk_free((void**)&s);
    // Both ends of v collapse on a sphere.
    s = Procedural(Sphere, 2, 1);
    EXPECT_EQ(s->polev, 3);
    EXPECT_EQ(s->poleu, 0);
    nk_free((void**)&s);
    NK_SURFACE* plain = nk_bld_srf_bez(3, 0, 1, 1, 0, 0, 0, 0);
    double* D[1] = {P};
    EXPECT_EQ(nk_eval_srf_prc(0, 0, 0, 0, plain, D), -1);
    EXPECT_EQ(nk_srf_prc_copy(plain, plain, 0), 1);
    nk_free((void**)&plain);
}

// An evaluator's failure reaches the callers of the generic evaluation as
// a failure, never as a point.
TEST(nk_srf_prc, EvaluatorFailureIsAFailure)
{
    NkStart();
    NK_SURFACE* s = Procedural(HalfBowl, 2, 2);
    double P[3] = {}, Su[3], Sv[3];
    double* D0[1] = {P};
    EXPECT_EQ(nk_q_srf_prc(s), 1);
    EXPECT_EQ(nk_eval_srf_prc(1.4, 0.5, 0, 0, s, D0), 0);
    ASSERT_GE(nk_eval_srf_pt(0.5, 1.5, s, P), 0);
    ExpectAllNear({P[0], P[1], P[2]}, {0.5, 1.5, 2.5}, 1e-15);
    EXPECT_EQ(nk_eval_srf_pt(1.4, 1.5, s, P), -1);
    EXPECT_EQ(nk_eval_srf_d1(1.4, 0.5, s, P, Su, Sv), -1);
    double* D[1] = {P};
    nk_srf_find_span(1.4, 0.5, s);
    EXPECT_EQ(nk_eval_srf_span(1.4, 0.5, 0, 0, s, D), -1);
    nk_srf_find_span(0.5, 0.5, s);
    EXPECT_EQ(nk_eval_srf_span(0.5, 0.5, 0, 0, s, D), 1);
    nk_free((void**)&s);
}

TEST(nk_srf_prc, IsoCurvesEvaluateOnTheSurface)
{
    NkStart();
    NK_SURFACE* s = Procedural(Bowl, 2, 2);
    for (int dir = 0; dir < 2; ++dir) {
        NK_SPLINE* iso = nk_srf_prc_iso(s, nullptr, dir, 0.7);
        ASSERT_NE(iso, nullptr);
        EXPECT_EQ(nk_q_bs_prc(iso), 1);
        for (double t : {0.0, 0.33, 1.0, 1.61, 2.0}) {
            double P[3];
            ASSERT_GE(nk_eval_bs_pt(t, iso, P), 0);
            ExpectAllNear({P[0], P[1], P[2]}, dir ? Eval(Bowl, t, 0.7) : Eval(Bowl, 0.7, t), 1e-15);
        }
        // Reused for another parameter.
        ASSERT_EQ(nk_srf_prc_iso(s, iso, dir, 1.5), iso);
        double P[3];
        ASSERT_GE(nk_eval_bs_pt(0.25, iso, P), 0);
        ExpectAllNear({P[0], P[1], P[2]}, dir ? Eval(Bowl, 0.25, 1.5) : Eval(Bowl, 1.5, 0.25),
                      1e-15);
        nk_bs_free(&iso);
    }
    nk_free((void**)&s);
}

TEST(nk_srf_prc, SampledBox)
{
    NkStart();
    NK_SURFACE* s = Procedural(Bowl, 2, 2);
    NK_MMBOX* box = nk_bld_mmbox(3);
    ASSERT_EQ(nk_box_srf_prc(s, 0, box), 0);
    ExpectAllNear({box->min[0], box->min[1], box->min[2]}, {0, 0, 0}, 1e-6);
    ExpectAllNear({box->max[0], box->max[1], box->max[2]}, {2, 2, 8}, 1e-6);
    EXPECT_LE(box->min[2], 0);
    EXPECT_GE(box->max[2], 8);
    nk_free_mmbox(&box, 3);
    nk_free((void**)&s);
}

TEST(nk_srf_prc, CopiesPointToTheFirstMaster)
{
    NkStart();
    frees = 0;
    int user = 1;
    NK_SURFACE* s = Procedural(Bowl, 1, 1, &user, CountFree);
    NK_SURFACE* c1 = nk_srf_copy(s, nullptr);
    NK_SURFACE* c2 = nk_srf_copy(c1, nullptr);
    ASSERT_NE(c2, nullptr);
    NK_PRC* master = (NK_PRC*)nk_sub_find(&s->sub, 38);
    NK_PRC* r1 = (NK_PRC*)nk_sub_find(&c1->sub, 38);
    NK_PRC* r2 = (NK_PRC*)nk_sub_find(&c2->sub, 38);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r1->master, master);
    EXPECT_EQ(r2->master, master);
    EXPECT_EQ(r2->user, &user);
    nk_free((void**)&c2);
    nk_free((void**)&c1);
    EXPECT_EQ(frees, 0);
    nk_free((void**)&s);
    EXPECT_EQ(frees, 1);
}

TEST(nk_srf_prc, SplitKeepsBothHalvesProcedural)
{
    NkStart();
    NK_SURFACE* s = Procedural(Bowl, 1, 1);
    NK_SURFACE* out = nk_bld_srf_bez(3, 0, 1, 1, 0, 0, 0, 0);
    ASSERT_EQ(nk_srf_bez_split_u(s, 0.25, out), 1);
    EXPECT_EQ(nk_q_srf_prc(out), 1);
    double u[2], v[2];
    nk_srf_domain(out, u, v);
    EXPECT_EQ(u[1], 0.25);
    nk_srf_domain(s, u, v);
    EXPECT_EQ(u[0], 0.25);
    double P[3];
    ASSERT_GE(nk_eval_srf_pt(0.1, 0.5, out, P), 0);
    ExpectAllNear({P[0], P[1], P[2]}, Eval(Bowl, 0.1, 0.5), 1e-15);
    // The grid of each half holds the evaluator's points.
    ExpectAllNear(std::vector<double>(s->node0->Pw, s->node0->Pw + 3), Eval(Bowl, 0.25, 0), 0);
    nk_free((void**)&out);
    nk_free((void**)&s);
}

TEST(nk_srf_prc, FrameOfAFlatPatch)
{
    NkStart();
    NK_SURFACE* s = Procedural(Flat, 1, 1);
    double f[16];
    ASSERT_EQ(nk_srf_prc_frame(s, f), 0);
    // The surface's own box is sampled too, padded by a tenth of its 1e-6
    // tolerance; the frame's sampled box is padded by a tenth of its
    // tolerance, itself a tenth of that box's largest extent (0.3 here).
    ASSERT_NE(s->box, nullptr);
    const double ext = s->box->max[1] - s->box->min[1];
    EXPECT_NEAR(ext, 3 + 2e-7, 1e-12);
    const double pad = 0.01 * ext;
    ExpectAllNear({f[0], f[1], f[2]}, {-pad, -pad, 0}, 1e-12);
    ExpectAllNear({f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]},
                  {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-15);
    EXPECT_NEAR(f[12], 2 + 2 * pad, 1e-12);
    EXPECT_NEAR(f[13], 3 + 2 * pad, 1e-12);
    EXPECT_NEAR(f[14], pad, 1e-12);
    EXPECT_NEAR(f[15], 1e-4, 1e-12);
    nk_free((void**)&s);
    // A sphere's normals leave the centre's by far more than 30 degrees.
    s = Procedural(Sphere, 2, 1);
    EXPECT_EQ(nk_srf_prc_frame(s, f), 2);  // no partials from this evaluator
    nk_free((void**)&s);
}

TEST(nk_srf_prc, PowerBasisIsoOfAProceduralPatch)
{
    NkStart();
    NK_SURFACE* s = Procedural(Bowl, 1, 1);
    nk_srf_reparam_u(s, 2, 4);
    NK_PRC* r = nk_bld_prc_srf(s, 0, 0, 1, nullptr, nullptr, Bowl, nullptr, nullptr);
    nk_sub_add(&s->sub, r, 38, (int)sizeof(NK_PRC), 1);  // the reparam dropped it
    s->stype = NK_POWER01;
    // u = 0.25 of [0, 1] is u = 2.5 of the domain.
    NK_SPLINE* iso = nk_pow_srf_iso_u(0.25, s, nullptr);
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->ctype, NK_POWER01);
    EXPECT_EQ(nk_q_bs_prc(iso), 1);
    double P[3];
    double* D[1] = {P};
    ASSERT_EQ(nk_eval_bs_prc(0.5, 0, iso, D), 0);
    ExpectAllNear({P[0], P[1], P[2]}, Eval(Bowl, 2.5, 0.5), 1e-15);
    nk_bs_free(&iso);
    nk_free((void**)&s);
}

}  // namespace nk_srf_prc_test
