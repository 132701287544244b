// app_fixture.h: a fresh application state for tests of the command
// buffer, the registry, scene headers and undo, without windows: console
// output goes to standard output, where the tests capture it.
#pragma once
#include "app/app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zktest {

// A scene-object class whose objects are bare headers.
inline int FreeBareObject(Header* h)
{
    UnlinkHeader(h);
    free(h);
    return 1;
}

inline Header* DuplicateBareObject(Header* h)
{
    Header* d = (Header*)calloc(1, sizeof(Header));
    if (d) d->class_index = h->class_index;
    return FinishDuplicate(d, h);
}

inline int RegisterBareClass()
{
    int index = NextClassIndex();
    if (index < 0) return -1;
    ClassRecord& c = ClassTable[index];
    c = {};
    c.name = strdup("Bare");
    c.free_object = FreeBareObject;
    c.duplicate = DuplicateBareObject;
    return index;
}

struct AppState : testing::Test {
    int bare_class = -1;

    void SetUp() override {
        FreeAllHeaders();
        FreeUndoStacks();
        FreeCommandList();
        FreeCommandBuffers();
        FreeClassTable();
        ASSERT_TRUE(InitCommandBuffers());
        ASSERT_TRUE(CreateClassTable());
        NumUndo = NumRedo = 5;
        CommandDepth = 0;
        DocumentModified = 0;
        InitUndoStacks();
        InitPickedPoints();
        InitLayers();
        bare_class = RegisterBareClass();
    }
    void TearDown() override {
        FreeAllHeaders();
        FreeUndoStacks();
        FreeCommandList();
        FreeCommandBuffers();
        FreeClassTable();
        FreeLayers();
        FreeList(&PickedPoints);
    }

    Header* NewBare() {
        Header* h = (Header*)calloc(1, sizeof(Header));
        h->class_index = (int16_t)bare_class;
        return h;
    }

    // Queues a typed line and runs the main loop's dispatch until the
    // buffer is empty; returns what the console printed.
    static std::string Type(const char* line) {
        testing::internal::CaptureStdout();
        QueueCommandText(line);
        while (PendingCommandText()[0]) DispatchTypedCommand();
        return testing::internal::GetCapturedStdout();
    }
};

inline int CountScene()
{
    int n = 0;
    for (Header* h = FirstHeader; h; h = h->next) n++;
    return n;
}

inline int CountPool()
{
    int n = 0;
    for (Header* h = UndoHeader; h; h = h->next) n++;
    return n;
}

}  // namespace zktest
