# clang-tidy, with the repository's .clang-tidy (tests/ has its own additions), over every C++
# source that the native build compiles: the program, its tests and its fuzz targets. Any
# finding fails the check; the tree is clean, so it stays cheap to keep clean. The compile
# commands come from the default preset, which exports them.

check_packages() { echo clang-tidy; }

check_run() {
  cmake --preset default -DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON >/dev/null
  # The one file that must not compile is left out.
  run-clang-tidy -p build/default -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
    "^$PWD/(?!tests/message_arity_refused\.cpp$).*\.cpp$"
}
