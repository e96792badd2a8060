#!/usr/bin/env bash
# Installs what is missing, builds, and starts VestrelWin in its working folder, where vestrel.cfg, the
# layouts, temp.tmp and the logs live: run/ of the repository, or the folder VESTREL_RUN_DIR names (a
# second copy beside the first, such as a network client).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
folder=$(realpath -m "${VESTREL_RUN_DIR:-$repo/run}")
cd "$repo"
scripts/install-deps.sh

# The build's progress on one line; its whole output is kept in the log, and shown where it failed.
log=build/build.log
mkdir -p build
progress() {
  local line
  while IFS= read -r line; do
    [[ $line =~ ^\[([0-9]+/[0-9]+)\] ]] && [ -t 1 ] && printf '\rBuilding VestrelWin: %s' "${BASH_REMATCH[1]}"
  done
  [ -t 1 ] && printf '\r\033[K'
  return 0
}
if ! scripts/build.sh build -DVESTREL_TESTS=OFF -DVESTREL_BENCH=OFF 2>&1 | tee "$log" | progress; then
  echo "The build failed (its whole output: $log):" >&2
  grep -E -A3 'error|FAILED|CMake Error' "$log" | head -n 40 >&2 || tail -n 20 "$log" >&2
  exit 1
fi

mkdir -p "$folder"
cp -rn data/. "$folder"/ 2>/dev/null || true
# The help page is the program's, not the user's: the one of this version replaces an older one.
cp -f data/Vestrel_n.htm "$folder"/
# Qt keeps its runtime files in a private folder that a desktop session names; a plain terminal or a
# remote login names none, and Qt would say so at every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/vestrel-runtime-$(id -u)
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  if [ -O "$XDG_RUNTIME_DIR" ]; then chmod 700 "$XDG_RUNTIME_DIR"; else XDG_RUNTIME_DIR=$(mktemp -d); fi
  export XDG_RUNTIME_DIR
fi
cd "$folder"
exec "$repo/build/VestrelWin" "$@"
