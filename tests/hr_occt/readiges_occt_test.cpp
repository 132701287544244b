// "readiges" typed into the program on a file OpenCASCADE wrote: a line,
// a circle and a cubic Bezier come in as three curves whose lengths
// "length" reports, with the journal beside the file; the journal cannot
// be the file being read, and cancelling the file dialog ends the command.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Geom_BezierCurve.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/automation.h"
#include "support/script.h"
#include "support/support.h"

namespace readiges_occt_test {

namespace {

using zktest::Answer;
using zktest::ClickAt;
using zktest::In;
using zktest::T;

// The line (0,0,0)-(3,4,0), the circle of radius 2 about the origin and the
// Bezier (0,0,0) (1,2,0) (3,2,0) (4,0,0), written as one IGES file.
void WriteCurves(const std::string& path)
{
    IGESControl_Controller::Init();
    IGESControl_Writer writer("MM", 0);
    writer.AddShape(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0)).Edge());
    writer.AddShape(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0)).Edge());
    TColgp_Array1OfPnt poles(1, 4);
    poles.SetValue(1, gp_Pnt(0, 0, 0));
    poles.SetValue(2, gp_Pnt(1, 2, 0));
    poles.SetValue(3, gp_Pnt(3, 2, 0));
    poles.SetValue(4, gp_Pnt(4, 0, 0));
    writer.AddShape(BRepBuilderAPI_MakeEdge(Handle(Geom_BezierCurve)(new Geom_BezierCurve(poles)))
                        .Edge());
    writer.ComputeModel();
    ASSERT_TRUE(writer.Write(path.c_str()));
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Paths {
    std::string igs, log;
};

void AnswerFiles(void* ctx)
{
    const Paths* p = static_cast<const Paths*>(ctx);
    ZkAutoAnswer("file", p->igs.c_str());
    ZkAutoAnswer("file", p->log.c_str());
}

void AnswerCancel(void*)
{
    ZkAutoAnswer("file", "");
}

}  // namespace

TEST(ReadIgesOcct, CurvesOfOpenCascadeWithTheirLengths)
{
    zktest::TempDir dir;
    Paths p{dir.path + "/curves.igs", dir.path + "/curves.log"};
    WriteCurves(p.igs);
    const std::string before = ReadAll(p.igs);
    const std::string out = zktest::PlayScript({
        In(AnswerFiles, &p), Answer("Yes"), Answer("No"), Answer("Yes"), Answer("Yes"),
        T("readiges"),
        T("length"), ClickAt("Top", 2.25, 3, 0),
        T("length"), ClickAt("Top", -2, 0, 0),
        T("length"), ClickAt("Top", 2, 1.5, 0), Answer("No"),
    });
    for (const char* s : {"Reading IGES entity 1 of 3 ... ", "Reading IGES entity 3 of 3 ... ",
                          "\nImported 3 objects.  ", "Length:   5 (+/- ",
                          "Length:   12.5664 (+/- "})
        EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
    // The Bezier's length is 5.2683655 (integrated independently); the
    // command measures within its 0.001.
    const size_t bez = out.rfind("Length:   ");
    ASSERT_NE(bez, std::string::npos);
    EXPECT_NEAR(std::atof(out.c_str() + bez + 10), 5.2683655, 0.001) << out;
    EXPECT_EQ(out.find("*Cancel*"), std::string::npos) << out;
    const std::string log = ReadAll(p.log);
    EXPECT_EQ(log.rfind("Title: Zelko (build Dec  5 1996) IGES import journal.\n", 0), 0u) << log;
    EXPECT_NE(log.find("File: " + p.igs + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("3 Directory Entries (sorted):\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(78, '=') + "\n"), std::string::npos);
    EXPECT_EQ(ReadAll(p.igs), before);
}

TEST(ReadIgesOcct, JournalOverTheFileIsRefusedAndCancelEnds)
{
    zktest::TempDir dir;
    // The journal named as the IGES file itself, its overwrite confirmed:
    // refused before anything is written, the file intact, nothing imported.
    Paths same{dir.path + "/curves.igs", dir.path + "/curves.igs"};
    WriteCurves(same.igs);
    const std::string before = ReadAll(same.igs);
    const std::string out = zktest::PlayScript({
        In(AnswerFiles, &same), Answer("Yes"), Answer("Yes"), T("readiges"),
        In(AnswerCancel), T("readiges"),
    });
    EXPECT_NE(out.find("The log file cannot be the IGES file being read.\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Imported"), std::string::npos) << out;
    size_t cancels = 0;
    for (size_t at = out.find("*Cancel*"); at != std::string::npos; at = out.find("*Cancel*", at + 1))
        ++cancels;
    EXPECT_EQ(cancels, 2u) << out;
    EXPECT_EQ(ReadAll(same.igs), before);
}

}  // namespace readiges_occt_test
