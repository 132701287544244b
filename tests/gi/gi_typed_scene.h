// gi_typed_scene.h: a scene of kernel objects with a 200 x 150 viewport
// active and the command buffers ready, for input requests of the layer
// run on typed lines (what they print is kept in `out`).
#pragma once
#include "gi_typed.h"
#include "nk/nk_scene_fixture.h"

#include <string>

struct GiTypedScene : NkScene {
    Viewport* vp = nullptr;
    std::string out;
    void SetUp() override
    {
        NkScene::SetUp();
        ASSERT_TRUE(InitCommandBuffers());
        InitPickedPoints();
        InModalInput = 0;
        vp = MakeViewport(200, 150);
        ASSERT_NE(vp, nullptr);
        SetActiveViewport(vp);
    }
    void TearDown() override
    {
        FreeCommandBuffers();
        FreeList(&PickedPoints);
        NkScene::TearDown();
    }
    template <class F>
    int Run(std::initializer_list<const char*> typed, F request)
    {
        return RunTyped(typed, request, &out);
    }
};
