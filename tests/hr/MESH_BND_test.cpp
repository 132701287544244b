// Trimming boundaries of a surface mesh: the insertion checks and their
// texts, snapping to the domain, chaining of open pieces, and the sorting
// that closes outer pieces along the border or adds the border.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hr/hr_capture.h"
#include "hr/hr_mesh_fixture.h"
#include "hr/hr_trim_fixture.h"

namespace MESH_BND_test {

namespace {

// Owns one mesh for the length of a scope, so a failed ASSERT that returns early still destroys
// it. HR_DestroyMesh takes the pointer's address and accepts a null mesh, so a failed build needs
// no special case.
struct MeshPtr {
    HR_Mesh* m = nullptr;
    ~MeshPtr() { HR_DestroyMesh(&m); }
};

// Builds a mesh of 10 by 10 cells over a domain 10 wide. The plane is static so that the surface
// outlives the call, as the returned mesh is used long after it; the caller owns the mesh.
HR_Mesh* Grid10()
{
    static FlatSquare plane;
    return BuildMeshOf(&plane.s, HR_MeshParams{}, 100, true);
}

TEST(MeshBnd, RejectedLoopsAddNoBoundary)
{
    HrCapture cap;
    MeshPtr p;
    p.m = Grid10();
    ASSERT_NE(p.m, nullptr);
    HR_Mesh* m = p.m;
    const int a = PlaceVertex(m, 2.5, 2.5), b = PlaceVertex(m, 3.5, 2.5),
              c = PlaceVertex(m, 3.5, 3.5);
    // A vertex at a's parameters, but a different vertex.
    const int a2 = HR_AddCellVertex(m, m->vertices[a].point, 0, 2.5, 2.5, nullptr);
    // Each row breaks one rule: ends that coincide in place but not in index, a vertex repeated in
    // succession, a zero inside the list, an index past the vertex list, and a zero at the end,
    // which has a text of its own.
    const struct {
        std::vector<int> vi;
        const char* text;
    } cases[] = {
        {{a, b, c, a2}, "Boundary is closed but has distinct start/end vertices"},
        {{a, b, b, c, a}, "Zero or duplicated vertices found"},
        {{a, 0, c, a}, "Zero or duplicated vertices found"},
        {{a, b, c, 1 << 20}, "Zero or duplicated vertices found"},
        {{a, b, 0}, "Zero vertex found"},
    };
    for (const auto& k : cases) {
        // Bad list contents are reported but still return 0, the same value as success, so only
        // the error text and the unchanged boundary_count show the refusal.
        EXPECT_EQ(HR_AddMeshBoundary(m, 1, 1, int(k.vi.size()), k.vi.data(), nullptr), 0);
        EXPECT_EQ(cap.LastError(), k.text);
        EXPECT_EQ(m->boundary_count, 0) << k.text;
    }
    const int one[1] = {a};
    EXPECT_EQ(HR_AddMeshBoundary(m, 0, 0, 1, one, nullptr), HR_ILLEGAL_INPUT);
    EXPECT_EQ(cap.LastError(), "ILLEGAL INPUT: !pMesh || !vi || vcnt < 2");
    // The count says 2 but the array holds one entry, so the null mesh has to be refused before
    // the vertices are read.
    EXPECT_EQ(HR_AddMeshBoundary(nullptr, 0, 0, 2, one, nullptr), HR_ILLEGAL_INPUT);
}

TEST(MeshBnd, GivenEdgesAreChecked)
{
    HrCapture cap;
    MeshPtr p;
    p.m = Grid10();
    HR_Mesh* m = p.m;
    const int a = PlaceVertex(m, 2.5, 2.5), b = PlaceVertex(m, 3.5, 2.5),
              c = PlaceVertex(m, 3.5, 3.5);
    const int ab = HR_AddMeshEdge(m, a, b), bc = HR_AddMeshEdge(m, b, c),
              ca = HR_AddMeshEdge(m, c, a), ba = HR_AddMeshEdge(m, b, a);
    const int vi[4] = {a, b, c, a};
    // Edge k must run from vi[k] to vi[k + 1]. In the first row ba starts at b where a is due; in
    // the third the middle edge starts correctly at b but ends at a instead of c.
    const struct {
        int e[3];
        const char* text;
    } cases[] = {
        {{ba, bc, ca}, "Boundary edge does not begin at correct vertex"},
        {{ab, ca, ca}, "Boundary edge does not begin at correct vertex"},
        {{ab, HR_AddMeshEdge(m, b, a), ca}, "Boundary edge does not end at correct vertex"},
        {{HR_AddMeshEdge(m, a, c), bc, ca}, "Boundary edge does not end at correct vertex"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(HR_AddMeshBoundary(m, 1, 0, 4, vi, k.e), 0);
        EXPECT_EQ(cap.LastError(), k.text);
        EXPECT_EQ(m->boundary_count, 0);
    }
    // No face exists here; the field is set by hand to trigger the check. Each side is reset
    // before the next step so that only one reason for refusal is present at a time.
    m->edges[bc].left_face = 1;
    const int e1[3] = {ab, bc, ca};
    EXPECT_EQ(HR_AddMeshBoundary(m, 1, 0, 4, vi, e1), 0);
    EXPECT_EQ(cap.LastError(), "Boundary edge left side attached to face");
    m->edges[bc].left_face = 0;
    m->edges[bc].right_face = 1;
    EXPECT_EQ(HR_AddMeshBoundary(m, 1, 0, 4, vi, e1), 0);
    EXPECT_EQ(cap.LastError(), "Boundary edge right side attached to face");
    m->edges[bc].right_face = 0;
    ASSERT_EQ(HR_AddMeshBoundary(m, 1, 0, 4, vi, e1), 0);
    // Slot 0 is reserved, so the first boundary has index 1 and the count becomes 2.
    ASSERT_EQ(m->boundary_count, 2);
    const HR_MeshBoundary& B = m->boundaries[1];
    EXPECT_TRUE(B.closed);
    // A closed loop is a chain of one: it is its own next and previous.
    EXPECT_EQ(B.next, 1);
    EXPECT_EQ(B.previous, 1);
    // The edge's flags record boundary 1, position 2 (ca is the third edge, counted from 0) and
    // one attached side, which leaves one side for a face.
    EXPECT_EQ(m->edges[ca].flags & HR_EDGE_BOUNDARY_MASK, 1u);
    EXPECT_EQ((m->edges[ca].flags & HR_EDGE_POSITION_MASK) >> HR_EDGE_POSITION_SHIFT, 2u);
    EXPECT_EQ((m->edges[ca].flags & HR_EDGE_SIDES_MASK) >> HR_EDGE_SIDES_SHIFT, 1u);
    // The same edges now carry a boundary index, so adding the loop again is refused and the count
    // stays at 2.
    EXPECT_EQ(HR_AddMeshBoundary(m, 1, 0, 4, vi, e1), 0);
    EXPECT_EQ(cap.LastError(), "Boundary edge attached to a different boundary");
    EXPECT_EQ(m->boundary_count, 2);
}

// A vertex 1e-9 of the width outside the domain is snapped onto the
// border; an inner loop may not touch it; farther out is refused.
TEST(MeshBnd, SnappingToTheDomain)
{
    HrCapture cap;
    const double out = -1e-9 * 10;
    {
        MeshPtr p;
        p.m = Grid10();
        ASSERT_EQ(AddLoop(p.m, {out, 5, 5, 5, 5, 10 + 1e-8}, false, false), 0);
        ASSERT_EQ(p.m->boundary_count, 2);
        const HR_MeshBoundary& B = p.m->boundaries[1];
        EXPECT_EQ(p.m->vertices[B.vertices[0]].u, 0.0);
        EXPECT_EQ(p.m->vertices[B.vertices[2]].v, 10.0);
        // Sides are bits: 1 for u max, 2 for v max, 4 for u min and 8 for v min. The piece starts
        // on u = 0 and ends on v = 10.
        EXPECT_EQ(B.start_side, 4);
        EXPECT_EQ(B.end_side, 2);
    }
    {
        MeshPtr p;
        p.m = Grid10();
        const int vi[4] = {PlaceVertex(p.m, 5, 5), PlaceVertex(p.m, 6, 5), PlaceVertex(p.m, 2, 4),
                           0};
        p.m->vertices[vi[2]].u = out;  // placed inside, then moved out
        // The loop repeats vi[0] to close; the 0 stored in vi[3] is not used.
        const int loop[4] = {vi[0], vi[1], vi[2], vi[0]};
        EXPECT_EQ(HR_AddMeshBoundary(p.m, 1, 1, 4, loop, nullptr), HR_ILLEGAL_INPUT);
        EXPECT_EQ(cap.LastError(), "HR_AddMeshBoundary: inner boundary vertex on "
                                   "edge of parameter domain.");
        EXPECT_EQ(p.m->vertices[vi[2]].u, 0.0);  // snapped before the refusal
        EXPECT_EQ(p.m->boundary_count, 0);
        // This is 1e-7 of the width outside, against 1e-9 before, and is too far to be snapped.
        p.m->vertices[vi[2]].u = -1e-6;
        EXPECT_EQ(HR_AddMeshBoundary(p.m, 0, 1, 4, loop, nullptr), HR_ILLEGAL_INPUT);
        EXPECT_EQ(cap.LastError(),
                  "HR_AddMeshBoundary: boundary vertex parameter not in mesh domain.");
    }
}

// Two open pieces ending on opposite sides become one closed chain of four
// boundaries: the pieces and two border portions.
TEST(MeshBnd, OpenPiecesCloseAlongTheBorder)
{
    MeshPtr p;
    p.m = Grid10();
    HR_Mesh* m = p.m;
    // The first piece runs up at u 7.5 and the second down at u 2.5, so the region kept on their
    // left is the strip between them.
    ASSERT_EQ(AddLoop(m, {7.5, 0, 7.5, 5, 7.5, 10}, false, false), 0);
    ASSERT_EQ(AddLoop(m, {2.5, 10, 2.5, 5, 2.5, 0}, false, false), 0);
    // Adding pieces that end on the border does not link them; the links appear only when they are
    // sorted.
    EXPECT_EQ(m->boundaries[1].next, 0);
    ASSERT_EQ(SortBoundarySegments(m), 0);
    // Slot 0, the two pieces and two new border portions make 5.
    ASSERT_EQ(m->boundary_count, 5);
    int b = 1, n = 0;
    // Follows next from boundary 1 until it returns there. The limit of 10 steps ends the walk if
    // a faulty chain never comes back.
    do {
        EXPECT_FALSE(m->boundaries[b].skipped);
        const int next = m->boundaries[b].next;
        ASSERT_GT(next, 0);
        EXPECT_EQ(m->boundaries[next].previous, b);
        const HR_MeshBoundary& B = m->boundaries[b];
        EXPECT_EQ(B.vertices[B.vertex_count - 1], m->boundaries[next].vertices[0]);
        b = next;
        n++;
    } while (b != 1 && n < 10);
    EXPECT_EQ(n, 4);
    // The border pieces run along v max from u 7.5 to 2.5 and along v min
    // back, through the grid vertices between.
    for (int k = 3; k <= 4; k++) {
        const HR_MeshBoundary& B = m->boundaries[k];
        const double v = m->vertices[B.vertices[0]].v;
        for (int i = 0; i < B.vertex_count; i++)
            EXPECT_EQ(m->vertices[B.vertices[i]].v, v);
        // With ten cells across a width of 10, the way from 7.5 to 2.5 crosses about five grid
        // lines besides its two ends, so 5 is a loose lower bound.
        EXPECT_GE(B.vertex_count, 5);
    }
    EXPECT_EQ(SortBoundarySegments(m), 0);  // once only
    EXPECT_EQ(m->boundary_count, 5);
}

TEST(MeshBnd, OddOpenEndsSkipEveryOuterPiece)
{
    HrCapture cap;
    MeshPtr p;
    p.m = Grid10();
    HR_Mesh* m = p.m;
    ASSERT_EQ(AddLoop(m, {7.5, 0, 7.5, 5, 7.5, 10}, false, false), 0);
    ASSERT_EQ(AddLoop(m, {2.5, 10, 2.5, 5, 2.5, 0}, false, false), 0);
    // A damaged chain: the second piece's end goes on into itself, which
    // leaves three open ends.
    m->boundaries[2].next = 2;
    // A clockwise unit square serves as the hole; being closed and inner, it takes no part in the
    // count of open ends.
    ASSERT_EQ(AddLoop(m, {3.5, 3.5, 3.5, 4.5, 4.5, 4.5, 4.5, 3.5}, true, true), 0);
    // Skipping pieces is a warning, not a failure, so the call still returns 0.
    ASSERT_EQ(SortBoundarySegments(m), 0);
    std::vector<std::string> warnings;
    for (const auto& w : HrCapture::Warnings())
        warnings.push_back(w.message);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "Skipping outer mesh boundary with an odd number of open ends."),
              warnings.end());
    EXPECT_EQ(warnings.back(), "Mesher is skipping an illegal boudnary portion.");
    EXPECT_TRUE(m->boundaries[1].skipped);
    EXPECT_TRUE(m->boundaries[2].skipped);
    EXPECT_FALSE(m->boundaries[3].skipped);
    // The hole remains; the border becomes its outer boundary.
    ASSERT_EQ(m->boundary_count, 5);
    const HR_MeshBoundary& D = m->boundaries[4];
    EXPECT_TRUE(D.closed);
    // A 10 by 10 grid has 40 border vertices, and the closed loop repeats its first one, giving 41
    // entries with indexes 0 to 40.
    EXPECT_EQ(D.vertex_count, 41);
    EXPECT_EQ(D.portion_first, 0);
    EXPECT_EQ(D.portion_last, 40);
    // Skipped edges are out of their vertices' chains.
    const int e = m->boundaries[1].edges[0];
    EXPECT_TRUE(m->edges[e].flags & HR_EDGE_REMOVED);
    // The removed edge keeps its start and end fields, so they can still be used to show that the
    // lookup no longer finds it.
    EXPECT_EQ(HR_FindMeshEdge(m, m->edges[e].start, m->edges[e].end), 0);
    ASSERT_EQ(HR_TriangulateMesh(m), 0);
    double sum = 0;
    for (const auto& t : MeshTriangles(m))
        sum += UVArea(m, t);
    // The whole domain of 100 less the hole of 1: the skipped pieces cut nothing away.
    EXPECT_NEAR(sum, 99.0, 1e-9);
}

// Pieces chain end to start, also through a vertex within the tolerance.
TEST(MeshBnd, PiecesChain)
{
    MeshPtr p;
    p.m = Grid10();
    HR_Mesh* m = p.m;
    ASSERT_EQ(AddLoop(m, {2.5, 2.5, 6.5, 6.5}, false, true), 0);
    // Starts 1e-8 above the end of the first piece, and its own end returns to that piece's start,
    // so both joints are tested.
    ASSERT_EQ(AddLoop(m, {6.5, 6.5 + 1e-8, 6.5, 2.5, 2.5, 2.5}, false, true), 0);
    // The links are already set here, without a call to SortBoundarySegments.
    EXPECT_EQ(m->boundaries[1].next, 2);
    EXPECT_EQ(m->boundaries[2].previous, 1);
    EXPECT_EQ(m->boundaries[2].next, 1);
    EXPECT_EQ(m->boundaries[1].previous, 2);
    EXPECT_EQ(m->boundaries[1].vertices[1], m->boundaries[2].vertices[0]);
    const int e = m->boundaries[1].edges[0];
    // The edge must end at the shared vertex too, or it would disagree with the boundary's vertex
    // list.
    EXPECT_EQ(m->edges[e].end, m->boundaries[2].vertices[0]);
    ASSERT_EQ(HR_TriangulateMesh(m), 0);
    double sum = 0;
    for (const auto& t : MeshTriangles(m))
        sum += UVArea(m, t);
    // The pieces enclose a right triangle with legs of 4, area 8. The tolerance is wider than
    // elsewhere because the joint was 1e-8 off.
    EXPECT_NEAR(sum, 100 - 8, 1e-6);
}

TEST(MeshBnd, FindCellAndVertex)
{
    MeshPtr p;
    p.m = Grid10();
    HR_Mesh* m = p.m;
    HR_MeshCell* big = &m->rows[3][3];
    ASSERT_EQ(HR_SplitMeshCell(m, big), 0);
    // Corner 2 is a cell's low u, low v corner and corner 0 its high one; the children are
    // numbered the same way.
    const HR_MeshVertex &lo = m->vertices[big->corner[2]], &hi = m->vertices[big->corner[0]];
    const double um = 0.5 * (lo.u + hi.u), vm = 0.5 * (lo.v + hi.v);
    HR_MeshCell* c = nullptr;
    int sides = -1;
    // On the side shared with the split cell the finer cell wins.
    ASSERT_EQ(HR_FindMeshCell(hi.u, 0.5 * (lo.v + vm), m, &c, &sides), 0);
    EXPECT_EQ(c, big->child[3]);
    EXPECT_EQ(sides, 1);
    ASSERT_EQ(HR_FindMeshCell(lo.u, lo.v, m, &c, &sides), 0);
    EXPECT_EQ(c, big->child[2]);
    // The point lies on both low sides of the child: 4 for u min plus 8 for v min.
    EXPECT_EQ(sides, 12);
    ASSERT_EQ(HR_FindMeshCell(10.0, 10.0, m, &c, &sides), 0);
    EXPECT_EQ(c, &m->rows[9][9]);
    EXPECT_EQ(sides, 3);
    // The split put a vertex at the cell's centre, which is the low corner of the high child.
    EXPECT_EQ(HR_FindMeshVertex(m, um, vm), big->child[0]->corner[2]);
    // This point is the middle of a side between two children, where no vertex exists yet, so the
    // result is 0; once one is added there, the same lookup returns its index.
    EXPECT_EQ(HR_FindMeshVertex(m, 0.5 * (lo.u + um), vm), 0);
    const int v = HR_AddCellVertex(m, 1, 0, 0.5 * (lo.u + um), vm, nullptr);
    EXPECT_EQ(HR_FindMeshVertex(m, 0.5 * (lo.u + um), vm), v);
}

}  // namespace

}  // namespace MESH_BND_test
