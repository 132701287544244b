// Contour curves of objects: the edges a plane section copies, the cases
// where the function keeps one sign and nothing is traced, the codes for
// bad input, and the constant of the reflection lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

namespace nk_zero_crvs_test {

namespace {

struct NkZeroCrvs : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool done = false;
        if (!done) nk_init();
        done = true;
    }
};

// The total length of the straight curves of a list, each checked to lie
// in the plane z = z0.
double ListLength(NK_LIST* list, double z0)
{
    double len = 0;
    for (NK_LINK* k = list->link0; k;) {
        NK_CURVE* c = (NK_CURVE*)k->ob;
        double dom[2], A[3], B[3];
        EXPECT_EQ(nk_domain(c, dom), 0);
        EXPECT_GE(nk_eval_crv_pt(dom[0], c, A), 0);
        EXPECT_GE(nk_eval_crv_pt(dom[1], c, B), 0);
        EXPECT_NEAR(A[2], z0, 1e-12);
        EXPECT_NEAR(B[2], z0, 1e-12);
        len += std::hypot(B[0] - A[0], B[1] - A[1], B[2] - A[2]);
        k = k->next;
        if (k == list->link0) break;
    }
    return len;
}

TEST_F(NkZeroCrvs, PlaneSectionCopiesEdgesInThePlane)
{
    const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3}, Z[3] = {0, 0, 2};
    NK_SHELL* box = nk_sh_box_solid(P, S);
    // z = 0 holds the four bottom edges, each once although two faces
    // meet at each.
    NK_LIST* list = nullptr;
    testing::internal::CaptureStdout();
    const int r = nk_ob_plane_sect(box, P, Z, 1e-3, &list);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->length, 4);
    EXPECT_NEAR(ListLength(list, 0), 6, 1e-12);
    // The faces the plane meets are left to the tracer.
    if (out.find("nk_zero_set_eps is not available yet") != std::string::npos)
        EXPECT_EQ(r, -2);
    else
        EXPECT_GE(r, 0);
    nk_free((void**)&list);

    // A plane that misses the box: nothing to trace, an empty list.
    const double above[3] = {0, 0, 10};
    EXPECT_EQ(nk_ob_plane_sect(box, above, Z, 1e-3, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->length, 0);
    nk_free((void**)&list);

    // The front face (y = 0) owns two of its four edges: alone it shows all
    // four, as a member of the shell only its own.
    NK_FACE* front = box->face0->next->next;
    const double Y[3] = {0, 1, 0};
    list = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_ob_edges_in_plane(1, front, P, Y, 1e-9, list);
    EXPECT_EQ(list->length, 4);
    nk_free((void**)&list);
    list = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_ob_edges_in_plane(0, front, P, Y, 1e-9, list);
    EXPECT_EQ(list->length, 2);
    // Edges off the plane by more than tol stay out.
    const double lifted[3] = {0, 0, 1e-6};
    nk_ob_edges_in_plane(1, box, lifted, Z, 1e-7, list);
    EXPECT_EQ(list->length, 2);
    nk_ob_edges_in_plane(1, box, lifted, Z, 1e-5, list);
    EXPECT_EQ(list->length, 6);
    nk_free((void**)&list);
    nk_free((void**)&box);
}

TEST_F(NkZeroCrvs, NothingToTrace)
{
    // A sphere cut far from it, and a plane seen along its normal, from an
    // eye point above it and lit so that no reflection line crosses it.
    const double C[3] = {1, 2, 3}, far[3] = {0, 0, 9}, Z[3] = {0, 0, 1}, eye[3] = {0.5, 0.5, 4};
    NK_SHELL* ball = nk_sh_sphere(C, 2);
    NK_LIST* list = nullptr;
    EXPECT_EQ(nk_ob_plane_sect(ball, far, Z, 1e-3, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->length, 0);
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Yp[3] = {0, 1, 0};
    NK_SURFACE* pl = nk_srf_pln_3pt(O, X, Yp);
    NK_FACE* face = nk_srf_to_face(nk_srf_pln_3pt(O, X, Yp));
    EXPECT_EQ(nk_ob_silhouette(pl, Z, 0, 1e-3, &list), 0);
    EXPECT_EQ(nk_ob_silhouette(pl, eye, 1, 1e-3, &list), 0);
    EXPECT_EQ(nk_ob_silhouette(face, Z, 0, 1e-3, &list), 0);
    EXPECT_EQ(nk_ob_refl_lines(face, Z, Z, 0, 1e-3, &list), 0);
    EXPECT_EQ(nk_ob_refl_lines(ball, Z, Z, 0, 1e-3, nullptr), -1);
    EXPECT_EQ(list->length, 0);
    nk_free((void**)&list);
    nk_free((void**)&pl);
    nk_free((void**)&face);
    nk_free((void**)&ball);
}

TEST_F(NkZeroCrvs, BadInput)
{
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};
    const double nan3[3] = {0, std::nan(""), 0};
    NK_SURFACE* pl = nk_srf_pln_3pt(O, X, Y);
    NK_CURVE* line = nk_crv_line(O, X, 3);
    NK_LIST* list = nullptr;
    EXPECT_EQ(nk_ob_plane_sect(nullptr, O, Z, 1e-3, &list), -1);
    EXPECT_EQ(nk_ob_plane_sect(pl, O, O, 1e-3, &list), -1);    // no normal
    EXPECT_EQ(nk_ob_plane_sect(pl, nan3, Z, 1e-3, &list), -1);
    EXPECT_EQ(nk_ob_plane_sect(pl, O, Z, 0, &list), -1);       // no tolerance
    EXPECT_EQ(nk_ob_plane_sect(line, O, Z, 1e-3, &list), -1);  // a class without surfaces
    EXPECT_EQ(nk_ob_silhouette(pl, O, 0, 1e-3, &list), -1);    // no direction
    EXPECT_EQ(nk_ob_refl_lines(pl, O, Z, 30, 1e-3, &list), -1);
    EXPECT_EQ(nk_ob_refl_lines(pl, Z, Z, std::nan(""), 1e-3, &list), -1);
    EXPECT_EQ(list, nullptr);
    // In a list, members without surfaces give nothing and fail nothing.
    NK_LIST* mixed = (NK_LIST*)nk_new(NK_LIST_ID);
    nk_list_add(mixed, line, 1);
    nk_list_add(mixed, pl, 1);
    const double far[3] = {0, 0, 5};
    EXPECT_EQ(nk_ob_plane_sect(mixed, far, Z, 1e-3, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->length, 0);
    nk_free((void**)&list);
    nk_free((void**)&mixed);
}

// A torus seen along its axis: the silhouette of its face is the outer and
// the inner equator, each once and closed, whatever the face's seams and
// knot lines do.
TEST_F(NkZeroCrvs, SilhouetteOfATorusFace)
{
    const double C[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    for (const double tol : {0.01, 0.001}) {
        NK_SURFACE* srf = nullptr;
        ASSERT_EQ(nk_torus(C, Z, 1.5, 0.5, &srf), 0);
        NK_FACE* face = nullptr;
        ASSERT_GE(nk_ob_to_face(srf, &face), 0);
        nk_free((void**)&srf);
        NK_LIST* list = nullptr;
        EXPECT_GT(nk_ob_silhouette(face, down, 0, tol, &list), 0);
        ASSERT_NE(list, nullptr);
        std::vector<double> radii;
        for (NK_LINK* k = list->link0; k;) {
            NK_CURVE* c = (NK_CURVE*)k->ob;
            double dom[2];
            EXPECT_EQ(nk_domain(c, dom), 0);
            double r0 = 0, len = 0, prev[3] = {};
            for (int i = 0; i <= 200; ++i) {
                double P[3];
                EXPECT_GE(nk_eval_crv_pt(dom[0] + (dom[1] - dom[0]) * i / 200, c, P), 0);
                const double r = std::hypot(P[0], P[1]);
                if (i == 0) r0 = r;
                else len += std::hypot(P[0] - prev[0], P[1] - prev[1], P[2] - prev[2]);
                EXPECT_NEAR(r, r0, tol) << tol;
                EXPECT_NEAR(P[2], 0, tol) << tol;
                std::copy(P, P + 3, prev);
            }
            EXPECT_EQ(c->form, 1);
            EXPECT_NEAR(len, 2 * M_PI * r0, 2 * M_PI * tol) << tol;
            radii.push_back(r0);
            k = k->next;
            if (k == list->link0) break;
        }
        std::sort(radii.begin(), radii.end());
        ASSERT_EQ(radii.size(), 2u) << tol;
        EXPECT_NEAR(radii[0], 1.5, tol);
        EXPECT_NEAR(radii[1], 2.5, tol);
        nk_free((void**)&list);
        nk_free((void**)&face);
    }
}

// The lengths of the curves of a list, in order, each checked closed.
std::vector<double> ClosedLengths(NK_LIST* list)
{
    std::vector<double> out;
    for (NK_LINK* k = list ? list->link0 : nullptr; k;) {
        NK_CURVE* c = (NK_CURVE*)k->ob;
        EXPECT_EQ(c->form, 1);
        double dom[2], prev[3] = {}, len = 0;
        EXPECT_EQ(nk_domain(c, dom), 0);
        for (int i = 0; i <= 400; ++i) {
            double P[3];
            EXPECT_GE(nk_eval_crv_pt(dom[0] + (dom[1] - dom[0]) * i / 400, c, P), 0);
            if (i) len += std::hypot(P[0] - prev[0], P[1] - prev[1], P[2] - prev[2]);
            std::copy(P, P + 3, prev);
        }
        out.push_back(len);
        k = k->next;
        if (k == list->link0) break;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The silhouettes along V (or from the eye point V) of the torus of tube
// radius 0.5 about the circle of radius 2 in z = 0, as a surface and as a
// face.
struct TorusSilhouettes {
    NK_SURFACE* srf = nullptr;
    NK_FACE* face = nullptr;
    NK_LIST *of_srf = nullptr, *of_face = nullptr;
    int n_srf = 0, n_face = 0;
    explicit TorusSilhouettes(const double* V, int eye = 0)
    {
        const double C[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
        EXPECT_EQ(nk_torus(C, Z, 1.5, 0.5, &srf), 0);
        EXPECT_GE(nk_ob_to_face(srf, &face), 0);
        n_srf = nk_ob_silhouette(srf, V, eye, 1e-3, &of_srf);
        n_face = nk_ob_silhouette(face, V, eye, 1e-3, &of_face);
    }
    ~TorusSilhouettes()
    {
        nk_free((void**)&of_srf);
        nk_free((void**)&of_face);
        nk_free((void**)&face);
        nk_free((void**)&srf);
    }
};

// Seen obliquely from above the torus shows two closed curves that start on
// a knot line of its face and run off it: the face gives the same curves
// as its surface.
TEST_F(NkZeroCrvs, ObliqueSilhouetteOfATorusFaceIsItsSurfaces)
{
    const double views[][3] = {{0.3, 0, -1}, {0, 0.3, -1}, {0.2, 0.1, -1}};
    for (const auto& V : views) {
        TorusSilhouettes t(V);
        EXPECT_EQ(t.n_srf, 2);
        EXPECT_EQ(t.n_face, 2);
        const std::vector<double> a = ClosedLengths(t.of_srf), b = ClosedLengths(t.of_face);
        EXPECT_EQ(a.size(), 2u) << V[0] << " " << V[1];
        EXPECT_EQ(b.size(), a.size()) << V[0] << " " << V[1];
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            EXPECT_NEAR(b[i], a[i], 2 * M_PI * 1e-3) << V[0] << " " << V[1];
    }
}

// Seen from the side (V square to the axis z) the torus of tube radius
// 0.5 about the circle of radius 2 shows where its normal
// (cos v cos u, cos v sin u, sin v) is square to V: the top and the bottom
// circles of radius 2 and the two tube circles in the plane of the axis
// square to V, 10 pi in all. They run along the face's seams and knot
// lines and cross at corners of its spans. Every curve point is checked
// on the torus with its normal square to V (the distance and normal of the
// torus computed directly), and along x the face gives what its surface
// gives.
struct SideView {
    double len = 0;  // the total length of the curves
    double gap = 0;  // the largest distance of a curve point from the torus
    double ndv = 0;  // the largest |N . V| at a curve point
    int count = 0;
};

// Every curve of a list walked spline by spline (a curve in pieces is
// measured whole) and span by span (a curve turning a right angle at a
// knot, where two circles cross, is not cut short there): visit(P, i) for
// n + 1 points of each span, i from 0 at its start. The number of curves;
// *spans (when given) counts the spans.
template <class Visit>
int EachSpanPoint(NK_LIST* list, int n, Visit visit, int* spans = nullptr)
{
    int count = 0;
    for (NK_LINK* k = list ? list->link0 : nullptr; k;) {
        NK_CURVE* c = (NK_CURVE*)k->ob;
        ++count;
        NK_SPLINE* bs = c->bs0;
        do {
            std::vector<double> knots;
            for (NK_NODE* nd = bs->node0; nd; nd = nd->next) {
                if (knots.empty() || *nd->t > knots.back()) knots.push_back(*nd->t);
                if (nd == bs->noden) break;
            }
            if (spans) *spans += (int)knots.size() - 1;
            for (size_t j = 0; j + 1 < knots.size(); ++j)
                for (int i = 0; i <= n; ++i) {
                    double P[3];
                    EXPECT_GE(nk_eval_bs_pt(knots[j] + (knots[j + 1] - knots[j]) * i / n, bs, P), 0);
                    visit(P, i);
                }
            bs = bs->next;
        } while (bs && bs != c->bs0);
        k = k->next;
        if (k == list->link0) break;
    }
    return count;
}

SideView Measure(NK_LIST* list, const double* V)
{
    SideView out;
    double prev[3] = {};
    out.count = EachSpanPoint(list, 200, [&](const double* P, int i) {
        const double rho = std::hypot(P[0], P[1]), q = std::hypot(rho - 2, P[2]);
        const double N[3] = {(rho - 2) / q * P[0] / rho, (rho - 2) / q * P[1] / rho, P[2] / q};
        out.gap = std::max(out.gap, std::fabs(q - 0.5));
        out.ndv = std::max(out.ndv, std::fabs(N[0] * V[0] + N[1] * V[1] + N[2] * V[2]));
        if (i) out.len += nk_v_dist(P, prev, 3);
        std::copy(P, P + 3, prev);
    });
    return out;
}

TEST_F(NkZeroCrvs, SideSilhouetteOfATorusFaceIsExact)
{
    const double s = std::sqrt(0.5);
    const double views[][3] = {{1, 0, 0}, {s, s, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const auto& V : views) {
        SCOPED_TRACE(testing::Message() << V[0] << " " << V[1]);
        TorusSilhouettes t(V);
        EXPECT_GT(t.n_srf, 0);
        EXPECT_GT(t.n_face, 0);
        const SideView a = Measure(t.of_srf, V), b = Measure(t.of_face, V);
        for (const SideView& m : {a, b}) {
            EXPECT_LE(m.gap, 1e-3);
            EXPECT_LE(m.ndv, 1e-3);
            EXPECT_NEAR(m.len, 10 * M_PI, 1e-3);
        }
        // Along y the face's curves are cut where they cross its u seam.
        if (V[1] == 0) {
            EXPECT_EQ(b.count, a.count);
            EXPECT_NEAR(b.len, a.len, 1e-3);
        }
    }
}

// Seen from an eye just outside the tube, below the torus, a piece of each
// silhouette runs along a side of its span and bulges past it. Each curve
// is one closed spline that follows the contour, N . (E - P) = 0 on the
// torus, all the way round without a gap: the curves of the surface, and
// the 3-D curves of the curve segments that the faces' fitter makes of the
// same chains.
TEST_F(NkZeroCrvs, SilhouetteFromAnEyeByTheTubeIsWhole)
{
    const double E[3] = {-2.0079, 1.0357, -0.5037};
    auto expect_whole = [&](NK_CURVE* c) {
        EXPECT_EQ(c->nbs, 1);
        EXPECT_EQ(c->form, 1);
        double dom[2], prev[3] = {};
        ASSERT_EQ(nk_domain(c, dom), 0);
        const int n = 4000;
        for (int i = 0; i <= n; ++i) {
            double P[3];
            ASSERT_GE(nk_eval_crv_pt(dom[0] + (dom[1] - dom[0]) * i / n, c, P), 0) << i;
            // The tube's centre Q under P, the normal along P - Q.
            const double r = std::hypot(P[0], P[1]);
            const double Q[3] = {2 * P[0] / r, 2 * P[1] / r, 0};
            double N[3], W[3];
            for (int j = 0; j < 3; ++j) N[j] = P[j] - Q[j], W[j] = E[j] - P[j];
            EXPECT_NEAR(nk_v_len(N, 3), 0.5, 1e-3) << i;
            EXPECT_NEAR(nk_v_dot(N, W, 3) / (nk_v_len(N, 3) * nk_v_len(W, 3)), 0, 2e-3) << i;
            if (i) {
                EXPECT_LT(nk_v_dist(P, prev, 3), 0.02) << i;
            }
            std::copy(P, P + 3, prev);
        }
    };
    TorusSilhouettes t(E, 1);
    EXPECT_EQ(t.n_srf, 2);
    for (NK_LINK* k = t.of_srf ? t.of_srf->link0 : nullptr; k;) {
        expect_whole((NK_CURVE*)k->ob);
        k = k->next;
        if (k == t.of_srf->link0) break;
    }
    NK_XSS_HEADER* xss = nk_bld_xss_header(nullptr, t.srf, 1e-3, 1e-3, nullptr, nullptr, nullptr);
    ASSERT_NE(xss, nullptr);
    NK_ZERO_SILHOUETTE eye = {{E[0], E[1], E[2]}, 1};
    int err = 0, n = 0;
    EXPECT_EQ(nk_zero_set_eps(xss, nk_zero_fn_silhouette, &eye, 1, &err), 0);
    for (NK_XSS_CSEG* c = xss->cseg0; c; c = c->next) {
        ++n;
        expect_whole(c->crv);
        if (c->next == xss->cseg0)
            break;
    }
    EXPECT_EQ(n, 2);
    xss->srfB = nullptr;
    nk_free((void**)&xss);
}

// Seen from above the torus, a silhouette whose chain has a piece that
// cannot be fitted falls apart. Its ends still meet, but only a curve that
// is whole is reported closed: evaluated round its whole domain, a closed
// curve makes no jump.
TEST_F(NkZeroCrvs, OnlyAWholeSilhouetteIsClosed)
{
    const double E[3] = {1.4882, -0.6744, 1.8729};
    TorusSilhouettes t(E, 1);
    int closed = 0;
    for (NK_LINK* k = t.of_srf ? t.of_srf->link0 : nullptr; k;) {
        NK_CURVE* c = (NK_CURVE*)k->ob;
        k = k->next;
        if (k == t.of_srf->link0)
            k = nullptr;
        if (c->form != 1)
            continue;
        ++closed;
        double dom[2], prev[3] = {}, step = 0;
        ASSERT_EQ(nk_domain(c, dom), 0);
        for (int i = 0; i <= 4000; ++i) {
            double P[3];
            ASSERT_GE(nk_eval_crv_pt(dom[0] + (dom[1] - dom[0]) * i / 4000, c, P), 0) << i;
            if (i) step = std::max(step, nk_v_dist(P, prev, 3));
            std::copy(P, P + 3, prev);
        }
        EXPECT_LT(step, 0.02);
    }
    EXPECT_GE(closed, 1);
}

// Spans of the curves of a list, the largest error of their points (err
// of a point, sampled span by span) and their total length.
struct SpanFit {
    int spans = 0;
    double err = 0, len = 0;
};

template <class Err>
SpanFit FitOf(NK_LIST* list, Err err)
{
    SpanFit out;
    double prev[3] = {};
    EachSpanPoint(list, 40, [&](const double* P, int i) {
        out.err = std::max(out.err, err(P));
        if (i) out.len += nk_v_dist(P, prev, 3);
        std::copy(P, P + 3, prev);
    }, &out.spans);
    return out;
}

// How far P is off the contour seen from the eye E on the torus of tube
// radius 0.5 about the circle of radius 2 in z = 0: the larger of its
// distance from the torus and the cosine between the normal and the sight
// line.
double ContourError(const double* E, const double* P)
{
    const double r = std::hypot(P[0], P[1]);
    const double Q[3] = {2 * P[0] / r, 2 * P[1] / r, 0};
    double N[3], W[3];
    for (int j = 0; j < 3; ++j) N[j] = P[j] - Q[j], W[j] = E[j] - P[j];
    return std::max(std::fabs(nk_v_len(N, 3) - 0.5),
                    std::fabs(nk_v_dot(N, W, 3)) / (nk_v_len(N, 3) * nk_v_len(W, 3)));
}

// Plane sections fitted to the tolerance asked, with few spans: a circle
// on a sphere (a conic: one rational span per cell whatever the
// tolerance) and the quartic sections of a torus by a tilted plane, whose
// span count grows about like tol^(-1/4) (by well under 2.5 a decade;
// halving until fitted points match at their parameters grew it twenty
// fold a decade and never came within 1.3e-6).
TEST_F(NkZeroCrvs, PlaneSectionsMeetTheToleranceWithFewSpans)
{
    const double O[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, P[3] = {0, 0, 0.3};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 1, &code);
    ASSERT_NE(sph, nullptr);
    const double r = std::sqrt(0.91);
    for (double tol : {1e-4, 1e-5, 1e-6}) {
        NK_LIST* list = nullptr;
        EXPECT_EQ(nk_ob_plane_sect(sph, P, Z, tol, &list), 2) << tol;
        const SpanFit f = FitOf(list, [&](const double* Q) {
            return std::max(std::fabs(std::hypot(Q[0], Q[1]) - r), std::fabs(Q[2] - 0.3));
        });
        EXPECT_LE(f.spans, 8) << tol;
        EXPECT_LE(f.err, tol) << tol;
        EXPECT_NEAR(f.len, 2 * M_PI * r, 1e-3) << tol;  // whole (a polygon of it)
        nk_free((void**)&list);
    }
    nk_free((void**)&sph);

    NK_SURFACE* torus = nullptr;
    ASSERT_EQ(nk_torus(O, Z, 1.5, 0.5, &torus), 0);
    const double Pt[3] = {0, 0, 0.1}, N[3] = {0.3, 0.2, 1};
    int last = 0;
    for (double tol : {1e-3, 1e-4, 1e-5, 1e-6, 1e-7}) {
        NK_LIST* list = nullptr;
        EXPECT_GT(nk_ob_plane_sect(torus, Pt, N, tol, &list), 0) << tol;
        const SpanFit f = FitOf(list, [&](const double* Q) {
            const double on_torus = std::fabs(std::hypot(std::hypot(Q[0], Q[1]) - 2, Q[2]) - 0.5);
            return std::max(on_torus, std::fabs(nk_v_difdot(Q, Pt, N, 3)) / nk_v_len(N, 3));
        });
        EXPECT_LE(f.err, tol) << tol;
        if (last) {
            EXPECT_LT(f.spans, 2.5 * last) << tol;
        }
        last = f.spans;
        nk_free((void**)&list);
    }
    EXPECT_LT(last, 400);
    nk_free((void**)&torus);
}

// Silhouettes from eyes where pieces were lost: nothing is reported
// missing, every point lies on the contour, and the curves are as long at
// either tolerance, on the surface and on its face.
// - One piece enters a cell and leaves it through the same side after
//   turning round a half-circle: no single arc fits it, and it is fitted in
//   parts along the curve followed across the cell.
// - Two branches cross one cell, each entering and leaving near the other:
//   the entries and exits, paired in the order they come round the cell,
//   are joined as the curve runs (paired in the order found, the branches
//   were crossed and their pieces could not be fitted).
TEST_F(NkZeroCrvs, SilhouettesLoseNoPiece)
{
    const double eyes[][3] = {{1.4417, -2.3183, 0.3739},
                              {0.9417, -1.1812, -0.7395},
                              {-1.4775, 1.2751, 1.7278}};
    const double C[3] = {0, 0, 0}, Z[3] = {0, 0, 1};
    NK_SURFACE* srf = nullptr;
    ASSERT_EQ(nk_torus(C, Z, 1.5, 0.5, &srf), 0);
    NK_FACE* face = nullptr;
    ASSERT_GE(nk_ob_to_face(srf, &face), 0);
    for (const auto& E : eyes)
        for (void* ob : {(void*)srf, (void*)face}) {
            SCOPED_TRACE(testing::Message() << E[0] << " " << (ob == srf ? "surface" : "face"));
            std::vector<double> lengths;
            for (const double tol : {1e-2, 1e-3}) {
                NK_LIST* list = nullptr;
                testing::internal::CaptureStdout();
                const int n = nk_ob_silhouette(ob, E, 1, tol, &list);
                const std::string out = testing::internal::GetCapturedStdout();
                EXPECT_EQ(out.find("could not be traced"), std::string::npos) << out;
                EXPECT_EQ(nk_zero_lost_count(), 0);
                EXPECT_GT(n, 0);
                const SpanFit f = FitOf(list, [&](const double* P) { return ContourError(E, P); });
                EXPECT_LE(f.err, 2 * tol) << tol;
                lengths.push_back(f.len);
                nk_free((void**)&list);
            }
            // (A lost piece is a good part of a cell, more than 0.5 long.)
            ASSERT_EQ(lengths.size(), 2u);
            EXPECT_NEAR(lengths[0], lengths[1], 0.05);
        }
    nk_free((void**)&face);
    nk_free((void**)&srf);
}

// The eye by the tube: on the face the horizon keeps the parts that come within
// the tolerance of the tube's v seam (from one side, without crossing it):
// its whole length, as two curves, not cut where they pass the seam.
TEST_F(NkZeroCrvs, FaceHorizonNearItsSeamIsWhole)
{
    const double E[3] = {-2.0079, 1.0357, -0.5037};
    auto err = [&](const double* P) { return ContourError(E, P); };
    const double length = 25.4075;  // the surface's horizon at tol 1e-4
    for (const double tol : {1e-2, 1e-3}) {
        TorusSilhouettes t(E, 1);
        NK_LIST* list = nullptr;
        EXPECT_EQ(nk_ob_silhouette(t.face, E, 1, tol, &list), 2) << tol;
        const SpanFit f = FitOf(list, err);
        EXPECT_NEAR(f.len, length, 10 * tol) << tol;
        EXPECT_LE(f.err, 2 * tol) << tol;
        nk_free((void**)&list);
    }
}

TEST_F(NkZeroCrvs, ReflectionConstant)
{
    const struct { double angle, c; } cases[] = {
        {-120, 1}, {-90, 1}, {0, 0}, {60, -0.8660254037844386}, {90, -1}, {150, -1}};
    for (const auto& k : cases) EXPECT_NEAR(nk_refl_cos(k.angle), k.c, 1e-15) << k.angle;
}

}  // namespace

}  // namespace nk_zero_crvs_test
