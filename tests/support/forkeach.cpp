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
#include <cstdio>
#include <ctime>

namespace zktest {

namespace {

int verdict_fd = -1;  // the child's end of its pipe; -1 in the parent

long long NowMs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// What the child wrote, until it closes the pipe or the time is up.
std::string ReadVerdict(int fd, int timeout_ms, bool* timed_out)
{
    std::string text;
    const long long end = NowMs() + timeout_ms;
    *timed_out = false;
    for (;;) {
        const long long left = end - NowMs();
        if (left <= 0) {
            *timed_out = true;
            return text;
        }
        pollfd p = {fd, POLLIN, 0};
        const int r = poll(&p, 1, (int)left);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            *timed_out = r == 0;
            return text;
        }
        char buf[1024];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buf, (size_t)n);
    }
}

}  // namespace

int ForkEachCase(const std::vector<std::string>& names, int timeout_ms,
                 std::vector<std::string>* failures)
{
    // Paints the scene still owes are made once here, not again in every
    // child (the first drawing there would make them, writing most of the
    // program's pictures: each page written in a child is a copy).
    ZkAutoFreeSurface(ZkAutoCapture(nullptr, FALSE));
    for (size_t i = 0; i < names.size(); i++) {
        int fds[2];
        if (pipe(fds) != 0) {
            failures->push_back(names[i] + ": no pipe for the child");
            continue;
        }
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            failures->push_back(names[i] + ": cannot fork");
            continue;
        }
        if (pid == 0) {
            close(fds[0]);
            verdict_fd = fds[1];
            return (int)i;
        }
        close(fds[1]);
        bool timed_out = false;
        const std::string verdict = ReadVerdict(fds[0], timeout_ms, &timed_out);
        close(fds[0]);
        if (timed_out) kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (timed_out)
            failures->push_back(names[i] + ": still running after " + std::to_string(timeout_ms / 1000) +
                                " s (a loop?)");
        else if (WIFSIGNALED(status))
            failures->push_back(names[i] + ": ended by signal " + std::to_string(WTERMSIG(status)) +
                                (verdict.empty() ? "" : " (" + verdict + ")"));
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failures->push_back(names[i] + ": " + (verdict.empty() ? "failed" : verdict));
    }
    return -1;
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
    size_t at = 0;
    while (at < failure.size()) {
        const ssize_t n = write(verdict_fd, failure.data() + at, failure.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += (size_t)n;
    }
    close(verdict_fd);
    _exit(failure.empty() ? 0 : 1);
}

}  // namespace zktest
