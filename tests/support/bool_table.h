// bool_table.h: the tables of the boolean commands' shell operations. A
// family builds two solids for an offset d from an exact contact and knows
// the volumes of their union, intersection and difference; RunFamily runs
// the three operations at chosen offsets with the kernel checking every
// result, the solids as built or placed elsewhere: scaled about the origin,
// turned and moved. No operation may answer a wrong solid.
#pragma once
#include "kernel/nk.h"

#include <functional>
#include <string>
#include <vector>

namespace booltable {

extern const double kPi;
extern const double kNone;          // no single closed shell is the answer
extern const double kOffsets[9];    // 0, +-1e-3, +-1e-5, +-1e-7, +-1e-9

// Solids of the tables (null on failure).
NK_SHELL* Box(double x, double y, double z, double sx, double sy, double sz);
NK_SHELL* Cylinder(const double* A, const double* B, double r);
NK_SHELL* CylinderZ(double x, double y, double z0, double z1, double r);
// The capped cone from radius r1 at P to r2 at Q (r2 may be 0: an apex).
NK_SHELL* Cone(const double* P, const double* Q, double r1, double r2);
// The sphere of one face: its seam in the plane y = 0, its poles on the
// line through the centre along x.
NK_SHELL* PolarSphere(double r);
// The one-face torus about the vertical through (x, y, z), radii R and r.
NK_SHELL* Torus(double x, double y, double z, double R, double r);

// The ball of radius r about C (the kernel's sphere of several faces).
NK_SHELL* Ball(const double* C, double r);

// What a solid's shape keeps under turns, as its builder above declares it
// for the shell it made: a ball any turn about its centre, a cylinder, cone
// or torus any turn about its axis (a cylinder and a torus also the half
// turn across the axis through their middle, which swaps the ends), a box
// the turns among its 24 that map it onto itself (a cube all of them, a box
// of two equal sides 8, any other box 4; the reflections that would bring
// any corner first are left out: a reflected shell's normals point in). The sweep turns each solid by one
// of these about its own frame, so that a sphere's poles, a seam or a box's
// first corner falls anywhere relative to the contact, the shape unchanged.
struct Frame {
    enum Kind { kFixed, kBall, kAxial, kBlock };
    int kind = kFixed;    // kFixed: no turn declared
    double C[3] = {};     // the centre (kAxial: the middle of the axis)
    double E[3][3] = {};  // kAxial: E[0] the unit axis, E[1] a unit direction across it;
                          // kBlock: the unit edge directions
    double size[3] = {};  // kBlock: the extents along E
    bool flips = false;   // kAxial: a half turn across the axis through C keeps the shape
    // kAxial: 0, any turn about the axis keeps the shape; n > 0, only the
    // turns by whole n-ths of a full turn, and the half turns across the
    // axis (flips) only about the lines at whole n-ths of a half turn from
    // E[1].
    int fold = 0;
};
// Declares sh's frame (as built, in the coordinates it lies in now).
void Declare(NK_SHELL* sh, const Frame& f);
// The frame declared for sh (kFixed when none).
Frame FrameOf(const NK_SHELL* sh);
// Transforms *sh by the 4 x 4 row-major M, its frame with it where M keeps
// shapes (a turn, a move and a scaling alike along every axis; otherwise
// the frame is dropped). On failure *sh is freed and null: false.
bool Place(NK_SHELL** sh, const double M[16]);
// The rotation (row-major 3 x 3) of a uniformly drawn unit quaternion
// (Shoemake) from three numbers in [0, 1).
void UniformRotation(const double u[3], double R[9]);
// The 4 x 4 row-major turn of f's shape onto itself drawn from four numbers
// in [0, 1): the identity for kFixed.
void OwnTurnMatrix(const Frame& f, const double u[4], double M[16]);
// The draws of the solids' own turns (OwnTurnMatrix): the first solid's,
// the second's, then those of a chain's tools in order (Family::chain).
const int kOwnTurnSolids = 8;
struct OwnTurns {
    double u[kOwnTurnSolids][4];
};

// The numbers in [0, 1) a family draws its variant from: which profile of
// a set, clamped or periodic, the point its curve starts at, its turn in
// its plane. The sweep draws them for each placement (SetVariantDraws
// before the family's make and want); elsewhere they are 0.
const int kVariantDraws = 6;
void SetVariantDraws(const double u[kVariantDraws]);
double VariantDraw(int i);

// The volume of one closed shell by the commands' mass integration to the
// given accuracy (kNone when it fails), and of a shell or a part (its outer
// shell less its cavities).
double ShellVolume(NK_SHELL* sh, double accuracy);
double Volume(void* ob, double accuracy);

// The integral of f over [a, b] by Simpson's rule on n (even) steps.
template <class F>
double Simpson(F f, double a, double b, int n)
{
    const double h = (b - a) / n;
    double s = f(a) + f(b);
    for (int i = 1; i < n; ++i)
        s += f(a + i * h) * (i % 2 ? 4 : 2);
    return s * h / 3;
}

// The area of the segment of a disc of radius r cut off at depth h.
double Segment(double r, double h);
// The area common to two discs of radii r and R whose centres are d apart.
double Lens(double r, double R, double d);
// The cap of height h of a ball of radius r.
double Cap(double r, double h);

// The volumes of union, intersection and difference (kNone: no single
// closed shell); cavity: the difference is a solid with a cavity, which the
// commands refuse or answer as a part; pinched: the difference touches
// itself at a point or along a curve (its volume the limit of the offsets
// either side), which the commands refuse or answer as that solid.
struct Want {
    double v[3];
    bool cavity;
    bool pinched = false;
};

// One operation of a chain made before the operation judged: the next
// tool (built where the family's solids are built, placed as they are) and
// the operation taking the last result with it, and the volume of its
// result (unscaled).
struct ChainStep {
    NK_SHELL* tool;
    int op;
    double volume;
};

struct Family {
    const char* name;
    std::function<void(double, NK_SHELL**, NK_SHELL**)> make;
    std::function<Want(double)> want;
    double contact;  // the area the solids touch over at the exact position
    // Per offset (in kOffsets' order) three marks for union, intersection
    // and difference: 'r' a refusal is still taken for the right answer
    // (the tangent and coincidence cases that the face intersection does
    // not yet build), '-' the answer must be right. Null: all '-'.
    const char* known;
    // The volumes hold for offsets d >= 0 only.
    bool nonnegative = false;
    // A chain: the operations made on the first solid, each taking the
    // last result, before the operation judged takes the last result with
    // the second solid; each judged as that one is. Empty: none.
    std::function<void(double, std::vector<ChainStep>*)> chain = {};
};

// Where a family's solids are placed: scaled by scale about the origin,
// then (turned) by a fixed rotation about a slanted axis and a fixed move.
// Offsets are lengths where the solids are placed: a family at scale s and
// offset d is built at d / s.
struct Placing {
    double scale;
    bool turned;
};
extern const Placing kAsBuilt;  // scale 1, not turned
extern const Placing kTurned;   // scale 1, turned and moved

// The 4 x 4 row-major matrix of a placing.
void PlacingMatrix(const Placing& at, double M[16]);
// The 4 x 4 row-major matrix turning by angle about the axis (any length)
// through C.
void TurnMatrix(const double* axis, double angle, const double* C, double M[16]);

std::string OpName(int op);
std::string PlacingName(const Placing& at);

// Whether the answer of one operation (its result and the result's volume
// and check) is w's answer for op, its volume within tol.
bool Matches(const Want& w, int op, void* r, double v, int check, double tol);

// What one operation answered: the right solid; a refusal where no single
// closed shell is the answer (or, closer than the model tolerance to the
// exact contact, where the exact position has none); a wrong solid (a
// volume off, a result where none is the answer, a part where no cavity is,
// or a result that fails the kernel's check or is not closed), told apart
// from a volume off by more than 1e-6 of it but by no more than the
// kernel's distance tolerance (1e-6, to which faces and edges are placed)
// times the result's area; a refusal where one shell is the answer, with
// the result failing the check inside the operation (-99) or for another
// reason; or operands not built.
enum Verdict {
    kRightSolid,
    kRightRefusal,
    kInaccurate,
    kWrongSolid,
    kRefused,
    kFailedCheck,
    kNotBuilt
};

struct Outcome {
    int verdict;    // a Verdict
    int code;       // the operation's code
    bool part;      // the result is a part (a solid with a cavity)
    double volume;  // the result's volume, kNone without one
    double want;    // the volume wanted, kNone where no solid is the answer
    int check;      // nk_check of the result, -1 without one
    bool closed;    // every edge of every piece of the result used by two faces
    int step = 0;   // a chain's step (1, 2, ...) whose result is judged here; 0: the last operation
    double seconds = 0;  // the processor time of the longest operation (a chain's included)
};

// Operation op (0 union, 1 intersection, 2 difference) of the boolean
// commands on f's solids built at offset e, scaled by s and placed by M
// (null: as built; s is then 1), judged by means that share nothing with
// the operation: the volume measured by the mass integration against w's
// (within 1e-6 of it; closer than the model tolerance, w's or exact's, f
// at e = 0, within the tolerance times the contact area), the kernel's
// check and whether every edge of the result has its twin on a face of the
// same shell. w and exact are f's volumes at e and at 0, unscaled.
// With own, each solid is first turned by its own turn about its frame as
// built (before M).
Outcome RunCase(const Family& f, const Want& w, const Want& exact, double e, int op, double s,
                const double* M, const OwnTurns* own = nullptr);

// Whether every edge of every shell of ob (a shell or a part) is used by
// two faces of that shell: each trimmed edge has a twin on a face of the
// same shell whose twin it is, or is a pole (no curve of its own and none
// to share).
bool Closed(void* ob);

// The family at the offsets kOffsets[k0 .. k1 - 1], or at the offsets of
// the given indices, placed as at. GoogleTest failures name the family,
// the placing, the offset and the operation.
void RunFamily(const Family& f, int k0 = 0, int k1 = 9, const Placing& at = kAsBuilt);
void RunFamily(const Family& f, const std::vector<int>& ks, const Placing& at);
// The same through operation op alone (0 union, 1 intersection, 2
// difference): a family whose operations are long runs as a test each.
void RunFamilyOp(const Family& f, const std::vector<int>& ks, int op, const Placing& at);

}  // namespace booltable
