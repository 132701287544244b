// nk_xana_fixture.h: the closed-form intersection tests' surfaces and
// result readers: planes as squares [-4, 4]^2 in their own plane, a pair
// record run in both orders, and the points and curve samples it holds.
#pragma once
#include "kernel/nk.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace zkxana {

using Pt = std::array<double, 3>;

// The kernel's class table and tolerances, set up once.
struct TolInit {
    TolInit()
    {
        static const int done = nk_init();
        (void)done;
    }
};

// The plane through O with in-plane unit axes X and Y, as the square
// O + [-4, 4] X + [-4, 4] Y.
inline NK_SURFACE* Square(Pt O, Pt X, Pt Y)
{
    double P0[3], P1[3], P2[3];
    for (int k = 0; k < 3; ++k) {
        P0[k] = O[k] - 4 * X[k] - 4 * Y[k];
        P1[k] = O[k] + 4 * X[k] - 4 * Y[k];
        P2[k] = O[k] - 4 * X[k] + 4 * Y[k];
    }
    return nk_srf_pln_3pt(P0, P1, P2);
}

inline NK_SURFACE* Pln3(Pt a, Pt b, Pt c) { return nk_srf_pln_3pt(a.data(), b.data(), c.data()); }

inline NK_SURFACE* Sphere(Pt C, double R)
{
    int code = 0;
    return nk_srf_sphere(C.data(), R, &code);
}

inline NK_SURFACE* Cyl(Pt A, Pt B, double r)
{
    int code = 0;
    return nk_srf_cyl(A.data(), B.data(), r, &code);
}

inline NK_SURFACE* Cone(Pt A, Pt B, double r0, double r1)
{
    int code = 0;
    return nk_srf_cone(A.data(), B.data(), r0, r1, &code);
}

// One run of a pair routine on (a, b): its answer, err, and the results.
struct Result {
    int answer = -1;
    int err = 0;
    std::vector<Pt> pts;
    std::vector<NK_CURVE*> crvs, ov;  // owned by hdr
    NK_XSS_3D_HEADER* hdr = nullptr;
    Result() = default;
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() { nk_free((void**)&hdr); }
};

inline std::vector<NK_CURVE*> CurvesOf(NK_CRVS_LIST* l)
{
    std::vector<NK_CURVE*> out;
    for (NK_CRVS* c = l ? l->crvs0 : nullptr; c; c = c->next)
        out.push_back((NK_CURVE*)c->crv);
    return out;
}

inline void RunPair(Result* r, NK_SURFACE* a, NK_SURFACE* b,
                const std::function<int(NK_XSS_3D_HEADER*, int*)>& fn, double ftol = 1e-6)
{
    r->hdr = nk_bld_xss3d_header(a, b, nullptr, nullptr, nullptr, ftol);
    ASSERT_NE(r->hdr, nullptr);
    r->answer = fn(r->hdr, &r->err);
    if (r->hdr->x_pts)
        for (NK_CPOINT* cp = r->hdr->x_pts->cp1; cp; cp = cp->next) {
            r->pts.push_back({cp->Pw[0], cp->Pw[1], cp->Pw[2]});
            if (cp == r->hdr->x_pts->cpn)
                break;
        }
    r->crvs = CurvesOf(r->hdr->x_crvs);
    r->ov = CurvesOf(r->hdr->x_crvs_ov);
}

// A flagged pair routine fn(hdr, flag, err) on the surface the flag names
// (first) and the other one, in the order the flag says.
inline void RunFlagged(Result* r, NK_SURFACE* first, NK_SURFACE* other, int flag,
                       int (*fn)(NK_XSS_3D_HEADER*, int, int*))
{
    RunPair(r, flag ? first : other, flag ? other : first,
            [fn, flag](NK_XSS_3D_HEADER* h, int* e) { return fn(h, flag, e); });
}

// The splines of a curve in ring order.
inline std::vector<NK_SPLINE*> Splines(NK_CURVE* c)
{
    std::vector<NK_SPLINE*> out;
    NK_SPLINE* bs = c->bs0;
    do {
        out.push_back(bs);
        bs = bs->next;
    } while (bs && bs != c->bs0);
    return out;
}

inline Pt Eval(NK_SPLINE* bs, double t)
{
    Pt P{};
    nk_eval1_0(t, bs, P.data());
    return P;
}

inline double T0(NK_SPLINE* bs) { return *bs->node0->t; }
inline double T1(NK_SPLINE* bs) { return *bs->noden->t; }

// n + 1 samples of each spline of c, evenly in parameter.
inline std::vector<Pt> Samples(NK_CURVE* c, int n = 16)
{
    std::vector<Pt> out;
    for (NK_SPLINE* bs : Splines(c))
        for (int i = 0; i <= n; ++i)
            out.push_back(Eval(bs, T0(bs) + (T1(bs) - T0(bs)) * i / n));
    return out;
}

// Arc length of c by 5-point Gauss-Legendre on 64 pieces of each spline.
inline double Length(NK_CURVE* c)
{
    static const double x[5] = {0, -0.5384693101056831, 0.5384693101056831,
                                -0.9061798459386640, 0.9061798459386640};
    static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                0.2369268850561891, 0.2369268850561891};
    double L = 0;
    for (NK_SPLINE* bs : Splines(c)) {
        const double a = T0(bs), h = (T1(bs) - a) / 64;
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 5; ++j) {
                double P[3], D[3];
                nk_eval1_1(a + h * (i + 0.5 + 0.5 * x[j]), bs, P, D);
                L += 0.5 * h * w[j] * std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
            }
    }
    return L;
}

inline void ExpectPt(const Pt& p, Pt q, double tol = 1e-12)
{
    EXPECT_NEAR(p[0], q[0], tol);
    EXPECT_NEAR(p[1], q[1], tol);
    EXPECT_NEAR(p[2], q[2], tol);
}

}  // namespace zkxana
