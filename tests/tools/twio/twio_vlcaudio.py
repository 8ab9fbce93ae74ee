"""twio plays WAV files written here with python3's wave module through the VLC audio input and
records its two Mono outputs through host blocks: a stereo file of two tones at half scale keeps
each tone on its own channel (frequency by zero crossings within 1 %, peaks 0.5 within 5 %), with
host blocks of 512, 4096 and 10000 frames; a mono file feeds both outputs; a pause holds the state
and the position until a second pause resumes. A stereo sweep made by sox, as WAV and as MP3 (made by
lame), recorded through host blocks of 64 to 10000 frames, comes out sample for sample in order from
the file's first frame to its last: no frame skipped or repeated; once it has played out, state and
position say so; libVLC's own audio output is never opened (it would ask for a sound server)."""
import concurrent.futures
import math
import os
import struct
import subprocess
import sys
import tempfile
import time
import wave

RATE = 44100


def say(line):
    """One whole line on standard output (the recordings run side by side)."""
    sys.stdout.write(line + '\n')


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
    """The last two seconds but a tenth: well past the start, where the output may still be silent."""
    return channel[len(channel) - 2 * RATE:len(channel) - RATE // 10]


def frequency(samples):
    crossings = [k for k in range(1, len(samples)) if (samples[k - 1] < 0) != (samples[k] < 0)]
    assert len(crossings) > 20, len(crossings)
    return (len(crossings) - 1) / 2 / ((crossings[-1] - crossings[0]) / RATE)


def read_pcm_wave(path):
    with wave.open(path, 'rb') as w:
        channels, frames = w.getnchannels(), w.getnframes()
        values = struct.unpack(f'<{frames * channels}h', w.readframes(frames))
    return [[v / 32767.0 for v in values[c::channels]] for c in range(channels)]


def check_sweep(twio, folder, name, block):
    """Every recorded frame is the file's frame at one fixed distance, from the file's first frame to
    its last: the first sounding frame fixes the distance, and each block after must hold the next
    frames of the file; what the output holds after the file's end is silence. The reference of an
    MP3 is its decoding by sox, which leaves out the file's last MPEG frame (1152 frames, the
    encoder's padding at the sweep's end): the recording may have sound there, and only there. Once
    the media has played out, the state reads stopped and the position the end, both fired."""
    media = os.path.join(folder, name)
    source = read_pcm_wave(os.path.join(folder, 'sweep.wav' if name.endswith('.wav') else 'sweep-mp3.wav'))
    beyond = 0 if name.endswith('.wav') else 1152
    recorded = os.path.join(folder, f'sweep_out{block}{name}.wav')
    script = (f'new 603\nset 0 "{media}"\ntrigger 1\nwait 2 1 10000\naudio 7 {recorded} {block}\nprint 2\nprint 3\n')
    run = subprocess.run([twio, '-'], input=script.encode(), capture_output=True, timeout=120)
    assert run.returncode == 0, (run.returncode, run.stderr.decode()[-2000:])
    assert b'audio output' not in run.stderr, run.stderr.decode()[-2000:]
    lines = run.stdout.decode().splitlines()
    assert lines[-2:] == ['2 = 0', '3 = 100'] and 'fire 2 0' in lines and 'fire 3 100' in lines, (name, block, lines[-6:])
    out = read_float_wave(recorded)
    start = next(t for t, v in enumerate(out[0]) if abs(v) > 1e-3)
    offset = start - next(t for t, v in enumerate(source[0]) if abs(v) > 1e-3)
    assert offset >= 0, offset
    matched = 0
    for t in range(offset, min(len(out[0]), offset + len(source[0]))):
        if any(abs(out[c][t] - source[c][t - offset]) > 1e-4 for c in (0, 1)):
            break
        matched += 1
    assert matched == len(source[0]), (name, block, matched, len(source[0]), offset, (offset + matched) // block)
    end = offset + matched + beyond
    assert all(abs(v) < 1e-4 for c in (0, 1) for v in out[c][end:]), (name, block, matched)
    say(f'sweep {name}, blocks of {block}: all {matched} frames in order from frame {offset}')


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
    """A pause once playback has moved holds the state at paused and the position where it was; a
    second pause plays on. twio is driven line by line, so that the pause waits for the position to
    move (libVLC reports it late on a loaded machine) with a real-time deadline."""
    run = subprocess.Popen([twio, '-'], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(line, answer=None):
        run.stdin.write(line + '\n')
        run.stdin.flush()
        while answer is not None:
            printed = run.stdout.readline()
            assert printed, ('twio ended at', line)
            if printed.startswith(answer):
                return printed.strip()

    try:
        for line in ('new 603', f'set 0 "{media}"', 'trigger 1'):
            send(line)
        send('wait 2 1 10000')
        deadline = time.monotonic() + 30
        while send('print 3', '3 = ') == '3 = 0':
            assert time.monotonic() < deadline, 'the position never moved'
            send('run 50')
        send('trigger 2')
        printed = []
        for _ in range(2):
            send('run 600')
            printed += [send('print 2', '2 = '), send('print 3', '3 = ')]
        send('trigger 2')
        send('wait 2 1 5000')
        run.stdin.close()
        assert run.wait(timeout=60) == 0
    finally:
        run.kill()
    assert printed[0] == printed[2] == '2 = 2' and printed[1] == printed[3] != '3 = 0', printed
    print('pause:', printed)


def check_tone(channel, hz, label):
    stretch = sounding(channel)
    assert min(abs(v) for v in stretch[:RATE // 100]) < 0.05 < max(abs(v) for v in stretch[:RATE // 100]), label
    f = frequency(stretch)
    peak = max(abs(v) for v in stretch)
    say(f'{label}: {f:.2f} Hz, peak {peak:.4f}')
    assert abs(f - hz) <= 0.01 * hz, (label, f, hz)
    assert abs(peak - 0.5) <= 0.025, (label, peak)


def check_stereo(twio, folder, block, seconds):
    stereo = os.path.join(folder, 'two tones.wav')
    left, right = record(twio, stereo, os.path.join(folder, f'out{block}.wav'), block, seconds)
    check_tone(left, 440.0, f'left, blocks of {block}')
    check_tone(right, 660.0, f'right, blocks of {block}')


def check_mono(twio, folder):
    left, right = record(twio, os.path.join(folder, 'mono.wav'), os.path.join(folder, 'outmono.wav'), 512)
    check_tone(left, 550.0, 'mono, left')
    check_tone(right, 550.0, 'mono, right')
    assert left == right


twio = sys.argv[1]
with tempfile.TemporaryDirectory() as folder:
    write_wave(os.path.join(folder, 'two tones.wav'), [440.0, 660.0], 10)
    write_wave(os.path.join(folder, 'mono.wav'), [550.0], 10)
    subprocess.run(['sox', '-n', '-r', str(RATE), '-c', '2', '-b', '16', os.path.join(folder, 'sweep.wav'), 'synth', '4',
                    'sine', '200-8000', 'sine', '300-9000', 'vol', '0.5'], check=True, timeout=60)
    # The sweep as an MP3 without a tag, and sox's decoding of it.
    subprocess.run(['lame', '--quiet', '-t', '-b', '192', os.path.join(folder, 'sweep.wav'), os.path.join(folder, 'sweep.mp3')],
                   check=True, timeout=60)
    subprocess.run(['sox', os.path.join(folder, 'sweep.mp3'), '-b', '16', os.path.join(folder, 'sweep-mp3.wav')], check=True,
                   timeout=60)
    # Each recording plays its file in real time and takes little processor time, so they run side
    # by side, each twio on its own. Blocks of 10000 frames with a buffer of two seconds as well.
    runs = [(check_stereo, (twio, folder, block, seconds)) for block, seconds in ((512, None), (4096, None), (10000, 2))]
    runs += [(check_mono, (twio, folder))] + [(check_sweep, (twio, folder, 'sweep.wav', block)) for block in (64, 512, 4096, 10000)]
    runs += [(check_sweep, (twio, folder, 'sweep.mp3', block)) for block in (512, 10000)]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for done in [pool.submit(check, *args) for check, args in runs]:
            done.result()
    pause_twice(twio, os.path.join(folder, 'mono.wav'))
print('ok')
