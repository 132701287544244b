// One shell cut by another: the part kept on each side of the cutter, the
// per-face lists of new tedges, and the cases with nothing to cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/kernel/nk_loop_fixture.h"
#include "src/nk/nkapi.h"

namespace nk_sh_csec_test {

namespace {

NK_SHELL* BoxAt(double x0, double y0, double z0, double sx, double sy, double sz)
{
    const double P[3] = {x0, y0, z0}, S[3] = {sx, sy, sz};
    return nk_sh_box_solid(P, S);
}

NK_SHELL* Copy(NK_SHELL* sh) { return (NK_SHELL*)nk_copy(sh); }

// Area of a planar face: half the length of the summed cross products of
// its loops' points (taken along each tedge's pedge and mapped onto the
// surface), outer loops and holes signed by their direction.
double PlanarArea(NK_FACE* f)
{
    double N[3] = {0, 0, 0};
    for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr) {
        std::vector<double> pts;
        for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr) {
            double d[2];
            nk_domain(t->pedge, d);
            for (int i = 0; i < 8; ++i) {
                double uv[3] = {0, 0, 0}, P[3];
                nk_eval_crv_pt(d[0] + (d[1] - d[0]) * i / 8.0, t->pedge, uv);
                nk_eval_srf_pt(uv[0], uv[1], f->srf, P);
                pts.insert(pts.end(), P, P + 3);
            }
        }
        const size_t n = pts.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            const double* p = &pts[3 * i];
            const double* q = &pts[3 * ((i + 1) % n)];
            N[0] += p[1] * q[2] - p[2] * q[1];
            N[1] += p[2] * q[0] - p[0] * q[2];
            N[2] += p[0] * q[1] - p[1] * q[0];
        }
    }
    return 0.5 * std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
}

double ShellArea(NK_SHELL* sh)
{
    double a = 0;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        a += PlanarArea(f);
    return a;
}

// The least and greatest x over the ends of the shell's tedges (the face
// boxes may be those of untrimmed surfaces).
void EdgeExtentX(NK_SHELL* sh, double* lo, double* hi)
{
    *lo = 1e30;
    *hi = -1e30;
    for (NK_FACE* f = sh->face0; f; f = f->next != sh->face0 ? f->next : nullptr)
        for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
            for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr) {
                NK_CURVE* e = nk_te_edge(t);
                double d[2], P[3];
                nk_domain(e, d);
                for (int i = 0; i <= 8; ++i) {
                    nk_eval_crv_pt(d[0] + (d[1] - d[0]) * i / 8.0, e, P);
                    *lo = std::min(*lo, P[0]);
                    *hi = std::max(*hi, P[0]);
                }
            }
}

// Number of new tedges held by a per-face list.
int TedlCount(NK_FACE_TEDLS* lst)
{
    int n = 0;
    NK_FACE_TEDLS* e = lst;
    do {
        for (NK_TEDL_CHAIN* c = e ? e->chains : nullptr; c; c = c->next)
            for (NK_TEDL* r = c->head; r; r = r == c->tail ? nullptr : r->next)
                ++n;
        e = e ? e->next : nullptr;
    } while (e && e != lst);
    return n;
}

}  // namespace

// [0,2]^3 cut by a box reaching over its x = 2 side from x = 1.5: the part
// outside the cutter (x below 1.5) and, with the cutter turned, the part
// inside it. Each is an open shell of 5 faces open along the cut square.
TEST(nk_sh_csec, BoxCutByBoxKeepsOneSideEachWay)
{
    NkStart();
    NK_SHELL* A = BoxAt(0, 0, 0, 2, 2, 2);
    NK_SHELL* B = BoxAt(1.5, -1, -1, 1.5, 4, 4);
    HookLog log;
    struct Want {
        double area, xmin, xmax;
    };
    const Want want[2] = {{16, 0, 1.5}, {8, 1.5, 2}};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        NK_SHELL* a = Copy(A);
        int err = 0;
        NK_SHELL* R = nk_sh_csec(a, B, 0.01, &err);
        ASSERT_NE(R, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(a->face0, nullptr);  // the copy's faces moved into R
        EXPECT_EQ(FaceCount(R), 5);
        EXPECT_NEAR(ShellArea(R), want[side].area, 1e-9);
        EXPECT_EQ(Unpaired(R), 4);
        double lo, hi;
        EdgeExtentX(R, &lo, &hi);
        EXPECT_NEAR(lo, want[side].xmin, 1e-9);
        EXPECT_NEAR(hi, want[side].xmax, 1e-9);
        // The open tedges along the cut have no continuity yet.
        for (NK_FACE* f = R->face0; f; f = f->next != R->face0 ? f->next : nullptr)
            for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
                for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr) {
                    if (!t->twin) {
                        EXPECT_EQ(t->gcon, -1);
                    }
                }
        nk_free((void**)&R);
        nk_free((void**)&a);
        nk_sh_flip(B);
    }
    EXPECT_TRUE(log.calls().empty());
    nk_free((void**)&A);
    nk_free((void**)&B);
}

// The unit sphere cut by the face x = 0.3 of a large box (the circle of the
// cut missing the sphere's poles): the cap outside the box, then (box
// turned) the cap inside.
TEST(nk_sh_csec, SphereCutByABoxFace)
{
    NkStart();
    const double C[3] = {0, 0, 0};
    NK_SHELL* S = nk_sh_sphere(C, 1);
    ASSERT_NE(S, nullptr);
    NK_SHELL* B = BoxAt(0.3, -2, -2, 3, 4, 4);
    const double xmin[2] = {-1, 0.3}, xmax[2] = {0.3, 1};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        NK_SHELL* s = Copy(S);
        int err = 0;
        NK_SHELL* R = nk_sh_csec(s, B, 0.01, &err);
        ASSERT_NE(R, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_GT(Unpaired(R), 0);
        double lo, hi;
        EdgeExtentX(R, &lo, &hi);
        // Every edge keeps to its side of the plane.
        EXPECT_GE(lo, xmin[side] - 1e-6);
        EXPECT_LE(hi, xmax[side] + 1e-6);
        // Every open tedge lies on the circle where the sphere meets x = 0.
        for (NK_FACE* f = R->face0; f; f = f->next != R->face0 ? f->next : nullptr)
            for (NK_BOUNDARY* b = f->bnd0; b; b = b->next != f->bnd0 ? b->next : nullptr)
                for (NK_TEDGE* t = b->te0; t; t = t->next != b->te0 ? t->next : nullptr) {
                    if (t->twin || !t->edge)
                        continue;
                    double d[2], P[3];
                    nk_domain(t->edge, d);
                    nk_eval_crv_pt(0.5 * (d[0] + d[1]), t->edge, P);
                    EXPECT_NEAR(P[0], 0.3, 1e-3);
                    EXPECT_NEAR(std::hypot(P[1], P[2]), std::sqrt(0.91), 1e-3);
                }
        nk_free((void**)&R);
        nk_free((void**)&s);
        nk_sh_flip(B);
    }
    nk_free((void**)&S);
    nk_free((void**)&B);
}

// Nothing to cut: boxes apart, or a cutter whose box overlaps but which
// meets no face. NULL, the caller's word untouched, no error report, A
// left whole.
TEST(nk_sh_csec, NothingToCutLeavesErrAndShellAlone)
{
    NkStart();
    NK_SHELL* A = BoxAt(0, 0, 0, 2, 2, 2);
    NK_SHELL* far = BoxAt(2.00001, 0, 0, 1, 1, 1);
    NK_SHELL* inside = BoxAt(0.5, 0.5, 0.5, 1, 1, 1);
    HookLog log;
    for (NK_SHELL* B : {far, inside}) {
        int err = 42;
        EXPECT_EQ(nk_sh_csec(A, B, 0.01, &err), nullptr);
        EXPECT_EQ(err, 42);
        EXPECT_EQ(FaceCount(A), 6);
    }
    EXPECT_TRUE(log.calls().empty());
    int err = 0;
    EXPECT_EQ(nk_sh_csec(nullptr, A, 0.01, &err), nullptr);
    EXPECT_EQ(err, 0);
    for (NK_SHELL* s : {A, far, inside})
        nk_free((void**)&s);
}

// The lists of new tedges of two crossing boxes: three faces of each shell
// get two tedges each; already held lists and boxes apart do nothing.
TEST(nk_sh_x_tedls, CrossingBoxesGiveTheNewTedgesOfBothShells)
{
    NkStart();
    NK_SHELL* A = BoxAt(0, 0, 0, 2, 2, 2);
    NK_SHELL* B = BoxAt(1, 1, 1, 2, 2, 2);
    NK_FACE_TEDLS* la = nullptr;
    NK_FACE_TEDLS* lb = nullptr;
    int err = 7;
    nk_sh_x_tedls(A, B, 0.01, &la, &lb, &err);
    EXPECT_EQ(err, 0);
    ASSERT_NE(la, nullptr);
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(TedlCount(la), 6);
    EXPECT_EQ(TedlCount(lb), 6);
    // Held lists: nothing done, err cleared.
    NK_FACE_TEDLS* keep = la;
    NK_FACE_TEDLS* other = nullptr;
    err = 7;
    nk_sh_x_tedls(A, B, 0.01, &la, &other, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(la, keep);
    EXPECT_EQ(other, nullptr);
    nk_free_face_tedls(&la, 1);
    nk_free_face_tedls(&lb, 1);
    // Apart by more than 2e-6.
    NK_SHELL* far = BoxAt(2.00001, 0, 0, 1, 1, 1);
    err = 7;
    nk_sh_x_tedls(A, far, 0.01, &la, &lb, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(la, nullptr);
    EXPECT_EQ(lb, nullptr);
    for (NK_SHELL* s : {A, B, far})
        nk_free((void**)&s);
}

// Shells that only touch at a corner: tedges meet faces but no segment
// arises, reported as 1 without an error report. (Touching along an edge
// gives the segments along it.)
TEST(nk_sh_x_tedls, ShellsThatOnlyTouchReportOne)
{
    NkStart();
    NK_SHELL* A = BoxAt(0, 0, 0, 2, 2, 2);
    NK_SHELL* corner = BoxAt(2, 2, 2, 1, 1, 1);
    HookLog log;
    for (NK_SHELL* B : {corner}) {
        NK_FACE_TEDLS* la = nullptr;
        NK_FACE_TEDLS* lb = nullptr;
        int err = 7;
        nk_sh_x_tedls(A, B, 0.01, &la, &lb, &err);
        EXPECT_EQ(err, 1);
        EXPECT_EQ(TedlCount(la), 0);
        EXPECT_EQ(TedlCount(lb), 0);
        nk_free_face_tedls(&la, 1);
        nk_free_face_tedls(&lb, 1);
        EXPECT_EQ(FaceCount(A), 6);
    }
    EXPECT_TRUE(log.calls().empty());
    for (NK_SHELL* s : {A, corner})
        nk_free((void**)&s);
}

TEST(nk_sh_split_crv, ACurveDividesNothing)
{
    NkStart();
    NK_SHELL* A = BoxAt(0, 0, 0, 1, 1, 1);
    const double P[3] = {0, 0, 0}, Q[3] = {1, 1, 1};
    NK_CURVE* c = nk_crv_line(P, Q, 3);
    void* out = A;
    EXPECT_EQ(nk_sh_split_crv(A, c, nullptr), -1);
    EXPECT_EQ(nk_sh_split_crv(A, nullptr, &out), -2);
    EXPECT_EQ(out, nullptr);
    out = A;
    EXPECT_EQ(nk_sh_split_crv(A, c, &out), 0);
    EXPECT_EQ(out, nullptr);
    nk_free_crv(&c);
    nk_free((void**)&A);
}

}  // namespace nk_sh_csec_test
