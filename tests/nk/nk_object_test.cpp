// Kernel objects in the scene: wrapping kernel objects in nk_object
// headers, their display trees, drawing into the back buffer, highlight,
// duplicate, undo and free.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "nk_scene_fixture.h"
#include "tests/nk/nk_face_fixture.h"

namespace nk_object_test {


// A spline becomes a one-spline curve and is itself consumed; a 2-D curve
// comes back at z = 0; a class the scene cannot show is refused and stays
// the caller's.
TEST_F(NkScene, NewObjectsByClass)
{
    ASSERT_EQ(AddToScene(CubicSpline(3)), 1);
    Header* h = FirstHeader;
    ASSERT_TRUE(h);
    EXPECT_EQ(h->class_index, NkObjectClassIndex);
    NK_CURVE* crv = (NK_CURVE*)GetHeaderNkObject(h);
    ASSERT_EQ(nk_ob_rec(crv), NK_CURVE_ID);
    EXPECT_EQ(crv->nbs, 1);
    EXPECT_EQ(Root(h)->nkobp, crv);
    EXPECT_EQ(GetNkObjectNode(crv), Root(h));
    EXPECT_EQ(GetNkObjectHeader(crv), h);
    EXPECT_EQ(IsNkObjectRoot(crv), 1);
    EXPECT_EQ(Root(h)->bezlist.num, 1);
    EXPECT_EQ(std::vector<int>(h->color, h->color + 4), (std::vector<int>{255, 255, 255, 0}));

    Header* flat = NewNkObject(CubicSpline(2));
    ASSERT_TRUE(flat);
    NK_CURVE* c2 = (NK_CURVE*)GetHeaderNkObject(flat);
    EXPECT_EQ(c2->dim, 3);
    double P[3] = {1, 1, 1};
    ASSERT_GE(nk_eval1_0(0.5, c2, P), 0);
    EXPECT_DOUBLE_EQ(P[0], 2);
    EXPECT_DOUBLE_EQ(P[1], 1.5);
    EXPECT_EQ(P[2], 0);
    FreeHeader(flat);

    NK_OB point = {NK_POINT_ID, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(NewNkObject(&point), nullptr);
    EXPECT_EQ(AddToScene(&point), 0);
    EXPECT_EQ(AddToScene(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "NewNkObject(): Couldn't convert input object: NK_POINT\n"
              "NewNkObject(): Couldn't convert input object: NK_POINT\n");
    EXPECT_EQ(point.rec, NK_POINT_ID);
    EXPECT_EQ(point.id, nullptr);
}

// A face with four edged tedges: four tedge nodes under the face node, each
// with the node of its line edge (one span); a two-face shell keeps its
// shell node and pairs the nodes of twin tedges; a one-face shell gives
// up its face.
TEST_F(NkScene, DisplayTreeShapes)
{
    Header* h = NewNkObject(SquareFace());
    ASSERT_TRUE(h);
    DisplayNode* face = Root(h);
    EXPECT_EQ(nk_ob_rec(face->nkobp), NK_FACE_ID);
    ASSERT_EQ(Children(face), 4);
    DisplayNode* prev = nullptr;
    for (DisplayNode* te = face->child; te; prev = te, te = te->next) {
        EXPECT_EQ(nk_ob_rec(te->nkobp), NK_TEDGE_ID);
        EXPECT_EQ(te->parent, face);
        EXPECT_EQ(te->prev, prev);
        EXPECT_EQ(te->header, h);
        ASSERT_EQ(Children(te), 1);
        EXPECT_EQ(te->child->nkobp, ((NK_TEDGE*)te->nkobp)->edge);
        EXPECT_EQ(te->child->bezlist.num, 1);
        EXPECT_EQ(((NK_OB*)te->child->nkobp)->id, te->child);
        EXPECT_EQ(((NK_CURVE*)te->child->nkobp)->owner, te->nkobp);
        EXPECT_EQ(te->twin, nullptr);
    }
    FreeHeader(h);

    NK_SHELL* pillow = Pillow();
    Header* s = NewNkObject(pillow);
    ASSERT_TRUE(s);
    DisplayNode* sh = Root(s);
    EXPECT_EQ(sh->nkobp, pillow);
    ASSERT_EQ(Children(sh), 2);
    DisplayNode* a = sh->child;
    DisplayNode* b = a->next;
    EXPECT_EQ(((NK_FACE*)a->nkobp)->flipnorm, 0);
    EXPECT_EQ(((NK_FACE*)b->nkobp)->flipnorm, 1);
    DisplayNode* ta = a->child;
    DisplayNode* tb = b->child;
    for (int i = 0; i < 4; ++i, ta = ta->next, tb = tb->next) {
        ASSERT_TRUE(ta && tb);
        EXPECT_EQ(ta->twin, tb);
        EXPECT_EQ(tb->twin, ta);
        EXPECT_EQ(Children(tb), 0);  // the twin side owns no edge
    }
    FreeHeader(s);

    NK_FACE* alone = SquareFace();
    NK_SHELL* one = nk_bld_sh(nullptr, nullptr, nullptr, 0, alone);
    Header* f = NewNkObject(one);
    ASSERT_TRUE(f);
    EXPECT_EQ(GetHeaderNkObject(f), alone);
    EXPECT_EQ(alone->owner, nullptr);
    FreeHeader(f);
}

// Iso-curves of a one-span face by density: with the face's iso-curves
// replaced by its straight diagonal for the test, the face node holds one
// span per iso-curve the density asks for, at the build and after a rebuild
// of the Bezier lists.
static void* diagonal_iso(void*, double, int)
{
    const double P[3] = {0, 0, 0}, Q[3] = {1, 1, 0};
    return LineCurve(3, P, Q, 0, 1);
}

TEST_F(NkScene, FaceIsoCurvesFollowTheDensity)
{
    NK_CLASS_REC* rec = nk_class_table[NK_FACE_ID];
    void* (*saved)(void*, double, int) = rec->split2;
    rec->split2 = diagonal_iso;
    const struct { int density, spans; } cases[] = {{1, 2}, {3, 4}, {0, 0}, {-1, 0}, {2, 2}};
    for (const auto& c : cases) {
        ConstantParameterDensity = c.density;
        Header* h = NewNkObject(SquareFace());
        ASSERT_TRUE(h);
        EXPECT_EQ(((NkObjectHeader*)h)->density, c.density);
        EXPECT_EQ(Root(h)->bezlist.num, c.spans) << "density " << c.density;
        RebuildBezlists(h);
        if (c.density >= 0) {
            EXPECT_EQ(Root(h)->bezlist.num, c.spans) << "rebuilt, density " << c.density;
        }
        FreeHeader(h);
    }
    rec->split2 = saved;
}

// A line in the scene lies in the back buffer in its layer's colour; after
// the select slot in the selection colour; on a hidden layer not at all,
// and its display list is then empty.
TEST_F(NkScene, LinePixelsByLayerAndSelection)
{
    Viewport* vp = MakeViewport(200, 150);
    ASSERT_TRUE(vp && vp->rows);
    ClearBuffer(vp);
    ASSERT_EQ(AddToScene(LineSpline(-20, 20)), 1);
    Header* h = FirstHeader;
    const int layer_color = GetObjectLayerColorIndex(h);
    ASSERT_NE(layer_color, BackgroundIndex);
    ASSERT_NE(layer_color, SelectColorIndex);
    const double on[3] = {0, 0, 0}, left[3] = {-10, 0, 0};
    EXPECT_EQ(PixelAt(vp, on), layer_color);
    EXPECT_EQ(PixelAt(vp, left), layer_color);
    EXPECT_EQ(PixelAt(vp, on, 3), BackgroundIndex);

    Dlist* dl = FindDlist(Root(h)->dlists, vp);
    ASSERT_TRUE(dl);
    EXPECT_GE(dl->numlines, 1);
    double r[4];
    ASSERT_EQ(Class().screen_rect(h, vp, r), 1);
    EXPECT_LT(r[0], r[2]);

    ASSERT_EQ(Class().select(h), 1);
    EXPECT_EQ(h->flags & HEADER_SELECTED, (uint32_t)HEADER_SELECTED);
    EXPECT_EQ(Root(h)->highlight, SelectColorIndex);
    DrawObjectInAllViewports(h);
    EXPECT_EQ(PixelAt(vp, on), SelectColorIndex);
    ASSERT_EQ(Class().deselect(h), 1);
    EXPECT_EQ(Root(h)->highlight, 0);
    EXPECT_EQ(h->flags & HEADER_SELECTED, 0u);

    ((LayerRecord*)GetListItem(&Layers, 0))->visible = 0;
    ClearBuffer(vp);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
    EXPECT_EQ(PixelAt(vp, on), BackgroundIndex);
    EXPECT_EQ(FindDlist(Root(h)->dlists, vp)->numlines, 0);
}

// The dump names each node with its pointers, the Bezier list's counts and
// one line per display list, then an empty line.
TEST_F(NkScene, DebugDumpOfACurve)
{
    MakeViewport(120, 90);
    MakeViewport(80, 60);
    ASSERT_EQ(AddToScene(CubicSpline(3)), 1);
    DisplayNode* root = Root(FirstHeader);
    testing::internal::CaptureStdout();
    DumpDisplayTree(root);
    const std::string out = testing::internal::GetCapturedStdout();
    char head[400];
    snprintf(head, sizeof head,
             "NK_CURVE ptr %p parent %p  next %p  prev %p  child %p  twin %p nkobp %p hanger %p\n"
             "    bezlist num = 1 max = 1\n",
             (void*)root, (void*)nullptr, (void*)nullptr, (void*)nullptr, (void*)nullptr,
             (void*)nullptr, root->nkobp, (void*)root);
    EXPECT_EQ(out.substr(0, strlen(head)), head);
    size_t lines = 0, at = 0;
    while ((at = out.find("    dlist viewptr = ", at)) != std::string::npos)
        ++lines, ++at;
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

// Highlighting a face of a shell shows its edge curves and the edge curves
// its twins own on the neighbouring face.
TEST_F(NkScene, HighlightOfAFaceReachesTwinEdges)
{
    Header* s = NewNkObject(Pillow());
    ASSERT_TRUE(s);
    DisplayNode* b = Root(s)->child->next;  // the face without edges of its own
    HighlightNkObject(b->nkobp, 7);
    EXPECT_EQ(b->highlight, 7);
    for (DisplayNode* te = b->child; te; te = te->next) {
        EXPECT_EQ(te->highlight, 7);
        ASSERT_TRUE(te->twin && te->twin->child);
        EXPECT_EQ(te->twin->child->highlight, 7);
    }
    CreateHeader(s);
    EXPECT_EQ(ClearAllHighlights(), 1);
    EXPECT_EQ(ClearAllHighlights(), 0);
    SetNkObjectSelectFlag(b->nkobp, 1);
    EXPECT_EQ(Root(s)->child->child->child->highlight, 1);
    SetHeaderSelectFlag(s, 0);
    EXPECT_EQ(Root(s)->child->child->child->highlight, 0);
}

// Duplicate of a selected object highlights the copy with 1 and keeps the
// attributes; add, duplicate, undo, redo and free leave nothing behind.
TEST_F(NkScene, DuplicateUndoRedoFree)
{
    BeginCommandRecord();
    ASSERT_EQ(AddToScene(CubicSpline(3)), 1);
    EndCommandRecord();
    Header* h = FirstHeader;
    h->layer = 0;
    h->value = 42;
    h->strings[1] = strdup("texture");
    ((NkObjectHeader*)h)->density = 5;
    h->flags |= HEADER_SELECTED;
    Header* d = DuplicateObject(h);
    ASSERT_TRUE(d);
    EXPECT_NE(GetHeaderNkObject(d), GetHeaderNkObject(h));
    EXPECT_EQ(GetNkObjectHeader(GetHeaderNkObject(d)), d);
    EXPECT_EQ(Root(d)->highlight, 1);
    EXPECT_EQ(d->value, 42);
    EXPECT_STREQ(d->strings[1], "texture");
    EXPECT_NE(d->strings[1], h->strings[1]);
    EXPECT_EQ(((NkObjectHeader*)d)->density, 5);
    EXPECT_EQ(d->flags & HEADER_SELECTED, (uint32_t)HEADER_SELECTED);
    BeginCommandRecord();
    CreateHeader(d);
    DeleteHeader(h);
    EndCommandRecord();
    EXPECT_EQ(Root(h)->bezlist.num, 0);  // the undo pool keeps no spans
    ASSERT_EQ(Undo(), 1);
    EXPECT_EQ(Root(h)->bezlist.num, 1);
    ASSERT_EQ(Redo(), 1);
    EXPECT_EQ(FirstHeader, d);
}

// A shell is transformed only by an affine map; a world box comes from the
// kernel object's box.
TEST_F(NkScene, ShellTransformAndWorldBox)
{
    Header* s = NewNkObject(Pillow());
    ASSERT_TRUE(s);
    EXPECT_EQ(Class().can_transform(s, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(Class().transform(s, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(Class().can_transform(s, nullptr, nullptr, 1, 0), 1);
    WorldBox box = {};
    ASSERT_EQ(Class().world_box(s, &box), 1);
    EXPECT_EQ(box.valid, 1);
    EXPECT_EQ(std::vector<double>(box.min, box.min + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(box.max, box.max + 2), (std::vector<double>{1, 1}));
    RenderMesh mesh = {};
    Header* c = NewNkObject(CubicSpline(3));
    EXPECT_EQ(Class().get_render_mesh(c, &mesh), 0);
    FreeHeader(c);
    FreeHeader(s);
}

// A chain of a million sibling nodes is freed without deep recursion.
TEST(nk_dtree, LongSiblingChainIsFreed)
{
    DisplayNode* first = nullptr;
    DisplayNode* last = nullptr;
    for (int i = 0; i < 1000000; ++i) {
        DisplayNode* n = (DisplayNode*)calloc(1, sizeof(DisplayNode));
        ASSERT_TRUE(n);
        if (last)
            last->next = n, n->prev = last;
        else
            first = n;
        last = n;
    }
    FreeDisplayTree(first);
}

// The build stack holds six levels: a seventh start reports the overflow
// and leaves its node linked but the depth where it was, so that the stops
// that follow still match their starts.
static NK_OB nested[7];
static int start_results[7], stop_results[8];

static int nesting_hook(void*)
{
    for (int i = 0; i < 7; ++i)
        start_results[i] = DisplayStartObj(&nested[i]);
    for (int i = 6; i >= 0; --i)
        stop_results[6 - i] = DisplayStopObj(&nested[i]);
    stop_results[7] = DisplayStopObj(&nested[0]);
    return 0;
}

TEST(nk_dtree, StackOverflowKeepsTheDepth)
{
    NkStart();
    InstallDisplayHooks();
    for (auto& o : nested)
        o = NK_OB{NK_CURVE_ID, nullptr};
    NkObjectHeader k = {};
    NK_OB list = {NK_LIST_ID, nullptr};
    NK_HOOK_FN saved = nk_set_app_hook(NK_LIST_ID, nesting_hook);
    testing::internal::CaptureStdout();
    EXPECT_EQ(AttachDisplayTree(&k.h, &list), 1);
    testing::internal::GetCapturedStdout();
    nk_set_app_hook(NK_LIST_ID, saved);
    EXPECT_EQ(std::vector<int>(start_results, start_results + 7),
              (std::vector<int>{1, 1, 1, 1, 1, 1, 0}));
    // The seventh's stop finds the sixth on top; the rest close in order and
    // one stop more underflows.
    EXPECT_EQ(std::vector<int>(stop_results, stop_results + 8),
              (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 0}));
    DisplayNode* n = (DisplayNode*)k.h.display;
    for (int depth = 0; depth < 7; ++depth, n = n->child)
        ASSERT_TRUE(n);
    EXPECT_EQ(n, nullptr);
    EXPECT_EQ(GetNkObjectNode(&nested[6])->parent, GetNkObjectNode(&nested[5]));
    EXPECT_EQ(AttachDisplayTree(&k.h, &list), 0);  // refused: it has a tree
    FreeDisplayTree((DisplayNode*)k.h.display);
    EXPECT_EQ(nested[6].id, nullptr);
    EXPECT_EQ(DisplayStartObj(&nested[0]), 0);  // no build open
}

// Start-up registers the class and its commands in order; "nkdebug" dumps
// the tree of each selected object, whose node the kernel object hangs on.
TEST_F(NkScene, StartUpAndDebugCommand)
{
    FreeClassTable();
    ASSERT_TRUE(CreateClassTable());
    FreeCommandList();
    double angle = 0;
    nk_get_ang_tol(&angle);
    ASSERT_EQ(InitNkObjectClass(), 1);
    double app_angle = 0;
    nk_get_ang_tol(&app_angle);
    EXPECT_EQ(app_angle, 1.5);
    nk_set_ang_tol(angle);  // the kernel's own for the other tests
    EXPECT_EQ(NkObjectClassIndex, 0);
    EXPECT_STREQ(ClassTable[0].name, "nk_object");
    std::vector<std::string> names;
    for (CommandRecord* r = CommandList; r; r = r->older)
        names.insert(names.begin(), r->name);
    EXPECT_EQ(names, (std::vector<std::string>{"nkdebug", "srf1crv", "cp", "setcheck",
                                               "oldmeshoptions", "ShowCV", "HideCV",
                                               "ShowGrev"}));
    ASSERT_EQ(AddToScene(CubicSpline(3)), 1);
    ASSERT_EQ(AddToScene(LineSpline(0, 1)), 1);
    Header* h = FirstHeader->next;  // the cubic
    h->flags |= HEADER_SELECTED;
    testing::internal::CaptureStdout();
    EXPECT_EQ(FindCommand("nkdebug")->handler(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    char head[120];
    snprintf(head, sizeof head, "NK_CURVE ptr %p parent ", h->display);
    EXPECT_EQ(out.rfind(head, 0), 0u) << out;
    char hanger[60];
    snprintf(hanger, sizeof hanger, "hanger %p\n    bezlist num = 1 max = 1\n", h->display);
    EXPECT_NE(out.find(hanger), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
    FreeCommandList();
    NkStart();
}

namespace {

// The tree's shape: class, child count and whether a twin is linked, node
// by node in walk order, with the links checked against each other.
void Shape(DisplayNode* n, DisplayNode* parent, Header* h, std::string* out)
{
    DisplayNode* prev = nullptr;
    for (; n; prev = n, n = n->next) {
        EXPECT_EQ(n->parent, parent);
        EXPECT_EQ(n->prev, prev);
        EXPECT_EQ(n->header, h);
        EXPECT_EQ(((NK_OB*)n->nkobp)->id, n);
        *out += std::to_string(nk_ob_rec(n->nkobp)) + ":" + std::to_string(Children(n)) +
                (n->twin ? "t" : "") + (n->bezlist.num ? "b" : "") + " ";
        Shape(n->child, n, h, out);
    }
}

// What the model file's reader leaves: a zeroed node on every shell, face,
// trimmed edge and 3-D curve, the root's tied to its Header.
void GiveReadNodes(void* ob, int nested, Header* h)
{
    AttachNkDisplayNode(ob, nested, nested ? nullptr : h);
    const int id = nk_ob_rec(ob);
    if (id == NK_TEDGE_ID) {
        if (((NK_TEDGE*)ob)->edge)
            GiveReadNodes(((NK_TEDGE*)ob)->edge, 1, h);
        if (((NK_TEDGE*)ob)->pedge)
            GiveReadNodes(((NK_TEDGE*)ob)->pedge, 1, h);
        return;
    }
    if (id == NK_SHELL_ID || id == NK_FACE_ID || id == NK_BOUNDARY_ID)
        for (int i = 0; i < nk_count(ob); ++i)
            GiveReadNodes(nk_child(ob, i), 1, h);
}

}  // namespace

// A shell read back gets the same tree as the same shell wrapped in the
// scene: twins, edge curves and their spans, links both ways.
TEST_F(NkScene, TreeOfAReadShellMatchesABuiltOne)
{
    Header* built = NewNkObject(Pillow());
    ASSERT_TRUE(built);
    std::string want;
    Shape(Root(built), nullptr, built, &want);

    NK_SHELL* sh = Pillow();
    NkObjectHeader* k = (NkObjectHeader*)calloc(1, sizeof(NkObjectHeader));
    k->h.class_index = (int16_t)NkObjectClassIndex;
    k->density = 1;
    GiveReadNodes(sh, 0, &k->h);
    ASSERT_EQ(LinkReadDisplayTree(sh), 1);
    std::string got;
    Shape(Root(&k->h), nullptr, &k->h, &got);
    EXPECT_EQ(got, want);
    EXPECT_EQ(want.substr(0, 5), "28:2 ");
    FreeHeader(&k->h);
    FreeHeader(built);

    NK_FACE* bare = SquareFace();
    EXPECT_EQ(LinkReadDisplayTree(bare), 0);  // no node hangs on it
    nk_free((void**)&bare);
}

namespace {

void Shift(const double* in, double* out, void*)
{
    out[0] = in[0] + 1, out[1] = in[1] + 2, out[2] = in[2];
}

void MirrorX(const double* in, double* out, void*)
{
    out[0] = -in[0], out[1] = in[1], out[2] = in[2];
}

double* Doubles(std::vector<double> v)
{
    double* d = (double*)malloc(v.size() * sizeof(double));
    std::copy(v.begin(), v.end(), d);
    return d;
}

}  // namespace

// A transform moves the curve's control points and its spans; an affine map
// carries a face's cached render mesh along, normals and winding included,
// and any other map drops it.
TEST_F(NkScene, TransformMovesGeometrySpansAndMesh)
{
    ASSERT_EQ(AddToScene(CubicSpline(3)), 1);
    Header* h = FirstHeader;
    ASSERT_EQ(Class().transform(h, Shift, nullptr, 1, 0), 1);
    NK_CURVE* c = (NK_CURVE*)GetHeaderNkObject(h);
    double P[3];
    nk_bs_end_pt(c->bs0, 1, P);
    EXPECT_EQ(std::vector<double>(P, P + 3), (std::vector<double>{5, 2, 0}));
    const HR_Bezier& span = Root(h)->bezlist.bez[0];
    EXPECT_EQ(span.cv[0] / span.cv[3], 1);
    EXPECT_EQ(span.cv[1] / span.cv[3], 2);

    Header* f = NewNkObject(SquareFace());
    ASSERT_TRUE(f);
    NkObjectHeader* k = (NkObjectHeader*)f;
    k->points = Doubles({0, 0, 0, 1, 0, 0, 0, 1, 0});
    k->vertex_normals = Doubles({0, 0, 1, 0, 0, 1, 1, 0, 0});
    k->faces = (int32_t*)malloc(3 * sizeof(int32_t));
    k->faces[0] = 0, k->faces[1] = 1, k->faces[2] = 2;
    k->face_normals = Doubles({0, 0, 1});
    k->point_count = 3;
    k->face_count = 1;
    ASSERT_EQ(Class().transform(f, MirrorX, nullptr, 1, 1), 1);
    EXPECT_EQ(std::vector<double>(k->points, k->points + 9),
              (std::vector<double>{0, 0, 0, -1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(std::vector<double>(k->vertex_normals + 6, k->vertex_normals + 9),
              (std::vector<double>{-1, 0, 0}));
    EXPECT_EQ(std::vector<int>(k->faces, k->faces + 3), (std::vector<int>{0, 2, 1}));
    EXPECT_DOUBLE_EQ(k->face_normals[2], 1);  // (0,0,0), (0,1,0), (-1,0,0) turn about +z
    double lo[3], hi[3];
    ASSERT_EQ(nk_ob_box_pts(GetHeaderNkObject(f), lo, hi), 0);
    EXPECT_EQ(lo[0], -1);
    EXPECT_EQ(hi[0], 0);
    ASSERT_EQ(Class().transform(f, Shift, nullptr, 0, 0), 1);
    EXPECT_EQ(k->points, nullptr);
    EXPECT_EQ(k->point_count, 0);
    FreeHeader(f);
}

// A one-span bicubic surface becomes a face bounded by its parameter
// rectangle: four trimmed-edge nodes, each with the node of its side curve
// of one span. The surface itself is taken either way.
TEST_F(NkScene, SurfaceBecomesAFace)
{
    std::vector<double> pts;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {double(i), double(j), (i == 1 || i == 2) && j == 1 ? 1.0 : 0.0});
    NK_SURFACE* srf = MakeSurface(3, 0, 3, 3, 0, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, pts);
    nk_set_sbox(srf);
    testing::internal::CaptureStdout();
    Header* h = NewNkObject(srf);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(h) << out;
    DisplayNode* face = Root(h);
    EXPECT_EQ(nk_ob_rec(face->nkobp), NK_FACE_ID);
    ASSERT_EQ(Children(face), 4);
    for (DisplayNode* te = face->child; te; te = te->next) {
        ASSERT_EQ(Children(te), 1);
        EXPECT_EQ(te->child->bezlist.num, 1);
    }
    FreeHeader(h);
}

namespace {

// A cubic of n spans along a sine wave across the view.
NK_SPLINE* WaveSpline(int n)
{
    std::vector<double> knots(2, 0.0), pts;
    for (int k = 0; k <= n; ++k)
        knots.push_back(k);
    knots.insert(knots.end(), 2, double(n));
    for (int i = 0; i < n + 3; ++i)
        pts.insert(pts.end(), {-20.0 + 40.0 * i / (n + 3), 5 * std::sin(0.3 * i), 0});
    return MakeSpline(3, 3, 0, 0, knots, pts);
}

}  // namespace

// A key waiting in the queue stops the regeneration at the next poll (every
// 100 spans): the list keeps the lines of the first 100 spans and the
// answer is still 1. A node showing control points covers the whole view.
TEST_F(NkScene, RegenerationStopsOnInputAndDecoratedNodesCoverTheView)
{
    Viewport* vp = MakeViewport(160, 120);
    ASSERT_TRUE(vp);
    Header* h = NewNkObject(WaveSpline(300));
    ASSERT_TRUE(h);
    DisplayNode* root = Root(h);
    ASSERT_EQ(regenobject(root, vp), 1);
    const int all = FindDlist(root->dlists, vp)->numlines;

    Header* first100 = NewNkObject(WaveSpline(300));
    Bezlist& b = Root(first100)->bezlist;
    for (int i = 100; i < b.num; ++i)
        free(b.bez[i].cv);
    b.num = 100;
    ASSERT_EQ(regenobject(Root(first100), vp), 1);
    const int part = FindDlist(Root(first100)->dlists, vp)->numlines;
    ASSERT_LT(part, all);

    PostMessage(vp->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(regenobject(root, vp), 1);
    EXPECT_EQ(FindDlist(root->dlists, vp)->numlines, part);
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }

    root->cp_mode = 1;
    ASSERT_EQ(regenobject(root, vp), 1);
    const ScreenRect& r = FindDlist(root->dlists, vp)->box;
    EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1, r.valid}),
              (std::vector<int>{0, 0, 159, 119, 1}));
    root->cp_mode = 0;
    FreeHeader(first100);
    FreeHeader(h);
}

// The write slot gives the kernel object's bytes; the read slot makes a new
// scene object of them, equal to the first.
TEST_F(NkScene, ChunkSlotsRoundTrip)
{
    Header* h = NewNkObject(CubicSpline(3));
    ASSERT_TRUE(h);
    void* bytes = nullptr;
    int size = 0;
    ASSERT_EQ(Class().write_chunk(h, &bytes, &size), 1);
    ASSERT_GT(size, 0);
    SceneChunk chunk = {};
    chunk.data = bytes;
    chunk.length = size;
    Header* back = Class().read_chunk(&chunk);
    ASSERT_TRUE(back);
    EXPECT_EQ(nk_compare(GetHeaderNkObject(h), GetHeaderNkObject(back)), 0);
    EXPECT_EQ(Root(back)->bezlist.num, 1);
    chunk.length = 3;  // cut short
    testing::internal::CaptureStdout();
    EXPECT_EQ(Class().read_chunk(&chunk), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error reading databuffer\n");
    free(bytes);
    FreeHeader(back);
    FreeHeader(h);
    EXPECT_EQ(Class().write_chunk(nullptr, &bytes, &size), 0);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(size, 0);
}


// The face with a square hole in a Top view zoomed to it: its middle u
// iso-line lights inside the face and stays dark across the hole.
TEST_F(NkScene, FaceIsoLineStopsAtTheHole)
{
    Viewport* vp = MakeViewport(200, 150);
    ASSERT_TRUE(vp && vp->rows);
    ASSERT_EQ(AddToScene(FaceF()), 1);
    Header* h = FirstHeader;
    WorldBox box{1, {0.5, 0.5, 0}, {1.5, 2.5, 0}};
    ASSERT_EQ(ZoomToBox(vp, &box), 1);
    SetupViewportProjection(vp);
    ClearBuffer(vp);
    RegenObjectDisplayLists(h);
    DrawObjectInAllViewports(h);
    const int color = GetObjectLayerColorIndex(h);
    const double inside[3] = {1, 0.8, 0}, hole[3] = {1, 1.4, 0};
    EXPECT_EQ(PixelAt(vp, inside), color);
    EXPECT_EQ(PixelAt(vp, hole), BackgroundIndex);
}

}  // namespace nk_object_test
