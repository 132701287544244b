// files_fixture.h: the program run in-process for the file tests: steps of
// test code and typed lines run in order while the program waits for
// input, then "Exit"; helpers that write chunk files by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "app/app.h"
#include "display/display.h"
#include "files/files.h"
#include "platform/automation.h"
#include "platform/system.h"
#include "platform/win.h"
#include "src/hr/hr.h"
#include "support/support.h"

namespace zktest {

struct Session {
    TempDir dir;
    std::deque<std::function<void()>> steps;  // a deque keeps the queued addresses

    Session() {
        ZkAutoReset();
        ZkSetProgramFolder(dir.path.c_str());
    }
    ~Session() { ZkSetProgramFolder(nullptr); }

    std::string Path(const char* name) const { return dir.path + "/" + name; }

    void Step(std::function<void()> f) {
        steps.push_back(std::move(f));
        ZkAutoQueueStep([](void* ctx) { (*static_cast<std::function<void()>*>(ctx))(); },
                        &steps.back());
    }
    void Type(const std::string& line) { ZkAutoTypeLine(line.c_str()); }

    // Runs the program to its end; what its console showed.
    std::string Run() {
        ZkAutoTypeLine("Exit");
        const int rc = RunWinMainInProcess();
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(ZkAutoFailureCount(), 0);
        return ZkAutoTakeConsoleOutput();
    }
};

// A mesh of the one triangle (0,0,0) (1,0,0) (0,1,0), linked into the scene.
inline Header* AddTriangleMesh() {
    MeshArrays a = {};
    if (!InitMeshArrays(&a, 3)) return nullptr;
    const double p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& q : p) AddMeshPoint(&a, q);
    AddMeshFace(&a, 0, 1, 2);
    Header* h = NewMeshObject(&a);
    if (h) HookupHeader(h);
    return h;
}

// Chunk writing by hand, for files the program would not write.
inline void ShortChunk(FILE* f, uint32_t typecode, int32_t value) {
    HR_ChunkHeader h;
    ASSERT_EQ(HR_BeginWriteChunk(typecode, value, &h, f), HR_SUCCESS);
}
inline void StringChunk(FILE* f, uint32_t typecode, const std::string& text) {
    HR_ChunkHeader h;
    HR_BeginWriteChunk(typecode, 0, &h, f);
    HR_WriteString(text.c_str(), &h);
    HR_EndWriteChunk(&h);
}
inline void DoublesChunk(FILE* f, uint32_t typecode, std::initializer_list<double> v) {
    HR_ChunkHeader h;
    HR_BeginWriteChunk(typecode, 0, &h, f);
    for (double d : v) HR_WriteDouble(d, &h);
    HR_EndWriteChunk(&h);
}
// A file with the model file's header; `body` adds the chunks.
inline void WriteChunkFile(const std::string& path, const std::function<void(FILE*)>& body) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(HR_WriteFileHeader(0, "test", nullptr, 0, f), HR_SUCCESS);
    body(f);
    fclose(f);
}

// A file holding exactly `text`.
inline void WriteText(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

inline LayerRecord* LayerAt(int i) { return static_cast<LayerRecord*>(GetListItem(&Layers, i)); }

inline std::string WindowTitle(HWND hwnd) {
    char text[600] = "";
    GetWindowText(hwnd, text, sizeof text);
    return text;
}

// The bytes of a file after its title and start section.
inline std::string BodyOf(const std::string& path) {
    std::string b = ReadFile(path);
    if (b.size() < 40) return "";
    uint32_t n;
    memcpy(&n, b.data() + 36, 4);
    return b.size() < 40 + size_t(n) ? "" : b.substr(40 + n);
}

}  // namespace zktest
