#!/usr/bin/env bash
# The bash completion asked as bash asks it: the words of a command line, the one being completed
# last, and what it offers. Usage: completion_test.sh COMPLETION-FILE
set -u
source "$1" || exit 1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" && touch works.dat wine.csv && mkdir folder

failures=0
# expect "OFFERED WORDS" WORD... : the words of the line, the last one being completed.
expect() {
  local wanted=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  _workreg
  local offered
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $offered != "$wanted" ]]; then
    echo "FAILED: $* -> '$offered', wanted '$wanted'"
    ((failures++))
  fi
}

expect "add check delete export import list set total" workreg ""
expect "delete" workreg de
expect "total" workreg --help t
expect "folder wine.csv works.dat" workreg list ""
expect "wine.csv works.dat" workreg check w
expect "folder wine.csv works.dat" workreg list works.dat ""
expect "--format= --help --reverse --sort= --version --where=" workreg list works.dat --
expect "--by= --format= --help --version --where=" workreg total --
expect "--backup --excel --format= --help --output= --suffix= --version --where=" workreg export --
expect "--append --backup --charset= --excel --help --ignore-unknown --separator= --sheet= --suffix= --version --wait=" workreg import --
expect "--backup --help --suffix= --version --wait=" workreg delete --
expect "--backup --help --suffix= --version --wait= -S -b" workreg add -
expect "never nil none numbered" workreg add --backup = n
expect "existing" workreg set --backup = e
expect "folder wine.csv works.dat" workreg delete --backup ""
expect "" workreg delete -S .bak works.dat ""
expect "sum!= sum< sum<= sum= sum> sum>=" workreg list --where s
expect "customer material person sum work" workreg list --sort ""
expect "material" workreg list --sort = m
expect "customer material person sum work" workreg total --by = ""
expect "work=" workreg list --where wo
expect "json lines table tsv" workreg total --format ""
expect "table tsv" workreg list works.dat --format = t
expect "csv ods xlsx" workreg export --format ""
expect "xlsx" workreg export works.dat --format = x
expect "wine.csv works.dat" workreg import --sheet Работы w
expect "" workreg set --wait ""
expect "cp1251 cp866 utf-16 utf-16be utf-16le utf-8" workreg import --charset ""
expect "--help --version" workreg check --
expect "--help --version" workreg "no such" --
expect "" workreg list --w=x --zzz
expect "wine.csv works.dat" workreg export -o w
expect "folder wine.csv works.dat" workreg list --sort sum ""
expect "customer= material= person= sum= work=" workreg set works.dat 3 ""
expect "person=" workreg set works.dat 3 sum=1 p
expect "" workreg add works.dat ""
expect "" workreg delete works.dat ""
expect "wine.csv works.dat" workreg import w
expect "wine.csv works.dat" workreg import wine.csv w
expect "wine.csv works.dat" workreg import --backup = t --append w
expect "" workreg export works.dat ""

if ((failures)); then
  echo "$failures completions wrong"
  exit 1
fi
echo "all completions as expected"
