// bool_table.cpp: the solids, closed-form volumes and the runner of the
// boolean tables (bool_table.h).
#include "tests/support/bool_table.h"

#include "gi/gi.h"
#include "src/nk/nkapi.h"
#include "tests/kernel/nk_o_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <ctime>

namespace booltable {

const double kPi = std::acos(-1.0);
const double kNone = std::numeric_limits<double>::quiet_NaN();
const double kOffsets[9] = {0, 1e-3, -1e-3, 1e-5, -1e-5, 1e-7, -1e-7, 1e-9, -1e-9};
const Placing kAsBuilt = {1, false};
const Placing kTurned = {1, true};

namespace {

// The frames declared for the shells the builders made, the latest last;
// a shell is known by its address and its first face (a freed shell's
// address taken by another is not taken for it). Only the latest few are
// kept: a family's solids are looked up right after they are made.
struct Declared {
    const NK_SHELL* sh;
    const NK_FACE* face0;
    Frame frame;
};
std::vector<Declared> g_frames;

double g_draws[kVariantDraws] = {};

void Unit3(const double* v, double* u)
{
    const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        u[i] = v[i] / n;
}

// A unit direction across the unit k.
void Across(const double* k, double* e)
{
    e[0] = e[1] = e[2] = 0;
    e[std::fabs(k[0]) < 0.6 ? 0 : std::fabs(k[1]) < 0.6 ? 1 : 2] = 1;
    const double kd = k[0] * e[0] + k[1] * e[1] + k[2] * e[2];
    for (int i = 0; i < 3; ++i)
        e[i] -= kd * k[i];
    Unit3(e, e);
}

// The axial frame of the axis from P to Q, its centre at P + t (Q - P).
Frame AxialFrame(const double* P, const double* Q, double t, bool flips)
{
    Frame f;
    f.kind = Frame::kAxial;
    const double a[3] = {Q[0] - P[0], Q[1] - P[1], Q[2] - P[2]};
    Unit3(a, f.E[0]);
    Across(f.E[0], f.E[1]);
    for (int i = 0; i < 3; ++i)
        f.C[i] = P[i] + t * a[i];
    f.flips = flips;
    return f;
}

NK_SHELL* Declared_(NK_SHELL* sh, const Frame& f)
{
    if (sh)
        Declare(sh, f);
    return sh;
}

}  // namespace

void SetVariantDraws(const double u[kVariantDraws])
{
    std::memcpy(g_draws, u, sizeof g_draws);
}

double VariantDraw(int i)
{
    return i >= 0 && i < kVariantDraws ? g_draws[i] : 0;
}

void Declare(NK_SHELL* sh, const Frame& f)
{
    for (size_t i = 0; i < g_frames.size(); ++i)
        if (g_frames[i].sh == sh) {
            g_frames.erase(g_frames.begin() + (long)i);
            break;
        }
    if (g_frames.size() >= 16)
        g_frames.erase(g_frames.begin());
    g_frames.push_back({sh, sh->face0, f});
}

Frame FrameOf(const NK_SHELL* sh)
{
    for (const Declared& d : g_frames)
        if (sh && d.sh == sh && d.face0 == sh->face0)
            return d.frame;
    return Frame{};
}

bool Place(NK_SHELL** sh, const double M[16])
{
    if (!*sh)
        return false;
    if (nk_xform4(*sh, M) != 0) {
        nk_free((void**)sh);
        return false;
    }
    Frame f = FrameOf(*sh);
    if (f.kind == Frame::kFixed)
        return true;
    // The linear part's scale, when L^T L = s^2 I.
    double s2 = 0;
    for (int i = 0; i < 3; ++i)
        s2 += M[4 * i] * M[4 * i];
    bool similar = s2 > 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            double dot = 0;
            for (int i = 0; i < 3; ++i)
                dot += M[4 * i + a] * M[4 * i + b];
            similar = similar && std::fabs(dot - (a == b ? s2 : 0)) <= 1e-12 * s2;
        }
    if (!similar) {
        Declare(*sh, Frame{});
        return true;
    }
    const double s = std::sqrt(s2);
    double C[3], E[3][3];
    for (int i = 0; i < 3; ++i) {
        C[i] = M[4 * i + 3];
        for (int j = 0; j < 3; ++j)
            C[i] += M[4 * i + j] * f.C[j];
    }
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            E[k][i] = 0;
            for (int j = 0; j < 3; ++j)
                E[k][i] += M[4 * i + j] * f.E[k][j] / s;
        }
        f.size[k] *= s;
    }
    std::memcpy(f.C, C, sizeof C);
    std::memcpy(f.E, E, sizeof E);
    Declare(*sh, f);
    return true;
}

NK_SHELL* Box(double x, double y, double z, double sx, double sy, double sz)
{
    const double P[3] = {x, y, z}, S[3] = {sx, sy, sz};
    Frame f;
    f.kind = Frame::kBlock;
    for (int i = 0; i < 3; ++i) {
        f.size[i] = std::fabs(S[i]);
        f.C[i] = P[i] + 0.5 * S[i];
        f.E[i][i] = 1;
    }
    return Declared_(nk_sh_box_solid(P, S), f);
}

NK_SHELL* Cylinder(const double* A, const double* B, double r)
{
    void* ob = nullptr;
    return Declared_(nk_cylinder(A, B, r, 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr,
                     AxialFrame(A, B, 0.5, true));
}

NK_SHELL* CylinderZ(double x, double y, double z0, double z1, double r)
{
    const double A[3] = {x, y, z0}, B[3] = {x, y, z1};
    return Cylinder(A, B, r);
}

NK_SHELL* Cone(const double* P, const double* Q, double r1, double r2)
{
    void* ob = nullptr;
    return Declared_(nk_cone(P, Q, r1, r2, 1, &ob) == 0 ? (NK_SHELL*)ob : nullptr,
                     AxialFrame(P, Q, 0.5, r1 == r2));
}

namespace {

Frame BallFrame(const double* C)
{
    Frame f;
    f.kind = Frame::kBall;
    std::memcpy(f.C, C, sizeof f.C);
    return f;
}

}  // namespace

NK_SHELL* PolarSphere(double r)
{
    const double C[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* s = nk_srf_sphere(C, r, &code);
    return Declared_(s ? nk_srf_to_sh(&s) : nullptr, BallFrame(C));
}

NK_SHELL* Ball(const double* C, double r)
{
    return Declared_(nk_sh_sphere(C, r), BallFrame(C));
}

NK_SHELL* Torus(double x, double y, double z, double R, double r)
{
    const double C[3] = {x, y, z}, axis[3] = {0, 0, 1}, Q[3] = {x, y, z + 1};
    NK_SURFACE* srf = nullptr;
    return Declared_(nk_torus(C, axis, R - r, r, &srf) == 0 ? nk_srf_to_sh(&srf) : nullptr,
                     AxialFrame(C, Q, 0, true));
}

void UniformRotation(const double u[3], double R[9])
{
    const double a = std::sqrt(1 - u[0]), b = std::sqrt(u[0]), t1 = 2 * kPi * u[1], t2 = 2 * kPi * u[2];
    const double qx = a * std::sin(t1), qy = a * std::cos(t1), qz = b * std::sin(t2), qw = b * std::cos(t2);
    const double Q[9] = {
        1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw),     2 * (qx * qz + qy * qw),
        2 * (qx * qy + qz * qw),     1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw),
        2 * (qx * qz - qy * qw),     2 * (qy * qz + qx * qw),     1 - 2 * (qx * qx + qy * qy)};
    std::memcpy(R, Q, sizeof Q);
}

void OwnTurnMatrix(const Frame& f, const double u[4], double M[16])
{
    double R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (f.kind == Frame::kBall) {
        UniformRotation(u, R);
    } else if (f.kind == Frame::kAxial) {
        // A turn by 2 pi u0 about the axis, after a half turn across it
        // (about the direction at 2 pi u2 around it) where the shape keeps
        // it and u1 < 1/2.
        const double* k = f.E[0];
        const double* e1 = f.E[1];
        const double e2[3] = {k[1] * e1[2] - k[2] * e1[1], k[2] * e1[0] - k[0] * e1[2],
                              k[0] * e1[1] - k[1] * e1[0]};
        const double O[3] = {0, 0, 0};
        double T[16], H[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // A shape of n-fold symmetry turns by whole n-ths only, and flips
        // about its lines of symmetry across the axis.
        const double turn = f.fold > 0 ? std::floor(u[0] * f.fold) / f.fold : u[0];
        const double across = f.fold > 0 ? std::floor(u[2] * 2 * f.fold) / (2 * f.fold) : u[2];
        TurnMatrix(k, 2 * kPi * turn, O, T);
        if (f.flips && u[1] < 0.5) {
            const double c = std::cos(2 * kPi * across), s = std::sin(2 * kPi * across);
            const double p[3] = {c * e1[0] + s * e2[0], c * e1[1] + s * e2[1], c * e1[2] + s * e2[2]};
            // The half turn about p: 2 p p^T - I.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    H[4 * i + j] = 2 * p[i] * p[j] - (i == j ? 1 : 0);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                R[3 * i + j] = 0;
                for (int m = 0; m < 3; ++m)
                    R[3 * i + j] += T[4 * i + m] * H[4 * m + j];
            }
    } else if (f.kind == Frame::kBlock) {
        // The turns among the signed permutations of the box's edges that
        // send each edge to one of the same length: Q e_j = sign_j e_perm(j).
        static const int perms[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
        std::vector<std::pair<int, int>> turns;  // (permutation, signs as bits)
        for (int p = 0; p < 6; ++p) {
            bool keeps = true;
            for (int j = 0; j < 3; ++j)
                keeps = keeps && std::fabs(f.size[perms[p][j]] - f.size[j]) <=
                                     1e-12 * std::max(f.size[j], f.size[perms[p][j]]);
            for (int sg = 0; keeps && sg < 8; ++sg) {
                // The determinant: the permutation's parity times the signs'.
                const int flips = (sg & 1) + ((sg >> 1) & 1) + ((sg >> 2) & 1);
                if (((p >= 3) + flips) % 2 == 0)
                    turns.push_back({p, sg});
            }
        }
        const auto [p, sg] = turns[std::min(turns.size() - 1, (size_t)(u[0] * (double)turns.size()))];
        // R = sum_j sign_j E_perm(j) E_j^T.
        for (int i = 0; i < 9; ++i)
            R[i] = 0;
        for (int j = 0; j < 3; ++j) {
            const double sign = (sg >> j) & 1 ? -1 : 1;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    R[3 * a + b] += sign * f.E[perms[p][j]][a] * f.E[j][b];
        }
    }
    // About the centre: x -> C + R (x - C).
    for (int i = 0; i < 3; ++i) {
        M[4 * i + 3] = f.C[i];
        for (int j = 0; j < 3; ++j) {
            M[4 * i + j] = R[3 * i + j];
            M[4 * i + 3] -= R[3 * i + j] * f.C[j];
        }
    }
    M[12] = M[13] = M[14] = 0;
    M[15] = 1;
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
        return op == 2 && (w.cavity || w.pinched);
    if (nk_ob_rec(r) == NK_PART_ID && !(op == 2 && w.cavity))
        return false;
    return check == 0 && std::fabs(v - want) <= tol;
}

namespace {

// Whether every trimmed edge of the face has its twin on a face of sh.
bool FacePaired(NK_FACE* face, NK_SHELL* sh)
{
    NK_BOUNDARY* b = face->bnd0;
    if (!b)
        return false;
    do {
        NK_TEDGE* te = b->te0;
        if (!te)
            return false;
        do {
            NK_TEDGE* t = te->twin;
            if (t) {
                if (t == te || t->twin != te || !t->owner || !t->owner->owner ||
                    t->owner->owner->owner != sh)
                    return false;
            } else if (te->edge) {
                return false;
            }
            te = te->next;
        } while (te && te != b->te0);
        if (!te)
            return false;
        b = b->next;
    } while (b && b != face->bnd0);
    return b != nullptr;
}

bool ShellClosed(NK_SHELL* sh)
{
    NK_FACE* f = sh->face0;
    if (!f)
        return false;
    do {
        if (!FacePaired(f, sh))
            return false;
        f = f->next;
    } while (f && f != sh->face0);
    return f != nullptr;
}

}  // namespace

bool Closed(void* ob)
{
    if (!ob)
        return false;
    if (nk_ob_rec(ob) == NK_SHELL_ID)
        return ShellClosed((NK_SHELL*)ob);
    if (nk_ob_rec(ob) != NK_PART_ID)
        return false;
    NK_SHELL* s = ((NK_PART*)ob)->oshell;
    if (!s)
        return false;
    do {
        if (!ShellClosed(s))
            return false;
        s = s->next;
    } while (s && s != ((NK_PART*)ob)->oshell);
    return s != nullptr;
}

namespace {

// The area of a shell or of every shell of a part to 1e-4 of it (kNone
// when the integration fails).
double Area(void* ob)
{
    NK_SHELL* first = nk_ob_rec(ob) == NK_SHELL_ID ? (NK_SHELL*)ob : ((NK_PART*)ob)->oshell;
    double sum = 0;
    NK_SHELL* sh = first;
    do {
        double a = 0, err = 0;
        if (GI_ShellArea(sh, 0, 1e-4, &a, &err) == 2)
            return kNone;
        sum += a;
        sh = nk_ob_rec(ob) == NK_SHELL_ID ? first : sh->next;
    } while (sh != first);
    return sum;
}

// The volume integrand about the point data: (S - R) . (Su x Sv) / 3, whose
// integral over a closed shell is the volume its normals enclose.
void VolumeIntegrand(const double* S, const double* Su, const double* Sv, void* data, double* out)
{
    const double* R = (const double*)data;
    const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                         Su[0] * Sv[1] - Su[1] * Sv[0]};
    *out = ((S[0] - R[0]) * n[0] + (S[1] - R[1]) * n[1] + (S[2] - R[2]) * n[2]) / 3;
}

// The volume that the faces of ob (a shell, or a part with its cavities)
// enclose along their normals, with the integration's error estimate: a
// shell turned inside out, or a cavity turned outwards, counts negative.
// Each shell is integrated about its box's centre. False on failure.
bool SignedVolume(void* ob, double abs_tol, double rel_tol, double* v, double* err)
{
    *v = *err = 0;
    NK_SHELL* first = nk_ob_rec(ob) == NK_SHELL_ID ? (NK_SHELL*)ob : ((NK_PART*)ob)->oshell;
    NK_SHELL* sh = first;
    do {
        const NK_MMBOX* box = sh->box ? sh->box : nk_ob_box(sh);
        if (!box || !box->min || !box->max)
            return false;
        double R[3], a = 0, e = 0;
        for (int i = 0; i < 3; ++i)
            R[i] = 0.5 * (box->min[i] + box->max[i]);
        if (GI_IntegrateShell(sh, VolumeIntegrand, R, abs_tol, rel_tol, 1, &a, &e) == 2)
            return false;
        *v += a;
        *err += e;
        sh = nk_ob_rec(ob) == NK_SHELL_ID ? first : sh->next;
    } while (sh != first);
    return true;
}

// Places a solid as built: turned by its own turn drawn from u (none when
// null) about its frame, then by M (none when null), as one map.
bool PlaceOperand(NK_SHELL* sh, const double* M, const double* u)
{
    double T[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, P[16];
    if (u)
        OwnTurnMatrix(FrameOf(sh), u, T);
    if (!M)
        return !u || nk_xform4(sh, T) == 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            P[4 * i + j] = 0;
            for (int k = 0; k < 4; ++k)
                P[4 * i + j] += M[4 * i + k] * T[4 * k + j];
        }
    return nk_xform4(sh, P) == 0;
}

}  // namespace

namespace {

// Judges the answer r (null: none) with code of operation op whose result
// is ws's (scaled; es's at the exact position), f at offset d (a length
// where the solids are placed) and scale s, into o (its want set).
void Judge(const Family& f, const Want& ws, const Want& es, int op, double s, double d, int code, void* r,
           Outcome* o)
{
    const double s2 = s * s, s3 = s2 * s;
    o->code = code;
    if (r) {
        o->part = nk_ob_rec(r) == NK_PART_ID;
        o->check = nk_check(r);
        o->closed = Closed(r);
    }
    // A result that fails the check or is not closed matches nothing.
    const int sound = o->check == 0 && o->closed ? 0 : 1;
    // Whether volume v is the answer: w's within 1e-6; closer than the
    // model tolerance, w's or the exact position's within the tolerance
    // times the contact area.
    const auto right = [&](double v, double more = 0) {
        if (Matches(ws, op, r, v, sound, 1e-6 * std::fabs(o->want) + 1e-9 * s3 + more))
            return true;
        const double slack = 1e-3 * f.contact * s2 + 1e-9 * s3 + more;
        return std::fabs(d) < 1e-3 &&
               (Matches(ws, op, r, v, sound, slack) || Matches(es, op, r, v, sound, slack));
    };
    // The volume the result's faces enclose along their normals (a result
    // turned inside out comes out negative), measured to a fiftieth of the
    // allowance first and more finely while the answer is not clearly right:
    // an error estimate can miss a thin face, so a volume that is not the
    // answer is measured again before it counts as wrong, once more finely
    // still: the crescent between balls 1e-3 apart, right to 1e-7 of it,
    // measured 4e-6 of it off at the second step with an error estimate of
    // a fortieth of that.
    const double ref = std::isfinite(o->want) ? std::fabs(o->want)
                       : std::isfinite(es.v[op]) ? std::fabs(es.v[op])
                                                 : s3;
    const double allowed = 1e-6 * ref + 1e-9 * s3;
    bool ok = right(kNone);
    for (double part = 0.02; r && sound == 0 && part >= (ok ? 2e-4 : 2e-6); part *= 0.01) {
        double err = 0;
        if (!SignedVolume(r, part * allowed, part * 1e-6, &o->volume, &err)) {
            o->volume = kNone;
            break;
        }
        ok = right(o->volume);
        if (ok && err <= 0.1 * allowed)
            break;
    }
    o->verdict = ok  ? (r ? kRightSolid : kRightRefusal)
                 : r ? kWrongSolid
                 : code == -99 ? kFailedCheck
                               : kRefused;
    if (o->verdict == kWrongSolid && std::isfinite(o->volume) && right(o->volume, 1e-6 * Area(r)))
        o->verdict = kInaccurate;
}

// The process's processor time in seconds.
double Cpu()
{
    timespec t = {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

// Makes the steps of f's chain on *A (placed by M and the own turns from
// the third on), each result judged; *A is the last result. False, with o
// the failing step's outcome, when a step's answer is not its result.
bool RunChain(const Family& f, double e, double s, const double* M, const OwnTurns* own, NK_SHELL** A,
              Outcome* o)
{
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    std::vector<ChainStep> steps;
    f.chain(e, &steps);
    bool ok = true;
    for (size_t k = 0; k < steps.size(); ++k) {
        NK_SHELL* tool = steps[k].tool;
        const int t = (int)std::min<size_t>(k + 2, kOwnTurnSolids - 1);
        if (!ok || !tool || !PlaceOperand(tool, M, own ? own->u[t] : nullptr)) {
            if (ok)
                *o = Outcome{kNotBuilt, 0, false, kNone, kNone, -1, false, (int)k + 1, o->seconds};
            ok = false;
            nk_free((void**)&tool);
            continue;
        }
        const int op = steps[k].op;
        Want w{{kNone, kNone, kNone}, false};
        w.v[op] = steps[k].volume * s * s * s;
        void* r = nullptr;
        const double t0 = Cpu();
        const int code = ops[op](*A, tool, &r);
        o->seconds = std::max(o->seconds, Cpu() - t0);
        Outcome step = {kNotBuilt, 0, false, kNone, w.v[op], -1, false, (int)k + 1, o->seconds};
        Judge(f, w, w, op, s, 0, code, r, &step);
        nk_free((void**)&tool);
        if (step.verdict != kRightSolid || nk_ob_rec(r) != NK_SHELL_ID) {
            *o = step;
            if (r)
                nk_free(&r);
            ok = false;
            continue;
        }
        nk_free((void**)A);
        *A = (NK_SHELL*)r;
    }
    return ok;
}

}  // namespace

Outcome RunCase(const Family& f, const Want& w, const Want& exact, double e, int op, double s,
                const double* M, const OwnTurns* own)
{
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    const double s3 = s * s * s;
    // The offset as a length where the solids are placed.
    const double d = e * s;
    Outcome o = {kNotBuilt, 0, false, kNone, w.v[op] * s3, -1, false};
    // The frames declared by earlier cases are forgotten: their solids are
    // freed, and a solid of this case made at a freed one's address (with
    // its first face at that one's first face's) would take its frame.
    g_frames.clear();
    NK_SHELL* A = nullptr;
    NK_SHELL* B = nullptr;
    f.make(e, &A, &B);
    if (!A || !B || !PlaceOperand(A, M, own ? own->u[0] : nullptr) ||
        !PlaceOperand(B, M, own ? own->u[1] : nullptr) || (f.chain && !RunChain(f, e, s, M, own, &A, &o))) {
        nk_free((void**)&A);
        nk_free((void**)&B);
        return o;
    }
    void* r = nullptr;
    const double t0 = Cpu();
    const int code = ops[op](A, B, &r);
    o.seconds = std::max(o.seconds, Cpu() - t0);
    Want ws = w, es = exact;
    for (int i = 0; i < 3; ++i) {
        ws.v[i] *= s3;
        es.v[i] *= s3;
    }
    Judge(f, ws, es, op, s, d, code, r, &o);
    // The difference command answers solids that neither cross nor hold each
    // other (-8) with its failure message, as it answers their union: where
    // the difference is the whole first solid, none of the second lies in
    // it, and that refusal is the command's answer. Solids touching within
    // the tolerance give the first solid instead, also right.
    double va = 0, err = 0;
    if (o.verdict == kRefused && op == 2 && code == -8 && std::isfinite(ws.v[2]) &&
        SignedVolume(A, 1e-9 * std::fabs(ws.v[2]), 1e-9, &va, &err) &&
        std::fabs(va - ws.v[2]) <= 1e-6 * std::fabs(ws.v[2]))
        o.verdict = kRightRefusal;
    if (r)
        nk_free(&r);
    nk_free((void**)&A);
    nk_free((void**)&B);
    return o;
}

namespace {

// The answer of one operation of f at offset d (where the solids are
// placed), placed as at.
void RunOne(const Family& f, int k, int op, const Placing& at)
{
    const double s = at.scale, d = kOffsets[k];
    const bool moved = s != 1 || at.turned;
    double M[16];
    PlacingMatrix(at, M);
    const Outcome o = RunCase(f, f.want(d / s), f.want(0), d / s, op, s, moved ? M : nullptr);
    ASSERT_NE(o.verdict, kNotBuilt) << f.name;
    const bool known = f.known && f.known[4 * k + op] == 'r';
    const bool ok = o.verdict == kRightSolid || o.verdict == kRightRefusal ||
                    (known && (o.verdict == kRefused || o.verdict == kFailedCheck));
    EXPECT_TRUE(ok) << f.name << (moved ? ", " + PlacingName(at) : std::string()) << ", offset "
                    << d << ", " << OpName(op) << ": code " << o.code
                    << (o.check >= 0 ? o.part ? ", a part" : ", a shell" : "") << ", volume "
                    << o.volume << " for " << o.want << ", check " << o.check
                    << (o.check >= 0 && !o.closed ? ", not closed" : "");
}

// The operations op0 .. op1 - 1 of f at the offsets ks, placed as at.
void RunOps(const Family& f, const std::vector<int>& ks, int op0, int op1, const Placing& at)
{
    NkStart();
    const int was = nk_q_check_on();
    nk_check_on();
    for (const int k : ks)
        for (int op = op0; op < op1; ++op)
            RunOne(f, k, op, at);
    if (!was)
        nk_check_off();
}

}  // namespace

void RunFamily(const Family& f, const std::vector<int>& ks, const Placing& at)
{
    RunOps(f, ks, 0, 3, at);
}

void RunFamilyOp(const Family& f, const std::vector<int>& ks, int op, const Placing& at)
{
    RunOps(f, ks, op, op + 1, at);
}

void RunFamily(const Family& f, int k0, int k1, const Placing& at)
{
    std::vector<int> ks;
    for (int k = k0; k < k1; ++k)
        ks.push_back(k);
    RunFamily(f, ks, at);
}

}  // namespace booltable
