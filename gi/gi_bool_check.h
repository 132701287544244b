// gi_bool_check.h: the boolean commands' check of an answer against its
// operands, by means that share nothing with the stages that made it: the
// result's pieces closed, points spread over the operands' faces and the
// result's box placed against both operands and the result by rays; and
// a measure of its volume against the other operation's.
#pragma once

struct NK_SHELL;

// What a result must hold: the points inside A or B, inside both, or
// inside A and not inside B.
enum GiBoolWant { kGiWantUnion = 0, kGiWantIntersection = 1, kGiWantDifference = 2 };

// Whether result (a shell, or a part of an outer shell and cavities) is
// closed, every edge used by two of its faces (pieces apart from each
// other are all kept), and whether its points are those of want on the
// closed shells A and B: points a step inside the operands' faces (every
// face near the other operand, a spread of the rest) and inside the
// result's box, placed against A, B and the result, agree wherever no
// boundary passes within a band of the tolerance. result may be A or B
// itself (one holding the other). True also where A or B is not closed
// (nothing can be placed against it) and the result is. moved: how far a
// near-contact retry moved the operands from A and B to make the result;
// the band is at least twice that.
bool GI_BoolAnswerHolds(NK_SHELL* A, NK_SHELL* B, void* result, int want, double moved = 0);

// Whether the volume of R, the operation want on the closed shells A and
// B, agrees with the other operation run by the kernel on copies of them:
// a union and an intersection together hold A and B, a difference holds
// A less the intersection. The result and the other operation are
// measured to 1e-5 of the larger operand (GI_ShellVolumeWithin). Allowed:
// 1e-6 of R, the integrations' error estimates, and the distance
// tolerance, widened by moved, over twice the smaller operand's area; a
// piece of 1e-3 of R lost or added is refused where R is at least a
// hundredth of the smaller operand, on solids of unit size or larger (the
// tolerance's share grows as the solids shrink). Whatever the other
// operation gives, R must lie within what A and B bound (a union no
// smaller than the larger nor larger than both, an intersection no larger
// than the smaller, a difference between A less B and A), with the same
// allowance. True also where the other operation or a volume cannot be
// had, or the other operation's volume lies outside its bounds (nothing to
// compare with). It costs the other operation and
// the integrations, about as much again as the boolean. Blind to a fault
// that both operations make alike (a crossing loop missed, a face piece
// put on the wrong side by a test both share): the identity then holds.
bool GI_BoolVolumeHolds(NK_SHELL* A, NK_SHELL* B, NK_SHELL* R, int want, double moved = 0);

// The commands' whole check of an answer: GI_BoolAnswerHolds and, where
// the kernel cut the solids (result a shell other than A and B, both
// closed), GI_BoolVolumeHolds.
bool GI_BoolResultHolds(NK_SHELL* A, NK_SHELL* B, void* result, int want, double moved = 0);

// Whether the closed shells A and B may be apart or only touching: no point
// of a face of either lies inside the other clear of its boundary.
bool GI_BoolInteriorsApart(NK_SHELL* A, NK_SHELL* B);

// Whether the trim T of a solid by the closed shell B (a piece of the
// solid's boundary) keeps no face point inside B clear of its boundary;
// moved as for GI_BoolAnswerHolds.
bool GI_BoolTrimHolds(NK_SHELL* B, NK_SHELL* T, double moved = 0);
