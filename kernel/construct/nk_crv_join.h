// nk_crv_join.h: two curves joined end to end into one, and a list of
// curves joined into as few as possible.
#pragma once

// A new curve running along A and then along B (B turned and re-scaled to
// A's speed at the joint); the inputs are not changed. 0; -1 NULL out; -2
// NULL or identical inputs; -4 not curves; -5 dimensions differ or above 16;
// -6 evaluation failed; -7 a closed input; -8 no ends meet (intersection
// tolerance); -9 a zero derivative at the joint; -99 the check failed.
int nk_crv_join2(void* a, void* b, void** out);
// Joins the members of an NK_LIST (in place) or the curves of an
// NK_CRVS_LIST (moved into a new NK_LIST) into as few objects as possible;
// *list becomes the one result when only one remains. 0; -1 NULL; -2 another
// class; -3 fewer than two members; -4 no member left; -99 the check failed.
int nk_join_crvs(void** list);
