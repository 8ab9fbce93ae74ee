#!/usr/bin/env bash
# The main job: builds the library and tools, exports a demo plug-in and drives it through the
# test host. Parts that are not built yet are reported and skipped.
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

if [ -x "$build/tools/twmkplugin/twmkplugin" ] && [ -x "$build/tools/twhost/twhost" ]; then
  echo "demo: exporting the demo module schematic as a VST 2 plug-in (schematic engine)"
  "$build/tools/twmkplugin/twmkplugin" "$out/TarnwickDemo.so"
  echo "demo: exporting the stand-in demo (parameters, programs, MIDI through) as a second plug-in"
  "$build/tools/twmkplugin/twmkplugin" "$out/TarnwickDemoStandIn.so" --stand-in --name "Tarnwick Demo Stand-in" --id TwDs
  for plugin in TarnwickDemo TarnwickDemoStandIn; do
    echo "demo: driving $out/$plugin.so through the test host (scripts/demo.twh)"
    mkdir -p "$out/$plugin"
    "$build/tools/twhost/twhost" "$top/scripts/demo.twh" --var PLUGIN="$out/$plugin.so" --var OUT="$out/$plugin"
    echo "demo: audio written to $out/$plugin/demo.wav, the bank chunk to $out/$plugin/demo-bank.bin"
  done
else
  echo "demo: the plug-in exporter and the test host are not built yet; the libraries built:"
  find "$build" -name 'libtw_*.a' -printf '  %f\n' | sort
fi
