// "Dir" on a solid typed into the program: its preview follows the face of
// the box whose edge is clicked, also when the click is off the face the
// preview is on.
#include "app/app.h"
#include "commands/commands.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "support/script.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace dir_script_test {

namespace {

using zktest::In;
using zktest::T;

// The face Dir's preview is on, and its plane (a point and the normal).
struct Seen {
    void* face = nullptr;
    double origin[3] = {}, normal[3] = {};
};

void Look(void* ctx)
{
    Seen* s = static_cast<Seen*>(ctx);
    s->face = DirShellFace;
    ASSERT_NE(s->face, nullptr);
    double X[3], Y[3];
    ASSERT_EQ(nk_ob_plane_frame(s->face, s->origin, X, Y, s->normal), 0);
}

// The distance of a point from the face's plane.
double Off(const Seen& s, double x, double y, double z)
{
    const double d[3] = {x - s.origin[0], y - s.origin[1], z - s.origin[2]};
    const double n = std::sqrt(s.normal[0] * s.normal[0] + s.normal[1] * s.normal[1] +
                               s.normal[2] * s.normal[2]);
    return std::fabs(d[0] * s.normal[0] + d[1] * s.normal[1] + d[2] * s.normal[2]) / n;
}

}  // namespace

// The box [0, 2]^3 picked at its edge x = 2, z = 2: the preview is on one of
// the two faces there; a click at the bottom front edge (y = 0, z = 0), off
// that face, moves it to the front or the bottom face; Enter ends with the
// box unchanged.
TEST(DirScript, ShellPreviewFollowsThePickedFace)
{
    Seen first, second;
    const std::string out = zktest::PlayScript({
        T("Box"), T("0,0,0"), T("2,2,0"), T("2"), T("Dir"), zktest::ClickAt("Perspective", 2, 1, 2), In(Look, &first),
        zktest::ClickAt("Perspective", 1, 0, 0), In(Look, &second), T(""),
        In([](void*) { DocumentModified = 0; }),
    });
    EXPECT_NE(out.find("Choose object to show direction"), std::string::npos) << out;
    EXPECT_EQ(DirShellFace, nullptr);
    ASSERT_NE(first.face, nullptr) << out;
    ASSERT_NE(second.face, nullptr) << out;
    EXPECT_NEAR(Off(first, 2, 1, 2), 0, 1e-9);
    EXPECT_NE(first.face, second.face);
    EXPECT_NEAR(Off(second, 1, 0, 0), 0, 1e-9);
    EXPECT_GT(Off(second, 2, 1, 2), 0.5);  // neither the top nor the right face
}

}  // namespace dir_script_test
