#!/usr/bin/env bash
# Runs one command-line check in a private home, with the built programs first on PATH.
# Checks use `expect_out`, `expect_fail` and friends from lib.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_DATA_DIRS=$work/usr/share XDG_CURRENT_DESKTOP=
mkdir -p "$HOME" "$XDG_DATA_DIRS"
export PATH=$TILEBLOOM_BIN:$PATH LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen
export WORK=$work
cd "$work"
source "$here/lib.sh"
source "$script"
echo "ok: $(basename "$script")"
