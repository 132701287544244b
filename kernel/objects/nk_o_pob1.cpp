// nk_o_pob1.cpp: the abstract class NK_POB1, whose objects are bare headers;
// every curve-like class derives from it.
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"

#include <cmath>

// Registers the curve base class with placeholder slots that report no spans and fail evaluation,
// and offers a tolerant test of a parameter against an interval.
static const char* const check_msgs[] = {
    "0: 1 (number of valid NK_POB1 nk_check() messages)",
    "1: The NK_POB1 class record has been corrupted.",
};
static const char* const compare_msgs[] = {
    "0: 0 (number of valid NK_POB1 nk_compare() messages)",
};
static const NK_MSG_PAIR msgs = {check_msgs, compare_msgs};

static int check(void* ob)
{
    return nk_check_class_rec(((NK_OB*)ob)->rec, NK_POB_ID, "NK_POB1", sizeof(NK_OB)) ? 1 : 0;
}

static void* new_ob() { return nk_ob_blank(NK_POB1_ID); }

static NK_CLASS_REC rec;

static int classify(void*, double) { return 0; }
static int eval(double, void*, int, int, double**) { return -1; }
static int nspans(void*) { return 0; }
static int spans(void*, double*) { return 0; }

// Expects a <= b. The tolerance e is 1e-10 of the length, and the tests run from the outside in.
// For 0 to 1, t = 1.1 gives 0, t = 1 + 5e-11 gives 3 (just outside), t = 1 gives 2 (at an end) and
// t = 0.5 gives 1.
int nk_classify_range(double a, double b, double t)
{
    const double e = std::fabs(b - a) * 1e-10;
    if (t < a - e || t > b + e)
        return 0;
    if (t < a || t > b)
        return 3;
    if (t <= a + e || t >= b - e)
        return 2;
    return 1;
}

void nk_reg_pob1(NK_CLASS_REC** table)
{
    rec = NK_CLASS_REC{
        .parent = NK_POB_ID, .name = "NK_POB1", .size = sizeof(NK_OB), .msgs = &msgs,
        .check = check, .new_ob = new_ob,
        .pdim = 1, .classify = classify, .eval1 = eval, .nspans1 = nspans, .spans1 = spans};
    nk_ob_stub_fill(&rec);
    nk_gob_stub_fill(&rec);
    nk_pob_stub_fill(&rec);
    table[NK_POB1_ID] = &rec;
}
