#!/bin/sh
# Fetches and unpacks Debian source packages into a folder of the build, with apt's own tools,
# from the mirrors the machine already uses for binary packages, and without changing the
# machine's package sources: apt works in a private state (lists, cache, sources) under the
# folder. Usage: debian-source.sh FOLDER PACKAGE...
set -eu
folder=$1
shift
apt_dir=$folder/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"

# The machine's binary sources, each turned into the same source's sources.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
done >"$apt_dir/sources.list"
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  sed 's/^Types:.*/Types: deb-src/' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
done

# root hands downloads to the user _apt, who may not write into the build; they run as root.
set -- "$@"
apt_options="-o Dir::Etc::SourceList=$apt_dir/sources.list
  -o Dir::Etc::SourceParts=$apt_dir/sources.list.d -o Dir::State::Lists=$apt_dir/lists
  -o Dir::Cache=$apt_dir/cache -o APT::Sandbox::User=root -qq"
# shellcheck disable=SC2086
apt-get $apt_options update
cd "$folder"
# shellcheck disable=SC2086
apt-get $apt_options source "$@"
