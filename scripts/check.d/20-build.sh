# The native build and the sanitizer build, each with every test. GoogleTest and the JSON parser
# that reads the JSON output back are required here,
# although a plain build leaves the tests out without it: a check must never run fewer tests
# unnoticed.

# The races test mounts one folder twice over sshfs from an sshd of its own.
check_packages() { echo openssh-server sshfs; }

check_run() {
  local preset jobs
  jobs=$(nproc)
  for preset in default asan; do
    echo "-- $preset: build and test"
    cmake --preset "$preset" -DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON -DCMAKE_REQUIRE_FIND_PACKAGE_nlohmann_json=ON
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
  done
}
