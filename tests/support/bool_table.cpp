// bool_table.cpp: the solids, closed-form volumes and the runner of the
// boolean tables (bool_table.h).
#include "tests/support/bool_table.h"

#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace booltable {

const double kPi = std::acos(-1.0);
const double kNone = std::numeric_limits<double>::quiet_NaN();
const double kOffsets[9] = {0, 1e-3, -1e-3, 1e-5, -1e-5, 1e-7, -1e-7, 1e-9, -1e-9};
const Placing kAsBuilt = {1, false};
const Placing kTurned = {1, true};

NK_SHELL* Box(double x, double y, double z, double sx, double sy, double sz)
{
    const double P[3] = {x, y, z}, S[3] = {sx, sy, sz};
    return nk_sh_box_solid(P, S);
}

NK_SHELL* Cylinder(const double* A, const double* B, double r)
{
    void* ob = nullptr;
    return nk_cylinder(A, B, r, 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr;
}

NK_SHELL* CylinderZ(double x, double y, double z0, double z1, double r)
{
    const double A[3] = {x, y, z0}, B[3] = {x, y, z1};
    return Cylinder(A, B, r);
}

NK_SHELL* Cone(const double* P, const double* Q, double r1, double r2)
{
    void* ob = nullptr;
    return nk_cone(P, Q, r1, r2, 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr;
}

NK_SHELL* PolarSphere(double r)
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* s = nk_srf_sphere(C, r, &code);
    return s ? nk_srf_to_sh(&s) : nullptr;
}

NK_SHELL* Torus(double x, double y, double z, double R, double r)
{
    const double C[3] = {x, y, z}, axis[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    return nk_torus(C, axis, R - r, r, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr;
}

double ShellVolume(NK_SHELL* sh, double accuracy)
{
    double v = 0;
    return GI_ShellVolume(sh, accuracy, &v) == 2 ? kNone : v;
}

double Volume(void* ob, double accuracy)
{
    if (nk_ob_rec(ob) == NK_SHELL_ID)
        return ShellVolume((NK_SHELL*)ob, accuracy);
    NK_PART* part = (NK_PART*)ob;
    double v = 0;
    NK_SHELL* s = part->oshell;
    do {
        const double w = ShellVolume(s, accuracy);
        v += s->outer < 0 ? -w : w;
        s = s->next;
    } while (s != part->oshell);
    return v;
}

double Segment(double r, double h)
{
    if (h <= 0)
        return 0;
    return r * r * std::acos((r - h) / r) - (r - h) * std::sqrt(2 * r * h - h * h);
}

double Lens(double r, double R, double d)
{
    if (d >= r + R)
        return 0;
    if (d <= std::fabs(R - r))
        return kPi * std::min(r, R) * std::min(r, R);
    const double a = r * r * std::acos((d * d + r * r - R * R) / (2 * d * r));
    const double b = R * R * std::acos((d * d + R * R - r * r) / (2 * d * R));
    return a + b - 0.5 * std::sqrt((-d + r + R) * (d + r - R) * (d - r + R) * (d + r + R));
}

double Cap(double r, double h)
{
    return h <= 0 ? 0 : kPi * h * h * (3 * r - h) / 3;
}

void TurnMatrix(const double* axis, double angle, const double* C, double M[16])
{
    // Rodrigues: R = c I + s [k]x + (1 - c) k k^T for the unit axis k.
    const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    const double k[3] = {axis[0] / n, axis[1] / n, axis[2] / n};
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double r[9] = {
        t * k[0] * k[0] + c,        t * k[0] * k[1] - s * k[2], t * k[0] * k[2] + s * k[1],
        t * k[0] * k[1] + s * k[2], t * k[1] * k[1] + c,        t * k[1] * k[2] - s * k[0],
        t * k[0] * k[2] - s * k[1], t * k[1] * k[2] + s * k[0], t * k[2] * k[2] + c};
    for (int i = 0; i < 3; ++i) {
        M[4 * i + 3] = C[i];
        for (int j = 0; j < 3; ++j) {
            M[4 * i + j] = r[3 * i + j];
            M[4 * i + 3] -= r[3 * i + j] * C[j];
        }
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
}

void PlacingMatrix(const Placing& at, double M[16])
{
    // Turned by 0.7 about the unit axis along (1, 2, 3), then moved by
    // (0.37, -1.21, 0.83): no face of a table's solids stays along a
    // coordinate plane, nor a vertex at a round coordinate.
    const double axis[3] = {1, 2, 3}, O[3] = {0, 0, 0}, T[3] = {0.37, -1.21, 0.83};
    double R[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (at.turned)
        TurnMatrix(axis, 0.7, O, R);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            M[4 * i + j] = at.scale * R[4 * i + j];
        M[4 * i + 3] = at.turned ? T[i] : 0;
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
}

std::string OpName(int op)
{
    return op == 0 ? "union" : op == 1 ? "intersection" : "difference";
}

std::string PlacingName(const Placing& at)
{
    std::ostringstream s;
    s << (at.turned ? "turned, " : "") << "scale " << at.scale;
    return s.str();
}

bool Matches(const Want& w, int op, void* r, double v, int check, double tol)
{
    const double want = w.v[op];
    if (std::isnan(want))
        return !r;
    if (!r)
        return op == 2 && w.cavity;
    if (nk_ob_rec(r) == NK_PART_ID && !(op == 2 && w.cavity))
        return false;
    return check == 0 && std::fabs(v - want) <= tol;
}

namespace {

// The answer of one operation of f at offset d (where the solids are
// placed), placed as at.
void RunOne(const Family& f, int k, int op, const Placing& at)
{
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    const double s = at.scale, s2 = s * s, s3 = s2 * s;
    const double d = kOffsets[k];
    const Want exact = f.want(0);
    const Want w = f.want(d / s);
    const double want = w.v[op] * s3;
    const bool moved = s != 1 || at.turned;
    double M[16];
    PlacingMatrix(at, M);
    NK_SHELL* A = nullptr;
    NK_SHELL* B = nullptr;
    f.make(d / s, &A, &B);
    ASSERT_TRUE(A && B) << f.name;
    if (moved) {
        ASSERT_EQ(nk_xform4(A, M), 0) << f.name;
        ASSERT_EQ(nk_xform4(B, M), 0) << f.name;
    }
    void* r = nullptr;
    const int code = ops[op](A, B, &r);
    Want ws = w, es = exact;
    for (int i = 0; i < 3; ++i) {
        ws.v[i] *= s3;
        es.v[i] *= s3;
    }
    const int check = r ? nk_check(r) : -1;
    // Whether volume v is the answer: w's within 1e-6; closer than the
    // model tolerance, w's or the exact position's within the tolerance
    // times the contact area.
    const auto right = [&](double v) {
        if (Matches(ws, op, r, v, check, 1e-6 * std::fabs(want) + 1e-9 * s3))
            return true;
        const double slack = 1e-3 * f.contact * s2 + 1e-9 * s3;
        return std::fabs(d) < 1e-3 &&
               (Matches(ws, op, r, v, check, slack) || Matches(es, op, r, v, check, slack));
    };
    // The mass integration's accuracy is a length (the centroid's), and the
    // relative accuracy of its first pass grows with the square of the
    // model's size: the same relative accuracy at every scale asks for the
    // accuracy divided by the scale squared. Where the volume need only be
    // within the tolerance times a large contact area, or where the answer
    // is a sliver whose volume counts to 1e-9, a coarser integration is
    // tried first (slivers along a curved seam take the fine one seconds);
    // its error estimate can miss a thin face, so a volume that is not the
    // answer is measured again more finely before it counts as wrong.
    const bool coarse =
        (d != 0 && std::fabs(d) < 1e-3 && f.contact >= 1) || std::fabs(w.v[op]) < 1e-4;
    double v = kNone;
    bool ok = right(v);
    for (double accuracy = coarse ? 1e-5 : 1e-7; r && !ok && accuracy >= 1e-9; accuracy *= 0.01) {
        v = Volume(r, accuracy / s2);
        ok = right(v);
    }
    if (!ok && !r && f.known && f.known[4 * k + op] == 'r')
        ok = true;
    EXPECT_TRUE(ok) << f.name << (moved ? ", " + PlacingName(at) : std::string()) << ", offset "
                    << d << ", " << OpName(op) << ": code " << code
                    << (r ? nk_ob_rec(r) == NK_PART_ID ? ", a part" : ", a shell" : "")
                    << ", volume " << v << " for " << want << ", check " << check;
    if (r)
        nk_free(&r);
    nk_free((void**)&A);
    nk_free((void**)&B);
}

}  // namespace

void RunFamily(const Family& f, const std::vector<int>& ks, const Placing& at)
{
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    for (const int k : ks)
        for (int op = 0; op < 3; ++op)
            RunOne(f, k, op, at);
    if (!was)
        nk_check_off();
}

void RunFamily(const Family& f, int k0, int k1, const Placing& at)
{
    std::vector<int> ks;
    for (int k = k0; k < k1; ++k)
        ks.push_back(k);
    RunFamily(f, ks, at);
}

}  // namespace booltable
