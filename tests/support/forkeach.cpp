// forkeach.cpp: one forked child per case of a scripted session.
#include "forkeach.h"

#include "support.h"

#include "platform/automation.h"
#include "platform/system.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <cstdio>
#include <ctime>

namespace zktest {

namespace {

// The child's end of its pipe (-1 in the parent), the number of cases, the
// case it runs (-1 once it has none) and the last it ran, and whether it
// runs its case alone.
int verdict_fd = -1;
int case_count = 0;
int running_case = -1;
int last_case = -1;
bool runs_alone = false;

long long NowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// What a child tells its parent, each a kind, a case index and a text:
// 'B' it begins the case, 'V' the case's verdict (an empty text passes),
// 'E' a failure of the program's end after its last case.
void Send(char kind, int index, const std::string& text)
{
    std::string m(1, kind);
    const uint32_t head[2] = {(uint32_t)index, (uint32_t)text.size()};
    m.append((const char*)head, sizeof head);
    m += text;
    size_t at = 0;
    while (at < m.size()) {
        const ssize_t n = write(verdict_fd, m.data() + at, m.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += (size_t)n;
    }
}

const size_t kHead = 1 + 2 * sizeof(uint32_t);

// What one child did, as its parent saw it.
struct ChildRun {
    std::vector<int> ran;                  // the cases it began, in order
    std::vector<std::string> verdict;      // per case of ran; empty passes
    std::vector<bool> judged;              // a verdict came for the case
    std::string end_failure;               // 'E', or how the child ended badly
    bool ended_badly = false;              // killed, a signal, or no verdict
};

// Reads the child's messages until it closes its pipe, allowing timeout_ms
// for each case; kills a child that takes longer. Then waits for it.
ChildRun Watch(pid_t pid, int fd, int first, int timeout_ms)
{
    ChildRun r;
    r.ran.push_back(first);
    r.verdict.emplace_back();
    r.judged.push_back(false);
    std::string buf;
    bool timed_out = false;
    long long end = NowMs() + timeout_ms;
    for (;;) {
        // Every whole message read so far.
        while (buf.size() >= kHead) {
            uint32_t head[2];
            std::memcpy(head, buf.data() + 1, sizeof head);
            if (buf.size() < kHead + head[1]) break;
            const char kind = buf[0];
            const int index = (int)head[0];
            std::string text = buf.substr(kHead, head[1]);
            buf.erase(0, kHead + head[1]);
            if (kind == 'B') {
                r.ran.push_back(index);
                r.verdict.emplace_back();
                r.judged.push_back(false);
            } else if (kind == 'V' && index == r.ran.back()) {
                r.verdict.back() = text;
                r.judged.back() = true;
            } else if (kind == 'E') {
                r.end_failure = text;
            }
            end = NowMs() + timeout_ms;
        }
        const long long left = end - NowMs();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        pollfd p = {fd, POLLIN, 0};
        const int n = poll(&p, 1, (int)left);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            timed_out = true;
            break;
        }
        if (n < 0) break;
        char chunk[4096];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        buf.append(chunk, (size_t)got);
    }
    if (timed_out) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string how;
    if (timed_out)
        how = "still running after " + std::to_string(timeout_ms / 1000) + " s (a loop?)";
    else if (WIFSIGNALED(status))
        how = "ended by signal " + std::to_string(WTERMSIG(status));
    else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && r.end_failure.empty() &&
                                    (!r.judged.back() || r.verdict.back().empty())))
        how = "failed";
    else if (!r.judged.back() && r.end_failure.empty())
        how = "ended without a verdict";
    if (!how.empty()) {
        r.ended_badly = true;
        if (!r.judged.back()) {
            // The case it was running.
            r.verdict.back() = how + (r.verdict.back().empty() ? "" : " (" + r.verdict.back() + ")");
            r.judged.back() = true;
        } else {
            r.end_failure = how + (r.end_failure.empty() ? "" : " (" + r.end_failure + ")");
        }
    }
    return r;
}

}  // namespace

int ForkEachCase(const std::vector<std::string>& names, int timeout_ms,
                 std::vector<std::string>* failures)
{
    // Paints the scene still owes are made once here, not again in every
    // child (the first drawing there would make them, writing most of the
    // program's pictures: each page written in a child is a copy).
    ZkAutoFreeSurface(ZkAutoCapture(nullptr, FALSE));
    const int n = (int)names.size();
    int next = 0;
    std::deque<int> alone;  // cases to run again, each in a child of its own
    while (next < n || !alone.empty()) {
        const bool solo = !alone.empty();
        const int first = solo ? alone.front() : next;
        if (solo) alone.pop_front();
        int fds[2];
        if (pipe(fds) != 0) {
            failures->push_back(names[(size_t)first] + ": no pipe for the child");
            if (!solo) next = first + 1;
            continue;
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            failures->push_back(names[(size_t)first] + ": cannot fork");
            if (!solo) next = first + 1;
            continue;
        }
        if (pid == 0) {
            close(fds[0]);
            verdict_fd = fds[1];
            case_count = n;
            running_case = first;
            runs_alone = solo;
            return first;
        }
        close(fds[1]);
        const ChildRun r = Watch(pid, fds[0], first, timeout_ms);
        close(fds[0]);
        if (!solo) next = r.ran.back() + 1;
        const bool shared = r.ran.size() > 1;
        if (shared && !r.end_failure.empty()) {
            // Ending the program failed after several cases: each is run
            // again alone to find whose the failure is.
            for (int i : r.ran) alone.push_back(i);
            continue;
        }
        for (size_t k = 0; k < r.ran.size(); k++) {
            const std::string& v = r.verdict[k];
            if (v.empty()) continue;
            if (shared && k + 1 == r.ran.size())
                alone.push_back(r.ran[k]);  // it may have failed on what the others left
            else
                failures->push_back(names[(size_t)r.ran[k]] + ": " + v);
        }
        if (!r.end_failure.empty())
            failures->push_back(names[(size_t)r.ran.back()] + ": when the program ended: " + r.end_failure);
    }
    return -1;
}

int NextForkedCase(const std::string& failure)
{
    Send('V', running_case, failure);
    last_case = running_case;
    running_case = -1;
    if (!failure.empty() || runs_alone || last_case + 1 >= case_count) return -1;
    running_case = last_case + 1;
    Send('B', running_case, "");
    return running_case;
}

const std::vector<const char*> kEveryKindScene = {
    "Point -4,4,0",      "Plane 0,0,0 4,4,0",         "Line 1,0.5,0 3,0.5,0",      "box 6,0,0 9,3,0 2",
    "MeshPlane -6,-6,0 -2,-2,0", "Spotlight 0,-6,0 1 0,-6,5", "Circle 6,-5,0 1.5"};

int PlayThenFork(const std::vector<const char*>& lines, void (*step)(void*), void* context)
{
    TempDir dir;
    ZkAutoReset();
    ZkSetProgramFolder(dir.path.c_str());
    for (const char* line : lines) ZkAutoTypeLine(line);
    ZkAutoQueueStep(step, context);
    const int rc = RunWinMainInProcess();
    ZkSetProgramFolder(nullptr);
    return rc;
}

bool InForkedCase() { return verdict_fd >= 0; }

void EndForkedCase(const std::string& failure)
{
    std::fflush(nullptr);
    if (running_case >= 0)
        Send('V', running_case, failure);
    else if (!failure.empty())
        Send('E', last_case, failure);
    close(verdict_fd);
    _exit(failure.empty() ? 0 : 1);
}

}  // namespace zktest
