// A line against a plane, cylinder, cone, sphere or torus, answered with
// points and parameters only: each kind against crossings worked out by
// hand (through the axis or apex, tangent, missing, lying on the surface),
// and agreement with the records of the curve-surface intersection on
// random lines, with the surface parameters giving back the points.
#include "tests/kernel/nk_o_fixture.h"
#include "kernel/objects/nk_o_recring.h"

#include <cmath>
#include <random>
#include <vector>

namespace nk_x_line_ana_test {

namespace {

// The hits of the line P + t D, t in [t0, t1], within 1e-6; answered is
// the routine's result.
struct Hits {
    int answered = -1;
    std::vector<NK_LNX_HIT> h;
};

Hits HitsOf(const double* P, const double* D, double t0, double t1, NK_SURFACE* srf, int uv = 1)
{
    Hits r;
    NK_LNX_HIT h[NK_LNX_MAX];
    int n = -1;
    r.answered = nk_x_line_ana(P, D, t0, t1, srf, 1e-6, uv, h, &n);
    r.h.assign(h, h + n);
    return r;
}

struct Surfaces {
    NK_SURFACE* pln;  // z = 1 over [-2, 2]^2
    NK_SURFACE* cyl;  // axis z, radius 1, z in [0, 2]
    NK_SURFACE* cone; // axis z, radius 1 at z = 0, apex at (0, 0, 2)
    NK_SURFACE* sph;  // centre (0, 0, 1), radius 1
    NK_SURFACE* tor;  // centre (0, 0, 1), axis z, radii 1.5 and 0.5
    Surfaces()
    {
        NkStart();
        int code = 0;
        const double Q0[3] = {-2, -2, 1}, Q1[3] = {2, -2, 1}, Q2[3] = {-2, 2, 1};
        const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2}, C[3] = {0, 0, 1};
        double O[3] = {0, 0, 1}, N[3] = {0, 0, 1};
        pln = nk_srf_pln_3pt(Q0, Q1, Q2);
        cyl = nk_srf_cyl(A, B, 1, &code);
        cone = nk_srf_cone(A, B, 1, 0, &code);
        sph = nk_srf_sphere(C, 1, &code);
        tor = nk_srf_torus(O, N, 1.5, 0.5, &code);
    }
    ~Surfaces()
    {
        for (NK_SURFACE* s : {pln, cyl, cone, sph, tor})
            nk_free((void**)&s);
    }
    std::vector<NK_SURFACE*> all() const { return {pln, cyl, cone, sph, tor}; }
};

} // namespace

// Each kind against lines whose crossings are known in closed form: the
// parameters, the touch flags and the points.
TEST(nk_x_line_ana, CrossingsWorkedOutByHand)
{
    Surfaces S;
    const double r3 = std::sqrt(0.75);  // x of the sphere at y = 0.5, z = 1
    const struct Case {
        const char* what;
        NK_SURFACE* srf;
        double P[3], D[3], t0, t1;
        std::vector<double> t;
        std::vector<int> touch;
    } cases[] = {
        {"plane crossed", S.pln, {0.5, 0.5, -1}, {0, 0, 2}, -5, 5, {1}, {0}},
        {"plane missed beyond its patch", S.pln, {3, 0, 0}, {0, 0, 1}, -5, 5, {}, {}},
        {"plane ended on", S.pln, {0, 0, 0}, {0, 0, 1}, 0, 1, {1}, {0}},
        {"cylinder through the axis", S.cyl, {-3, 0, 1}, {1, 0, 0}, 0, 6, {2, 4}, {0, 0}},
        {"cylinder touched", S.cyl, {-3, 1, 1}, {1, 0, 0}, 0, 6, {3}, {1}},
        {"cylinder missed", S.cyl, {-3, 1.5, 1}, {1, 0, 0}, 0, 6, {}, {}},
        {"cylinder beyond its end", S.cyl, {-3, 0, 3}, {1, 0, 0}, 0, 6, {}, {}},
        {"cylinder from inside", S.cyl, {0, 0, 1}, {0, 2, 0}, 0, 3, {0.5}, {0}},
        {"cone through the axis", S.cone, {-3, 0, 1}, {1, 0, 0}, 0, 6, {2.5, 3.5}, {0, 0}},
        {"cone touched at its apex", S.cone, {-1, 0, 3}, {0.5, 0, -0.5}, 0, 4, {2}, {1}},
        {"cone's other nappe", S.cone, {-3, 0, 3}, {1, 0, 0}, 0, 6, {}, {}},
        {"sphere through the centre", S.sph, {0, 0, -2}, {0, 0, 1}, 0, 5, {2, 4}, {0, 0}},
        {"sphere off the centre", S.sph, {-2, 0.5, 1}, {1, 0, 0}, 0, 4, {2 - r3, 2 + r3}, {0, 0}},
        {"sphere touched", S.sph, {-2, 0, 2}, {1, 0, 0}, 0, 4, {2}, {1}},
        {"sphere missed", S.sph, {-2, 0, 2.1}, {1, 0, 0}, 0, 4, {}, {}},
        {"torus in its middle plane", S.tor, {-3, 0, 1}, {1, 0, 0}, 0, 6, {1, 2, 4, 5}, {0, 0, 0, 0}},
        {"torus touched on top", S.tor, {-3, 0, 1.5}, {1, 0, 0}, 0, 6, {1.5, 4.5}, {1, 1}},
        {"torus through its hole", S.tor, {0, 0, -1}, {0, 0, 1}, 0, 4, {}, {}},
    };
    for (const Case& c : cases)
        for (int uv = 0; uv < 2; ++uv) {
            const Hits r = HitsOf(c.P, c.D, c.t0, c.t1, c.srf, uv);
            EXPECT_EQ(r.answered, 1) << c.what;
            ASSERT_EQ(r.h.size(), c.t.size()) << c.what;
            for (size_t i = 0; i < c.t.size(); ++i) {
                // (a touch is found at the closest approach: within the
                // square root of the tolerance along the line)
                EXPECT_NEAR(r.h[i].t, c.t[i], c.touch[i] ? 1e-3 : 1e-9) << c.what;
                EXPECT_EQ(r.h[i].touch, c.touch[i]) << c.what;
                for (int k = 0; k < 3; ++k)
                    EXPECT_DOUBLE_EQ(r.h[i].P[k], c.P[k] + r.h[i].t * c.D[k]) << c.what;
            }
        }
}

// A line lying on the surface (a ruling of the cylinder and the cone, a
// line in the plane) is left to the records; so are surfaces of other
// kinds and unusable input.
TEST(nk_x_line_ana, LinesOnTheSurfaceAndOtherInputAreNotAnswered)
{
    Surfaces S;
    const double X[3] = {1, 0, 0}, Z[3] = {0, 0, 1}, Zero[3] = {0, 0, 0};
    const double onCyl[3] = {1, 0, -1}, onPln[3] = {-3, 0.2, 1}, apex[3] = {0, 0, 2};
    const double ruling[3] = {0.5, 0, -1};
    EXPECT_EQ(HitsOf(onCyl, Z, 0, 4, S.cyl).answered, 0);
    EXPECT_EQ(HitsOf(onPln, X, 0, 6, S.pln).answered, 0);
    EXPECT_EQ(HitsOf(apex, ruling, 0, 3, S.cone).answered, 0);
    EXPECT_EQ(HitsOf(onPln, Zero, 0, 6, S.pln).answered, 0);
    EXPECT_EQ(HitsOf(onPln, X, 6, 0, S.pln).answered, 0);
    // A bicubic patch has no closed form.
    const double B0[3] = {-2, -2, 1}, B1[3] = {2, -2, 1}, B2[3] = {2, 2, 1.5}, B3[3] = {-2, 2, 1};
    NK_SURFACE* twisted = nk_srf_4pt(B0, B1, B2, B3);
    ASSERT_NE(twisted, nullptr);
    EXPECT_EQ(HitsOf(onPln, X, 0, 6, twisted).answered, 0);
    nk_free((void**)&twisted);
    // Parallel to the cylinder's axis off its surface: nothing, answered.
    const double inside[3] = {0.5, 0, -1};
    const Hits r = HitsOf(inside, Z, 0, 4, S.cyl);
    EXPECT_EQ(r.answered, 1);
    EXPECT_TRUE(r.h.empty());
}

// Random lines through the box of each surface: the same hits as the
// records of nk_x_cs_eps on the line's segment, and surface parameters
// that give back the points.
TEST(nk_x_line_ana, AgreesWithTheRecordsOnRandomLines)
{
    Surfaces S;
    std::mt19937 rng(106);
    std::uniform_real_distribution<double> in(-2.2, 2.2), dir(-1, 1);
    int compared = 0;
    for (NK_SURFACE* srf : S.all()) {
        for (int k = 0; k < 150; ++k) {
            double P[3] = {in(rng), in(rng), 1 + in(rng)}, D[3] = {dir(rng), dir(rng), dir(rng)};
            const double t0 = -3, t1 = 3;
            double A[3], B[3];
            for (int i = 0; i < 3; ++i) {
                A[i] = P[i] + t0 * D[i];
                B[i] = P[i] + t1 * D[i];
            }
            NK_CURVE* line = nk_crv_line_t(t0, t1, A, B, 3);
            NK_XCS_HEADER h{};
            h.rec = NK_XCS_HEADER_ID;
            h.eps = 1e-6;
            h.crv = line;
            h.srf = srf;
            int err = 0;
            nk_x_cs_eps(&h, &err);
            std::vector<double> want;
            bool plain = err == 0;
            nk_rec_ring_each(h.csxd0, [&](NK_CSXD* r) {
                want.push_back(r->t);
                plain = plain && !r->parallel;
            });
            nk_free_csxd(&h.csxd0);
            nk_free((void**)&line);
            const Hits got = HitsOf(P, D, t0, t1, srf);
            ASSERT_EQ(got.answered, 1);
            if (!plain)
                continue;  // (tangencies are placed apart, checked by hand above)
            ASSERT_EQ(got.h.size(), want.size()) << srf->stype << " line " << k;
            for (size_t i = 0; i < want.size(); ++i) {
                EXPECT_NEAR(got.h[i].t, want[i], 1e-9) << srf->stype << " line " << k;
                double Q[3];
                ASSERT_GE(nk_eval_srf_pt(got.h[i].uv[0], got.h[i].uv[1], srf, Q), 0);
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(Q[c], got.h[i].P[c], 1e-8) << srf->stype << " line " << k;
            }
            compared += (int)want.size();
        }
    }
    EXPECT_GT(compared, 200);
}

} // namespace nk_x_line_ana_test
