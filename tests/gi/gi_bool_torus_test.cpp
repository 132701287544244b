// The boolean commands' shell operations on a torus (spine radius 1, tube
// 0.4, about z) and a box whose side x = 0.6 + d passes a hair from the
// plane touching the torus's inner equator: at d = 0 the section has a
// double point there; at d > 0 it is one loop pinched near it, at d < 0 two
// loops a hair apart. Turned and scaled, every operation must give the
// volume of the slices' integral within 1e-6 and a shell that checks.
#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace gi_bool_torus_test {

using namespace booltable;

namespace {

// The area of the part x > c of a disc of radius rho about the origin.
double DiscBeyond(double rho, double c)
{
    if (!(c < rho))
        return 0;
    if (c <= -rho)
        return kPi * rho * rho;
    return rho * rho * std::acos(c / rho) - c * std::sqrt(rho * rho - c * c);
}

// The volume of the part x > c of the torus about z through the origin
// (radii R, r): slices at z = r sin(phi), each an annulus between R -+ r
// cos(phi), split where the inner circle leaves the half-plane (its area
// has a kink there).
double TorusBeyond(double R, double r, double c)
{
    auto area = [&](double phi) {
        const double s = r * std::cos(phi);
        return (DiscBeyond(R + s, c) - DiscBeyond(R - s, c)) * s;
    };
    std::vector<double> cut = {-kPi / 2};
    const double k = (R - c) / r;
    if (k > -1 && k < 1) {
        cut.push_back(-std::acos(k));
        cut.push_back(std::acos(k));
    }
    cut.push_back(kPi / 2);
    double v = 0;
    for (size_t i = 0; i + 1 < cut.size(); ++i)
        v += Simpson(area, cut[i], cut[i + 1], 20000);
    return v;
}

void Apply(const double* M, const double* P, double* Q, bool vector)
{
    for (int i = 0; i < 3; ++i)
        Q[i] = M[4 * i] * P[0] + M[4 * i + 1] * P[1] + M[4 * i + 2] * P[2] +
               (vector ? 0 : M[4 * i + 3]);
}

// The three operations on torus A and box B (made afresh for each by
// make), against the volumes of union, intersection and difference.
void ExpectOps(const std::function<void(NK_SHELL**, NK_SHELL**)>& make, const double* want,
               const std::string& what)
{
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    for (int op = 0; op < 3; ++op) {
        NK_SHELL* A = nullptr;
        NK_SHELL* B = nullptr;
        make(&A, &B);
        ASSERT_TRUE(A && B) << what;
        void* r = nullptr;
        const int code = ops[op](A, B, &r);
        EXPECT_TRUE(r && nk_ob_rec(r) == NK_SHELL_ID) << what << ", " << OpName(op) << ": code " << code;
        if (r) {
            EXPECT_EQ(nk_check(r), 0) << what << ", " << OpName(op);
            // The integration's accuracy is a length: relative to the size.
            const double size = std::cbrt(want[0]);
            EXPECT_NEAR(Volume(r, 1e-7 * size * size), want[op], 1e-6 * want[op])
                << what << ", " << OpName(op);
            nk_free(&r);
        }
        nk_free((void**)&A);
        nk_free((void**)&B);
    }
}

}  // namespace

// The reproduction of the report: a torus of spine radius 30 and tube 12
// about a slanted axis, a box given by a corner, two edges and a height,
// its side 1e-6 of the size off the plane touching the inner equator. The
// traced loop turned sharply beside the near contact inside one piece
// pair and was lost: the difference answered the whole torus, the union
// and the intersection "apart".
TEST(TorusThroughItsDoublePoint, TurnedAndScaledBy30)
{
    NkStart();
    nk_check_on();
    const double C[3] = {25.65155886353829, 70.66708393724915, -82.7170797426842};
    const double ax[3] = {0.36235228720402674, 0.528241953348525, -0.7678940413107429};
    const double P0[3] = {41.794639137449, 3.1144698609014965, -82.5017411186228};
    const double e1[3] = {-48.060947394450366, -30.810073459645363, -43.87345882147918};
    const double e2[3] = {-78.05782154079594, 88.00564212812122, 23.706190118243534};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    double V[3], P1[3], P2[3], P3[3];
    for (int i = 0; i < 3; ++i) {
        V[i] = 60 * n[i] / ln;
        P1[i] = P0[i] + e1[i];
        P2[i] = P1[i] + e2[i];
        P3[i] = P0[i] + e2[i];
    }
    const double want[3] = {578857.759, 24815.407, 60457.975};
    ExpectOps(
        [&](NK_SHELL** A, NK_SHELL** B) {
            NK_SURFACE* srf = nullptr;
            if (nk_torus(C, ax, 18, 12, &srf) == 0)
                *A = nk_srf_to_sh(&srf);
            nk_box_4pts(P0, P1, P2, P3, V, B);
        },
        want, "reproduction");
}

// The same family turned about several axes and scaled: the solids as
// built and then turned (their seams turned with them), or built turned
// (the torus about the turned axis, its seams where the torus builder puts
// them; the box from its turned corners). The table runs as several tests,
// each short under the sanitizers.
namespace {

struct TurnedCase {
    double axis[3], angle, scale, d;
    bool built_turned;
};

const TurnedCase kTurnedCases[] = {
    {{1, 2, 3}, 0.7, 1, 1e-6, true},       {{-2, 0.5, 1}, 2.1, 1, -1e-6, true},
    {{0.3, -1, 0.2}, -1.3, 5, 1e-6, false}, {{1, 1, -1}, 2.9, 30, -1e-6, false},
    {{0, 1, 0.1}, 0.4, 30, 1e-3, true},    {{-1, 0.2, 0.7}, -2.5, 0.03, 1e-3, true},
    // Two loops 1e-3 apart: each turns sharply at its hyperbola
    // vertex, where the fit's middle samples ran off round the loop
    // and the edges were fitted to 1e-4 only (4e-5 off in volume at
    // scale 0.03).
    {{0.5, -1, 0.3}, 1.9, 0.03, -1e-3, false}, {{2, 1, -0.4}, -0.8, 0.03, -1e-3, true},
    {{1, -0.3, 0.6}, 2.4, 1, -1e-3, false},
    // The side 3e-8 off the double point, well within the distance
    // tolerance, while the branches pass it 3e-5 (scale 0.03) to 1e-3
    // (scale 30) off: the contact there started branches that could
    // not follow them (refused, or shells that failed the check).
    {{0.2, 1, -0.5}, 1.1, 30, 1e-9, false}, {{-0.7, 0.4, 1}, -2.2, 30, -1e-9, false},
    {{1, 1, 0.3}, 0.9, 0.03, 1e-6, false},  {{0.6, -1, -0.2}, 2.7, 0.03, -1e-6, true},
};

// The operations on the cases [first, end) of the table.
void RunTurnedCases(size_t first, size_t end)
{
    NkStart();
    nk_check_on();
    const double R = 1, r = 0.4;
    for (size_t n = first; n < end; ++n) {
        const TurnedCase& k = kTurnedCases[n];
        const double c = 0.6 + k.d, s = k.scale, s3 = s * s * s;
        const double torus = 2 * kPi * kPi * R * r * r, box = (3 - c) * 8, in = TorusBeyond(R, r, c);
        const double want[3] = {(torus + box - in) * s3, in * s3, (torus - in) * s3};
        double M[16];
        const double O[3] = {0, 0, 0};
        TurnMatrix(k.axis, k.angle, O, M);
        const double T[3] = {0.37, -1.21, 0.83};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                M[4 * i + j] *= s;
            M[4 * i + 3] = s * T[i];
        }
        char d[32];
        std::snprintf(d, sizeof d, "%g", k.d);
        const std::string what = "scale " + std::to_string(s) + ", d " + d +
                                 (k.built_turned ? ", built turned" : ", turned");
        ExpectOps(
            [&](NK_SHELL** A, NK_SHELL** B) {
                if (!k.built_turned) {
                    *A = Torus(0, 0, 0, R, r);
                    *B = Box(c, -2, -1, 3 - c, 4, 2);
                    if (*A)
                        nk_xform4(*A, M);
                    if (*B)
                        nk_xform4(*B, M);
                    return;
                }
                const double Z[3] = {0, 0, 1}, up[3] = {0, 0, 2};
                double Cw[3], ax[3], V[3];
                Apply(M, O, Cw, false);
                Apply(M, Z, ax, true);
                Apply(M, up, V, true);
                NK_SURFACE* srf = nullptr;
                if (nk_torus(Cw, ax, s * (R - r), s * r, &srf) == 0)
                    *A = nk_srf_to_sh(&srf);
                const double p[4][3] = {{c, -2, -1}, {3, -2, -1}, {3, 2, -1}, {c, 2, -1}};
                double P[4][3];
                for (int i = 0; i < 4; ++i)
                    Apply(M, p[i], P[i], false);
                nk_box_4pts(P[0], P[1], P[2], P[3], V, B);
            },
            want, what);
    }
}

}  // namespace

// The box's side 1e-6 of the size off the double point.
TEST(TorusThroughItsDoublePoint, TurnedAndScaledHairOff)
{
    RunTurnedCases(0, 2);
}

TEST(TorusThroughItsDoublePoint, TurnedAndScaledBy5And30HairOff)
{
    RunTurnedCases(2, 4);
}

// 1e-3 off: one loop, then two.
TEST(TorusThroughItsDoublePoint, TurnedAndScaledMilliOffOneLoop)
{
    RunTurnedCases(4, 6);
}

TEST(TorusThroughItsDoublePoint, TurnedAndScaledMilliOffTwoLoops)
{
    RunTurnedCases(6, 9);
}

// 3e-8 off, within the distance tolerance.
TEST(TorusThroughItsDoublePoint, TurnedAndScaledBy30WithinTolerance)
{
    RunTurnedCases(9, 11);
}

TEST(TorusThroughItsDoublePoint, TurnedAndScaledSmallWithinTolerance)
{
    RunTurnedCases(11, std::size(kTurnedCases));
}

}  // namespace gi_bool_torus_test
