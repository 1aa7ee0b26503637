#!/usr/bin/env bash
# The built program as a whole process, measured in one run on this machine against its floors;
# each figure is printed as a ratio beside its target.
#
#   cmake --preset bench && cmake --build --preset bench && bench/measure.sh [BUILD-FOLDER]
#
# output   The output path's own session (make_session --output: 600 rounds of filling the table
#          to 99, listing it, editing 10 records, deleting record 5 ten times, loading an empty
#          list file), against cat copying its transcript, both writing to a memory file system
#          where there is one: what the program adds to the copying of its bytes.
# session  A long session (make_session: 20 rounds of filling the table to 99 records, listing,
#          editing, deleting, saving and loading it back), its input redirected from a file and
#          its output to a file, against cat copying a file the size of its transcript. Its list
#          file lies on a memory file system (/dev/shm) where there is one: a save waits for the
#          disk by design, and the same session with its list file on the disk is shown apart,
#          as is the dialogue alone, without the file commands.
# calls    The same session's reads of standard input and writes to standard output, with its
#          input piped from make_session: every write that is not a full buffer must answer a
#          read (the prompt shown before the read waits), plus the last one at exit.
# start    Start-up and exit on "0" against a minimal C++ program that prints one line, and a
#          command's (--version, in English and in Russian) against a minimal C one.
# signals  The system calls of one add, and the signal actions a save sets: those of the long
#          session's 20 saves against those of the short session's one. A save sets none for the
#          fifty-odd ending signals, only the ignoring of its two write signals and their return.
# adds     30 adds at once on one list file against the same 30 adds one after another: what
#          waiting for each other's hold costs.
# memory   Peak resident memory of the long session against the minimal program, and the heap at
#          its fullest in the 20-round session and a much longer one, which must be the same.
#
# Times are medians of hyperfine's runs. Needs hyperfine, strace, GNU time and valgrind.
set -euo pipefail
shopt -s inherit_errexit

# Pause waits for a key at the controlling terminal; without one it returns at once.
if [[ -z ${WORKREG_MEASURE_DETACHED:-} ]] && (: </dev/tty) 2>/dev/null; then
  WORKREG_MEASURE_DETACHED=1 exec setsid -w "$0" "$@"
fi

build=$(realpath "${1:-build/bench}")
workreg=$build/app/workreg
make_session=$build/bench/make_session
minimal=$build/bench/minimal_program
minimal_c=$build/bench/minimal_c_program
for file in "$workreg" "$make_session" "$minimal" "$minimal_c"; do
  [[ -x $file ]] || { echo "measure.sh: no $file; build the bench preset first" >&2; exit 1; }
done
for tool in hyperfine strace valgrind /usr/bin/time; do
  command -v "$tool" >/dev/null ||
    { echo "measure.sh: $tool is missing (apt-get install hyperfine strace time valgrind)" >&2
      exit 1; }
done

work=$(mktemp -d)
memory=$work
[[ -d /dev/shm && -w /dev/shm ]] && memory=$(mktemp -d -p /dev/shm)
trap 'rm -rf "$work" "$memory"' EXIT
cd "$work"

: >"$memory/empty.lst"
"$make_session" --output 600 "$memory/empty.lst" >output-session.txt
"$make_session" 20 "$memory/session.lst" >session.txt
"$make_session" 20 "" >dialogue.txt
"$make_session" 20 "$work/session.lst" >session-on-disk.txt
"$make_session" 1 "$memory/session.lst" >short-session.txt
"$make_session" 80 "$memory/session.lst" >long-session.txt
printf '0\n' >zero.txt
"$workreg" <output-session.txt >output-transcript.txt
"$workreg" <session.txt >transcript.txt
"$workreg" <dialogue.txt >dialogue-transcript.txt

# Median times in seconds of the commands given, one line per turn, one column per command.
# The machine's load drifts: the commands take turns, so that each turn weighs them alike.
turns() {
  local turns=$1
  shift
  for ((turn = 0; turn < turns; turn++)); do
    hyperfine --style none --warmup 3 --runs 30 --export-csv turn.csv "$@" >/dev/null \
      2>hyperfine.log || { cat hyperfine.log >&2; exit 1; }
    tail -n +2 turn.csv | cut -d, -f4 | paste -sd' '
  done
}

# Of the turns on standard input: the median time of each command, then the median of the
# turns' ratios of the first to the second.
medians() {
  awk '{ print $0, $1 / $2 }' >turns.txt
  local column
  for column in 1 2 3; do
    sort -g -k "$column,$column" turns.txt |
      awk -v c="$column" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
  done | paste -sd' '
}

ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "ok" : "MISSED") }'; }

echo "workreg measured on $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"

times=$(turns 5 "$workreg <output-session.txt >$memory/out.txt" \
  "cat output-transcript.txt >$memory/copy.txt" | medians)
read -r session cat ratio <<<"$times"
printf 'output   %s against cat %s (transcript %s bytes): ratio %.2f, target 1.5: %s\n' \
  "$(ms "$session")" "$(ms "$cat")" "$(stat -c %s output-transcript.txt)" "$ratio" \
  "$(verdict "$ratio" 1.5)"

times=$(turns 5 "$workreg <session.txt >out.txt" "cat transcript.txt >copy.txt" | medians)
read -r session cat ratio <<<"$times"
printf 'session  %s against cat %s (transcript %s bytes): ratio %.2f, target 2: %s\n' \
  "$(ms "$session")" "$(ms "$cat")" "$(stat -c %s transcript.txt)" "$ratio" \
  "$(verdict "$ratio" 2)"
times=$(turns 5 "$workreg <dialogue.txt >out.txt" "cat dialogue-transcript.txt >copy.txt" |
  medians)
read -r session cat ratio <<<"$times"
printf '         without the file commands: %s against cat %s: ratio %.2f, target 2: %s\n' \
  "$(ms "$session")" "$(ms "$cat")" "$ratio" "$(verdict "$ratio" 2)"
times=$(turns 1 "$workreg <session-on-disk.txt >out.txt" "cat transcript.txt >copy.txt" |
  medians)
read -r session cat ratio <<<"$times"
printf '         with its list file on %s, each save waiting for the disk: %s, ratio %.2f\n' \
  "$(stat -f -c %T "$work")" "$(ms "$session")" "$ratio"

# Each run starts from no list file, so that every add finds the file as the others left it.
adds="rm -f $memory/adds.lst; for i in \$(seq 30); do $workreg add $memory/adds.lst \$i m w c p"
times=$(turns 3 "$adds & done; wait" "$adds; done" | medians)
read -r together row ratio <<<"$times"
printf 'adds     30 at once %s against 30 in a row %s: ratio %.2f\n' "$(ms "$together")" \
  "$(ms "$row")" "$ratio"

"$make_session" 20 "$memory/session.lst" | strace -o calls.txt -e trace=read,write "$workreg" \
  >/dev/null
awk -v buffer=32768 '
  /^read\(0,/  { reads++; asked = $(NF - 2) + 0; if (!least || asked < least) least = asked }
  /^write\(1,/ { writes++; if ($NF + 0 < buffer) small++ }
  END {
    printf "calls    %d reads of stdin (each asks for %d bytes or more), %d writes to stdout", reads, least, writes
    printf " of which %d below %d bytes: %s\n", small, buffer, (small <= reads + 1 ? "ok" : "MISSED")
  }' calls.txt

times=$(turns 5 "$workreg <zero.txt >/dev/null" "$minimal <zero.txt >/dev/null" | medians)
read -r start floor ratio <<<"$times"
printf 'start    %s against %s: ratio %.2f, target 1.5: %s\n' "$(ms "$start")" "$(ms "$floor")" \
  "$ratio" "$(verdict "$ratio" 1.5)"
# Without a shell in between (-N), whose start would weigh more than the program's own.
for language in en ru; do
  times=$(LC_ALL=C.UTF-8 LANGUAGE=$language turns 5 -N "$workreg --version" "$minimal_c" | medians)
  read -r start floor ratio <<<"$times"
  printf '         --version (%s) %s against C %s: ratio %.2f, target 1.15: %s\n' "$language" \
    "$(ms "$start")" "$(ms "$floor")" "$ratio" "$(verdict "$ratio" 1.15)"
done

"$workreg" add "$memory/add.lst" 500 Кирпич Кладка "ООО Ромашка" Иванов
# One add's calls, one a line of the trace but for strace's own lines of the end (+++) and of
# signals (---). Of its signal actions, the program's own: the C library sets one more when the
# hold's refresher starts its thread (SIGRT_1, by which it cancels threads).
strace -o add.txt "$workreg" add "$memory/add.lst" 500 Кирпич Кладка "ООО Ромашка" Иванов
all=$(grep -vc '^+++\|^---' add.txt)
actions=$(grep -c '^rt_sigaction(SIG' add.txt)
library=$(grep -c '^rt_sigaction(SIGRT_1,' add.txt || true)
own=$((actions - library))
printf 'signals  one add: %d system calls, %d of them rt_sigaction, %d its own, target 4: %s\n' \
  "$all" "$actions" "$own" "$(verdict "$own" 4)"
# Of strace -c's table in a file: the calls of the system call given.
calls() { awk -v call="$2" '$NF == call { print $4 }' "$1"; }
strace -c -o one-save.txt "$workreg" <short-session.txt >/dev/null
strace -c -o saves.txt "$workreg" <session.txt >/dev/null
one=$(calls one-save.txt rt_sigaction)
twenty=$(calls saves.txt rt_sigaction)
each=$(((twenty - one) / 19))
printf '         rt_sigaction: %d in 1 save, %d in 20: %d a save (its 2 write signals), target 4: %s\n' \
  "$one" "$twenty" "$each" "$(verdict "$each" 4)"

# Peak resident memory in KB of a program on an input, the median of five runs: which pages of
# the C library a run touches varies by some tens of KB from one run to the next.
peak() {
  local run
  for run in 1 2 3 4 5; do
    /usr/bin/time -f %M -o peak.txt "$1" <"$2" >/dev/null
    cat peak.txt
  done | sort -n | sed -n 3p
}
session_peak=$(peak "$workreg" session.txt)
long_peak=$(peak "$workreg" long-session.txt)
minimal_peak=$(peak "$minimal" zero.txt)
printf 'memory   peak %d KB in 20 rounds, %d KB in 80, the minimal program %d KB: ratio %.2f\n' \
  "$session_peak" "$long_peak" "$minimal_peak" \
  "$(awk -v a="$session_peak" -v b="$minimal_peak" 'BEGIN { print a / b }')"
# The heap at its fullest (DHAT's t-gmax) against what was allocated in all. A save and a load
# allocate the hold's names and what the menu last saw, and free them: the heap at its fullest,
# not the sum of what came and went, is what must not grow with the session.
dhat() {
  valgrind --tool=dhat --dhat-out-file=/dev/null "$workreg" <"$1" 2>dhat.txt >/dev/null
  fullest=$(sed -n 's/.*At t-gmax: *//p' dhat.txt)
  all=$(sed -n 's/.*Total: *//p' dhat.txt)
}
dhat session.txt
session_fullest=$fullest session_all=$all
dhat long-session.txt
printf '         heap at its fullest: %s in 20 rounds (%s in all), %s in 80 (%s): %s\n' \
  "$session_fullest" "$session_all" "$fullest" "$all" \
  "$([[ $session_fullest == "$fullest" ]] && echo "no growth: ok" || echo MISSED)"
