# The benchmarks are built, so that they keep compiling, and each runs a single iteration, so that
# one that no longer does what it measures (a scripted dialogue gone astray, a save that fails)
# fails here. Nothing is timed: a full run of build/bench/bench/workreg_bench and bench/measure.sh
# are for a quiet machine.

check_packages() { echo libbenchmark-dev; }

check_run() {
  cmake --preset bench
  cmake --build --preset bench -j "$(nproc)"
  build/bench/bench/workreg_bench --benchmark_min_time=0
}
