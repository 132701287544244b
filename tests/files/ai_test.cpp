// Illustrator files: the painted paths of hand-written files checked
// against their exact control points, the section tags, operators and
// skipped lines, and ReadAIFile through the program.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

namespace ai_test {

using zktest::Session;

namespace {

// One spline of a read path: degree and control points (x, y, z).
struct Piece {
    int degree;
    std::vector<std::vector<double>> cv;
};

struct ReadPath {
    int form;
    std::vector<Piece> pieces;
};

// Callback for ImportAIPaths. It copies the whole curve into the vector behind user and then frees
// it, so the curve belongs to the callback and nothing may point into it afterwards.
int Collect(NK_CURVE* crv, void* user)
{
    ReadPath path;
    path.form = crv->form;
    NK_SPLINE* bs = crv->bs0;
    // The splines form a ring through next, so the test comes after the step: at the start bs
    // already equals bs0. The curve must hold at least one spline.
    do {
        HR_Nurb n = {};
        EXPECT_EQ(HR_ConvertNK_SPLINEToNurb(bs, &n), 0);
        Piece p;
        p.degree = n.order - 1;
        // A rational point keeps its weight after its coordinates: with dim 3 the step is 4
        // doubles, otherwise 3.
        const int stride = n.dim + n.is_rat;
        for (int i = 0; i < n.cv_count; ++i) {
            // Rational coordinates are stored multiplied by their weight, so a stored (2, 4, 0)
            // with weight 2 is the point (1, 2, 0).
            const double w = n.is_rat ? n.cv[i * stride + n.dim] : 1.0;
            std::vector<double> P;
            for (int k = 0; k < 3; ++k)
                P.push_back(n.cv[i * stride + k] / w);
            p.cv.push_back(P);
        }
        // The conversion leaves both arrays to the caller, and n starts empty on each turn, so
        // they must go before the next spline.
        std::free(n.cv);
        std::free(n.knot);
        path.pieces.push_back(p);
        bs = bs->next;
    } while (bs != crv->bs0);
    EXPECT_EQ(crv->bs, crv->bs0);
    static_cast<std::vector<ReadPath>*>(user)->push_back(path);
    nk_free_crv(&crv);
    return 1;
}

// The paths of an Illustrator text and ImportAIPaths' result.
std::vector<ReadPath> Import(const std::string& text, int* result)
{
    static const int done = nk_init();
    (void)done;
    std::vector<ReadPath> paths;
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    *result = ImportAIPaths(f, Collect, &paths);
    std::fclose(f);
    return paths;
}

// The k line stands before the EndSetup tag, and path operators count only after that tag, so the
// tests append their path text here.
const char kProlog[] = "%!PS-Adobe-3.0\n%%BeginSetup\n1 1 1 1 k\n%%EndSetup\n";

void ExpectPoints(const Piece& p, const std::vector<std::vector<double>>& want, const char* name)
{
    // A wrong count leaves only this helper, not the calling test, but it keeps the loop below
    // from indexing past p.cv.
    ASSERT_EQ(p.cv.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p.cv[i][k], want[i][k], 1e-12) << name << " point " << i;
}

}  // namespace

TEST(AIFiles, ClosedPathOfThreeLinesWithEitherFillOperator)
{
    for (const char* paint : {"f", "F"}) {
        int rc = 1;
        std::vector<ReadPath> paths = Import(std::string(kProlog) +
                                                 "100 200 m\n300 200 l\n300 400 l\n100 200 l\n" +
                                                 paint + "\n",
                                             &rc);
        EXPECT_EQ(rc, 0);
        ASSERT_EQ(paths.size(), 1u) << paint;
        EXPECT_EQ(paths[0].form, 1) << paint;
        // The first corner is repeated at the end, so line i runs from corner i to i + 1 for i = 2
        // as well.
        const double corners[4][2] = {{100, 200}, {300, 200}, {300, 400}, {100, 200}};
        ASSERT_EQ(paths[0].pieces.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(paths[0].pieces[i].degree, 1);
            ExpectPoints(paths[0].pieces[i],
                         {{corners[i][0], corners[i][1], 0}, {corners[i + 1][0], corners[i + 1][1], 0}},
                         paint);
        }
    }
}

TEST(AIFiles, BezierOperatorsAndDegenerateTangents)
{
    // Five per cent of the way from (0, 0) to (10, 10) is (0.5, 0.5), and from (20, 0) toward (10,
    // 10) it is (19.5, 0.5). In "both" the length is 20, so the inner points land at x = 1 and x =
    // 19.
    struct Case {
        const char* name;
        const char* path;
        std::vector<std::vector<double>> cv;
    } cases[] = {
        // "v": the first control point sits on the start and moves 5 per
        // cent toward the second one.
        {"v", "0 0 m\n10 10 20 0 v\nS\n", {{0, 0, 0}, {0.5, 0.5, 0}, {10, 10, 0}, {20, 0, 0}}},
        // "y": the second sits on the end and moves toward the first.
        {"y", "0 0 m\n10 10 20 0 y\ns\n", {{0, 0, 0}, {10, 10, 0}, {19.5, 0.5, 0}, {20, 0, 0}}},
        {"c", "1 2 m\n3 4 5 6 7 8 c\nB\n", {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}}},
        // Both ends degenerate: the second moves toward the start.
        {"both", "0 0 m\n0 0 20 0 20 0 C\nb\n", {{0, 0, 0}, {1, 0, 0}, {19, 0, 0}, {20, 0, 0}}},
        // A segment before any move starts at the origin.
        {"no move", "10 0 l\nS\n", {{0, 0, 0}, {10, 0, 0}}},
    };
    for (const Case& c : cases) {
        int rc = 1;
        std::vector<ReadPath> paths = Import(std::string(kProlog) + c.path, &rc);
        EXPECT_EQ(rc, 0) << c.name;
        ASSERT_EQ(paths.size(), 1u) << c.name;
        ASSERT_EQ(paths[0].pieces.size(), 1u) << c.name;
        EXPECT_EQ(paths[0].pieces[0].degree, (int)c.cv.size() - 1) << c.name;
        ExpectPoints(paths[0].pieces[0], c.cv, c.name);
    }
}

TEST(AIFiles, SkippedLinesSectionsAndUnpaintedPaths)
{
    // Result 0 means the EndSetup tag was found, even if no path was painted; -1 means it was not.
    // A passed-over line does not break the path: in the colour case the lines to (10, 0) and (10,
    // 10) still join into one curve of two pieces.
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<size_t> pieces;  // per path read
    } cases[] = {
        {"n", std::string(kProlog) + "0 0 m\n10 0 l\nn\n", 0, {}},
        {"N", std::string(kProlog) + "0 0 m\n10 0 l\nN\n", 0, {}},
        {"colour line and short C", std::string(kProlog) +
             "0 0 m\n1 1 1 1 k\n10 0 l\n0 0 10 10 C\n% 20 0 l\n10 10 l\nS\n", 0, {2}},
        {"lower-case tags", "%%endsetup\n0 0 m\n10 0 l\nS\n%%pagetrailer\n0 0 m\n5 5 l\nS\n", 0, {1}},
        {"nothing before EndSetup", "0 0 m\n10 0 l\nS\n%%EndSetup\n", 0, {}},
        {"no EndSetup", "0 0 m\n10 0 l\nS\n", -1, {}},
        {"upper-case M is no move", std::string(kProlog) + "5 5 M\n10 0 l\nS\n", 0, {1}},
        {"operator glued to a number", std::string(kProlog) + "0 0 m\n10 0l\n10 0 l\nS\n", 0, {1}},
        {"not finite", std::string(kProlog) + "0 0 m\n1e999 0 l\nnan 0 l\n10 0 l\nS\n", 0, {1}},
        {"coincident line", std::string(kProlog) + "3 3 m\n3 3 l\nS\n", 0, {}},
        {"CR LF, blanks, no last line end",
         "%%EndSetup\r\n  0 0 m \r\n\t10 0 l\r\n\r\nS", 0, {1}},
        {"compound path", std::string(kProlog) + "0 0 m\n1 0 l\n5 5 m\n6 5 l\nf\n", 0, {2}},
    };
    for (const Case& c : cases) {
        int rc = 1;
        std::vector<ReadPath> paths = Import(c.text, &rc);
        EXPECT_EQ(rc, c.result) << c.name;
        ASSERT_EQ(paths.size(), c.pieces.size()) << c.name;
        for (size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(paths[i].pieces.size(), c.pieces[i]) << c.name;
        // The second m leaves a gap from (1, 0) to (5, 5), yet one paint operator puts both lines
        // into one curve.
        if (std::string(c.name) == "compound path") {
            EXPECT_EQ(paths[0].form, -1);
        }
    }
}

TEST(AIFiles, LongLinesAreCutAt254Characters)
{
    // 260 characters: 254 kept (the coordinates and blanks), the 255th
    // dropped, the rest "l" read as a line of its own.
    std::string move = "0 0 m";
    // Four characters of numbers and 250 blanks make the 254 that are kept; X is the 255th and l
    // the 256th.
    std::string padded = "10 0" + std::string(250, ' ') + "Xl";
    ASSERT_EQ(padded.size(), 256u);
    int rc = 1;
    std::vector<ReadPath> paths =
        Import(std::string(kProlog) + move + "\n" + padded + "\n20 0 l\nS\n", &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(paths.size(), 1u);
    // "10 0" and its blanks end in no path operator; the lone "l" has no
    // numbers; both are passed over.
    ASSERT_EQ(paths[0].pieces.size(), 1u);
    // Had the lone l been joined to the cut line, a piece would end at (10, 0).
    ExpectPoints(paths[0].pieces[0], {{0, 0, 0}, {20, 0, 0}}, "long");
}

TEST(AIFiles, ReadAIFileAddsCurvesAndReportsAMissingFile)
{
    Session s;
    s.Step([&] {
        FreeAllHeaders();
        // Takes and drops earlier output, so the next call returns just the message for the
        // missing file.
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(ReadAIFile(s.Path("missing.ai").c_str()), 0);
        EXPECT_EQ(ZkAutoTakeConsoleOutput(),
                  "Unable to open file " + s.Path("missing.ai") + ".\n");

        FILE* f = std::fopen(s.Path("two.ai").c_str(), "wb");
        // Two painted paths, one of two lines and one of a single Bezier segment: one curve per
        // path makes 2, where one per segment would make 3.
        std::fputs("%%EndSetup\n0 0 m\n10 0 l\n10 10 l\nS\n5 5 m\n6 6 7 7 8 5 c\nS\n", f);
        std::fclose(f);
        EXPECT_EQ(ReadAIFile(s.Path("two.ai").c_str()), 1);
        int curves = 0;
        for (Header* h = FirstHeader; h; h = h->next) {
            void* ob = GetHeaderNkObject(h);
            ASSERT_NE(ob, nullptr);
            EXPECT_EQ(nk_ob_rec(ob), NK_CURVE_ID);
            ++curves;
        }
        EXPECT_EQ(curves, 2);
    });
    s.Run();
}

}  // namespace ai_test
