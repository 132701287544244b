// ir_region.h: marks the measured loop of an evaluation benchmark for
// bench/ir.sh. Under callgrind (started with collection off) only the code
// between ZK_IR_BEGIN and ZK_IR_END is counted; the benchmark reports how
// many evaluations that code made in its counter "evals", so the script can
// print instructions per evaluation. Outside valgrind the marks cost a few
// instructions and do nothing.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZK_IR_BEGIN() CALLGRIND_TOGGLE_COLLECT
#define ZK_IR_END() CALLGRIND_TOGGLE_COLLECT
#else
#define ZK_IR_BEGIN() ((void)0)
#define ZK_IR_END() ((void)0)
#endif

#include <benchmark/benchmark.h>

// Records the number of evaluations made inside the marked regions.
inline void ZkIrCount(benchmark::State& state, double per_iteration)
{
    state.counters["evals"] = double(state.iterations()) * per_iteration;
}
