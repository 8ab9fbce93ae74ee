#!/usr/bin/env python3
"""The exported plug-ins under a host that calls them in every odd way a real host may.

  hostile_host.py FAMILY TWMKPLUGIN TWHOST WORKDIR [--cycles N] [--full-cycles N] [--sanitized]
                  [--payload TWPAYLOAD TEMPLATE.so]

FAMILY is one of: cycles-DEMO (DEMO one of default, gain, poly, sample, panel), full-DEMO (DEMO
one of default, gain, poly, sample, osc, hosttime, panel, views, wavetable, ruby, library), blocks,
rates, states, threads, chunks, midi, hosts. Each exports the demos it needs with twmkplugin (the default
demo, a --dsp gain and the named demos; "library" is the panel demo with a shared library added
to its payload with twpayload) and drives them with twhost scripts. twhost itself fails a command when the plug-in writes
outside a buffer it was given, answers a non-finite sample or throws; a crash or a hang (each run
has a time limit) fails the case too. --sanitized: the build runs under a sanitizer, whose
allocator makes the heap, resident-memory and mapping figures meaningless; descriptors and threads
are still compared.

What a careful plug-in answers, case by case (and what is checked here):
- cycles: opening and closing N times in one process (N for the default demo and, in the plain
  build, the DSP demo; N/10 for the others) leaves no descriptor open and, in the plain build, no heap bytes and no
  resident memory behind: at most 64 KiB more heap in use and 8 MiB more resident memory, slack
  for the allocator's caches, not for a leak of a few bytes per cycle.
- full cycles: N times in one process: open, resume, a block with a note on and off, the editor
  opened in a real X window (a private Xvfb), a click and a drag in it, the editor closed,
  suspend, close. Afterwards the process holds the same descriptors and threads as before, at
  most 8 more memory mappings (the allocators' and the interpreter's own pools) and, in the plain
  build, at most 64 KiB more heap in use, each count taken after a second of rest (the Ruby
  demo's interpreter collects the closed schematics' garbage by then).
- blocks: a call of 0 frames returns without touching a buffer; 1, 2, 3, 63 and 4097 frames are
  rendered whole; a block larger than the one announced with effSetBlockSize is rendered whole
  too (the plug-in grows its scratch channels), never overrun. The gain plug-in's output equals
  the input times 0.5 sample for sample at every block size, computed here.
- rates: every rate from 8000 to 384000 Hz, changed between blocks without suspend: the osc demo's
  sine stays at 440 Hz at the new rate.
- states: blocks before the first resume, after suspend, and suspend and resume around every
  other call (also twice in a row) are answered: the instance renders whenever the host calls
  it, so the gain plug-in gives exactly half its input before the first resume, while suspended
  and after; programs, parameters and MIDI keep working throughout.
- threads: parameters and programs changed from a second thread while blocks render.
- chunks: chunks of another vendor (a program file, XML text), one of another plug-in's layout (a
  record of another type), empty ones, noise up to 8 MiB, truncations at many points and counts
  made negative or huge are refused (answer 0) and leave the program, the program names, the
  parameters and the plug-in's own chunk exactly as they were (a state that differs from the one
  in the chunk, so that a half-read chunk shows); the plug-in's own chunk is taken back afterwards,
  also with a megabyte of bytes after its end, which are not read (answer 1). A plug-in without
  programs refuses every chunk.
- hosts: another host's pattern of calls when it applies an effect and previews it (programs set
  inside begin/end, rate and block size set again while resumed, processing started and stopped
  around the blocks, process level 1, a short last block) gives the same output as the plain run,
  sample for sample; a plug-in that declares its programs as chunks gives a chunk that is not
  empty (one host will not apply an effect whose chunk is empty).
- midi: events with offsets outside the block (negative, far beyond it, the int32 limits) are
  taken: negative ones play at the start of the block, later ones wait for their frame in later
  blocks; the instrument keeps playing the notes sent afterwards, and closing with events still
  waiting is clean.
"""
import math
import os
import random
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from float_wav import read_wav, write_wav, zero_crossing_frequency  # noqa: E402
from x_server import start_xvfb  # noqa: E402

RATE = 44100
TIME_LIMIT = 600  # seconds per twhost run: a hang fails the case instead of the whole test run
GAIN_CODE = 'streamin inL; streamin inR; streamout outL; streamout outR;\noutL = inL * 0.5;\noutR = inR * 0.5;\n'


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


class Suite:
    def __init__(self, mkplugin, host, work, sanitized, payload=None, template=None):
        self.mkplugin, self.host, self.work, self.sanitized = mkplugin, host, work, sanitized
        self.payload, self.template = payload, template
        self.failures = 0
        self.plugins = {}
        os.makedirs(work, exist_ok=True)
        # Settings and data of the tools and plug-ins go to a folder of the test's own.
        home = os.path.join(work, 'home')
        os.makedirs(home, exist_ok=True)
        os.environ['HOME'] = home
        for name, sub in (('XDG_CONFIG_HOME', '.config'), ('XDG_DATA_HOME', '.local/share'),
                          ('XDG_CACHE_HOME', '.cache')):
            os.environ[name] = os.path.join(home, sub)

    def check(self, ok, what):
        print(('ok   ' if ok else 'FAIL ') + what, flush=True)
        if not ok:
            self.failures += 1
        return ok

    def plugin(self, demo):
        """Exports one demo once: default, gain, library or any demo of twmkplugin."""
        if demo in self.plugins:
            return self.plugins[demo]
        if demo == 'library':
            return self.library_plugin()
        path = os.path.join(self.work, demo + '.so')
        argv = [self.mkplugin, path, '--name', 'Hostile' + demo.capitalize()]
        if demo == 'gain':
            code = os.path.join(self.work, 'gain.dsp')
            with open(code, 'w') as f:
                f.write(GAIN_CODE)
            argv += ['--dsp', code]
        elif demo == 'sample':
            wav = os.path.join(self.work, 'sample.wav')
            tone = [f32(0.5 * math.sin(2 * math.pi * 330 * k / RATE)) for k in range(4000)]
            write_wav(wav, [tone, [-v for v in tone]], RATE)
            argv += ['--demo', 'sample', '--sample', wav]
        elif demo != 'default':
            argv += ['--demo', demo]
        result = subprocess.run(argv, capture_output=True, text=True, timeout=TIME_LIMIT)
        if not self.check(result.returncode == 0, 'export of the %s demo' % demo +
                          (': ' + result.stderr.strip() if result.returncode else '')):
            return None
        self.plugins[demo] = path
        return path

    def library_plugin(self):
        """The panel demo with a small shared library (built here with cc) as a payload item."""
        default = self.plugin('panel')
        if not self.check(self.payload is not None, 'library plug-in: twpayload and the template given') or not default:
            return None
        d = os.path.join(self.work, 'library')
        os.makedirs(d, exist_ok=True)
        source = os.path.join(d, 'payloadlib.c')
        with open(source, 'w') as f:
            f.write('static int counter;\nint Bump(void) { return ++counter; }\n')
        lib = os.path.join(d, 'payloadlib.so')
        steps = [['cc', '-shared', '-fPIC', '-o', lib, source],
                 [self.payload, 'unpack', default, os.path.join(d, 'items')],
                 [self.payload, 'pack', self.template, os.path.join(self.work, 'library.so'),
                  'mod.twq=' + os.path.join(d, 'items', 'mod.twq'), lib]]
        for argv in steps:
            result = subprocess.run(argv, capture_output=True, text=True, timeout=TIME_LIMIT)
            if not self.check(result.returncode == 0, 'library plug-in: %s%s' % (
                    os.path.basename(argv[0]), '' if result.returncode == 0 else ': ' + result.stderr.strip())):
                return None
        self.plugins['library'] = os.path.join(self.work, 'library.so')
        return self.plugins['library']

    def run(self, name, lines, threaded=False, time_limit=TIME_LIMIT):
        """Runs a script; answers (ok, {command index: result}) and reports a failed run."""
        script = os.path.join(self.work, name + '.twh')
        with open(script, 'w') as f:
            f.write('\n'.join(lines) + '\n')
        argv = [self.host, script] + (['--thread'] if threaded else [])
        start = time.monotonic()
        try:
            result = subprocess.run(argv, capture_output=True, text=True, timeout=time_limit)
        except subprocess.TimeoutExpired:
            self.check(False, '%s: twhost did not finish within %d s' % (name, time_limit))
            return False, []
        answers = [line.split(': ', 1)[1] if ': ' in line else line for line in result.stdout.splitlines()]
        ok = self.check(result.returncode == 0, '%s (%.1f s)%s' % (name, time.monotonic() - start,
                                                                   '' if result.returncode == 0 else
                                                                   ': status %d, %s' % (result.returncode,
                                                                                        result.stderr.strip()[-2000:])))
        return ok, answers


def parse_resources(text):
    words = text.split()
    return {'rss': int(words[1]), 'peak': int(words[4]), 'fds': int(words[7]), 'heap': int(words[9]),
            'threads': int(words[12]), 'maps': int(words[14])}


class PrivateXServer:
    """A private Xvfb (display None without one), stopped by stop()."""

    def __init__(self):
        self.proc, self.display = start_xvfb("1024x768x24")

    def stop(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()


def family_full_cycles(s, cycles, demo):
    path = s.plugin(demo)
    if not path:
        return
    server = PrivateXServer()
    if not s.check(server.display is not None, '%s: a private Xvfb for the editor' % demo):
        return
    os.environ['DISPLAY'] = server.display
    try:
        # The first cycles fill the process-wide caches (the UI thread and its X connection, fonts,
        # the script interpreter, the editor window's drawing): they are measured from afterwards.
        # With the editor those fill over the first hundred or so (measured: +49, +28, +6 kB over
        # three runs of 300 after 30).
        warm = 100
        # A full cycle takes tens of milliseconds; a long count gets a second per ten cycles.
        # The count runs twice: a leak grows the heap in both runs, a cache that fills late in one.
        # Each count comes after a second of rest: the script interpreter collects the closed
        # schematics' garbage a quarter of a second after their clean-up (counted in the middle of
        # that, the heap in use swung by up to 900 kB under load), and a leak stays behind it.
        counted = ['wait 1000', 'resources']
        ok, answers = s.run('full_' + demo, ['cycles %d %s --full' % (warm, path)] + counted +
                            ['cycles %d %s --full' % (cycles, path)] + counted +
                            ['cycles %d %s --full' % (cycles, path)] + counted,
                            time_limit=max(TIME_LIMIT, cycles // 5))
    finally:
        server.stop()
    if not ok:
        return
    before, middle, after = parse_resources(answers[2]), parse_resources(answers[5]), parse_resources(answers[8])
    print('     %s: %s twice; before %s; between %s; after %s' % (demo, answers[3], answers[2], answers[5], answers[8]))
    s.check(after['fds'] == before['fds'], '%s: open descriptors %d before, %d after' %
            (demo, before['fds'], after['fds']))
    s.check(after['threads'] == before['threads'], '%s: threads %d before, %d after' %
            (demo, before['threads'], after['threads']))
    if not s.sanitized:
        # The sanitizers' allocators map their own regions as they go: mappings, like the heap,
        # are compared in the plain build only.
        s.check(after['maps'] <= before['maps'] + 8, '%s: memory mappings %d before, %d after' %
                (demo, before['maps'], after['maps']))
        growth = min(middle['heap'] - before['heap'], after['heap'] - middle['heap'])
        slack = 64 * 1024
        s.check(growth <= slack, '%s: heap in use grew by %d bytes over %d full cycles (the smaller of two runs)' %
                (demo, growth, cycles))


def family_cycles(s, cycles, demos):
    for demo in demos:
        path = s.plugin(demo)
        if not path:
            continue
        # The first cycles fill the process-wide caches (the UI thread, fonts, settings): they are
        # measured from afterwards.
        warm = 50
        ok, answers = s.run('cycles_' + demo, ['cycles %d %s' % (warm, path), 'resources',
                                               'cycles %d %s' % (cycles, path), 'resources'])
        if not ok:
            continue
        before, after = parse_resources(answers[1]), parse_resources(answers[3])
        print('     %s: %d open/close cycles: before %s; after %s' % (demo, cycles, answers[1], answers[3]))
        s.check(after['fds'] == before['fds'], '%s: open descriptors %d before, %d after' %
                (demo, before['fds'], after['fds']))
        if not s.sanitized:
            growth = after['heap'] - before['heap']
            s.check(growth <= 64 * 1024, '%s: heap in use grew by %d bytes over %d cycles' % (demo, growth, cycles))
            rss = after['rss'] - before['rss']
            s.check(rss <= 8 * 1024, '%s: resident memory grew by %d kB over %d cycles' % (demo, rss, cycles))


def gain_input(frames, seed):
    rnd = random.Random(seed)
    left = [f32(0.6 * math.sin(2 * math.pi * 441 * k / RATE) + rnd.uniform(-0.3, 0.3)) for k in range(frames)]
    right = [f32(rnd.uniform(-0.9, 0.9)) for _ in range(frames)]
    return [left, right]


def check_half(s, what, inputs, path):
    out = read_wav(path)
    bad = sum(1 for c in range(2) for k in range(len(inputs[c])) if out[c][k] != f32(inputs[c][k] * 0.5))
    s.check(bad == 0 and len(out[0]) == len(inputs[0]), '%s: output is half the input (%d samples differ)' % (what, bad))


def family_blocks(s):
    sizes = [1, 2, 3, 63, 4097]
    for demo in ['default', 'gain', 'poly', 'sample', 'osc', 'wavetable', 'panel']:
        path = s.plugin(demo)
        if not path:
            continue
        lines = ['open ' + path, 'samplerate 44100', 'blocksize 64', 'resume',
                 'process 0 --block 0']
        lines += ['process %d --block %d' % (3 * n, n) for n in sizes]
        # Larger than announced: 64 was announced, 4097 and 65536 are given.
        lines += ['process 8194 --block 4097', 'process 65536 --block 65536']
        # Announced 0 (hosts do), then given blocks anyway.
        lines += ['blocksize 0', 'process 0 --block 0', 'process 512 --block 512', 'blocksize 1', 'process 5',
                  'suspend', 'close']
        s.run('blocks_' + demo, lines)
    # Sample for sample: the gain plug-in at every block size, announced and not.
    path = s.plugin('gain')
    if not path:
        return
    frames = 9000
    inputs = gain_input(frames, 7)
    wav_in = os.path.join(s.work, 'gain_in.wav')
    write_wav(wav_in, inputs, RATE)
    lines = ['open ' + path, 'samplerate 44100', 'blocksize 64', 'resume']
    outs = []
    for n in sizes + [8192]:
        out = os.path.join(s.work, 'gain_block%d.wav' % n)
        outs.append((n, out))
        lines.append('process %d --block %d --in %s --out %s' % (frames, n, wav_in, out))
    ok, _ = s.run('blocks_gain_exact', lines + ['close'])
    if ok:
        for n, out in outs:
            check_half(s, 'gain plug-in in blocks of %d (64 announced)' % n, inputs, out)


def family_rates(s):
    rates = [8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000]
    for demo in ['default', 'gain', 'poly', 'sample', 'wavetable']:
        path = s.plugin(demo)
        if not path:
            continue
        lines = ['open ' + path, 'blocksize 256', 'resume']
        for rate in rates + list(reversed(rates)):
            lines += ['samplerate %d' % rate, 'process 256']
        s.run('rates_' + demo, lines + ['close'])
    path = s.plugin('osc')
    if not path:
        return
    lines = ['open ' + path, 'samplerate 44100', 'blocksize 512', 'resume']
    outs = []
    # Rates changed between blocks while running, in a shuffled order, each held for 0.1 s.
    order = rates[:]
    random.Random(3).shuffle(order)
    for rate in order:
        out = os.path.join(s.work, 'osc_%d.wav' % rate)
        outs.append((rate, out))
        lines += ['samplerate %d' % rate, 'process 512', 'process %d --out %s' % (rate // 10, out)]
    ok, _ = s.run('rates_osc_frequency', lines + ['close'])
    if ok:
        for rate, out in outs:
            left = read_wav(out)[0]
            freq = zero_crossing_frequency(left, rate)
            s.check(abs(freq - 440.0) < 2.0, 'osc at %d Hz plays %.2f Hz (440 wanted)' % (rate, freq))


def family_states(s):
    calls = ['process 128', 'param set 0 0.25', 'param get 0', 'program set 1', 'param display 0',
             'program name', 'chunk get ${OUT}', 'process 100 --block 100', 'program set 0', 'param get 0',
             'midi 10 0x90 60 100', 'process 64', 'idle', 'midi 0 0x80 60 0', 'process 64', 'info']
    for demo in ['default', 'gain', 'poly', 'sample', 'osc', 'panel']:
        path = s.plugin(demo)
        if not path:
            continue
        chunk = os.path.join(s.work, 'states_%s.chunk' % demo)
        body = [c.replace('${OUT}', chunk) for c in calls]
        if demo in ('gain', 'osc', 'sample'):
            # No programs or parameters: only the audio and MIDI calls.
            body = [c for c in body if not c.startswith(('param', 'program', 'chunk'))]
        lines = ['open ' + path, 'samplerate 48000', 'blocksize 128']
        # Blocks before the first resume.
        lines += ['process 256', 'process 1 --block 1']
        # Suspend and resume around every other call; twice in a row now and then.
        for i, call in enumerate(body * 3):
            if i % 2 == 0:
                lines += ['suspend', call, 'resume'] + (['resume'] if i % 6 == 0 else [])
            else:
                lines += [call] + (['suspend', 'suspend'] if i % 5 == 0 else [])
        # Blocks after suspend, then a sample-rate change while suspended.
        lines += ['suspend', 'process 256', 'samplerate 96000', 'process 256', 'resume', 'process 256', 'close']
        s.run('states_' + demo, lines)
    # After all that the gain plug-in still gives exactly half its input.
    path = s.plugin('gain')
    if not path:
        return
    inputs = gain_input(2000, 11)
    wav_in = os.path.join(s.work, 'states_in.wav')
    out = os.path.join(s.work, 'states_out.wav')
    write_wav(wav_in, inputs, RATE)
    outs = [os.path.join(s.work, 'states_%s.wav' % n) for n in ('before_resume', 'suspended', 'resumed')]
    run = 'process 2000 --in %s --out %%s' % wav_in
    lines = ['open ' + path, run % outs[0], 'resume', 'suspend', 'suspend', run % outs[1], 'resume', 'resume',
             'suspend', 'resume', run % outs[2], 'suspend', 'close']
    ok, _ = s.run('states_gain_exact', lines)
    if ok:
        for out in outs:
            check_half(s, 'gain plug-in ' + os.path.basename(out)[7:-4].replace('_', ' '), inputs, out)


def family_threads(s):
    for demo in ['default', 'poly', 'panel', 'gain']:
        path = s.plugin(demo)
        if not path:
            continue
        for threaded in (False, True):
            lines = ['open ' + path, 'samplerate 44100', 'blocksize 256', 'resume',
                     'midi 5 0x90 60 100', 'race 88200', 'midi 0 0x80 60 0', 'race 2048 --block 2048',
                     'race 3000 --block 3', 'suspend', 'race 1024', 'resume', 'race 22050 --accumulate', 'close']
            ok, answers = s.run('threads_%s%s' % (demo, '_audio_thread' if threaded else ''), lines, threaded)
            if ok and demo != 'gain':
                # The second thread did change parameters and programs while blocks rendered.
                races = [a for a in answers if 'from a second thread' in a]
                s.check(all(' 0 parameter' not in a for a in races),
                        '%s: parameter changes ran alongside every race' % demo)


def chunk_layout(chunk):
    """Offsets of the fields of a bank chunk, read here from its bytes: the prefix "/C/" and the
    writer's version, "TwCa", format version, program count, current program, the names (one
    length byte each), the record count and the first record's type code."""
    assert chunk[:3] == b'/C/' and chunk[7:11] == b'TwCa', chunk[:16]
    count = struct.unpack_from('<i', chunk, 15)[0]
    pos = 23
    for _ in range(count):
        pos += 1 + chunk[pos]
    return {'magic': 7, 'format': 11, 'count': 15, 'current': 19, 'names': 23, 'records': pos, 'type': pos + 4,
            'programs': count, 'first record body': pos + 8}


def damaged_chunks(own):
    """Chunks no careful plug-in takes, each with its name."""
    at = chunk_layout(own)

    def put(offset, value, fmt='<i'):
        data = bytearray(own)
        struct.pack_into(fmt, data, offset, value)
        return bytes(data)
    cases = [('empty', b''), ('4096 zero bytes', b'\0' * 4096), ('8 MiB of noise', random.Random(5).randbytes(8 << 20)),
             ('a program file of another vendor', b'CcnK' + struct.pack('>i', 1000) + b'FxCk' + b'\1' * 200),
             ('text of another vendor', b'<?xml version="1.0"?><state plugin="other"/>'),
             ('another magic', own[:7] + b'XwCa' + own[11:]), ('format version 99', put(at['format'], 99)),
             ('0 programs', put(at['count'], 0)), ('-1 programs', put(at['count'], -1)),
             ('one program more than the plug-in has', put(at['count'], at['programs'] + 1)),
             ('2^31-16 programs', put(at['count'], 0x7FFFFFF0)), ('-1 records', put(at['records'], -1)),
             ('a record of another type (another plug-in\'s layout)', put(at['type'], 1)),
             ('a name of a wide-string length', own[:at['names']] + b'\xff\xfe\xff' + own[at['names'] + 3:]),
             ('a name longer than the chunk', own[:at['names']] + b'\xff\xff\xff\xf0\xff\xff\x7f' +
              own[at['names'] + 7:]),
             ('a huge count inside the first record', put(at['first record body'], 0x7FFFFFF0))]
    cases += [('truncated to %d of %d bytes' % (n, len(own)), own[:n])
              for n in sorted({1, 3, 7, 10, 16, at['names'] + 2, at['records'] + 2, at['type'] + 6, len(own) // 2,
                               len(own) - 5, len(own) - 1})]
    return cases


def family_chunks(s):
    for demo in ['default', 'poly']:
        path = s.plugin(demo)
        if not path:
            continue
        d = os.path.join(s.work, 'chunks_' + demo)
        os.makedirs(d, exist_ok=True)
        own = os.path.join(d, 'own.bin')
        # State A, saved as the plug-in's own chunk, then state B, which every refused chunk keeps.
        state_a = ['program set 1', 'param set 0 0.375', 'program rename Saved']
        state_b = ['program set 2', 'param set 0 0.875', 'program rename Current']
        ok, answers = s.run('chunks_%s_own' % demo, ['open ' + path] + state_a + ['params', 'chunk get ' + own,
                                                                                  'close'])
        if not ok:
            continue
        params_a = answers[-3]
        own_bytes = open(own, 'rb').read()
        if not own_bytes:
            # No programs: every chunk is refused, its own empty one too.
            cases = [('8 KiB of noise', os.urandom(8192)), ('empty', b'')]
        else:
            cases = damaged_chunks(own_bytes)
        lines = ['open ' + path, 'resume'] + state_b + ['params', 'program get', 'program list',
                                                        'chunk get ' + os.path.join(d, 'before.bin')]
        first = len(lines)
        for i, (name, data) in enumerate(cases):
            f = os.path.join(d, 'case%d.bin' % i)
            with open(f, 'wb') as out:
                out.write(data)
            lines += ['chunk set ' + f, 'process 256', 'params', 'program get', 'program list',
                      'chunk get ' + os.path.join(d, 'after%d.bin' % i)]
        # The plug-in's own chunk after them, then with a megabyte of trailing bytes (taken: the
        # bytes past its end are not read).
        padded = os.path.join(d, 'padded.bin')
        with open(padded, 'wb') as out:
            out.write(own_bytes + random.Random(9).randbytes(1 << 20))
        lines += ['chunk set ' + own, 'params', 'program set 0', 'chunk set ' + padded, 'params', 'close']
        ok, answers = s.run('chunks_' + demo, lines)
        if not ok:
            continue
        state = answers[first - 4:first - 1]
        before = open(os.path.join(d, 'before.bin'), 'rb').read()
        for i, (name, _) in enumerate(cases):
            base = first + 6 * i
            answer = answers[base].rsplit('answer ', 1)[1]
            after = open(os.path.join(d, 'after%d.bin' % i), 'rb').read()
            s.check(answer == '0', '%s: chunk %s refused (answer %s)' % (demo, name, answer))
            s.check(answers[base + 2:base + 5] == state and after == before,
                    '%s: chunk %s leaves program, names, parameters and chunk as they were' % (demo, name))
        if own_bytes:
            own_answer, own_params, padded_answer, padded_params = answers[-6], answers[-5], answers[-3], answers[-2]
            s.check(own_answer.endswith('answer 1') and own_params == params_a,
                    '%s: its own chunk is taken back after the refused ones: %s; %s' % (demo, own_answer, own_params))
            s.check(padded_answer.endswith('answer 1') and padded_params == params_a,
                    '%s: its own chunk with trailing bytes is taken: %s' % (demo, padded_answer))


def family_hosts(s):
    """The calling pattern of a host that applies an effect offline and previews it (found with a
    logging shim between that host and a plug-in): programs set inside begin/end, the rate and
    block size set again while resumed, start/stop of processing around the blocks, a process
    level of 1, a last block shorter than the others."""
    frames = 8192 * 3 + 4368
    inputs = gain_input(frames, 11)
    wav_in = os.path.join(s.work, 'hosts_in.wav')
    write_wav(wav_in, inputs, RATE)
    for demo in ['default', 'gain', 'osc', 'poly', 'wavetable', 'panel']:
        path = s.plugin(demo)
        if not path:
            continue
        bank, program = (os.path.join(s.work, 'hosts_%s_%s.bin' % (demo, k)) for k in ('bank', 'program'))
        ref, applied, previewed = (os.path.join(s.work, 'hosts_%s_%s.wav' % (demo, k))
                                   for k in ('ref', 'applied', 'previewed'))
        # The plain way: announced once, resumed, processed.
        ok, _ = s.run('hosts_%s_ref' % demo, ['open ' + path, 'samplerate 44100', 'blocksize 8192', 'resume',
                                              'process %d --in %s --out %s' % (frames, wav_in, ref), 'close'])
        if not ok:
            continue
        lines = ['open ' + path, 'samplerate 48000', 'blocksize 512', 'info',
                 'chunk get ' + bank, 'chunk get %s --program' % program,
                 'program set 0', 'samplerate 44100', 'blocksize 8192', 'resume', 'processing start', 'params',
                 'samplerate 44100', 'blocksize 8192', 'host processlevel 1',
                 'process %d --in %s --out %s' % (frames, wav_in, applied),
                 'processing stop', 'suspend', 'resume', 'processing start',
                 'samplerate 44100', 'blocksize 512',
                 'process 2205 --in %s --out %s' % (wav_in, previewed),
                 'processing stop', 'suspend', 'close']
        ok, answers = s.run('hosts_' + demo, lines)
        if not ok:
            continue
        # A host told that programs are chunks keeps the state as the chunk alone, and one host
        # refuses to apply an effect whose chunk is empty.
        chunks = int(answers[3].split('flags 0x')[1].split()[0], 16) & 0x20
        sizes = [os.path.getsize(bank), os.path.getsize(program)]
        s.check(not chunks or min(sizes) > 0,
                '%s: programs declared as chunks only with a chunk to give (flag %s, %s bytes)' % (
                    demo, 'set' if chunks else 'clear', sizes))
        s.check(read_wav(applied) == read_wav(ref),
                '%s: applied through the pattern, the output equals the plain run\'s sample for sample' % demo)
        if demo == 'gain':
            check_half(s, 'gain plug-in previewed after the rate and block size were set while resumed',
                       [c[:2205] for c in inputs], previewed)


def family_midi(s):
    for demo in ['poly', 'default', 'gain']:
        path = s.plugin(demo)
        if not path:
            continue
        lines = ['open ' + path, 'samplerate 44100', 'blocksize 256', 'resume']
        # Outside the block of the call that carries them.
        lines += ['midi -5 0x90 64 100', 'midi 300 0x90 67 100', 'midi 100000 0x90 72 100', 'midi 255 0x90 48 90',
                  'midi -2147483648 0x80 64 0', 'midi 2147483647 0x90 76 100', 'process 256 --midi-as-is']
        lines += ['process 512']
        # Out of order and far beyond, many of them.
        for k in range(200):
            lines.append('midi %d 0x%X %d 100' % ((k * 7919) % 5000 - 1000, 0x90 if k % 2 else 0x80, 40 + k % 40))
        lines += ['process 64 --block 64 --midi-as-is', 'process 4096 --block 64']
        # Zero-frame calls with events outside them.
        lines += ['midi 1 0x90 50 100', 'midi -1 0x80 50 0', 'process 0 --block 0 --midi-as-is', 'process 256']
        # Afterwards the instrument still plays a note sent inside its block.
        lines += ['midi 0 0xB0 123 0', 'process 44100', 'midi 0 0x90 69 110', 'process 8820 --out %s' %
                  os.path.join(s.work, 'midi_%s.wav' % demo), 'midi 2147483000 0x90 70 100',
                  'process 0 --block 0 --midi-as-is', 'close']
        ok, _ = s.run('midi_' + demo, lines)
        if ok and demo == 'poly':
            left = read_wav(os.path.join(s.work, 'midi_poly.wav'))[0]
            peak = max(abs(v) for v in left[-4410:])
            s.check(peak > 0.01, 'poly: a note sent after the stray events sounds (peak %.4f)' % peak)


def main():
    args = sys.argv[1:]
    sanitized = '--sanitized' in args
    cycles = 10000
    if '--cycles' in args:
        i = args.index('--cycles')
        cycles = int(args[i + 1])
        del args[i:i + 2]
    full_cycles = None
    if '--full-cycles' in args:
        i = args.index('--full-cycles')
        full_cycles = int(args[i + 1])
        del args[i:i + 2]
    payload = template = None
    if '--payload' in args:
        i = args.index('--payload')
        payload, template = args[i + 1], args[i + 2]
        del args[i:i + 3]
    args = [a for a in args if a != '--sanitized']
    families = {'blocks': family_blocks, 'rates': family_rates, 'states': family_states, 'threads': family_threads,
                'chunks': family_chunks, 'midi': family_midi, 'hosts': family_hosts}
    # One family per demo for the open/close cycles, so that ctest runs them side by side. The
    # full count for the default demo and, in the plain build, the DSP demo; a tenth for the
    # others, which share the same shell (each cycle costs a few milliseconds, under a sanitizer
    # far more).
    full = ('default',) if sanitized else ('default', 'gain')
    for demo in ('default', 'gain', 'poly', 'sample', 'panel'):
        count = cycles if demo in full else max(cycles // 10, 100)
        families['cycles-' + demo] = lambda s, demo=demo, count=count: family_cycles(s, count, [demo])
    # Full cycles: every demo, as many as --full-cycles says (default: --cycles).
    for demo in ('default', 'gain', 'poly', 'sample', 'osc', 'hosttime', 'panel', 'views', 'wavetable', 'ruby',
                 'library'):
        count = full_cycles if full_cycles is not None else cycles
        families['full-' + demo] = lambda s, demo=demo, count=count: family_full_cycles(s, count, demo)
    if len(args) != 4 or args[0] not in families:
        print(__doc__)
        return 2
    suite = Suite(args[1], args[2], os.path.join(args[3], args[0]), sanitized, payload, template)
    families[args[0]](suite)
    print('%d failures' % suite.failures)
    return 1 if suite.failures else 0


if __name__ == '__main__':
    sys.exit(main())
