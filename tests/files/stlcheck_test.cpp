// The STL export check: which objects qualify and the message boxes about
// those that do not.
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "commands/commands.h"
#include "files_fixture.h"
#include "kernel/nk.h"

namespace stlcheck_test {

using zktest::Session;

// Four checks on three scenes: nothing, a box with a line curve (all, then the selection only),
// and a box whose shell is marked open. Values and boxes are collected in the steps and compared
// after Run.
TEST(STLCheck, SolidsAndTheRest) {
    struct Result {
        int value;
        std::vector<std::string> boxes;  // caption | text
    };
    std::vector<Result> results;
    Session s;
    auto check = [&](int selected_only) {
        // The box count keeps growing over the session, so only boxes from this index on belong to
        // this call.
        const int before = ZkAutoMessageBoxCount();
        Result r = {CheckSTLExportable(nullptr, selected_only), {}};
        for (int i = before; i < ZkAutoMessageBoxCount(); i++)
            r.boxes.push_back(std::string(ZkAutoMessageBoxCaption(i)) + "|" + ZkAutoMessageBoxText(i));
        results.push_back(r);
    };
    // One answer for each box expected: the second check and the fourth show one each.
    for (int i = 0; i < 2; i++) ZkAutoAnswer("messagebox", "OK");
    s.Step([&] {
        check(0);  // empty scene
        const double P[3] = {0, 0, 0}, S[3] = {1, 1, 1}, pair[6] = {0, 0, 0, 1, 0, 0};
        ASSERT_EQ(AddToScene(nk_sh_box_solid(P, S)), 1);
        // Taken while the box is the newest object; after the curve is added, FirstHeader is no
        // longer the box.
        Header* box = FirstHeader;
        ASSERT_EQ(AddToScene(NewLineCurve(pair)), 1);
        check(0);
        box->flags |= HEADER_SELECTED;
        check(1);  // only the box
        FreeAllHeaders();
        ASSERT_EQ(AddToScene(nk_sh_box_solid(P, S)), 1);
        static_cast<NK_SHELL*>(GetHeaderNkObject(FirstHeader))->outer = 0;  // opened
        check(0);
    });
    s.Run();
    const std::string solids = "Zelko can only export NURBS solids as STL files.\n";
    const std::string closed = "Zelko can only export completely closed off solids as STL files.\n";
    // Stops here if a step ended early, as the lines below index all four results.
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].value, 0);
    EXPECT_TRUE(results[0].boxes.empty());
    // A box appears, yet the value is 1 because the solid still qualifies; with no qualifying
    // object, as in the last check, it is 0.
    EXPECT_EQ(results[1].value, 1);
    EXPECT_EQ(results[1].boxes,
              std::vector<std::string>{"Unable to export some objects|" + solids +
                                       "Some of the objects that you are trying to export aren't "
                                       "NURBS solids."});
    EXPECT_EQ(results[2].value, 1);
    EXPECT_TRUE(results[2].boxes.empty());
    EXPECT_EQ(results[3].value, 0);
    EXPECT_EQ(results[3].boxes,
              std::vector<std::string>{"Unable to export those objects|" + closed +
                                       "The objects you are trying to export are unfinished solids."});
}

}  // namespace stlcheck_test
