// HR_NK_igesw: kernel objects to IGES entities. Every kernel class becomes
// the IGES entities that represent it (126 splines, 102 composites, 128
// surfaces, 143/144 faces with their 141 or 142 boundaries, 184 shells);
// the structural entities' parameter data are put here value by value, the
// spline entities by the writer. A child counts as written only when the
// writer gave it an odd positive DE number.
#include "src/nk/HR_NK_int.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// IGES gives each directory entry two lines, so an entry's number is odd. The test for rc > 0 is
// still needed because a negative code can have its low bit set: 7 passes, while 0, 8 and -3 do
// not.
bool is_de(int rc)
{
    return rc > 0 && (rc & 1);
}

void set_status_field(HR_IGESDirEntry* de, int shift, int value)
{
    // The status holds one digit per four bits, and the other digits must survive. With status
    // 0x0500, shift 4 and value 1, the result is 0x0510, so the use stays 5 while the subordinate
    // switch becomes 1.
    de->status = (de->status & ~(15 << shift)) | ((value & 15) << shift);
}
void set_subordinate(HR_IGESDirEntry* de, int v) { set_status_field(de, 4, v); }
void set_use(HR_IGESDirEntry* de, int v) { set_status_field(de, 8, v); }
void clear_hierarchy(HR_IGESDirEntry* de) { set_status_field(de, 12, 0); }

void default_label(HR_IGESDirEntry* de, const char* label)
{
    // A label that is already set wins. This lets an outer writer name the entry before handing it
    // to an inner writer that has a default of its own.
    if (!de->label[0])
        std::snprintf(de->label, sizeof de->label, "%.8s", label);
}

// A child's entry: label, subscript, subordinate switch.
HR_IGESDirEntry child_de(const char* label, int subscript, int subordinate)
{
    HR_IGESDirEntry de = {};
    std::snprintf(de.label, sizeof de.label, "%.8s", label);
    de.subscript = subscript;
    set_subordinate(&de, subordinate);
    return de;
}

// Puts the values as one entity's parameter data: comma separated, ended
// by the record delimiter. 0 or the writer's code.
int put_params(const std::vector<int>& values, HR_IGESWFile* f)
{
    int rc = 0;
    // The loop ends at the first negative code, which is then returned. An empty list puts nothing
    // and gives 0.
    for (size_t i = 0; rc >= 0 && i < values.size(); i++) {
        rc = HR_IGESW_PutInt(values[i], f);
        // The last value gets the record delimiter instead of the parameter delimiter. With comma
        // and semicolon, {102, 2, 5, 7} comes out as 102,2,5,7; in the file.
        if (rc >= 0)
            rc = HR_IGESW_PutChar(i + 1 < values.size() ? f->parameter_delimiter
                                                        : f->record_delimiter,
                                  f);
    }
    return rc;
}

// Writes the parameter data and the entry; a failed parameter write gives
// a null entity and the writer's code.
int close_entity(const std::vector<int>& values, HR_IGESDirEntry* de, HR_IGESWFile* f)
{
    const int rc = put_params(values, f);
    if (rc < 0) {
        // Type 0 is the IGES null entity. The result of writing it is dropped, so the caller
        // receives the code of the parameter write that failed.
        de->type = 0;
        HR_IGESW_WriteDE(de, f);
        return rc;
    }
    return HR_IGESW_WriteDE(de, f);
}

// The directory entry of a trimming boundary (141) or curve on a
// parametric surface (142): physically dependent, no hierarchy.
void trim_entry(HR_IGESDirEntry* pDE, int type)
{
    pDE->type = type;
    pDE->structure = 0;
    pDE->form = 0;
    clear_hierarchy(pDE);
    set_subordinate(pDE, 1);
    default_label(pDE, "TrimBnd");
}

}  // namespace

// The splines of a curve's ring in order, empty when the ring does not
// hold exactly nbs splines.
std::vector<NK_SPLINE*> ring_splines(const NK_CURVE* crv)
{
    std::vector<NK_SPLINE*> out;
    if (!crv || crv->nbs <= 0 || !crv->bs0)
        return out;
    NK_SPLINE* bs = crv->bs0;
    for (int i = 0; i < crv->nbs; i++) {
        // Meeting the first spline again too early means the ring is shorter than nbs. With nbs 3
        // and two splines in the ring, i = 2 is back at bs0 and the result is empty.
        if (!bs || (i > 0 && bs == crv->bs0))
            return {};
        out.push_back(bs);
        bs = bs->next;
    }
    // This catches the opposite case: with nbs 3 and four splines in the ring, bs now stands on
    // the fourth instead of bs0.
    if (bs != crv->bs0)
        return {};
    return out;
}

void free_nurb(HR_Nurb* c)
{
    free_nurb_arrays(c);
    *c = HR_Nurb{};
}

namespace {

// The records of a ring from first along next (at most a million: a broken
// ring ends the walk).
template <class R>
std::vector<R*> ring_vec(R* first)
{
    std::vector<R*> out;
    // Unlike ring_splines, this walk has no count to check against. A null link ends it and the
    // records gathered so far are returned, and a null first gives an empty vector. The vector
    // holds the ring's own pointers, not copies.
    for (R* r = first; r && out.size() < 1000000;) {
        out.push_back(r);
        r = r->next;
        if (r == first)
            break;
    }
    return out;
}

std::vector<NK_TEDGE*> ring_tedges(const NK_BOUNDARY* bnd)
{
    return ring_vec(bnd ? bnd->te0 : nullptr);
}

std::vector<NK_BOUNDARY*> ring_boundaries(const NK_FACE* face)
{
    return ring_vec(face ? face->bnd0 : nullptr);
}

std::vector<NK_FACE*> ring_faces(const NK_SHELL* sh)
{
    return ring_vec(sh ? sh->face0 : nullptr);
}

void free_nurb_srf(HR_NurbSrf* s)
{
    free_nurbsrf_arrays(s);
    *s = HR_NurbSrf{};
}

}  // namespace

// Writes one spline as a 126 entity by converting it to an HR_Nurb, measuring its properties
// within the file's tolerance and passing both to the writer. The return value is the writer's, so
// callers test it with is_de before using it as a pointer.
int HR_WriteNK_SPLINEToIGES(NK_SPLINE* bs, int reverse, int swap, HR_IGESDirEntry* pDE,
                            HR_IGESWFile* pIGESfile)
{
    if (!bs || bs->dim < 2 || bs->dim > 3)
        return illegal(1971, "ILLEGAL INPUT: !bs || bs->dim < 2 || bs->dim > 3");
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    pDE->type = 126;
    pDE->structure = 0;
    clear_hierarchy(pDE);
    default_label(pDE, "BSpline");
    if (pDE->form < 0 || pDE->form > 5)
        pDE->form = 0;
    // A form of 1 to 5 set by the caller is kept; the kernel's curve type counts only when the
    // form is 0. The two numberings differ, for example ctype 2 is form 4, so the value can't be
    // copied across. Other types leave form 0.
    if (pDE->form == 0) {
        switch (bs->ctype) {
        case 1: pDE->form = 1; break;  // line
        case 3: pDE->form = 2; break;  // circle
        case 4: pDE->form = 3; break;  // ellipse
        case 2: pDE->form = 4; break;  // parabola
        case 5: pDE->form = 5; break;  // hyperbola
        default: break;
        }
    }
    HR_Nurb nurb = {};
    int rc = HR_ConvertNK_SPLINEToNurb(bs, &nurb);
    if (rc < 0)
        return rc;
    double tol = 0.0, maxc = 0.0, normal[3] = {0, 0, 0};
    int planar = 0, closed = 0, periodic = 0;
    HR_IGESW_GetTolerance(pIGESfile, &tol);
    // The largest coordinate is asked for only when the use is 0. Parameter curves carry use 5, so
    // maxc stays 0 for them and their u and v values are not passed on as a coordinate size.
    HR_IGESW_GetCurveProperties(&nurb, tol, nullptr, &planar, &closed, &periodic,
                                HR_IGESEntityUse(pDE) == 0 ? &maxc : nullptr, normal);
    rc = HR_IGESW_WriteCurve(&nurb, reverse, swap, planar, closed, periodic, maxc, normal, pDE,
                             pIGESfile);
    // The converted arrays belong to this function and are released whether or not the write
    // succeeded; rc already holds the result.
    free_nurb(&nurb);
    return rc;
}

int HR_WriteNK_CURVEToIGES(NK_CURVE* crv, int reverse, int swap, HR_IGESDirEntry* pDE,
                           HR_IGESWFile* pIGESfile)
{
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    // A null curve or a ring that disagrees with its count is not an error here: nothing is
    // written and the result is 0.
    std::vector<NK_SPLINE*> bs = ring_splines(crv);
    if (bs.empty())
        return 0;
    pDE->type = 102;
    pDE->structure = 0;
    pDE->form = 0;
    default_label(pDE, "Curve");
    // A single spline needs no composite. The spline writer replaces type 102 with 126 in the same
    // entry, but the label "Curve" set above stays.
    if (bs.size() == 1)
        return HR_WriteNK_SPLINEToIGES(bs[0], reverse, swap, pDE, pIGESfile);
    // Reversing a chain takes two steps: the order is turned here and each spline is reversed when
    // written. A to B, B to C thus becomes C to B, B to A.
    if (reverse)
        std::reverse(bs.begin(), bs.end());
    // A negative form marks pieces that do not join up. They are written as separate entities
    // without a 102 around them.
    const bool connected = crv->form >= 0;
    std::vector<int> values = {102, (int)bs.size()};
    for (size_t i = 0; i < bs.size(); i++) {
        HR_IGESDirEntry member = {};
        if (connected) {
            member = child_de("Curve_BS", (int)i + 1, 1);
            set_use(&member, HR_IGESEntityUse(pDE) == 5 ? 5 : 0);
        } else {
            // Independent pieces keep the curve's level and colour.
            member.level = pDE->level;
            member.colour = pDE->colour;
        }
        const int rc = HR_WriteNK_SPLINEToIGES(bs[i], reverse, swap, &member, pIGESfile);
        if (rc < 0)
            return rc;
        if (!is_de(rc))
            return 0;
        values.push_back(rc);
    }
    // The pieces are in the file, but no single entity stands for them, so the result is 0 and a
    // caller can't use this curve as a child.
    if (!connected)
        return 0;
    return close_entity(values, pDE, pIGESfile);
}

int HR_WriteNK_SURFACEToIGES(NK_SURFACE* srf, const int* reverse, int transpose,
                             HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile)
{
    if (!srf || srf->dim != 3)
        return illegal(2027, "ILLEGAL INPUT: !srf || srf->dim != 3");
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    pDE->type = 128;
    pDE->structure = 0;
    clear_hierarchy(pDE);
    default_label(pDE, "BS_Surf");
    if (pDE->form < 0 || pDE->form > 9)
        pDE->form = 0;
    // Surface types 1 to 9 are used as the 128 form unchanged, unlike curve types, which need a
    // mapping. A form already set by the caller takes precedence.
    if (pDE->form == 0 && srf->stype >= 1 && srf->stype <= 9)
        pDE->form = srf->stype;
    // Form 1 means closed only, form 2 means closed and periodic, and 0 or less means neither,
    // separately in u and v.
    const int closed[2] = {srf->formu > 0, srf->formv > 0};
    const int periodic[2] = {srf->formu == 2, srf->formv == 2};
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0}, maxc = 0.0;
    // A failed box query does not stop the export; maxc then stays 0 and the surface is still
    // written.
    if (nk_ob_box_pts(srf, min, max) >= 0)
        for (int i = 0; i < 3; i++)
            maxc = std::max(maxc, std::max(min[i], max[i]));
    HR_NurbSrf ts = {};
    int rc = HR_ConvertNK_SURFACEToNurbSrf(srf, &ts);
    if (rc < 0)
        return rc;
    const int none[2] = {0, 0};
    rc = HR_IGESW_WriteSurface(&ts, reverse ? reverse : none, transpose, closed, periodic, maxc,
                               pDE, pIGESfile);
    free_nurb_srf(&ts);
    return rc;
}

// Tells whether the trimming adds nothing to the surface's own domain: one loop of four straight
// parameter lines with their end points at the domain's corners. HR_WriteNK_FACEToIGES then writes
// the bare surface. Missing data gives 0, so in doubt the face counts as trimmed.
int IsUntrimmedNK_FACE(NK_FACE* face)
{
    if (!face || !face->srf || !face->bnd0 || face->bnd0->next != face->bnd0)
        return 0;
    const std::vector<NK_TEDGE*> te = ring_tedges(face->bnd0);
    if (te.size() != 4)
        return 0;
    double dom[4];
    nk_srf_domain(face->srf, dom, dom + 2);
    for (NK_TEDGE* t : te) {
        const NK_CURVE* pc = t->pedge;
        if (!pc || pc->nbs != 1 || !pc->bs0)
            return 0;
        const NK_SPLINE* bs = pc->bs0;
        // The spline must be non-rational because the Pw values are compared directly below,
        // without dividing by a weight.
        if (bs->m != 1 || bs->n != 1 || bs->rat != 0 || bs->dim < 2 || !bs->node0 ||
            !bs->node0->next)
            return 0;
        for (const NK_NODE* nd : {bs->node0, bs->node0->next}) {
            for (int c = 0; c < 2; c++) {
                const double a = dom[2 * c], b = dom[2 * c + 1];
                // The tolerance scales with the domain's width: for 0 to 100 it is about 1.5e-6. A
                // coordinate of 50 rejects the face, while 0 or 99.9999999 counts as being on the
                // border.
                const double eps = 1.490116119385e-8 * (b - a);
                const double x = nd->Pw[c];
                if (x > a + eps && x < b - eps)
                    return 0;
            }
        }
    }
    return 1;
}

int HR_WriteNK_BOUNDARYToIGES(int type, NK_BOUNDARY* bnd, int flipped, int srfDE,
                              HR_IGESDirEntry* pDE, HR_IGESWFile* pIGESfile)
{
    if (type == 142)
        return HR_WriteNKTrimCurveToIGES(bnd, flipped, srfDE, pDE, pIGESfile);
    if (!bnd || !pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    // The boundary points at its surface by DE number, so the surface has to be written first.
    if (!is_de(srfDE))
        return 0;
    trim_entry(pDE, 141);
    std::vector<NK_TEDGE*> te = ring_tedges(bnd);
    int with_edge = 0;
    // This pass runs before anything is written. A missing parameter curve ends the work with no
    // stray children in the file, and the count is needed ahead of the curves in the parameter
    // data.
    for (NK_TEDGE* t : te) {
        if (!t->pedge)
            return 0;
        if (nk_te_edge(t))
            ++with_edge;
    }
    if (!with_edge)
        return 0;
    if (flipped)
        std::reverse(te.begin(), te.end());
    // In the 141 entity, 1 says that both model and parameter curves are given, and 3 that neither
    // is preferred. The surface and the number of model curves follow.
    std::vector<int> values = {141, 1, 3, srfDE, with_edge};
    int n = 0;
    for (NK_TEDGE* t : te) {
        NK_CURVE* edge = nk_te_edge(t);
        if (!edge)
            continue;
        ++n;
        HR_IGESDirEntry de3 = child_de("Bnd3dCrv", n, 1);
        // The edge is reversed when exactly one of revedge and flipped holds. If both hold they
        // cancel out, and the edge is written as stored.
        const int rc3 = HR_WriteNK_CURVEToIGES(edge, (t->revedge != 0) != (flipped != 0), 0,
                                               &de3, pIGESfile);
        if (!is_de(rc3))
            return rc3 < 0 ? rc3 : 0;
        HR_IGESDirEntry de2 = child_de("Bnd2dCrv", n, 1);
        set_use(&de2, 5);
        // A flipped face has its surface written with u and v exchanged, so its parameter curves
        // are swapped too. The swap alone turns the loop's sense: (0,0), (1,0), (1,1) runs
        // counterclockwise but becomes (0,0), (0,1), (1,1), clockwise. Reversing the curves
        // restores it.
        const int rc2 = HR_WriteNK_CURVEToIGES(t->pedge, flipped, flipped, &de2, pIGESfile);
        if (!is_de(rc2))
            return rc2 < 0 ? rc2 : 0;
        // Each edge adds four values: the model curve, sense 1, a count of one parameter curve,
        // and that curve. Sense is 1 throughout because the curve was already written in the
        // loop's direction. Two edges give 5 + 8 = 13 values.
        values.insert(values.end(), {rc3, 1, 1, rc2});
    }
    return close_entity(values, pDE, pIGESfile);
}

// The splines of the loop's curves as 126 members of one 102: the
// parameter curves (use 5) or the 3-D edges. Returns the 102's DE number,
// 0 when there was nothing to write, or a negative code.
static int write_loop_composite(const std::vector<NK_TEDGE*>& te, bool flipped, bool space,
                                HR_IGESWFile* f)
{
    // The second value is a placeholder for the member count, which is known only after all
    // splines are written.
    std::vector<int> values = {102, 0};
    int k = 0;
    for (NK_TEDGE* t : te) {
        NK_CURVE* crv = space ? nk_te_edge(t) : t->pedge;
        if (!crv)
            continue;
        std::vector<NK_SPLINE*> bs = ring_splines(crv);
        // Both curve kinds follow the same direction rules as in the 141 boundary, so the two
        // composites run the same way round.
        const bool rev = space ? (t->revedge != 0) != flipped : flipped;
        if (rev)
            std::reverse(bs.begin(), bs.end());
        for (NK_SPLINE* b : bs) {
            HR_IGESDirEntry de = child_de(space ? "Bnd3dBs" : "Bnd2dBs", ++k, 1);
            if (!space)
                set_use(&de, 5);
            const int rc = HR_WriteNK_SPLINEToIGES(b, rev, !space && flipped, &de, f);
            if (!is_de(rc))
                return rc < 0 ? rc : 0;
            values.push_back(rc);
        }
    }
    // For the 3-D composite this is a normal outcome when no trimming edge has an edge curve;
    // HR_WriteNKTrimCurveToIGES then writes the 142 without it.
    if (k == 0)
        return 0;
    values[1] = k;
    HR_IGESDirEntry de = child_de(space ? "Bnd3dCrv" : "Bnd2dCrv", 0, 1);
    if (!space)
        set_use(&de, 5);
    de.type = 102;
    return close_entity(values, &de, f);
}

int HR_WriteNKTrimCurveToIGES(NK_BOUNDARY* bnd, int flipped, int srfDE, HR_IGESDirEntry* pDE,
                              HR_IGESWFile* pIGESfile)
{
    if (!bnd || !pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    if (!is_de(srfDE))
        return 0;
    trim_entry(pDE, 142);
    std::vector<NK_TEDGE*> te = ring_tedges(bnd);
    if (flipped)
        std::reverse(te.begin(), te.end());
    const int de2 = write_loop_composite(te, flipped != 0, false, pIGESfile);
    if (!is_de(de2))
        return de2 < 0 ? de2 : 0;
    const int de3 = write_loop_composite(te, flipped != 0, true, pIGESfile);
    if (de3 < 0)
        return de3;
    // The first 0 leaves open how the curve was created, and the final 1 prefers the parameter
    // curve, the one that must exist here. A missing 3-D composite is stored as a null pointer, 0.
    return close_entity({142, 0, srfDE, de2, is_de(de3) ? de3 : 0, 1}, pDE, pIGESfile);
}

int HR_WriteNK_FACEToIGES(int face_type, NK_FACE* face, HR_IGESDirEntry* pDE,
                          HR_IGESWFile* pIGESfile)
{
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    if (!face || !face->srf || !face->bnd0)
        return 0;
    const int type = face_type == 128 || face_type == 144 ? face_type : 143;
    pDE->type = type;
    pDE->structure = 0;
    pDE->form = 0;
    set_use(pDE, 0);
    clear_hierarchy(pDE);
    default_label(pDE, "Face");
    std::vector<NK_BOUNDARY*> loops;
    const std::vector<NK_BOUNDARY*> all = ring_boundaries(face);
    // Loops count only when the first has btype 0, and then only those of btype 1 join it. Types
    // 0, 1, 2, 1 keep the first, second and fourth. Otherwise the list stays empty and the face is
    // written as its bare surface.
    if (!all.empty() && all[0]->btype == 0)
        for (NK_BOUNDARY* b : all)
            if (b == all[0] || b->btype == 1)
                loops.push_back(b);
    const int flipped = face->flipnorm ? 1 : 0;
    const int none[2] = {0, 0};
    // The flipped normal is expressed by transposing the surface, since exchanging u and v turns
    // the normal round. The surface writer changes the entry's type to 128.
    if (type == 128 || loops.empty() || IsUntrimmedNK_FACE(face))
        return HR_WriteNK_SURFACEToIGES(face->srf, none, flipped, pDE, pIGESfile);
    HR_IGESDirEntry sde = child_de("FaceSrf", 0, 1);
    const int srfDE = HR_WriteNK_SURFACEToIGES(face->srf, none, flipped, &sde, pIGESfile);
    if (!is_de(srfDE))
        return srfDE < 0 ? srfDE : 0;
    std::vector<int> bnd;
    for (NK_BOUNDARY* b : loops) {
        HR_IGESDirEntry bde = child_de("FaceBnd", (int)bnd.size() + 1, 1);
        const int rc = HR_WriteNK_BOUNDARYToIGES(type == 144 ? 142 : 141, b, flipped, srfDE,
                                                 &bde, pIGESfile);
        if (rc < 0)
            return rc;
        // The outer loop comes first in the list, and stopping here ensures that a non-empty bnd
        // always starts with it. The 144 layout below relies on that.
        if (!is_de(rc))
            break;
        bnd.push_back(rc);
    }
    std::vector<int> values;
    if (type == 143) {
        values = {143, 1, srfDE, (int)bnd.size()};
    } else {
        // Without a written loop the face is its surface's whole domain.
        values = {144, srfDE, bnd.empty() ? 0 : 1, bnd.empty() ? 0 : (int)bnd.size() - 1};
        if (bnd.empty())
            values.push_back(0);
    }
    values.insert(values.end(), bnd.begin(), bnd.end());
    return close_entity(values, pDE, pIGESfile);
}

int HR_WriteNK_SHELLToIGES(int shell_type, int face_type, NK_SHELL* sh, HR_IGESDirEntry* pDE,
                           HR_IGESWFile* pIGESfile)
{
    if (!pDE || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    const std::vector<NK_FACE*> faces = ring_faces(sh);
    if (faces.empty())
        return 0;
    default_label(pDE, "Shell");
    // A shell with one face becomes that face, whatever the shell type, and keeps the label
    // "Shell".
    if (faces.size() == 1)
        return HR_WriteNK_FACEToIGES(face_type, faces[0], pDE, pIGESfile);
    const bool assembly = shell_type == 184;
    std::vector<int> written;
    for (size_t i = 0; i < faces.size(); i++) {
        // Faces of an assembly are dependent children. Without an assembly they stand alone and
        // therefore need the shell's level and colour themselves.
        HR_IGESDirEntry fde = child_de("ShFace", (int)i + 1, assembly ? 1 : 0);
        if (!assembly) {
            fde.level = pDE->level;
            fde.colour = pDE->colour;
        }
        const int rc = HR_WriteNK_FACEToIGES(face_type, faces[i], &fde, pIGESfile);
        if (rc < 0)
            return rc;
        // A face that wrote nothing is left out; the others still go.
        if (is_de(rc))
            written.push_back(rc);
    }
    // Without an assembly no entity represents the shell, so the result is 0 even though faces
    // were written.
    if (!assembly || written.empty())
        return 0;
    pDE->type = 184;
    pDE->structure = 0;
    pDE->form = 0;
    set_use(pDE, 2);
    clear_hierarchy(pDE);
    std::vector<int> values = {184, (int)written.size()};
    values.insert(values.end(), written.begin(), written.end());
    // A 184 lists its items and then one transformation matrix pointer for each, where 0 means
    // none. Faces 9 and 21 give 184, 2, 9, 21, 0, 0.
    values.insert(values.end(), written.size(), 0);
    return close_entity(values, pDE, pIGESfile);
}

int HR_WriteNKObjectToIGES(void* ob, const char* label, int subscript, int level, int colour,
                           HR_IGESWFile* pIGESfile)
{
    if (!ob || !pIGESfile)
        return HR_ILLEGAL_INPUT;
    HR_IGESDirEntry de = {};
    if (label && label[0])
        std::snprintf(de.label, sizeof de.label, "%.8s", label);
    de.subscript = subscript > 0 ? subscript : 0;
    de.level = level > 0 ? level : 0;
    // IGES colour numbers run from 0 to 8, and larger values fall back to 0. Negative values pass
    // because IGES uses them to point at a colour definition entity.
    de.colour = colour < 9 ? colour : 0;
    const int none[2] = {0, 0};
    switch (nk_ob_rec(ob)) {
    case NK_SPLINE_ID:
        return HR_WriteNK_SPLINEToIGES(static_cast<NK_SPLINE*>(ob), 0, 0, &de, pIGESfile);
    case NK_CURVE_ID:
        return HR_WriteNK_CURVEToIGES(static_cast<NK_CURVE*>(ob), 0, 0, &de, pIGESfile);
    case NK_SURFACE_ID:
        return HR_WriteNK_SURFACEToIGES(static_cast<NK_SURFACE*>(ob), none, 0, &de, pIGESfile);
    case NK_FACE_ID:
        return HR_WriteNK_FACEToIGES(pIGESfile->face_entity, static_cast<NK_FACE*>(ob), &de,
                                     pIGESfile);
    case NK_SHELL_ID:
        return HR_WriteNK_SHELLToIGES(pIGESfile->shell_entity, pIGESfile->face_entity,
                                      static_cast<NK_SHELL*>(ob), &de, pIGESfile);
    default: break;
    }
    // Other objects are treated as containers and their children are written one by one. An object
    // without children is reported as illegal input, and null children are skipped.
    const int count = nk_count(ob);
    if (count < 1)
        return HR_ILLEGAL_INPUT;
    int rc = 0;
    for (int i = 0; i < count; i++) {
        void* child = nk_child(ob, i);
        if (!child)
            continue;
        // The original label, subscript, level and colour go down unchanged, so each child, at
        // whatever depth, normalises them for itself and siblings share the same label.
        rc = HR_WriteNKObjectToIGES(child, label, subscript, level, colour, pIGESfile);
        // The first failure is what the caller hears, also among several.
        if (rc < 0)
            return rc;
    }
    // Only a single child's DE number can stand for the container. With several children, 0 means
    // that none of them failed.
    return count == 1 ? rc : 0;
}
