// Cone face pairs: coaxial cones meet in one circle, cones sharing their
// apex and a cylinder sharing a cone's ruling touch along a straight line,
// a sphere inscribed in a cone touches it along a circle, and a sphere on
// the cone's axis crosses it in circles. Each is run
// through the face-face intersection (records from the edge-face stage),
// and every edge is checked against the exact curve, on both surfaces,
// through its parameter curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/kernel/nk_srf_ana_fixture.h"

namespace nk_f_cne_cne_test {

namespace {
struct CneFaces : ::testing::Test {
    void SetUp() override { NkStart(); }
};

NK_FACE* ConeFace(const double* A, const double* B, double r0, double r1)
{
    int code = 0;
    return nk_srf_to_face(nk_srf_cone(A, B, r0, r1, &code));
}

// The new edges of the two faces' intersection (rings parallel).
struct Cut {
    NK_XFF_HEADER* x = nullptr;
    int err = 0;
    Cut(NK_FACE* a, NK_FACE* b, double ftol)
    {
        x = nk_bld_xff_header(a, b, nullptr, nullptr, ftol);
        if (x)
            nk_x_face_face_eps(x, &err);
    }
    ~Cut() { nk_free_xff_header(&x); }
    std::vector<NK_TEDL*> A() const { return Ring(x->nteAdp); }
    std::vector<NK_TEDL*> B() const { return Ring(x->nteBdp); }
    static std::vector<NK_TEDL*> Ring(NK_TEDL* r)
    {
        std::vector<NK_TEDL*> v;
        for (NK_TEDL* p = r; p; p = p->next != r ? p->next : nullptr)
            v.push_back(p);
        return v;
    }
};

// Every edge of the cut checked by f in space and on both surfaces (within
// tol, tolP through the parameter curves); the summed length.
double CheckCut(const Cut& c, NK_FACE* fa, NK_FACE* fb,
                const std::function<double(const double*)>& f, double tol, double tolP)
{
    const auto ra = c.A(), rb = c.B();
    EXPECT_EQ(ra.size(), rb.size());
    double total = 0;
    for (size_t i = 0; i < ra.size() && i < rb.size(); ++i) {
        NK_TEDGE* ta = ra[i]->te;
        NK_TEDGE* tb = rb[i]->te;
        EXPECT_TRUE(ta->edge);
        EXPECT_EQ(tb->edge, nullptr);
        EXPECT_EQ(tb->twin, ta);
        double L = 0;
        EXPECT_LT(CurveMax(ta->edge, nullptr, f, &L), tol) << i;
        total += L;
        EXPECT_LT(CurveMax(ta->pedge, fa->srf, f), tolP) << i;
        EXPECT_LT(CurveMax(tb->pedge, fb->srf, f), tolP) << i;
    }
    return total;
}
}  // namespace

// Cones of radius z + 1 and 3 - z about the z axis (z in [0, 2]) meet in
// the circle z = 1 of radius 2; their apexes lie apart on the axis.
TEST_F(CneFaces, CoaxialConesMeetInOneCircle)
{
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2};
    NK_FACE* fa = ConeFace(A, B, 1, 3);
    NK_FACE* fb = ConeFace(A, B, 3, 1);
    ASSERT_TRUE(fa && fb);
    int err = 0;
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, fa, fb, nullptr);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    int vid = 0;
    // Without crossing records nothing is built, but the pair is settled.
    EXPECT_EQ(nk_f_cne_cne(&vid, pair, 1e-6, &ra, &rb, &err), 1);
    EXPECT_EQ(ra, nullptr);
    nk_free_ffseg_entry(&pair);
    Cut c(fa, fb, 1e-6);
    EXPECT_EQ(c.err, 0);
    ASSERT_FALSE(c.A().empty());
    auto on = [](const double* P) {
        return std::fmax(std::fabs(P[2] - 1), std::fabs(std::hypot(P[0], P[1]) - 2));
    };
    const double L = CheckCut(c, fa, fb, on, 1e-12, 1e-9);
    EXPECT_NEAR(L, 4 * M_PI, 1e-3);
    for (NK_TEDL* r : c.A())
        EXPECT_EQ(std::abs(r->lhs), 1);
    nk_free((void**)&fa);
    nk_free((void**)&fb);
}

// 45-degree cones about z and about x with their apexes at the origin
// share the ruling y = 0, x = z and touch along it.
TEST_F(CneFaces, ConesSharingTheirApexTouchAlongARuling)
{
    const double A[3] = {0, 0, 1}, B[3] = {0, 0, 3}, C[3] = {1, 0, 0}, D[3] = {3, 0, 0};
    NK_FACE* fa = ConeFace(A, B, 1, 3);
    NK_FACE* fb = ConeFace(C, D, 1, 3);
    ASSERT_TRUE(fa && fb);
    Cut c(fa, fb, 1e-6);
    EXPECT_EQ(c.err, 0);
    ASSERT_FALSE(c.A().empty());
    auto on = [](const double* P) {
        return std::fmax(std::fabs(P[1]), std::fmax(std::fabs(P[0] - P[2]),
                                                    std::fmax(1 - P[2], P[2] - 3)));
    };
    const double L = CheckCut(c, fa, fb, on, 1e-9, 1e-9);
    EXPECT_NEAR(L, 2 * std::sqrt(2.0), 1e-6);
    for (NK_TEDL* r : c.A()) {
        EXPECT_EQ(r->te->gcon, 1);
        EXPECT_EQ(r->te->pe_tol, 0.0);
    }
    nk_free((void**)&fa);
    nk_free((void**)&fb);
}

// The 45-degree cone about z and the cone y^2 + z^2 = 3 x^2 about x share
// their apex and cross along the rulings y = +-x, z = sqrt(2) x: two
// straight edges from z = 1 to z = 3 with sides 1, -1.
TEST_F(CneFaces, ConesSharingTheirApexCrossAlongTwoRulings)
{
    const double A[3] = {0, 0, 1}, B[3] = {0, 0, 3}, C[3] = {0.5, 0, 0}, D[3] = {2.5, 0, 0};
    const double k = std::sqrt(3.0);
    NK_FACE* fa = ConeFace(A, B, 1, 3);
    NK_FACE* fb = ConeFace(C, D, 0.5 * k, 2.5 * k);
    ASSERT_TRUE(fa && fb);
    Cut c(fa, fb, 1e-6);
    EXPECT_EQ(c.err, 0);
    auto on = [](const double* P) {
        return std::fmax(std::fabs(std::fabs(P[1]) - P[0]),
                         std::fmax(std::fabs(P[2] - std::sqrt(2.0) * P[0]),
                                   std::fmax(1 - P[2], P[2] - 3)));
    };
    const double L = CheckCut(c, fa, fb, on, 1e-9, 1e-9);
    EXPECT_NEAR(L, 4 * std::sqrt(2.0), 1e-6);
    for (NK_TEDL* r : c.A()) {
        EXPECT_EQ(r->te->gcon, 0);
        EXPECT_EQ(std::abs(r->lhs), 1);
        EXPECT_EQ(r->rhs, -r->lhs);
    }
    nk_free((void**)&fa);
    nk_free((void**)&fb);
}

// A 45-degree cone with its apex (1, 0, 0) on the cylinder x^2 + y^2 = 1
// and its axis along (1, 0, 1) shares the cylinder's ruling x = 1, y = 0.
TEST_F(CneFaces, CylinderAndConeShareARuling)
{
    const double A[3] = {0, 0, -1}, B[3] = {0, 0, 3};
    const double s = std::sqrt(2.0);
    const double C[3] = {1.5, 0, 0.5}, D[3] = {2.5, 0, 1.5};
    int code = 0;
    NK_FACE* fa = nk_srf_to_face(nk_srf_cyl(A, B, 1, &code));
    NK_FACE* fb = ConeFace(C, D, 0.5 * s, 1.5 * s);
    ASSERT_TRUE(fa && fb);
    Cut c(fa, fb, 1e-6);
    EXPECT_EQ(c.err, 0);
    ASSERT_FALSE(c.A().empty());
    auto on = [](const double* P) {
        return std::fmax(std::fabs(P[1]), std::fmax(std::fabs(P[0] - 1),
                                                    std::fmax(1 - P[2], P[2] - 3)));
    };
    const double L = CheckCut(c, fa, fb, on, 1e-9, 1e-9);
    EXPECT_NEAR(L, 2, 1e-6);
    nk_free((void**)&fa);
    nk_free((void**)&fb);
}

// The sphere about (0, 0, 2.5) of radius 2.5 sin 45 degrees, inscribed in
// the 45-degree cone with its apex at the origin, touches it along the
// circle z = 1.25 of radius 1.25: pieces on that circle, marked touching.
TEST_F(CneFaces, InscribedSphereTouchesTheConeAlongACircle)
{
    const double A[3] = {0, 0, 1}, B[3] = {0, 0, 3}, O[3] = {0, 0, 2.5};
    NK_FACE* fb = ConeFace(A, B, 1, 3);
    int code = 0;
    NK_FACE* fa = nk_srf_to_face(nk_srf_sphere(O, 2.5 / std::sqrt(2.0), &code));
    ASSERT_TRUE(fa && fb);
    const double ftol = 1e-6;
    int err = 0, vid = 0;
    NK_FFSEG_ENTRY* pair = nk_bld_ffseg_entry(nullptr, fa, fb, nullptr);
    NK_TEDL *ra = nullptr, *rb = nullptr;
    EXPECT_EQ(nk_f_sph_cne(&vid, pair, ftol, &ra, &rb, &err), 1);
    EXPECT_EQ(err, 0);
    ASSERT_TRUE(ra && rb);
    double total = 0;
    auto on = [](const double* P) {
        return std::fmax(std::fabs(P[2] - 1.25), std::fabs(std::hypot(P[0], P[1]) - 1.25));
    };
    for (NK_TEDL *p = ra, *q = rb; p; p = p->next != ra ? p->next : nullptr, q = q->next) {
        double L = 0;
        EXPECT_LT(CurveMax(p->te->edge, nullptr, on, &L), ftol);
        total += L;
        EXPECT_LT(CurveMax(p->te->pedge, fa->srf, on), 2 * ftol);
        EXPECT_LT(CurveMax(q->te->pedge, fb->srf, on), 2 * ftol);
        EXPECT_EQ(p->te->gcon, 1);
        EXPECT_EQ(p->lhs, 0);
        EXPECT_EQ(p->rhs, 0);
        EXPECT_EQ(p->te->pe_tol, ftol);
        EXPECT_EQ(q->te->twin, p->te);
    }
    EXPECT_NEAR(total, 2 * M_PI * 1.25, 1e-4);
    nk_free_tedls(&ra);
    nk_free_tedls(&rb);
    nk_free_ffseg_entry(&pair);
    // Off the axis the sphere crosses the cone: declined.
    const double O2[3] = {0.3, 0, 2.5};
    NK_FACE* f2 = nk_srf_to_face(nk_srf_sphere(O2, 1.5, &code));
    pair = nk_bld_ffseg_entry(nullptr, f2, fb, nullptr);
    EXPECT_EQ(nk_f_sph_cne(&vid, pair, ftol, &ra, &rb, &err), 0);
    EXPECT_EQ(ra, nullptr);
    nk_free_ffseg_entry(&pair);
    nk_free((void**)&f2);
    nk_free((void**)&fa);
    nk_free((void**)&fb);
}

// The sphere about (0, 0, 2.5) of radius 2.5 sin 45 degrees + d, a little
// larger than the one inscribed in the 45-degree cone with its apex at the
// origin, crosses the cone in the circles z = r = 1.25 -+ k / sqrt 2 (k =
// sqrt(R^2 - 3.125), the distance along a ruling from the touching
// circle), at an angle of about k / R: 0.005 radians for d = 2.2e-5, where
// the general tracing lost the circles; at d = 0.2 the lower circle lies
// below the cone face. Every edge lies on one of them, on both surfaces;
// the faces cross, so the sides are 1 and -1.
TEST_F(CneFaces, SphereOnTheAxisCrossesTheConeInTwoCircles)
{
    const double A[3] = {0, 0, 1}, B[3] = {0, 0, 3}, O[3] = {0, 0, 2.5};
    NK_FACE* fb = ConeFace(A, B, 1, 3);
    ASSERT_TRUE(fb);
    for (const double d : {2.2e-5, 1e-3, 0.2}) {
        const double R = 2.5 / std::sqrt(2.0) + d, k = std::sqrt(R * R - 3.125);
        const double r[2] = {1.25 - k / std::sqrt(2.0), 1.25 + k / std::sqrt(2.0)};
        int code = 0;
        NK_FACE* fa = nk_srf_to_face(nk_srf_sphere(O, R, &code));
        ASSERT_TRUE(fa);
        Cut c(fa, fb, 1e-6);
        EXPECT_EQ(c.err, 0) << d;
        auto on = [&r](const double* P) {
            double best = 1e300;
            for (const double ri : r)
                best = std::fmin(best, std::fmax(std::fabs(P[2] - ri),
                                                 std::fabs(std::hypot(P[0], P[1]) - ri)));
            return best;
        };
        // The cone face runs from z = 1 to 3; the length is a polygon's.
        double want = 0;
        for (const double ri : r)
            want += ri >= 1 && ri <= 3 ? 2 * M_PI * ri : 0;
        EXPECT_NEAR(CheckCut(c, fa, fb, on, 1e-9, 2e-6), want, 1e-3) << d;
        for (NK_TEDL* t : c.A()) {
            EXPECT_EQ(std::abs(t->lhs), 1) << d;
            EXPECT_EQ(t->rhs, -t->lhs) << d;
        }
        nk_free((void**)&fa);
    }
    nk_free((void**)&fb);
}

}  // namespace nk_f_cne_cne_test
