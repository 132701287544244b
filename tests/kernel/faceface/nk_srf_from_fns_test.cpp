// Bicubic surfaces from evaluation callbacks: a bicubic callback surface in
// one fit, refinement of a curved one to its tolerance, the pass limit,
// refused lists and failing callbacks, and the grid adapter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/nk.h"
#include "tests/kernel/nk_o_fixture.h"

namespace nk_srf_from_fns_test {

namespace {

struct NkSrfFromFns : ::testing::Test {
    static void SetUpTestSuite() { NkStart(); }
};

// kind 0: (u, v, u^3 + v^3); kind 1: (u, v, sin 2u cos 3v); the data's
// flags make the point callback answer NaN or the twist fail.
struct Fns {
    int kind = 0;
    int nan_point = 0;
    int twist_rc = 0;
    int twist_calls = 0;
};

void Pt(double u, double v, void* d, double* P)
{
    const Fns* f = static_cast<const Fns*>(d);
    P[0] = u, P[1] = v;
    P[2] = f->kind == 0 ? u * u * u + v * v * v : std::sin(2 * u) * std::cos(3 * v);
    if (f->nan_point && u > 0 && u < 1)
        P[2] = NAN;
}
void Du(double u, double v, void* d, double* P)
{
    const Fns* f = static_cast<const Fns*>(d);
    P[0] = 1, P[1] = 0;
    P[2] = f->kind == 0 ? 3 * u * u : 2 * std::cos(2 * u) * std::cos(3 * v);
}
void Dv(double u, double v, void* d, double* P)
{
    const Fns* f = static_cast<const Fns*>(d);
    P[0] = 0, P[1] = 1;
    P[2] = f->kind == 0 ? 3 * v * v : -3 * std::sin(2 * u) * std::sin(3 * v);
}
int Tw(double u, double v, void* d, double* P)
{
    Fns* f = static_cast<Fns*>(d);
    f->twist_calls++;
    P[0] = P[1] = 0;
    P[2] = f->kind == 0 ? 0 : -6 * std::cos(2 * u) * std::sin(3 * v);
    return f->twist_rc;
}

// A chain of parameter nodes over the values.
struct Chain {
    std::vector<double> t;
    std::vector<NK_CPOINT> cp;
    explicit Chain(std::vector<double> vals) : t(std::move(vals)), cp(t.size())
    {
        for (size_t i = 0; i < t.size(); ++i) {
            cp[i].Pw = &t[i];
            cp[i].next = i + 1 < t.size() ? &cp[i + 1] : nullptr;
            cp[i].prev = i > 0 ? &cp[i - 1] : nullptr;
        }
    }
    NK_CPOINT* head() { return cp.data(); }
};

double MaxError(NK_SURFACE* srf, const Fns& f, double u1, double v1)
{
    double worst = 0;
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            const double u = u1 * i / 20, v = v1 * j / 20;
            double P[3], S[3];
            nk_eval2_0(u, v, srf, P);
            Pt(u, v, const_cast<Fns*>(&f), S);
            worst = std::max(worst, nk_v_dist(P, S, 3));
        }
    return worst;
}

TEST_F(NkSrfFromFns, BicubicCallbackInOneFit)
{
    Fns f;
    Chain us({0, 1}), vs({0, 1});
    int npass = -1, err = -1;
    NK_SURFACE* srf = nk_srf_from_fns(Pt, Du, Dv, Tw, us.head(), vs.head(), &f, 1e-9, 5, &npass,
                                      &err);
    ASSERT_NE(srf, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(npass, 1);
    EXPECT_EQ(f.twist_calls, 4);
    EXPECT_EQ(srf->mu, 3);
    EXPECT_EQ(srf->mv, 3);
    double P[3];
    nk_eval2_0(0.3, 0.7, srf, P);
    EXPECT_NEAR(P[0], 0.3, 1e-12);
    EXPECT_NEAR(P[1], 0.7, 1e-12);
    EXPECT_NEAR(P[2], 0.027 + 0.343, 1e-12);
    nk_free_srf(&srf);

    // maxpass 0: one fit.
    srf = nk_srf_from_fns(Pt, Du, Dv, Tw, us.head(), vs.head(), &f, 1e-9, 0, &npass, &err);
    ASSERT_NE(srf, nullptr);
    EXPECT_EQ(npass, 1);
    nk_free_srf(&srf);
}

TEST_F(NkSrfFromFns, RefinesToTheTolerance)
{
    Fns f;
    f.kind = 1;
    Chain us({0, 1.5}), vs({0, 1});
    int npass = -1, err = -1;
    NK_SURFACE* srf = nk_srf_from_fns(Pt, Du, Dv, Tw, us.head(), vs.head(), &f, 1e-4, 20, &npass,
                                      &err);
    ASSERT_NE(srf, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_GT(npass, 1);
    EXPECT_LE(npass, 20);
    EXPECT_GT(srf->nu, 1);
    EXPECT_GT(srf->nv, 1);
    EXPECT_LT(MaxError(srf, f, 1.5, 1), 1e-3);
    nk_free_srf(&srf);

    // The pass limit reached with failing tests: the last fit, npass
    // maxpass + 1.
    srf = nk_srf_from_fns(Pt, Du, Dv, Tw, us.head(), vs.head(), &f, 1e-9, 2, &npass, &err);
    ASSERT_NE(srf, nullptr);
    EXPECT_EQ(npass, 3);
    nk_free_srf(&srf);
}

TEST_F(NkSrfFromFns, BadListsAndFailingCallbacks)
{
    Fns f;
    int npass = -1, err = 0;
    Chain ok({0, 1}), dup({0, 0.5, 0.5, 1}), down({1, 0}), one({0});
    for (Chain* c : {&dup, &down, &one}) {
        err = 0;
        EXPECT_EQ(nk_srf_from_fns(Pt, Du, Dv, Tw, c->head(), ok.head(), &f, 1e-6, 3, &npass,
                                  &err),
                  nullptr);
        EXPECT_EQ(err, -2);
    }
    f.twist_rc = 7;
    EXPECT_EQ(nk_srf_from_fns(Pt, Du, Dv, Tw, ok.head(), ok.head(), &f, 1e-6, 3, &npass, &err),
              nullptr);
    EXPECT_EQ(err, 7);
    // A point callback answering NaN on the refined lines ends with err
    // (and, under the sanitizers, without a leak).
    f.twist_rc = 0;
    f.kind = 1;
    f.nan_point = 1;
    EXPECT_EQ(nk_srf_from_fns(Pt, Du, Dv, Tw, ok.head(), ok.head(), &f, 1e-9, 3, &npass, &err),
              nullptr);
    EXPECT_EQ(err, -3);
}

int Grid(double u, double v, void* d, NK_DRV_NODE* grid)
{
    // Only the twist entry (1, 1) is read.
    return Tw(u, v, d, grid->unext->vnext->Pw);
}

TEST_F(NkSrfFromFns, GridAdapterTakesTheTwist)
{
    Fns f;
    f.kind = 1;
    Chain us({0, 0.5}), vs({0, 0.5});
    int aux = -1, err = -1;
    NK_SURFACE* srf = nk_srf_fit_cb(Pt, Du, Dv, Grid, us.head(), vs.head(), &f, 1e-6, 20, &aux,
                                    &err);
    ASSERT_NE(srf, nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_GE(aux, 1);
    EXPECT_LT(MaxError(srf, f, 0.5, 0.5), 1e-5);
    nk_free_srf(&srf);
}

}  // namespace

}  // namespace nk_srf_from_fns_test
