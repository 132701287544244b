// nk_get_bibez: the pool of one-patch surfaces on [0, 1] x [0, 1], bucketed
// by both degrees and the point length. A pooled surface keeps its grid and
// knot cells; the bucket is chained through the surface's box field while
// the box itself goes to the box pool.
#include "kernel/objects/nk_objects.h"
#include "kernel/spline/nk_spline_core.h"
#include "kernel/construct/nk_construct.h"

static const int kMaxDeg = 32;
static const int kMaxLen = 4;
static const int kPerBucket = 10;

static NK_SURFACE* srf_head[kMaxDeg + 1][kMaxDeg + 1][kMaxLen + 1];
static int srf_count[kMaxDeg + 1][kMaxDeg + 1][kMaxLen + 1];
static bool tables_uncleared = true;
static bool exit_registered;

static void check_tables()
{
    if (tables_uncleared)
        nk_srf_bez_pool_reset();
}

static int point_len(int dim, int ratu, int ratv)
{
    return dim + (ratu || ratv ? 1 : 0);
}

static bool pooled_shape(int mu, int mv, int k)
{
    return mu >= 0 && mu <= kMaxDeg && mv >= 0 && mv <= kMaxDeg && k >= 0 && k <= kMaxLen;
}

// While pooled, the box field links to the next surface of the bucket.
static NK_SURFACE* srf_link(const NK_SURFACE* srf)
{
    return (NK_SURFACE*)(void*)srf->box;
}

NK_SURFACE* nk_srf_bez_new(int mu, int mv, int ratu, int ratv, int dim)
{
    check_tables();
    const int k = point_len(dim, ratu, ratv);
    if (!pooled_shape(mu, mv, k) || !srf_head[mu][mv][k])
        return nk_bld_srf_bez(dim, 0, mu, mv, ratu, ratv, 0, 0);
    NK_SURFACE* srf = srf_head[mu][mv][k];
    srf_head[mu][mv][k] = srf_link(srf);
    --srf_count[mu][mv][k];
    srf->box = nk_mmbox_get(dim);
    srf->dim = dim;
    srf->ratu = ratu;
    srf->ratv = ratv;
    srf->sub = nullptr;
    *srf->node0->u = 0.0;
    *srf->node0->v = 0.0;
    *srf->noden->u = 1.0;
    *srf->noden->v = 1.0;
    return srf;
}

int nk_srf_bez_free(NK_SURFACE** srf)
{
    check_tables();
    if (!exit_registered && nk_at_exit(nk_srf_bez_exit) == 0)
        exit_registered = true;
    if (!srf || !*srf)
        return 0;
    NK_SURFACE* s = *srf;
    const int k = point_len(s->dim, s->ratu, s->ratv);
    // Only one-patch surfaces go back to the pool: a later taker expects
    // exactly the grid of one patch.
    if (s->nu == 1 && s->nv == 1 && pooled_shape(s->mu, s->mv, k) &&
        srf_count[s->mu][s->mv][k] < kPerBucket) {
        if (s->sub)
            nk_sub_free_all(&s->sub);
        nk_mmbox_put(&s->box, s->dim);
        s->box = (NK_MMBOX*)(void*)srf_head[s->mu][s->mv][k];
        s->ratu = s->ratv = 0;
        s->stype = 0;
        s->dim = k;
        s->formu = s->formv = 0;
        s->poleu = s->polev = 0;
        srf_head[s->mu][s->mv][k] = s;
        ++srf_count[s->mu][s->mv][k];
        *srf = nullptr;
        return 0;
    }
    nk_free_srf(srf);
    return 0;
}

void nk_srf_bez_pool_free()
{
    if (tables_uncleared) {
        nk_srf_bez_pool_reset();
        return;
    }
    for (int a = 0; a <= kMaxDeg; ++a)
        for (int b = 0; b <= kMaxDeg; ++b)
            for (int k = 0; k <= kMaxLen; ++k) {
                NK_SURFACE* s = srf_head[a][b][k];
                while (s) {
                    NK_SURFACE* next = srf_link(s);
                    s->box = nullptr;
                    nk_free_srf(&s);
                    s = next;
                }
                srf_head[a][b][k] = nullptr;
                srf_count[a][b][k] = 0;
            }
    nk_mmbox_pool_free();
}

void nk_srf_bez_pool_reset()
{
    for (int a = 0; a <= kMaxDeg; ++a)
        for (int b = 0; b <= kMaxDeg; ++b)
            for (int k = 0; k <= kMaxLen; ++k) {
                srf_head[a][b][k] = nullptr;
                srf_count[a][b][k] = 0;
            }
    tables_uncleared = false;
}

void nk_srf_bez_exit()
{
    nk_srf_bez_pool_free();
    exit_registered = false;
}
