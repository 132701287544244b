// Kernel objects to IGES entities and back: what the writer puts in the
// directory and parameter sections for each kernel class, and what the
// import makes of small IGES files (curves, surfaces, structures, trimmed
// faces), with the guards against files that refer to themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hr/iges_text.h"
#include "kernel/nk.h"
#include "nk/nk_init_fixture.h"
#include "src/hr/hr.h"
#include "src/nk/nkapi.h"
#include "support/support.h"

namespace HR_NK_iges_test {

using iges_test::Entity;
using iges_test::File;
using iges_test::Reader;

namespace {

struct IgesBridge : NkInitTest {};

// Writes with the toolkit's writer (LF line ends) and returns the file.
template <class Body>
std::string WriteText(int face_entity, int shell_entity, Body body)
{
    FILE* out = std::tmpfile();
    EXPECT_EQ(iges_test::WriteWith(out, "bridge.igs", 3, 2, face_entity, shell_entity, body), 0);
    const std::string text = iges_test::ReadAll(out);
    std::fclose(out);
    return text;
}

// The parameter data of the entity at DE pointer de, records joined.
std::string Params(const std::string& text, int de)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < 80 || line[72] != 'P' || std::atoi(line.substr(64, 8).c_str()) != de)
            continue;
        std::string data = line.substr(0, 64);
        data.erase(data.find_last_not_of(' ') + 1);
        out += data;
    }
    return out;
}

// An entry's label without the blanks that right-justify it in the file.
std::string Label(const HR_IGESDirEntry* d)
{
    std::string s = d->label;
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

int Count(const std::string& text, char section)
{
    int n = 0;
    for (size_t at = 0; at + 72 < text.size(); at = text.find('\n', at) + 1) {
        if (text[at + 72] == section)
            n++;
        if (text.find('\n', at) == std::string::npos)
            break;
    }
    return n;
}

NK_SPLINE* Line(double x0, double y0, double z0, double x1, double y1, double z1, int dim = 3)
{
    const double P[3] = {x0, y0, z0}, Q[3] = {x1, y1, z1};
    return nk_bs_line(P, Q, dim);
}

// A 2-D polygon through the points as a curve of lines.
NK_CURVE* Polygon2(const std::vector<std::pair<double, double>>& pts)
{
    NK_CURVE* crv = nullptr;
    for (size_t i = 0; i + 1 < pts.size(); i++) {
        const double P[3] = {pts[i].first, pts[i].second, 0};
        const double Q[3] = {pts[i + 1].first, pts[i + 1].second, 0};
        NK_SPLINE* bs = nk_bs_line(P, Q, 2);
        if (!crv)
            crv = nk_bs_to_crv(bs);
        else
            nk_crv_add_bs(crv, bs);
    }
    nk_set_crv_form(crv);
    return crv;
}

// What the import hands over.
struct Received {
    void* ob;
    int level;
    double rgb[3];
    HR_IGESDirEntry* attr;
};

int Collect(HR_IGESRFile*, void* user, HR_IGESDirEntry* attr, HR_IGESDirEntry*, int level,
            const double* rgb, void* ob)
{
    auto* v = static_cast<std::vector<Received>*>(user);
    v->push_back({ob, level, {rgb[0], rgb[1], rgb[2]}, attr});
    return 0;
}

struct Import {
    std::vector<Received> got;
    ~Import()
    {
        for (Received& r : got)
            if (r.ob)
                nk_free(&r.ob);
    }
    int Run(Reader& r, int de)
    {
        return HR_ConvertIGESEntityToNK(&r.f, r.Entry(de), &got, Collect);
    }
};

}  // namespace

// ---- kernel objects to IGES ------------------------------------------------------

TEST_F(IgesBridge, CurveOfThreeSplinesIsOneCompositeOfThreeMembers)
{
    NK_CURVE* crv = nk_bs_to_crv(Line(0, 0, 0, 1, 0, 0));
    nk_crv_add_bs(crv, Line(1, 0, 0, 1, 1, 0));
    nk_crv_add_bs(crv, Line(1, 1, 0, 1, 1, 1));
    nk_set_crv_form(crv);
    ASSERT_EQ(crv->form, 0);
    int top = 0;
    std::string text = WriteText(143, 0, [&](HR_IGESWFile* w) {
        top = HR_WriteNKObjectToIGES(crv, "", 0, 4, 2, w);
    });
    EXPECT_EQ(top, 7);
    EXPECT_EQ(Params(text, 7), "102,3,1,3,5;");
    {
        Reader r(text);
        ASSERT_EQ(r.begin_rc, 0);
        for (int i = 0; i < 3; i++) {
            const HR_IGESDirEntry* d = r.Entry(2 * i + 1);
            ASSERT_TRUE(d);
            EXPECT_EQ(d->type, 126);
            EXPECT_EQ(d->form, 1);  // lines
            EXPECT_EQ(Label(d), "Curve_BS");
            EXPECT_EQ(d->subscript, i + 1);
            EXPECT_EQ(HR_IGESSubordinate(d), 1);
        }
        const HR_IGESDirEntry* d = r.Entry(7);
        EXPECT_EQ(d->type, 102);
        EXPECT_EQ(Label(d), "Curve");
        EXPECT_EQ(d->level, 4);
        EXPECT_EQ(d->colour, 2);
    }
    // Unconnected pieces: three independent splines, no composite.
    crv->form = -1;
    text = WriteText(143, 0, [&](HR_IGESWFile* w) {
        top = HR_WriteNKObjectToIGES(crv, "", 0, 0, 0, w);
    });
    EXPECT_EQ(top, 0);
    EXPECT_EQ(Count(text, 'D'), 6);
    Reader r(text);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(HR_IGESSubordinate(r.Entry(2 * i + 1)), 0);
    nk_free_crv(&crv);
}

TEST_F(IgesBridge, SplineLabelsFormsAndReportedDimension)
{
    NK_SPLINE* line = Line(0, 0, 0, 3, 4, 0);
    ASSERT_EQ(line->ctype, 1);
    const std::string text = WriteText(143, 0, [&](HR_IGESWFile* w) {
        EXPECT_EQ(HR_WriteNKObjectToIGES(line, "", 0, 0, 0, w), 1);
        EXPECT_EQ(HR_WriteNKObjectToIGES(line, "LayerNameLong", 0, 0, 12, w), 3);
        NK_SPLINE* bs4 = Line(0, 0, 0, 1, 1, 1);
        bs4->dim = 4;  // no IGES curve has four coordinates
        HR_IGESDirEntry de = {};
        EXPECT_EQ(HR_WriteNK_SPLINEToIGES(bs4, 0, 0, &de, w), HR_ILLEGAL_INPUT);
        bs4->dim = 3;
        nk_bs_free(&bs4);
    });
    Reader r(text);
    EXPECT_EQ(r.Entry(1)->form, 1);
    EXPECT_EQ(Label(r.Entry(1)), "BSpline");
    EXPECT_EQ(Label(r.Entry(3)), "LayerNam");
    EXPECT_EQ(r.Entry(3)->colour, 0);  // above 8: no standard colour
    nk_bs_free(&line);
}

TEST_F(IgesBridge, ShellAsAssemblyListsItsFacesAndZeroMatrices)
{
    const double P[3] = {0, 0, 0}, V[3] = {1, 2, 3};
    NK_SHELL* box = nullptr;
    ASSERT_EQ(nk_box_corner(P, V, &box), 0);
    int top = 0;
    const std::string text = WriteText(144, 184, [&](HR_IGESWFile* w) {
        top = HR_WriteNKObjectToIGES(box, "", 0, 0, 0, w);
    });
    ASSERT_GT(top, 0);
    Reader r(text);
    const HR_IGESDirEntry* d = r.Entry(top);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->type, 184);
    EXPECT_EQ(HR_IGESEntityUse(d), 2);
    // The box's faces are whole bilinear patches: six 128 entities.
    std::string expect = "184,6,";
    for (int i = 0; i < 6; i++) {
        const HR_IGESDirEntry* f = r.Entry(2 * i + 1);
        EXPECT_EQ(f->type, 128);
        EXPECT_EQ(Label(f), "ShFace");
        EXPECT_EQ(f->subscript, i + 1);
        EXPECT_EQ(HR_IGESSubordinate(f), 1);
        expect += std::to_string(2 * i + 1) + ",";
    }
    expect += "0,0,0,0,0,0;";
    EXPECT_EQ(Params(text, top), expect);
    nk_free((void**)&box);
}

TEST_F(IgesBridge, FlippedFaceWithHoleAs144)
{
    const double P0[3] = {0, 0, 0}, P1[3] = {4, 0, 0}, P2[3] = {4, 4, 0}, P3[3] = {0, 4, 0};
    NK_FACE* face = nk_srf_to_face(nk_srf_4pt(P0, P1, P2, P3));
    ASSERT_TRUE(face);
    double u[2], v[2];
    nk_srf_domain(face->srf, u, v);
    // A whole face is one 128 even when 144 is asked for.
    std::string text = WriteText(144, 0, [&](HR_IGESWFile* w) {
        EXPECT_EQ(HR_WriteNKObjectToIGES(face, "", 0, 0, 0, w), 1);
    });
    EXPECT_EQ(Count(text, 'D'), 2);
    // A clockwise square in the middle of the domain is a hole.
    auto at = [&](double a, double b) {
        return std::make_pair(u[0] + a * (u[1] - u[0]), v[0] + b * (v[1] - v[0]));
    };
    NK_CURVE* hole = Polygon2({at(.25, .25), at(.25, .75), at(.75, .75), at(.75, .25), at(.25, .25)});
    ASSERT_EQ(nk_crv_orient2(hole), -1);
    EXPECT_EQ(nk_face_add_loop(face, hole, 0.01), 4);
    nk_free_crv(&hole);
    ASSERT_TRUE(face->bnd0->next != face->bnd0);
    EXPECT_EQ(face->bnd0->next->btype, 1);
    // As a bounded surface: a 143 of two 141 loops, read back as the face.
    int top = 0;
    text = WriteText(143, 0, [&](HR_IGESWFile* w) {
        top = HR_WriteNKObjectToIGES(face, "", 0, 0, 0, w);
    });
    {
        Reader r(text);
        ASSERT_EQ(r.Entry(top)->type, 143);
        const std::string p = Params(text, top);
        EXPECT_EQ(p.substr(0, 8), "143,1,1,");
        Import imp;
        ASSERT_EQ(imp.Run(r, top), 0);
        ASSERT_EQ(imp.got.size(), 1u);
        ASSERT_EQ(nk_ob_rec(imp.got[0].ob), NK_FACE_ID);
        const NK_FACE* back = static_cast<NK_FACE*>(imp.got[0].ob);
        ASSERT_NE(back->bnd0->next, back->bnd0);
        EXPECT_EQ(back->bnd0->next->btype, 1);
    }
    face->flipnorm = 1;
    text = WriteText(144, 0, [&](HR_IGESWFile* w) {
        top = HR_WriteNKObjectToIGES(face, "", 0, 0, 0, w);
    });
    ASSERT_GT(top, 0);
    Reader r(text);
    EXPECT_EQ(r.Entry(top)->type, 144);
    // Surface first, then each loop's 2-D members and composite, 3-D
    // members and composite, and the 142.
    const int srf = 1, outer = 1 + 2 * (1 + 4 + 1 + 4 + 1), inner = outer + 2 * (4 + 1 + 4 + 1 + 1);
    EXPECT_EQ(Params(text, top), "144," + std::to_string(srf) + ",1,1," + std::to_string(outer) +
                                     "," + std::to_string(inner) + ";");
    EXPECT_EQ(r.Entry(srf)->type, 128);
    EXPECT_EQ(Label(r.Entry(srf)), "FaceSrf");
    EXPECT_EQ(r.Entry(outer)->type, 142);
    EXPECT_EQ(Label(r.Entry(outer)), "FaceBnd");
    EXPECT_EQ(HR_IGESEntityUse(r.Entry(3)), 5);  // a 2-D member
    EXPECT_EQ(Label(r.Entry(3)), "Bnd2dBs");

    // Read back: one face with an outer loop and a hole, normal flipped
    // through the transposed surface.
    Import imp;
    ASSERT_EQ(imp.Run(r, top), 0);
    ASSERT_EQ(imp.got.size(), 1u);
    ASSERT_EQ(nk_ob_rec(imp.got[0].ob), NK_FACE_ID);
    NK_FACE* back = static_cast<NK_FACE*>(imp.got[0].ob);
    ASSERT_TRUE(back->bnd0);
    EXPECT_EQ(back->bnd0->btype, 0);
    ASSERT_NE(back->bnd0->next, back->bnd0);
    EXPECT_EQ(back->bnd0->next->btype, 1);
    double Pm[3], N[3], Nb[3];
    nk_srf_mid_norm(face->srf, Pm, N);
    nk_srf_mid_norm(back->srf, Pm, Nb);
    const double s = back->flipnorm ? -1.0 : 1.0;
    EXPECT_NEAR(s * (N[0] * Nb[0] + N[1] * Nb[1] + N[2] * Nb[2]), -1.0, 1e-12);
    nk_free_face(&face);
}

// ---- IGES to kernel objects ------------------------------------------------------

TEST_F(IgesBridge, ArgumentChecksAndEntriesThatAreNotGeometry)
{
    File file;
    file.entities = {{124, 0, "124,1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.;"},
                     {314, 0, "314,10.,20.,30.;"}};
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    Import imp;
    EXPECT_EQ(imp.Run(r, 1), 0);
    EXPECT_EQ(imp.Run(r, 3), 0);
    EXPECT_TRUE(imp.got.empty());
    EXPECT_EQ(HR_ConvertIGESEntityToNK(nullptr, r.Entry(1), nullptr, Collect), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_ConvertIGESEntityToNK(&r.f, nullptr, nullptr, Collect), HR_ILLEGAL_INPUT);
    EXPECT_EQ(HR_ConvertIGESEntityToNK(&r.f, r.Entry(1), nullptr, nullptr), HR_ILLEGAL_INPUT);
}

TEST_F(IgesBridge, RevolutionAngles)
{
    // Axis z, generatrix the line x = 1 from z = 0 to 1.
    struct Case {
        const char* angles;
        double v0, v1;
    } cases[] = {{"0.,6.2", 0.0, 6.283185307179586},
                 {"1.,1.03", 0.0, 6.283185307179586},
                 {"0.,1.5707963267948966", 0.0, 1.5707963267948966}};
    for (const Case& c : cases) {
        File file;
        file.entities = {{110, 0, "110,0.,0.,0.,0.,0.,1.;"},
                         {110, 0, "110,1.,0.,0.,1.,0.,1.;"},
                         {120, 0, std::string("120,1,3,") + c.angles + ";"}};
        Reader r(file);
        Import imp;
        ASSERT_EQ(imp.Run(r, 5), 0) << c.angles;
        ASSERT_EQ(imp.got.size(), 1u);
        ASSERT_EQ(nk_ob_rec(imp.got[0].ob), NK_SURFACE_ID);
        NK_SURFACE* srf = static_cast<NK_SURFACE*>(imp.got[0].ob);
        double u[2], v[2];
        nk_srf_domain(srf, u, v);
        EXPECT_EQ(v[0], c.v0) << c.angles;
        EXPECT_EQ(v[1], c.v1) << c.angles;
        // Counter-clockwise about the axis: a quarter turn reaches +y.
        double P[3];
        ASSERT_GE(nk_eval2_0(0.5 * (u[0] + u[1]), 1.5707963267948966, srf, P), 0);
        EXPECT_NEAR(P[0], 0.0, 1e-9) << c.angles;
        EXPECT_NEAR(P[1], 1.0, 1e-9) << c.angles;
    }
}

TEST_F(IgesBridge, OffsetCurveOfVaryingDistanceIsNotSupported)
{
    File file;
    file.entities = {{110, 0, "110,0.,0.,0.,1.,0.,0.;"},
                     {130, 0, "130,1,2,0,0,1,1.,0.,2.,1.,0.,0.,1.,0.,1.;"}};
    Reader r(file);
    Import imp;
    EXPECT_EQ(imp.Run(r, 3), HR_NOT_SUPPORTED);
    EXPECT_TRUE(imp.got.empty());
}

TEST_F(IgesBridge, CompositeWithGapsMeetsAtTheMidpoints)
{
    File file;
    file.entities = {{110, 0, "110,0.,0.,0.,1.,0.,0.;"},
                     {110, 0, "110,1.,.002,0.,1.,1.,0.;"},
                     {110, 0, "110,1.002,1.,0.,2.,1.,0.;"},
                     {102, 0, "102,3,1,3,5;"}};
    Reader r(file);
    Import imp;
    ASSERT_EQ(imp.Run(r, 7), 0);
    ASSERT_EQ(imp.got.size(), 1u);
    ASSERT_EQ(nk_ob_rec(imp.got[0].ob), NK_CURVE_ID);
    NK_CURVE* crv = static_cast<NK_CURVE*>(imp.got[0].ob);
    EXPECT_EQ(crv->nbs, 3);
    EXPECT_EQ(crv->form, 0);
    const double meet[2][3] = {{1, 0.001, 0}, {1.001, 1, 0}};
    NK_SPLINE* bs = crv->bs0;
    for (int k = 0; k < 2; k++, bs = bs->next) {
        double E[3], S[3];
        nk_eval1_0(*bs->noden->t, bs, E);
        nk_eval1_0(*bs->next->node0->t, bs->next, S);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(E[i], meet[k][i], 1e-15) << k;
            EXPECT_NEAR(S[i], meet[k][i], 1e-15) << k;
        }
    }
}

TEST_F(IgesBridge, SubfigureInstanceScalesMovesAndLendsItsAttributes)
{
    File file;
    Entity line = {110, 0, "110,1.,0.,0.,2.,0.,0.;"};
    line.level = 3;
    line.status = "00010000";
    Entity def = {308, 0, "308,0,4Hpart,1,1;"};
    Entity inst = {408, 0, "408,3,10.,0.,0.,2.;"};
    inst.level = 7;
    inst.colour = 2;
    file.entities = {line, def, inst};
    Reader r(file);
    Import imp;
    ASSERT_EQ(imp.Run(r, 5), 0);
    ASSERT_EQ(imp.got.size(), 1u);
    EXPECT_EQ(imp.got[0].level, 7);
    EXPECT_EQ(imp.got[0].rgb[0], 1.0);
    EXPECT_EQ(imp.got[0].rgb[1], 0.0);
    NK_SPLINE* bs = static_cast<NK_SPLINE*>(imp.got[0].ob);
    ASSERT_EQ(nk_ob_rec(bs), NK_SPLINE_ID);
    double S[3], E[3];
    nk_eval1_0(*bs->node0->t, bs, S);
    nk_eval1_0(*bs->noden->t, bs, E);
    EXPECT_NEAR(S[0], 12.0, 1e-12);
    EXPECT_NEAR(E[0], 14.0, 1e-12);
    // Without an instance the line keeps its own level and the grey.
    Import own;
    ASSERT_EQ(own.Run(r, 1), 0);
    EXPECT_EQ(own.got[0].level, 3);
    EXPECT_EQ(own.got[0].rgb[2], 0.75);
}

TEST_F(IgesBridge, StructuresThatNameThemselvesOrNestTooDeepStop)
{
    // A composite that lists itself fails; an assembly that lists itself
    // refuses that member and gives nothing.
    File file;
    file.entities = {{102, 0, "102,1,1;"}, {184, 0, "184,1,3;"}};
    Reader r(file);
    Import imp;
    EXPECT_EQ(imp.Run(r, 1), HR_UNEXPECTED_VALUE);
    EXPECT_EQ(imp.Run(r, 3), 0);
    EXPECT_TRUE(imp.got.empty());
    // A chain of 70 composites, each holding the next, ending in a line.
    File deep;
    deep.entities.clear();
    for (int i = 0; i < 70; i++)
        deep.entities.push_back({102, 0, "102,1," + std::to_string(2 * i + 3) + ";"});
    deep.entities.push_back({110, 0, "110,0.,0.,0.,1.,0.,0.;"});
    Reader rd(deep);
    ASSERT_EQ(rd.begin_rc, 0);
    EXPECT_EQ(imp.Run(rd, 1), HR_UNEXPECTED_VALUE);
    // Sixty levels convert.
    EXPECT_EQ(imp.Run(rd, 2 * 10 + 1), 0);
    EXPECT_EQ(imp.got.size(), 1u);
}

// ---- trimmed surfaces ----------------------------------------------------------

namespace {

// The unit square patch z = 0 (DE 1), a 2-D degree-1 loop through the
// points (DE 3, use 5), its 142 (DE 5) and the 144 (DE 7).
File TrimmedSquare(const std::string& loop_points)
{
    File file;
    Entity pcrv = {126, 0,
                   "126,4,1,1,1,1,0,0.,0.,1.,2.,3.,4.,4.,1.,1.,1.,1.,1.," + loop_points +
                       ",0.,4.,0.,0.,1.;"};
    pcrv.status = "00010500";
    Entity on = {142, 0, "142,0,1,3,0,1;"};
    on.status = "00010000";
    file.entities = {{128, 0,
                      "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,"
                      "0.,0.,0.,1.,0.,1.,1.,0.,0.,1.,0.,1.;"},
                     pcrv,
                     on,
                     {144, 0, "144,1,1,0,5;"}};
    return file;
}

// Imports entry de of the file, which must give exactly one face.
void ImportOneFace(const File& file, int de, Import* imp, NK_FACE** face)
{
    *face = nullptr;
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    ASSERT_EQ(imp->Run(r, de), 0);
    ASSERT_EQ(imp->got.size(), 1u);
    ASSERT_EQ(nk_ob_rec(imp->got[0].ob), NK_FACE_ID);
    *face = static_cast<NK_FACE*>(imp->got[0].ob);
}

}  // namespace

TEST_F(IgesBridge, ClockwiseOuterLoopIsReversedAndTrims)
{
    const File file = TrimmedSquare(
        ".25,.25,0.,.25,.75,0.,.75,.75,0.,.75,.25,0.,.25,.25,0.");
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    Import imp;
    ASSERT_EQ(imp.Run(r, 7), 0);
    ASSERT_EQ(imp.got.size(), 1u);
    ASSERT_EQ(nk_ob_rec(imp.got[0].ob), NK_FACE_ID);
    NK_FACE* face = static_cast<NK_FACE*>(imp.got[0].ob);
    ASSERT_TRUE(face->bnd0);
    EXPECT_EQ(face->bnd0->next, face->bnd0);
    EXPECT_EQ(nk_q_face_untrimmed(face), 0);
    double lo[3], hi[3];
    ASSERT_GE(nk_ob_box_pts(face->bnd0, lo, hi), 0);
    EXPECT_NEAR(lo[0], 0.25, 1e-12);
    EXPECT_NEAR(hi[1], 0.75, 1e-12);
    NK_CURVE* loop = nk_bnd_to_crv(face->bnd0);
    ASSERT_TRUE(loop);
    const double up[3] = {0, 0, 1};
    EXPECT_EQ(nk_crv_orient(loop, up), 1);
    nk_free_crv(&loop);
}

TEST_F(IgesBridge, WhetherTheSquareTrimsItsSurface)
{
    // The 144 (DE 7) or its 142 met alone (DE 5); a loop inside the domain
    // trims, one wholly outside leaves the whole surface and nothing else.
    const struct {
        const char* points;
        int de;
        bool untrimmed;
    } cases[] = {{".25,.25,0.,.75,.25,0.,.75,.75,0.,.25,.75,0.,.25,.25,0.", 5, false},
                 {"2.,2.,0.,3.,2.,0.,3.,3.,0.,2.,3.,0.,2.,2.,0.", 7, true}};
    for (const auto& c : cases) {
        const File file = TrimmedSquare(c.points);
        Reader r(file);
        Import imp;
        ASSERT_EQ(imp.Run(r, c.de), 0) << c.de;
        ASSERT_EQ(imp.got.size(), 1u) << c.de;
        ASSERT_EQ(nk_ob_rec(imp.got[0].ob), NK_FACE_ID) << c.de;
        EXPECT_EQ(nk_q_face_untrimmed(static_cast<NK_FACE*>(imp.got[0].ob)) != 0, c.untrimmed)
            << c.de;
    }
}

TEST_F(IgesBridge, ParameterLoopWithAGapIsClosedAtItsMidpoint)
{
    // A 143 on the unit plane (128, DE 1) with one 141 (DE 7) whose model
    // curve (DE 5) is the closed square from (0.25, 0.25) to (0.75, 0.75)
    // and whose parameter curve (DE 3) ends 0.05 short of its start: the
    // loop is closed where the gap was, and trims.
    auto polyline = [](const std::string& pts, int count, const char* status) {
        std::string knots = "0.,0.";
        std::string weights;
        for (int i = 1; i < count - 1; i++)
            knots += "," + std::to_string(i) + ".";
        knots += "," + std::to_string(count - 1) + ".," + std::to_string(count - 1) + ".";
        for (int i = 0; i < count; i++)
            weights += "1.,";
        Entity e = {126, 0,
                    "126," + std::to_string(count - 1) + ",1,1,0,1,0," + knots + "," + weights +
                        pts + ",0.," + std::to_string(count - 1) + ".,0.,0.,1.;"};
        e.status = status;
        return e;
    };
    const std::string sides = ".25,.25,0.,.75,.25,0.,.75,.75,0.,.25,.75,0.";
    File file = TrimmedSquare(sides + ",.25,.25,0.");
    file.entities.erase(file.entities.begin() + 1, file.entities.end());
    file.entities.push_back(polyline(sides + ",.25,.3,0.", 5, "00010500"));
    file.entities.push_back(polyline(sides + ",.25,.25,0.", 5, "00010000"));
    Entity bnd = {141, 0, "141,1,3,1,1,5,1,1,3;"};
    bnd.status = "00010000";
    file.entities.push_back(bnd);
    file.entities.push_back({143, 0, "143,1,1,1,7;"});
    Import imp;
    NK_FACE* face = nullptr;
    ImportOneFace(file, 9, &imp, &face);
    ASSERT_TRUE(face);
    EXPECT_EQ(nk_q_face_untrimmed(face), 0);
    // Four sides meeting round the loop: the gap closed at its midpoint.
    std::vector<NK_TEDGE*> te;
    NK_TEDGE* t = face->bnd0->te0;
    do {
        te.push_back(t);
        t = t->next;
    } while (t && t != face->bnd0->te0);
    ASSERT_EQ(te.size(), 4u);
    for (size_t i = 0; i < te.size(); ++i) {
        double d0[2], d1[2], A[2], B[2];
        ASSERT_EQ(nk_domain(te[i]->pedge, d0), 0);
        ASSERT_EQ(nk_domain(te[(i + 1) % te.size()]->pedge, d1), 0);
        ASSERT_GE(nk_eval1_0(d0[1], te[i]->pedge, A), 0);
        ASSERT_GE(nk_eval1_0(d1[0], te[(i + 1) % te.size()]->pedge, B), 0);
        EXPECT_NEAR(A[0], B[0], 1e-9) << i;
        EXPECT_NEAR(A[1], B[1], 1e-9) << i;
    }
    double lo[3], hi[3];
    ASSERT_GE(nk_ob_box_pts(face->bnd0, lo, hi), 0);
    EXPECT_NEAR(lo[0], 0.25, 1e-9);
    EXPECT_NEAR(hi[1], 0.75, 1e-9);
}

TEST_F(IgesBridge, UnconnectedModelCurveGoesLooseAndTheParameterLoopTrims)
{
    File file = TrimmedSquare(".25,.25,0.,.75,.25,0.,.75,.75,0.,.25,.75,0.,.25,.25,0.");
    // The 142's model-space curve: a whole circle and a line in one 102.
    file.entities.pop_back();
    file.entities.pop_back();
    Entity circle = {100, 0, "100,0.,0.,0.,1.,0.,1.,0.;"};
    Entity line = {110, 0, "110,5.,0.,0.,6.,0.,0.;"};
    Entity composite = {102, 0, "102,2,5,7;"};
    for (Entity* e : {&circle, &line, &composite})
        e->status = "00010000";
    Entity on = {142, 0, "142,0,1,3,9,1;"};
    on.status = "00010000";
    file.entities.insert(file.entities.end(),
                         {circle, line, composite, on, {144, 0, "144,1,1,0,11;"}});
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    Import imp;
    ASSERT_EQ(imp.Run(r, 13), 0);
    ASSERT_EQ(imp.got.size(), 2u);
    ASSERT_EQ(nk_ob_rec(imp.got[0].ob), NK_CURVE_ID);
    EXPECT_EQ(static_cast<NK_CURVE*>(imp.got[0].ob)->form, -1);
    ASSERT_EQ(nk_ob_rec(imp.got[1].ob), NK_FACE_ID);
    EXPECT_EQ(nk_q_face_untrimmed(static_cast<NK_FACE*>(imp.got[1].ob)), 0);
}

TEST_F(IgesBridge, TrimmedSurfaceUnderAnInstanceMovesOnce)
{
    File file = TrimmedSquare(".25,.25,0.,.75,.25,0.,.75,.75,0.,.25,.75,0.,.25,.25,0.");
    file.entities.back().transform = 13;
    file.entities.back().status = "00010000";
    file.entities.push_back({308, 0, "308,0,4Hpart,1,7;"});
    file.entities.push_back({408, 0, "408,9,5.,0.,0.,1.;"});
    file.entities.push_back({124, 0, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,1.;"});
    Import imp;
    NK_FACE* face = nullptr;
    ImportOneFace(file, 11, &imp, &face);
    ASSERT_TRUE(face);
    NK_CURVE* loop = nk_bnd_to_crv(face->bnd0);
    ASSERT_TRUE(loop);
    double lo[3], hi[3];
    ASSERT_GE(nk_ob_box_pts(loop, lo, hi), 0);
    EXPECT_NEAR(lo[0], 5.25, 1e-9);
    EXPECT_NEAR(hi[0], 5.75, 1e-9);
    EXPECT_NEAR(lo[2], 1.0, 1e-9);
    EXPECT_NEAR(hi[2], 1.0, 1e-9);
    nk_free_crv(&loop);
}

TEST_F(IgesBridge, SolidPrimitivesBecomeShellsAndSurfaces)
{
    File file;
    file.entities = {{150, 0, "150,1.,2.,3.;"}, {158, 0, "158,2.,1.,0.,0.;"}};
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    Import imp;
    ASSERT_EQ(imp.Run(r, 1), 0);
    ASSERT_EQ(imp.Run(r, 3), 0);
    ASSERT_EQ(imp.got.size(), 2u);
    ASSERT_EQ(nk_ob_rec(imp.got[0].ob), NK_SHELL_ID);
    NK_SHELL* box = static_cast<NK_SHELL*>(imp.got[0].ob);
    EXPECT_EQ(nk_count(box), 6);
    EXPECT_NE(box->outer, 0);
    double lo[3], hi[3];
    ASSERT_GE(nk_ob_box_pts(box, lo, hi), 0);
    EXPECT_NEAR(hi[0] - lo[0], 1.0, 1e-9);
    EXPECT_NEAR(hi[1] - lo[1], 2.0, 1e-9);
    EXPECT_NEAR(hi[2] - lo[2], 3.0, 1e-9);
    ASSERT_EQ(nk_ob_rec(imp.got[1].ob), NK_SURFACE_ID);
    NK_SURFACE* sphere = static_cast<NK_SURFACE*>(imp.got[1].ob);
    double u[2], v[2], P[3];
    nk_srf_domain(sphere, u, v);
    for (int k = 0; k < 25; k++) {
        ASSERT_GE(nk_eval2_0(u[0] + (k % 5 + 0.5) / 5 * (u[1] - u[0]),
                             v[0] + (k / 5 + 0.5) / 5 * (v[1] - v[0]), sphere, P),
                  0);
        EXPECT_NEAR(std::hypot(P[0] - 1.0, P[1], P[2]), 2.0, 1e-9) << k;
    }
}

// ---- damaged and expanding files ------------------------------------------------

namespace {

// The end point of a converted curve (a spline or a curve).
std::vector<double> EndOf(void* ob, int end)
{
    NK_CURVE* crv = nk_ob_rec(ob) == NK_CURVE_ID
                        ? static_cast<NK_CURVE*>(ob)
                        : nk_bs_to_crv(static_cast<NK_SPLINE*>(ob));
    std::vector<double> P((size_t)crv->dim);
    nk_crv_end_pt(crv, end, P.data());
    if (crv != ob) {
        crv->bs0 = crv->bs = nullptr;  // the spline stays the caller's
        crv->nbs = 0;
        nk_free_crv(&crv);
    }
    return P;
}

}  // namespace

// A composite's pieces take the composite's dimension: a space line in a
// composite used as a parameter-space curve (entity use 5) loses its z, a
// plane piece in a space composite gets z = 0, and a space composite inside
// a plane one is flattened whole. Mixed, they made splines of two
// dimensions in one curve, read and written beyond their points.
TEST_F(IgesBridge, CompositePiecesTakeTheCompositesDimension)
{
    Entity flat = {102, 0, "102,2,3,5;"};
    flat.status = "00000500";
    Entity space_line = {110, 0, "110,0.,0.,7.,1.,0.,7.;"};
    Entity flat_line = {110, 0, "110,1.,0.,0.,1.,1.,0.;"};
    flat_line.status = "00000500";
    Entity space = {102, 0, "102,2,5,9;"};
    Entity rising = {110, 0, "110,1.,1.,0.,2.,1.,3.;"};
    Entity nested = {102, 0, "102,2,3,7;"};
    nested.status = "00000500";
    File file;
    file.entities = {flat, space_line, flat_line, space, rising, nested};
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    const struct {
        int de, dim;
        std::vector<double> start, end;
    } cases[] = {{1, 2, {0, 0}, {1, 1}},
                 {7, 3, {1, 0, 0}, {2, 1, 3}},
                 {11, 2, {0, 0}, {2, 1}}};
    for (const auto& c : cases) {
        Import imp;
        ASSERT_EQ(imp.Run(r, c.de), 0) << c.de;
        ASSERT_EQ(imp.got.size(), 1u) << c.de;
        void* ob = imp.got[0].ob;
        EXPECT_EQ(nk_dim(ob), c.dim) << c.de;
        EXPECT_EQ(nk_check(ob), 0) << c.de;
        if (nk_ob_rec(ob) == NK_CURVE_ID) {
            const NK_CURVE* crv = static_cast<NK_CURVE*>(ob);
            const NK_SPLINE* bs = crv->bs0;
            do {
                EXPECT_EQ(bs->dim, c.dim) << c.de;
                bs = bs->next;
            } while (bs && bs != crv->bs0);
        }
        EXPECT_EQ(EndOf(ob, 0), c.start) << c.de;
        EXPECT_EQ(EndOf(ob, 1), c.end) << c.de;
    }
}

namespace {

// A line (DE 1) under `levels` groups (402), each naming the group below
// it ten times: 10^levels lines from a file of a few kilobytes.
File NestedGroups(int levels)
{
    File file;
    file.entities = {{110, 0, "110,0.,0.,0.,1.,0.,0.;"}};
    for (int k = 1; k <= levels; k++) {
        std::string params = "402,10";
        for (int i = 0; i < 10; i++)
            params += "," + std::to_string(2 * k - 1);
        file.entities.push_back({402, 1, params + ";"});
    }
    return file;
}

int calls_to_cancel = 0;
int CancelOnThirdPoll()
{
    return ++calls_to_cancel >= 3;
}

}  // namespace

// Groups naming groups, ten to a level, six levels: the members converted
// over the file stop at its budget, and the conversion polls for a cancel
// inside the expansion (every 64 members).
TEST_F(IgesBridge, NestedGroupsStopAtTheBudgetAndOnCancel)
{
    File file = NestedGroups(6);
    Reader r(file);
    ASSERT_EQ(r.begin_rc, 0);
    r.f.member_budget = 2500;
    {
        Import imp;
        EXPECT_EQ(imp.Run(r, 13), HR_CANCEL);
        EXPECT_TRUE(HR_IGESR_BudgetReached(&r.f));
        EXPECT_EQ(r.f.members_converted, 2501);
        // 2500 members depth first: 2247 lines and 253 groups above them.
        EXPECT_EQ(imp.got.size(), 2247u);
        // The budget is the file's: the next entity stops at once.
        EXPECT_EQ(imp.Run(r, 11), HR_CANCEL);
        EXPECT_EQ(imp.got.size(), 2247u);
    }
    // Without a budget of its own a file gets the default one.
    r.f.member_budget = 0;
    r.f.members_converted = HR_IGES_DEFAULT_MEMBER_BUDGET;
    EXPECT_FALSE(HR_IGESR_BudgetReached(&r.f));
    r.f.members_converted = 0;
    calls_to_cancel = 0;
    int (*const old)(void) = HR_CancelHook;
    HR_CancelHook = CancelOnThirdPoll;
    Import cancelled;
    EXPECT_EQ(cancelled.Run(r, 13), HR_CANCEL);
    HR_CancelHook = old;
    EXPECT_EQ(r.f.members_converted, 3 * 64);
    EXPECT_FALSE(HR_IGESR_BudgetReached(&r.f));
}

// The files the fuzzing of the conversion found faults with, kept as its
// seeds, convert as any file must (whole objects of known classes; the
// sanitizers watch the memory), and the loops of a
// boundary fitted in thousands of spans no longer take minutes (knots were
// searched from the first one again after every removal) nor step before
// the spline's first node.
TEST_F(IgesBridge, FuzzedFilesConvert)
{
    for (const char* name : {"boundary_fitted_in_many_spans", "knot_removal_before_the_first_node",
                             "cylinder_mixed_use"}) {
        const std::string text = zktest::ReadFile(std::string(ZK_SOURCE_DIR) +
                                                  "/tests/fuzz/corpus/iges_convert_fuzz/" + name);
        ASSERT_FALSE(text.empty()) << name;
        Reader r(text);
        ASSERT_EQ(r.begin_rc, 0) << name;
        r.f.member_budget = 2000;
        Import imp;
        for (int i = 0; i < r.f.DE_count; i++)
            if (HR_ConvertIGESEntityToNK(&r.f, &r.f.directory[i], &imp.got, Collect) == HR_CANCEL)
                break;
        // Objects of known classes (a damaged file may give odd geometry).
        for (const Received& got : imp.got)
            EXPECT_GE(nk_check(got.ob), 0) << name;
    }
}

}  // namespace HR_NK_iges_test
