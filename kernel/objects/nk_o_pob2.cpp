// nk_o_pob2.cpp: the abstract class NK_POB2, whose objects are bare headers;
// every surface-like class derives from it. Also the default application
// hooks of surfaces (isocurves) and faces (boundaries, then isocurves).
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"

#include <vector>

// Registers the surface base class with placeholder slots and walks isocurves for the application
// hook. nk_iso_hook() asks for the span counts and has iso_dir() cut, hook and free one curve at a
// time in each direction. nk_face_hook() sends the boundaries first. How many curves appear
// depends on iso_density, one setting shared by all surfaces.
static const char* const check_msgs[] = {
    "0: 1 (number of valid NK_POB2 nk_check() messages)",
    "1: The NK_POB2 class record has been corrupted.",
};
static const char* const compare_msgs[] = {
    "0: 0 (number of valid NK_POB2 nk_compare() messages)",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static int check(void* ob)
{
    return nk_check_class_rec(((NK_OB*)ob)->rec, NK_POB_ID, "NK_POB2", sizeof(NK_OB)) ? 1 : 0;
}

static void* new_ob() { return nk_ob_blank(NK_POB2_ID); }

static NK_CLASS_REC rec;

static int classify(void*, double) { return 0; }
static int eval(double, double, void*, int, int, double**) { return 0; }
static int nspans(void*, int* nu, int* nv)
{
    if (nu)
        *nu = 0;
    if (nv)
        *nv = 0;
    return 0;
}
static int spans(void*, double*, double*) { return -1; }

void nk_reg_pob2(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_POB_ID, .name = "NK_POB2", .size = sizeof(NK_OB), .msgs = &msgs,
        .check = check, .new_ob = new_ob, .app_hook = nk_iso_hook,
        .pdim = 2, .classify = classify, .eval2 = eval, .nspans2 = nspans, .spans2 = spans};
    nk_ob_stub_fill(&rec);
    nk_gob_stub_fill(&rec);
    nk_pob_stub_fill(&rec);
    table[NK_POB2_ID] = &rec;
}

// Negative turns isocurves off, 0 gives inner span breaks only, and 1 adds a middle curve where
// there is just one span. A larger n cuts each span into n steps.
static int iso_density = 1;

void nk_set_iso_density(int n)
{
    iso_density = n < -1 ? -1 : n;
}

int nk_get_iso_density()
{
    return iso_density;
}

// Walks one direction's isocurves: k per span, the domain's start and end
// excluded. Returns -1 when a hook failed or the breaks are not available.
static int iso_dir(void* ob, int dir, int count)
{
    if (count < 1 || (iso_density == 0 && count == 1))
        return 0;
    std::vector<double> breaks(count + 1);
    int rc = dir == 1 ? nk_spans2(ob, breaks.data(), nullptr)
                      : nk_spans2(ob, nullptr, breaks.data());
    if (rc < 0)
        return -1;
    // With density 3 and breaks 0, 1, 2 the step is 1/3, which gives five curves, from 1/3 to 5/3.
    // With density 1 and a single span k is 2, giving one curve halfway.
    int k = iso_density;
    if (iso_density == 0)
        k = 1;
    else if (iso_density == 1)
        k = count == 1 ? 2 : 1;
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const double step = (breaks[i + 1] - breaks[i]) / k;
        for (int j = 0; j < k; ++j) {
            if (i == 0 && j == 0)
                continue;
            void* iso = nk_split2(ob, breaks[i] + j * step, dir);
            if (!iso)
                continue;
            if (nk_app_hook(iso) != 0)
                result = -1;
            // Freed before the result is tested, so a failing hook does not leak the curve.
            nk_free(&iso);
            if (result)
                return result;
        }
    }
    return result;
}

int nk_iso_hook(void* ob)
{
    if (iso_density < 0)
        return 0;
    int nu = 0, nv = 0;
    if (nk_nspans2(ob, &nu, &nv) < 0)
        return -1;
    if (iso_dir(ob, 1, nu) < 0)
        return -1;
    return iso_dir(ob, 2, nv) < 0 ? -1 : 0;
}

int nk_face_hook(void* ob)
{
    NK_FACE* face = (NK_FACE*)ob;
    int rc = 0;
    // The boundaries may form a ring or end in null, and both stop the loop. A failed boundary is
    // remembered, but the others and the isocurves still get their turn.
    for (NK_BOUNDARY* b = face ? face->bnd0 : nullptr; b;) {
        if (nk_app_hook(b) != 0)
            rc = -1;
        b = b->next;
        if (b == face->bnd0)
            break;
    }
    return nk_iso_hook(ob) != 0 ? -1 : rc;
}
