#!/bin/sh
# Runs one example problem: copies examples/NAME/ into out/NAME/ (so that a
# pass never writes into examples/), runs the host on out/NAME/NAME and lists
# the files that the pass wrote, each with what it holds.
#   examples/run-example.sh plate      (PLATE works too; BUILD=build-xyz to use another build)
set -eu
if [ $# -ne 1 ]; then
  echo "usage: examples/run-example.sh NAME   (NAME: plate, block, ...)" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
case "$1" in
  */* | .* | "") echo "run-example: '$1' is not an example name" >&2; exit 2 ;;
esac
name=$(printf '%s' "$1" | tr '[:upper:]' '[:lower:]')
upper=$(printf '%s' "$1" | tr '[:lower:]' '[:upper:]')
if [ ! -d "$root/examples/$name" ]; then
  echo "run-example: no example examples/$name; there are: $(ls "$root/examples" | grep -v '\.' | tr '\n' ' ')" >&2
  exit 2
fi
if [ ! -x "$root/$build/bin/tava-host" ]; then
  echo "run-example: $build/bin/tava-host is not built; build it with: cmake -S . -B $build -G Ninja && cmake --build $build" >&2
  exit 2
fi
rm -rf "$root/out/$name"
mkdir -p "$root/out/$name"
cp "$root/examples/$name/"* "$root/out/$name/"
cd "$root"
status=0
"$root/$build/bin/tava-host" 0 "out/$name/$upper" || status=$?

# What each file that a pass may write holds.
describe() {
  case "$1" in
    *.OUT) echo "the report: the echo of the input and what the pass found" ;;
    *.IDA) echo "equation numbers of the degrees of freedom of every node (solver)" ;;
    *.ITP) echo "equation numbers with the restrained degrees of freedom (solver side file)" ;;
    *.LDT) echo "load header: equations, load vectors and loaded faces counted (solver)" ;;
    *.LDS) echo "load vectors, one record per load case or time curve (solver)" ;;
    *.IRF) echo "loads on restrained degrees of freedom, for the reactions (solver)" ;;
    *.FRC) echo "fixed-end forces of the loaded line elements (stress stage)" ;;
    *.NTP) echo "nodal temperatures per time curve (solver)" ;;
    *.L3) echo "harmonic load vectors of an axisymmetric model (solver)" ;;
    *.GP1) echo "node graph of the coupled and constrained nodes (solver side file)" ;;
    *.FCN | *.LST | *.PSD | *.CTR) echo "p-element faces, modes and orders (p-version solver)" ;;
    *.DYN) echo "dynamic-response store, made empty when it was missing" ;;
    *.LOG) echo "run log of the stop: the messages and a run summary" ;;
    *) echo "written by the pass" ;;
  esac
}

echo
echo "run-example: tava-host exited with status $status; the pass wrote into out/$name/:"
for f in "out/$name/"*; do
  base=$(basename "$f")
  if [ ! -e "examples/$name/$base" ]; then
    printf '  %-14s %s\n' "$base" "$(describe "$base")"
  fi
done
echo "  ($upper.MAS, the run options, also takes the pass's elapsed time and equation count)"
exit "$status"
