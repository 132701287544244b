// A script of 10,000 typed lines run through the program headless: the
// virtual clock makes the main loop's 100 ms timer cost nothing, so the
// time measured is the program's own work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace script_bench {

// Runs the script made by write_line (line i of count) headless, once per
// iteration.
static void RunScript(benchmark::State& state, int count, std::string (*write_line)(int))
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zelko-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path script = dir / "script.txt";
    {
        std::ofstream f(script);
        for (int i = 0; i < count; i++) f << write_line(i) << '\n';
    }
    std::string cmd = "cd '" + dir.string() + "' && ZELKO_HEADLESS=1 ZELKO_PROGRAM_DIR='" +
                      dir.string() + "' '" + std::string(ZK_BINARY_DIR) + "/zelko' < '" +
                      script.string() + "' > /dev/null 2>&1";
    // The program's own CPU time (user and system, of the shell and the
    // program it waits for), beside the wall time the benchmark measures.
    double cpu = 0;
    for (auto _ : state) {
        rusage before = {}, after = {};
        getrusage(RUSAGE_CHILDREN, &before);
        int rc = std::system(cmd.c_str());
        getrusage(RUSAGE_CHILDREN, &after);
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
        cpu += seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
               seconds(before.ru_stime);
        if (rc != 0) state.SkipWithError("the program failed");
    }
    state.counters["program_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Undo, an unknown command and a stray point, over and over.
static void BM_Script10000Lines(benchmark::State& state)
{
    RunScript(state, 10000, [](int i) -> std::string {
        return i % 3 == 0 ? "Undo" : i % 3 == 1 ? "5" : "1,2,3";
    });
}
BENCHMARK(BM_Script10000Lines)->Unit(benchmark::kMillisecond)->Iterations(1);

// 3,333 lines drawn by typing "Line" and its two ends, then Exit: each new
// object is drawn in every viewport and the console scrolls by a line for
// each typed line.
static void BM_Script3333TypedLines(benchmark::State& state)
{
    RunScript(state, 10000, [](int i) -> std::string {
        if (i == 9999) return "Exit";
        const int k = i / 3;
        const int x = k % 50, y = k / 50;
        if (i % 3 == 0) return "Line";
        if (i % 3 == 1) return std::to_string(x) + "," + std::to_string(y) + ",0";
        return std::to_string(x + 1) + "," + std::to_string(y + 1) + ",0";
    });
}
BENCHMARK(BM_Script3333TypedLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace script_bench
