// A script of 10,000 typed lines run through the program headless: the
// virtual clock makes the main loop's 100 ms timer cost nothing, so the
// time measured is the program's own work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

static void BM_Script10000Lines(benchmark::State& state)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zelko-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path script = dir / "script.txt";
    {
        std::ofstream f(script);
        for (int i = 0; i < 10000; i++) f << (i % 3 == 0 ? "Undo\n" : i % 3 == 1 ? "5\n" : "1,2,3\n");
    }
    std::string cmd = "cd '" + dir.string() + "' && ZELKO_HEADLESS=1 ZELKO_PROGRAM_DIR='" +
                      dir.string() + "' '" + std::string(ZK_BINARY_DIR) + "/zelko' < '" +
                      script.string() + "' > /dev/null 2>&1";
    for (auto _ : state) {
        int rc = std::system(cmd.c_str());
        if (rc != 0) state.SkipWithError("the program failed");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_Script10000Lines)->Unit(benchmark::kMillisecond)->Iterations(1);
