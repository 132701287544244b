// HR_NK_int.h: private to the bridge's sources (src/nk/HR_NK*.cpp). What
// more than one of them uses: the argument-check report, the freeing of
// toolkit records, the splines of a curve's ring, and the IGES import's
// context with the steps its curve, surface and face conversions share.
#pragma once
#include <algorithm>
#include <vector>

#include "kernel/nk.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"

// ---- HR_NK.cpp ----------------------------------------------------------------

// The source named in the bridge's reports; the line numbers given with it
// are fixed ones, whichever file the check is in.
extern const char* const hr_nk_source;
// Reports text (an "ILLEGAL INPUT: " condition) at the line through the
// toolkit's error hook; returns HR_ILLEGAL_INPUT.
int illegal(int line, const char* text);

// ---- HR_NK_igesw.cpp ------------------------------------------------------------

// The splines of a curve's ring in order, empty when the ring does not
// hold exactly nbs splines.
std::vector<NK_SPLINE*> ring_splines(const NK_CURVE* crv);
// Frees the record's arrays and clears the record.
void free_nurb(HR_Nurb* c);

// ---- HR_NK_prim.cpp -------------------------------------------------------------

// Free the record's arrays and null their pointers (the sizes stay).
void free_nurb_arrays(HR_Nurb* n);
void free_nurbsrf_arrays(HR_NurbSrf* s);

// ---- HR_NK_igesr.cpp: the IGES import's context and shared steps ------------------

// A file can nest structures and name an entry from inside itself; the
// converter follows at most this many levels and never an entry that is
// already being converted.
const int kMaxIGESDepth = 64;

struct IGESImport {
    HR_IGESRFile* f;
    void* user;
    HR_IGESImportFunction fn;
    std::vector<int> chain;  // DE numbers being converted, outermost first
};

// Enters an entry for the life of the guard; ok false for a repeated entry
// or one level too deep.
struct ChainGuard {
    IGESImport& c;
    bool ok;
    ChainGuard(IGESImport& imp, const HR_IGESDirEntry* pDE) : c(imp)
    {
        const int de = pDE->sequence_number;
        ok = (int)c.chain.size() < kMaxIGESDepth &&
             std::find(c.chain.begin(), c.chain.end(), de) == c.chain.end();
        if (ok)
            c.chain.push_back(de);
    }
    ~ChainGuard()
    {
        if (ok)
            c.chain.pop_back();
    }
    ChainGuard(const ChainGuard&) = delete;
    ChainGuard& operator=(const ChainGuard&) = delete;
};

// The entity types the import converts: none below 100, of the 300s or 124
// (a transform matrix).
bool is_geometry_type(int type);
// out = parent x own, or own alone without a parent.
void chain_xform(const double* parent, const double* own, double* out);
// Moves the object by M unless M is the identity or all zero.
void move_object(void* ob, const double* M);
// The entry and entity of a DE pointer from the file: 0, or a negative
// code (HR_UNEXPECTED_VALUE for a bad pointer or no entity).
int read_entry(HR_IGESRFile* f, int ptr, HR_IGESDirEntry** pDE, HR_IGESEntity** e);
// Frees a kernel object; accepts null.
void free_object(void* ob);
// The first and last knot of the spline.
void spline_domain(NK_SPLINE* bs, double* a, double* b);
// The object of a referenced entry converted without a matrix, the entry's
// type in *type when type is not null: 0 with *ob set, a negative code, or
// HR_NOT_SUPPORTED when the entry gives no object (*ob NULL).
int referenced_object(IGESImport& c, int ptr, void** ob, int* type);
// The curve-like object of a referenced entry, converted without a matrix:
// a spline, or a curve. Unhandled types give HR_NOT_SUPPORTED, other
// objects HR_UNEXPECTED_VALUE.
int referenced_curve(IGESImport& c, int ptr, void** ob);
// The same brought to dim (2 or 3) coordinates by curve_to_dim; a curve
// that cannot be is freed and refused (piece_refused).
int referenced_curve(IGESImport& c, int ptr, int dim, void** ob);
// Brings a spline or curve to dim (2 or 3) coordinates: a plane curve gets
// z = 0, a space curve loses z. 0, or -1 when it has another dimension (or
// is no curve); every spline of a curve is checked.
int curve_to_dim(void* ob, int dim);
// Reports a curve that cannot take the dimension dim of what it is part of;
// HR_UNEXPECTED_VALUE.
int piece_refused(int dim);
// A curve-like object as a curve (a spline becomes a one-spline curve).
NK_CURVE* as_curve(void* ob);
// Appends the curve-like piece to the composite (made from it when null),
// the piece first brought to the composite's dimension dim, joining the
// ends unless either is closed or the composite is already marked
// unconnected. 0; HR_UNEXPECTED_VALUE (the piece freed, reported) when the
// piece cannot take the dimension.
int append_piece(NK_CURVE** crv, void* piece, int dim);
// The form of a composite recomputed, an unconnected mark kept.
void finish_composite(NK_CURVE* crv);
// One geometric entity to a kernel object placed by M: 0 with an object, 1
// for a type not handled, or a negative code. ConvertIGESGeometry first
// enters the entry (HR_UNEXPECTED_VALUE for a repeated or too deep one).
int convert_geometry(IGESImport& c, const double* M, HR_IGESDirEntry* pDE, HR_IGESEntity* e,
                     void** ob);
int ConvertIGESGeometry(IGESImport& c, const double* M, HR_IGESDirEntry* pDE,
                        HR_IGESEntity* e, void** ob);
// Calls f(tedge) for every tedge of the face's loops.
template <class F>
void for_each_te(NK_FACE* face, F f)
{
    NK_BOUNDARY* b = face->bnd0;
    if (!b)
        return;
    do {
        NK_TEDGE* te = b->te0;
        if (te)
            do {
                f(te);
                te = te->next;
            } while (te && te != b->te0);
        b = b->next;
    } while (b && b != face->bnd0);
}
