#!/bin/sh
# The tests' wine prefix (WINEPREFIX), served by one server for the whole run:
#   wine_prefix.sh start WINE WINESERVER   starts the server, then makes the prefix
#   wine_prefix.sh end WINE WINESERVER     ends the server and every process of the prefix
#
# Left alone, each wine process starts the prefix's server when none runs, and the server ends
# a few seconds after its last process: on a loaded machine a program started just as it was
# ending, and wine failed with "recvmsg: Connection reset by peer". The server, and the services
# that making the prefix starts, stay in the background with the streams they were given, which
# ctest reads to their end: they write to a log of their own instead. A server that an
# interrupted run left behind is ended first: it would refuse a second one.
set -e
wine=$2
wineserver=$3
case $1 in
start)
  log=$WINEPREFIX.log
  mkdir -p "$WINEPREFIX"
  "$wineserver" --kill 2>/dev/null && "$wineserver" --wait
  if ! { "$wineserver" --persistent && "$wine" wineboot --init; } </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  ;;
end)
  "$wineserver" --kill
  "$wineserver" --wait
  ;;
*)
  echo "usage: $0 start|end WINE WINESERVER" >&2
  exit 2
  ;;
esac
