# The native build and the sanitizer build, each with every test. GoogleTest, the JSON parser
# that reads the JSON output back and Python, which runs the guides' test, are required here,
# although a plain build leaves the tests out without them: a check must never run fewer tests
# unnoticed.

# The races test mounts one folder twice over sshfs from an sshd of its own; strace fails a look
# at a list file once. The workbooks' libraries; openpyxl and LibreOffice read back what the
# program writes, and LibreOffice saves the workbooks that it then imports.
check_packages() {
  echo openssh-server sshfs strace libxlsxwriter-dev libzip-dev libexpat1-dev python3-openpyxl \
    libreoffice-calc-nogui
}

check_run() {
  local preset jobs
  jobs=$(nproc)
  for preset in default asan; do
    echo "-- $preset: build and test"
    cmake --preset "$preset" -DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON -DWORKREG_REQUIRE_WORKBOOKS=ON \
      -DCMAKE_REQUIRE_FIND_PACKAGE_nlohmann_json=ON -DCMAKE_REQUIRE_FIND_PACKAGE_Python3=ON
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
  done
}
