"""twio plays WAV files written here with python3's wave module through the VLC audio input and
records its two Mono outputs through host blocks: a stereo file of two tones at half scale keeps
each tone on its own channel (frequency by zero crossings within 1 %, peaks 0.5 within 5 %), with
host blocks of 512, 4096 and 10000 frames; a mono file feeds both outputs; a pause holds the state
and the position until a second pause resumes."""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100


def write_wave(path, tones, seconds):
    with wave.open(path, 'wb') as w:
        w.setnchannels(len(tones))
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for n in range(int(seconds * RATE)):
            for f in tones:
                frames += struct.pack('<h', round(0.5 * 32767 * math.sin(2 * math.pi * f * n / RATE)))
        w.writeframes(bytes(frames))


def read_float_wave(path):
    data = open(path, 'rb').read()
    assert data[:4] == b'RIFF' and data[8:12] == b'WAVE', data[:12]
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack('<I', data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if kind == b'fmt ':
            fmt = struct.unpack('<HHIIHH', body[:16])
        elif kind == b'data':
            samples = body
        at += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    assert (tag, rate, bits) == (3, RATE, 32), fmt
    values = struct.unpack(f'<{len(samples) // 4}f', samples)
    return [values[c::channels] for c in range(channels)]


def sounding(channel):
    """The last two seconds but a tenth: past the start, where the two sides of the intake ring
    settle half a ring apart."""
    return channel[len(channel) - 2 * RATE:len(channel) - RATE // 10]


def frequency(samples):
    crossings = [k for k in range(1, len(samples)) if (samples[k - 1] < 0) != (samples[k] < 0)]
    assert len(crossings) > 20, len(crossings)
    return (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / RATE)


def record(twio, media, out, block, seconds=None):
    buffer = f'set 4 {seconds}\n' if seconds else ''
    script = f'''new 603
set 0 "  {media}  "
{buffer}trigger 1
wait 2 1 10000
audio 5 {out} {block}
print 2
trigger 3
print 2
print 3
'''
    run = subprocess.run([twio, '-'], input=script.encode(), capture_output=True, timeout=120)
    lines = run.stdout.decode().splitlines()
    assert run.returncode == 0, (run.returncode, lines, run.stderr.decode()[-2000:])
    # Playing while recorded; stopped after, with the position at 100.
    assert lines.count('2 = 1') >= 1 and lines[-2:] == ['2 = 0', '3 = 100'], lines
    return read_float_wave(out)


def pause_twice(twio, media):
    script = f'''new 603
set 0 "{media}"
trigger 1
wait 2 1 10000
run 300
trigger 2
run 600
print 2
print 3
run 600
print 2
print 3
trigger 2
wait 2 1 5000
'''
    run = subprocess.run([twio, '-'], input=script.encode(), capture_output=True, timeout=120)
    lines = [l for l in run.stdout.decode().splitlines() if not l.startswith('fire 3')]
    assert run.returncode == 0, (run.returncode, lines)
    printed = [l for l in lines if not l.startswith('fire')]
    assert printed[0] == printed[2] == '2 = 2' and printed[1] == printed[3] != '3 = 0', printed
    print('pause:', printed)


def check_tone(channel, hz, label):
    stretch = sounding(channel)
    assert min(abs(v) for v in stretch[:RATE // 100]) < 0.05 < max(abs(v) for v in stretch[:RATE // 100]), label
    f = frequency(stretch)
    peak = max(abs(v) for v in stretch)
    print(f'{label}: {f:.2f} Hz, peak {peak:.4f}')
    assert abs(f - hz) <= 0.01 * hz, (label, f, hz)
    assert abs(peak - 0.5) <= 0.025, (label, peak)


twio = sys.argv[1]
with tempfile.TemporaryDirectory() as folder:
    stereo = os.path.join(folder, 'two tones.wav')
    write_wave(stereo, [440.0, 660.0], 10)
    # The two sides of the ring keep half a ring apart within a quarter ring: blocks of 10000
    # frames swing the distance by more than that in a ring of one second, so they get two.
    for block, seconds in ((512, None), (4096, None), (10000, 2)):
        left, right = record(twio, stereo, os.path.join(folder, f'out{block}.wav'), block, seconds)
        check_tone(left, 440.0, f'left, blocks of {block}')
        check_tone(right, 660.0, f'right, blocks of {block}')
    mono = os.path.join(folder, 'mono.wav')
    write_wave(mono, [550.0], 10)
    left, right = record(twio, mono, os.path.join(folder, 'outmono.wav'), 512)
    check_tone(left, 550.0, 'mono, left')
    check_tone(right, 550.0, 'mono, right')
    assert left == right
    pause_twice(twio, mono)
print('ok')
