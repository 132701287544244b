// gi_bool_check.h: the boolean commands' check of an answer against its
// operands, by means that share nothing with the stages that made it: the
// result's pieces closed, and points spread over the operands' faces and
// the result's box placed against both operands and the result by rays.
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

// Whether the closed shells A and B may be apart or only touching: no point
// of a face of either lies inside the other clear of its boundary.
bool GI_BoolInteriorsApart(NK_SHELL* A, NK_SHELL* B);

// Whether the trim T of a solid by the closed shell B (a piece of the
// solid's boundary) keeps no face point inside B clear of its boundary;
// moved as for GI_BoolAnswerHolds.
bool GI_BoolTrimHolds(NK_SHELL* B, NK_SHELL* T, double moved = 0);
