# Entry points: `make run` builds the program alone (target zelko: no test
# or benchmark) and starts it, `make test` builds it and runs every test, `make test-sanitize` runs the same tests built with
# AddressSanitizer (leak checking on) and UBSan, `make fuzz` runs the fuzz
# targets for a while each, and `make sweep` runs the boolean operations over
# the tables' solids placed at random (below). All install what is missing
# first.
BUILD ?= build
SANITIZE_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := time_macros
# The compiler cache looks a compile up by its sources and the headers the
# compiler's own dependency list names (the build asks for it), instead of
# running the preprocessor first: on a miss, as in every compile of a cold
# build, that run was a quarter of a test unit's CPU time. A hit needs the
# same sources, headers and options, as before.
export CCACHE_DEPEND := true
# The compilers take their memory from malloc in transparent huge pages: a
# compile then takes a quarter fewer page faults, and on a loaded virtual
# machine a fault is dear (the compiles ran about a fifth faster).
BUILD_ENV := GLIBC_TUNABLES=glibc.malloc.hugetlb=1

# Asserts stay on in every build, as in the release build.
# gcc's undefined-behaviour set leaves out float-to-integer conversions that
# overflow: they are checked too. Pointer arithmetic is not checked for
# wrapping around the address space: a pointer taken that far out is caught
# by the address checks where it is used (a read, a write, a copy of that
# length), and the check was a quarter of the library's compile time under
# the sanitizers and a tenth or more of the kernel tests' time. The fuzz
# targets keep it.
SANITIZE_FLAGS := -fsanitize=address,undefined,float-cast-overflow -fno-sanitize=pointer-overflow \
	-fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer
# Each gtest suite runs as one test (one process), as in the release build.
# The test programs' own code compiles as in the release build, so the
# compiler cache has it already (tests/CMakeLists.txt); the library and the
# program under test are instrumented.
SANITIZE_CONFIG := $(SANITIZE_FLAGS) -DZK_TESTS_BY_SUITE=ON -DZK_PLAIN_TEST_CODE=ON -DZK_BATCH_QUICK_SUITES=ON
# Freed memory waits in a quarantine of 32 MB (256 by default) before it is
# used again: a use after free is caught within the last 32 MB freed, and a
# test process no longer takes fresh pages for the whole default quarantine
# (a quarter of the page faults of the kernel's suites; on a busy virtual
# machine a fault is dear). Allocation and free stacks keep ten frames (30 by
# default): the stack store then holds far fewer distinct stacks (the boolean
# tables took 100,000 page faults with 30 frames, 40,000 with ten), and ten
# frames name the calling site in a report. The kernel and the toolkit stop
# at an undefined-behaviour check with a trap (cmake/zelkora.cmake): ASan
# reports it with its stack (handle_sigill), the check's source line first.
SANITIZE_ENV := ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:quarantine_size_mb=32:malloc_context_size=10:handle_sigill=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The fuzz targets: clang, the library instrumented for the fuzzer.
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow \
	-fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer
# libFuzzer checks every input for leaks itself; the check at the exit would
# report the input that was running when FUZZ_SECONDS ran out.
FUZZ_ENV := ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: deps configure build run test test-sanitize quick-suites fuzz sweep clean

deps:
	@bash scripts/install-deps.sh

# The quick suites run several to a process in this build too (see
# test-sanitize): a release test process takes a tenth of a second to start
# and end, as long as most of those suites take to run.
configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DZK_BATCH_QUICK_SUITES=ON

build: configure
	$(BUILD_ENV) cmake --build $(BUILD) -j $(JOBS)

# The program alone: the tests and benchmarks are most of the build, and
# someone who only wants to run it need not wait for them.
run: configure
	$(BUILD_ENV) cmake --build $(BUILD) -j $(JOBS) --target zelko
	./$(BUILD)/zelko

# The tests' build leaves out what no test runs (the benchmarks, the sweep):
# `make build` builds everything.
test: configure
	$(BUILD_ENV) cmake --build $(BUILD) -j $(JOBS) --target zk_tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The benchmarks are left out of this build: they say nothing under the
# sanitizers and would only cost build time. The programs are linked as
# fixed-address executables: as position-independent ones the loader applies
# some two million relocations (mostly the sanitizers' descriptors) at every
# start, which is half the start-up time of each of the thousands of test runs.
# A build directory configured with other sanitizer flags is configured again.
# The quick suites listed in tests/quick_suites.txt run several to a process
# (cmake/suite_tests.cmake): under the sanitizers a process takes longer to
# start and end than most suites take. The list is kept in the tree, so every
# run makes the same tests; `make quick-suites` writes it afresh from a
# release run of every suite alone in $(SUITES_BUILD) (refresh it by hand on a
# quiet machine).
test-sanitize: deps
	@test -f $(SANITIZE_BUILD)/build.ninja && \
		test "$$(cat $(SANITIZE_BUILD)/zk-sanitize-flags 2>/dev/null)" = "$(SANITIZE_CONFIG)" || \
		{ cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_BENCH=OFF -DZK_TESTS_BY_SUITE=ON -DZK_PLAIN_TEST_CODE=ON \
		-DZK_BATCH_QUICK_SUITES=ON \
		-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
		-DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS) -no-pie" && \
		echo "$(SANITIZE_CONFIG)" > $(SANITIZE_BUILD)/zk-sanitize-flags; }
	$(BUILD_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target zk_tests
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

SUITES_BUILD ?= build-suites
quick-suites: deps
	@test -f $(SUITES_BUILD)/build.ninja || cmake -S . -B $(SUITES_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DZK_BENCH=OFF -DZK_BATCH_QUICK_SUITES=OFF
	$(BUILD_ENV) cmake --build $(SUITES_BUILD) -j $(JOBS) --target zk_tests
	ctest --test-dir $(SUITES_BUILD) -j $(JOBS)
	python3 scripts/quick_suites.py $(SUITES_BUILD)/Testing/Temporary/CTestCostData.txt tests/quick_suites.txt

# Builds the fuzz targets (tests/fuzz/*_fuzz.cpp) into $(FUZZ_BUILD)/fuzz and
# runs each for FUZZ_SECONDS from its seed corpus in tests/fuzz/corpus/; new
# inputs gather in $(FUZZ_BUILD)/corpus/, a crash is kept as
# $(FUZZ_BUILD)/crash-<target>-<hash>. tests/fuzz/<target>.options holds a
# target's own libFuzzer options. FUZZ_TARGETS="a_fuzz b_fuzz" runs only
# those. CI does not run this.
fuzz:
	@bash scripts/install-deps.sh fuzz
	@test -f $(FUZZ_BUILD)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZK_TESTS=OFF -DZK_BENCH=OFF -DZK_FUZZ=ON \
		-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
		-DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow"
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@set -e; for f in $(if $(FUZZ_TARGETS),$(addprefix $(FUZZ_BUILD)/fuzz/,$(FUZZ_TARGETS)),$(FUZZ_BUILD)/fuzz/*_fuzz); do \
		n=$$(basename $$f); mkdir -p $(FUZZ_BUILD)/corpus/$$n tests/fuzz/corpus/$$n; \
		echo "== $$n: $(FUZZ_SECONDS) s"; \
		$(FUZZ_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -close_fd_mask=1 -print_final_stats=1 \
			$$(cat tests/fuzz/$$n.options 2>/dev/null) \
			-artifact_prefix=$(abspath $(FUZZ_BUILD))/crash-$$n- \
			$(abspath $(FUZZ_BUILD))/corpus/$$n $(CURDIR)/tests/fuzz/corpus/$$n; \
	done

# Runs the boolean commands' union, intersection and difference over the
# tables' families, each turned and moved at random from a seed, at scales
# 0.03, 1 and 30 and at offsets 0, +-1e-3, +-1e-6, +-1e-9 of the size from
# the exact contact, in SWEEP_JOBS processes, and prints a table by family
# and every case that was not right by a name that runs it again alone:
# `make sweep SWEEP_ARGS="--case g0:30:7:+1e-6:bd"`. SWEEP_ARGS takes the
# program's options (--seed, --placements, --families, --scales, --offsets,
# --ops, --by-scale, --list; build/tools/bool_sweep --help).
SWEEP_JOBS ?= 4
SWEEP_ARGS ?=
sweep: configure
	$(BUILD_ENV) cmake --build $(BUILD) -j $(JOBS) --target bool_sweep
	./$(BUILD)/tools/bool_sweep --jobs $(SWEEP_JOBS) $(SWEEP_ARGS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(SUITES_BUILD)
