#!/usr/bin/env bash
# A look at a list file that fails once, each of its looks in turn and for each reason a network
# folder gives (strace injects the failure): the change either is done or fails, and the file
# is never wiped nor cut to a fresh register; where the look lied that there is no file, the
# compare before the replace finds it there. And the lock file's making, where sshfs says EPERM
# for a lock file in the way. Skipped with a message where strace is missing.
#
# Usage: failed_look_test.sh WORKREG
set -uo pipefail
workreg=$1
command -v strace >/dev/null || {
  echo "skipped: no strace here (Debian: strace)"
  exit 0
}
work=$(mktemp -d /tmp/workreg-look.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
# LeakSanitizer cannot run under ptrace; a sanitizer build's other checks still do.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
"$workreg" add before.dat 1 m w c p && "$workreg" add before.dat 2 m w c p || exit 1
for call in newfstatat openat read; do
  for error in EIO ESTALE EACCES ENOENT; do
    for when in 1 2 3; do
      cp before.dat works.dat
      strace -f -qq -o /dev/null -P works.dat -e "inject=$call:error=$error:when=$when" \
        "$workreg" add works.dat 3 m w c p 2>/dev/null
      status=$?
      size=$(stat -c %s works.dat)
      head -c 440 works.dat | cmp -s - before.dat || size=0
      if ! { ((status == 0 && size == 660)) || ((status != 0 && size == 440)); }; then
        echo "FAILED: $call $error at look $when: status $status, $size bytes kept" >&2
        failed=1
      fi
    done
  done
done
# sshfs tells a lock file in the way as EPERM, and a look then tells that from a refusal: a lock
# file its holder removed in between was there all the same, and the hold is made at the next try;
# one refused every time is a refusal, the file as it was.
for when in 1 1+; do
  cp before.dat works.dat
  strace -f -qq -o /dev/null -P .works.dat.lock -e "inject=openat:error=EPERM:when=$when" \
    "$workreg" add works.dat 3 m w c p 2>/dev/null
  status=$?
  size=$(stat -c %s works.dat)
  if [[ $when == 1 ]] && ! ((status == 0 && size == 660)); then
    echo "FAILED: a lock file gone before its look: status $status, $size bytes" >&2
    failed=1
  elif [[ $when == 1+ ]] && ! ((status == 2 && size == 440)); then
    echo "FAILED: a lock file refused every time: status $status, $size bytes" >&2
    failed=1
  fi
done
exit "$failed"
