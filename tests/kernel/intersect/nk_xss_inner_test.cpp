// The inner tracing pass: a sphere touching a plane and the bicubic bowl
// on a plane give one reference point (the bowl's although four span pairs
// meet at it), a saddle on a plane gives a branch point with four start
// points whose codes follow the sense of the plane's normal; the
// classification of surface pairs; cell duplicates and where a cell lies;
// a saddle a hair off a plane, whose branches pass it far off, starts none.
#include "tests/kernel/nk_xss_fixture.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nk_xss_inner_test {

namespace {

std::vector<NK_XSS_REFPT*> RefPts(NK_XSS_HEADER* h)
{
    std::vector<NK_XSS_REFPT*> out;
    for (NK_XSS_REFPT* r = h->refpt0; r;) {
        out.push_back(r);
        r = r->next == h->refpt0 ? nullptr : r->next;
    }
    return out;
}

std::vector<NK_XSS_PT*> Loose(NK_XSS_WORK* w)
{
    std::vector<NK_XSS_PT*> out;
    for (NK_XSS_PT* p = w->pts; p;) {
        out.push_back(p);
        p = p->next == w->pts ? nullptr : p->next;
    }
    return out;
}

// The plane z = 0 as one bicubic span over [-1, 1]^2 (normal +z or, with
// x and y exchanged, -z).
NK_SURFACE* Plane(bool up)
{
    return Quadric(1, 0, 0, 0, !up);
}

// The copies of the cell tagged tag in the span pairs, one count per pair
// that holds any.
int CopiesOf(NK_XSS_WORK* w, int tag)
{
    int copies = 0;
    for (NK_XSS_SROW* row = w->spairs; row;) {
        for (NK_XSS_SPAIR* p = row->pairs; p;) {
            for (NK_XSS_CELL* c = p->cells; c;) {
                copies += c->tag == tag;
                c = c->next == p->cells ? nullptr : c->next;
            }
            p = p->next == row->pairs ? nullptr : p->next;
        }
        row = row->next == w->spairs ? nullptr : row->next;
    }
    return copies;
}

} // namespace

TEST(nk_xss_inner, SphereRestingOnAPlane)
{
    NkStart();
    // The plane y = 1 touches the unit sphere at a corner of four spans.
    const double P00[3] = {-3, 1, -3}, P10[3] = {3, 1, -3}, P01[3] = {-3, 1, 3}, P11[3] = {3, 1, 3};
    for (bool out : {false, true}) {
        NK_SURFACE* s = SphereAt(0, 0);
        NK_SURFACE* p = out ? Bilinear(1, P00, P01, P10, P11) : Bilinear(1, P00, P10, P01, P11);
        {
            XssRun run(s, p, 1e-6);
            ASSERT_EQ(run.err, 0);
            run.Inner();
            ASSERT_EQ(run.err, 0);
            ASSERT_NE(run.work.pclass, nullptr);
            EXPECT_EQ(run.work.pclass->kind, 1);  // closed forms ran
            std::vector<NK_XSS_REFPT*> r = RefPts(&run.hdr);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_NEAR(r[0]->Va[1], 1.0, 1e-9);
            EXPECT_NEAR(r[0]->dist, 0.0, 1e-9);
            EXPECT_EQ(r[0]->ptype, out ? 1 : -1);  // the sphere's normal points out
            EXPECT_TRUE(Loose(&run.work).empty());
        }
        nk_free_srf(&s);
        nk_free_srf(&p);
    }
}

TEST(nk_xss_inner, BowlOnAPlaneAtACornerOfFourSpans)
{
    NkStart();
    NK_SURFACE* a = Quadric(4, 0, 1);
    NK_SURFACE* b = Plane(true);
    {
        XssRun run(a, b, 1e-6);
        ASSERT_EQ(run.err, 0);
        run.Inner();
        ASSERT_EQ(run.err, 0);
        EXPECT_EQ(run.work.pclass->kind, -1);
        std::vector<NK_XSS_REFPT*> r = RefPts(&run.hdr);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(nk_v_len(r[0]->Va, 3), 0.0, 1e-9);
        EXPECT_NEAR(nk_v_len(r[0]->Vb, 3), 0.0, 1e-9);
        EXPECT_NEAR(r[0]->dist, 0.0, 1e-12);
        EXPECT_EQ(r[0]->ptype, 1);
        EXPECT_TRUE(Loose(&run.work).empty());
        // the cell was copied to the four span pairs at the bowl's bottom
        int copies = 0;
        for (NK_XSS_SROW* row = run.work.spairs; row;) {
            for (NK_XSS_SPAIR* p = row->pairs; p;) {
                for (NK_XSS_CELL* c = p->cells; c;) {
                    if (c->tag == r[0]->V_id) {
                        ++copies;
                        int corner, side;
                        nk_snode_pt_where(row->snodeA, c->uvA0[0], c->uvA0[1], &corner, &side);
                        EXPECT_GE(corner, 0);
                    }
                    c = c->next == p->cells ? nullptr : c->next;
                }
                p = p->next == row->pairs ? nullptr : p->next;
            }
            row = row->next == run.work.spairs ? nullptr : row->next;
        }
        EXPECT_EQ(copies, 4);
    }
    nk_free_srf(&a);
    nk_free_srf(&b);
}

TEST(nk_xss_inner, SaddleOnAPlaneStartsFourBranches)
{
    NkStart();
    const double h = std::sqrt(0.5);
    for (bool up : {true, false}) {
        NK_SURFACE* a = Quadric(1, 0, 1, -1);  // z = x^2 - y^2
        NK_SURFACE* b = Plane(up);
        {
            XssRun run(a, b, 1e-6);
            ASSERT_EQ(run.err, 0);
            run.Inner();
            ASSERT_EQ(run.err, 0);
            std::vector<NK_XSS_REFPT*> r = RefPts(&run.hdr);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_NEAR(nk_v_len(r[0]->Va, 3), 0.0, 1e-9);
            std::vector<NK_XSS_PT*> s = Loose(&run.work);
            ASSERT_EQ(s.size(), 4u);
            // pairs of opposite directions, the first two of code +2
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(s[i]->tag, r[0]->V_id);
                EXPECT_EQ(s[i]->inner, 1);
                EXPECT_EQ(s[i]->code, i < 2 ? 2 : -2);
                EXPECT_NEAR(std::fabs(s[i]->T[0]), h, 1e-9);
                EXPECT_NEAR(std::fabs(s[i]->T[1]), h, 1e-9);
                EXPECT_NEAR(s[i]->T[2], 0.0, 1e-9);
                // the parameter direction maps onto T on both surfaces
                double P[3], Su[3], Sv[3];
                nk_eval_srf_d1(s[i]->grpB.u, s[i]->grpB.v, b, P, Su, Sv);
                double D[3];
                for (int k = 0; k < 3; ++k)
                    D[k] = s[i]->grpB.du * Su[k] + s[i]->grpB.dv * Sv[k];
                nk_v_unit(D, 3);
                EXPECT_NEAR(nk_v_dot(D, s[i]->T, 3), 1.0, 1e-9);
            }
            EXPECT_NEAR(nk_v_dot(s[0]->T, s[1]->T, 3), -1.0, 1e-12);
            EXPECT_NEAR(nk_v_dot(s[2]->T, s[3]->T, 3), -1.0, 1e-12);
            EXPECT_NEAR(nk_v_dot(s[0]->T, s[2]->T, 3), 0.0, 1e-9);
            // the code +2 pair runs along x = y with the plane's normal up,
            // along x = -y with it down
            EXPECT_NEAR(s[0]->T[0] * s[0]->T[1], up ? 0.5 : -0.5, 1e-9);
        }
        nk_free_srf(&a);
        nk_free_srf(&b);
    }
}

// The saddle z = c + x^2 - y^2 / 2 a hair c off the plane z = 0: the plane
// meets it in two hyperbola branches whose vertices lie sqrt(2 c) (c > 0) or
// sqrt(-c) from the saddle. Within the tolerance of each other there,
// the surfaces touch at the saddle only while the branches pass within ten
// tolerances of it: such a contact starts four branches; one they pass
// farther off is no point of the intersection (no reference point, no
// start), and neither is a near miss beyond the tolerance. A bowl a hair
// off stays a tangent point. The faces' intersection follows the branches
// through their vertices.
TEST(nk_xss_inner, SaddleAHairOffAPlane)
{
    NkStart();
    const struct {
        double c, sy;
        int contact, refpts, starts;
    } cases[] = {
        {1e-12, -0.5, 1, 1, 4}, {3e-8, -0.5, 0, 0, 0}, {-3e-8, -0.5, 0, 0, 0},
        {3e-6, -0.5, 0, 0, 0},  {3e-8, 1, 1, 1, 0},
    };
    for (const auto& k : cases) {
        NK_SURFACE* a = Quadric(1, k.c, 1, k.sy);
        NK_SURFACE* b = Floor(true);
        const double P0[3] = {0, 0, k.c}, P1[3] = {0, 0, 0}, N[3] = {0, 0, 1};
        const double uvA[2] = {0, 0}, uvB[2] = {0.5, 0.5};
        NK_XSS_CELL* cell = nullptr;
        nk_xss_bld_cell(&cell, 0, 1, P0, P1, N, N, uvA, uvB, uvA, uvB);
        EXPECT_EQ(nk_xss_cell_contact(a, b, cell), k.contact) << k.c << " " << k.sy;
        nk_xss_free_cells(&cell);
        {
            XssRun run(a, b, 1e-6);
            ASSERT_EQ(run.err, 0);
            run.Inner();
            ASSERT_EQ(run.err, 0);
            EXPECT_EQ((int)RefPts(&run.hdr).size(), k.refpts) << k.c << " " << k.sy;
            EXPECT_EQ((int)Loose(&run.work).size(), k.starts) << k.c << " " << k.sy;
        }
        if (k.sy < 0 && std::fabs(k.c) < 1e-6 && !k.contact) {
            NK_FACE* fa = nk_srf_to_face((NK_SURFACE*)nk_copy(a));
            NK_FACE* fb = nk_srf_to_face((NK_SURFACE*)nk_copy(b));
            int n = -1;
            double* pts = nullptr;
            void* crvs = nullptr;
            EXPECT_EQ(nk_x_ob_ob(fa, fb, &n, &pts, &crvs), 0) << k.c;
            std::vector<NK_CURVE*> branches;
            for (int i = 0; crvs && i < nk_count(crvs); ++i)
                branches.push_back((NK_CURVE*)nk_child(crvs, i));
            EXPECT_EQ(branches.size(), 2u) << k.c;
            const double vertex = std::sqrt(k.c > 0 ? 2 * k.c : -k.c);
            for (NK_CURVE* C : branches) {
                double dom[2], nearest = 1;
                nk_crv_domain(C, dom);
                for (int i = 0; i <= 4000; ++i) {
                    double P[3];
                    nk_eval1_0(dom[0] + (dom[1] - dom[0]) * i / 4000.0, C, P);
                    EXPECT_NEAR(P[2], 0.0, 1e-7);
                    EXPECT_NEAR(k.c + P[0] * P[0] - 0.5 * P[1] * P[1], 0.0, 1e-7);
                    nearest = std::min(nearest, std::hypot(P[0], P[1]));
                }
                EXPECT_NEAR(nearest, vertex, 0.01 * vertex) << k.c;
            }
            nk_free(&crvs);
            nk_mem_free((void**)&pts, (size_t)std::max(n, 0) * 3 * sizeof(double));
            nk_free((void**)&fa);
            nk_free((void**)&fb);
        }
        nk_free_srf(&a);
        nk_free_srf(&b);
    }
}

TEST(nk_xss_inner, ClassificationOfPairs)
{
    NkStart();
    NK_SURFACE* sph = SphereAt(0, 0);
    NK_SURFACE* pln = Floor(true);
    NK_SURFACE* bowl = Quadric(1, 0, 1);
    struct Case {
        NK_SURFACE* a;
        NK_SURFACE* b;
        int kind;
    };
    for (const Case& t : {Case{sph, pln, 0}, Case{pln, sph, 0}, Case{pln, pln, -1},
                          Case{sph, bowl, -1}}) {
        NK_XSS_WORK w{};
        w.srfA = t.a;
        w.srfB = t.b;
        nk_xss_pclass_set(&w);
        ASSERT_NE(w.pclass, nullptr);
        EXPECT_EQ(w.pclass->kind, t.kind);
        w.pclass->kind = 1;
        nk_xss_pclass_set(&w);  // kept
        EXPECT_EQ(w.pclass->kind, 1);
        nk_xss_free_work(&w);
    }
    nk_free_srf(&sph);
    nk_free_srf(&pln);
    nk_free_srf(&bowl);
}

TEST(nk_xss_inner, CellsKnownAndWhere)
{
    NkStart();
    NK_SURFACE* a = FlatGrid(2, 2);
    const double P[3] = {}, N[3] = {0, 0, 1};
    const double uv1[2] = {0.5, 0.5}, uv2[2] = {1, 1}, far[3] = {5, 5, 5};
    NK_XSS_CELL* ring = nullptr;
    nk_xss_bld_cell(&ring, 0, 1, P, P, N, N, uv1, uv1, uv1, uv1);
    NK_XSS_CELL* other = nullptr;
    nk_xss_bld_cell(&other, 0, 2, far, far, N, N, uv2, uv2, uv2, uv2);
    EXPECT_EQ(nk_xss_cell_known(other, ring, 1e-6), 0);
    EXPECT_EQ(nk_xss_cell_known(other, nullptr, 1e-6), 0);
    other->uvA0[0] = 0.5 + 1e-11;  // its boxes were made at the old point
    EXPECT_EQ(nk_xss_cell_known(other, ring, 1e-6), 0);
    nk_free_mmbox(&other->boxA, 2);
    other->uvA0[1] = 0.5;
    EXPECT_EQ(nk_xss_cell_known(other, ring, 1e-6), 1);  // boxes overlap within 1e-10
    NK_SNODE* s00 = nk_srf_snode_at(a, 0, 0);
    NK_SNODE* s11 = nk_srf_snode_at(a, 1, 1);
    EXPECT_EQ(nk_xss_cell_where(ring, s00, s00), 4);
    EXPECT_EQ(nk_xss_cell_where(ring, s11, s11), 0);
    EXPECT_EQ(nk_xss_cell_where(ring, s00, s11), 1);
    EXPECT_EQ(nk_xss_cell_where(ring, s11, s00), 2);
    ring->uvA0[0] = 1;
    nk_free_mmbox(&ring->boxA, 2);
    EXPECT_EQ(nk_xss_cell_where(ring, s00, s00), 3);
    nk_xss_free_cells(&ring);
    nk_xss_free_cells(&other);
    nk_free_srf(&a);
}

// A cone whose pole is side 1 (the column u = 1 at its apex): a contact at
// the pole is spread along that side, to the pair of every span of the
// side with the spans around the point on the other surface; with a pole
// on both surfaces, to every pair of the two sides' spans.
TEST(nk_xss_inner, ContactAtAPoleOnSideOneSpreadsAlongTheSide)
{
    NkStart();
    auto cone = []() { return Revolve(3, {1, 0, 1, 0, 1, 1}, 1, {0, 1}, true); };
    NK_SURFACE* a = cone();
    NK_SURFACE* b = FlatGrid(2, 2);
    NK_SURFACE* c2 = cone();
    ASSERT_EQ(nk_q_srf_pole(a, 1), 1);
    const int poles[4] = {0, 1, 0, 0};
    auto cells_by_pair = [](NK_XSS_WORK* w) {
        std::vector<int> n;
        for (NK_XSS_SROW* r = w->spairs; r; r = r->next == w->spairs ? nullptr : r->next)
            for (NK_XSS_SPAIR* p = r->pairs; p; p = p->next == r->pairs ? nullptr : p->next) {
                int k = 0;
                for (NK_XSS_CELL* q = p->cells; q; q = q->next == p->cells ? nullptr : q->next) {
                    EXPECT_EQ(q->uvA1[0], 1.0);  // on A's pole side
                    EXPECT_EQ(q->tag, 7);
                    ++k;
                }
                n.push_back(k);
            }
        return n;
    };
    NK_XSS_CELL* ring = nullptr;
    NK_XSS_CELL* cell = nk_xss_cell_push(&ring);
    ASSERT_NE(cell, nullptr);
    cell->tag = 7;
    cell->uvA1[0] = 1, cell->uvA1[1] = 0.5;
    cell->uvB1[0] = 0.5, cell->uvB1[1] = 0.5;
    {
        NK_XSS_WORK w{};
        w.srfA = a;
        w.srfB = b;
        ASSERT_TRUE(nk_srf_find_span(0.5, 0.5, b));
        nk_xss_spread_pole_a(&w, cell, b->node, poles);
        EXPECT_EQ(cells_by_pair(&w), std::vector<int>(4, 1));  // the four quarter spans
        nk_xss_free_work(&w);
    }
    {
        cell->uvB1[0] = 1;
        NK_XSS_WORK w{};
        w.srfA = a;
        w.srfB = c2;
        nk_xss_spread_poles(&w, cell, poles, poles);
        EXPECT_EQ(cells_by_pair(&w), std::vector<int>(16, 1));
        nk_xss_free_work(&w);
    }
    nk_xss_free_cells(&ring);
    nk_free_srf(&a);
    nk_free_srf(&b);
    nk_free_srf(&c2);
}

// The unit sphere standing on the plane z = 0 touches it at its pole (the
// sphere's partial along the pole side vanishes there): one isolated
// reference point, its sense from the normals, and the cell copied to the
// pairs of all four spans around the pole.
TEST(nk_xss_inner, SphereRestingOnAPlaneAtItsPole)
{
    NkStart();
    for (bool up : {true, false}) {
        NK_SURFACE* s = SphereAt(0, 1);
        NK_SURFACE* p = Floor(up);
        {
            XssRun run(s, p, 1e-6);
            ASSERT_EQ(run.err, 0);
            run.Inner();
            ASSERT_EQ(run.err, 0);
            std::vector<NK_XSS_REFPT*> r = RefPts(&run.hdr);
            ASSERT_EQ(r.size(), 1u);
            EXPECT_NEAR(nk_v_len(r[0]->Va, 3), 0.0, 1e-9);
            EXPECT_NEAR(nk_v_len(r[0]->Vb, 3), 0.0, 1e-9);
            EXPECT_NEAR(r[0]->pVa[1], 0.0, 1e-9);  // on the pole side v = 0
            EXPECT_NEAR(r[0]->dist, 0.0, 1e-9);
            EXPECT_EQ(r[0]->ptype, up ? -1 : 1);  // the sphere's normal points down there
            EXPECT_TRUE(Loose(&run.work).empty());
            EXPECT_EQ(CopiesOf(&run.work, r[0]->V_id), 4);
        }
        nk_free_srf(&s);
        nk_free_srf(&p);
    }
}

// Where a contact lies in the leaves that meet the other surface: at a
// corner or on a side (its corner or side parameters taken), or inside.
TEST(nk_xss_inner, CellLocatedAtCornersAndSides)
{
    NkStart();
    NK_SURFACE* a = Quadric(4, 0, 1);  // spans of 0.5 over [-1, 1]^2
    NK_SURFACE* b = Plane(true);
    struct Case {
        double uA[2], uB[2];
        int codeA, codeB;
        double uvA1[2], uvB1[2];
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, 0, 2, {0, 0}, {}},
        {{0, 0.25}, {0, 0.25}, 1, 2, {0, 0.25}, {}},
        {{-0.25, 0}, {-0.25, 0}, 1, 2, {-0.25, 0}, {}},
        {{0.25, 0.25}, {0.25, 0.25}, 2, 2, {}, {}},
        {{-1, -1}, {-1, -1}, 0, 0, {-1, -1}, {-1, -1}},
        {{0.2, 0.1}, {1, 0.4}, 2, 1, {}, {1, 0.4}},
    };
    {
        XssRun run(a, b, 1e-6);
        ASSERT_EQ(run.err, 0);
        for (const Case& t : cases) {
            NK_XSS_CELL* ring = nullptr;
            NK_XSS_CELL* c = nk_xss_cell_push(&ring);
            ASSERT_NE(c, nullptr);
            nk_v_copy(t.uA, c->uvA0, 2);
            nk_v_copy(t.uB, c->uvB0, 2);
            nk_eval_srf_pt(t.uA[0], t.uA[1], a, c->P0);
            nk_eval_srf_pt(t.uB[0], t.uB[1], b, c->P1);
            c->uvA1[0] = c->uvA1[1] = c->uvB1[0] = c->uvB1[1] = 9;
            NK_SNODE* sa = nullptr;
            NK_SNODE* sb = nullptr;
            int ca = -1, cb = -1;
            nk_xss_cell_locate(&run.work, c, &sa, &sb, &ca, &cb);
            EXPECT_NE(sa, nullptr);
            EXPECT_NE(sb, nullptr);
            EXPECT_EQ(ca, t.codeA) << t.uA[0] << ", " << t.uA[1];
            EXPECT_EQ(cb, t.codeB) << t.uB[0] << ", " << t.uB[1];
            for (int k = 0; k < 2; ++k) {
                EXPECT_NEAR(c->uvA1[k], t.codeA < 2 ? t.uvA1[k] : 9.0, 1e-9);
                EXPECT_NEAR(c->uvB1[k], t.codeB < 2 ? t.uvB1[k] : 9.0, 1e-9);
            }
            nk_xss_free_cells(&ring);
        }
    }
    nk_free_srf(&a);
    nk_free_srf(&b);
}

}  // namespace nk_xss_inner_test
