#!/usr/bin/env python3
"""twplay checked from outside: the device list, a tone through an ALSA file device (the raw file
is read here), and, when jackd is installed, a tone through a private JACK server recorded with
jack_rec. Each tone must be 441 Hz (zero crossings) at half of full scale."""
import os
import shutil
import struct
import subprocess
import sys
import time
import wave

TWPLAY, WORK = sys.argv[1], sys.argv[2]


def fail(message):
    print('FAIL: ' + message)
    sys.exit(1)


def frequency(samples, rate):
    # Upward zero crossings placed between samples by linear interpolation; the median period
    # stays right when a block was dropped under load.
    ups = [i - 1 + (-samples[i - 1]) / (samples[i] - samples[i - 1])
           for i in range(1, len(samples)) if samples[i - 1] < 0 <= samples[i]]
    if len(ups) < 3:
        return 0.0
    periods = sorted(b - a for a, b in zip(ups, ups[1:]))
    return rate / periods[len(periods) // 2]


def check_tone(samples, rate, peak, what):
    # The first block may start anywhere in the tone's life: measure the steady part.
    body = samples[len(samples) // 10:]
    f = frequency(body, rate)
    top = max(abs(s) for s in body)
    print('%s: %d samples, %.2f Hz, peak %d' % (what, len(body), f, top))
    if abs(f - 441.0) > 1.0:
        fail('%s: tone at %.2f Hz' % (what, f))
    if abs(top - peak) > peak * 0.02:
        fail('%s: peak %d, expected about %d' % (what, top, peak))


def run(args, env, timeout=30):
    return subprocess.run([TWPLAY] + args, env=env, capture_output=True, text=True, timeout=timeout)


shutil.rmtree(WORK, ignore_errors=True)
home = os.path.join(WORK, 'home')
os.makedirs(home)
raw_out = os.path.join(home, 'twout.raw')
# Capture reads a constant of 0.25 on the left and -0.125 on the right for three seconds.
raw_in = os.path.join(home, 'twin.raw')
IN_LEFT, IN_RIGHT = 8192, -4096
with open(raw_in, 'wb') as f:
    f.write(struct.pack('<2h', IN_LEFT, IN_RIGHT) * (3 * 44100))
with open(os.path.join(home, '.asoundrc'), 'w') as rc:
    rc.write('pcm.twout { type file; slave.pcm "null"; file "%s"; format "raw" }\n' % raw_out)
    rc.write('pcm.twin { type file; slave.pcm "null"; file "/dev/null"; infile "%s"; format "raw" }\n' % raw_in)
env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, '.config'),
           XDG_DATA_HOME=os.path.join(home, '.local'))
env.pop('DISPLAY', None)

listing = run(['--list'], env)
print(listing.stdout, end='')
lines = listing.stdout.splitlines()
if listing.returncode != 0 or 'asio 0: JACK' not in lines:
    fail('--list: %r' % listing.stdout)
if not any(l.startswith('ds-out ') and l.endswith(': twout') for l in lines):
    fail('--list names no ds-out twout')
if not any(l.startswith('ds-in ') and l.endswith(': twin') for l in lines):
    fail('--list names no ds-in twin')

played = run(['--ds-out', 'twout', '--seconds', '1'], env)
print(played.stdout, end='')
if played.returncode != 0:
    fail('ds-out run: %s' % played.stderr)
if 'device: twout' not in played.stdout or 'rate: 44100' not in played.stdout or 'buffer: 256' not in played.stdout:
    fail('ds-out report: %r' % played.stdout)
data = open(raw_out, 'rb').read()
frames = len(data) // 4
left = struct.unpack('<%dh' % (2 * frames), data[:4 * frames])[0::2]
check_tone(left, 44100, 16383, 'ALSA twout')

# With capture the input's channels are added to the tone: the tone sits on their constants.
duplex = run(['--ds-out', 'twout', '--ds-in', 'twin', '--seconds', '1'], env)
print(duplex.stdout, end='')
if duplex.returncode != 0 or 'input: twin' not in duplex.stdout:
    fail('ds-in run: %r %s' % (duplex.stdout, duplex.stderr))
data = open(raw_out, 'rb').read()
frames = len(data) // 4
both = struct.unpack('<%dh' % (2 * frames), data[:4 * frames])
for channel, level in ((0, IN_LEFT), (1, IN_RIGHT)):
    tone = [s - level for s in both[channel::2]]
    body = tone[len(tone) // 10:]
    # The tone's period is 100 samples, so each 1000-sample window of it averages to nothing; the
    # median window stays right when a loaded machine dropped a few capture blocks.
    means = sorted(sum(body[i:i + 1000]) / 1000.0 for i in range(0, len(body) - 999, 1000))
    if abs(means[len(means) // 2]) > 100:
        fail('ds-in channel %d: median %.1f away from the captured %d' % (channel, means[len(means) // 2], level))
    check_tone(tone, 44100, 16383, 'ALSA twin to twout, channel %d' % channel)

missing = run(['--ds-out', 'no-such-device'], env)
if missing.returncode != 1:
    fail('an unknown device must fail')

jackd = shutil.which('jackd')
if not jackd or not shutil.which('jack_rec') or not shutil.which('jack_wait'):
    print('SKIP: jackd, jack_wait or jack_rec missing (package jackd2): the JACK run is not checked')
    sys.exit(0)

name = 'twplay-%d' % os.getpid()
jenv = dict(env, JACK_DEFAULT_SERVER=name, JACK_NO_AUDIO_RESERVATION='1')
server = subprocess.Popen([jackd, '-n', name, '--no-realtime', '-d', 'dummy', '-r', '48000', '-p', '256'],
                          env=jenv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    if subprocess.run(['jack_wait', '-s', name, '-w', '-t', '10'], env=jenv, capture_output=True).returncode != 0:
        fail('jackd did not come up')
    player = subprocess.Popen([TWPLAY, '--asio', 'JACK', '--seconds', '3'], env=jenv,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # A sanitizer build on a loaded machine can take many seconds to start.
    deadline = time.time() + 60
    while time.time() < deadline:
        ports = subprocess.run(['jack_lsp', '-s', name], env=jenv, capture_output=True, text=True).stdout
        if 'tarnwick:out_1' in ports:
            break
        if player.poll() is not None:
            out, err = player.communicate()
            fail('the player ended (status %d) before its port appeared: %s%s' % (player.returncode, out, err))
        time.sleep(0.05)
    else:
        player.kill()
        fail('tarnwick:out_1 never appeared')
    time.sleep(0.3)
    wav = os.path.join(WORK, 'jack.wav')
    rec = subprocess.run(['jack_rec', '-f', wav, '-d', '1', 'tarnwick:out_1'], env=jenv, capture_output=True,
                         text=True, timeout=20)
    out, err = player.communicate(timeout=20)
    print(out, end='')
    if player.returncode != 0:
        fail('asio run: %s' % err)
    for expected in ('device: JACK', 'rate: 48000', 'buffer: 256'):
        if expected not in out:
            fail('asio report lacks %r' % expected)
    blocks = int(out.split('blocks: ')[1].split()[0])
    if blocks < 2 * 48000 // 256:
        fail('only %d blocks in 3 seconds' % blocks)
    if rec.returncode != 0 or not os.path.exists(wav):
        fail('jack_rec failed: %s' % rec.stderr)
    with wave.open(wav) as w:
        width, count, rate = w.getsampwidth(), w.getnframes(), w.getframerate()
        raw = w.readframes(count)
    if width == 2:
        samples = struct.unpack('<%dh' % count, raw)
        peak = 16383
    elif width == 4:
        samples = struct.unpack('<%di' % count, raw)
        peak = 0.5 * 2147483647
    else:
        samples = [int.from_bytes(raw[i:i + 3], 'little', signed=True) for i in range(0, len(raw), 3)]
        peak = 0.5 * 8388607
    samples = [s for s in samples]
    check_tone(samples, rate, peak, 'JACK out_1')
finally:
    server.terminate()
    server.wait(timeout=10)
print('OK')
