// nkpick_fixture.h: kernel objects drawn in one viewport of about 18.6
// pixels a unit, for the searches, snaps and picks on what was drawn.
#pragma once
#include "tests/nk/nk_scene_fixture.h"

#include <gtest/gtest.h>

#include <set>

class PickSearch : public NkScene {
protected:
    Viewport* vp = nullptr;

    void SetUp() override
    {
        NkScene::SetUp();
        ASSERT_TRUE(InitCommandBuffers());
        InModalInput = 0;
        vp = MakeViewport(200, 150);
        ASSERT_TRUE(vp);
        vp->viewplanesize = 4;  // about 18.6 pixels a unit
        ASSERT_TRUE(UpdateViewportProjection(vp));
        SetActiveViewport(vp);
    }
    void TearDown() override
    {
        FreeCommandBuffers();
        NkScene::TearDown();
    }
    // The back-buffer point of a world point, moved by (dx, dy) pixels.
    void Screen(double x, double y, double* s, double dx = 0, double dy = 0) const
    {
        const double p[3] = {x, y, 0};
        ASSERT_TRUE(ProjectWorldPoint(p, s, vp));
        s[0] += dx;
        s[1] += dy;
    }
    static NK_CURVE* Segment(double x0, double y0, double x1, double y1)
    {
        const double P[3] = {x0, y0, 0}, Q[3] = {x1, y1, 0};
        return LineCurve(3, P, Q, 0, 1);
    }
    static Header* Add(void* ob)
    {
        EXPECT_EQ(AddToScene(ob), 1);
        return FirstHeader;
    }
    // The kernel objects of the candidates near s.
    std::set<void*> Candidates(const double* s, int kind, int level, int keep)
    {
        List list;
        int band = 0;
        CollectPickCandidates(s, 10, vp, kind, 0, level, keep, &list, &band);
        std::set<void*> out;
        for (int i = 0; i < band; i++) out.insert(((ObjectCandidate*)list.data)[i].object);
        FreeList(&list);
        return out;
    }
};

// The pillow's bottom side (y = 0) seen from just below it, and its parts.
struct PillowParts {
    NK_SHELL* shell;
    NK_FACE *a, *b;
    NK_TEDGE *ta, *tb;
    NK_CURVE* curve;
};

inline PillowParts Parts(NK_SHELL* sh)
{
    PillowParts p;
    p.shell = sh;
    p.a = sh->face0;
    p.b = p.a->next;
    p.ta = p.a->bnd0->te0;  // corner 0 to corner 1: the side y = 0
    p.tb = p.ta->twin;
    p.curve = p.ta->edge;
    return p;
}

