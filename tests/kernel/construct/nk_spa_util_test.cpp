// Rays against a surface: clipping to the surface's box, the line curve
// over the clipped range and its reuse, and the hit context's lifetime.
#include "tests/kernel/nk_crv_fixture.h"
#include "tests/kernel/nk_wavy_fixture.h"

#include <cmath>
#include <vector>

namespace nk_spa_util_test {

namespace {

// The clipped range [t0, t1] of the line curve.
void Range(const NK_CURVE* line, double* t0, double* t1)
{
    *t0 = *line->bs0->node0->t;
    *t1 = *line->bs0->noden->t;
}

} // namespace

TEST(nk_spa_util, RayClipAndLineReuse)
{
    NkStart();
    const double O[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 5, &code);
    ASSERT_NE(sph, nullptr);
    const double tol = 1e-6, x = tol + 1e-6;
    NK_CURVE* line = nullptr;
    NK_CSXD* hits = nullptr;

    // misses: parallel outside the slab, and a ray pointing away
    const double P1[3] = {-20, 9, 0}, D1[3] = {1, 0, 0};
    EXPECT_EQ(nk_srf_ray_x(P1, D1, sph, 0, tol, nullptr, &line, &hits), 0);
    EXPECT_EQ(line, nullptr);
    const double P2[3] = {-20, 0, 0}, D2[3] = {-1, 0, 0};
    EXPECT_EQ(nk_srf_ray_x(P2, D2, sph, 0, tol, nullptr, &line, &hits), 0);
    EXPECT_EQ(line, nullptr);

    // the whole line through the same point gets negative parameters
    nk_srf_ray_x(P2, D2, sph, 1, tol, nullptr, &line, &hits);
    ASSERT_NE(line, nullptr);
    double t0, t1;
    Range(line, &t0, &t1);
    EXPECT_NEAR(t0, -25 - x, 1e-9);
    EXPECT_NEAR(t1, -15 + x, 1e-9);
    nk_free_csxd(&hits);

    // a ray reuses the line: knots, end points and box follow
    NK_CURVE* first = line;
    const double P3[3] = {0, -20, 0}, D3[3] = {0, 2, 0};
    nk_srf_ray_x(P3, D3, sph, 0, tol, nullptr, &line, &hits);
    EXPECT_EQ(line, first);
    Range(line, &t0, &t1);
    EXPECT_NEAR(t0, (15 - x) / 2, 1e-9);
    EXPECT_NEAR(t1, (25 + x) / 2, 1e-9);
    double A[3];
    nk_eval_crv_pt(t1, line, A);
    EXPECT_NEAR(A[1], 5 + x, 1e-9);
    EXPECT_NEAR(line->box->min[1], -5 - x, 1e-9);
    EXPECT_NEAR(line->box->max[1], 5 + x, 1e-9);
    nk_free_csxd(&hits);

    // a ray starting inside the box keeps t0 = 0
    nk_srf_ray_x(O, D3, sph, 0, tol, nullptr, &line, &hits);
    Range(line, &t0, &t1);
    EXPECT_EQ(t0, 0.0);
    nk_free_csxd(&hits);
    nk_free((void**)&line);
    nk_free((void**)&sph);
}

TEST(nk_spa_util, HitContext)
{
    NkStart();
    void* ctx = (void*)1;
    EXPECT_EQ(nk_srf_ray_new(nullptr, &ctx), -1);
    EXPECT_EQ(ctx, nullptr);
    const double O[3] = {0, 0, 0}, P[3] = {0, 0, 20}, D[3] = {0, 0, -1}, Z[3] = {0, 0, 0};
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 5, &code);
    ASSERT_EQ(nk_srf_ray_new(sph, &ctx), 0);
    EXPECT_EQ(nk_srf_ray_hit(P, Z, 0, ctx, nullptr, nullptr, nullptr), 0); // no direction
    const double Far[3] = {100, 100, 100};
    EXPECT_EQ(nk_srf_ray_hit(Far, D, 0, ctx, nullptr, nullptr, nullptr), 0);
    // Non-finite start points and directions: no hit, the outputs untouched.
    const double nan = std::nan(""), inf = INFINITY;
    const double NanP[3] = {0, nan, 10}, InfP[3] = {0, 0, inf}, NanD[3] = {0, nan, -1},
                 InfD[3] = {0, 0, -inf};
    const double* bad_rays[][2] = {{NanP, D}, {InfP, D}, {P, NanD}, {P, InfD}};
    for (const auto& r : bad_rays) {
        double tb = 7;
        EXPECT_EQ(nk_srf_ray_hit(r[0], r[1], 1, ctx, &tb, nullptr, nullptr), 0);
        EXPECT_EQ(tb, 7);
    }
    // From beyond the sphere: the nearest hit ahead; none behind unless
    // asked for.
    const double Up[3] = {0, 0, 1}, Top[3] = {0, 0, 10};
    double t = 0, Q[3];
    ASSERT_EQ(nk_srf_ray_hit(Top, D, 0, ctx, &t, nullptr, Q), 1);
    EXPECT_NEAR(t, 5.0, 1e-6);
    EXPECT_NEAR(Q[2], 5.0, 1e-6);
    EXPECT_EQ(nk_srf_ray_hit(Top, Up, 0, ctx, &t, nullptr, nullptr), 0);
    ASSERT_EQ(nk_srf_ray_hit(Top, Up, 1, ctx, &t, nullptr, nullptr), 1);
    EXPECT_NEAR(t, -5.0, 1e-6);
    EXPECT_EQ(nk_srf_ray_free(&ctx), 0);
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(nk_srf_ray_free(&ctx), 0);
    nk_free((void**)&sph);
}

// On a cylinder, a cone and a torus the context answers in closed form:
// the same nearest hit, surface parameters and point as the records of the
// same ray; a ray along a ruling of the cylinder still hits (through the
// records), at the start of its stretch on the surface.
TEST(nk_spa_util, HitContextOnAnalyticSurfacesMatchesTheRecords)
{
    NkStart();
    int code = 0;
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 2};
    double O[3] = {0, 0, 1}, N[3] = {0, 0, 1};
    NK_SURFACE* srf[] = {nk_srf_cyl(A, B, 1, &code), nk_srf_cone(A, B, 1, 0.25, &code),
                         nk_srf_torus(O, N, 1.5, 0.5, &code)};
    const double rays[][6] = {{-5, 0.2, 1, 1, 0, 0},     {3, 3, 0.5, -1, -1, 0.1},
                              {0, 0, 1, 0.3, 1, 0.05},   {-4, -0.4, 1.2, 1, 0.1, -0.05},
                              {0.5, -3, 1.9, 0, 1, -0.3}};
    int hits = 0;
    for (NK_SURFACE* s : srf) {
        ASSERT_NE(s, nullptr);
        void* ctx = nullptr;
        ASSERT_EQ(nk_srf_ray_new(s, &ctx), 0);
        NK_CURVE* line = nullptr;
        for (const auto& r : rays) {
            NK_CSXD* recs = nullptr;
            nk_srf_ray_x(r, r + 3, s, 0, 1e-6, nullptr, &line, &recs);
            const NK_CSXD* want = recs;  // (the first record is the nearest ahead)
            double t = -1, uv[2] = {}, Q[3] = {};
            const int got = nk_srf_ray_hit(r, r + 3, 0, ctx, &t, uv, Q);
            ASSERT_EQ(got, want ? 1 : 0) << s->stype << " " << r[0];
            if (want) {
                EXPECT_NEAR(t, want->t, 1e-9) << s->stype << " " << r[0];
                EXPECT_NEAR(uv[0], want->uv[0], 1e-9) << s->stype << " " << r[0];
                EXPECT_NEAR(uv[1], want->uv[1], 1e-9) << s->stype << " " << r[0];
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(Q[k], want->S[k], 1e-9) << s->stype << " " << r[0];
                ++hits;
            }
            nk_free_csxd(&recs);
        }
        nk_free((void**)&line);
        nk_srf_ray_free(&ctx);
    }
    EXPECT_GE(hits, 10);
    void* ctx = nullptr;
    ASSERT_EQ(nk_srf_ray_new(srf[0], &ctx), 0);
    const double Below[3] = {1, 0, -1}, Up[3] = {0, 0, 1};
    double t = -1;
    ASSERT_EQ(nk_srf_ray_hit(Below, Up, 0, ctx, &t, nullptr, nullptr), 1);
    EXPECT_NEAR(t, 1.0, 1e-6);
    nk_srf_ray_free(&ctx);
    for (NK_SURFACE* s : srf)
        nk_free((void**)&s);
}

namespace {

int SetXY(void*, const double* Pu, const double* Pv, double* out)
{
    out[0] = Pu[0];
    out[1] = Pv[0];
    out[2] = 0.0;
    return 0;
}

// A flat surface with the u knots ku (degree mu) and v knots kv (degree mv),
// every knot list written out in full.
NK_SURFACE* Grid(int mu, const std::vector<double>& ku, int mv, const std::vector<double>& kv)
{
    auto line = [](int m, const std::vector<double>& kn) {
        // control points at the knots from node0 on
        const std::vector<double> pts(kn.begin() + (m - 1), kn.end());
        return MakeBs(1, m, 0, kn, pts);
    };
    NK_SPLINE* u = line(mu, ku);
    NK_SPLINE* v = line(mv, kv);
    NK_SURFACE* s = nk_srf_from_bs_pair(u, v, SetXY, nullptr);
    nk_bs_free(&u);
    nk_bs_free(&v);
    nk_set_sbox(s);
    return s;
}

const NK_SBX_SPAN* SRange(const NK_SPANBOX* b) { return (const NK_SBX_SPAN*)b->span; }

} // namespace

TEST(nk_spa_util, SurfaceSpanTrees)
{
    NkStart();
    // 5 x 2 spans: u first (3 + 2), then each half by its larger count
    NK_SURFACE* s = Grid(1, {0, 1, 2, 3, 4, 5}, 1, {0, 1, 2});
    ASSERT_NE(s, nullptr);
    NK_SPANBOX* root = nk_bld_sbx(s);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(SRange(root)->nu, 5);
    EXPECT_EQ(SRange(root)->nv, 2);
    NK_SPANBOX* kid[2];
    int n = 0;
    EXPECT_EQ(nk_sbx_split(s, root, &n, kid), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(SRange(kid[0])->nu, 3);
    EXPECT_EQ(SRange(kid[1])->nu, 2);
    EXPECT_EQ(SRange(kid[1])->nv, 2);
    EXPECT_EQ(*SRange(kid[1])->node->u, 3.0);
    EXPECT_EQ(kid[1]->box->min[0], 3.0);  // the points of its spans only
    EXPECT_EQ(kid[1]->box->max[0], 5.0);
    NK_SPANBOX* again[2];
    nk_sbx_split(s, root, &n, again);
    EXPECT_EQ(again[0], kid[0]);  // made once
    NK_SPANBOX* g[2];
    EXPECT_EQ(nk_sbx_split(s, kid[1], &n, g), 0);  // 2 x 2 splits in u
    EXPECT_EQ(SRange(g[0])->nu, 1);
    NK_SPANBOX* h[2];
    EXPECT_EQ(nk_sbx_split(s, g[0], &n, h), 0);  // 1 x 2 splits in v
    EXPECT_EQ(SRange(h[1])->nv, 1);
    EXPECT_EQ(*SRange(h[1])->node->v, 1.0);
    NK_SPANBOX* leaf[2];
    EXPECT_EQ(nk_sbx_split(s, h[1], &n, leaf), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(leaf[0], h[1]);
    // a held grandchild survives its root, detached; a child is not freed
    // while its parent holds it
    EXPECT_EQ(nk_free_sbx(kid[0]), kid[0]);
    g[1]->keep = 1;
    EXPECT_EQ(nk_free_sbx(root), nullptr);
    EXPECT_EQ(g[1]->parent, nullptr);
    g[1]->keep = 0;
    EXPECT_EQ(nk_free_sbx(g[1]), nullptr);
    nk_free((void**)&s);

    // a zero-length span counts nothing and is passed over
    s = Grid(2, {0, 0, 1, 1, 2, 3, 3}, 1, {0, 1});
    root = nk_bld_sbx(s);
    EXPECT_EQ(SRange(root)->nu, 3);
    EXPECT_EQ(nk_sbx_split(s, root, &n, kid), 0);
    EXPECT_EQ(SRange(kid[0])->nu, 2);
    EXPECT_EQ(*SRange(kid[1])->node->u, 2.0);
    nk_free_sbx(root);
    nk_free((void**)&s);

    // one Bezier patch is a leaf at once
    s = Grid(1, {0, 1}, 1, {0, 1});
    root = nk_bld_sbx(s);
    EXPECT_EQ(nk_sbx_split(s, root, &n, kid), 1);
    EXPECT_EQ(kid[0], root);
    nk_free_sbx(root);
    nk_free((void**)&s);
}

TEST(nk_spa_util, RayHitsASphere)
{
    NkStart();
    // in and out, away from the seam of the sphere's parameters
    const double O[3] = {0, 0, 0}, P[3] = {1, 2, 20}, D[3] = {0, 0, -1};
    const double h = std::sqrt(20.0);
    int code = 0;
    NK_SURFACE* sph = nk_srf_sphere(O, 5, &code);
    NK_CURVE* line = nullptr;
    NK_CSXD* hits = nullptr;
    nk_srf_ray_x(P, D, sph, 0, 1e-6, nullptr, &line, &hits);
    ASSERT_NE(hits, nullptr);
    ASSERT_NE(hits->next, hits);
    EXPECT_EQ(hits->next->next, hits);
    EXPECT_NEAR(hits->t, 20 - h, 1e-9);
    EXPECT_NEAR(hits->next->t, 20 + h, 1e-9);
    EXPECT_NEAR(hits->S[2], h, 1e-9);
    EXPECT_EQ(hits->from, 1);  // the sphere's normal points out
    EXPECT_EQ(hits->to, -1);
    nk_free_csxd(&hits);
    nk_free((void**)&line);
    void* ctx = nullptr;
    ASSERT_EQ(nk_srf_ray_new(sph, &ctx), 0);
    double t = 0, uv[2], Q[3];
    const double Side[3] = {3, 0, 20};
    ASSERT_EQ(nk_srf_ray_hit(Side, D, 0, ctx, &t, uv, Q), 1);
    EXPECT_NEAR(t, 16.0, 1e-9);
    EXPECT_NEAR(Q[2], 4.0, 1e-9);
    nk_srf_ray_free(&ctx);
    nk_free((void**)&sph);
}

namespace {

// A wave of height 2 (0.5): an oblique ray crosses it several times.
double Wave2(double x, double y) { return 2.0 * std::sin(1.3 * x) * std::cos(0.7 * y); }
double Wave05(double x, double y) { return 0.5 * std::sin(1.3 * x) * std::cos(0.7 * y); }

struct Ray {
    double P[3], D[3];
    int back;
};

// Every record of nk_srf_ray_x, field by field.
std::vector<NK_CSXD> RayRecords(const Ray& r, NK_SURFACE* s, NK_SPANBOX** stree)
{
    NK_CURVE* line = nullptr;
    NK_CSXD* hits = nullptr;
    nk_srf_ray_x(r.P, r.D, s, r.back, 1e-6, stree, &line, &hits);
    std::vector<NK_CSXD> out;
    for (const NK_CSXD* h = hits; h;) {
        out.push_back(*h);
        h = h->next;
        if (h == hits)
            break;
    }
    nk_free_csxd(&hits);
    nk_free((void**)&line);
    return out;
}

// Rays through one kept context against the same rays each through a
// fresh one: the same answers to the last bit; *hits counts the hits.
void CompareKeptWithFresh(NK_SURFACE* s, const std::vector<Ray>& rays, int* hits)
{
    void* kept = nullptr;
    ASSERT_EQ(nk_srf_ray_new(s, &kept), 0);
    NK_SPANBOX* stree = nullptr;
    *hits = 0;
    for (size_t i = 0; i < rays.size(); ++i) {
        const Ray& r = rays[i];
        void* fresh = nullptr;
        EXPECT_EQ(nk_srf_ray_new(s, &fresh), 0);
        double t[2] = {-1, -1}, uv[2][2] = {}, Q[2][3] = {};
        const int a = nk_srf_ray_hit(r.P, r.D, r.back, kept, &t[0], uv[0], Q[0]);
        const int b = nk_srf_ray_hit(r.P, r.D, r.back, fresh, &t[1], uv[1], Q[1]);
        nk_srf_ray_free(&fresh);
        SCOPED_TRACE(::testing::Message() << "ray " << i);
        EXPECT_EQ(a, b);
        EXPECT_EQ(t[0], t[1]);
        EXPECT_EQ(uv[0][0], uv[1][0]);
        EXPECT_EQ(uv[0][1], uv[1][1]);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Q[0][k], Q[1][k]);
        *hits += a;
        if (i % 7 == 0) {  // whole record rings, a kept tree against none
            const std::vector<NK_CSXD> x = RayRecords(r, s, &stree), y = RayRecords(r, s, nullptr);
            EXPECT_EQ(x.size(), y.size());
            for (size_t j = 0; j < x.size() && j < y.size(); ++j) {
                EXPECT_EQ(x[j].t, y[j].t);
                EXPECT_EQ(x[j].uv[0], y[j].uv[0]);
                EXPECT_EQ(x[j].uv[1], y[j].uv[1]);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(x[j].S[k], y[j].S[k]);
                EXPECT_EQ(x[j].from, y[j].from);
                EXPECT_EQ(x[j].to, y[j].to);
            }
        }
    }
    nk_free_sbx(stree);
    nk_srf_ray_free(&kept);
}

} // namespace

TEST(nk_spa_util, KeptContextGivesTheFreshContextsHits)
{
    NkStart();
    // Down onto a 6 x 6 wave: on a grid that meets knot lines and corners,
    // tilted, grazing through several crests (the nearest hit wins), from
    // below with and without back hits, passing over it; each grid ray
    // comes twice, the second time through spans already kept.
    NK_SURFACE* s = WavySurface(6, Wave2);
    ASSERT_NE(s, nullptr);
    std::vector<Ray> rays;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j)
                rays.push_back({{10.0 * ((i * 5) % 13) / 12, 10.0 * j / 12, 5}, {0, 0, -1}, 0});
    for (int k = 0; k < 60; ++k) {
        const double a = 0.37 * k, P[3] = {5 + 4 * std::cos(a), 5 + 4 * std::sin(a), 6};
        rays.push_back({{P[0], P[1], P[2]}, {0.3 * std::sin(3.1 * k), 0.4 * std::cos(1.7 * k), -1}, 0});
        rays.push_back({{5 - 6 * std::cos(a), 5 - 6 * std::sin(a), 0.1 * std::sin(k)},
                        {std::cos(a), std::sin(a), 0.02 * std::cos(2.3 * k)}, k % 2});
        rays.push_back({{P[0], P[1], -5.0 * (k % 3 + 1)}, {0, 0, -1}, k % 2});
    }
    rays.push_back({{5, 5, 20}, {1, 0, 0}, 1});
    int hits = 0;
    CompareKeptWithFresh(s, rays, &hits);
    EXPECT_GT(hits, (int)rays.size() / 2);
    nk_free((void**)&s);

    // One ray down through every span of a surface with more spans than a
    // tree keeps patches for: the spans past that bound are solved alone.
    s = WavySurface(36, Wave05);
    ASSERT_NE(s, nullptr);
    rays.clear();
    for (int i = 0; i < 36; ++i)
        for (int j = 0; j < 36; ++j)
            rays.push_back({{10.0 * (i + 0.5) / 36, 10.0 * (j + 0.5) / 36, 5}, {0, 0, -1}, 0});
    CompareKeptWithFresh(s, rays, &hits);
    EXPECT_EQ(hits, (int)rays.size());
    nk_free((void**)&s);
}

}  // namespace nk_spa_util_test
