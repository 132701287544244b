// nk_face_pt.h: where a parameter point lies against a face's loops (ray
// parity, signed distance to the nearest trimmed edge), a point safely
// inside a face, and the face or face point nearest a 3-D point.
#pragma once

struct NK_SURFACE;
struct NK_TEDGE;
struct NK_BOUNDARY;
struct NK_FACE;
struct NK_SHELL;

// Ray parity of (u, v) against one loop from te0 (outer 1, hole 0): 1 the
// loop admits the point (inside an outer loop, outside a hole), 0 not; -1
// on the loop (*on_bnd set); -2 a spline test failed.
int nk_q_uv_in_bnd(double u, double v, NK_TEDGE* te0, int outer, int* on_bnd);
// The same against a ring of loops, the outer one first (NULL ring: 1).
int nk_q_uv_in_bnds(double u, double v, NK_BOUNDARY* bnd0, int* on_bnd);
// The same against a face's loops; -1 for a NULL face.
int nk_q_uv_in_face(NK_FACE* face, double u, double v, int* on_bnd);
// Work record of the signed distance of a face point from one trimmed
// edge: te, uv and tol are the caller's; the rest is filled by
// nk_te_near_sdist.
struct NK_TE_SDIST {
    NK_TEDGE* te;
    double uv[2];     // the face point (replaced by the pedge point at tp)
    double tol;
    NK_FACE* face;    // the owner of te's loop, and its surface
    NK_SURFACE* srf;
    double P[3];      // S(uv) of the face point
    double t, tp;     // nearest edge point's parameter, and on the pedge
    double E[3];      // nearest edge point
    double T[3];      // unit tangent there in loop direction
    int found;        // 1 when E, T and sdist are valid
    double sdist;     // positive on the face side
    int end;          // 0, or -1 / +1 at the loop-wise start / end of te
};
// Fills the record; *code 0, 1 tolerance class outside 1 .. 6, 2 the
// point-on-curve search stopped, 3 a null tangent, 4 an evaluation failed.
void nk_te_near_sdist(NK_TE_SDIST* rec, int* code);
// Signed-distance classification of the face point uv within tol: *status 2
// inside beyond tol (sdist 1.0), 1 / -1 on the boundary on the face / outer
// side (sdist the distance), -2 outside beyond tol (-1.0), 3 / -3 no edge
// near and inside / outside by ray parity (1.0 / -1.0), 4 no edge near and
// the ray test failed (0.0), -4 uv does not evaluate (nothing else set).
// E, te, t, tp: the nearest edge point; *degen 0, 1 ray test failed, 2 an
// edge examination failed, 3 the ray test found the point on a loop.
void nk_face_pt_on_bnd(NK_FACE* face, const double* uv, double tol, int* status, double* E,
                       NK_TEDGE** te, double* t, double* tp, double* sdist, int* degen);
// The i-th value of the dyadic sequence 1/2, 1/4, 3/4, 1/8, ... (i >= 2).
double nk_dyadic_frac(int i);
// A parameter point safely inside a face (on the longest inside interval of
// a trial iso-line, of squared length at least min_len2): 1 found, else 0;
// *degen 1 when a crossing search failed.
int nk_face_inner_uv(NK_FACE* face, double* u, double* v, double min_len2, int* degen);
// The parameter point uv of the face point nearest P: the global inversion
// on its surface, kept when it lies inside the face's loops: 1 found, else 0.
int nk_face_near_uv(NK_FACE* face, const double* P, double* uv);
// Whether the 3-D point P lies within d of an edge of the face's loops;
// with seams 0 the face's seams (edges whose twin bounds the same face,
// with the face on both sides) are passed over.
bool nk_face_pt_near_edge(NK_FACE* face, const double* P, double d, int seams);
// The face of a shell nearest P (starting from *face when it is one of the
// shell's): *face, its parameter point uv, the surface point Q and the
// distance; 1 found, 0 none.
int nk_sh_near_face(NK_SHELL* sh, const double* P, NK_FACE** face, double* uv, double* Q,
                    double* dist);
