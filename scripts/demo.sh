#!/usr/bin/env bash
# The main job: builds the library and tools, exports a demo plug-in and drives it through the
# test host.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/setup.sh
build=${TW_BUILD_DIR:-build}
# Only what the demo runs, and twedit for the README's first plug-in: the template library and the
# tools (the tests, benchmarks and fuzz targets are scripts/test.sh's).
targets=(tarnwick_vst2 twmkplugin twhost twschem twedit)
jobs=${TW_BUILD_JOBS:-$(nproc)}
source scripts/build-flags.sh
echo "demo: configuring in $build"
cmake -S . -B "$build" -G Ninja "${plain_args[@]}" >/dev/null
echo "demo: building ${targets[*]} with $jobs jobs (a few minutes on a cold build; ninja counts the steps)"
cmake --build "$build" -j "$jobs" --target "${targets[@]}"
mkdir -p "$build/demo"
out="$(cd "$build" && pwd)/demo"

echo "demo: exporting the demo module schematic as a VST 2 plug-in"
"$build/tools/twmkplugin/twmkplugin" "$out/TarnwickDemo.so" --name "Tarnwick Demo" --id TwDm
# The effect's input: one second of a chord fading in and out (220, 277.18 and 329.63 Hz on the
# left, an octave up on the right), 32-bit float at 44.1 kHz.
python3 - "$out/demo-in.wav" <<'PY'
import math, struct, sys
rate, frames = 44100, 44100
data = bytearray()
for n in range(frames):
    t = n / rate
    fade = math.sin(math.pi * n / frames)
    left = sum(math.sin(2 * math.pi * f * t) for f in (220.0, 277.18, 329.63)) * 0.15 * fade
    right = sum(math.sin(4 * math.pi * f * t) for f in (220.0, 277.18, 329.63)) * 0.15 * fade
    data += struct.pack('<ff', left, right)
fmt = struct.pack('<HHIIHH', 3, 2, rate, rate * 8, 8, 32)
with open(sys.argv[1], 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 4 + 8 + len(fmt) + 8 + len(data)) + b'WAVE')
    f.write(b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data)
PY
echo "demo: driving $out/TarnwickDemo.so through the test host (scripts/demo.twh) with $out/demo-in.wav"
"$build/tools/twhost/twhost" "$top/scripts/demo.twh" --var PLUGIN="$out/TarnwickDemo.so" --var OUT="$out" \
  --var IN="$out/demo-in.wav"
echo "demo: the effect's output written to $out/demo.wav, the bank chunk to $out/demo-bank.bin"
echo "demo: the plug-in's schematic as twschem reads it back, in $out/TarnwickDemo.txt"
"$build/tools/twschem/twschem" dump "$out/TarnwickDemo.so" > "$out/TarnwickDemo.txt"
head -n 12 "$out/TarnwickDemo.txt"
echo "demo: the plug-in's schematic drawn by twschem, in $out/TarnwickDemo-8.png and -16.png"
for scale in 8 16; do
  "$build/tools/twschem/twschem" render "$out/TarnwickDemo.so" "$out/TarnwickDemo-$scale.png" --scale "$scale"
done

echo "demo: exporting the DSP code in scripts/demo.dsp as a VST 2 plug-in"
"$build/tools/twmkplugin/twmkplugin" "$out/TarnwickDsp.so" --dsp "$top/scripts/demo.dsp" --name "Tarnwick DSP" --id TwDs
cat > "$out/dsp.twh" <<TWH
open $out/TarnwickDsp.so
samplerate 44100
blocksize 256
resume
process 132300 --out $out/dsp.wav
close
TWH
"$build/tools/twhost/twhost" "$out/dsp.twh" >/dev/null
python3 - "$out/dsp.wav" <<'PY'
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
pos, count, samples = 12, 1, b''
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack_from('<I', data, pos + 4)[0]
    if tag == b'fmt ':
        count = struct.unpack_from('<H', data, pos + 10)[0]
    elif tag == b'data':
        samples = data[pos + 8:pos + 8 + size]
    pos += 8 + size + (size & 1)
values = struct.unpack('<%df' % (len(samples) // 4), samples)
for c in range(count):
    chan = values[c::count]
    peak = max(abs(v) for v in chan)
    rms = math.sqrt(sum(v * v for v in chan) / len(chan))
    print('demo: %s channel %d: %d frames, peak %.4f, RMS %.4f' % (sys.argv[1], c + 1, len(chan), peak, rms))
PY

echo "demo: exporting the poly instrument (--demo poly) and playing a chord through it"
"$build/tools/twmkplugin/twmkplugin" "$out/TarnwickPoly.so" --demo poly --name "Tarnwick Poly" --id TwPo
cat > "$out/poly.twh" <<TWH
open $out/TarnwickPoly.so
samplerate 44100
resume
midi 0 144 60 100
midi 0 144 64 100
midi 0 144 67 100
process 44100 --out $out/poly-chord.wav
midi 0 128 60 0
midi 0 128 64 0
midi 0 128 67 0
process 11025 --out $out/poly-release.wav
close
TWH
"$build/tools/twhost/twhost" "$out/poly.twh" >/dev/null
echo "demo: the chord (C4, E4, G4) in $out/poly-chord.wav, its release in $out/poly-release.wav"
echo "demo: exporting the oscillator demo (--demo osc): a sine on Out L, a low-passed sawtooth on Out R"
"$build/tools/twmkplugin/twmkplugin" "$out/TarnwickOsc.so" --demo osc --name "Tarnwick Osc" --id TwOs
cat > "$out/osc.twh" <<TWH
open $out/TarnwickOsc.so
samplerate 44100
resume
process 44100 --out $out/osc.wav
close
TWH
"$build/tools/twhost/twhost" "$out/osc.twh" >/dev/null
echo "demo: one second of the oscillator demo (440 Hz on both channels) in $out/osc.wav"
echo "demo: exporting the demo module with a front panel (--demo panel) and opening its editor"
"$build/tools/twmkplugin/twmkplugin" "$out/TarnwickPanel.so" --demo panel --name "Tarnwick Panel" --id TwPn
if command -v Xvfb >/dev/null; then
  # A private X server: twhost passes its own window to the editor and reads the pixels back.
  exec {displayfd}<> <(:)
  # -noreset: the server goes on between the clients run one after another.
  Xvfb -displayfd "$displayfd" -nolisten tcp -noreset -screen 0 640x480x24 2>/dev/null &
  xvfb_pid=$!
  read -r -t 10 display_number <&"$displayfd" || display_number=""
  if [ -n "$display_number" ]; then
    # The panel's "Bypass" switch sits at pixels 32..127 across, 64..111 down.
    cat > "$out/panel.twh" <<TWH
open $out/TarnwickPanel.so
editor rect
editor open
editor snapshot $out/panel.png
editor mouse down 80 88
editor mouse up 80 88
editor snapshot $out/panel-on.png
editor close
close
TWH
    DISPLAY=":$display_number" "$build/tools/twhost/twhost" "$out/panel.twh"
    echo "demo: the editor as the X server shows it, in $out/panel.png; after a click on its switch, in $out/panel-on.png"
    echo "demo: exporting the views demo (--demo views) and snapshotting its panel"
    "$build/tools/twmkplugin/twmkplugin" "$out/TarnwickViews.so" --demo views --name "Tarnwick Views" --id TwVw
    cat > "$out/views.twh" <<TWH
open $out/TarnwickViews.so
editor open
editor snapshot $out/views.png
editor close
close
TWH
    DISPLAY=":$display_number" "$build/tools/twhost/twhost" "$out/views.twh"
    echo "demo: the views demo's panel in its background colour, in $out/views.png"
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
else
  echo "demo: Xvfb is missing; the editor step is skipped"
fi
