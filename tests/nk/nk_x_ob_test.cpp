// Intersections of two objects through the pair drivers.
#include "tests/nk/nk_curve_fixture.h"
#include "kernel/nk.h"

#include <cmath>

#include <cstring>

namespace nk_x_ob_test {

// Builds small curves, surfaces, lists and shells whose intersections are known by hand, passes
// them to nk_x_ob_ob or to a pair driver directly, and checks the return code, the point count,
// the points and the curves. Points come back as one array of n coordinate triples, which the test
// frees with its size in bytes; curves come back as a single object, which may be a list. The same
// output variables serve several calls in a row, so a result must be freed before the next call.
// NkStart comes first in each test, before an object is built.
TEST(nk_x_ob_ob, CrossingAndOverlappingSegments)
{
    NkStart();
    NK_CURVE* a = Line(0, 0, 2, 2);
    NK_CURVE* b = Line(0, 2, 2, 0);
    int n = -1;
    double* pts = nullptr;
    void* crvs = nullptr;
    ASSERT_EQ(nk_x_ob_ob(a, b, &n, &pts, &crvs), 0);
    ASSERT_EQ(n, 1);
    ExpectAllNear({pts[0], pts[1], pts[2]}, {1, 1, 0}, 1e-12);
    EXPECT_EQ(crvs, nullptr);
    nk_mem_free((void**)&pts, 3 * sizeof(double));

    // The overlap yields both kinds of result: its two end points in pts and the shared piece in
    // crvs, so both need freeing.
    NK_CURVE* c = Line(0, 0, 2, 0);
    NK_CURVE* d = Line(1, 0, 3, 0);
    ASSERT_EQ(nk_x_ob_ob(c, d, &n, &pts, &crvs), 0);
    ASSERT_EQ(n, 2);
    ExpectAllNear({pts[0], pts[1], pts[2]}, {1, 0, 0}, 1e-12);
    ExpectAllNear({pts[3], pts[4], pts[5]}, {2, 0, 0}, 1e-12);
    ASSERT_NE(crvs, nullptr);
    ASSERT_EQ(nk_ob_rec(crvs), NK_CURVE_ID);
    // The overlap runs from x = 1 to x = 2, and the piece's domain is expected to be that range
    // rather than one restarting at zero.
    ExpectAllNear(Domain(crvs), {1, 2}, 1e-12);
    nk_free(&crvs);
    nk_mem_free((void**)&pts, 6 * sizeof(double));

    // A list against a curve: its members' points gathered.
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    // The 0 leaves b with the test, which still frees it at the end; the line added next with 1
    // has no other owner and goes with the list.
    nk_list_add(list, b, 0);
    nk_list_add(list, Line(1.5, -1, 1.5, 3), 1);
    ASSERT_EQ(nk_x_ob_ob(list, a, &n, &pts, &crvs), 0);
    EXPECT_EQ(n, 2);
    nk_mem_free((void**)&pts, (size_t)n * 3 * sizeof(double));
    nk_free((void**)&list);

    // Classes without a driver, and bad arguments.
    void* pt = nk_new(NK_CP_LIST_ID);
    // A pair without a driver is not an error: it returns 0 with a count of 0, unlike the negative
    // codes for null arguments.
    EXPECT_EQ(nk_x_ob_ob(pt, a, &n, &pts, &crvs), 0);
    EXPECT_EQ(n, 0);
    nk_free(&pt);
    EXPECT_EQ(nk_x_ob_ob(a, nullptr, &n, &pts, &crvs), -2);
    EXPECT_EQ(nk_x_ob_ob(a, b, nullptr, &pts, &crvs), -1);
    // Segments that miss each other.
    NK_CURVE* e = Line(5, 5, 6, 5);
    EXPECT_EQ(nk_x_ob_ob(a, e, &n, &pts, &crvs), -5);
    // x is a copy of each pointer, so a to e still hold the old addresses afterwards; this has to
    // stay the last use of them.
    for (NK_CURVE* x : {a, b, c, d, e})
        nk_free_crv(&x);
}

namespace {
NK_SURFACE* PlaneXY()
{
    // The edges are (2, 0, 0) and (0, 3, 0), so the patch covers 2 by 3 in z = 0 and its normal is
    // +z.
    const double P0[3] = {0, 0, 0}, P1[3] = {2, 0, 0}, P2[3] = {0, 3, 0};
    return nk_srf_pln_3pt(P0, P1, P2);
}
NK_CURVE* Seg(const std::vector<double>& a, const std::vector<double>& b)
{
    // Three coordinates are read from each vector, so callers must pass at least three.
    return nk_crv_line(a.data(), b.data(), 3);
}
}  // namespace

TEST(nk_xob_crv_srf, PiercingPointAndCurveInTheSurface)
{
    NkStart();
    NK_SURFACE* pl = PlaneXY();
    NK_CURVE* pierce = Seg({1, 1, -1}, {1, 1, 1});
    int n = 0;
    double* pts = nullptr;
    void* crvs = nullptr;
    ASSERT_EQ(nk_x_ob_ob(pl, pierce, &n, &pts, &crvs), 0);  // surface first: swapped
    ASSERT_EQ(n, 1);
    ExpectAllNear({pts[0], pts[1], pts[2]}, {1, 1, 0}, 1e-12);
    EXPECT_EQ(crvs, nullptr);
    nk_mem_free((void**)&pts, 3 * sizeof(double));

    // Split by the surface: the two halves meeting at the plane.
    NK_LIST* list = nullptr;
    ASSERT_EQ(nk_crv_split_ob(pierce, pl, &list), 0);
    ASSERT_EQ(nk_count(list), 2);
    // The pieces come in order along the curve: the end of the first and the start of the second
    // are both the cut point.
    ExpectAllNear(At(nk_child(list, 0), Domain(nk_child(list, 0))[1]), {1, 1, 0}, 1e-12);
    ExpectAllNear(At(nk_child(list, 1), Domain(nk_child(list, 1))[0]), {1, 1, 0}, 1e-12);
    nk_free((void**)&list);

    // Extended downwards this line would pierce the plane at (1, 1, 0), but the segment starts at
    // z = 1, so it must count as a miss.
    NK_CURVE* miss = Seg({1, 1, 1}, {1, 1, 2});
    EXPECT_LT(nk_xob_crv_srf(miss, pl, &n, &pts, &crvs), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(nk_crv_split_ob(miss, pl, &list), -5);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(nk_xob_crv_srf(miss, nullptr, &n, &pts, &crvs), -2);
    EXPECT_EQ(nk_xob_crv_srf(miss, pierce, &n, &pts, &crvs), -4);  // no surface
    EXPECT_EQ(nk_xob_crv_face(miss, pierce, &n, &pts, &crvs), -4);  // no face
    EXPECT_EQ(nk_xob_crv_sh(miss, nullptr, &n, &pts, &crvs), -2);
    EXPECT_EQ(nk_xob_crv_face(miss, pl, nullptr, &pts, &crvs), -1);
    // Against the plane as a face: the crossing of the trimmed edge.
    ASSERT_EQ(nk_xob_crv_face(pierce, pl, &n, &pts, &crvs), 0);
    ASSERT_EQ(n, 1);
    ExpectAllNear({pts[0], pts[1], pts[2]}, {1, 1, 0}, 1e-12);
    nk_mem_free((void**)&pts, 3 * sizeof(double));
    EXPECT_EQ(nk_xob_crv_face(miss, pl, &n, &pts, &crvs), -6);  // nothing found
    // A general list is no cutter, even of curves.
    NK_LIST* l = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(l, pierce, 0);
    // The -4 refuses the cutter's class, where -5 above meant a valid cutter that was missed.
    // nk_x_ob_ob, by contrast, does accept such a list.
    EXPECT_EQ(nk_crv_split_ob(miss, l, &list), -4);
    EXPECT_EQ(list, nullptr);
    nk_free((void**)&l);
    for (NK_CURVE* c : {pierce, miss})
        nk_free_crv(&c);
    nk_free((void**)&pl);
}

TEST(nk_pts_dedup, KeepsTheLastOfEachCluster)
{
    NkStart();
    // The first and third points are 0.0005 apart and form one cluster. The third survives, so the
    // result starts with (5, 0, 0).
    const double src[9] = {0, 0, 0, 5, 0, 0, 0.0005, 0, 0};
    double* a = (double*)nk_mem_alloc(sizeof src);
    std::memcpy(a, src, sizeof src);
    int n = 3;
    ASSERT_EQ(nk_pts_dedup(&n, &a), 0);
    ASSERT_EQ(n, 2);
    ExpectAllNear({a[0], a[1], a[2], a[3], a[4], a[5]}, {5, 0, 0, 0.0005, 0, 0}, 0);
    double* b = (double*)nk_mem_alloc(3 * sizeof(double));
    b[0] = b[1] = b[2] = 9;
    // The count goes in by value, so n stays 2 while a grows to three points, or nine doubles. The
    // call takes over b and nulls it.
    ASSERT_EQ(nk_pts_append(n, &a, 1, &b), 0);
    EXPECT_EQ(b, nullptr);
    ExpectAllNear({a[6], a[7], a[8]}, {9, 9, 9}, 0);
    n = 1;
    // A single point is refused and a is left as it was, so the free below uses nine doubles, not
    // a size worked out from n.
    EXPECT_EQ(nk_pts_dedup(&n, &a), -2);
    nk_mem_free((void**)&a, 9 * sizeof(double));
}

TEST(nk_ob_to_srf, FlippedFaceGivesTheTransposedSurface)
{
    NkStart();
    NK_SURFACE* pl = PlaneXY();
    // f and pl are freed separately below, so the face gets its own copy of the surface.
    NK_FACE* f = nk_srf_to_face((NK_SURFACE*)nk_copy(pl));
    f->flipnorm = 1;
    NK_SURFACE* s = nullptr;
    ASSERT_EQ(nk_ob_to_srf(f, &s), 0);
    double N[3];
    ASSERT_GE(nk_srf_norm(1.0, 1.0, s, N), 0);
    // Swapping u and v reverses the cross product of the two tangents, which turns the plane's +z
    // normal into -z.
    ExpectAllNear({N[0], N[1], N[2]}, {0, 0, -1}, 1e-12);
    nk_free((void**)&s);
    EXPECT_EQ(nk_ob_to_srf(pl, nullptr), -1);
    void* pt = nk_new(NK_CP_LIST_ID);
    EXPECT_EQ(nk_ob_to_srf(pt, &s), -3);
    nk_free(&pt);
    nk_free((void**)&f);
    nk_free((void**)&pl);
}

TEST(nk_xob_srf_srf, PlaneThroughSphereGivesOneCircle)
{
    NkStart();
    // The plane lies at z = 0.5 and reaches past the unit sphere on all sides, so the whole circle
    // is found, with radius sqrt(1 - 0.25) = 0.866.
    const double P0[3] = {-2, -2, 0.5}, P1[3] = {2, -2, 0.5}, P2[3] = {-2, 2, 0.5};
    NK_SURFACE* pl = nk_srf_pln_3pt(P0, P1, P2);
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(C, 1, &code);
    int n = -1;
    double* pts = nullptr;
    void* crvs = nullptr;
    ASSERT_EQ(nk_x_ob_ob(pl, sph, &n, &pts, &crvs), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pts, nullptr);
    ASSERT_NE(crvs, nullptr);
    ASSERT_EQ(nk_ob_rec(crvs), NK_CURVE_ID);  // one curve, not a list of one
    int nbad = 0;
    EXPECT_NEAR(nk_crv_length((NK_CURVE*)crvs, 1e-9, &nbad), 2 * M_PI * std::sqrt(0.75),
                1e-6);  // 5.441398
    // The length alone would not show where the circle lies, so a few points are checked for
    // radius and height.
    for (double t : {0.1, 0.4, 0.8}) {
        double dom[2], P[3];
        nk_crv_domain((NK_CURVE*)crvs, dom);
        nk_eval1_0(dom[0] + t * (dom[1] - dom[0]), crvs, P);
        EXPECT_NEAR(std::hypot(P[0], P[1]), std::sqrt(0.75), 1e-6);
        EXPECT_NEAR(P[2], 0.5, 1e-9);
    }
    nk_free(&crvs);
    // The same surface twice: two coincident copies, their common boundary.
    ASSERT_EQ(nk_x_ob_ob(pl, pl, &n, &pts, &crvs), 0);
    ASSERT_NE(crvs, nullptr);
    nk_free(&crvs);
    // The number of points is not fixed by this test, so the size to free is taken from n.
    nk_mem_free((void**)&pts, (size_t)n * 3 * sizeof(double));
    // Apart: the driver's miss, nothing handed out.
    const double Q[3] = {5, 5, 5};
    NK_SURFACE* far = nk_srf_sphere(Q, 1, &code);
    EXPECT_EQ(nk_x_ob_ob(pl, far, &n, &pts, &crvs), -6);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pts, nullptr);
    EXPECT_EQ(crvs, nullptr);
    for (NK_SURFACE* s : {pl, sph, far})
        nk_free_srf(&s);
}

TEST(nk_xob_crv_list, EarlierFindsStandWhenTheLastMemberMisses)
{
    NkStart();
    NK_CURVE* a = Line(0, 0, 2, 2);
    NK_LIST* list = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(list, Line(0, 2, 2, 0), 1);   // crosses a at (1, 1)
    nk_list_add(list, Line(5, 5, 6, 5), 1);   // misses
    int n = -1;
    double* pts = nullptr;
    void* crvs = nullptr;
    // The first member's point must survive the miss that follows: the result is 0 with one point,
    // not the last member's code.
    ASSERT_EQ(nk_x_ob_ob(a, list, &n, &pts, &crvs), 0);
    ASSERT_EQ(n, 1);
    ExpectAllNear({pts[0], pts[1], pts[2]}, {1, 1, 0}, 1e-12);
    nk_mem_free((void**)&pts, 3 * sizeof(double));
    NK_LIST* empty = (NK_LIST*)nk_new(NK_LIST_ID);
    // An empty list finds nothing and reports a miss, not success with a count of 0.
    EXPECT_EQ(nk_x_ob_ob(a, empty, &n, &pts, &crvs), -6);
    EXPECT_EQ(nk_x_ob_ob(a, list, &n, &pts, nullptr), -1);
    nk_free((void**)&empty);
    nk_free((void**)&list);
    nk_free_crv(&a);
}

namespace {
NK_SHELL* Cube(double x0, double y0, double z0, double size)
{
    const double P[3] = {x0, y0, z0}, S[3] = {size, size, size};
    return nk_sh_box_solid(P, S);
}
}  // namespace

// Boxes [0,2]^3 and [1,3]^3 as shells: the six unit edges where they cross
// come out joined into one closed loop; boxes apart and bad arguments give
// their codes.
TEST(nk_xob_sh_ob, CrossingBoxesGiveOneClosedLoop)
{
    NkStart();
    NK_SHELL* A = Cube(0, 0, 0, 2);
    NK_SHELL* B = Cube(1, 1, 1, 2);
    int n = -1;
    double* pts = nullptr;
    void* crvs = nullptr;
    ASSERT_EQ(nk_x_ob_ob(A, B, &n, &pts, &crvs), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(pts, nullptr);
    ASSERT_NE(crvs, nullptr);
    // One loop: a single curve, or a joined list holding one.
    void* loop = crvs;
    if (nk_ob_rec(crvs) == NK_LIST_ID) {
        NK_LIST* l = (NK_LIST*)crvs;
        ASSERT_EQ(l->length, 1);
        // loop only borrows the curve; crvs still owns it and is what gets freed.
        loop = l->link0->ob;
    }
    ASSERT_EQ(nk_ob_rec(loop), NK_CURVE_ID);
    int nbad = 0;
    EXPECT_NEAR(nk_crv_length((NK_CURVE*)loop, 1e-9, &nbad), 6, 1e-6);
    const std::vector<double> d = Domain(loop);
    ExpectAllNear(At(loop, d[0]), At(loop, d[1]), 1e-6);
    // It passes through the six corners of the crossing.
    const double corners[6][3] = {{2, 1, 1}, {2, 2, 1}, {1, 2, 1},
                                  {1, 2, 2}, {1, 1, 2}, {2, 1, 2}};
    for (const auto& c : corners) {
        double best = 1e9;
        // With a length of 6 and 6000 steps, evenly spread samples lie about 0.001 apart, so a
        // corner on the loop has one within about 0.0005; the limit of 2e-3 leaves room for uneven
        // spacing.
        for (int i = 0; i <= 6000; ++i) {
            const std::vector<double> P = At(loop, d[0] + (d[1] - d[0]) * i / 6000.0);
            best = std::min(best, std::hypot(P[0] - c[0], P[1] - c[1], P[2] - c[2]));
        }
        EXPECT_LT(best, 2e-3) << c[0] << " " << c[1] << " " << c[2];
    }
    nk_free(&crvs);

    // The three-argument driver directly: NULL output, NULL operand.
    EXPECT_EQ(nk_xob_sh_ob(A, B, nullptr), -1);
    EXPECT_EQ(nk_xob_sh_ob(A, nullptr, &crvs), -2);
    // 0.02 apart: more than the distance tolerance.
    NK_SHELL* far = Cube(2.02, 0, 0, 1);
    EXPECT_EQ(nk_x_ob_ob(A, far, &n, &pts, &crvs), -5);
    EXPECT_EQ(crvs, nullptr);
    for (NK_SHELL* s : {A, B, far})
        nk_free((void**)&s);
}

}  // namespace nk_x_ob_test
