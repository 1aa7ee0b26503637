# The packages: a .deb from a Release build, and a .zip and an installer from the Windows build.
# Each manual page, the English and the Russian one, must render without a warning, and the two
# must have the same sections; the .deb is unpacked into a scratch root, its program run through
# a piped session, and lintian must find nothing in it. The .zip must hold the programs and their
# documents, each its source written for Windows, the programs their manifest and version; the
# installer must be a 64-bit program (the 70 step runs it under wine).

check_packages() {
  echo dpkg-dev groff-base man-db lintian file g++-mingw-w64-x86-64 nsis icoutils python3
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
    -DCMAKE_EXE_LINKER_FLAGS="$(package_flags LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(package_flags LDFLAGS)"
  cmake --build "$build" -j "$(nproc)"
  cpack --config "$build/CPackConfig.cmake" -B build/packages
}

# The Windows archive and installer, from the Windows build that the step before has usually made
# already. Stripping stamps each program with the time unless SOURCE_DATE_EPOCH names one: the
# last commit's, so that the two packages carry the same programs, and a package made again from
# the same commit is the same archive.
package_zip() {
  [[ -f build/mingw/CMakeCache.txt ]] || cmake --preset mingw
  cmake --build --preset mingw -j "$(nproc)"  # nothing to do when it is up to date
  local epoch
  epoch=$(git log -1 --format=%ct 2>/dev/null) || epoch=$(date +%s)
  SOURCE_DATE_EPOCH=$epoch cpack --config build/mingw/CPackConfig.cmake -B build/packages
}

# The Russian page is read as a Russian user reads it, in a Russian locale: one is built here,
# since a fresh system has no locale but C.UTF-8.
package_locales=build/packages/locales
package_build_russian_locale() {
  mkdir -p "$package_locales"
  localedef -i ru_RU -f UTF-8 "$package_locales/ru_RU.UTF-8" ||
    package_fail "no ru_RU.UTF-8 locale could be built (the locales package brings ru_RU)"
}
package_in_russian() { LOCPATH=$PWD/$package_locales LC_ALL=ru_RU.UTF-8 "$@"; }
package_in_english() { LC_ALL=C.UTF-8 "$@"; }

# Renders cleanly, run by the locale's runner. That it quotes every text of the menu's screens
# is the manual_page unit test's to check, against the tests' own list of those texts.
package_check_manual_page() {
  local page=$1 in_locale=$2 warnings
  warnings=$(groff -K utf8 -T utf8 -man -ww -z "$page" 2>&1)
  [[ -z $warnings ]] || package_fail "groff warns about $page:"$'\n'"$warnings" || return
  warnings=$("$in_locale" env MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || package_fail "man warns about $page:"$'\n'"$warnings"
}

package_headings() { sed -n 's/^\.S[HS] *//p' "$1" | sed 's/^"\(.*\)"$/\1/'; }

package_contains() {
  local wanted=$1 item
  shift
  for item; do [[ $item == "$wanted" ]] && return 0; done
  return 1
}

# The Russian page has every section of the English one, under its Russian name, in the same
# order, and no other.
package_check_headings() {
  local english_page=$1 russian_page=$2
  local -A russian_name=(
    [NAME]="ИМЯ" [SYNOPSIS]="ОБЗОР" [DESCRIPTION]="ОПИСАНИЕ" [MENU]="МЕНЮ"
    ["READING ANSWERS"]="ЧТЕНИЕ ОТВЕТОВ" ["TERMINAL AND CHARSET"]="ТЕРМИНАЛ И КОДИРОВКА"
    ["LIST FILES"]="ФАЙЛЫ СПИСКОВ" ["SEVERAL PEOPLE, ONE REGISTER"]="НЕСКОЛЬКО ЧЕЛОВЕК, ОДИН РЕЕСТР"
    [COMMANDS]="КОМАНДЫ" [WORKBOOKS]="КНИГИ"
    [DIAGNOSTICS]="ДИАГНОСТИКА"
    ["EXIT STATUS"]="СОСТОЯНИЕ ВЫХОДА"
    [ENVIRONMENT]="ОКРУЖЕНИЕ" [FILES]="ФАЙЛЫ" [EXAMPLES]="ПРИМЕРЫ" [NOTES]="ЗАМЕЧАНИЯ"
    [BUGS]="ОШИБКИ" [AUTHORS]="АВТОРЫ" ["SEE ALSO"]="СМОТРИТЕ ТАКЖЕ")
  local english=() expected=() actual=() problems=() heading
  mapfile -t english < <(package_headings "$english_page")
  mapfile -t actual < <(package_headings "$russian_page")
  for heading in "${english[@]}"; do
    if [[ -v russian_name[$heading] ]]; then
      expected+=("${russian_name[$heading]}")
    else
      problems+=("\"$heading\" of $english_page has no Russian name in $BASH_SOURCE")
    fi
  done
  for heading in "${expected[@]}"; do
    package_contains "$heading" "${actual[@]}" ||
      problems+=("$russian_page lacks \"$heading\", which $english_page has")
  done
  for heading in "${actual[@]}"; do
    package_contains "$heading" "${expected[@]}" ||
      problems+=("$english_page has no section for \"$heading\" of $russian_page")
  done
  if ((${#problems[@]} == 0)) && [[ ${expected[*]} != "${actual[*]}" ]]; then
    problems+=("$russian_page has its sections in another order than $english_page")
  fi
  ((${#problems[@]} == 0)) || package_fail "$(printf '%s\n' "${problems[@]}")"
}

# The licence that the package carries names MIT and is word for word the one in LICENSE.
package_check_copyright() {
  local copyright=$1
  grep -qx 'License: MIT' "$copyright" || package_fail "$copyright does not name MIT" || return
  diff <(sed -n '/^License: MIT$/,$ { s/^ \.$//p; s/^ //p }' "$copyright") \
    <(sed '1,/^Copyright/d' LICENSE | sed '1{/^$/d}') ||
    package_fail "the licence in $copyright differs from LICENSE"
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
  # Found by dpkg-shlibdeps: the C library, the C++ runtime unless it is linked in, and the
  # workbooks' libraries, each of which it must name.
  local depends library
  depends=$(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/, */\n/g')
  for library in libxlsxwriter4 libzip4 libexpat1; do
    grep -qx "$library" <<<"$depends" || package_fail "$deb does not depend on $library" || return
  done
  grep -qx libc6 <<<"$depends" &&
    ! grep -vxE 'libc6|libgcc-s1|libstdc\+\+6|libxlsxwriter4|libzip4|libexpat1|zlib1g' <<<"$depends" ||
    package_fail "unexpected dependencies: $(dpkg-deb -f "$deb" Depends)" || return

  rm -rf "$root"
  dpkg-deb -x "$deb" "$root"
  local file
  for file in usr/bin/workreg usr/libexec/workreg/workbook.so usr/share/man/man1/workreg.1.gz \
    usr/share/man/ru/man1/workreg.1.gz usr/share/doc/workreg/README.md usr/share/doc/workreg/copyright \
    usr/share/doc/workreg/changelog.gz; do
    [[ -f $root/$file ]] || package_fail "the package lacks /$file" || return
  done
  package_check_copyright "$root/usr/share/doc/workreg/copyright" || return
  # man picks the page of the user's language from the installed tree.
  local manual
  manual=$(package_in_english env MANPATH="$root/usr/share/man" man workreg)
  [[ $manual == *"workreg - register of works"* ]] ||
    package_fail "man workreg in English does not show the English page" || return
  manual=$(package_in_russian env MANPATH="$root/usr/share/man" man workreg)
  [[ $manual == *"workreg - реестр работ"* ]] ||
    package_fail "man workreg in Russian does not show the Russian page" || return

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
  # The installed program finds its workbook module: the record out as a workbook, back, and out
  # again as the same workbook.
  (cd "$root" && usr/bin/workreg export -o works.ods works.dat &&
    usr/bin/workreg import works.ods back.dat && usr/bin/workreg export -o back.ods back.dat &&
    cmp -s works.ods back.ods) ||
    package_fail "the installed program's workbooks do not come back as the list" || return

  # Pedantic and informational tags too: a hardening tag among them (no PIE, no full RELRO, no
  # fortified functions) fails the check, since the package is built with Debian's flags.
  local tags
  tags=$(lintian --fail-on error,warning --pedantic --display-info --info "$deb") ||
    package_fail "lintian: $tags" || return
  ! grep -i 'hardening' <<<"$tags" || package_fail "lintian finds the hardening incomplete" ||
    return
}

# The placeholder maintainer is fine for a check, not for a package handed to others.
package_remind_maintainer() {
  local maintainer
  maintainer=$(dpkg-deb -f "build/packages/workreg_${package_version}_amd64.deb" Maintainer)
  [[ $maintainer == *@example.org* ]] || return 0
  echo "** reminder: the .deb names the placeholder maintainer, $maintainer."
  echo "** Before handing it to others, configure with -DCPACK_PACKAGE_CONTACT=\"Name <address>\"."
}

# What the Windows packages put beside the programs, each made from its source: text files for
# Notepad, the guides for a browser.
declare -A package_windows_sources=(
  [LICENSE.txt]=LICENSE [changelog.txt]=doc/changelog [Изменения.txt]=doc/windows/changes.ru.txt
  [README.txt]=doc/windows/readme.en.txt [ПРОЧТИ.txt]=doc/windows/readme.ru.txt
  [Manual.html]=doc/windows/guide.en.html [Руководство.html]=doc/windows/guide.ru.html)

# UTF-8 with a byte-order mark, and every line ended by CR LF, which every Notepad shows (the one
# of Windows 7 knows no other line end, and takes UTF-8 without the mark for the ANSI code page).
package_check_windows_text() {
  local file=$1 line_feeds crlf_lines carriage_returns
  [[ $(head -c 3 "$file" | od -An -tx1 | tr -d ' ') == efbbbf ]] ||
    package_fail "$file does not begin with the UTF-8 byte-order mark" || return
  iconv -f UTF-8 -t UTF-8 "$file" >/dev/null 2>&1 || package_fail "$file is not UTF-8" || return
  line_feeds=$(tr -cd '\n' <"$file" | wc -c)
  carriage_returns=$(tr -cd '\r' <"$file" | wc -c)
  crlf_lines=$(grep -c $'\r$' "$file")
  ((line_feeds > 0 && line_feeds == crlf_lines && line_feeds == carriage_returns)) ||
    package_fail "$file has line ends other than CR LF" || return
}

# The text of a Windows document as its source reads: without the mark, with LF line ends.
package_unix_text() { sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$1"; }

# One value of a version resource's string table (the first, Russian, one), read as Windows
# reads it, in UTF-16: a key and its value are strings of their own, apart by zeros.
package_version_value() {
  local exe=$1 key=$2
  wrestool -x --raw --type=16 "$exe" | iconv -f UTF-16LE -t UTF-8 -c | tr '\0' '\n' |
    awk -v key="$key" 'found && length($0) { print; exit }
                       substr($0, length($0) - length(key) + 1) == key { found = 1 }'
}

# The four numbers of a version resource's fixed part (VS_FIXEDFILEINFO, after its signature
# FEEF04BD), as Explorer shows them.
package_fixed_version() {
  local hex words
  hex=$(wrestool -x --raw --type=16 "$1" | od -An -tx1 -v | tr -d ' \n')
  hex=${hex#*bd04effe}
  # The structure's version, then the file version as two little-endian 32-bit words of two
  # 16-bit halves each, the high one first.
  words=${hex:8:16}
  printf '%d.%d.%d.%d' "0x${words:6:2}${words:4:2}" "0x${words:2:2}${words:0:2}" \
    "0x${words:14:2}${words:12:2}" "0x${words:10:2}${words:8:2}"
}

# A Windows program of the project: a 64-bit console program that needs no DLL Windows lacks, and
# carries exactly one manifest, its own (GNU ld drops the one MinGW-w64 may link by default), an
# icon, and the version of project() with the licence's copyright line.
package_check_windows_program() {
  local exe=$1 resources imports
  [[ $(file "$exe") == *"PE32+ executable (console) x86-64"* ]] ||
    package_fail "not a 64-bit Windows console program: $(file "$exe")" || return
  imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  ! grep -viE '^(kernel32|advapi32|msvcrt|user32|shell32|ole32)\.dll$' <<<"$imports" ||
    package_fail "$exe needs a DLL that Windows does not ship: $(tr '\n' ' ' <<<"$imports")" ||
    return
  resources=$(wrestool -l "$exe")
  [[ $(grep -c -- '--type=24 ' <<<"$resources") == 1 ]] ||
    package_fail "$exe does not have one manifest:"$'\n'"$resources" || return
  cmp -s <(wrestool -x --raw --type=24 "$exe") app/windows/workreg.manifest ||
    package_fail "the manifest of $exe is not app/windows/workreg.manifest" || return
  grep -q -- '--type=14 ' <<<"$resources" || package_fail "$exe has no icon" || return
  [[ $(package_fixed_version "$exe") == "$package_version.0" ]] ||
    package_fail "$exe has the file version $(package_fixed_version "$exe")" || return
  local key expected
  for key in ProductName ProductVersion FileVersion LegalCopyright CompanyName OriginalFilename; do
    case $key in
      ProductName) expected=workreg ;;
      ProductVersion | FileVersion) expected=$package_version ;;
      LegalCopyright) expected=$(grep -m1 '^Copyright ' LICENSE) ;;
      # The holder that the copyright line names, after the years.
      CompanyName) expected=$(grep -m1 '^Copyright ' LICENSE | sed -E 's/^Copyright \([cC]\) [-0-9, ]+(the )?//') ;;
      OriginalFilename) expected=$(basename "$exe") ;;
    esac
    [[ $(package_version_value "$exe" "$key") == "$expected" ]] ||
      package_fail "$exe: $key is \"$(package_version_value "$exe" "$key")\", not \"$expected\"" ||
      return
  done
  [[ $(package_version_value "$exe" FileDescription) == *"Реестр работ"* ]] ||
    package_fail "$exe has no Russian description" || return
}

# The names in a zip beyond ASCII that are not marked as UTF-8 (bit 11 of an entry's flags), which
# Explorer would read in the OEM code page.
package_names_not_marked_utf8() {
  python3 - "$1" <<'EOF'
import sys, zipfile
for entry in zipfile.ZipFile(sys.argv[1]).infolist():
    if not entry.filename.isascii() and not entry.flag_bits & 0x800:
        print(entry.filename)
EOF
}

package_check_zip() {
  local zip=build/packages/workreg-${package_version}-win64.zip unpacked=build/packages/win64
  [[ -f $zip ]] || package_fail "no $zip" || return
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "../$(basename "$zip")")
  local top=$unpacked/workreg-${package_version}-win64 expected document
  expected=$(printf '%s\n' workreg.exe workreg-start.exe "${!package_windows_sources[@]}" |
    LC_ALL=C sort)
  [[ $(cd "$top" && printf '%s\n' * | LC_ALL=C sort) == "$expected" ]] ||
    package_fail "the archive holds: $(ls "$top" | tr '\n' ' ')" || return
  local unmarked
  unmarked=$(package_names_not_marked_utf8 "$zip")
  [[ -z $unmarked ]] || package_fail "$zip does not mark as UTF-8: $unmarked" || return
  package_check_windows_program "$top/workreg.exe" || return
  package_check_windows_program "$top/workreg-start.exe" || return
  for document in "${!package_windows_sources[@]}"; do
    package_check_windows_text "$top/$document" || return
    diff <(package_unix_text "$top/$document") "${package_windows_sources[$document]}" ||
      package_fail "$document is not ${package_windows_sources[$document]}" || return
  done
}

# The installer: a 64-bit program itself, so that it writes the 64-bit registry and Program
# Files without redirection.
package_check_installer() {
  local installer=build/packages/workreg-${package_version}-win64.exe
  [[ -f $installer ]] || package_fail "no $installer (is makensis there?)" || return
  [[ $(file "$installer") == *"PE32+ executable (GUI) x86-64"* ]] ||
    package_fail "not a 64-bit Windows program: $(file "$installer")" || return
}

check_run() {
  rm -rf build/packages
  package_deb
  package_zip
  package_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
  package_build_russian_locale
  package_check_manual_page doc/workreg.1 package_in_english
  package_check_manual_page doc/workreg.ru.1 package_in_russian
  package_check_headings doc/workreg.1 doc/workreg.ru.1
  package_check_deb
  package_check_zip
  package_check_installer
  echo "packages: $(cd build/packages && ls -- *.deb *.zip *.exe | tr '\n' ' ')"
  package_remind_maintainer
}
