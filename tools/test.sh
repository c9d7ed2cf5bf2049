#!/usr/bin/env bash
# Installs what is missing, checks the code's layout (clang-format), builds and runs every test. Four
# builds, each doing what only it can, all with warnings as errors:
#   build       every file compiled on its own (no unity batches): the program, the tests, the
#               benchmarks and the tools. A file that leans on an include of ours it does not make fails
#               here. The program at -O2; the tests, only compiled here, unoptimised. Each target
#               precompiles the library headers that our base headers include anyway (KV_PCH,
#               cmake/Precompile.cmake): parsing them was most of each file's time. Runs the benchmarks
#               briefly (a smoke run; the figures are measured with the benchmark programs on their own).
#   build-gcc   everything but the benchmarks with the start command's compiler, GCC, so that a warning
#               it would print fails here, in the program or the tests: the start command's targets
#               (tools/editor.sh: the editor and the simulated unit) at its level, -O2, the tests' own
#               files at -O1. In unity batches, as the sanitizer builds.
#   build-tsan  ThreadSanitizer, without the GUI layer: only the test programs labelled "threaded" (the
#               libraries with worker threads: system layer, transports, HID readers, and the main
#               window's link side, which links no window library), and only those tests.
#   build-asan  AddressSanitizer + UndefinedBehaviorSanitizer: every library and every test, the GUI
#               tests on Qt's offscreen platform. Runs last, so CTest's summary ends the output.
# The plain and AddressSanitizer builds are compiled with clang, whose front end takes about a third less
# time than GCC's (every file with GCC: half as long again); GCC compiles everything once more and
# the ThreadSanitizer build.
# Build folders are kept between runs; remove them for a cold run.
# The sanitizer builds compile in unity batches of 32 files (KV_UNITY): most of a cold run is compiling,
# and a batch parses the Qt and GoogleTest headers once for many files. Every build runs each test
# program as one CTest test (KV_TESTS_PER_PROGRAM): a process per test case cost more than the cases
# themselves. The sanitizer builds keep line tables only (-g1): enough for their reports.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
took() { echo "-- $1: $((SECONDS - started)) s"; started=$SECONDS; }
bash tools/deps.sh --tests
took "dependencies"

echo "== formatting: every C++ file as .clang-format lays it out"
# The build folders hold generated sources (moc, rcc): only the checked-in folders are looked at.
find app bench controls editors hid link panels platform plot styled tests tools \
     \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' -o -name '*.c' \) -type f -print0 |
    xargs -0 -n 50 -P "$(nproc)" clang-format-14 --dry-run -Werror
took "formatting"
export KORVANE_LOOPBACK_ONLY=1
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
common=(-G Ninja -DKV_TESTS_PER_PROGRAM=ON -DKV_WERROR=ON)
gcc=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++)
clang=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
unity=(-DKV_UNITY=ON -DKV_UNITY_BATCH=32)
debug=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
release=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG")

echo "== plain build, every file on its own (clang): the program, the tests, the benchmarks and the tools"
# -O2, the level of the editor's own build (tools/editor.sh, RelWithDebInfo).
# The target graph in docs/architecture.md is this configuration's: the configuration writes its graph,
# and the boxes and arrows of docs/targets.svg are checked against it (no drawing: graphviz's version
# does not matter).
# The tests are only compiled here (the sanitizer builds run them): their own files unoptimised, which
# takes a third less time than -O2.
cmake -S . -B build "${common[@]}" "${clang[@]}" "${release[@]}" -DKV_UNITY=OFF -DKV_PCH=ON -DKV_TOOLS=ON \
      -DKV_TEST_OPTIMIZE=-O0 --graphviz=build/graphviz/targets.dot >/dev/null
python3 tools/folder_graph.py --check-targets build/graphviz/targets.dot
cmake --build build -j "$jobs"
took "plain build"
# Side by side: each mostly waits on its own clock (fixed minimum times) or on I/O.
declare -A bench=()
for b in build/bench/bench_*; do
    [ -x "$b" ] || continue
    smoke=(--benchmark_min_time=0.001)
    # The start-up benchmark runs whole processes in rounds of fixed count: one round shows it works.
    [ "${b##*/}" != bench_startup ] || smoke+=(--rounds=1)
    "$b" "${smoke[@]}" >/dev/null &
    bench[$!]=$b
done
failed=""
for pid in "${!bench[@]}"; do
    wait "$pid" || failed+=" ${bench[$pid]}"
done
[ -z "$failed" ] || { echo "benchmarks failed:$failed"; exit 1; }
took "benchmarks"

echo "== GCC, the start command's compiler: its targets at its level, and the tests"
# GCC warns where clang does not, some warnings only with the optimiser: the start command's targets at
# -O2, the test programs' own files at -O1, which still sees a null pointer dereferenced on one path
# and takes two thirds of -O2's time.
cmake -S . -B build-gcc "${common[@]}" "${gcc[@]}" "${release[@]}" "${unity[@]}" -DKV_WITH_BENCH=OFF \
      -DKV_TEST_OPTIMIZE=-O1 >/dev/null
cmake --build build-gcc -j "$jobs"
took "GCC build"

echo "== ThreadSanitizer: the threaded tests"
cmake -S . -B build-tsan "${common[@]}" "${gcc[@]}" "${unity[@]}" "${debug[@]}" -DKV_WITH_GUI=OFF -DKV_WITH_BENCH=OFF \
      -DKV_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs" --target kv_threaded_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan -L threaded -j "$jobs" --output-on-failure --no-label-summary
took "ThreadSanitizer"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer: every test"
cmake -S . -B build-asan "${common[@]}" "${clang[@]}" "${unity[@]}" "${debug[@]}" -DKV_WITH_BENCH=OFF \
      -DKV_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
took "AddressSanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -j "$jobs" --output-on-failure --no-label-summary
