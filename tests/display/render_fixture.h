// render_fixture.h: a 400 x 400 parallel Top view with a scene of render
// meshes of the test's own class, spotlights of the program's class, and
// readers of the quick renderer's back buffer and the full renderer's
// picture.
#pragma once
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/render.h"
#include "vpfixture.h"
#include "winclasses.h"

// Puts triangle meshes and spotlights before a 400 x 400 viewport and reads single pixels back
// from what the renderers drew. The Header comes first in TestMesh, so a Header pointer taken from
// the scene list can be cast back to its mesh, which the two class-table callbacks and ClearScene
// rely on. SetUp fills the class table before the Add methods build objects and link them at
// FirstHeader. A test then renders, and Quick or Full projects a world point to find the pixel to
// compare.
struct TestMesh {
    Header h;
    RenderMesh mesh;
    std::vector<double> points, fn, vn, u, v;
    std::vector<int32_t> faces;
};

inline int TestMeshRender(Header* h, RenderMesh* out)
{
    *out = reinterpret_cast<TestMesh*>(h)->mesh;
    return 1;
}

inline int TestMeshBox(Header* h, WorldBox* box)
{
    const TestMesh* m = reinterpret_cast<TestMesh*>(h);
    ComputeWorldBox(m->points.data(), int(m->points.size() / 3), box);
    return box->valid;
}

class RenderTest : public ViewportTest {
protected:
    Viewport* vp = nullptr;
    std::vector<TestMesh*> meshes;
    int mesh_class = -1;

    void SetUp() override
    {
        ViewportTest::SetUp();
        ASSERT_TRUE(CreateClassTable());
        mesh_class = NextClassIndex();
        ClassTable[mesh_class] = {};
        ClassTable[mesh_class].name = strdup("TestMesh");
        ClassTable[mesh_class].get_render_mesh = TestMeshRender;
        ClassTable[mesh_class].world_box = TestMeshBox;
        RegisterSpotlightClass();
        ASSERT_TRUE(RegisterPictureWindowClasses());
        ASSERT_TRUE(InitReciprocalTable());
        ASSERT_TRUE(InitRenderWorkBuffers());
        InitRenderSettings();
        RenderAntiAlias = 0;
        BackgroundIndex = 0;
        vp = MakeViewport(400, 400);
        ASSERT_NE(vp, nullptr);
        // The 400 pixels at 10 per unit cover 40 units, so this field is half the visible width.
        vp->viewplanesize = 20;  // 10 pixels per unit
        SetupViewportProjection(vp);
        SetActiveViewport(vp);
    }
    void TearDown() override
    {
        ViewportTest::TearDown();
        ClearScene();
        FreeClassTable();
        FreeRenderWorkBuffers();
        if (LastRenderWindow)
            DestroyWindow(LastRenderWindow);
        LastRenderWindow = nullptr;
    }
    // Empties the scene (the test's meshes and the spotlights).
    void ClearScene()
    {
        while (FirstHeader) {
            Header* h = FirstHeader;
            FirstHeader = h->next;
            // Meshes were made with new and must go through delete, which also frees their
            // vectors; every other header goes to FreeHeader. A test that links a Header from its
            // own stack has to unlink it first.
            if (h->class_index == mesh_class) {
                for (char* str : h->strings)
                    std::free(str);
                delete reinterpret_cast<TestMesh*>(h);
            } else {
                FreeHeader(h);
            }
        }
        meshes.clear();
    }
    void Link(Header* h)
    {
        h->next = FirstHeader;
        h->prev = nullptr;
        if (FirstHeader)
            FirstHeader->prev = h;
        FirstHeader = h;
    }
    // A mesh of the points and faces, normals computed; white unless given.
    TestMesh* AddMesh(std::vector<double> points, std::vector<int32_t> faces,
                      uint8_t r = 255, uint8_t g = 255, uint8_t b = 255)
    {
        auto* m = new TestMesh{};
        m->h.class_index = int16_t(mesh_class);
        m->h.layer = 0;
        m->h.color[0] = r, m->h.color[1] = g, m->h.color[2] = b;
        m->points = std::move(points);
        m->faces = std::move(faces);
        const int np = int(m->points.size() / 3), nf = int(m->faces.size() / 3);
        m->fn.assign(3 * size_t(nf), 0);
        m->vn.assign(3 * size_t(np), 0);
        ComputeFaceNormals(nf, m->points.data(), m->faces.data(), m->fn.data());
        ComputeVertexNormals(np, nf, m->faces.data(), m->fn.data(), m->vn.data());
        // Taken once the vectors have their final sizes, as a later reallocation would leave these
        // pointers dangling. The last two are the texture coordinates, null until a test fills u
        // and v and sets them.
        m->mesh = RenderMesh{m->points.data(), m->faces.data(), np, nf, m->fn.data(),
                             m->vn.data(), nullptr, nullptr};
        Link(&m->h);
        meshes.push_back(m);
        return m;
    }
    // The square with corners (x0, y0) and (x1, y1) at height z, facing +z,
    // turned about the x axis through its centre by `tilt` degrees.
    TestMesh* AddSquare(double x0, double y0, double x1, double y1, double z, double tilt = 0,
                        uint8_t grey = 255)
    {
        const double a = tilt * M_PI / 180, cy = (y0 + y1) / 2;
        auto pt = [&](double x, double y) {
            const double dy = y - cy;
            // Only the offset from the centre line turns: with y from -5 to 5, z 0 and a tilt of
            // 60, the corner at y = 5 lands at y = 2.5, z = 4.33.
            return std::vector<double>{x, cy + dy * std::cos(a), z + dy * std::sin(a)};
        };
        std::vector<double> p;
        for (auto q : {pt(x0, y0), pt(x1, y0), pt(x1, y1), pt(x0, y1)})
            p.insert(p.end(), q.begin(), q.end());
        // Both triangles run counter-clockwise seen from +z, which gives the normals their
        // direction, and share the diagonal from corner 0 to corner 2.
        return AddMesh(p, {0, 1, 2, 0, 2, 3}, grey, grey, grey);
    }
    TestMesh* AddSphere(double radius)
    {
        const CircleSpec sphere = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, radius};
        MeshArrays* a = MakeSphereMesh(&sphere, 64, 32);
        EXPECT_NE(a, nullptr);
        std::vector<double> p(a->points, a->points + 3 * size_t(a->point_count));
        std::vector<int32_t> f(a->faces, a->faces + 3 * size_t(a->face_count));
        FreeMeshArrays(a);
        std::free(a);
        return AddMesh(p, f);
    }
    Header* AddSpot(const double* centre, double radius, double height, double hotspot)
    {
        // The base lies in the plane of the x and y axes and the apex is height above it: a centre
        // of (10, 0, 0) and height 20 put the apex at (10, 0, 20).
        ConeRecord c = {{centre[0], centre[1], centre[2]}, {1, 0, 0}, {0, 1, 0}, radius, height};
        Header* h = NewSpotlightObject(&c);
        reinterpret_cast<SpotlightObject*>(h)->hotspot = hotspot;
        h->color[0] = h->color[1] = h->color[2] = 255;
        Link(h);
        return h;
    }
    ScreenPixel Pixel(double x, double y, double z) const
    {
        const double p[3] = {x, y, z};
        ScreenPixel s = {-1, -1};
        EXPECT_TRUE(ProjectWorldPointToPixel(p, &s, vp));
        return s;
    }
    int Quick(double x, double y, double z) const
    {
        const ScreenPixel s = Pixel(x, y, z);
        return vp->rows[s.y][s.x];
    }
    // The full rendering's picture (owned by its display window).
    static DIB* Picture()
    {
        // The window's extra bytes hold a pointer to a record whose first entry is the DIB, hence
        // the double indirection.
        return LastRenderWindow ? *reinterpret_cast<DIB**>(GetWindowLongPtr(LastRenderWindow, 0))
                                : nullptr;
    }
    std::vector<int> Full(double x, double y, double z) const
    {
        const ScreenPixel s = Pixel(x, y, z);
        uint8_t r = 0, g = 0, b = 0;
        DIB* d = Picture();
        // No colour channel can be -1, so a missing picture or a pixel outside it fails the
        // comparison and can't pass for black.
        if (!d || !GetDIBPixel(d, s.x, s.y, &r, &g, &b))
            return {-1, -1, -1};
        return {r, g, b};
    }
};
