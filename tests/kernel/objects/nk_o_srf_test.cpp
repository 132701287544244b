// NK_SURFACE: checks, comparison, printing, the stream, transforms and
// one-sided evaluation.
#include "tests/kernel/nk_eval_fixture.h"
#include "tests/kernel/nk_stream_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace nk_o_srf_test {

using zktest::ExpectFlipsSafe;
using zktest::ExpectPrefixesRefused;

// Points of a gently curved grid, nu x nv control points in order.
static std::vector<double> Grid(int cu, int cv)
{
    std::vector<double> pts;
    for (int j = 0; j < cv; ++j)
        for (int i = 0; i < cu; ++i) {
            pts.push_back(i);
            pts.push_back(j);
            pts.push_back(0.1 * i * j);
        }
    return pts;
}

// A clamped bicubic with one span each way on [0, 1] x [0, 1], boxed.
static NK_SURFACE* Bicubic()
{
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, Grid(4, 4));
    nk_set_sbox(s);
    return s;
}

TEST(nk_o_srf, ValidSurfaceChecksClean)
{
    NkStart();
    NK_SURFACE* s = Bicubic();
    EXPECT_EQ(nk_check(s), 0) << nk_msg(NK_SURFACE_ID, nk_check(s));
    nk_free((void**)&s);
}

// Each row spoils one thing of a valid surface; the first failing test
// names it.
TEST(nk_o_srf, CheckFindsTheFirstFault)
{
    NkStart();
    // stype 101 is reported before anything else is looked at.
    NK_SURFACE* blank = (NK_SURFACE*)nk_new(NK_SURFACE_ID);
    blank->stype = NK_POWER;
    EXPECT_EQ(nk_check(blank), 54);
    nk_free((void**)&blank);

    NK_SURFACE* s = Bicubic();
    s->poleu = 1;
    s->polev = 2;
    EXPECT_EQ(nk_check(s), 60);
    s->poleu = s->polev = 0;
    s->poleu = 1;
    EXPECT_EQ(nk_check(s), 58);
    s->poleu = 0;
    s->formu = 3;
    EXPECT_EQ(nk_check(s), 11);
    s->formu = 0;
    NK_SNODE* n0 = s->node0;
    s->node0 = n0->unext;
    EXPECT_EQ(nk_check(s), 17);
    s->node0 = n0;
    EXPECT_EQ(nk_check(s), 0);
    nk_free((void**)&s);

    // An interior knot of multiplicity mu + 1 (four equal cells), and two
    // distinct cells 1e-11 apart on a domain of length 1.
    s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1},
                    Grid(8, 4));
    EXPECT_EQ(nk_check(s), 29);
    nk_free((void**)&s);
    s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 0.5, 0.5 + 1e-11, 1, 1, 1}, {0, 0, 0, 1, 1, 1},
                    Grid(6, 4));
    EXPECT_EQ(nk_check(s), 30);
    nk_free((void**)&s);

    // Coincident interior points, a point where none belongs.
    s = Bicubic();
    NK_SNODE* a = s->node0->unext->vnext;
    nk_v_copy(a->uprev->Pw, a->Pw, 3);
    EXPECT_EQ(nk_check(s), 51);
    nk_free((void**)&s);
    s = Bicubic();
    s->node0->uprev->Pw = (double*)nk_mem_alloc(3 * sizeof(double));
    EXPECT_EQ(nk_check(s), 56);
    nk_free((void**)&s);
}

TEST(nk_o_srf, CompareIgnoresBoxes)
{
    NkStart();
    NK_SURFACE* a = Bicubic();
    NK_SURFACE* b = (NK_SURFACE*)nk_copy(a);
    ASSERT_NE(b, nullptr);
    b->box->max[0] += 5;
    EXPECT_EQ(nk_compare(a, b), 0);
    b->noden->vnext->Pw[2] += 1;
    EXPECT_EQ(nk_compare(a, b), 518);
    b->mv = 2;
    EXPECT_EQ(nk_compare(a, b), 505);
    b->mv = 3;
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST(nk_o_srf, PrintLevels)
{
    NkStart();
    NK_SURFACE* s = Bicubic();
    NkPrinted().clear();
    EXPECT_EQ(nk_print(s, 1), 0);
    const std::string head = NkPrinted().substr(NkPrinted().find('\n') + 1);
    EXPECT_EQ(head,
              "dimension: 3\n"
              "u degree 3  u spans 1\n"
              "v degree 3  v spans 1\n"
              "->ratu  0  (not rational)\n"
              "->ratv  0  (not rational)\n"
              "surface type: 0 (nothing special)\n"
              "->formu 0  (open)\n"
              "->formv 0  (open)\n"
              "->poleu 0  (umin and umax edges nonsingular)\n"
              "->polev 0  (vmin and vmax edges nonsingular)\n");
    NkPrinted().clear();
    EXPECT_EQ(nk_print(s, 2), 0);
    const std::string& two = NkPrinted();
    const size_t box = two.find("bounding box min");
    const size_t knots = two.find("u knot vector (multiplicity) value\n(3) 0   (3) 1   \n"
                                  "v knot vector (multiplicity) value\n(3) 0   (3) 1   \n");
    EXPECT_NE(box, std::string::npos);
    EXPECT_NE(knots, std::string::npos);
    EXPECT_LT(box, knots);
    NkPrinted().clear();
    EXPECT_EQ(nk_print(s, 3), 0);
    EXPECT_NE(NkPrinted().find("(  0,  3 )  (  1,  3 )  (  2,  3 )  (  3,  3 )  \n"
                               "         0           1           2           3  \n"),
              std::string::npos);
    nk_free((void**)&s);

    // A quadratic grid that lacks the node left of node0.
    s = MakeSurface(3, 0, 2, 2, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, Grid(3, 3));
    NK_SNODE* left = s->node0->uprev;
    s->node0->uprev = nullptr;
    NkPrinted().clear();
    EXPECT_EQ(nk_print(s, 2), -1);
    EXPECT_NE(NkPrinted().find("This surface data structure contains errors.\n"),
              std::string::npos);
    s->node0->uprev = left;
    nk_free((void**)&s);
}

TEST(nk_o_srf, StreamRoundTrip)
{
    NkStart();
    // Two spans in u with a double interior knot, rational.
    std::vector<double> pts;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            for (double c : {double(i), double(j), 0.2 * i * j, 1.0 + 0.1 * i})
                pts.push_back(c);
    NK_SURFACE* s = MakeSurface(3, 0, 2, 2, 1, {0, 0, 0.5, 0.5, 1, 1}, {0, 0, 1, 1}, pts);
    s->nu = 3;  // the double knot counts a zero-length span
    nk_set_sbox(s);
    ASSERT_EQ(nk_check(s), 0) << nk_msg(NK_SURFACE_ID, nk_check(s));
    NK_MEM_BUF* buf = nk_write_mem(s);
    ASSERT_NE(buf, nullptr);
    NK_SURFACE* back = (NK_SURFACE*)nk_read_mem(buf);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(nk_compare(s, back), 0);
    EXPECT_EQ(nk_check(back), 0);
    // The double knot is one shared cell again.
    NK_SNODE* k = back->node0->unext;
    EXPECT_EQ(k->u, k->unext->u);
    EXPECT_EQ(*k->u, 0.5);
    EXPECT_EQ(nk_box_compare(s->box, back->box, 3), 0);
    nk_free((void**)&back);
    nk_mem_buf_free(&buf);

    ExpectPrefixesRefused(s);
    ExpectFlipsSafe(s, 1500);

    // A body starting with dimension 0.
    std::vector<unsigned char> bytes(sizeof "NK_SURFACE");
    std::memcpy(bytes.data(), "NK_SURFACE", bytes.size());
    for (int i = 0; i < 12; ++i)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(i == 0 ? 0 : 1);
    NK_MEM_BUF zero = {(int32_t)bytes.size(), bytes.data()};
    EXPECT_EQ(nk_read_mem(&zero), nullptr);
    nk_free((void**)&s);
}

TEST(nk_o_srf, Transforms)
{
    NkStart();
    NK_SURFACE* s = Bicubic();
    NK_SURFACE* orig = (NK_SURFACE*)nk_copy(s);
    double r0[4] = {1, 0, 0, 0}, r1[4] = {0, 1, 0, 0}, r2[4] = {0, 0, 1, 0};
    double r3[4] = {0, 0, 0, 0};
    double* M[4] = {r0, r1, r2, r3};
    EXPECT_EQ(nk_xform(s, M), -1);
    EXPECT_EQ(nk_compare(s, orig), 0);
    r3[3] = 2;
    EXPECT_EQ(nk_xform(s, M), 0);
    EXPECT_EQ(s->ratu, 0);
    EXPECT_EQ(s->ratv, 0);
    EXPECT_EQ(nk_srf_last_snode(s)->Pw[0], 1.5);
    EXPECT_EQ(nk_srf_last_snode(s)->Pw[1], 1.5);
    EXPECT_DOUBLE_EQ(nk_srf_last_snode(s)->Pw[2], 0.45);
    EXPECT_EQ(s->box->max[0], 1.5);

    const double P[3] = {0, 0, 0}, N[3] = {1, 0, 0}, V[3] = {1, 2, 3};
    EXPECT_EQ(nk_mirror(s, P, N), 0);
    EXPECT_EQ(s->box->min[0], -1.5);
    EXPECT_EQ(nk_translate(s, V), 0);
    EXPECT_EQ(s->box->min[0], -0.5);
    EXPECT_EQ(nk_scale(s, V, 2.0), 0);
    EXPECT_EQ(s->box->min[0], -2.0);
    EXPECT_EQ(s->box->min[1], 2.0);
    nk_free((void**)&s);
    nk_free((void**)&orig);
}

// A surface closed in u, made of four linear u spans around a square and
// one v span up: at u = umin the limit from below is the last span's.
TEST(nk_o_srf, ClosedSurfaceEvaluatesFromBelow)
{
    NkStart();
    const double sq[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    std::vector<double> pts;
    for (int j = 0; j < 2; ++j)
        for (auto& q : sq)
            for (double c : {q[0], q[1], double(j)})
                pts.push_back(c);
    NK_SURFACE* s = MakeSurface(3, 0, 1, 1, 0, {0, 1, 2, 3, 4}, {0, 1}, pts);
    s->formu = 1;
    double S[3], Su[3], Sv[3];
    double* D[3] = {S, Su, Sv};
    ASSERT_EQ(nk_eval2(0, 0.5, s, 2, 1, D), 0);
    EXPECT_EQ(S[0], 1);
    EXPECT_EQ(S[2], 0.5);
    EXPECT_EQ(Su[0], 1);
    EXPECT_EQ(Su[1], 1);
    EXPECT_EQ(Sv[2], 1);
    ASSERT_EQ(nk_eval2(0, 0.5, s, 1, 1, D), 0);
    EXPECT_EQ(Su[0], -1);
    EXPECT_EQ(Su[1], 1);
    // Second derivatives reach the caller in the order Suu, Suv, Svv.
    double Suu[3], Suv[3] = {9, 9, 9}, Svv[3];
    double* D2[6] = {S, Su, Sv, Suu, Suv, Svv};
    ASSERT_EQ(nk_eval2(0.5, 0.5, s, 1, 2, D2), 0);
    EXPECT_EQ(Suv[0], 0);
    EXPECT_EQ(Sv[2], 1);
    double dom[4];
    ASSERT_EQ(nk_domain(s, dom), 0);
    EXPECT_EQ(dom[2], 4);
    int nu = 0, nv = 0;
    EXPECT_EQ(nk_nspans2(s, &nu, &nv), 0);
    EXPECT_EQ(nu, 4);
    EXPECT_EQ(nv, 1);
    nk_free((void**)&s);
}

// Splitting at either end needs no knot work: the whole surface goes to
// the side the parameter lies on.
TEST(nk_o_srf, SplitAtTheEnds)
{
    NkStart();
    NK_SURFACE* s = Bicubic();
    NK_SURFACE* keep = s;
    NK_SURFACE* hi = nullptr;
    EXPECT_EQ(nk_srf_split_at(0.5, 3, &s, &hi), -1);
    EXPECT_EQ(nk_srf_split_at(0.5, 1, nullptr, &hi), -2);
    NK_SPLINE* line = MakeCubic(1);
    NK_SURFACE* not_srf = (NK_SURFACE*)line;
    EXPECT_EQ(nk_srf_split_at(0.5, 1, &not_srf, &hi), -3);
    nk_free((void**)&line);
    EXPECT_EQ(nk_srf_split_at(1.0 - 1e-12, 2, &s, &hi), 0);
    EXPECT_EQ(s, keep);
    EXPECT_EQ(hi, nullptr);
    EXPECT_EQ(nk_srf_split_at(1e-12, 1, &s, &hi), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(hi, keep);
    nk_free((void**)&hi);
}

// The knot-only spline of u shares its cells where the surface does.
TEST(nk_o_srf, KnotSplines)
{
    NkStart();
    NK_SURFACE* s = MakeSurface(3, 0, 2, 1, 0, {0, 0, 0.5, 0.5, 1, 1}, {0, 1}, Grid(5, 2));
    NK_SPLINE* bs = nk_bld_bs_srf_uknots(s, 0);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->dim, 3);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 0, 0.5, 0.5, 1, 1}));
    EXPECT_EQ(CellCount(bs), 3);
    nk_free((void**)&bs);
    bs = nk_bld_bs_srf_vknots(s, 2);
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->dim, 2);
    EXPECT_EQ(Knots(bs), (std::vector<double>{0, 1}));
    nk_free((void**)&bs);
    EXPECT_EQ(nk_bld_bs_srf_uknots(s, -1), nullptr);
    nk_free((void**)&s);
}

// Against the toolkit's evaluator, which has its own span search and
// quadrants: a bicubic with a double u knot at 1 (second derivatives jump
// there) and a single v knot at 1, evaluated on and off the knot lines from
// every quadrant.
TEST(nk_o_srf, EvaluationMatchesTheToolkit)
{
    NkStart();
    std::vector<double> pts;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i)
            for (double c : {double(i), double(j), 0.3 * ((i * 7 + j * 3) % 5)})
                pts.push_back(c);
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 0, 1, 2, 2, 2},
                                pts);
    ToolkitSurface tk(s);
    const double uv[][2] = {{1, 1}, {1, 0.5}, {0.3, 1}, {0, 0}, {2, 2}, {1.7, 0.2}};
    for (const auto& p : uv)
        for (int q = 1; q <= 4; ++q) {
            double K[6][3], H[6][3];
            double* kd[6];
            double* hd[6];
            for (int i = 0; i < 6; ++i) {
                kd[i] = K[i];
                hd[i] = H[i];
            }
            ASSERT_GE(nk_eval2(p[0], p[1], s, q, 2, kd), 0);
            ASSERT_GE(HR_EvNurbSrf(&tk.srf, nullptr, p[0], p[1], 2, q, hd), 0);
            for (int i = 0; i < 6; ++i)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(K[i][c], H[i][c], 1e-9 * (1 + std::fabs(H[i][c])))
                        << "u " << p[0] << " v " << p[1] << " quadrant " << q << " entry " << i;
        }
    nk_free((void**)&s);
}

TEST(nk_o_srf, PointOnTheSurface)
{
    NkStart();
    // A bicubic of 3 x 3 spans: the point test answers with the surface's
    // own parameters.
    std::vector<double> pts;
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            const double x = i / 5.0, y = j / 5.0;
            pts.insert(pts.end(), {x, y, 0.5 * x * x - 0.3 * y});
        }
    const std::vector<double> k = {0, 0, 0, 1, 2, 3, 3, 3};
    NK_SURFACE* s = MakeSurface(3, 0, 3, 3, 0, k, k, pts);
    nk_set_sbox(s);
    double P[3], uv[2] = {0, 0};
    nk_eval_srf_pt(2.4, 1.35, s, P);
    EXPECT_EQ(nk_q_on_ob(s, P, 1e-6, uv), 1);
    EXPECT_NEAR(uv[0], 2.4, 1e-7);
    EXPECT_NEAR(uv[1], 1.35, 1e-7);
    P[2] += 0.01;
    EXPECT_EQ(nk_q_on_ob(s, P, 1e-3, uv), 0);
    EXPECT_EQ(nk_q_on_ob(s, P, 0.02, uv), 1);
    const double far[3] = {5, 5, 5};
    EXPECT_EQ(nk_q_on_ob(s, far, 1e-3, uv), 0);
    nk_free_srf(&s);
}

}  // namespace nk_o_srf_test
