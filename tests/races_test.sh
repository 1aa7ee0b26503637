#!/usr/bin/env bash
# Changers at once on one list file, in a local folder and across two sshfs mounts of one folder,
# as two machines of an office would see a shared folder: every change that said done must be in
# the file, and a menu's save over a change made since its load is refused. The mounts come from
# an sshd of the test's own on a loopback port; where sshd, sshfs or FUSE are missing, the sshfs
# rounds are skipped with a message.
#
# Usage: races_test.sh HOLD_RACE WORKREG
set -uo pipefail
race=$1
workreg=$2
work=$(mktemp -d /tmp/workreg-races.XXXXXX)
failed=0
mounts=()

cleanup() {
  local mount
  for mount in "${mounts[@]}"; do fusermount3 -u "$mount" 2>/dev/null || umount "$mount"; done
  [[ -f $work/sshd.pid ]] && kill "$(cat "$work/sshd.pid")"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# An sshd on a free loopback port that lets this user in with a key of the test's own.
start_sshd() {
  command -v sshfs >/dev/null && [[ -x /usr/sbin/sshd && -c /dev/fuse ]] || return 1
  ssh-keygen -q -t ed25519 -N '' -f "$work/host" && ssh-keygen -q -t ed25519 -N '' -f "$work/user" || return 1
  cp "$work/user.pub" "$work/authorized"
  port=$((20000 + RANDOM % 20000))
  cat >"$work/sshd_config" <<EOF
Port $port
ListenAddress 127.0.0.1
HostKey $work/host
AuthorizedKeysFile $work/authorized
PidFile $work/sshd.pid
StrictModes no
PermitRootLogin yes
PasswordAuthentication no
Subsystem sftp internal-sftp
EOF
  mkdir -p /run/sshd 2>/dev/null
  /usr/sbin/sshd -f "$work/sshd_config" -E "$work/sshd.log" || return 1
  local tries
  for tries in {1..50}; do [[ -s $work/sshd.pid ]] && return 0; sleep 0.1; done
  return 1
}

# The shared folder mounted at $work/$1.
mount_share() {
  mkdir -p "$work/$1"
  sshfs -o "IdentityFile=$work/user,StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null" \
    -o "port=$port,BatchMode=yes" "$USER@127.0.0.1:$work/share" "$work/$1" || return 1
  mounts+=("$work/$1")
}

# writers changers, each changing times times, on the list file in each of the folders given in
# turn; the count in the file must be all of them.
race_counts() {
  local what=$1 writers=$2 times=$3
  shift 3
  local folders=("$@") i pids=() status=0
  echo 0 >"$work/share/list"
  : >"$work/changes"
  for ((i = 0; i < writers; i++)); do
    "$race" "${folders[i % ${#folders[@]}]}/list" "$times" >>"$work/changes" &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || status=1; done
  local count
  count=$(cat "$work/share/list")
  ((status == 0)) || fail "$what: a writer was refused"
  if ((count != writers * times)); then
    fail "$what: $count of $((writers * times)) changes in the file"
    # The changes that wrote the same count, and the holds that overlapped in time.
    sort -k2,2n "$work/changes" | awk '$2 == last { print "  wrote " $2 " twice: " line " / " $0 }
      { last = $2; line = $0 }' >&2
    sort -k3,3n "$work/changes" | awk 'NR > 1 && $3 < end { print "  overlapped: " prev " / " $0 }
      { if ($4 > end) { end = $4; prev = $0 } }' >&2
  fi
  ls -A "$work/share" | grep -v '^list$' | grep -q . && fail "$what: left: $(ls -A "$work/share")"
  echo "$what: $count of $((writers * times))"
}

# writers workreg adds at once, one record each, on the list file in the folders given in turn:
# every add that said done is a record of the file.
race_adds() {
  local what=$1 writers=$2
  shift 2
  local folders=("$@") i pids=() done=0
  rm -f "$work/share/list"
  for ((i = 0; i < writers; i++)); do
    "$workreg" add "${folders[i % ${#folders[@]}]}/list" "$i" m w c p 2>>"$work/errors" &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" && ((done++)); done
  local records=$(($(stat -c %s "$work/share/list") / 220))
  ((records == done && done == writers)) || fail "$what: $records records, $done of $writers adds done"
  "$workreg" check "$work/share/list" >/dev/null || fail "$what: check finds the file damaged"
  echo "$what: $records of $writers adds"
}

# A holder killed outright: the next change takes its hold over within seconds; at once where
# the holder's text was in its lock file, after 6 s on a network folder where it was killed
# between making the file and writing it.
race_after_kill() {
  local what=$1 folder=$2
  echo 0 >"$work/share/list"
  "$race" "$folder/list" 100000 >/dev/null &
  local pid=$!
  sleep 0.3
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  rm -f "$work/share/list.next"*  # the killed writer's own file, which is no list file's
  local before=$SECONDS
  "$race" "$folder/list" 1 >/dev/null || fail "$what: refused after the holder was killed"
  ((SECONDS - before <= 8)) || fail "$what: took $((SECONDS - before)) s after the holder was killed"
}

# The menu's texts that tell a load done and a save refused, as it writes them (CP866).
loaded=$(printf 'Загрузка из файла завершена.' | iconv -f UTF-8 -t CP866)
refused=$(printf 'Файл изменён другим пользователем после загрузки! Ничего не записано.' |
  iconv -f UTF-8 -t CP866)

# A menu named $1 on the list file in folder $2 that has loaded it and waits for more input on
# its fd menu_$1 (a FIFO); its process is menu_pid_$1.
start_menu() {
  local name=$1 folder=$2 tries
  mkfifo "$work/$name.in"
  (cd "$folder" && exec "$workreg" <"$work/$name.in" >"$work/$name.out" 2>&1) &
  printf -v "menu_pid_$name" %s $!
  exec {fd}>"$work/$name.in"
  printf -v "menu_$name" %s "$fd"
  printf '6\nlist\n' >&"$fd"
  for tries in {1..100}; do
    LC_ALL=C grep -qaF "$loaded" "$work/$name.out" && return 0
    sleep 0.05
  done
  fail "menu $name: no load"
}

# The rest of menu $1's input given, its input closed, and its status the function's.
end_menu() {
  local fd="menu_$1" pid="menu_pid_$1"
  printf '%b' "$2" >&"${!fd}"
  eval "exec ${!fd}>&-"
  wait "${!pid}"
}

# The sums of the records of the shared list file, one a line.
sums() {
  "$workreg" list --format=tsv "$work/share/list" | tail -n +2 | cut -f2
}

# Ends the menu named with the input given, whose save must be refused: status 1, the refusal
# said, and the file then holding the sums given, what the other change wrote.
end_refused() {
  local what=$1 name=$2 input=$3 kept=$4 status
  end_menu "$name" "$input"
  status=$?
  ((status == 1)) || fail "$what ended with status $status"
  LC_ALL=C grep -qaF "$refused" "$work/$name.out" || fail "$what not refused"
  [[ $(sums) == "$kept" ]] || fail "$what: the file does not hold what the other change wrote"
}

# A menu that loaded the file and saves it over a change made since, by an add or by another
# menu's save: its save writes nothing, says so, and its session ends with status 1, and what
# the other wrote stays.
race_menus() {
  local what=$1 folder=$2
  rm -f "$work/share/list" "$work"/*.in "$work"/*.out
  "$workreg" add "$work/share/list" 1 m w c p || fail "$what: no first add"
  start_menu held "$folder"
  "$workreg" add "$work/share/list" 2 m w c p || fail "$what: the add while a menu had the file"
  end_refused "$what: a menu's save over an add" held '1\n3 m w c p\n5\nlist\n0\n' $'1\n2'

  start_menu first "$folder"
  start_menu second "$folder"
  end_menu first '1\n4 m w c p\n5\nlist\n0\n' || fail "$what: the first menu's save failed"
  end_refused "$what: the later menu's save" second '1\n5 m w c p\n5\nlist\n0\n' $'1\n2\n4'
  echo "$what: menus refused over a change they had not seen"
}

# What one mount changed, the other reads at once: a FUSE mount keeps a file's size a second,
# and would read a list file that the other had replaced cut at the size it last saw, and a lock
# file it last saw being made empty, as no lock of ours.
seen_at_once() {
  local what=$1 holder
  rm -f "$work/share/list"
  "$workreg" add "$work/share/list" 1 m w c p || fail "$what: no first add"
  "$workreg" check "$work/a/list" >/dev/null  # mount a learns the size of one record
  "$workreg" add "$work/b/list" 2 m w c p || fail "$what: no add through the other mount"
  [[ $("$workreg" check "$work/a/list") == *": 2 records, 0 problems" ]] ||
    fail "$what: the file read cut at its old size"
  command -v strace >/dev/null || {
    echo "$what: a hold named at once skipped: no strace here (Debian: strace)"
    return
  }
  # A holder through mount b that writes its lock file's text 0.4 s after making it, and keeps
  # the hold 3 s; mount a looks at it empty, then again once it is written.
  : >"$work/share/held"
  # LeakSanitizer cannot run under ptrace; a sanitizer build's other checks still do.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -f -qq -o /dev/null \
    -e inject=pwrite64:delay_enter=400000:when=1 -e inject=rename:delay_enter=3000000 \
    "$race" "$work/b/held" 1 >/dev/null &
  holder=$!
  until [[ -e $work/share/.held.lock ]]; do sleep 0.01; done
  local first
  first=$("$workreg" check "$work/a/held")
  until [[ -s $work/share/.held.lock ]]; do sleep 0.01; done
  if [[ $first == *"no lock file"* ]]; then
    [[ $("$workreg" check "$work/a/held") == *"in use by $USER on "* ]] ||
      fail "$what: a lock file seen being made is not named once written"
  fi
  wait "$holder" || fail "$what: the holder failed"
  echo "$what: seen at once through the other mount"
}

USER=${USER:-$(id -un)}
mkdir -p "$work/share"
for writers in 30 60; do race_counts "local folder, $writers writers" "$writers" 5 "$work/share"; done
for writers in 30 60; do race_adds "local folder, $writers adds" "$writers" "$work/share"; done
race_after_kill "local folder" "$work/share"
race_menus "local folder" "$work/share"

if start_sshd && mount_share a && mount_share b; then
  for writers in 30 60; do
    race_counts "two sshfs mounts, $writers writers" "$writers" 5 "$work/a" "$work/b"
    race_adds "two sshfs mounts, $writers adds" "$writers" "$work/a" "$work/b"
  done
  race_after_kill "sshfs mount" "$work/a"
  seen_at_once "two sshfs mounts"
  race_menus "two sshfs mounts" "$work/a"
else
  echo "sshfs rounds skipped: no sshd, sshfs or FUSE here (Debian: openssh-server sshfs)"
fi
exit "$failed"
