#!/usr/bin/env bash
# Changers at once on one list file, in a local folder and across two sshfs mounts of one folder,
# as two machines of an office would see a shared folder: every change that said done must be in
# the file. The mounts come from an sshd of the test's own on a loopback port; where sshd, sshfs
# or FUSE are missing, the sshfs rounds are skipped with a message.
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
  for ((i = 0; i < writers; i++)); do
    "$race" "${folders[i % ${#folders[@]}]}/list" "$times" &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || status=1; done
  local count
  count=$(cat "$work/share/list")
  ((status == 0)) || fail "$what: a writer was refused"
  ((count == writers * times)) || fail "$what: $count of $((writers * times)) changes in the file"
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
  "$race" "$folder/list" 100000 &
  local pid=$!
  sleep 0.3
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  rm -f "$work/share/list.next"*  # the killed writer's own file, which is no list file's
  local before=$SECONDS
  "$race" "$folder/list" 1 || fail "$what: refused after the holder was killed"
  ((SECONDS - before <= 8)) || fail "$what: took $((SECONDS - before)) s after the holder was killed"
}

USER=${USER:-$(id -un)}
mkdir -p "$work/share"
for writers in 30 60; do race_counts "local folder, $writers writers" "$writers" 5 "$work/share"; done
for writers in 30 60; do race_adds "local folder, $writers adds" "$writers" "$work/share"; done
race_after_kill "local folder" "$work/share"

if start_sshd && mount_share a && mount_share b; then
  for writers in 30 60; do
    race_counts "two sshfs mounts, $writers writers" "$writers" 5 "$work/a" "$work/b"
    race_adds "two sshfs mounts, $writers adds" "$writers" "$work/a" "$work/b"
  done
  race_after_kill "sshfs mount" "$work/a"
else
  echo "sshfs rounds skipped: no sshd, sshfs or FUSE here (Debian: openssh-server sshfs)"
fi
exit "$failed"
