# A short, bounded fuzzing run of every fuzz target: a minute each, starting from the kept corpus.
# New inputs go to a scratch folder; an input that fails is left in build/fuzz/artifacts, to be
# added to fuzz/corpus once the fault is fixed.

# Debian ships libFuzzer and the sanitizer runtimes apart from clang, as a mere recommendation,
# one package for each major version of clang. An installed clang gets the runtime of its own
# version; otherwise clang is still to be installed, and libclang-rt-dev follows the default
# clang of the release as the clang package does.
check_packages() {
  local major
  major=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\)\..*/\1/p')
  if [[ -n $major ]] && apt-cache show --no-all-versions "libclang-rt-$major-dev" 2>/dev/null |
    grep -q '^Package:'; then
    echo "libclang-rt-$major-dev"
  else
    echo libclang-rt-dev
  fi
}

check_run() {
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$(nproc)" --target fuzz_list_file fuzz_dialogue fuzz_csv \
    fuzz_workbook fuzz_command_line
  local artifacts=build/fuzz/artifacts target scratch log
  mkdir -p "$artifacts"
  for target in list_file dialogue csv workbook command_line; do
    echo "-- fuzz_$target"
    scratch=$(mktemp -d)
    log=$artifacts/fuzz_$target.log
    # A crash, a broken invariant, a sanitizer report, a time-out or the memory limit ends the
    # run with a non-zero status.
    if ! "build/fuzz/fuzz/fuzz_$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$scratch" "fuzz/corpus/$target" \
      >"$log" 2>&1; then
      tail -n 60 "$log"
      rm -rf "$scratch"
      echo "fuzz_$target found a fault; the input is in $artifacts" >&2
      return 1
    fi
    rm -rf "$scratch"
    grep -E '^(Done|stat::)' "$log"
  done
}
