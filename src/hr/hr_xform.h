// hr_xform.h: 4 x 4 projective transforms, their construction and their
// application to points, curves, surfaces and primitive records.
// Part of the toolkit's interface; src/hr/hr.h includes it with the others.
#pragma once
#include "src/hr/hr_nurb.h"

// ===== 4 x 4 transforms ======================================================

// A projective transform: 16 doubles, row-major, M[r][c] at 4 r + c, applied
// to column vectors: (x', y', z', w') = M (x, y, z, 1), then divided by w'.
// HR_MultiplyXform(A, B, AB) gives A B, so B acts first. Caller-owned;
// every constructor sets the identity first (after its null check).
typedef double HR_Xform[16];

// The primitive records all begin with their placement, an HR_Xform; the
// transforms below touch nothing else of them.
struct HR_Block;
struct HR_Wedge;
struct HR_Sphere;
struct HR_Torus;
struct HR_Frustrum;
struct HR_Slab;

// 1 when the diagonal is exactly 1 and the rest exactly 0.
int HR_IsIdentityXform(const HR_Xform xform);
// 1 when all 16 entries are zero (of either sign).
int HR_IsZeroXform(const HR_Xform xform);
void HR_SetIdentityXform(HR_Xform xform);
// AB = A B; AB may be A or B.
void HR_MultiplyXform(const HR_Xform A, const HR_Xform B, HR_Xform AB);
// 0, or -1 ("HR_InvertXform: singular matrix", Minv untouched); Minv may be M.
int HR_InvertXform(const HR_Xform M, HR_Xform Minv);
// Inverse of a row-major 3 x 3 matrix (Minv may be M): 0 or -1.
int HR_Invert3x3(const double* M, double* Minv);

// Constructors: 0, HR_ILLEGAL_INPUT, or -1 as noted. Null centers are the
// origin; axes are used as given (pass unit vectors).
int HR_GetTranslationXform(const double* Delta, HR_Xform xform);
int HR_GetScaleXform(double scale, const double* center, HR_Xform xform);
// Scale by s_k along axis k (null: the coordinate axes) about center.
int HR_GetAxisScaleXform(double s0, const double* axis0, double s1, const double* axis1,
                         double s2, const double* axis2, const double* center, HR_Xform xform);
// Right-handed rotation by the angle with sine s and cosine c about the
// axis (null: z) through center.
int HR_GetRotationXform(const double* axis, const double* center, double s, double c,
                        HR_Xform xform);
// Rotation about the origin turning unit UnitV0 into UnitV1 (the identity
// for parallel or opposite vectors).
int HR_GetVectorRotationXform(const double* UnitV0, const double* UnitV1, HR_Xform xform);
// Translation, uniform scale and rotation taking segment A0 A1 onto B0 B1;
// -1 when only one segment is shorter than tolerance.
int HR_GetAlignXform(const double* A0, const double* A1, const double* B0, const double* B1,
                     double tolerance, HR_Xform xform);
// Orthogonal projection onto the plane through P with unit normal N
// (null: the origin and z).
int HR_GetPlaneProjectionXform(const double* P, const double* N, HR_Xform xform);
// Projection along Vector (null: z) onto E[0]x + E[1]y + E[2]z + E[3] = 0;
// -1 when Vector is zero or parallel to the plane.
int HR_GetSkewProjectionXform(const double* PlaneEqn, const double* Vector, HR_Xform xform);

// Application. Outputs may be the inputs.
// 3-D point with the homogeneous divide; -1 (undivided result) for w' = 0.
int HR_Xform3DPoint(const HR_Xform xform, const double* pPoint0, double* pPoint1);
// pPoint1 = M pPoint0 (4 doubles each), no divide.
int HR_Xform4DPoint(const HR_Xform xform, const double* pPoint0, double* pPoint1);
// Upper-left 3 x 3 times the vector; -1 (result written) when row 3 would
// give the vector a weight.
int HR_Xform3DVector(const HR_Xform xform, const double* pVector0, double* pVector1);
// count points of dim 1 .. 3 (+ weight), read stride0 and written stride1
// doubles apart; rational results stay homogeneous. -1 at a zero weight
// (earlier points done, the rest untouched).
int HR_XformPoints(const HR_Xform xform, int dim, int is_rat, int count, int stride0,
                   const double* pPoint0, int stride1, double* pPoint1);
// Moves count packed points by Delta (rational ones by Delta x weight).
int HR_TranslatePoints(const double* Delta, int dim, int is_rat, int count, double* Points);
// Vertices in place: 0, or 1 for a zero transform (nothing changed).
int HR_XformNurb(const HR_Xform xform, HR_Nurb* pNurb);
int HR_XformNurbSrf(const HR_Xform xform, HR_NurbSrf* pNurbSrf);
// placement = xform x placement: 0, or 1 for a zero transform.
int HR_XformBlock(const HR_Xform xform, HR_Block* pBlock);
int HR_XformWedge(const HR_Xform xform, HR_Wedge* pWedge);
int HR_XformSphere(const HR_Xform xform, HR_Sphere* pSphere);
int HR_XformTorus(const HR_Xform xform, HR_Torus* pTorus);
int HR_XformFrustrum(const HR_Xform xform, HR_Frustrum* pFrustrum);
int HR_XformSlab(const HR_Xform xform, HR_Slab* pSlab);
