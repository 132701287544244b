// Contact cells of analytic pairs: a sphere resting on a plane (both senses
// of the plane's normal), two spheres apart, concentric spheres; the copy of
// the cells into a span pair and the single computation per work record.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/nk.h"
#include "tests/kernel/nk_xss_fixture.h"

namespace nk_cnor_spec_test {

namespace {

NK_SURFACE* Sphere(double cx, double cz)
{
    return SphereAt(cx, cz);
}

struct Cells {
    std::vector<NK_XSS_CELL> v;
};

Cells ContactCells(NK_SURFACE* a, NK_SURFACE* b, int* err, int* tagc)
{
    NK_XSS_WORK work = {};
    work.srfA = a;
    work.srfB = b;
    work.pclass = (NK_XSS_PCLASS*)nk_mem_alloc(sizeof(NK_XSS_PCLASS));
    *work.pclass = NK_XSS_PCLASS{0, nullptr};
    nk_cnor_spec(&work, tagc, err);
    EXPECT_EQ(work.pclass->kind, 1);
    const int before = *tagc;
    nk_cnor_spec(&work, tagc, err);  // once per work record
    EXPECT_EQ(*tagc, before);
    Cells out;
    NK_XSS_CELL* c = work.pclass->cells;
    if (c)
        do {
            out.v.push_back(*c);
            c = c->next;
        } while (c != work.pclass->cells);
    nk_xss_free_work(&work);
    return out;
}

void ExpectPt(const double* P, double x, double y, double z)
{
    EXPECT_NEAR(P[0], x, 1e-9);
    EXPECT_NEAR(P[1], y, 1e-9);
    EXPECT_NEAR(P[2], z, 1e-9);
}

}  // namespace

TEST(nk_cnor_spec, SphereOnPlane)
{
    NkStart();
    for (bool up : {true, false}) {
        NK_SURFACE* s = Sphere(0, 1);
        NK_SURFACE* p = Floor(up);
        int err = 0, tagc = 0;
        Cells c = ContactCells(s, p, &err, &tagc);
        EXPECT_EQ(err, 0);
        ASSERT_EQ(c.v.size(), 2u);
        EXPECT_EQ(tagc, 2);
        const int far = up ? 0 : 1;
        ExpectPt(c.v[(size_t)far].P0, 0, 0, 2);
        ExpectPt(c.v[(size_t)far].P1, 0, 0, 0);
        EXPECT_NEAR(c.v[(size_t)far].length, 2.0, 1e-12);
        ExpectPt(c.v[(size_t)(1 - far)].P0, 0, 0, 0);
        EXPECT_NEAR(c.v[(size_t)(1 - far)].length, 0.0, 1e-12);
        EXPECT_EQ(c.v[0].tag, 1);
        EXPECT_EQ(c.v[1].tag, 2);
        // The touching point: the sphere's normal (outward, -z) against the plane's.
        EXPECT_EQ(c.v[(size_t)(1 - far)].same, up ? 0 : 1);
        nk_free_srf(&s);
        nk_free_srf(&p);
    }
}

TEST(nk_cnor_spec, TwoSpheres)
{
    NkStart();
    NK_SURFACE* a = Sphere(0, 0);
    NK_SURFACE* b = Sphere(3, 0);
    int err = 0, tagc = 0;
    Cells c = ContactCells(a, b, &err, &tagc);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(c.v.size(), 4u);
    const double want[4] = {3, 1, 5, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(c.v[(size_t)i].length, want[i], 1e-9);
    NK_SURFACE* a2 = Sphere(0, 0);
    c = ContactCells(a, a2, &err, &tagc);  // concentric: no cell, no error
    EXPECT_EQ(c.v.size(), 0u);
    EXPECT_EQ(err, 0);
    nk_free_srf(&a);
    nk_free_srf(&a2);
    nk_free_srf(&b);
}

TEST(nk_cnor_spec, CrossingCylindersAndPairsWithoutClosedForms)
{
    NkStart();
    // Radius 1 about the z axis for z in [0, 5]; the same turned to run
    // along x at height 2.5: the axes meet at (0, 0, 2.5).
    NK_SURFACE* a = Revolve(2, {1, 0, 1, 1, 5, 1}, 1, {0, 1}, true);
    NK_SURFACE* b = Revolve(2, {1, 0, 1, 1, 5, 1}, 1, {0, 1}, true);
    for (int j = 0; j < b->mv + b->nv; ++j)
        for (int i = 0; i < b->mu + b->nu; ++i) {
            double* P = nk_srf_snode_at(b, i, j)->Pw;
            const double x = P[0];
            P[0] = P[2] - 2.5;
            P[2] = x + 2.5;
        }
    nk_set_sbox(b);
    int err = 0, tagc = 0;
    Cells c = ContactCells(a, b, &err, &tagc);
    EXPECT_EQ(err, 0);
    ASSERT_EQ(c.v.size(), 4u);
    const double want[4] = {0, 2, 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.v[(size_t)i].length, want[i], 1e-9);
        EXPECT_NEAR(c.v[(size_t)i].P0[2], 2.5, 1e-9);
        EXPECT_NEAR(std::fabs(c.v[(size_t)i].P0[1]), 1.0, 1e-9);
    }
    // A plane with a cylinder has no closed form here: no cell, no error.
    NK_SURFACE* p = Floor(true);
    c = ContactCells(a, p, &err, &tagc);
    EXPECT_EQ(c.v.size(), 0u);
    EXPECT_EQ(err, 0);
    nk_free_srf(&a);
    nk_free_srf(&b);
    nk_free_srf(&p);
}

TEST(nk_cnor_spec, LinesCommonPerpendicular)
{
    const double P1[3] = {0, 0, 0}, A1[3] = {1, 0, 0}, P2[3] = {5, 1, 2}, A2[3] = {0, 0, 1};
    double F1[3], F2[3];
    EXPECT_EQ(nk_cnor_line_line(P1, A1, P2, A2, F1, F2), 1);
    ExpectPt(F1, 5, 0, 0);
    ExpectPt(F2, 5, 1, 0);
    EXPECT_EQ(nk_cnor_line_line(P1, A1, P2, A1, F1, F2), 0);
}

namespace {

// Every pair (X, Y) of 3-D points lies on a line normal to both circles or
// to the circle and the line (dirs given per point: the tangents).
bool HasPair(const double* X, const double* Y, int n, const double* x, const double* y)
{
    for (int i = 0; i < n; ++i)
        if (nk_v_dist(X + 3 * i, x, 3) < 1e-9 && nk_v_dist(Y + 3 * i, y, 3) < 1e-9)
            return true;
    return false;
}

}  // namespace

TEST(nk_cnor_spec, CircleSolvers)
{
    NkStart();
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    // the unit circle about z and the line x = 3 in its plane along y
    const double r0[3] = {3, 0, 0}, s[3] = {0, 1, 0};
    double X[60], F[60];
    const int n = nk_cnor_circ_line(O, Z, 1, r0, s, X, F);
    const double x1[3] = {1, 0, 0}, x2[3] = {-1, 0, 0};
    EXPECT_TRUE(HasPair(X, F, n, x1, r0));
    EXPECT_TRUE(HasPair(X, F, n, x2, r0));
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(nk_v_len(X + 3 * i, 3), 1.0, 1e-9);
        EXPECT_NEAR(X[3 * i + 1] * (X[3 * i] - F[3 * i]), X[3 * i] * (X[3 * i + 1] - F[3 * i + 1]),
                    1e-7);
    }
    // two circles of radius 2 about parallel axes 5 apart
    const double C2[3] = {5, 0, 0};
    double Q1[60], Q2[60];
    int err = 0;
    const int m = nk_cnor_circ_circ(O, Z, 2, C2, Z, 2, Q1, Q2, &err);
    EXPECT_EQ(err, 0);
    ASSERT_GE(m, 1);
    EXPECT_LE(m, 20);
    const double a[3] = {2, 0, 0}, b[3] = {3, 0, 0};
    EXPECT_TRUE(HasPair(Q1, Q2, m, a, b));
    for (int i = 0; i < m; ++i) {
        EXPECT_NEAR(nk_v_len(Q1 + 3 * i, 3), 2.0, 1e-9);
        EXPECT_NEAR(nk_v_dist(Q2 + 3 * i, C2, 3), 2.0, 1e-9);
    }
}

// ---- cone pairs ------------------------------------------------------------------

namespace {

const double kS = std::sqrt(0.5);

// The cone of half angle 45 degrees with its apex at the origin about +z,
// between the circles of radius 1 at z = 1 and radius 3 at z = 3.
NK_SURFACE* Cone45()
{
    const double A[3] = {0, 0, 1}, B[3] = {0, 0, 3};
    int code = 0;
    return nk_srf_cone(A, B, 1, 3, &code);
}

// The cell holding the pair (x, y), or NULL.
const NK_XSS_CELL* Holding(const Cells& c, const double* x, const double* y)
{
    for (const NK_XSS_CELL& k : c.v)
        if (nk_v_dist(k.P0, x, 3) < 1e-9 && nk_v_dist(k.P1, y, 3) < 1e-9)
            return &k;
    return nullptr;
}

}  // namespace

// A cylinder of radius 0.5 about the line through (3, 0, 1) along y: the
// cone's normal through (2, 0, 2) passes through the axis point (3, 0, 1),
// so the two meet the line at distance sqrt(2) -+ 0.5 from the cone; the
// same with the cone as surface A gives the pairs turned round.
TEST(nk_cnor_spec, CylinderAndCone)
{
    NkStart();
    const double A[3] = {3, -1, 1}, B[3] = {3, 1, 1};
    int code = 0;
    NK_SURFACE* y = nk_srf_cyl(A, B, 0.5, &code);
    NK_SURFACE* k = Cone45();
    int err = 0, tagc = 0;
    Cells c = ContactCells(y, k, &err, &tagc);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(c.v.size(), 4u);  // two cone points in the domain, two cylinder sides
    const double onK[3] = {2, 0, 2}, nearY[3] = {3 - 0.5 * kS, 0, 1 + 0.5 * kS},
                 farY[3] = {3 + 0.5 * kS, 0, 1 - 0.5 * kS};
    const NK_XSS_CELL* n = Holding(c, nearY, onK);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->length, std::sqrt(2.0) - 0.5, 1e-12);
    const NK_XSS_CELL* f = Holding(c, farY, onK);
    ASSERT_NE(f, nullptr);
    EXPECT_NEAR(f->length, std::sqrt(2.0) + 0.5, 1e-12);
    Cells d = ContactCells(k, y, &err, &tagc);
    EXPECT_EQ(d.v.size(), 4u);
    EXPECT_NE(Holding(d, onK, nearY), nullptr);
    nk_free_srf(&y);
    nk_free_srf(&k);
}

// A torus with axis y, spine radius 0.5 about (3, 0, 1) and tube radius 0.2:
// the spine point (3 - 0.5 s, 0, 1 + 0.5 s) lies on the cone's normal
// through (2, 0, 2). A torus about the cone's own axis touches it along
// circles: no cell, no error.
TEST(nk_cnor_spec, TorusAndCone)
{
    NkStart();
    double C[3] = {3, 0, 1}, N[3] = {0, 1, 0};
    int code = 0;
    NK_SURFACE* t = nk_srf_torus(C, N, 0.5, 0.2, &code);
    NK_SURFACE* k = Cone45();
    int err = 0, tagc = 0;
    Cells c = ContactCells(t, k, &err, &tagc);
    EXPECT_EQ(err, 0);
    const double onK[3] = {2, 0, 2};
    const double nearT[3] = {3 - 0.7 * kS, 0, 1 + 0.7 * kS}, farT[3] = {3 - 0.3 * kS, 0, 1 + 0.3 * kS};
    const NK_XSS_CELL* n = Holding(c, nearT, onK);
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->length, std::sqrt(2.0) - 0.7, 1e-9);
    EXPECT_NE(Holding(c, farT, onK), nullptr);
    for (const NK_XSS_CELL& x : c.v) {
        // Each pair lies on a normal line of the cone: P1 - P0 along N1.
        double d[3], w[3];
        nk_v_sub(x.P0, x.P1, d, 3);
        nk_v_cross(d, x.N1, w);
        EXPECT_LT(nk_v_len(w, 3), 1e-9);
    }
    double O[3] = {0, 0, 2}, Z[3] = {0, 0, 1};
    NK_SURFACE* t2 = nk_srf_torus(O, Z, 2, 0.3, &code);
    c = ContactCells(t2, k, &err, &tagc);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(c.v.size(), 0u);
    nk_free_srf(&t);
    nk_free_srf(&t2);
    nk_free_srf(&k);
}

// A second cone of half angle atan(1/2) built so that at Q = (2, 0, 2) + n
// (n the first cone's unit normal at (2, 0, 2)) its normal is n too: the two
// points face each other along n, 1 apart. Its axis, -sin a n + cos a y,
// is not parallel to the first. (Cones with parallel axes give no cell.)
TEST(nk_cnor_spec, TwoCones)
{
    NkStart();
    const double n[3] = {kS, 0, -kS}, y[3] = {0, 1, 0};
    const double ca = 2 / std::sqrt(5.0), sa = 1 / std::sqrt(5.0);
    double e[3], u[3], Q[3], K[3], A[3], B[3];
    for (int i = 0; i < 3; ++i) {
        e[i] = ca * n[i] + sa * y[i];
        u[i] = -sa * n[i] + ca * y[i];
        Q[i] = (i == 1 ? 0.0 : 2.0) + n[i];
        K[i] = Q[i] - 2 * (ca * u[i] + sa * e[i]);  // Q at slant length 2
        A[i] = K[i] + ca * u[i];                    // slant lengths 1 and 3
        B[i] = K[i] + 3 * ca * u[i];
    }
    int code = 0;
    NK_SURFACE* k2 = nk_srf_cone(A, B, sa, 3 * sa, &code);
    NK_SURFACE* k = Cone45();
    int err = 0, tagc = 0;
    Cells c = ContactCells(k, k2, &err, &tagc);
    EXPECT_EQ(err, 0);
    const double P[3] = {2, 0, 2};
    const NK_XSS_CELL* x = Holding(c, P, Q);
    ASSERT_NE(x, nullptr);
    EXPECT_NEAR(x->length, 1.0, 1e-9);
    Cells d = ContactCells(k2, k, &err, &tagc);
    EXPECT_NE(Holding(d, Q, P), nullptr);
    nk_free_srf(&k);
    nk_free_srf(&k2);
}

}  // namespace nk_cnor_spec_test
