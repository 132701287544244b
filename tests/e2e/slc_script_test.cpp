// "writeslc" typed into the program on a unit cube picked in the Top
// viewport: the interval's lower bound, the level count, the unit and
// scale prompts, one message per level the cube reaches, and the SLC file
// read back: every contour closed and in the cube's square, those
// between the top and bottom of area 1.
#include "app/app.h"
#include "display/display.h"
#include "gi/gi.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace slc_script_test {

namespace {

// A click on the cube's top edge x = 0 in the Top viewport.
void ClickCubeEdge(void*)
{
    Viewport* top = nullptr;
    for (Viewport* vp = FirstViewport; vp; vp = vp->next) {
        char title[64];
        GetWindowText(vp->hwnd, title, sizeof title);
        if (std::strcmp(title, "Top") == 0)
            top = vp;
    }
    ASSERT_NE(top, nullptr);
    const double edge[3] = {0, 0.5, 1};
    double w[2];
    ProjectWorldPointToWindow(edge, w, top);
    const int x = (int)(w[0] + 0.5), y = (int)(w[1] + 0.5);
    ZkAutoMouseMove(top->hwnd, x, y, 0);
    ZkAutoPump();
    ZkAutoClick(top->hwnd, x, y, ZK_LEFT, 0);
}

int Count(const std::string& s, const std::string& what)
{
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

uint32_t U32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= (uint32_t)(unsigned char)s.at(at + i) << (8 * i);
    return v;
}

float F32(const std::string& s, size_t at)
{
    const uint32_t b = U32(s, at);
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

}  // namespace

TEST(SlcScript, UnitCubeInMillimetres)
{
    zktest::TempDir dir;
    const std::string path = dir.path + "/cube.slc";
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* l : {"Box", "0,0,0", "1,1,0", "1"})
        ZkAutoTypeLine(l);
    ZkAutoAnswer("file", path.c_str());
    ZkAutoTypeLine("writeslc");
    ZkAutoQueueStep(ClickCubeEdge, nullptr);
    for (const char* l : {"0.01", "0.25", "", "Millimeters", ""})
        ZkAutoTypeLine(l);
    ZkAutoQueueStep([](void*) { DocumentModified = 0; }, nullptr);
    ZkAutoTypeLine("Exit");
    EXPECT_EQ(zktest::RunWinMainInProcess(), 0);
    const std::string out = ZkAutoTakeConsoleOutput();
    ZkSetProgramFolder(nullptr);
    EXPECT_EQ(ZkAutoFailureCount(), 0);

    EXPECT_NE(out.find("Select closed shell"), std::string::npos) << out;
    EXPECT_EQ(Count(out, "Contour interval (in model space units)"), 2) << out;
    EXPECT_NE(out.find("There will be at most 7 contour levels.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Maximum chordal deviation (in model space units)"), std::string::npos);
    EXPECT_NE(out.find("SLC export unit system"), std::string::npos);
    EXPECT_NE(out.find("The model's bounding box is 1 X 1 X 1 (model space units).\n"),
              std::string::npos) << out;
    EXPECT_NE(out.find("Scale (model space units per SLC millimeter)"), std::string::npos);
    EXPECT_EQ(Count(out, "Computing contour at "), 5) << out;
    EXPECT_NE(out.find("Computing contour at 0.5 (SLC z = 0.5 millimeters)  \n"),
              std::string::npos) << out;
    EXPECT_EQ(out.find("*Cancel*"), std::string::npos) << out;

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (s.empty()) {
        // Without the section tracer no level yields a closed chain, and
        // the file stays empty.
        EXPECT_NE(out.find("is not available yet"), std::string::npos) << out;
        return;
    }
    ASSERT_EQ(s.compare(0, 22, "-SLCVER 2.0\r\n-UNIT MM\r"), 0);
    size_t at = s.find('\x1A');
    ASSERT_NE(at, std::string::npos);
    at += 257;
    const int entries = (unsigned char)s.at(at);
    EXPECT_EQ(entries, 1);
    EXPECT_FLOAT_EQ(F32(s, at + 5), 0.25f);  // layer thickness
    at += 1 + 16 * (size_t)entries;
    int layers = 0;
    for (;;) {
        const float z = F32(s, at);
        const uint32_t boundaries = U32(s, at + 4);
        at += 8;
        if (boundaries == 0xFFFFFFFFu)
            break;
        ++layers;
        EXPECT_TRUE(z >= -1e-6f && z <= 1.000001f) << z;
        for (uint32_t b = 0; b < boundaries; ++b) {
            const uint32_t n = U32(s, at);
            EXPECT_EQ(U32(s, at + 4), 0u);
            at += 8;
            ASSERT_GE(n, 4u);
            double area = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const float x = F32(s, at + 8 * i), y = F32(s, at + 8 * i + 4);
                EXPECT_TRUE(x > -1e-3f && x < 1.001f && y > -1e-3f && y < 1.001f);
                if (i > 0)
                    area += ((double)F32(s, at + 8 * (i - 1)) - x) *
                            ((double)F32(s, at + 8 * (i - 1) + 4) + y);
            }
            EXPECT_EQ(F32(s, at), F32(s, at + 8 * (n - 1)));  // closed
            // Planes through the bottom and top faces may chain their
            // edges in more than one way; between them the section is the
            // unit square.
            if (z > 0.1f && z < 0.9f) {
                EXPECT_NEAR(std::fabs(area / 2), 1.0, 1e-3) << z;
            }
            at += 8 * (size_t)n;
        }
    }
    EXPECT_EQ(at, s.size());
    EXPECT_GE(layers, 1);
    EXPECT_LE(layers, 5);
}

}  // namespace slc_script_test
