// Raw triangle files: the exact line a triangle writes, named groups read
// as Meshes, and the lines that are no triangle.
#include <fstream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/mesh.h"
#include "files_fixture.h"

namespace raw_test {

using zktest::Session;

namespace {

std::vector<int> MeshPointCounts()
{
    std::vector<int> counts;
    for (Header* h = FirstHeader; h; h = h->next)
        if (h->class_index == MeshClass) counts.push_back(reinterpret_cast<MeshObject*>(h)->point_count);
    return counts;
}

}  // namespace

TEST(RawFiles, WritesAndReads) {
    Session s;
    const std::string out_path = s.Path("t.raw"), in_path = s.Path("in.raw");
    const std::string long_line = " 1 0 0 0 1 0 0 0 1" + std::string(2600, ' ') + "2 0 0 0 2 0 0 0 2\n";
    std::ofstream(in_path) << "first\n"
                           << "0 0 0 1 0 0 0 1 0\n"
                           << "red green blue 0 0 1 1 0 1 0 1 1\n"  // colour words first
                           << "0 0 0 1 0 0 0 1 zero\n"             // not a number
                           << "0 0 0 1 0 0 0 1 nan\n"
                           << "1 2 3 4 5 6 7 8\n"                   // eight words
                           << long_line                            // read whole, passed over
                           << "second\n"
                           << "5 5 5 6 5 5 5 6 5 extra\n";
    std::string written;
    std::vector<int> counts;
    std::vector<double> second;
    s.Step([&] {
        ASSERT_TRUE(zktest::AddTriangleMesh());
        EXPECT_EQ(WriteRawFile(out_path.c_str(), 0), 1);
        // Nothing selected: said, and the file written before stays.
        ZkAutoTakeConsoleOutput();
        EXPECT_EQ(WriteRawFile(out_path.c_str(), 1), 0);
        written = ZkAutoTakeConsoleOutput();
        EXPECT_EQ(WriteRawFile(out_path.c_str(), 0), 1);
        FreeAllHeaders();
        EXPECT_EQ(ReadRawFile(in_path.c_str()), 1);
        counts = MeshPointCounts();
        MeshObject* m = reinterpret_cast<MeshObject*>(FirstHeader);
        second.assign(m->points, m->points + 9);
        FreeAllHeaders();
        EXPECT_EQ(ReadRawFile(out_path.c_str()), 1);  // no name lines: one mesh
        EXPECT_EQ(MeshPointCounts(), std::vector<int>{3});
        EXPECT_EQ(ReadRawFile(s.Path("missing.raw").c_str()), 0);
    });
    s.Run();
    EXPECT_EQ(written, "Nothing to write: raw triangle files hold meshes, surfaces and solids only, and "
                       "the selection has none. " + out_path + " is not written.\n");
    EXPECT_EQ(zktest::ReadFile(out_path), " 0.000 0.000 0.000 1.000 0.000 0.000 0.000 1.000\t0.000 \n");
    EXPECT_EQ(counts, (std::vector<int>{3, 6}));  // newest first
    EXPECT_EQ(second, (std::vector<double>{5, 5, 5, 6, 5, 5, 5, 6, 5}));
}

}  // namespace raw_test
