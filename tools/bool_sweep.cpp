// bool_sweep: runs the boolean commands' union, intersection and difference
// over the tables' families, each turned and moved at random from a seed,
// at several scales and at offsets from the exact contact, and prints by
// family the right solids, the right refusals, the wrong solids, the
// volumes off within the distance tolerance times the area, the refusals
// where one shell is the answer (the results dropped for failing the check
// apart), the solids that could not be built, the cases whose operation
// took more than 10 s of processor time, those stopped at the time limit and the
// crashes, then every case that was not right by its name, which --case
// runs again alone. Each family and scale runs in a worker process, several
// at once, and each case in a process forked from it; a case that crashes,
// or runs out of its time or memory, is counted. The same seed gives the
// same table.
#include "tests/support/bool_families.h"
#include "tests/support/bool_families_profiles.h"
#include "tests/support/bool_sweep.h"

#include "gi/gi.h"
#include "kernel/nk.h"
#include "src/nk/nkapi.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace booltable;

// Verdicts beyond bool_table.h's: crashed; answered (right, or a refusal)
// after more than the slow limit's processor time; stopped at the time
// limit.
const int kCrashed = kNotBuilt + 1;
const int kSlow = kCrashed + 1;
const int kHung = kSlow + 1;
const int kVerdicts = kHung + 1;

// How a case's process ended, as a crash's code: the signal that ended it,
// or kExited plus the status it exited with (a sanitizer's report exits
// with a status of its own), so that the two are never confused.
const int kExited = 1000;
int EndCode(int status)
{
    return WIFSIGNALED(status) ? WTERMSIG(status) : kExited + WEXITSTATUS(status);
}

struct Options {
    uint64_t seed = 125;
    int placements = 20;
    std::vector<double> scales;  // empty: each group's own (FamilyGroup::wide)
    std::vector<double> offsets{kSweepOffsets, kSweepOffsets + 7};
    std::vector<int> ops{0, 1, 2};
    std::vector<std::pair<int, int>> families;  // (group, index)
    int jobs = 4;
    int seconds = 0;        // the processor time one case may take (0: each group's own)
    double slow_at = 10;    // a case over this many processor seconds counts as slow
    long megabytes = 4096;  // the memory a worker (and each case) may take
    bool by_scale = false;  // a row per family and scale
    bool own = true;        // each solid turned about its own frame too
    double slow = 0;        // list the cases that took more processor seconds (0: none)
    std::string one;        // a case to run alone
    bool fillets = false;   // the fillet cases instead of the booleans
};

// One case's line as a worker writes it and the parent reads it, with the
// processor time its process took (-1: not known, its worker died with it).
struct Result {
    SweepCase c;
    Outcome o;
    double seconds = -1;
};

int Quiet(const char*)
{
    return 0;
}

void StartKernel()
{
    nk_init();
    nk_set_print_fn(Quiet);
    nk_check_on();
}

// A list of numbers parted by commas; false when anything else is in it.
bool Numbers(const char* list, std::vector<double>* v)
{
    v->clear();
    for (const char* p = list; *p;) {
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        if (end == p || (*end && *end != ',') || !std::isfinite(x))
            return false;
        v->push_back(x);
        p = *end ? end + 1 : end;
    }
    return !v->empty();
}

// A whole number from min up; false when the text is anything else.
bool Count(const char* text, long min, long* n)
{
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(text, &end, 10);
    if (end == text || *end || errno || x < min)
        return false;
    *n = x;
    return true;
}

bool FamilyList(const char* list, std::vector<std::pair<int, int>>* out)
{
    std::string s = list;
    size_t at = 0;
    while (at <= s.size()) {
        const size_t comma = std::min(s.find(',', at), s.size());
        const std::string tok = s.substr(at, comma - at);
        at = comma + 1;
        if (tok.empty())
            continue;
        int g = -1;
        for (int k = 0; k < kGroupCount; ++k)
            if (kFamilyGroups[k].letter == tok[0])
                g = k;
        if (g < 0)
            return false;
        if (tok.size() == 1) {
            for (int i = 0; i < kFamilyGroups[g].count; ++i)
                out->push_back({g, i});
            continue;
        }
        char* end = nullptr;
        const long i = std::strtol(tok.c_str() + 1, &end, 10);
        if (*end || i < 0 || i >= kFamilyGroups[g].count)
            return false;
        out->push_back({g, (int)i});
    }
    return !out->empty();
}

void Usage()
{
    std::printf(
        "bool_sweep [--seed N] [--placements N] [--families LIST] [--scales LIST]\n"
        "           [--offsets LIST] [--ops bu,bi,bd] [--jobs N] [--seconds N] [--megabytes N]\n"
        "           [--by-scale] [--slow SECONDS] [--slow-at SECONDS] [--no-own-turns]\n"
        "           [--case NAME] [--list] [--fillets]\n"
        "  LIST of families: group letters (all of a group) or a letter and an index: t,g0,n3\n"
        "  --case runs one case alone, as the failures list names it, with the same seed\n"
        "  --no-own-turns: the solids turned and moved with their configuration only, not\n"
        "           also each about its own frame (a ball's poles, a seam, a box's corner)\n"
        "  --slow lists the cases that took more processor seconds than that, the slowest first\n"
        "  --scales: by default 0.03,1,30, and 0.01,0.03,1,30,100 for the groups swept wide\n"
        "  --seconds: the processor time a case may take before it is stopped (by default 120,\n"
        "           30 for the groups swept wide)\n"
        "  --slow-at: a case whose operation takes more processor seconds counts as slow\n"
        "           (by default 10)\n"
        "  --fillets: the fillet of every creased edge of prisms of the star, wavy and\n"
        "           flat-sided profiles instead (--families F0,F2: those prisms; a case\n"
        "           F1:30:4:e2 is edge 2 of the wavy prism at scale 30, placement 4)\n");
}

void ListFamilies()
{
    for (int g = 0; g < kGroupCount; ++g)
        for (int i = 0; i < kFamilyGroups[g].count; ++i)
            std::printf("%c%-3d %s%s\n", kFamilyGroups[g].letter, i, kFamilyGroups[g].family(i).name,
                        kFamilyGroups[g].wide ? " (wide)" : "");
}

const char* VerdictName(int v)
{
    static const char* const names[] = {"right",     "refusal right", "off < tol", "WRONG SOLID", "refused",
                                        "-99",       "not built",     "crashed",   "slow",        "out of time"};
    return v >= 0 && v < kVerdicts ? names[v] : "?";
}

// Ends the process (SIGVTALRM) when the case in hand has taken the given
// processor seconds (0: no limit): processor time, not wall-clock time, so
// that the same cases run out of time whatever else the machine runs.
void CaseTimer(int seconds)
{
    itimerval t = {};
    t.it_value.tv_sec = seconds;
    setitimer(ITIMER_VIRTUAL, &t, nullptr);
}

// Runs the cases of one family at one scale from case number first on,
// writing a line "start i" before case i and its result after it.
void Worker(const Options& opt, int group, int family, double scale, size_t first, FILE* out)
{
    StartKernel();
    const Family& f = kFamilyGroups[group].family(family);
    const int seconds = opt.seconds ? opt.seconds : kFamilyGroups[group].wide ? 30 : 120;
    size_t i = 0;
    for (const double e : opt.offsets) {
        if (f.nonnegative && e < 0)
            continue;
        const size_t n = opt.placements * opt.ops.size();
        if (i + n <= first) {
            i += n;
            continue;
        }
        for (int k = 0; k < opt.placements; ++k)
            for (const int op : opt.ops) {
                if (i++ < first)
                    continue;
                std::fprintf(out, "start %zu\n", i - 1);
                std::fflush(out);
                // Each case in a process of its own, forked from the kernel
                // as started: what one operation leaves in the kernel's
                // state cannot change the next (a case once ran away when
                // first in its process and not after others), and --case
                // runs it as the sweep did.
                const SweepCase c{group, family, scale, k, e, op, opt.own};
                const pid_t pid = fork();
                if (pid == 0) {
                    CaseTimer(seconds);
                    const Outcome o = RunSweepCase(opt.seed, c);
                    std::fprintf(out, "case %s %d %d %d %.17g %.17g %d %d %d %.6f\n", SweepCaseName(c).c_str(),
                                 o.verdict, o.code, o.part, o.volume, o.want, o.check, o.closed, o.step, o.seconds);
                    std::fflush(out);
                    _exit(0);
                }
                int status = 0;
                rusage use = {};
                if (pid < 0 || wait4(pid, &status, 0, &use) != pid)
                    status = SIGCHLD << 8;
                if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                    std::fprintf(out, "crash %s %d\n", SweepCaseName(c).c_str(), EndCode(status));
                // The case's processor time, user and system, as the time
                // limit counts it.
                const double cpu = (double)use.ru_utime.tv_sec + 1e-6 * (double)use.ru_utime.tv_usec +
                                   (double)use.ru_stime.tv_sec + 1e-6 * (double)use.ru_stime.tv_usec;
                std::fprintf(out, "time %s %.3f\n", SweepCaseName(c).c_str(), cpu);
                std::fflush(out);
            }
    }
}

// A unit of work: a family at a scale, the results read so far.
struct Unit {
    int group, family;
    double scale;
    std::vector<Result> results;
    size_t next = 0;  // the case its process starts from
    bool done = false;
};

// Reads the lines a worker wrote; the case it started and did not finish
// crashed. True when the unit is done.
bool ReadWorker(FILE* in, Unit* u, int status, const Options& opt)
{
    std::rewind(in);
    char line[512];
    long started = -1;
    while (std::fgets(line, sizeof line, in)) {
        long k = 0;
        char name[128];
        Result r = {};
        int part = 0, closed = 0;
        int sig = 0;
        double seconds = 0;
        if (std::sscanf(line, "start %ld", &k) == 1) {
            started = k;
        } else if (std::sscanf(line, "time %127s %lf", name, &seconds) == 2) {
            // Follows the case's own line (or its crash line).
            if (!u->results.empty() && SweepCaseName(u->results.back().c) == name)
                u->results.back().seconds = seconds;
        } else if (std::sscanf(line, "crash %127s %d", name, &sig) == 2 && ParseSweepCase(name, &r.c)) {
            // The case's own process ended without its line: the signal
            // that ended it (SIGVTALRM: out of time; SIGABRT: most often
            // out of memory) stands as its code.
            r.o.verdict = kCrashed;
            r.o.code = sig;
            r.o.volume = r.o.want = kNone;
            r.o.check = -1;
            u->results.push_back(r);
            started = -1;
            ++u->next;
        } else if (std::sscanf(line, "case %127s %d %d %d %lf %lf %d %d %d %lf", name, &r.o.verdict, &r.o.code,
                               &part, &r.o.volume, &r.o.want, &r.o.check, &closed, &r.o.step, &r.o.seconds) == 10 &&
                   ParseSweepCase(name, &r.c)) {
            r.o.part = part;
            r.o.closed = closed;
            u->results.push_back(r);
            started = -1;
            ++u->next;
        }
    }
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (started >= 0 && !clean) {
        // The case in progress is lost with its process: rebuild its name
        // from its number.
        const Family& f = kFamilyGroups[u->group].family(u->family);
        long i = 0;
        for (const double e : opt.offsets) {
            if (f.nonnegative && e < 0)
                continue;
            for (int k = 0; k < opt.placements; ++k)
                for (const int op : opt.ops)
                    if (i++ == started) {
                        Result r = {};
                        r.c = SweepCase{u->group, u->family, u->scale, k, e, op, opt.own};
                        r.o.verdict = kCrashed;
                        // The signal that ended it (SIGVTALRM: out of time;
                        // SIGABRT: most often out of memory), as its code.
                        r.o.code = EndCode(status);
                        r.o.volume = r.o.want = kNone;
                        r.o.check = -1;
                        u->results.push_back(r);
                    }
        }
        u->next = started + 1;
        return false;
    }
    return true;
}

void RunAll(const Options& opt, std::vector<Unit>& units)
{
    struct Running {
        pid_t pid;
        size_t unit;
        FILE* file;
    };
    std::vector<Running> running;
    size_t next = 0;
    std::vector<size_t> again;
    std::fflush(stdout);
    for (;;) {
        while ((int)running.size() < opt.jobs && (!again.empty() || next < units.size())) {
            size_t u = next;
            if (!again.empty()) {
                u = again.back();
                again.pop_back();
            } else {
                ++next;
            }
            FILE* file = std::tmpfile();
            if (!file) {
                std::perror("tmpfile");
                std::exit(2);
            }
            const pid_t pid = fork();
            if (pid == 0) {
                // A case whose memory runs away fails alone (std::bad_alloc
                // ends the worker) instead of taking the machine's.
                const rlimit mem = {(rlim_t)opt.megabytes << 20, (rlim_t)opt.megabytes << 20};
                setrlimit(RLIMIT_AS, &mem);
                // What a dying worker prints would break into the table;
                // its end is counted instead.
                if (!std::freopen("/dev/null", "w", stderr))
                    _exit(2);
                Worker(opt, units[u].group, units[u].family, units[u].scale, units[u].next, file);
                std::fclose(file);
                _exit(0);
            }
            if (pid < 0) {
                std::perror("fork");
                std::exit(2);
            }
            running.push_back({pid, u, file});
        }
        if (running.empty())
            break;
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid < 0)
            break;
        for (size_t i = 0; i < running.size(); ++i)
            if (running[i].pid == pid) {
                Unit& u = units[running[i].unit];
                if (ReadWorker(running[i].file, &u, status, opt))
                    u.done = true;
                else
                    again.push_back(running[i].unit);
                std::fclose(running[i].file);
                running.erase(running.begin() + i);
                break;
            }
    }
}

void PrintRow(const char* id, const char* name, const int n[kVerdicts])
{
    int total = 0;
    for (int k = 0; k < kVerdicts; ++k)
        total += n[k];
    std::printf("%-9s %-40.40s %6d %6d %6d %6d %6d %6d %6d %6d %6d %6d %6d\n", id, name, total, n[kRightSolid],
                n[kRightRefusal], n[kWrongSolid], n[kInaccurate], n[kRefused], n[kFailedCheck], n[kNotBuilt],
                n[kSlow], n[kHung], n[kCrashed]);
}

// A case's verdict in the table: a wrong solid stays one whatever its
// time; a case stopped at the time limit is out of time; an answer or a
// refusal whose operation (a chain's longest) took more processor time
// than the slow limit is slow (the case's own time also counts the
// solids' making and the judging).
int Shown(const Result& r, const Options& opt)
{
    if (r.o.verdict == kWrongSolid)
        return kWrongSolid;
    if (r.o.verdict == kCrashed)
        return r.o.code == SIGVTALRM ? kHung : kCrashed;
    return r.o.seconds > opt.slow_at ? kSlow : r.o.verdict;
}

void Report(const Options& opt, const std::vector<Unit>& units)
{
    // The scales in the order the units meet them.
    std::vector<double> scales;
    for (const Unit& u : units)
        if (std::find(scales.begin(), scales.end(), u.scale) == scales.end())
            scales.push_back(u.scale);
    std::printf("seed %llu, %d placements%s, scales", (unsigned long long)opt.seed, opt.placements,
                opt.own ? "" : " (no own turns)");
    for (const double s : scales)
        std::printf(" %g", s);
    std::printf(", offsets");
    for (const double e : opt.offsets)
        std::printf(" %g", e);
    std::printf(", slow over %g s\n%-9s %-40s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s %6s\n", opt.slow_at, "family",
                "", "ops", "right", "refuse", "WRONG", "<tol", "refused", "-99", "unbuilt", "slow", "hung",
                "crash");
    const size_t kScaleRows = 8;
    int all[kVerdicts] = {}, by_scale[kScaleRows][kVerdicts] = {}, group[kVerdicts] = {};
    for (size_t i = 0; i < units.size();) {
        // The units of one family lie together, one per scale.
        size_t j = i;
        int n[kVerdicts] = {};
        while (j < units.size() && units[j].group == units[i].group && units[j].family == units[i].family) {
            int m[kVerdicts] = {};
            for (const Result& r : units[j].results) {
                const int v = Shown(r, opt);
                ++m[v];
                ++all[v];
                const size_t s = std::find(scales.begin(), scales.end(), units[j].scale) - scales.begin();
                ++by_scale[std::min(s, kScaleRows - 1)][v];
            }
            if (opt.by_scale) {
                char id[32];
                std::snprintf(id, sizeof id, "%c%d@%g", kFamilyGroups[units[j].group].letter, units[j].family,
                              units[j].scale);
                PrintRow(id, kFamilyGroups[units[j].group].family(units[j].family).name, m);
            }
            for (int k = 0; k < kVerdicts; ++k)
                n[k] += m[k];
            ++j;
        }
        if (!opt.by_scale) {
            char id[16];
            std::snprintf(id, sizeof id, "%c%d", kFamilyGroups[units[i].group].letter, units[i].family);
            PrintRow(id, kFamilyGroups[units[i].group].family(units[i].family).name, n);
        }
        for (int k = 0; k < kVerdicts; ++k)
            group[k] += n[k];
        // A group's sum after its last family.
        if (j == units.size() || units[j].group != units[i].group) {
            char id[64];
            std::snprintf(id, sizeof id, "group %s", kFamilyGroups[units[i].group].name);
            PrintRow(std::string(1, kFamilyGroups[units[i].group].letter).c_str(), id, group);
            std::fill(group, group + kVerdicts, 0);
        }
        i = j;
    }
    for (size_t s = 0; s < scales.size() && s < kScaleRows; ++s) {
        char id[32];
        std::snprintf(id, sizeof id, "scale %g", scales[s]);
        PrintRow("", id, by_scale[s]);
    }
    PrintRow("", "all", all);
    // Every case that was not right, the wrong solids first.
    const int order[] = {kWrongSolid, kCrashed, kHung, kSlow, kNotBuilt, kInaccurate, kFailedCheck, kRefused};
    bool any = false;
    for (const int v : order)
        for (const Unit& u : units)
            for (const Result& r : u.results)
                if (Shown(r, opt) == v) {
                    if (!any)
                        std::printf("not right (run one again: bool_sweep --seed %llu%s --case NAME):\n",
                                    (unsigned long long)opt.seed, opt.own ? "" : " --no-own-turns");
                    any = true;
                    char step[48] = "";
                    if (r.o.step > 0)
                        std::snprintf(step, sizeof step, " at the chain's step %d:", r.o.step);
                    if (v == kCrashed || v == kHung) {
                        if (r.o.code >= kExited)
                            std::printf("%-13s %-22s exited with status %d (a sanitizer's report, or out of "
                                        "memory: --megabytes)\n",
                                        VerdictName(v), SweepCaseName(r.c).c_str(), r.o.code - kExited);
                        else
                            std::printf("%-13s %-22s %s\n", VerdictName(v), SweepCaseName(r.c).c_str(),
                                        r.o.code == SIGVTALRM ? "out of time (--seconds)"
                                        : r.o.code == SIGABRT ? "aborted: out of memory (--megabytes) or an assertion"
                                                              : strsignal(r.o.code));
                        continue;
                    }
                    char slow[48] = "";
                    if (v == kSlow)
                        std::snprintf(slow, sizeof slow, " %.1f s, %s:", r.o.seconds, VerdictName(r.o.verdict));
                    std::printf("%-13s %-22s%s%s code %4d%s volume %.10g for %.10g, check %d%s\n", VerdictName(v),
                                SweepCaseName(r.c).c_str(), slow, step, r.o.code, r.o.part ? ", a part," : "",
                                r.o.volume, r.o.want, r.o.check, r.o.check >= 0 && !r.o.closed ? ", not closed" : "");
                }
}

// The cases that took more than opt.slow processor seconds, the slowest
// first, with their verdicts.
void ReportSlow(const Options& opt, const std::vector<Unit>& units)
{
    std::vector<const Result*> slow;
    for (const Unit& u : units)
        for (const Result& r : u.results)
            if (r.seconds > opt.slow)
                slow.push_back(&r);
    std::stable_sort(slow.begin(), slow.end(),
                     [](const Result* a, const Result* b) { return a->seconds > b->seconds; });
    std::printf("%zu cases took more than %g s of processor time:\n", slow.size(), opt.slow);
    for (const Result* r : slow)
        std::printf("%-22s %8.2f s  %s\n", SweepCaseName(r->c).c_str(), r->seconds,
                    VerdictName(r->o.verdict));
}

// The kernel errors a single case raises (routine/error number, in the
// order raised: the innermost first), a run of the same one counted on one
// line; each is passed on to the default hook.
struct ErrorRun {
    int routine = 0, errnum = 0, count = 0;
};
ErrorRun g_errors;

void FlushKernelErrors()
{
    if (g_errors.count > 1)
        std::printf("kernel error %d/%d (%d times)\n", g_errors.routine, g_errors.errnum, g_errors.count);
    else if (g_errors.count == 1)
        std::printf("kernel error %d/%d\n", g_errors.routine, g_errors.errnum);
    g_errors.count = 0;
}

int PrintKernelError(int routine, int errnum, int eclass, int severity, int* err)
{
    if (g_errors.count && (routine != g_errors.routine || errnum != g_errors.errnum))
        FlushKernelErrors();
    g_errors.routine = routine;
    g_errors.errnum = errnum;
    ++g_errors.count;
    return nk_err_default(routine, errnum, eclass, severity, err);
}

// Prints the kernel's messages of a single case.
int PrintKernelMessage(const char* text)
{
    std::printf("kernel: %s%s", text, *text && text[std::strlen(text) - 1] == '\n' ? "" : "\n");
    return 0;
}

int RunOneCase(const Options& opt)
{
    SweepCase c;
    if (!ParseSweepCase(opt.one, &c)) {
        std::fprintf(stderr, "bool_sweep: no such case: %s\n", opt.one.c_str());
        return 2;
    }
    c.own = opt.own;
    StartKernel();
    const Family& f = SweepFamily(c);
    SetSweepVariant(opt.seed, f, c.placement);
    double M[16];
    SweepMatrix(opt.seed, f, c.placement, c.scale, M);
    std::printf("%s: %s, seed %llu%s\nplaced by\n", SweepCaseName(c).c_str(), f.name,
                (unsigned long long)opt.seed, opt.own ? ", each solid turned in its own frame first" : "");
    for (int i = 0; i < 3; ++i)
        std::printf("  %.17g %.17g %.17g %.17g\n", M[4 * i], M[4 * i + 1], M[4 * i + 2], M[4 * i + 3]);
    if (c.own) {
        // Each solid's own turn as built, before the placing above.
        OwnTurns own;
        SweepOwnTurns(opt.seed, f, c.placement, &own);
        NK_SHELL* S[2] = {};
        f.make(c.offset, &S[0], &S[1]);
        for (int k = 0; k < 2; ++k) {
            double T[16];
            OwnTurnMatrix(FrameOf(S[k]), own.u[k], T);
            std::printf("solid %d turned first by\n", k + 1);
            for (int i = 0; i < 3; ++i)
                std::printf("  %.17g %.17g %.17g %.17g\n", T[4 * i], T[4 * i + 1], T[4 * i + 2], T[4 * i + 3]);
            nk_free((void**)&S[k]);
        }
    }
    nk_err_hook = PrintKernelError;
    nk_set_print_fn(PrintKernelMessage);
    const std::clock_t start = std::clock();
    const Outcome o = RunSweepCase(opt.seed, c);
    const double cpu = (double)(std::clock() - start) / CLOCKS_PER_SEC;
    FlushKernelErrors();
    char step[48] = "";
    if (o.step > 0)
        std::snprintf(step, sizeof step, " at the chain's step %d", o.step);
    std::printf("%s%s: code %d%s, volume %.12g for %.12g, check %d%s; %.3f s of processor time, %.3f s the "
                "longest operation%s\n",
                VerdictName(o.verdict), step, o.code, o.part ? ", a part" : "", o.volume, o.want, o.check,
                o.check >= 0 && !o.closed ? ", not closed" : "", cpu, o.seconds,
                o.seconds > opt.slow_at ? " (slow)" : "");
    return o.verdict == kRightSolid || o.verdict == kRightRefusal ? 0 : 1;
}


// ---- the fillets ----------------------------------------------------------------------
//
// The fillet of every creased edge of a prism of a spline profile, as the
// edge fillet of a shell fillets them one by one: the prisms of a star (of
// five or four points), the wavy and the flat-sided profile, 2 high, each drawn for the placement
// clamped (its seam a creased edge at the corner) or periodic and started
// at any of its points, scaled, turned and moved as the booleans' solids,
// the radius 0.04 of the size (under the sharpest tip's radius of
// curvature, 0.055: a rolling ball of that radius fits along every edge),
// the fitting tolerance the model's (at
// most a hundredth of the size). Each edge is a case in a process of its
// own: filleted (a fillet the kernel's check passes), refused, a fillet
// that fails the check, slow, out of time or crashed.

const int kFilletFamilies = 3;
const double kFilletRadius = 0.04;
const char* const kFilletNames[kFilletFamilies] = {"fillets of a star prism's edges",
                                                   "fillets of a wavy prism's edges",
                                                   "fillets of a flat-sided prism's edges"};
const unsigned kFilletShapes[kFilletFamilies] = {1u << kStarShape | 1u << kStar4Shape, 1u << kWavyShape,
                                                 1u << kFlatSided};

struct FilletCase {
    int family;
    double scale;
    int placement;
    int edge;
};

std::string FilletName(const FilletCase& c)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "F%d:%g:%d:e%d", c.family, c.scale, c.placement, c.edge);
    return buf;
}

bool ParseFillet(const std::string& name, FilletCase* c)
{
    int used = 0;
    if (std::sscanf(name.c_str(), "F%d:%lf:%d:e%d%n", &c->family, &c->scale, &c->placement, &c->edge, &used) != 4 ||
        used != (int)name.size())
        return false;
    return c->family >= 0 && c->family < kFilletFamilies && c->scale > 0 && c->placement >= 0 && c->edge >= 0;
}

// The placed prism of the case (null when it cannot be built).
NK_SHELL* FilletPrism(uint64_t seed, const FilletCase& c)
{
    Family f{};
    f.name = kFilletNames[c.family];
    SetSweepVariant(seed, f, c.placement);
    NK_SHELL* sh = ProfilePrism(DrawnProfile(kFilletShapes[c.family]), 0, 2);
    double M[16];
    SweepMatrix(seed, f, c.placement, c.scale, M);
    if (sh && nk_xform4(sh, M) != 0)
        nk_free((void**)&sh);
    return sh;
}

// The creased edges of a shell, each once by the trimmed edge carrying its
// curve, in the order the shell's edge fillet takes them.
std::vector<NK_TEDGE*> Creases(NK_SHELL* sh)
{
    std::vector<NK_TEDGE*> out;
    NK_FACE* face = sh->face0;
    do {
        NK_BOUNDARY* bnd = face->bnd0;
        do {
            NK_TEDGE* te = bnd->te0;
            do {
                NK_TEDGE* found = te;
                if (te->edge && GI_IsCreaseEdge(&found))
                    out.push_back(found);
                te = te->next;
            } while (te && te != bnd->te0);
            bnd = bnd->next;
        } while (bnd && bnd != face->bnd0);
        face = face->next;
    } while (face && face != sh->face0);
    return out;
}

enum FilletVerdict { kFilleted, kFilletRefused, kFilletBad, kFilletUnbuilt, kFilletSlow, kFilletHung, kFilletCrashed, kFilletVerdicts };

struct FilletResult {
    FilletCase c;
    int verdict = kFilletCrashed;
    int code = 0;
    double seconds = 0;  // the fillet's processor time
    int check = -1;      // the kernel's check of the fillet, -1 without one
};

// Fillets the case's edge: its verdict, code and time.
FilletResult RunFillet(const Options& opt, const FilletCase& c)
{
    FilletResult r;
    r.c = c;
    r.verdict = kFilletUnbuilt;
    NK_SHELL* sh = FilletPrism(opt.seed, c);
    if (!sh)
        return r;
    const std::vector<NK_TEDGE*> edges = Creases(sh);
    if (c.edge >= (int)edges.size()) {
        nk_free((void**)&sh);
        return r;
    }
    // The fitting tolerance the command offers (the model's), a hundredth
    // of the size below scale 1: the radius must exceed twice it, as a
    // user of a small part would set it.
    double tol = 0, ang = 0;
    nk_get_dist_tol(&tol);
    nk_get_ang_tol(&ang);
    tol = std::min(tol, 0.01 * c.scale);
    void* fillet = nullptr;
    const std::clock_t start = std::clock();
    r.code = nk_fillet_edge(edges[c.edge], kFilletRadius * c.scale, 0, tol, ang, &fillet);
    r.seconds = (double)(std::clock() - start) / CLOCKS_PER_SEC;
    r.check = fillet ? nk_check(fillet) : -1;
    r.verdict = r.code != 0 || !fillet ? kFilletRefused : r.check == 0 ? kFilleted : kFilletBad;
    if (r.seconds > opt.slow_at && r.verdict != kFilletBad)
        r.verdict = kFilletSlow;
    if (fillet)
        nk_free(&fillet);
    nk_free((void**)&sh);
    return r;
}

const char* FilletVerdictName(int v)
{
    static const char* const names[] = {"filleted", "refused", "BAD FILLET", "not built", "slow", "out of time", "crashed"};
    return v >= 0 && v < kFilletVerdicts ? names[v] : "?";
}

int RunFillets(const Options& opt, const std::vector<int>& families)
{
    std::vector<double> scales = opt.scales;
    if (scales.empty())
        scales.assign(kWideScales, kWideScales + 5);
    const int seconds = opt.seconds ? opt.seconds : 30;
    // Every case, its edges counted on the prism as built.
    std::vector<FilletCase> cases;
    for (const int f : families)
        for (const double s : scales)
            for (int k = 0; k < opt.placements; ++k) {
                NK_SHELL* sh = FilletPrism(opt.seed, {f, s, k, 0});
                const int n = sh ? (int)Creases(sh).size() : 0;
                nk_free((void**)&sh);
                for (int e = 0; e < std::max(n, 1); ++e)
                    cases.push_back({f, s, k, e});
            }
    std::vector<FilletResult> results(cases.size());
    struct Running {
        pid_t pid;
        size_t i;
        FILE* file;
    };
    std::vector<Running> running;
    size_t next = 0;
    std::fflush(stdout);
    while (next < cases.size() || !running.empty()) {
        while ((int)running.size() < opt.jobs && next < cases.size()) {
            FILE* file = std::tmpfile();
            if (!file) {
                std::perror("tmpfile");
                return 2;
            }
            const pid_t pid = fork();
            if (pid == 0) {
                const rlimit mem = {(rlim_t)opt.megabytes << 20, (rlim_t)opt.megabytes << 20};
                setrlimit(RLIMIT_AS, &mem);
                if (!std::freopen("/dev/null", "w", stderr))
                    _exit(2);
                CaseTimer(seconds);
                const FilletResult r = RunFillet(opt, cases[next]);
                std::fprintf(file, "%d %d %.6f %d\n", r.verdict, r.code, r.seconds, r.check);
                std::fclose(file);
                _exit(0);
            }
            if (pid < 0) {
                std::perror("fork");
                return 2;
            }
            running.push_back({pid, next++, file});
        }
        int status = 0;
        rusage use = {};
        const pid_t pid = wait4(-1, &status, 0, &use);
        if (pid < 0)
            break;
        for (size_t j = 0; j < running.size(); ++j)
            if (running[j].pid == pid) {
                FilletResult& r = results[running[j].i];
                r.c = cases[running[j].i];
                std::rewind(running[j].file);
                if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
                    std::fscanf(running[j].file, "%d %d %lf %d", &r.verdict, &r.code, &r.seconds, &r.check) != 4) {
                    r.verdict = WIFSIGNALED(status) && WTERMSIG(status) == SIGVTALRM ? kFilletHung : kFilletCrashed;
                    r.code = EndCode(status);
                    r.seconds = (double)use.ru_utime.tv_sec + 1e-6 * (double)use.ru_utime.tv_usec;
                }
                std::fclose(running[j].file);
                running.erase(running.begin() + (long)j);
                break;
            }
    }
    std::printf("fillets, seed %llu, %d placements, radius %g of the size, slow over %g s\n%-5s %-40s %6s %8s %7s %6s %7s %6s %6s %6s\n",
                (unsigned long long)opt.seed, opt.placements, kFilletRadius, opt.slow_at, "", "", "edges", "filleted", "refused",
                "BAD", "unbuilt", "slow", "hung", "crash");
    for (const int f : families)
        for (size_t si = 0; si <= scales.size(); ++si) {
            // A row per scale, then the family's.
            int n[kFilletVerdicts] = {}, total = 0;
            for (const FilletResult& r : results)
                if (r.c.family == f && (si == scales.size() || r.c.scale == scales[si])) {
                    ++n[r.verdict];
                    ++total;
                }
            char id[32] = "";
            if (si < scales.size())
                std::snprintf(id, sizeof id, "  scale %g", scales[si]);
            std::printf("F%-4d %-40.40s %6d %8d %7d %6d %7d %6d %6d %6d\n", f, si < scales.size() ? id : kFilletNames[f],
                        total, n[kFilleted], n[kFilletRefused], n[kFilletBad], n[kFilletUnbuilt], n[kFilletSlow],
                        n[kFilletHung], n[kFilletCrashed]);
        }
    bool bad = false;
    for (const FilletResult& r : results)
        if (r.verdict != kFilleted) {
            std::printf("%-11s %-18s code %5d, check %d, %.2f s\n", FilletVerdictName(r.verdict), FilletName(r.c).c_str(),
                        r.code, r.check, r.seconds);
            bad = bad || r.verdict == kFilletBad || r.verdict == kFilletCrashed;
        }
    return bad ? 1 : 0;
}

int RunOneFillet(const Options& opt, const FilletCase& c)
{
    StartKernel();
    const FilletResult r = RunFillet(opt, c);
    std::printf("%s: %s, seed %llu: %s, code %d, check %d, %.3f s of processor time\n", FilletName(c).c_str(),
                kFilletNames[c.family], (unsigned long long)opt.seed, FilletVerdictName(r.verdict), r.code, r.check,
                r.seconds);
    return r.verdict == kFilleted ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options opt;
    std::string fillet_list;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        const bool takes = a == "--seed" || a == "--placements" || a == "--families" ||
                           a == "--scales" || a == "--offsets" || a == "--ops" || a == "--jobs" ||
                           a == "--seconds" || a == "--megabytes" || a == "--case" ||
                           a == "--slow" || a == "--slow-at";
        if (takes && !v) {
            std::fprintf(stderr, "bool_sweep: %s needs a value\n", a.c_str());
            return 2;
        }
        if (takes)
            ++i;
        long n = 0;
        bool good = true;
        if (a == "--seed") {
            char* end = nullptr;
            errno = 0;
            opt.seed = std::strtoull(v, &end, 10);
            good = end != v && !*end && !errno && *v != '-';
        } else if (a == "--placements") {
            good = Count(v, 1, &n) && n <= 100000;
            opt.placements = (int)n;
        } else if (a == "--families") {
            fillet_list = v;
            good = v[0] == 'F' || FamilyList(v, &opt.families);
        } else if (a == "--scales") {
            good = Numbers(v, &opt.scales);
            for (const double x : opt.scales)
                good = good && x > 0;
        } else if (a == "--offsets") {
            good = Numbers(v, &opt.offsets);
            for (const double x : opt.offsets)
                good = good && std::fabs(x) <= 0.01;
        } else if (a == "--ops") {
            opt.ops.clear();
            for (int k = 0; k < 3; ++k)
                if (std::strstr(v, kSweepOps[k]))
                    opt.ops.push_back(k);
            good = !opt.ops.empty();
        } else if (a == "--jobs") {
            good = Count(v, 1, &n) && n <= 256;
            opt.jobs = (int)n;
        } else if (a == "--seconds") {
            good = Count(v, 1, &n) && n <= 86400;
            opt.seconds = (int)n;
        } else if (a == "--megabytes") {
            good = Count(v, 64, &n) && n <= (1L << 30);
            opt.megabytes = n;
        } else if (a == "--slow") {
            char* end = nullptr;
            opt.slow = std::strtod(v, &end);
            good = end != v && !*end && opt.slow > 0 && opt.slow <= 86400;
        } else if (a == "--slow-at") {
            char* end = nullptr;
            opt.slow_at = std::strtod(v, &end);
            good = end != v && !*end && opt.slow_at > 0 && opt.slow_at <= 86400;
        } else if (a == "--case") {
            opt.one = v;
        } else if (a == "--no-own-turns") {
            opt.own = false;
        } else if (a == "--fillets") {
            opt.fillets = true;
        } else if (a == "--by-scale") {
            opt.by_scale = true;
        } else if (a == "--list") {
            ListFamilies();
            return 0;
        } else if (a == "--help") {
            Usage();
            return 0;
        } else {
            std::fprintf(stderr, "bool_sweep: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
        if (!good) {
            // Families: group letters t n h e r g c k x f (--list); scales above 0;
            // offsets at most 0.01 of the size either way.
            std::fprintf(stderr, "bool_sweep: bad value for %s: %s\n", a.c_str(), v);
            return 2;
        }
    }
    FilletCase fc;
    if (!opt.one.empty() && ParseFillet(opt.one, &fc))
        return RunOneFillet(opt, fc);
    if (!opt.one.empty())
        return RunOneCase(opt);
    if (opt.fillets) {
        std::vector<int> families;
        for (size_t at = 0; !fillet_list.empty() && fillet_list[0] == 'F' && at < fillet_list.size();) {
            int f = -1, used = 0;
            if (std::sscanf(fillet_list.c_str() + at, "F%d%n", &f, &used) != 1 || f < 0 || f >= kFilletFamilies) {
                std::fprintf(stderr, "bool_sweep: bad fillet families: %s\n", fillet_list.c_str());
                return 2;
            }
            families.push_back(f);
            at += used + (at + used < fillet_list.size() ? 1 : 0);
        }
        if (families.empty())
            for (int f = 0; f < kFilletFamilies; ++f)
                families.push_back(f);
        StartKernel();
        return RunFillets(opt, families);
    }
    if (!fillet_list.empty() && fillet_list[0] == 'F') {
        std::fprintf(stderr, "bool_sweep: fillet families (%s) need --fillets\n", fillet_list.c_str());
        return 2;
    }
    if (opt.families.empty()) {
        std::string all;
        for (int g = 0; g < kGroupCount; ++g)
            all += std::string(g ? "," : "") + kFamilyGroups[g].letter;
        FamilyList(all.c_str(), &opt.families);
    }
    std::vector<Unit> units;
    for (const auto& [g, i] : opt.families) {
        std::vector<double> scales = opt.scales;
        if (scales.empty())
            scales = kFamilyGroups[g].wide ? std::vector<double>(kWideScales, kWideScales + 5)
                                           : std::vector<double>(kSweepScales, kSweepScales + 3);
        for (const double s : scales)
            units.push_back(Unit{g, i, s, {}, 0, false});
    }
    RunAll(opt, units);
    Report(opt, units);
    if (opt.slow > 0)
        ReportSlow(opt, units);
    for (const Unit& u : units)
        for (const Result& r : u.results)
            if (Shown(r, opt) == kWrongSolid || r.o.verdict == kCrashed)
                return 1;
    return 0;
}
