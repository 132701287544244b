// A face-face intersection whose curve leaves a surface's pole: the one-face
// unit sphere (poles on the x axis) against the plane square [0, 1]^2 on
// z = 0. The square's edge y = 0 meets the circle at the pole (1, 0, 0), its
// edge x = 0 at (0, 1, 0): the answer is the quarter circle between them,
// also turned, moved and scaled.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/kernel/nk_srf_ana_fixture.h"
#include "tests/support/bool_table.h"

namespace nk_xff_pole_test {

namespace {
struct XffPole : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// M applied to the point p.
void Apply(const double* M, const double* p, double* q)
{
    for (int i = 0; i < 3; ++i)
        q[i] = M[4 * i] * p[0] + M[4 * i + 1] * p[1] + M[4 * i + 2] * p[2] + M[4 * i + 3];
}

struct Case {
    const char* name;
    double scale;
    double axis[3];  // turn about this axis (none when zero)
    double angle;
    double move[3];
};

// The new edges of the intersection of the sphere and the square placed
// by c: every edge (in space and through both parameter curves) within tol
// of the circle, the summed length of the edges.
double QuarterCircle(const Case& c, double tol)
{
    double M[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (c.angle != 0) {
        const double O[3] = {0, 0, 0};
        booltable::TurnMatrix(c.axis, c.angle, O, M);
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] *= c.scale;
        M[4 * i + 3] = c.move[i];
    }
    const double O[3] = {0, 0, 0};
    int code = 0;
    NK_FACE* S = nk_srf_to_face(nk_srf_sphere(O, 1, &code));
    const double p00[3] = {0, 0, 0}, p10[3] = {1, 0, 0}, p01[3] = {0, 1, 0}, p11[3] = {1, 1, 0};
    NK_FACE* P = nk_srf_to_face(Bilinear(1, p00, p10, p01, p11));
    EXPECT_TRUE(S && P);
    if (!S || !P)
        return 0;
    EXPECT_EQ(nk_xform4(S, M), 0);
    EXPECT_EQ(nk_xform4(P, M), 0);
    // Distance from the placed circle of radius scale about the placed
    // origin in the placed plane z = 0.
    double C[3], Z[3], e3[3] = {0, 0, 1};
    Apply(M, O, C);
    Apply(M, e3, Z);
    nk_v_sub(Z, C, Z, 3);
    nk_v_unit(Z, 3);
    auto off = [&](const double* X) {
        double d[3], q[3];
        nk_v_sub(X, C, d, 3);
        const double a = nk_v_dot(d, Z, 3);
        nk_v_add_sc(d, -a, Z, q, 3);
        return std::fmax(std::fabs(a), std::fabs(nk_v_len(q, 3) - c.scale));
    };
    NK_XFF_HEADER* x = nk_bld_xff_header(S, P, nullptr, nullptr, 1e-6 * c.scale);
    int err = 0;
    nk_x_face_face_eps(x, &err);
    EXPECT_EQ(err, 0) << c.name;
    double total = 0;
    int n = 0;
    for (NK_TEDL* r = x->nteAdp; r && (n == 0 || r != x->nteAdp); r = r->next, ++n) {
        NK_TEDGE* te = r->te;
        NK_TEDGE* tw = te->twin;
        double d[2], prev[3] = {};
        nk_crv_domain(te->edge, d);
        for (int i = 0; i <= 200; ++i) {
            const double t = d[0] + (d[1] - d[0]) * i / 200;
            double X[3], uv[2], Y[3];
            nk_eval_crv_pt(t, te->edge, X);
            EXPECT_LT(off(X), tol) << c.name << " edge " << n;
            if (i > 0)
                total += nk_v_dist(prev, X, 3);
            nk_v_copy(X, prev, 3);
            for (NK_TEDGE* e : {te, tw}) {
                if (!e || !e->pedge)
                    continue;
                double dp[2];
                nk_crv_domain(e->pedge, dp);
                nk_eval_crv_pt(dp[0] + (dp[1] - dp[0]) * i / 200, e->pedge, uv);
                nk_eval_srf_pt(uv[0], uv[1], e == te ? S->srf : P->srf, Y);
                EXPECT_LT(off(Y), tol) << c.name << " pedge " << n;
            }
        }
    }
    EXPECT_GT(n, 0) << c.name;
    nk_free_xff_header(&x);
    nk_free((void**)&S);
    nk_free((void**)&P);
    return total;
}
}  // namespace

// The curve leaves the pole along the square's edge y = 0 and ends on the
// edge x = 0: the whole quarter circle, as built and placed otherwise.
TEST_F(XffPole, QuarterCircleFromThePoleOfTheSphere)
{
    const Case cases[] = {
        {"as built", 1, {0, 0, 1}, 0, {0, 0, 0}},
        {"turned", 1, {1, 2, 3}, 0.7, {0.37, -1.21, 0.83}},
        {"turned the other way", 1, {-2, 1, 0.5}, 2.3, {0, 0, 0}},
        {"scaled by 30", 30, {0, 0, 1}, 0, {0, 0, 0}},
        {"scaled by 0.03 and turned", 0.03, {1, 2, 3}, 0.7, {0.1, 0, -0.2}},
        {"scaled by 100 and turned", 100, {3, -1, 2}, 1.1, {5, 7, -3}},
    };
    for (const Case& c : cases) {
        const double L = QuarterCircle(c, 1e-6 * c.scale);
        EXPECT_NEAR(L, 0.5 * M_PI * c.scale, 1e-4 * c.scale) << c.name;
    }
}

}  // namespace nk_xff_pole_test
