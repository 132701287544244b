// The direction decorations of displayed faces and trimmed edges, read
// back from the pixels of a Top view.
#include "app/nkobject.h"
#include "tests/display/vpfixture.h"
#include "tests/nk/nk_face_fixture.h"

#include <cstring>

namespace nk_decor_test {

namespace {

// Each test clears the back buffer, draws one decoration in red and judges it by where the red
// pixels lie.
class DecorTest : public ViewportTest {
protected:
    Viewport* vp = nullptr;
    int red = 0;
    void SetUp() override
    {
        ViewportTest::SetUp();
        // A function-local static runs nk_init once per process, although SetUp runs before every
        // test.
        static const int started = nk_init();
        (void)started;
        BackgroundIndex = RgbToPaletteIndex(0, 0, 0);
        vp = MakeViewport(200, 100);
        ASSERT_NE(vp, nullptr);
        vp->showgrid = vp->showgridaxes = 0;
        vp->viewplanesize = 4;
        ASSERT_EQ(SetupViewportProjection(vp), 1);
        red = RgbToPaletteIndex(255, 0, 0);
    }
    // Call this before each drawing that is to be measured: Drawn collects every red pixel,
    // including those left from an earlier one.
    void Clear()
    {
        std::memset(vp->bits, BackgroundIndex, size_t(vp->imagesize));
        SetDrawViewport(vp);
        SetDrawColor(red);
    }
    // The drawn pixels as (x, y) back-buffer points.
    std::vector<std::pair<int, int>> Drawn() const
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < vp->height; ++y)
            for (int x = 0; x < vp->width; ++x)
                if (vp->rows[y][x] == red)
                    out.push_back({x, y});
        return out;
    }
    // Rows grow downwards in the view, so a larger result means lower on the screen.
    double Row(const double* P) const
    {
        double w[2];
        EXPECT_EQ(ProjectWorldPoint(P, w, vp), 1);
        return w[1];
    }
};

// Fixture F without its hole, moved to [-0.5, 0.5] x [-1, 1] on z = 0.
NK_FACE* CentredFace()
{
    NK_FACE* f = FaceF(false);
    // The shift is the negated centre (1, 1.5) of the square [0.5, 1.5] x [0.5, 2.5].
    const double V[3] = {-1, -1.5, 0};
    EXPECT_EQ(nk_translate(f, V), 0);
    return f;
}

}  // namespace

TEST_F(DecorTest, EdgeTicksPointIntoTheFace)
{
    NK_FACE* f = CentredFace();
    // Opposite corners of the face give its screen rectangle. The checks below take min and max
    // because a larger world y need not mean a larger row.
    double lo[2], hi[2];
    const double A[3] = {-0.5, -1, 0}, B[3] = {0.5, 1, 0};
    ASSERT_EQ(ProjectWorldPoint(A, lo, vp), 1);
    ASSERT_EQ(ProjectWorldPoint(B, hi, vp), 1);
    for (NK_TEDGE* te = f->bnd0->te0;;) {
        Clear();
        DrawTedgeDirection(te, 5, 0.3, vp);
        const auto px = Drawn();
        // Without a minimum of pixels, the bounds checks below would pass on an empty drawing.
        EXPECT_GT(px.size(), 10u);
        for (auto [x, y] : px) {
            // One pixel of slack on each side allows for rounding to whole pixels.
            EXPECT_GE(x, std::min(lo[0], hi[0]) - 1) << x << " " << y;
            EXPECT_LE(x, std::max(lo[0], hi[0]) + 1) << x << " " << y;
            EXPECT_GE(y, std::min(lo[1], hi[1]) - 1) << x << " " << y;
            EXPECT_LE(y, std::max(lo[1], hi[1]) + 1) << x << " " << y;
        }
        te = te->next;
        // The walk ends at a null link as well as on return to the first edge, so it works for
        // open and closed chains.
        if (!te || te == f->bnd0->te0)
            break;
    }
    // Not a trimmed edge: nothing drawn.
    Clear();
    DrawTedgeDirection(f, 5, 0.3, vp);
    EXPECT_TRUE(Drawn().empty());
    nk_free((void**)&f);
}

TEST_F(DecorTest, FaceNormalsFollowFlipnormAndFlip)
{
    // Stood up on its edge (the plane y = 0), the face shows its normals as
    // arrows across the view's rows.
    NK_FACE* f = CentredFace();
    const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0};
    // A quarter turn about the x axis carries the normal from z to y, and the face is then seen
    // edge-on along the row of O.
    ASSERT_EQ(nk_rotate(f, O, X, 90), 0);
    double P[3], N[3];
    ASSERT_GE(nk_eval2_nrm_p(0.9, 1.5, f->srf, 0, P, N), 0);
    ASSERT_NEAR(std::fabs(N[1]), 1.0, 1e-12);
    const double base = Row(O);
    // The side is measured from the surface's own normal, so the test assumes neither its sign nor
    // the view's direction.
    const double tip[3] = {0, N[1], 0};
    const bool normal_below = Row(tip) > base;
    // Each of flipnorm and flip reverses the arrows, so setting both cancels out and gives the
    // same side as setting neither.
    struct Case {
        int flipnorm, flip;
        bool below;
    } cases[] = {{0, 0, normal_below},
                 {0, 1, !normal_below},
                 {1, 0, !normal_below},
                 {1, 1, normal_below}};
    for (const Case& c : cases) {
        f->flipnorm = c.flipnorm;
        Clear();
        DrawFaceNormals(f, 6, 30.0, c.flip, vp);
        int below = 0, above = 0;
        for (auto [x, y] : Drawn()) {
            // The band of 5 pixels around the base row keeps the arrows' feet out of both counts.
            below += y > base + 5;
            above += y < base - 5;
        }
        // The expected side must hold a clear number of pixels and the other none, so arrows drawn
        // both ways fail too.
        EXPECT_GT(c.below ? below : above, 30) << c.flipnorm << c.flip;
        EXPECT_EQ(c.below ? above : below, 0) << c.flipnorm << c.flip;
    }
    f->flipnorm = 0;
    Clear();
    // A count of zero must draw nothing at all.
    DrawFaceNormals(f, 0, 30.0, 0, vp);
    EXPECT_TRUE(Drawn().empty());
    nk_free((void**)&f);
}

}  // namespace nk_decor_test
