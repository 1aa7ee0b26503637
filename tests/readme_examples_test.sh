#!/usr/bin/env bash
# The README's command-line examples, run in order in an empty folder as a newcomer would run
# them, each after the one before: every shell block that follows the marker line
# "<!-- examples: run in order -->" is one part of the script, and each command must succeed.
# Usage: readme_examples_test.sh README WORKREG
set -u
readme=$1
program=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/bin"
ln -s "$(realpath "$program")" "$folder/bin/workreg"

script=$(awk '/^<!-- examples: run in order -->$/ { marked = 1; next }
              marked && /^```sh$/ { inside = 1; marked = 0; next }
              inside && /^```$/ { inside = 0; next }
              inside { print }' "$readme")
if [[ -z $script ]]; then
  echo "FAILED: no marked examples in $readme"
  exit 1
fi
# Each command echoed before it runs, so that a failure names the example.
cd "$folder" && PATH=$folder/bin:$PATH LC_ALL=C.UTF-8 LANGUAGE= \
  bash -euo pipefail -x -c "$script" </dev/null
