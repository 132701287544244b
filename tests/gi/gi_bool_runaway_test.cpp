// Booleans of the seeded sweep that once ran out of memory, and answers
// that must not depend on what the process did before. Each case runs in a
// forked child whose address space may grow by a bounded amount, so that a
// runaway fails the test at once instead of taking the machine's memory.
#include "tests/kernel/nk_o_fixture.h"
#include "tests/support/bool_families.h"
#include "tests/support/bool_sweep.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace gi_bool_runaway_test {

using namespace booltable;

namespace {

const uint64_t kSeed = 125;

Outcome Run(const std::string& name)
{
    SweepCase c;
    if (!ParseSweepCase(name, &c)) {
        ADD_FAILURE() << "no such case " << name;
        return Outcome{kNotBuilt, 0, false, 0, 0, -1, false};
    }
    const Family& f = SweepFamily(c);
    return RunSweepCase(kSeed, c, f.want(c.offset), f.want(0));
}

// Runs the cases named in turn in a child whose address space may grow by
// at most 1 GB and that may take 30 s of processor time; the outcome of
// the last, or nothing when the child did not end normally.
bool RunInChild(const std::vector<std::string>& names, Outcome* out)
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
        NkStart();
        nk_check_on();
        Outcome o{};
        for (const std::string& n : names)
            o = Run(n);
        const bool sent = write(fd[1], &o, sizeof o) == (ssize_t)sizeof o;
        _exit(sent ? 0 : 3);
    }
    close(fd[1]);
    Outcome o{};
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
        ASSERT_TRUE(RunInChild({name}, &o)) << name << ": ran out of memory or time, or crashed";
        EXPECT_EQ(o.verdict, kRightSolid) << name << ": code " << o.code << ", volume " << o.volume
                                          << " for " << o.want << ", check " << o.check;
    }
}

// The same boolean answers to the bit alike first in its process and after
// others: the order of the kernel's work lists may not follow addresses.
TEST(BoolRunaway, AnswerAloneAndAfterOthersAlike)
{
    const std::string name = "h10:1:5:-1e-6:bu";
    Outcome alone{}, after{};
    ASSERT_TRUE(RunInChild({name}, &alone));
    ASSERT_TRUE(RunInChild({"h10:1:5:-1e-6:bd", name}, &after));
    EXPECT_EQ(alone.verdict, kRightSolid);
    EXPECT_EQ(std::memcmp(&alone.volume, &after.volume, sizeof(double)), 0)
        << alone.volume << " alone, " << after.volume << " after another";
}

}  // namespace gi_bool_runaway_test
