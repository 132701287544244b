// Surface dispatchers, normals with their second-derivative fallback,
// tangent continuity of surfaces and the isocurve walk, run on a small
// analytic surface class registered for the test in a free table slot.
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nk_o_pob2_fn_test {

namespace {

// kind 0: the plane (u, v, 0) on [0,1]^2, one span, or two in u when split.
// kind 1: the cone (v cos u, v sin u, v) on [0, 2 pi] x [0, 1].
// kind 2: the crease (u, v, |u - 1/2|) on [0,1]^2 with a break at u = 1/2.
struct TestSrf {
    int32_t rec;
    void* id;
    int kind;
    int nu;
};

const int kId = 40;

int Eval(double u, double v, void* ob, int quadrant, int nd, double** D)
{
    const TestSrf* s = (const TestSrf*)ob;
    double S[6][3] = {};
    if (s->kind == 0) {
        const double p[3] = {u, v, 0};
        for (int c = 0; c < 3; ++c)
            S[0][c] = p[c];
        S[1][0] = 1;
        S[2][1] = 1;
    } else if (s->kind == 1) {
        const double cu = std::cos(u), su = std::sin(u);
        const double p[6][3] = {{v * cu, v * su, v}, {-v * su, v * cu, 0}, {cu, su, 1},
                                {-v * cu, -v * su, 0}, {-su, cu, 0}, {0, 0, 0}};
        for (int k = 0; k < 6; ++k)
            for (int c = 0; c < 3; ++c)
                S[k][c] = p[k][c];
    } else {
        const bool right = u > 0.5 || (u == 0.5 && (quadrant == 1 || quadrant == 4));
        S[0][0] = u;
        S[0][1] = v;
        S[0][2] = std::fabs(u - 0.5);
        S[1][0] = 1;
        S[1][2] = right ? 1 : -1;
        S[2][1] = 1;
    }
    const int n = nd == 0 ? 1 : nd == 1 ? 3 : 6;
    for (int k = 0; k < n; ++k)
        if (D[k])
            for (int c = 0; c < 3; ++c)
                D[k][c] = S[k][c];
    return 0;
}

int Domain(void* ob, double* dom)
{
    const TestSrf* s = (const TestSrf*)ob;
    dom[0] = 0;
    dom[1] = 0;
    dom[2] = s->kind == 1 ? 2 * M_PI : 1;
    dom[3] = 1;
    return 0;
}

int Nspans(void* ob, int* nu, int* nv)
{
    *nu = ((TestSrf*)ob)->nu;
    *nv = 1;
    return 0;
}

int Spans(void* ob, double* u, double* v)
{
    const int nu = ((TestSrf*)ob)->nu;
    if (u)
        for (int i = 0; i <= nu; ++i)
            u[i] = (double)i / nu;
    if (v) {
        v[0] = 0;
        v[1] = 1;
    }
    return 0;
}

int splits;

void* Split(void* ob, double t, int dir)
{
    ++splits;
    double P[3], Q[3];
    double* D0[1] = {P};
    double* D1[1] = {Q};
    Eval(dir == 1 ? t : 0, dir == 1 ? 0 : t, ob, 1, 0, D0);
    Eval(dir == 1 ? t : 1, dir == 1 ? 1 : t, ob, 1, 0, D1);
    return MakeLine(3, P, Q, 0, 1);
}

int Dim(void*) { return 3; }

int FreeSrf(void** ob)
{
    nk_mem_free(ob, sizeof(TestSrf));
    return 0;
}

NK_CLASS_REC rec;

TestSrf* Register(int kind, int nu)
{
    NkStart();
    rec = NK_CLASS_REC{};
    rec.parent = NK_POB2_ID;
    rec.name = "TEST_SURFACE";
    rec.size = sizeof(TestSrf);
    rec.eval2 = Eval;
    rec.domain = Domain;
    rec.nspans2 = Nspans;
    rec.spans2 = Spans;
    rec.split2 = Split;
    rec.dim = Dim;
    rec.free = FreeSrf;
    rec.app_hook = nk_iso_hook;
    nk_class_table[kId] = &rec;
    TestSrf* s = (TestSrf*)nk_mem_alloc(sizeof(TestSrf));
    *s = TestSrf{kId, nullptr, kind, nu};
    return s;
}

void Unregister(TestSrf* s)
{
    nk_free((void**)&s);
    nk_class_table[kId] = nullptr;
}

int bez_calls;
int CountBez(int, double*)
{
    ++bez_calls;
    return 0;
}

}  // namespace

// At the cone's apex the partials are degenerate and the normal comes from
// the second derivatives: (cos u, sin u, -1) / sqrt 2.
TEST(nk_o_pob2_fn, NormalAtConeApex)
{
    TestSrf* cone = Register(1, 1);
    double N[3];
    EXPECT_EQ(nk_eval2_nrm(1.0, 0.0, cone, 1, N), 1);
    const double r = std::sqrt(0.5);
    EXPECT_NEAR(N[0], std::cos(1.0) * r, 1e-15);
    EXPECT_NEAR(N[1], std::sin(1.0) * r, 1e-15);
    EXPECT_NEAR(N[2], -r, 1e-15);
    // Away from the apex the partials give it directly.
    double P[3], Su[3], Sv[3];
    EXPECT_EQ(nk_eval2_nrm_d(1.0, 0.5, cone, 7, P, Su, Sv, N), 0);
    EXPECT_NEAR(N[0], std::cos(1.0) * r, 1e-15);
    EXPECT_NEAR(N[2], -r, 1e-15);
    EXPECT_EQ(Sv[2], 1.0);
    // A surface of another dimension has no normal (its partials would
    // overrun the 3-D work rows).
    rec.dim = [](void*) { return 4; };
    EXPECT_EQ(nk_eval2_nrm(1.0, 0.5, cone, 1, N), -1);
    rec.dim = Dim;
    Unregister(cone);
}

TEST(nk_o_pob2_fn, TangentContinuityOfSurfaces)
{
    TestSrf* plane = Register(0, 1);
    EXPECT_EQ(nk_q_g1(plane), 1);
    plane->nu = 2;
    EXPECT_EQ(nk_q_g1(plane), 1);
    Unregister(plane);
    TestSrf* crease = Register(2, 2);
    EXPECT_EQ(nk_q_g1(crease), 0);
    Unregister(crease);
}

TEST(nk_o_pob2_fn, SplitRange)
{
    TestSrf* plane = Register(0, 1);
    void* iso = nk_split2(plane, 1.0, 1);
    ASSERT_NE(iso, nullptr);
    nk_free(&iso);
    EXPECT_EQ(nk_split2(plane, 1.0 + 1e-6, 1), nullptr);
    EXPECT_EQ(nk_split2(plane, 0.5, 3), nullptr);
    Unregister(plane);
}

// Density 1 draws one isocurve per direction in the middle of a single
// span; 0 draws none; -1 draws nothing at all; 3 draws 2 per span after
// the first.
TEST(nk_o_pob2_fn, IsocurveWalk)
{
    TestSrf* plane = Register(0, 1);
    nk_set_bez_hook(CountBez);
    const struct { int density, nu, isos; } cases[] = {
        {1, 1, 2}, {0, 1, 0}, {-1, 1, 0}, {0, 2, 1}, {3, 1, 4}, {1, 2, 2}};
    for (const auto& c : cases) {
        plane->nu = c.nu;
        nk_set_iso_density(c.density);
        bez_calls = splits = 0;
        EXPECT_EQ(nk_app_hook(plane), 0);
        EXPECT_EQ(splits, c.isos) << c.density << " " << c.nu;
        EXPECT_EQ(bez_calls, c.isos);
    }
    nk_set_iso_density(1);
    nk_set_bez_hook(nullptr);
    Unregister(plane);
}

}  // namespace nk_o_pob2_fn_test
