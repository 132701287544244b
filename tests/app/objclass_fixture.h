// objclass_fixture.h: a viewport of a known size with the class table and a
// layer table, for the drawing, picking and chunk slots of the object classes.
#pragma once
#include <cstring>
#include <string>

#include "app/app.h"
#include "display/vpfixture.h"
#include "platform/gdi.h"

class ObjectClassTest : public ViewportTest {
protected:
    Viewport* vp = nullptr;
    int layer_color = 0, select_color = 0;

    void SetUp() override
    {
        ViewportTest::SetUp();
        FreeAllHeaders();
        FreeClassTable();
        ASSERT_TRUE(CreateClassTable());
        InitLayers();
        ASSERT_EQ(CreateLayer("Default"), 0);
        LayerRecord* l = static_cast<LayerRecord*>(GetListItem(&Layers, 0));
        l->visible = 1;
        l->selectable = 1;
        l->red = 0;
        l->green = 255;
        l->blue = 0;
        ASSERT_EQ(CreateLayer("Hidden"), 1);
        static_cast<LayerRecord*>(GetListItem(&Layers, 1))->visible = 0;
        BackgroundIndex = RgbToPaletteIndex(0, 0, 255);
        layer_color = RgbToPaletteIndex(0, 255, 0);
        select_color = SelectColorIndex = RgbToPaletteIndex(255, 255, 0);
        PickDotSize = 2;
        PointStyle = 0;
        vp = MakeViewport(200, 100);
        ASSERT_NE(vp, nullptr);
        vp->showgrid = vp->showgridaxes = 0;
        RegisterMeshClassForTests();
        Clear();
    }
    void TearDown() override
    {
        FreeAllHeaders();
        FreeClassTable();
        FreeLayers();
        ViewportTest::TearDown();
    }
    // Keeps the class indices of the program: Mesh 0 and the kernel-object
    // class 1 are taken before the classes under test.
    virtual void RegisterMeshClassForTests()
    {
        for (int i = 0; i < 2; i++) {
            const int index = NextClassIndex();
            ClassTable[index] = {};
            ClassTable[index].name = strdup(i ? "nk_object" : "Mesh");
        }
    }
    void Clear()
    {
        std::memset(vp->bits, BackgroundIndex, size_t(vp->imagesize));
    }
    int Count(int index) const
    {
        int n = 0;
        for (int i = 0; i < vp->imagesize; i++) n += vp->bits[i] == index;
        return n;
    }
    int Drawn() const
    {
        int n = 0;
        for (int i = 0; i < vp->imagesize; i++) n += vp->bits[i] != BackgroundIndex;
        return n;
    }
    // The back-buffer pixel of a world point.
    int PixelAt(const double* p) const
    {
        double s[2];
        if (!ProjectWorldPoint(p, s, vp)) return -1;
        return vp->rows[int(s[1])][int(s[0])];
    }
    // Both drawing slots, as the display calls them.
    static void DrawBoth(Header* h, Viewport* v)
    {
        ClassRecord* c = &ClassTable[h->class_index];
        c->draw(h, v, nullptr);
        c->draw_selected(h, v, nullptr);
    }
};

// Captures what the console printed while f ran.
template <typename F>
std::string ConsoleOf(F f)
{
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}
