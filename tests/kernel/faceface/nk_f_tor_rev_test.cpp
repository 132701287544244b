// A torus face (spine 1, tube 0.4 about z) against faces turning about the
// same axis: a plane square to it, a cylinder, a cone, a sphere and another
// torus cross it in latitude circles. Each pair, both faces turned about
// the axis so that their seams fall anywhere, runs through the face-face
// intersection; every edge must lie on one of the circles solved here from
// the profiles, in space and through its parameter curves on both
// surfaces, and the circles must be found whole.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_f_tor_rev_test {

namespace {

const double kR = 1, kr = 0.4;

struct TorFaces : ::testing::Test {
    void SetUp() override { NkStart(); }
};

// The face turned about z by angle (null stays null).
NK_FACE* Turned(NK_SURFACE* s, double angle)
{
    NK_FACE* f = s ? nk_srf_to_face(s) : nullptr;
    const double c = std::cos(angle), n = std::sin(angle);
    const double M[16] = {c, -n, 0, 0, n, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (f && nk_xform4(f, M) != 0)
        nk_free((void**)&f);
    return f;
}

NK_FACE* TorusFace(double z, double R, double r, double angle)
{
    const double C[3] = {0, 0, z};
    double N[3] = {0, 0, 1};
    int code = 0;
    return Turned(nk_srf_torus(C, N, R, r, &code), angle);
}

// The crossings (rho, h) of the tube's profile (rho - 1)^2 + h^2 = r^2 with
// the line a rho + b h = c, from the quadratic in the line's parameter.
std::vector<std::array<double, 2>> TubeAndLine(double a, double b, double c)
{
    const double l = std::hypot(a, b), ua = a / l, ub = b / l, cc = c / l;
    // Points cc (ua, ub) + s (-ub, ua).
    const double p0 = cc * ua - kR, p1 = cc * ub;
    const double B = 2 * (-ub * p0 + ua * p1), Cq = p0 * p0 + p1 * p1 - kr * kr;
    const double D = B * B - 4 * Cq;
    std::vector<std::array<double, 2>> out;
    if (D <= 0)
        return out;
    for (const double s : {(-B - std::sqrt(D)) / 2, (-B + std::sqrt(D)) / 2})
        out.push_back({cc * ua - s * ub, cc * ub + s * ua});
    return out;
}

// The crossings with the circle (rho - a)^2 + (h - b)^2 = q^2: subtracting
// the two circles' equations leaves a line.
std::vector<std::array<double, 2>> TubeAndCircle(double a, double b, double q)
{
    return TubeAndLine(2 * (a - kR), 2 * b, a * a + b * b - q * q - kR * kR + kr * kr);
}

std::vector<NK_TEDL*> Ring(NK_TEDL* r)
{
    std::vector<NK_TEDL*> v;
    for (NK_TEDL* p = r; p; p = p->next != r ? p->next : nullptr)
        v.push_back(p);
    return v;
}

// The edges of fa and fb's intersection each on one of the circles (rho,
// h) and together as long as all of them.
void ExpectCircles(NK_FACE* fa, NK_FACE* fb, const std::vector<std::array<double, 2>>& circ,
                   const char* what)
{
    NK_XFF_HEADER* x = nk_bld_xff_header(fa, fb, nullptr, nullptr, 1e-6);
    ASSERT_TRUE(x) << what;
    int err = 0;
    nk_x_face_face_eps(x, &err);
    EXPECT_EQ(err, 0) << what;
    auto on = [&circ](const double* P) {
        double best = 1e300;
        for (const auto& c : circ)
            best = std::fmin(best, std::hypot(P[2] - c[1], std::hypot(P[0], P[1]) - c[0]));
        return best;
    };
    const auto ra = Ring(x->nteAdp), rb = Ring(x->nteBdp);
    EXPECT_EQ(ra.size(), rb.size()) << what;
    double total = 0, want = 0;
    for (size_t i = 0; i < ra.size() && i < rb.size(); ++i) {
        NK_TEDGE* ta = ra[i]->te;
        NK_TEDGE* tb = rb[i]->te;
        // One tedge of the twins owns the space curve.
        NK_CURVE* E = ta->edge ? ta->edge : tb->edge;
        ASSERT_TRUE(E) << what;
        double L = 0;
        EXPECT_LT(CurveMax(E, nullptr, on, &L), 1e-9) << what << " " << i;
        total += L;
        EXPECT_LT(CurveMax(ta->pedge, fa->srf, on), 2e-6) << what << " " << i;
        EXPECT_LT(CurveMax(tb->pedge, fb->srf, on), 2e-6) << what << " " << i;
        EXPECT_EQ(std::abs(ra[i]->lhs), 1) << what << " " << i;
    }
    for (const auto& c : circ)
        want += 2 * M_PI * c[0];
    EXPECT_NEAR(total, want, 1e-3) << what;
    nk_free_xff_header(&x);
}

}  // namespace

// Each surface with its circles, both faces turned about the axis by a
// table of angles.
TEST_F(TorFaces, CoaxialSurfacesCrossInLatitudeCircles)
{
    // The cone from radius H at z = -0.6 to its apex at z = zA (45
    // degrees), pressed 0.05 into the tube's inner side.
    const double zA = kR - (kr - 0.05) * std::sqrt(2.0), H = zA + 0.6;
    struct Case {
        const char* what;
        std::function<NK_SURFACE*()> make;
        std::vector<std::array<double, 2>> circ;
    };
    const Case cases[] = {
        {"plane z = 0.2",
         [] {
             const double P0[3] = {-2, -2, 0.2}, P1[3] = {2, -2, 0.2}, P2[3] = {-2, 2, 0.2};
             return nk_srf_pln_3pt(P0, P1, P2);
         },
         TubeAndLine(0, 1, 0.2)},
        {"cylinder of radius 1.2",
         [] {
             const double A[3] = {0, 0, -1}, B[3] = {0, 0, 1};
             int code = 0;
             return nk_srf_cyl(A, B, 1.2, &code);
         },
         TubeAndLine(1, 0, 1.2)},
        {"cone pressed into the tube",
         [&] {
             const double A[3] = {0, 0, -0.6}, B[3] = {0, 0, zA};
             int code = 0;
             return nk_srf_cone(A, B, H, 0, &code);
         },
         TubeAndLine(1, 1, zA)},
        {"sphere about (0, 0, 0.5)",
         [] {
             const double C[3] = {0, 0, 0.5};
             int code = 0;
             return nk_srf_sphere(C, 0.9, &code);
         },
         TubeAndCircle(0, 0.5, 0.9)},
        {"torus raised by 0.5",
         [] {
             const double C[3] = {0, 0, 0.5};
             double N[3] = {0, 0, 1};
             int code = 0;
             return nk_srf_torus(C, N, kR, kr, &code);
         },
         TubeAndCircle(kR, 0.5, kr)},
    };
    const double turns[][2] = {{0, 0}, {1.0, 2.5}, {M_PI, -0.3}};
    for (const Case& c : cases) {
        ASSERT_EQ(c.circ.size(), 2u) << c.what;
        for (const auto& t : turns) {
            NK_FACE* fa = TorusFace(0, kR, kr, t[0]);
            NK_FACE* fb = Turned(c.make(), t[1]);
            ASSERT_TRUE(fa && fb) << c.what;
            ExpectCircles(fa, fb, c.circ, c.what);
            // The closed form takes the pair either way round.
            ExpectCircles(fb, fa, c.circ, c.what);
            nk_free((void**)&fa);
            nk_free((void**)&fb);
        }
    }
}

// The pair routine settles only coaxial pairs: a sphere off the axis, a
// cylinder tilted by a thousandth, and a cone that only touches the tube
// are left to the general intersection.
TEST_F(TorFaces, OtherPositionsDeclined)
{
    const double Cs[3] = {0.3, 0, 0.5}, A[3] = {0, 0, -1}, B[3] = {0.002, 0, 1},
                 Ca[3] = {0, 0, -0.6}, Ct[3] = {0, 0, kR - kr * std::sqrt(2.0)};
    int code = 0;
    NK_SURFACE* s[3] = {nk_srf_sphere(Cs, 0.9, &code), nk_srf_cyl(A, B, 1.2, &code),
                        nk_srf_cone(Ca, Ct, Ct[2] + 0.6, 0, &code)};
    for (NK_SURFACE* srf : s) {
        NK_FACE* fa = TorusFace(0, kR, kr, 0);
        NK_FACE* fb = Turned(srf, 0);
        ASSERT_TRUE(fa && fb);
        NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, fa, fb, nullptr);
        NK_TEDL *ra = nullptr, *rb = nullptr;
        int vid = 0, err = 0;
        EXPECT_EQ(nk_f_tor_rev(&vid, pair, 1e-6, &ra, &rb, &err), 0);
        EXPECT_EQ(ra, nullptr);
        nk_free_ffseg_entry(&pair);
        nk_free((void**)&fa);
        nk_free((void**)&fb);
    }
}

}  // namespace nk_f_tor_rev_test
