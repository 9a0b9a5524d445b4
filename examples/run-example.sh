#!/bin/sh
# Runs one example problem: copies examples/NAME/ into out/NAME/ (so that a
# pass never writes into examples/), runs the host on out/NAME/NAME and lists
# the files of the problem afterwards.
#   examples/run-example.sh plate      (BUILD=build-xyz to use another build)
set -eu
if [ $# -ne 1 ]; then
  echo "usage: examples/run-example.sh NAME   (NAME: plate, block, ...)" >&2
  exit 2
fi
name=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
case "$name" in
  */* | .* | "") echo "run-example: '$name' is not an example name" >&2; exit 2 ;;
esac
if [ ! -d "$root/examples/$name" ]; then
  echo "run-example: no example examples/$name" >&2
  exit 2
fi
rm -rf "$root/out/$name"
mkdir -p "$root/out/$name"
cp "$root/examples/$name/"* "$root/out/$name/"
cd "$root"
status=0
"$root/$build/bin/tava-host" 0 "out/$name/$upper" || status=$?
echo "run-example: tava-host exited with status $status; the problem's files now:"
ls -l "out/$name"
exit "$status"
