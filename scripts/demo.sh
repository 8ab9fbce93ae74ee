#!/usr/bin/env bash
# The main job: builds the library and tools, exports a demo plug-in and drives it through the
# test host.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh
build=${TW_BUILD_DIR:-build}
echo "demo: configuring and building in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
mkdir -p "$build/demo"
out="$(cd "$build" && pwd)/demo"

echo "demo: exporting the demo module schematic as a VST 2 plug-in"
"$build/tools/twmkplugin/twmkplugin" "$out/TarnwickDemo.so"
echo "demo: driving $out/TarnwickDemo.so through the test host (scripts/demo.twh)"
"$build/tools/twhost/twhost" "$top/scripts/demo.twh" --var PLUGIN="$out/TarnwickDemo.so" --var OUT="$out"
echo "demo: audio written to $out/demo.wav, the bank chunk to $out/demo-bank.bin"
echo "demo: the plug-in's schematic as twschem reads it back, in $out/TarnwickDemo.txt"
"$build/tools/twschem/twschem" dump "$out/TarnwickDemo.so" > "$out/TarnwickDemo.txt"
head -n 12 "$out/TarnwickDemo.txt"
