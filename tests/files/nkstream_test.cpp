// ".nk" kernel stream files: a shell and a curve come back in reverse
// order, an empty file opens empty, a damaged second object keeps the first
// and is reported.
#include <fstream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "commands/commands.h"
#include "files_fixture.h"
#include "kernel/nk.h"

namespace nkstream_test {

using zktest::Session;

namespace {

// The kernel classes of the scene's objects, newest first.
std::vector<int> SceneKinds()
{
    std::vector<int> kinds;
    for (Header* h = FirstHeader; h; h = h->next) {
        void* ob = GetHeaderNkObject(h);
        kinds.push_back(ob ? nk_ob_rec(ob) : -1);
    }
    return kinds;
}

}  // namespace

TEST(NkStreamFiles, WriteAndReadBack) {
    Session s;
    const std::string path = s.Path("a.nk"), empty = s.Path("empty.nk"), cut = s.Path("cut.nk");
    std::ofstream(empty).flush();
    std::vector<int> written, read, from_empty, from_cut;
    s.Step([&] {
        const double P[3] = {0, 0, 0}, S[3] = {1, 2, 3}, pair[6] = {0, 0, 0, 3, 4, 0};
        ASSERT_EQ(AddToScene(NewLineCurve(pair)), 1);
        ASSERT_EQ(AddToScene(nk_sh_box_solid(P, S)), 1);
        written = SceneKinds();
        EXPECT_EQ(WriteNkStreamFile(path.c_str(), 0), 1);
        FreeAllHeaders();
        EXPECT_EQ(ReadNkStreamFile(path.c_str()), 1);
        read = SceneKinds();
        FreeAllHeaders();
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(ReadNkStreamFile(empty.c_str()), 1);
        from_empty = SceneKinds();
        EXPECT_EQ(std::string(ZkAutoTakeConsoleOutput()), "");
        // The shell whole, then the curve cut short.
        const std::string bytes = zktest::ReadFile(path);
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 10);
        EXPECT_EQ(ReadNkStreamFile(cut.c_str()), 1);
        from_cut = SceneKinds();
        // A cut file says so (a whole one said nothing above).
        EXPECT_EQ(std::string(ZkAutoTakeConsoleOutput()),
                  "The file " + cut +
                      " is damaged or cut short; the objects before the damage were read.\n");
        EXPECT_EQ(ReadNkStreamFile(s.Path("missing.nk").c_str()), 0);
        EXPECT_EQ(WriteNkStreamFile(s.Path("no/such/dir.nk").c_str(), 0), 0);
    });
    s.Run();
    EXPECT_EQ(written, (std::vector<int>{NK_SHELL_ID, NK_CURVE_ID}));
    EXPECT_EQ(read, (std::vector<int>{NK_CURVE_ID, NK_SHELL_ID}));
    EXPECT_EQ(from_empty, std::vector<int>{});
    EXPECT_EQ(from_cut, std::vector<int>{NK_SHELL_ID});
}

}  // namespace nkstream_test
