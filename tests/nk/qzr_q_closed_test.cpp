// Whether a face is closed in itself: seams pair inside the face, poles
// have no edge.
#include "tests/kernel/nk_topo_fixture.h"
#include "src/nk/nkapi.h"

namespace qzr_q_closed_test {

// The unit square's loop made into a tube-like face: sides 1 and 3 are one
// seam (twins on the same face, one owning the edge), sides 0 and 2 poles.
static NK_FACE* SeamFace()
{
    NK_FACE* f = SquareFace();
    std::vector<NK_TEDGE*> te = LoopTedges(f);
    nk_free((void**)&te[0]->edge);
    nk_free((void**)&te[2]->edge);
    nk_free((void**)&te[3]->edge);
    te[1]->twin = te[3];
    te[3]->twin = te[1];
    return f;
}

TEST(qzr_q_closed, FacesAndOtherClasses)
{
    NkStart();
    NK_FACE* open = SquareFace();
    EXPECT_EQ(qzr_q_closed(open), 0);
    NK_FACE* seam = SeamFace();
    EXPECT_EQ(qzr_q_closed(seam), 1);
    // A pole that still carries an edge makes the face open.
    const double P[3] = {0, 0, 0}, Q[3] = {1, 0, 0};
    LoopTedges(seam)[0]->edge = LineCurve(3, P, Q, 0, 1);
    EXPECT_EQ(qzr_q_closed(seam), 0);
    // Twins on another face: the pillow's faces are each open.
    NK_SHELL* pillow = Pillow();
    EXPECT_EQ(qzr_q_closed(pillow->face0), 0);
    EXPECT_EQ(qzr_q_closed(open->srf), 0);
    EXPECT_EQ(qzr_q_closed(nullptr), 0);
    nk_free((void**)&pillow);
    nk_free((void**)&seam);
    nk_free((void**)&open);
}

}  // namespace qzr_q_closed_test
