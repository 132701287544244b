// Booleans of the seeded sweep that once ran out of memory, and answers
// that must not depend on what the process did before. Each case runs in a
// forked child whose address space may grow by a bounded amount, so that a
// runaway fails the test at once instead of taking the machine's memory.
#include "gi/gi.h"
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace gi_bool_runaway_test {

using namespace booltable;

namespace {

const uint64_t kSeed = 125;

Outcome RunNamed(const std::string& name, uint64_t seed = kSeed)
{
    SweepCase c;
    if (!ParseSweepCase(name, &c)) {
        ADD_FAILURE() << "no such case " << name;
        return Outcome{kNotBuilt, 0, false, 0, 0, -1, false};
    }
    const Family& f = SweepFamily(c);
    return RunSweepCase(seed, c, f.want(c.offset), f.want(0));
}

// Runs f in a child whose address space may grow by at most 1 GB and that
// may take 30 s of processor time; false when the child did not end
// normally with f's answer.
template <class T, class F>
bool RunInChild(F f, T* out)
{
    int fd[2];
    if (pipe(fd) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        unsigned long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t limit = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + ((rlim_t)1 << 30);
        const rlimit as = {limit, limit};
        const rlimit cpu = {30, 30};
        if (pages == 0 || setrlimit(RLIMIT_AS, &as) != 0 || setrlimit(RLIMIT_CPU, &cpu) != 0)
            _exit(2);
        // Memory running out throws: the child ends there, it does not go
        // back into the test runner.
        try {
            NkStart();
            nk_check_on();
            const T o = f();
            const bool sent = write(fd[1], &o, sizeof o) == (ssize_t)sizeof o;
            _exit(sent ? 0 : 3);
        } catch (...) {
            _exit(4);
        }
    }
    close(fd[1]);
    T o{};
    const bool got = pid > 0 && read(fd[0], &o, sizeof o) == (ssize_t)sizeof o;
    close(fd[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    *out = o;
    return true;
}

// The answer of a sweep case's operation summed up to the bit: faces,
// tedges, and the first point of each pedge in the order of the result's
// rings.
struct Print {
    int faces;
    int tedges;
    uint64_t hash;
};

Print AnswerPrint(const std::string& name)
{
    Print p{-1, 0, 0};
    SweepCase c;
    if (!ParseSweepCase(name, &c))
        return p;
    const Family& f = SweepFamily(c);
    double M[16];
    SweepMatrix(kSeed, f, c.placement, c.scale, M);
    NK_SHELL* A = nullptr;
    NK_SHELL* B = nullptr;
    f.make(c.offset, &A, &B);
    const GiBoolOp ops[3] = {GI_ShellUnion, GI_ShellIntersection, GI_ShellDifference};
    void* r = nullptr;
    if (A && B && nk_xform4(A, M) == 0 && nk_xform4(B, M) == 0)
        ops[c.op](A, B, &r);
    NK_SHELL* R = r && nk_ob_rec(r) == NK_SHELL_ID ? (NK_SHELL*)r : nullptr;
    if (R) {
        p.faces = 0;
        uint64_t h = 1469598103934665603ull;
        const auto mix = [&h](double x) {
            uint64_t b;
            std::memcpy(&b, &x, sizeof b);
            h = (h ^ b) * 1099511628211ull;
        };
        for (NK_FACE* fc = R->face0; fc; fc = fc->next != R->face0 ? fc->next : nullptr) {
            ++p.faces;
            for (NK_BOUNDARY* b = fc->bnd0; b; b = b->next != fc->bnd0 ? b->next : nullptr)
                for (NK_TEDGE* te = b->te0; te; te = te->next != b->te0 ? te->next : nullptr) {
                    ++p.tedges;
                    if (te->pedge && te->pedge->bs0 && te->pedge->bs0->node0) {
                        mix(te->pedge->bs0->node0->Pw[0]);
                        mix(te->pedge->bs0->node0->Pw[1]);
                    }
                }
        }
        p.hash = h;
    }
    nk_free(&r);
    nk_free((void**)&A);
    nk_free((void**)&B);
    return p;
}

// Hands the kernel's allocator blocks of its record sizes back lowest
// address first, so that the records made next come out at falling
// addresses, against the order in which they are made.
void FallingAddresses()
{
    for (const size_t n : {sizeof(NK_FACE), sizeof(NK_TEDGE), sizeof(NK_BOUNDARY), sizeof(NK_SURFACE),
                           sizeof(NK_CURVE)}) {
        std::vector<void*> blocks;
        for (int i = 0; i < 2000; ++i)
            if (void* b = nk_mem_alloc(n))
                blocks.push_back(b);
        std::sort(blocks.begin(), blocks.end(), std::less<void*>());
        for (void* b : blocks)
            nk_mem_free(&b, n);
    }
}

}  // namespace

// A cylinder in a box short of both faces, a smaller cone standing on a
// cylinder's end and the capsule (a ball of the cylinder's radius centred
// on its end cap), each 1e-6 of the size from the contact: the chains cut
// a loop at a vertex where another chain starts, and the assembly walked
// the loop, not yet closed, for ever.
TEST(BoolRunaway, ChainsMeetingAtAVertexAnswerRight)
{
    for (const char* name : {"t1:1:17:-1e-6:bd", "h10:1:5:-1e-6:bu", "h10:1:16:-1e-6:bu",
                             "h10:1:18:-1e-6:bu", "g1:1:1:+1e-6:bi", "g1:1:5:+1e-6:bi"}) {
        Outcome o{};
        ASSERT_TRUE(RunInChild([&] { return RunNamed(name); }, &o))
            << name << ": ran out of memory or time, or crashed";
        EXPECT_EQ(o.verdict, kRightSolid) << name << ": code " << o.code << ", volume " << o.volume
                                          << " for " << o.want << ", check " << o.check;
    }
}

// Booleans of seed 196 that ran for minutes or past the sweep's limit and
// now answer at once: a cone lying on its side on a box face pressed 1e-6
// into it (the parameter of a point by the cone's apex followed by Newton
// steps round its angle to 4.6e10, then brought back one period at a
// time), a ball pressed 1e-6 on a turned profile's pole at scale 0.03
// (every sub-patch along the pole split to the depth limit while none
// could place the point), and two turned profiles a hundredth of the unit
// across shifted along their axis (the crossing search run to a fitting
// tolerance the size of the solids). Each result is judged against its
// volume.
TEST(BoolRunaway, BoundedWorkAnswersRight)
{
    struct Case {
        const char* name;
        Verdict want;
    };
    for (const Case& k : {Case{"t22:1:0:-1e-6:bu", kRightSolid}, Case{"s4:0.03:0:-1e-6:bd", kRightSolid},
                          Case{"p3:0.01:0:+1e-3:bi", kRightSolid}}) {
        Outcome o{};
        ASSERT_TRUE(RunInChild([&] { return RunNamed(k.name, 196); }, &o))
            << k.name << ": ran out of memory or time, or crashed";
        EXPECT_EQ(o.verdict, k.want) << k.name << ": code " << o.code << ", volume " << o.volume
                                     << " for " << o.want << ", check " << o.check;
    }
}

// A boolean answers to the bit alike first in its process and after other
// booleans: the order in which the kernel meets face pairs and splices
// chains may not follow addresses, which depend on what the process
// allocated before.
TEST(BoolRunaway, AnswerAloneAndAfterOthersAlike)
{
    for (const char* name : {"h10:1:5:-1e-6:bu", "t1:1:17:-1e-6:bd"}) {
        Print alone{}, after{};
        ASSERT_TRUE(RunInChild([&] { return AnswerPrint(name); }, &alone)) << name;
        ASSERT_TRUE(RunInChild(
            [&] {
                RunNamed("h10:1:5:-1e-6:bd");
                FallingAddresses();
                return AnswerPrint(name);
            },
            &after))
            << name;
        EXPECT_GT(alone.faces, 0) << name;
        EXPECT_EQ(alone.faces, after.faces) << name;
        EXPECT_EQ(alone.tedges, after.tedges) << name;
        EXPECT_EQ(alone.hash, after.hash) << name;
    }
}

}  // namespace gi_bool_runaway_test
