#!/usr/bin/env python3
"""End to end through the test host: the I/O families demo exported by twmkplugin, played once with
every library in place and once per family with a stand-in of that family's library first on
LD_LIBRARY_PATH (a stub that lacks the functions, or one the loader cannot open). Each hidden run
exits 0, writes the family's refusal line to the debug output, and renders the same audio as the
run with every library in place: the rest of the schematic runs. The run with every library writes
no refusal line.

Hiding libcurl also hides it from OpenCV (its HDF5 module needs libcurl), so that run may refuse
the OpenCV shim too.

usage: io_families_check.py TWMKPLUGIN TWHOST WORKDIR FAMILY=STUB...
(FAMILY: the name the refusal line gives; STUB: the stand-in, put under the family's file name)"""
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import wave

twmkplugin, twhost, work = sys.argv[1:4]
families = [arg.split('=', 1) for arg in sys.argv[4:]]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

failures = []
passed = []


def check(condition, what):
    print(('ok   ' if condition else 'FAIL ') + what)
    (passed if condition else failures).append(what)


# A stereo input of two sines at different frequencies and levels, 16-bit at 44.1 kHz.
source = os.path.join(work, 'in.wav')
with wave.open(source, 'wb') as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(44100)
    w.writeframes(b''.join(struct.pack('<hh', int(8000 * math.sin(i * 0.05)), int(6000 * math.sin(i * 0.031)))
                           for i in range(8820)))

plugin = os.path.join(work, 'families.so')
r = subprocess.run([twmkplugin, plugin, '--demo', 'iofamilies'], capture_output=True, text=True)
check(r.returncode == 0, 'export: %s' % r.stderr.strip())

REFUSAL = re.compile(r'Library (.+?) (cannot be opened|lacks the function \S+): ')


def run(name, hidden_dir):
    out = os.path.join(work, name + '.wav')
    script = os.path.join(work, name + '.twh')
    with open(script, 'w') as f:
        f.write('open %s\nsamplerate 44100\nblocksize 512\nresume\nprocess 8820 --in %s --out %s\nclose\n'
                % (plugin, source, out))
    env = dict(os.environ, TW_DEBUG_OUTPUT='1')
    if hidden_dir:
        env['LD_LIBRARY_PATH'] = hidden_dir + (':' + env['LD_LIBRARY_PATH'] if env.get('LD_LIBRARY_PATH') else '')
    r = subprocess.run([twhost, script], capture_output=True, text=True, env=env, timeout=120)
    return r.returncode, r.stderr, float_samples(out)


def float_samples(path):
    """The 32-bit float samples of the test host's output file (None when there is none)."""
    if not os.path.exists(path):
        return None
    with open(path, 'rb') as f:
        data = f.read()
    at = 12
    while at + 8 <= len(data):
        size = struct.unpack_from('<I', data, at + 4)[0]
        if data[at:at + 4] == b'data':
            return list(struct.unpack_from('<%df' % (size // 4), data, at + 8))
        at += 8 + size + (size & 1)
    return None


status, err, reference = run('all', None)
check(status == 0 and reference is not None, 'every library: exit %d, output written %s' % (status, err[-1500:]))
check(not REFUSAL.search(err), 'every library: no refusal line (%s)' % ','.join(m.group(1) for m in REFUSAL.finditer(err)))
# The effect's Init program passes the sound unchanged (a silent output would make every comparison
# pass): the output is the input's samples as floats, channels interleaved as in the input.
with wave.open(source, 'rb') as w:
    raw = w.readframes(w.getnframes())
expected = [v / 32768.0 for v in struct.unpack('<%dh' % (len(raw) // 2), raw)]
check(reference is not None and len(reference) == len(expected)
      and max(abs(a - b) for a, b in zip(reference, expected)) < 1e-4, 'every library: the effect passes the input')

for family, stub in families:
    folder = os.path.join(work, 'hide-' + os.path.basename(stub))
    os.makedirs(folder)
    os.symlink(stub, os.path.join(folder, os.path.basename(stub)))
    status, err, frames = run('hide-' + os.path.basename(stub), folder)
    name = family if family != 'opencv' else 'the OpenCV shim'
    refused = [m.group(1) for m in REFUSAL.finditer(err)]
    check(status == 0, '%s hidden: exit %d %s' % (name, status, err[-1500:]))
    check(name in refused, '%s hidden: refusal line (refused: %s)' % (name, refused))
    allowed = {name, 'the OpenCV shim'} if name.startswith('libcurl') else {name}
    check(set(refused) <= allowed, '%s hidden: no other family refused (%s)' % (name, refused))
    check(refused.count(name) == 1, '%s hidden: refused once' % name)
    check(frames is not None and frames == reference, '%s hidden: the audio equals the run with every library' % name)

print('io families: %d passed, %d failed' % (len(passed), len(failures)))
sys.exit(1 if failures else 0)
