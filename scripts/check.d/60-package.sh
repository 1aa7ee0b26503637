# The packages: a .deb from a Release build and a .zip from the Windows build. The manual page
# must render without a warning and document every text the commands write; the .deb is
# unpacked into a scratch root, its program run through a piped session, and lintian must find
# no error in it.

check_packages() {
  echo dpkg-dev groff-base man-db lintian file g++-mingw-w64-x86-64
}

package_fail() {
  echo "60-package: $*" >&2
  return 1
}

package_flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }

# The native package, built with Debian's hardening flags as a Debian package would be.
package_deb() {
  local build=build/package
  cmake --preset default -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_FLAGS="$(package_flags CPPFLAGS) $(package_flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(package_flags LDFLAGS)"
  cmake --build "$build" -j "$(nproc)"
  cpack --config "$build/CPackConfig.cmake" -B build/packages
}

# The Windows archive, from the Windows build that the step before has usually made already.
package_zip() {
  [[ -f build/mingw/CMakeCache.txt ]] || cmake --preset mingw
  cmake --build --preset mingw -j "$(nproc)"  # nothing to do when it is up to date
  cpack --config build/mingw/CPackConfig.cmake -B build/packages
}

# Renders cleanly, and every text of the commands' screens and of the menu is in it.
package_check_manual_page() {
  local page=build/package/workreg.1 warnings text missing=()
  warnings=$(groff -K utf8 -T utf8 -man -ww -z "$page" 2>&1)
  [[ -z $warnings ]] || package_fail "groff warns about the manual page:"$'\n'"$warnings" || return
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || package_fail "man warns about the manual page:"$'\n'"$warnings" || return
  local page_text
  page_text=$(sed 's/\\-/-/g' "$page")
  while IFS= read -r text; do
    text=${text//\\n/}
    text=$(sed 's/^ *//; s/ *$//' <<<"$text")
    if [[ -n $text && $page_text != *"$text"* ]]; then missing+=("$text"); fi
  done < <(grep -ho 'u8"[^"]*"_cp866' records/*.cpp storage/*.cpp console/console.cpp |
    sed 's/^u8"//; s/"_cp866$//'
  grep -ho 'u8" [0-9]\. [^"]*"_cp866' app/program.cpp | sed 's/^u8"//; s/"_cp866$//')
  ((${#missing[@]} == 0)) || package_fail "not in the manual page: ${missing[*]}"
}

package_check_deb() {
  local deb=build/packages/workreg_${package_version}_amd64.deb root=build/packages/root
  [[ -f $deb ]] || package_fail "no $deb" || return
  local fields
  fields=$(dpkg-deb -f "$deb" Package Version)
  [[ $fields == "Package: workreg"$'\n'"Version: $package_version" ]] ||
    package_fail "$deb is not workreg $package_version" || return
  [[ $(dpkg-parsechangelog -l doc/changelog -S Version) == "$package_version" ]] ||
    package_fail "doc/changelog has no entry for $package_version" || return
  # Found by dpkg-shlibdeps: the C library, and the C++ runtime unless it is linked in.
  local depends
  depends=$(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/, */\n/g')
  grep -qx libc6 <<<"$depends" && ! grep -vxE 'libc6|libgcc-s1|libstdc\+\+6' <<<"$depends" ||
    package_fail "unexpected dependencies: $(dpkg-deb -f "$deb" Depends)" || return

  rm -rf "$root"
  dpkg-deb -x "$deb" "$root"
  local file
  for file in usr/bin/workreg usr/share/man/man1/workreg.1.gz usr/share/doc/workreg/README.md \
    usr/share/doc/workreg/copyright usr/share/doc/workreg/changelog.gz; do
    [[ -f $root/$file ]] || package_fail "the package lacks /$file" || return
  done
  local manual
  manual=$(LC_ALL=C.UTF-8 man -l "$root/usr/share/man/man1/workreg.1.gz")
  [[ $manual == *"workreg - register of works"* ]] ||
    package_fail "the installed manual page is unreadable" || return

  # One session with the installed program, without a controlling terminal so that nothing
  # waits for a key: add a record, list it, save it, end.
  local output status=0
  output=$(cd "$root" && printf '1\n500 Кирпич Кладка ООО Иванов\n4\n5\nworks.dat\n0\n' |
    iconv -f UTF-8 -t CP866 | setsid -w usr/bin/workreg | iconv -f CP866 -t UTF-8) || status=$?
  ((status == 0)) || package_fail "the installed program ended with status $status" || return
  local expected
  for expected in "Задача #4" " --- МЕНЮ ---" " 0. Выход" " 1. 500 Иванов Кирпич  Кладка ООО" \
    " Вывод в файл завершен."; do
    [[ $output == *"$expected"* ]] ||
      package_fail "the installed program did not write: $expected" || return
  done
  [[ $(stat -c %s "$root/works.dat") == 220 ]] || package_fail "the saved list is not one record" ||
    return

  lintian --fail-on error --info "$deb"
}

package_check_zip() {
  local zip=build/packages/workreg-${package_version}-win64.zip unpacked=build/packages/win64
  [[ -f $zip ]] || package_fail "no $zip" || return
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "../$(basename "$zip")")
  local top=$unpacked/workreg-${package_version}-win64
  [[ $(ls "$top") == $'README.md\nworkreg.exe' ]] ||
    package_fail "the archive holds: $(ls "$top" | tr '\n' ' ')" || return
  [[ $(file "$top/workreg.exe") == *"PE32+ executable (console) x86-64"* ]] ||
    package_fail "not a 64-bit Windows console program: $(file "$top/workreg.exe")" || return
}

check_run() {
  rm -rf build/packages
  package_deb
  package_zip
  package_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
  package_check_manual_page
  package_check_deb
  package_check_zip
  echo "packages: $(cd build/packages && ls -- *.deb *.zip | tr '\n' ' ')"
}
