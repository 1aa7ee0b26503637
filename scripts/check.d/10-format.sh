# Every tracked C++ file is as clang-format, with the repository's .clang-format, would write it.
# It runs first: it takes a second, and a formatting slip is no reason to wait for the builds.

check_packages() { echo clang-format; }

check_run() {
  git ls-files -z -- '*.cpp' '*.hpp' | xargs -0 clang-format --dry-run --Werror
}
