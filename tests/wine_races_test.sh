#!/usr/bin/env bash
# Adds at once on one list file from two workreg.exe under wine, and from workreg.exe against the
# native workreg, as Windows and Linux machines sharing one folder would: every add that said
# done is a record of the file, and check finds it whole.
#
# Usage: wine_races_test.sh WINE WORKREG_EXE WORKREG
set -uo pipefail
wine=$1
exe=$2
workreg=$3
work=$(mktemp -d /tmp/workreg-wine-races.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# One add of the record whose sum is $2 by the program named $1 (wine or native).
add() {
  if [[ $1 == wine ]]; then
    "$wine" "$exe" add "Z:$work/list" "$2" m w c p
  else
    "$workreg" add "$work/list" "$2" m w c p
  fi
}

# $2 adds from each of the programs named $3 and $4 at once: the sums of those that said done
# are the sums of the file, one each.
race() {
  local what=$1 each=$2 i pids=() sums=()
  rm -f "$work/list"
  for ((i = 0; i < 2 * each; i++)); do
    add "$([[ $((i % 2)) == 0 ]] && echo "$3" || echo "$4")" "$((i + 1))" 2>>"$work/errors" >/dev/null &
    pids+=($!)
    sums+=($((i + 1)))
  done
  local done=()
  for i in "${!pids[@]}"; do wait "${pids[i]}" && done+=("${sums[i]}"); done
  local expected found
  expected=$(printf '%s\n' "${done[@]}" | sort -n)
  found=$("$workreg" list --format=tsv "$work/list" | tail -n +2 | cut -f2 | sort -n)
  if [[ $expected != "$found" || ${#done[@]} != $((2 * each)) ]]; then
    echo "FAILED: $what: ${#done[@]} of $((2 * each)) adds done; the file has: ${found//$'\n'/ }" >&2
    failed=1
  fi
  "$workreg" check "$work/list" >/dev/null || { echo "FAILED: $what: check" >&2; failed=1; }
  echo "$what: ${#done[@]} of $((2 * each)) adds"
}

race "two workreg.exe" 10 wine wine
race "workreg.exe and workreg" 10 wine native
[[ -s $work/errors ]] && sed 's/^/  /' "$work/errors" | head -20
exit "$failed"
