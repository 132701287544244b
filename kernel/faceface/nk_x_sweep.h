// nk_x_sweep.h: private to kernel/faceface: the angular sweep shared by the
// closed-form intersections of a cone or cylinder with another analytic
// surface. One surface is swept by the angle theta about its axis; the pair
// supplies the point on the ruling at theta (per branch), the test on both
// patches and the fitter of a piece, and the sweep finds the sample angles,
// the pieces lying on both patches and the isolated touching points.
#pragma once
#include <vector>

struct NK_CURVE; struct NK_SPLINE; struct NK_SURFACE; struct NK_XSS_3D_HEADER;

// The state of one sweep call. Tables grow as needed, so no count of
// crossings or roots can overrun them.
struct NK_SWEEP {
    void* frm;  // the pair's frame, borrowed
    // The branch point at theta (sigma +1 or -1): 1 with P, 0 when none.
    int (*pt)(double theta, void* frm, int sigma, double* P);
    // 1 when P lies on both patches within tol; errors of the tests go to err.
    int (*on_both)(void* frm, const double* P, double tol, int* err);
    // The piece of branch sigma from th0 to th1 (already in the fitting
    // direction), NULL with err set on failure.
    NK_SPLINE* (*fit)(double th0, double th1, int sigma, void* frm, int* err);
    int nbranch;        // 1 (branch +1 only) or 2 (+1 and -1)
    int skip_plus;      // 1: branch +1 is not fitted (sphere-cone with the apex flag)
    int fit_fatal;      // 1: a fitter error ends the sweep; 0: the piece is skipped
    int apex_test;      // 1: a midpoint within 1e-7 of apex is refused
    double apex[3];
    double merge_tol, cls_tol, mid_tol, iso_tol;
    std::vector<double> ang;    // sample angles
    std::vector<int> idx[2];    // per branch (+1, -1): angles whose points lie on both
    std::vector<double> pts;    // recorded piece ends, then isolated points (3 each)
    int nend;                   // recorded piece end points
    double th0, th1;            // the current interval
};

// Step 5: angles wrapped into [0, 2 pi] (2 pi itself stays), sorted,
// merged within mtol and closed by the first angle plus 2 pi when the
// table does not already span a full turn. An empty table starts at 0.
void nk_sweep_norm(std::vector<double>& ang, double mtol);
// Knot-line crossings of two surfaces into pts (3 doubles each): the count.
int nk_sweep_crossings(NK_SURFACE* a, NK_SURFACE* b, std::vector<double>& pts, int* err);
// Steps 5 to 8: normalise the angles, classify, fit into crv, and append
// the isolated points to xss3d. Returns at once when err is set.
void nk_sweep_run(NK_SWEEP* sw, NK_CURVE* crv, NK_XSS_3D_HEADER* xss3d, int* err);
// Line cases: the crossing points pts (3 each, n of them) paired by their
// angles ang. mode 0: pairs in angle order, up to two lines, from 1 to 4
// points. mode 1 (through an apex): 2 or 4 points in pairs, 3 points with
// the one within 1e-6 of apex as the common end. mode 2: one line only.
// Degree-1 lines are added to crv.
void nk_sweep_lines(const double* pts, const double* ang, int n, int mode, const double* apex,
                    NK_CURVE* crv);
// The result curve of a sweep pair: to x_crvs when it holds a spline, else freed.
void nk_sweep_finish(NK_XSS_3D_HEADER* xss3d, NK_CURVE** crv);

// ---- cone or cylinder against a plane -------------------------------------------
// The frame of a plane sweep. Vectors d and a are in the plane frame (X, Y, n).
struct NK_PLN_SWEEP {
    NK_SURFACE* swept;  // the cone or cylinder, borrowed
    NK_SURFACE* pln;    // the plane, borrowed
    double k;           // cone: slope (r0 - r1) / length (< 0); cylinder: radius
    double n[3], X[3], Y[3];  // plane normal and in-plane axes
    double O[3];        // plane origin
    double d[3];        // cone apex (cylinder start centre) minus O
    double a[3];        // minus the cone's axis (the cylinder's axis), unit
    double XA[3], YA[3];  // frame about a
    double apex[3];     // cone apex in world coordinates
    int cone;           // 1 cone, 0 cylinder
};
// The frame of a plane sweep from the plane's description, the swept
// surface's origin (cone apex, cylinder start centre), the ruling axis and
// k: 1, or 0 for a zero axis.
struct NK_SRF_PLN;
int nk_pln_frame(NK_SURFACE* swept, NK_SURFACE* pln, const NK_SRF_PLN* ap, const double* org,
                 const double* axis, double k, NK_PLN_SWEEP* frm);
// The frames of the cylinder and the cone sweeps: 1, or 0 when a
// description is missing (or the cone has no apex).
int nk_cyl_pln_setup(NK_SURFACE* cyl, NK_SURFACE* pln, NK_PLN_SWEEP* frm);
int nk_cne_pln_setup(NK_SURFACE* cne, NK_SURFACE* pln, NK_PLN_SWEEP* frm);
// The section point p at theta and its derivative T, both in the plane
// frame: 1, or 0 when the ruling runs parallel to the plane (no point; never
// a division by zero).
int nk_cyl_pln_pt(double theta, const NK_PLN_SWEEP* f, double* p, double* T);
int nk_cne_pln_pt(double theta, const NK_PLN_SWEEP* f, double* p, double* T);
// The pair routine of a cone (cone 1) or cylinder against a plane patch.
int nk_pln_sweep_pair(NK_XSS_3D_HEADER* xss3d, int plane_first, int cone, int* err);

// ---- a cone's rulings against a sphere, cone or cylinder (nk_x_cne_sweep.cpp) ----
// Frame (X, Y, Z) at O fixed to the other surface; the swept cone's ruling
// at theta is d + u w(theta), w = zA + kA sin XA + kA cos YA (d, zA, XA, YA
// in frame coordinates); the other surface is q0 x^2 + q1 y^2 + q2 z^2 +
// 2 b.p + c0 = 0, so the ruling meets it where qa u^2 + 2 m u + qc = 0.
struct NK_SRF_CNE;
struct NK_CNE_SWEEP {
    NK_SURFACE* cne;    // the swept cone, borrowed
    NK_SURFACE* other;  // the sphere, cone or cylinder, borrowed
    int kind;           // the other surface's kind: 4 sphere, 3 cone, 2 cylinder
    double kA;          // the swept cone's slope (r0 - r1) / length, < 0
    double O[3], X[3], Y[3], Z[3];
    double d[3], zA[3], XA[3], YA[3];
    double q[3], b[3], qc;  // the quadric; qc its value at d
    double apex[3];         // the swept cone's apex, world
    double dbl_tol;         // D below it: the double root
    double tan_tol;         // the tangent's thresholds
    double ftol;            // fitting tolerance
    const NK_SWEEP* sw;     // the sweep whose current interval the tangent reads
};
// The frame of cone c with origin O and axis Z of the other surface (d,
// zA, XA, YA, kA, apex filled): 1, or 0 for a cone without apex or a zero
// axis.
int nk_cne_sweep_frame(const NK_SRF_CNE& c, const double* O, const double* Z, NK_CNE_SWEEP* f);
// The apex of a cone: 1, or 0 when its end radii are equal.
int nk_cne_apex(const NK_SRF_CNE& c, double* apex);
// Hooks the frame into the sweep: two branches, tolerances 1e-7, cubic
// fits within f->ftol whose failures end the sweep.
void nk_cne_sweep_init(NK_CNE_SWEEP* f, NK_SWEEP* sw);
// The discriminant at theta; the world point P (1, or 0 with P zeroed when
// the branch has no point) and the world unit tangent T (zero where it
// vanishes) of branch sigma at theta.
double nk_cne_sweep_disc(const NK_CNE_SWEEP* f, double theta);
int nk_cne_sweep_pt(double theta, const NK_CNE_SWEEP* f, int sigma, double* P);
int nk_cne_sweep_tan(double theta, const NK_CNE_SWEEP* f, int sigma, const NK_SWEEP* sw, double* T);
// Angles appended: where the two branches meet (D = 0), and where the
// ruling through an apex lying on the other surface meets it again at the
// apex (m = 0).
void nk_cne_sweep_branch(const NK_CNE_SWEEP* f, std::vector<double>& angles);
void nk_cne_sweep_apex_angles(const NK_CNE_SWEEP* f, std::vector<double>& angles);
// The angles of the rulings through the points (3 doubles each); a point
// within axis_tol of the cone's axis is skipped, or gives 0 when
// on_axis_zero.
void nk_cne_sweep_angles(const NK_CNE_SWEEP* f, const double* pts, int npts, double axis_tol,
                         int on_axis_zero, std::vector<double>& angles);
// Steps 5 to 9 of the sweep into a new result curve: 1, or 0 with err set
// (the partial curve freed).
int nk_cne_sweep_run(NK_XSS_3D_HEADER* xss3d, NK_SWEEP* sw, int* err);

// ---- nk_x_sph_cne.cpp: the sphere-cone sweep's branch routines -------------------
// One branch (sigma +1 or -1) of the sphere-cone sweep: the cone's frame
// with the sphere as the quadric; f.sw is the sweep holding the current
// interval that the tangent reads.
struct NK_SRF_SPH;
struct NK_SPH_CNE_SWEEP {
    NK_CNE_SWEEP f;
    int sigma;
};
// Both branch records and the sweep's callbacks (sw->frm is plus's frame):
// 1, or 0 for a zero radius or a cone without apex.
int nk_sph_cne_frames(NK_SURFACE* sph, NK_SURFACE* cne, const NK_SRF_SPH& sp, const NK_SRF_CNE& c,
                      NK_SWEEP* sw, NK_SPH_CNE_SWEEP* plus, NK_SPH_CNE_SWEEP* minus);
// The frames, then the sample angles of the knot-line crossings, the apex
// angles (a patch reaching its apex on the sphere) and the branch points.
int nk_sph_cne_setup(NK_SURFACE* sph, NK_SURFACE* cne, const NK_SRF_SPH& sp, const NK_SRF_CNE& c,
                     NK_SWEEP* sw, NK_SPH_CNE_SWEEP* plus, NK_SPH_CNE_SWEEP* minus, int* err);
// The point (1, 0 when D < -1e-8) and the unit tangent of branch sigma.
int nk_sph_cne_pt(double theta, const NK_SPH_CNE_SWEEP* frm, double* P, int sigma);
int nk_sph_cne_tan(double theta, const NK_SPH_CNE_SWEEP* frm, double* T, int sigma);
// Curve callback on the record's own branch (P, T may be NULL): 0.
int nk_sph_cne_eval(double theta, void* frm, double* P, double* T);
double nk_sph_cne_disc(const NK_SPH_CNE_SWEEP* frm, double theta);
// Appends the angles where the branches meet (D = 0).
void nk_sph_cne_branch(const NK_SPH_CNE_SWEEP* frm, std::vector<double>& angles);
// The angles of the rulings through the points (points on the axis skipped).
void nk_sph_cne_angles(const NK_SPH_CNE_SWEEP* frm, const double* pts, int npts,
                       std::vector<double>& angles);
void nk_sph_cne_set_ival(NK_SWEEP* sw, double theta0, double theta1);
// 1 when branch sigma's middle point exists, is off the apex and lies on both patches.
int nk_sph_cne_mid_ok(const NK_SPH_CNE_SWEEP* frm, double theta0, double theta1, int sigma,
                      int* err);
