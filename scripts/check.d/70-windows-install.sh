# The Windows installer, run under wine in a wine prefix of this step's own, as an administrator
# deploying it would run it: silently (/S). The installation must put the zip's files into
# Program Files, the Start-menu folder, the uninstall entry and, when asked, the PATH entry; the
# Start-menu entry's program must run workreg in the user's Documents, and its command prompt
# must open there with workreg at hand though the PATH lacks it; an installation over it must
# keep one PATH entry; and the silent uninstallation must leave the prefix's files and
# registry as they were, but for the list file the user saved. A PATH that names the folder
# already, or that is too long for the installer to hold, must be left alone.
#
# Wine is not Windows, and runs as root here, so that some of it is reasoned from the Windows
# documentation rather than shown:
# - Only an administrator can install for all users; the installer's refusal of anyone else
#   (UserInfo::GetAccountType) and the UAC prompt it asks for are not seen under wine.
# - Wine has one user. That the shortcut, made once for all users, gives each user their own
#   Documents follows from workreg-start.exe asking SHGetKnownFolderPath(FOLDERID_Documents)
#   for the user it runs as, at every start: the known folder follows a redirection (OneDrive,
#   a network share) that no %USERPROFILE%-based "Start in" would. Wine maps Documents to HOME,
#   which this step points into its own folder.
# - Explorer's reading of the shortcut (its console window, titled after the shortcut) and of the
#   uninstall entry (Programs and Features) is not seen: the step reads the .lnk and the registry
#   values that the Windows documentation names for them. Nor is the WM_SETTINGCHANGE broadcast
#   that tells a running Explorer of the new PATH: wine's new processes read it from the registry.
# - The manifest's long paths and supported versions change nothing under wine; the package step
#   checks that the manifest is there.

check_packages() { echo wine wine64 nsis python3; }

install_fail() {
  echo "70-windows-install: $*" >&2
  return 1
}

install_root=$PWD/build/wine-install
install_home=$install_root/home
install_prefix=$install_root/prefix
install_folder='C:\Program Files\workreg'
install_environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
install_uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\workreg'

# Gecko and Mono are not needed, and winemenubuilder would copy the Start menu into HOME.
install_wine() {
  HOME=$install_home WINEPREFIX=$install_prefix WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d" wine "$@"
}
# Until every program of the prefix has ended: the uninstaller goes on in a copy of itself.
install_wait() { WINEPREFIX=$install_prefix wineserver -w; }
install_unix_path() { install_wine winepath -u "$1" | tr -d '\r'; }

install_registry_value() {
  install_wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^    $2    REG_[A-Z_]*    //p"
}
install_set_path() {
  install_wine reg add "$install_environment" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null
}

# What the prefix holds, for a comparison before and after: its files (but for the temporary
# ones, where the uninstaller leaves the copy it runs as until the next restart, as on Windows)
# and the registry of the machine's programs and of the user.
install_snapshot() {
  local snapshot=$install_root/$1 prefix=$install_prefix
  mkdir -p "$snapshot"
  find "$prefix/drive_c" -path "$prefix/drive_c/users/*/Temp" -prune -o -print | sort \
    >"$snapshot/files"
  install_wine reg export 'HKLM\Software' "Z:${snapshot//\//\\}\\machine.reg" /y >/dev/null
  install_wine reg export HKCU "Z:${snapshot//\//\\}\\user.reg" /y >/dev/null
  install_registry_value "$install_environment" Path >"$snapshot/path"
}

# A registry export as text, without the network cards, which wine itself enters on its own time.
install_registry_text() {
  iconv -f UTF-16LE -t UTF-8 "$1" | tr -d '\r' |
    awk '/^\[/ { skip = /\\CurrentVersion\\NetworkCards(\\|\])/ } !skip'
}

install_same_snapshot() {
  local before=$install_root/$1 after=$install_root/$2 part
  for part in files path; do
    diff "$before/$part" "$after/$part" >&2 || install_fail "$part differ from $1" || return
  done
  for part in machine.reg user.reg; do
    diff <(install_registry_text "$before/$part") <(install_registry_text "$after/$part") >&2 ||
      install_fail "the registry ($part) differs from $1" || return
  done
}

# A shortcut's target, arguments, working folder, icon and comment, one a line, as the Shell
# Link format holds them (the link target's path in its LinkInfo, the others as counted UTF-16 strings).
install_shortcut_fields() {
  python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags, = struct.unpack_from("<I", data, 0x14)
at = 0x4C
if flags & 0x01:  # HasLinkTargetIDList
    at += 2 + struct.unpack_from("<H", data, at)[0]
target = ""
if flags & 0x02:  # HasLinkInfo, whose local base path is ANSI, or UTF-16 in a longer header
    size, header, info_flags, _, base = struct.unpack_from("<5I", data, at)
    if info_flags & 0x01 and header >= 0x24:  # VolumeIDAndLocalBasePath
        base, = struct.unpack_from("<I", data, at + 0x1C)
        target = data[at + base:].decode("utf-16-le").split("\0")[0]
    elif info_flags & 0x01:
        target = data[at + base:data.index(b"\0", at + base)].decode("latin-1")
    at += size
strings = {}
for flag, name in ((0x04, "comment"), (0x08, "relative"), (0x10, "folder"), (0x20, "arguments"),
                   (0x40, "icon")):
    if flags & flag:
        count, = struct.unpack_from("<H", data, at)
        # Wine counts a closing zero in, Windows does not.
        strings[name] = data[at + 2:at + 2 + 2 * count].decode("utf-16-le").rstrip("\0")
        at += 2 + 2 * count
print(target, strings.get("arguments", ""), strings.get("folder", ""), strings.get("icon", ""),
      strings.get("comment", ""), sep="\n")
EOF
}

install_run_installer() {
  local status=0
  install_wine "$install_installer" /S "$@" || status=$?
  install_wait
  ((status == 0)) || install_fail "the installer $* ended with status $status"
}

install_run_uninstaller() {
  local status=0
  install_wine "$install_folder\\uninstall.exe" /S || status=$?
  install_wait
  ((status == 0)) || install_fail "the uninstaller ended with status $status"
}

# The files are the zip's, beside the uninstaller, and the uninstall entry tells Programs and
# Features what it shows and how to remove them.
install_check_installed() {
  local folder
  folder=$(install_unix_path "$install_folder")
  diff -r -x uninstall.exe "$install_zip_tree" "$folder" >&2 ||
    install_fail "Program Files does not hold the zip's files" || return
  [[ $(file "$folder/uninstall.exe") == *"PE32+ executable (GUI) x86-64"* ]] ||
    install_fail "no 64-bit uninstaller: $(file "$folder/uninstall.exe")" || return
  local name expected
  for name in DisplayVersion Publisher InstallLocation UninstallString QuietUninstallString \
    DisplayIcon; do
    case $name in
      DisplayVersion) expected=$install_version ;;
      Publisher) expected="workreg developers" ;;
      InstallLocation) expected=$install_folder ;;
      UninstallString) expected="\"$install_folder\\uninstall.exe\"" ;;
      QuietUninstallString) expected="\"$install_folder\\uninstall.exe\" /S" ;;
      DisplayIcon) expected="$install_folder\\workreg.exe,0" ;;
    esac
    [[ $(install_registry_value "$install_uninstall_key" $name) == "$expected" ]] ||
      install_fail "uninstall entry: $name is" \
        "\"$(install_registry_value "$install_uninstall_key" $name)\", not \"$expected\"" || return
  done
  # reg query writes in the console's code page, reg export in UTF-16: the name is Russian.
  install_wine reg export "$install_uninstall_key" "Z:${install_root//\//\\}\\entry.reg" /y \
    >/dev/null
  iconv -f UTF-16LE -t UTF-8 "$install_root/entry.reg" | tr -d '\r' |
    grep -qxF '"DisplayName"="Реестр работ (workreg)"' ||
    install_fail "the uninstall entry's DisplayName is not \"Реестр работ (workreg)\"" || return
}

install_start_menu() {
  echo "$(install_unix_path 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')/Реестр работ"
}

# A path as wine's LinkInfo holds it: in the ANSI code page alone, every character beyond ASCII a
# "?" under wine's default. Windows adds the path in UTF-16 beside it, and the item IDs hold it
# whole, so that the shortcut finds its target there.
install_ansi_path() {
  python3 -c 'import sys; print("".join(c if c.isascii() else "?" for c in sys.argv[1]))' "$1"
}

# A Start-menu entry of all users: its target, arguments, working folder, icon and comment.
install_check_shortcut() {
  local name=$1 target=$2 rest=$3 shortcut fields expected
  expected="$(install_ansi_path "$target")"$'\n'"$rest"
  shortcut="$(install_start_menu)/$name.lnk"
  [[ -f $shortcut ]] || install_fail "no Start-menu entry $shortcut" || return
  fields=$(install_shortcut_fields "$shortcut")
  [[ $fields == "$expected" ]] ||
    install_fail "the Start-menu entry $name has target, arguments, folder, icon, comment:" \
      $'\n'"$fields" || return
}

# The folder in the Start menu of all users holds the program, its command prompt, the guide and
# the uninstaller, and nothing else; the program's entry runs workreg-start.exe, which, started
# as the shortcut starts it, runs workreg in the user's Documents, whatever the working folder.
install_check_start_menu() {
  local start=$install_folder\\workreg-start.exe system='C:\windows\system32'
  install_check_shortcut "Реестр работ" "$start" \
    $'\n'"$install_folder"$'\n'"$install_folder\\workreg.exe"$'\n'"Реестр работ по договорам" ||
    return
  install_check_shortcut "Командная строка реестра" "$start" \
    "/cmd"$'\n'"$install_folder"$'\n'"$system\\cmd.exe"$'\n'"Командная строка в папке «Документы» с командой workreg" ||
    return
  install_check_shortcut "Руководство" "$install_folder\\Руководство.html" \
    $'\n'"$install_folder"$'\n\n'"Как работать с реестром" || return
  install_check_shortcut "Удалить «Реестр работ»" "$install_folder\\uninstall.exe" \
    $'\n'"$install_folder"$'\n\n'"Удалить программу; реестры останутся" || return
  [[ $(cd "$(install_start_menu)" && ls | wc -l) == 4 ]] ||
    install_fail "the Start-menu folder holds: $(ls "$(install_start_menu)")" || return

  local output status=0 documents public
  documents=$(install_unix_path 'C:\users\Public\Documents')
  output=$(cd "$(install_unix_path "$install_folder")" &&
    printf '1\n500 Кирпич Кладка ООО Иванов\n5\nреестр.dat\n0\n' | iconv -t CP866 |
    install_wine "$install_folder\\workreg-start.exe" | iconv -f CP866) || status=$?
  ((status == 0)) || install_fail "workreg-start.exe ended with status $status" || return
  [[ $output == *" Вывод в файл завершен."* ]] ||
    install_fail "workreg-start.exe did not save:"$'\n'"$output" || return
  [[ $(stat -c %s "$install_home/реестр.dat") == 220 ]] ||
    install_fail "the list file is not in the user's Documents ($install_home)" || return
  [[ ! -e $documents/реестр.dat && ! -e "$(install_unix_path "$install_folder")/реестр.dat" ]] ||
    install_fail "the list file went to Public Documents or Program Files" || return
}

# The Start menu's command prompt opens in the user's Documents and finds workreg there, though
# the installation left the PATH alone: a command typed in it saves its list file in Documents.
install_check_prompt_shortcut() {
  local output status=0
  rm -f "$install_home/prompt.dat"
  output=$(printf 'workreg add prompt.dat 500 brick laying Ivanov Petrov\r\nexit\r\n' |
    install_wine "$install_folder\\workreg-start.exe" /cmd 2>&1) || status=$?
  ((status == 0)) || install_fail "workreg-start.exe /cmd ended with status $status:"$'\n'"$output" ||
    return
  [[ $(stat -c %s "$install_home/prompt.dat" 2>/dev/null) == 220 ]] ||
    install_fail "the command prompt did not run workreg in Documents:"$'\n'"$output" || return
  rm -f "$install_home/prompt.dat"
}

install_check_prompt_without_path() {
  install_run_installer || return
  install_check_prompt_shortcut || return
  install_run_uninstaller
}

# A command prompt opened after the installation finds workreg on the PATH.
install_check_command_prompt() {
  local version
  version=$(install_wine cmd /c 'cd \ && workreg --version' | tr -d '\r' | head -1)
  [[ $version == "workreg $install_version" ]] ||
    install_fail "workreg at the command prompt said: $version" || return
}

# The installation with everything checked, one over it, and the uninstallation after them.
install_check_full_cycle() {
  install_snapshot before || return
  local path
  path=$(cat "$install_root/before/path")
  install_run_installer /PATH=yes || return
  install_check_installed || return
  install_check_start_menu || return
  [[ $(install_registry_value "$install_environment" Path) == "$path;$install_folder" ]] ||
    install_fail "the PATH is $(install_registry_value "$install_environment" Path)" || return
  install_check_command_prompt || return

  # Over the one before, and without /PATH: the PATH as that one left it, its entry once.
  install_run_installer || return
  install_check_installed || return
  [[ $(install_registry_value "$install_environment" Path) == "$path;$install_folder" ]] ||
    install_fail "after a second installation, the PATH is" \
      "$(install_registry_value "$install_environment" Path)" || return

  install_run_uninstaller || return
  # The list file that the user saved stays.
  [[ -f $install_home/реестр.dat ]] || install_fail "the uninstaller took the list file" || return
  install_snapshot after || return
  install_same_snapshot before after
}

# An installation that must not touch a given PATH, and an uninstallation that leaves it too:
# one that names the folder already (someone else's entry, in another case and with a closing
# backslash), and one longer than the installer's strings hold, which it would otherwise wipe.
install_check_path_left_alone() {
  local case=$1 path=$2 option=$3
  install_set_path "$path" || return
  install_run_installer $option || return
  [[ $(install_registry_value "$install_environment" Path) == "$path" ]] ||
    install_fail "$case: the installation changed the PATH" || return
  [[ -z $(install_registry_value "$install_uninstall_key" PathEntry) ]] ||
    install_fail "$case: the installation recorded a PATH entry" || return
  install_run_uninstaller || return
  [[ $(install_registry_value "$install_environment" Path) == "$path" ]] ||
    install_fail "$case: the uninstallation changed the PATH" || return
}

install_check_bad_option() {
  local status=0
  install_wine "$install_installer" /S /PATH=maybe || status=$?
  install_wait
  ((status == 2)) || install_fail "/PATH=maybe ended with status $status, not 2" || return
  [[ ! -e $(install_unix_path "$install_folder") ]] ||
    install_fail "/PATH=maybe installed all the same" || return
}

check_run() {
  install_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/mingw/CMakeCache.txt)
  install_installer=build/packages/workreg-${install_version}-win64.exe
  local zip=build/packages/workreg-${install_version}-win64.zip
  [[ -f $install_installer && -f $zip ]] ||
    install_fail "no $install_installer and $zip: the package step (60) makes them" || return

  # A wine server left from a run before would go on serving the prefix that is removed here.
  [[ ! -d $install_prefix ]] || install_wait
  rm -rf "$install_root"
  mkdir -p "$install_home" "$install_root/zip"
  (cd "$install_root/zip" && cmake -E tar xf "$OLDPWD/$zip")
  install_zip_tree=$install_root/zip/workreg-${install_version}-win64
  install_wine wineboot --init >/dev/null 2>&1
  install_wait

  install_check_full_cycle
  install_check_bad_option
  local path long_entry
  path=$(cat "$install_root/before/path")
  long_entry=$(printf 'C:\\Tools\\%0900d' 0)
  install_check_path_left_alone "a PATH not asked for" "$path" ""
  install_check_prompt_without_path
  install_check_path_left_alone "a PATH that names the folder" \
    "$path;c:\\program files\\WORKREG\\" /PATH=yes
  install_check_path_left_alone "a PATH too long to hold" "$path;$long_entry" /PATH=yes
  install_set_path "$path"
  echo "windows installer: installed, run, reinstalled and uninstalled under wine"
}
