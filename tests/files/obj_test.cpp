// OBJ export of trimmed faces: the bicubic patch's lines as written, a
// Python reader (de Boor) rebuilding non-uniform and rational surfaces
// from the file against the kernel's points, curve numbers across faces,
// numbers of any size, failures, and WriteOBJFile through the program.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files_fixture.h"
#include "kernel/nk.h"
#include "nk/nk_scene_fixture.h"
#include "peer_tools.h"

namespace obj_test {

namespace {

// Three degrees in radians, passed to each direct WriteOBJFace and WriteOBJObject call here.
const double kAngle = M_PI / 60.0;

// A 4 x 4 bicubic Bezier patch over [0, 1] x [0, 1] with the given corner
// height, as a face bounded by its parameter square.
NK_FACE* BicubicFace(double lift = 0.25)
{
    std::vector<double> pts;
    // The u index i runs fastest, so the point at (i, j) is number j * 4 + i. BicubicPatchLines
    // relies on this order.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            pts.push_back(i);
            pts.push_back(j);
            // Only the four inner control points get the lift; the border stays at height 0. The
            // first lifted point is (1, 1), number 5.
            pts.push_back((i == 1 || i == 2) && (j == 1 || j == 2) ? lift : 0.0);
        }
    // Six knots go with degree 3 and four points: points + degree - 1.
    return nk_srf_to_face(MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts));
}

// What a function wrote to an anonymous file.
std::string Written(NK_FACE* a, NK_FACE* b, int* rc)
{
    FILE* f = std::tmpfile();
    // One counter serves both faces, so the second face's trim curve continues the numbering. b
    // may be null and is tried only if a succeeded; rc then holds the last result. The text is
    // returned even after a failure, which the NaN test needs.
    int counter = 0;
    *rc = WriteOBJFace(a, &counter, f, kAngle);
    if (b && *rc == 0)
        *rc = WriteOBJFace(b, &counter, f, kAngle);
    // A stream opened for update must be repositioned between writing and reading.
    std::rewind(f);
    std::string s;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> v;
    std::istringstream in(s);
    // getline drops the newline, and a final newline adds no empty entry, so the vector's size is
    // the number of lines.
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix)
{
    int n = 0;
    for (const std::string& l : lines)
        n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// Reads "surf" statements of an OBJ file (joining " \" continuations) and
// prints each surface's points at the (u, v) pairs of argv[2], evaluated
// with de Boor's algorithm from the "v" points and "parm" knots.
const char kDeBoor[] = R"PY(
import sys
text = open(sys.argv[1]).read().replace(" \\\n", " ")
vs, deg, rat, surf, parm = [], None, False, None, {}
for line in text.splitlines():
    w = line.split()
    if not w: continue
    if w[0] == "v": vs.append([float(x) for x in w[1:]])
    elif w[0] == "cstype": rat = "rat" in w
    elif w[0] == "deg": deg = [int(x) for x in w[1:]]
    elif w[0] == "surf": surf = w[1:]
    elif w[0] == "parm" and surf is not None: parm[w[1]] = [float(x) for x in w[2:]]
refs = [len(vs) + int(r) for r in surf[4:]]
pu, pv = deg
U, V = parm["u"], parm["v"]
nu, nv = len(U) - pu - 1, len(V) - pv - 1
assert nu * nv == len(refs), (nu, nv, len(refs))
def hom(p):
    w = p[3] if rat else 1.0
    return [p[0] * w, p[1] * w, p[2] * w, w]
P = [[hom(vs[refs[j * nu + i]]) for j in range(nv)] for i in range(nu)]
def deboor(knots, p, ctrl, t):
    n = len(ctrl)
    k = p
    while k + 1 < n and knots[k + 1] <= t: k += 1
    d = [list(ctrl[j + k - p]) for j in range(p + 1)]
    for r in range(1, p + 1):
        for j in range(p, r - 1, -1):
            a = (t - knots[j + k - p]) / (knots[j + 1 + k - r] - knots[j + k - p])
            d[j] = [(1 - a) * x + a * y for x, y in zip(d[j - 1], d[j])]
    return d[p]
for pair in sys.argv[2].split(";"):
    u, v = [float(x) for x in pair.split(",")]
    col = [deboor(V, pv, P[i], v) for i in range(nu)]
    q = deboor(U, pu, col, u)
    print("%.9f %.9f %.9f" % (q[0] / q[3], q[1] / q[3], q[2] / q[3]))
)PY";

}  // namespace

class OBJExport : public NkScene {};

TEST_F(OBJExport, BicubicPatchLines)
{
    NK_FACE* face = BicubicFace();
    ASSERT_NE(face, nullptr);
    int rc = -1;
    const std::vector<std::string> lines = Lines(Written(face, nullptr, &rc));
    ASSERT_EQ(rc, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "# ----- trim curve 1 --- ");
    // The number of points on the trim loop is not fixed here, so the later expectations are built
    // from n.
    const int n = CountPrefix(lines, "vp ");
    ASSERT_GE(n, 5);  // four corners and the closing one at least
    EXPECT_EQ(lines[1], "vp 0.000000 0.000000");
    // Skips the heading and the n "vp" lines; from here i walks the file line by line.
    size_t i = 1 + (size_t)n;
    EXPECT_EQ(lines[i++], "cstype bezier");
    EXPECT_EQ(lines[i++], "deg 1");
    std::string curv2 = "curv2", parm = "parm u";
    // References count back from the latest point: with n = 5 this gives "-5 -4 -3 -2 -1", and the
    // parameters below are "0 1 2 3 4".
    for (int k = n; k >= 1; --k)
        curv2 += " -" + std::to_string(k);
    for (int k = 0; k < n; ++k)
        parm += " " + std::to_string(k);
    // With 16 points the curv2 line has 5 + 9 * 3 + 7 * 4 = 60 characters, still under the 71 at
    // which lines are continued.
    if (n <= 16) {
        EXPECT_EQ(lines[i++], curv2);
        EXPECT_EQ(lines[i++], parm);
    } else {
        i += 2;
    }
    EXPECT_EQ(lines[i++], "end");
    EXPECT_EQ(lines[i++], "# --- surface ---");
    // These three checks look ahead without moving i; the step of 16 below then passes all 4 x 4
    // points.
    EXPECT_EQ(lines[i], "v 0.000000 0.000000 0.000000");
    EXPECT_EQ(lines[i + 1], "v 1.000000 0.000000 0.000000");  // u fastest
    EXPECT_EQ(lines[i + 5], "v 1.000000 1.000000 0.250000");
    i += 16;
    EXPECT_EQ(lines[i++], "cstype bspline");
    EXPECT_EQ(lines[i++], "deg 3 3");
    // The keyword and four range numbers take 40 characters, "-16" to "-10" bring it to 68 and
    // "-9" to 71, so the break comes exactly there.
    EXPECT_EQ(lines[i++], "surf 0.000000 1.000000 0.000000 1.000000 -16 -15 -14 -13 -12 -11 -10 -9 \\");
    EXPECT_EQ(lines[i++], " -8 -7 -6 -5 -4 -3 -2 -1");
    // The file repeats each end knot once more than the kernel's array, giving eight. Seven of
    // them end at 69 characters, so the eighth still fits and nothing is left to continue.
    EXPECT_EQ(lines[i++],
              "parm u 0.000000 0.000000 0.000000 0.000000 1.000000 1.000000 1.000000 1.000000");
    EXPECT_EQ(lines[i++],
              "parm v 0.000000 0.000000 0.000000 0.000000 1.000000 1.000000 1.000000 1.000000");
    // The range is that of the trim curve's own parameters, 0 to n - 1, and the last number is the
    // curve's number.
    EXPECT_EQ(lines[i++], "trim 0 " + std::to_string(n - 1) + " 1");
    EXPECT_EQ(lines[i++], "end");
    // Nothing may follow the closing "end".
    EXPECT_EQ(i, lines.size());
    nk_free((void**)&face);
}

TEST_F(OBJExport, SecondFaceNumbersItsLoopOnAndLongLinesWrap)
{
    NK_FACE* a = BicubicFace();
    NK_FACE* b = BicubicFace(-1.5);
    int rc = -1;
    const std::string text = Written(a, b, &rc);
    ASSERT_EQ(rc, 0);
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(CountPrefix(lines, "# ----- trim curve 2 --- "), 1);
    int trims = 0;
    int wrapped = 0;
    for (const std::string& l : lines) {
        if (l.rfind("trim 0 ", 0) == 0) {
            // Picks '1' for the first trim line and '2' for the second; a third would be compared
            // with the terminating null and fail.
            EXPECT_EQ(l.back(), "12"[trims++]);
        }
        // A line is continued only once it reached 71 characters.
        if (l.size() >= 2 && l.substr(l.size() - 2) == " \\") {
            EXPECT_GE(l.size() - 2, 71u) << l;
            ++wrapped;
        }
    }
    EXPECT_GE(wrapped, 2);  // both "surf" lines
    EXPECT_EQ(trims, 2);
    nk_free((void**)&a);
    nk_free((void**)&b);
}

TEST_F(OBJExport, PythonDeBoorRebuildsTheKernelSurfaces)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no python3";
    // The point counts follow from the knots: 7 knots at degree 3 make 7 - 3 + 1 = 5 points, and 5
    // knots at degree 2 make 4.
    struct Case {
        const char* name;
        NK_SURFACE* srf;
    } cases[] = {
        {"bicubic 5 x 4, inner knot 0.5", WavySheet(3, 3, 0, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1})},
        {"rational, degrees 2 x 3", WavySheet(2, 3, 1, {0, 0, 0.25, 1, 1}, {0, 0, 0, 2, 3, 3, 3})},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.srf, nullptr) << c.name;
        NK_FACE* face = nk_srf_to_face(c.srf);
        ASSERT_NE(face, nullptr) << c.name;
        int rc = -1;
        const std::string text = Written(face, nullptr, &rc);
        ASSERT_EQ(rc, 0) << c.name;
        zktest::TempDir dir;
        const std::string path = dir.path + "/face.obj";
        std::ofstream(path) << text;
        // The range comes from the file itself. If no "surf" line is found, both ends stay 0 and
        // the ASSERT_LT below stops the test.
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        for (const std::string& l : Lines(text))
            if (l.rfind("surf ", 0) == 0)
                std::sscanf(l.c_str(), "surf %lf %lf %lf %lf", &u0, &u1, &v0, &v1);
        ASSERT_LT(u0, u1);
        std::string params;
        std::vector<double> want;
        for (int a = 0; a < 5; ++a)
            for (int b = 0; b < 5; ++b) {
                // u takes both ends and the quarter points, so it lands on the inner knots 0.5 and
                // 0.25 when the range is 0 to 1. v stays strictly inside, from 0.3 / 5.3 to 4.3 /
                // 5.3 of its range.
                const double u = u0 + (u1 - u0) * a / 4.0, v = v0 + (v1 - v0) * (b + 0.3) / 5.3;
                char pair[80];
                // 17 significant digits carry a double through text unchanged, so Python and the
                // kernel evaluate at the same parameters.
                std::snprintf(pair, sizeof pair, "%s%.17g,%.17g", params.empty() ? "" : ";", u, v);
                params += pair;
                double P[3];
                nk_eval_srf_pt(u, v, face->srf, P);
                want.insert(want.end(), P, P + 3);
            }
        // The quotes keep the pairs, which are separated by semicolons, together as one argument.
        const std::string out = zktest::RunPython(kDeBoor, path + " '" + params + "'");
        std::istringstream in(out);
        // Each surface gives 25 points, or 75 numbers. Missing or unreadable output stops the test
        // and shows what Python printed.
        for (size_t k = 0; k < want.size(); ++k) {
            double got = NAN;
            ASSERT_TRUE(in >> got) << c.name << ": " << out;
            EXPECT_NEAR(got, want[k], 1e-6) << c.name << " value " << k;
        }
        nk_free((void**)&face);
    }
}

TEST_F(OBJExport, NumbersOfAnySizeAndFailures)
{
    // 1e300 takes 308 digits: written whole, beyond any fixed line buffer.
    NK_FACE* big = BicubicFace(1e300);
    int rc = -1;
    std::string text = Written(big, nullptr, &rc);
    EXPECT_EQ(rc, 0);
    char huge[400];
    // The newline at the end makes the search prove that the number is not broken over lines.
    std::snprintf(huge, sizeof huge, "v 1.000000 1.000000 %f\n", 1e300);
    EXPECT_GT(std::strlen(huge), 300u);
    EXPECT_NE(text.find(huge), std::string::npos);
    nk_free((void**)&big);

    NK_FACE* nan_face = BicubicFace(NAN);
    text = Written(nan_face, nullptr, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    // The trim curve has an "end" of its own, so the search starts at the surface heading. If the
    // heading was never written, the search also finds nothing.
    EXPECT_EQ(text.find("\nend\n", text.find("# --- surface")), std::string::npos);
    nk_free((void**)&nan_face);

    // On Linux every write to this device fails as if the disk were full; where it cannot be
    // opened, this part is left out.
    FILE* full = std::fopen("/dev/full", "wb");
    if (full) {
        // Without a buffer each write reaches the device at once, so the error shows while the
        // face is being written and not only at fclose.
        std::setvbuf(full, nullptr, _IONBF, 0);
        NK_FACE* face = BicubicFace();
        int counter = 0;
        EXPECT_EQ(WriteOBJFace(face, &counter, full, kAngle), -1);
        // The curve number is used up even though the write failed.
        EXPECT_EQ(counter, 1);
        nk_free((void**)&face);
        std::fclose(full);
    }
    int counter = 0;
    const double P[3] = {0, 0, 0}, Q[3] = {1, 0, 0};
    NK_CURVE* line = nk_crv_line(P, Q, 3);
    // A curve is passed over: that counts as success and takes no trim curve number.
    EXPECT_EQ(WriteOBJObject(line, &counter, stdout, kAngle), 0);
    EXPECT_EQ(counter, 0);
    nk_free((void**)&line);
}

TEST(OBJFiles, WriteOBJFileThroughTheProgram)
{
    zktest::Session s;
    s.Step([&] {
        FreeAllHeaders();
        // Empties the collected output, so that the next comparison sees only WriteOBJFile's own
        // message.
        ZkAutoTakeConsoleOutput();
        // Nothing an OBJ file holds (a mesh, a curve): said, and no file.
        const std::string path = s.Path("x.obj");
        ASSERT_TRUE(zktest::AddTriangleMesh());
        EXPECT_EQ(WriteOBJFile(path.c_str(), 0), 0);
        EXPECT_EQ(ZkAutoTakeConsoleOutput(),
                  "Nothing to write: OBJ files hold trimmed surfaces and solids only, and the model "
                  "has none. " + path + " is not written.\n");
        EXPECT_FALSE(std::ifstream(path).good());

        ASSERT_EQ(AddToScene(BicubicFace()), 1);
        ASSERT_EQ(AddToScene(BicubicFace(0.5)), 1);
        const std::string bad = s.Path("no/such/dir/x.obj");
        EXPECT_EQ(WriteOBJFile(bad.c_str(), 0), 0);
        EXPECT_EQ(ZkAutoTakeConsoleOutput(),
                  "Cannot create file named " + bad +
                      " - OBJ file not created. No such file or directory.\n");
        // Clears the flag on every object, so a write limited to the selection finds nothing
        // although two faces are in the scene.
        for (Header* h = FirstHeader; h; h = h->next)
            h->flags &= ~HEADER_SELECTED;
        EXPECT_EQ(WriteOBJFile(path.c_str(), 1), 0);  // nothing selected
        EXPECT_EQ(ZkAutoTakeConsoleOutput(),
                  "Nothing to write: OBJ files hold trimmed surfaces and solids only, and the "
                  "selection has none. " + path + " is not written.\n");
        EXPECT_FALSE(std::ifstream(path).good());
        // With 0 the cleared selection does not matter. The mesh is still in the scene and is left
        // out without a message, as the empty output below shows.
        EXPECT_EQ(WriteOBJFile(path.c_str(), 0), 1);
        std::ifstream in2(path);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::string all((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
        EXPECT_EQ(CountPrefix(Lines(all), "surf "), 2);
        // One "trim curve 2" heading shows that numbering runs on across the objects of a file.
        EXPECT_EQ(CountPrefix(Lines(all), "# ----- trim curve 2 --- "), 1);
        EXPECT_EQ(std::string(ZkAutoTakeConsoleOutput()), "");
    });
    s.Run();
}

TEST(OBJFiles, CommandCancelledAtThePick)
{
    zktest::Session s;
    s.Type("writeOBJFile");
    // Answers the command's pick with a cancel, which must be reported in the output.
    s.Type("!");
    const std::string out = s.Run();
    EXPECT_NE(out.find("*Cancel*\n"), std::string::npos) << out;
}

}  // namespace obj_test
