// nk_dtree: display trees of kernel objects. The kernel's application
// hooks walk a curve, face or shell and open one DisplayNode per shell,
// face, trimmed edge and edge curve; each node collects the Bezier spans
// that show it. Also freeing, twin links, Bezier-list rebuilds, the trees
// of objects read from the model file and the "nkdebug" dump.
#include "app/app.h"
#include "app/displaynode.h"
#include "display/display.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"
#include "src/nk/nkscene.h"

#include <cstdlib>
#include <vector>

// Builds, links, rebuilds and frees the trees of DisplayNodes that mirror kernel objects.
// AttachDisplayTree resets the static build state, installs the hooks and starts the kernel's
// walk; each hook opens a node with DisplayStartObj, walks what lies below and closes it with
// DisplayStopObj, while SplineDisplayHook adds spans to the node on top of the stack. Twin links
// are made after the walk. Objects read from the model file already have nodes, so
// LinkReadDisplayTree only fills in their links and then rebuilds their spans. Since the build
// state is static, builds must not overlap.
enum { STACK_DEPTH = 6 };

// Build state: one build at a time.
static Header* build_header;
// Index of the open node in build_stack; 0 means that no node is open and the next one becomes the
// root.
static int build_depth;
static DisplayNode* build_stack[STACK_DEPTH + 1];  // entry 0: the root's parent (null)
static DisplayNode* build_last[STACK_DEPTH + 1];   // last child opened under each entry
// Above zero while a trimmed edge's curve is being walked, which tells CurveDisplayHook to open a
// node for it.
static int edge_nesting;

// Visits children before their node, and the following siblings of the node passed in as well.
// node->next is read after fn returns, so fn must not free the node.
void ForEachDisplayNode(DisplayNode* node, void (*fn)(DisplayNode*, void*), void* data)
{
    for (; node; node = node->next) {
        ForEachDisplayNode(node->child, fn, data);
        fn(node, data);
    }
}

static DisplayNode* node_of(void* ob)
{
    return GetNkObjectNode(ob);
}

// ---- building -----------------------------------------------------------------

int DisplayStartObj(void* ob)
{
    if (!build_header) {
        ShowErrorBox("Display with no object list");
        return 0;
    }
    // The zeroed memory supplies the null links, empty lists and cleared display switches that the
    // rest of the code expects of a new node.
    DisplayNode* node = (DisplayNode*)calloc(1, sizeof(DisplayNode));
    if (!node) {
        ShowErrorBox("Malloc failed in DisplayStartObj ()");
        return 0;
    }
    DisplayNode* parent = build_stack[build_depth];
    if (parent) {
        // build_last lets a child be appended without walking its siblings, and keeps them in the
        // order in which the kernel visits them.
        DisplayNode* last = build_last[build_depth];
        if (last) {
            last->next = node;
            node->prev = last;
        } else {
            parent->child = node;
        }
        build_last[build_depth] = node;
    } else {
        build_header->display = node;
    }
    node->parent = parent;
    node->nkobp = ob;
    node->header = build_header;
    // The object points back at its node; free_node checks this pointer and clears it.
    static_cast<NK_OB*>(ob)->id = node;
    // Six nested nodes fill entries 1 to 6. A seventh open finds build_depth at 6, and 7 > 6 turns
    // it away.
    if (build_depth + 1 > STACK_DEPTH) {
        // The node stays linked; the depth is not raised, so the stack
        // still matches the stop calls that follow.
        ShowErrorBox("Obj stack overflow in DisplayStartObj ()");
        return 0;
    }
    ++build_depth;
    build_stack[build_depth] = node;
    build_last[build_depth] = nullptr;
    return 1;
}

int DisplayStopObj(void* ob)
{
    if (build_depth < 1) {
        ShowErrorBox("Obj stack underflow in DisplayStopObj()");
        return 0;
    }
    DisplayNode* top = build_stack[build_depth];
    // CurveDisplayHook calls stop even when its start failed. The object then differs from the one
    // on top, and the depth must stay as it is.
    if (!top || top->nkobp != ob)
        return 0;
    TrimBezlist(&top->bezlist);
    --build_depth;
    return 1;
}

static int ShellDisplayHook(void* ob)
{
    NK_SHELL* sh = (NK_SHELL*)ob;
    if (!DisplayStartObj(sh))
        return 0;
    for (NK_FACE* f = sh->face0; f;) {
        nk_app_hook(f);
        f = f->next;
        if (f == sh->face0)
            break;
    }
    DisplayStopObj(sh);
    return 0;
}

static int FaceDisplayHook(void* ob)
{
    if (!DisplayStartObj(ob))
        return 0;
    nk_face_hook(ob);
    DisplayStopObj(ob);
    return 0;
}

static int TedgeDisplayHook(void* ob)
{
    NK_TEDGE* te = (NK_TEDGE*)ob;
    if (!DisplayStartObj(te))
        return 0;
    // A trimmed edge without a curve of its own gets a node with no child; drawing then relies on
    // the twin's child.
    if (te->edge) {
        ++edge_nesting;
        nk_app_hook(te->edge);
        --edge_nesting;
    }
    DisplayStopObj(te);
    return 0;
}

// An iso-curve of a face opens no node: its spans go to the face's.
static int CurveDisplayHook(void* ob)
{
    NK_CURVE* crv = (NK_CURVE*)ob;
    // A curve gets its own node when it is the root or hangs under a trimmed edge. Otherwise its
    // splines land in the node already open.
    const bool own_node = build_depth == 0 || edge_nesting > 0;
    if (own_node)
        DisplayStartObj(crv);
    for (NK_SPLINE* bs = crv->bs0; bs;) {
        nk_app_hook(bs);
        bs = bs->next;
        if (bs == crv->bs0)
            break;
    }
    if (own_node)
        DisplayStopObj(crv);
    return 0;
}

static int SplineDisplayHook(void* ob)
{
    DisplayNode* top = build_stack[build_depth];
    HR_Nurb c = {};
    // Without an open node there is nowhere to put the spans, so the spline is passed over.
    if (!top || !NkSplineToNurb(&c, (NK_SPLINE*)ob))
        return 0;
    AddNurbToBezlist(&top->bezlist, &c);
    FreeNurb(&c);
    return 0;
}

static int UnexpectedBezier(int, double*)
{
    ConsolePrint("shouldn't reach here...\n");
    return 0;
}

void InstallDisplayHooks(void)
{
    nk_set_app_hook(NK_SHELL_ID, ShellDisplayHook);
    nk_set_app_hook(NK_FACE_ID, FaceDisplayHook);
    nk_set_app_hook(NK_TEDGE_ID, TedgeDisplayHook);
    nk_set_app_hook(NK_SPLINE_ID, SplineDisplayHook);
    nk_set_app_hook(NK_CURVE_ID, CurveDisplayHook);
    nk_set_bez_hook(UnexpectedBezier);
}

int AttachDisplayTree(Header* h, void* ob)
{
    if (!h || !ob)
        return 0;
    // DisplayStartObj overwrites h->display with the new root, so a tree already there would be
    // lost.
    if (h->display) {
        ShowErrorBox("New header has object attached");
        return 0;
    }
    build_header = h;
    build_depth = 0;
    build_stack[0] = nullptr;
    build_last[0] = nullptr;
    edge_nesting = 0;
    // Set before the walk so that the iso-curves match the density recorded in the header below.
    nk_set_iso_density(ConstantParameterDensity);
    InstallDisplayHooks();
    nk_app_hook(ob);
    // This has to wait for the whole walk: while a face is being built, the twin of one of its
    // edges may not have a node yet.
    LinkTwinNodes((DisplayNode*)h->display);
    // A build that went wrong half way must not leave nodes for the next
    // build, nor a Header that later stray hook calls would add to.
    build_header = nullptr;
    build_depth = 0;
    edge_nesting = 0;
    // The cast requires h to be the start of an NkObjectHeader.
    reinterpret_cast<NkObjectHeader*>(h)->density = ConstantParameterDensity;
    return 1;
}

// ---- links, freeing, Bezier lists ----------------------------------------------

static void link_twin(DisplayNode* node, void*)
{
    if (nk_ob_rec(node->nkobp) != NK_TEDGE_ID)
        return;
    NK_TEDGE* te = (NK_TEDGE*)node->nkobp;
    DisplayNode* other = te->twin ? node_of(te->twin) : nullptr;
    if (!other)
        return;
    // Both directions are set, so the pair is joined even if only one of the two trimmed edges is
    // in the tree being walked.
    node->twin = other;
    other->twin = node;
}

void LinkTwinNodes(DisplayNode* node)
{
    ForEachDisplayNode(node, link_twin, nullptr);
}

// Frees the lists and control point arrays with the node. The kernel object's id is read here, so
// the object must still exist when its tree is freed.
static void free_node(DisplayNode* node)
{
    FreeBezlist(&node->bezlist);
    FreeDlists(&node->dlists);
    free(node->cv_points);
    free(node->cv_selected);
    NK_OB* ob = static_cast<NK_OB*>(node->nkobp);
    // If the id names another node it is left alone, since clearing it would cut that node off
    // from the object.
    if (ob && ob->id != node)
        ShowErrorBox("Serious error - obj->nkobject->qzr_hanger != obj");
    else if (ob)
        ob->id = nullptr;
    free(node);
}

// Frees the node, its following siblings and everything below them; next is saved before the node
// goes. The header's display pointer is not reset here.
void FreeDisplayTree(DisplayNode* node)
{
    while (node) {
        DisplayNode* next = node->next;
        FreeDisplayTree(node->child);
        free_node(node);
        node = next;
    }
}

// Only curve and face nodes are refilled; shell and trimmed edge nodes are left as they are.
static void rebuild_node(DisplayNode* node, void*)
{
    const int id = nk_ob_rec(node->nkobp);
    if (id == NK_CURVE_ID) {
        FreeBezlist(&node->bezlist);
        AddNkCurveToBezlist(&node->bezlist, (NK_CURVE*)node->nkobp);
    } else if (id == NK_FACE_ID) {
        FreeBezlist(&node->bezlist);
        AddFaceIsoCurvesToBezlist(&node->bezlist, (NK_FACE*)node->nkobp);
    } else {
        return;
    }
    TrimBezlist(&node->bezlist);
}

// Changes the spans only. The line lists keep the old shape until the next regeneration.
void RebuildBezlists(Header* h)
{
    if (h)
        ForEachDisplayNode((DisplayNode*)h->display, rebuild_node, nullptr);
}

static void free_bezlist(DisplayNode* node, void*)
{
    FreeBezlist(&node->bezlist);
}

void FreeAllBezlists(Header* h)
{
    if (h)
        ForEachDisplayNode((DisplayNode*)h->display, free_bezlist, nullptr);
}

// ---- trees read from the model file ----------------------------------------------

static void link_read_nodes(void* ob, void* parent, Header* h, void* prev, void* next);

// Turns the items into a null-ended sibling list: of A, B, C, the middle one gets prev A and next
// C, while A has no prev and C no next.
static void link_ring(const std::vector<void*>& items, void* parent, Header* h)
{
    for (size_t i = 0; i < items.size(); ++i)
        link_read_nodes(items[i], parent, h, i > 0 ? items[i - 1] : nullptr,
                        i + 1 < items.size() ? items[i + 1] : nullptr);
}

// Lists the trimmed edges loop by loop in one flat vector, as the display tree has no level for
// loops: an outer loop of four and a hole of one give five entries.
std::vector<NK_TEDGE*> FaceTedges(NK_FACE* face)
{
    std::vector<NK_TEDGE*> out;
    for (NK_BOUNDARY* b = face->bnd0; b;) {
        for (NK_TEDGE* te = b->te0; te;) {
            out.push_back(te);
            te = te->next;
            if (te == b->te0)
                break;
        }
        b = b->next;
        if (b == face->bnd0)
            break;
    }
    return out;
}

static std::vector<void*> shell_faces(NK_SHELL* sh)
{
    std::vector<void*> out;
    for (NK_FACE* f = sh->face0; f;) {
        out.push_back(f);
        f = f->next;
        if (f == sh->face0)
            break;
    }
    return out;
}

static void link_read_nodes(void* ob, void* parent, Header* h, void* prev, void* next)
{
    const int id = nk_ob_rec(ob);
    std::vector<void*> kids;
    if (id == NK_TEDGE_ID) {
        // The edge curve is the only child, so it is linked with no neighbours.
        if (((NK_TEDGE*)ob)->edge)
            link_read_nodes(((NK_TEDGE*)ob)->edge, ob, h, nullptr, nullptr);
    } else if (id == NK_FACE_ID) {
        for (NK_TEDGE* te : FaceTedges((NK_FACE*)ob))
            kids.push_back(te);
        link_ring(kids, ob, h);
    } else if (id == NK_SHELL_ID) {
        kids = shell_faces((NK_SHELL*)ob);
        link_ring(kids, ob, h);
    }
    DisplayNode* node = node_of(ob);
    // An object without a node is skipped, though its children have been linked by now.
    if (!node)
        return;
    node->header = h;
    node->parent = node_of(parent);
    node->next = node_of(next);
    node->prev = node_of(prev);
    if (id == NK_TEDGE_ID) {
        NK_TEDGE* te = (NK_TEDGE*)ob;
        node->child = node_of(te->edge);
        node->twin = node_of(te->twin);
    } else if (!kids.empty()) {
        node->child = node_of(kids[0]);
    }
}

// Needs a root node that already has its header; that header is then handed to every node reached.
int LinkReadDisplayTree(void* ob)
{
    DisplayNode* node = node_of(ob);
    if (!node || !node->header)
        return 0;
    link_read_nodes(ob, nullptr, node->header, nullptr, nullptr);
    RebuildBezlists(node->header);
    return 1;
}

// ---- debug dump --------------------------------------------------------------------

void DumpDisplayTree(DisplayNode* node)
{
    for (; node; node = node->next) {
        NK_OB* ob = static_cast<NK_OB*>(node->nkobp);
        const char* name = nk_class_name(nk_ob_rec(ob));
        // On a sound node the hanger printed last equals the ptr printed first; a difference shows
        // a broken back link.
        ConsolePrint("%s ptr %p parent %p  next %p  prev %p  child %p  twin %p nkobp %p hanger "
                     "%p\n",
                     name ? name : "", (void*)node, (void*)node->parent,
                     (void*)node->next, (void*)node->prev, (void*)node->child, (void*)node->twin,
                     (void*)ob, ob ? ob->id : nullptr);
        ConsolePrint("    bezlist num = %d max = %d\n", node->bezlist.num, node->bezlist.max);
        for (Dlist* dl = node->dlists; dl; dl = dl->next)
            ConsolePrint("    dlist viewptr = %p numlines = %d max = %d numpoints = %d max = %d\n",
                         (void*)dl->viewptr, dl->numlines, dl->maxlines, dl->numpoints,
                         dl->maxpoints);
        DumpDisplayTree(node->child);
        ConsolePrint("\n");
    }
}
