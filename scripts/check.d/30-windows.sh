# The Windows build: workreg.exe cross-compiled with MinGW-w64, checked to need no DLL beyond
# Windows' own, and run under wine: the piped sessions and the command line's cases, and the
# console test on a pseudo-terminal, whose screen is read back through libvterm. strace holds a
# save at its flush for the piped session that cuts it off there, native and under wine.

check_packages() {
  echo g++-mingw-w64-x86-64 wine wine64 libvterm-dev pkg-config strace
}

check_run() {
  cmake --preset mingw
  cmake --build --preset mingw -j "$(nproc)"
  local exe=build/mingw/app/workreg.exe
  local imports
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  echo "$exe imports: $(tr '\n' ' ' <<<"$imports")"
  # advapi32 is Windows' own too: libzip takes its random numbers from it.
  if grep -viE '^(kernel32|advapi32|msvcrt|ucrtbase|api-ms-win-.*)\.dll$' <<<"$imports"; then
    echo "$exe needs the DLLs above, which Windows does not ship" >&2
    return 1
  fi

  # The test driver is native; it gets a build folder of its own, so that the default one keeps
  # no reference to the Windows program. The first test there makes the wine prefix.
  cmake --preset default -B build/wine -DWORKREG_WINDOWS_EXE="$PWD/$exe"
  cmake --build build/wine --target workreg e2e_tests command_line_tests wine_console_tests -j "$(nproc)"
  ctest --test-dir build/wine -R wine --output-on-failure
}
