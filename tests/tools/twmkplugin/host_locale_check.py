#!/usr/bin/env python3
"""Every demo that twmkplugin makes sounds, reads and draws the same in a host whose locale writes a
decimal comma: each is exported and played twice, once with LC_NUMERIC=C and once with
LC_NUMERIC=de_DE.UTF-8, twhost and twmkplugin taking the locale from the environment as GUI hosts
do (--locale), and every output is compared bit for bit: the exported plug-in, the host's transcript
(parameter displays, program names, peaks), the rendered WAV files, the saved chunks, and the
editor snapshots of the panel, views and Ruby demos under a private X server. Each demo must sound
and each panel picture must show a drawn panel, so that the comparison holds something. Besides,
the text a host hands to effString2Parameter is read with a point always, and with a comma under
the comma locale, and both tools refuse with --locale a locale that is not installed.

  host_locale_check.py TWMKPLUGIN TWHOST TWPAYLOAD DSPFILE WORKDIR

Exits 77 (skipped) when the de_DE.UTF-8 locale cannot be had (scripts/setup.sh makes it).
"""
import locale
import math
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
from export_run import ExportRun, f32  # noqa: E402
from float_wav import write_wav  # noqa: E402
from x_server import start_xvfb  # noqa: E402

COMMA = 'de_DE.UTF-8'
PNG_ORACLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'twhost', 'png_oracle.py')
RATE = 44100
FRAMES = 8820
# A library for the userlib demo: its row's output is twice its input.
SCALE = r'''
#include <stdint.h>
typedef union { float f; int32_t i; void* p; } slot;
void process(int32_t n, slot* ins, slot* outs) { if (n > 0) outs[0].f = ins[0].f * 2.0f; }
'''


def comma_locale_available():
    try:
        saved = locale.setlocale(locale.LC_NUMERIC)
        locale.setlocale(locale.LC_NUMERIC, COMMA)
        comma = locale.localeconv()['decimal_point'] == ','
        locale.setlocale(locale.LC_NUMERIC, saved)
        return comma
    except locale.Error:
        return False


def environment(numeric, display):
    env = {k: v for k, v in os.environ.items() if k not in ('LANG', 'LANGUAGE') and not k.startswith('LC_')}
    env['LC_NUMERIC'] = numeric
    if display:
        env['DISPLAY'] = display
    else:
        env.pop('DISPLAY', None)
    return env


def in_address(a, b, k):
    """Whether byte k lies in the 8-byte immediate of a mov r64, imm64 (REX.W B8+r) that a and b
    share, where both hold a user-space address."""
    for start in range(max(0, k - 9), k - 1):
        if a[start:start + 2] != b[start:start + 2] or a[start] not in (0x48, 0x49) or not 0xB8 <= a[start + 1] <= 0xBF:
            continue
        if start + 2 <= k < start + 10:
            va = int.from_bytes(a[start + 2:start + 10], 'little')
            vb = int.from_bytes(b[start + 2:start + 10], 'little')
            return all(0x10000 <= v < 1 << 47 for v in (va, vb))
    return False


def files_of(folder):
    return {name: open(os.path.join(folder, name), 'rb').read() for name in sorted(os.listdir(folder))}


class Run(ExportRun):
    def __init__(self, mkplugin, host, payload, work, display):
        super().__init__(mkplugin, host, work)
        self.payload, self.display = payload, display

    def tool(self, args, numeric, cwd, editor=False):
        """Runs a tool under LC_NUMERIC=numeric; only runs that open an editor see the X server."""
        return subprocess.run(args, cwd=cwd, env=environment(numeric, self.display if editor else None),
                              capture_output=True, text=True, timeout=300)

    def export_both(self, name, args):
        """The demo exported under either locale; the C export's path, or None."""
        paths = {}
        for numeric in ('C', COMMA):
            folder = os.path.join(self.work, name, 'export-' + numeric)
            os.makedirs(folder, exist_ok=True)
            paths[numeric] = os.path.join(folder, name + '.so')
            r = self.tool([self.mkplugin, paths[numeric], '--name', name, '--locale'] + args, numeric, folder)
            self.check(r.returncode == 0, '%s exports under LC_NUMERIC=%s %s' % (name, numeric, r.stderr.strip()))
            if r.returncode != 0:
                return None
        same = open(paths['C'], 'rb').read() == open(paths[COMMA], 'rb').read()
        if not same:
            same = self.same_payloads(name, paths['C'], paths[COMMA])
        self.check(same, '%s: the plug-in exported under %s is the one exported under C' % (name, COMMA))
        return paths['C']

    def same_payloads(self, name, plain, comma):
        """Machine code that a schematic stores holds the addresses of the exporting process's wave
        tables (mov r64, imm64), which differ from run to run under any locale, and so does the
        packed payload: the unpacked payload items are compared with those addresses left out,
        everything else bit for bit."""
        items = {}
        for tag, plugin in (('C', plain), (COMMA, comma)):
            folder = os.path.join(self.work, name, 'payload-' + tag)
            r = subprocess.run([self.payload, 'unpack', plugin, folder], capture_output=True, text=True)
            self.check(r.returncode == 0, '%s: twpayload unpacks %s %s' % (name, plugin, r.stderr.strip()))
            items[tag] = files_of(folder) if r.returncode == 0 else {}
        if not items['C'] or sorted(items['C']) != sorted(items[COMMA]):
            return False
        for item, a in items['C'].items():
            b = items[COMMA][item]
            differ = [k for k in range(min(len(a), len(b))) if a[k] != b[k] and not in_address(a, b, k)]
            if len(a) != len(b) or differ:
                print('%s: payload item %s differs at %s' % (name, item, differ[:8]))
                return False
        return True

    def script(self, plugin, snapshot):
        with open(os.path.join(self.work, 'open.twh'), 'w') as f:
            f.write('open %s\n' % plugin)
        r = self.tool([self.host, os.path.join(self.work, 'open.twh')], 'C', self.work)
        found = re.search(r'programs (\d+) params (\d+) inputs (\d+)', r.stdout)
        self.check(found is not None, 'twhost opens %s %s' % (plugin, r.stderr.strip()))
        programs, params, inputs = (int(g) for g in found.groups()) if found else (0, 0, 0)
        source = ' --in %s' % os.path.join(self.work, 'in.wav') if inputs else ''
        lines = ['open ' + plugin, 'samplerate %d' % RATE, 'blocksize 512', 'params', 'program list']
        lines += ['param set 0 0.7', 'param fromstring 0 0.35'] if params else []
        lines += ['midi 0 0x90 60 100', 'resume', 'process %d%s --out first.wav' % (FRAMES, source), 'params',
                  'chunk get bank.bin', 'chunk get program.bin --program']
        lines += ['program set %d' % (programs - 1), 'params'] if programs > 1 else []
        if snapshot and self.display:
            lines += ['editor open', 'idle', 'editor snapshot panel.png', 'editor close']
        lines += ['chunk set bank.bin', 'params', 'process %d%s --out second.wav' % (FRAMES, source), 'close']
        return '\n'.join(lines) + '\n'

    def play_both(self, name, plugin, snapshot):
        script = os.path.join(self.work, name, 'script.twh')
        with open(script, 'w') as f:
            f.write(self.script(plugin, snapshot))
        # twhost snapshots a moment after the editor opens: on a loaded machine a picture may be
        # taken before the plug-in has painted it, so runs that differ in their pictures alone are
        # played again, for a minute at most. A locale fault differs at every run.
        deadline = time.monotonic() + 60
        while True:
            seen = {numeric: self.play(name, script, numeric, snapshot) for numeric in ('C', COMMA)}
            plain, comma = seen['C'], seen[COMMA]
            differ = sorted(k for k in set(plain) | set(comma) if plain.get(k) != comma.get(k))
            if not differ or any(not k.endswith('.png') for k in differ) or time.monotonic() > deadline:
                break
        self.check(not differ, '%s: %s the same under %s as under C%s' % (
            name, ', '.join(sorted(plain)), COMMA, ' (differ: %s)' % ', '.join(differ) if differ else ''))
        peaks = [float(v) for v in re.findall(r'peak (\S+)', plain.get('transcript', b'').decode())]
        self.check(any(v > 0 for v in peaks), '%s sounds (peaks %s)' % (name, peaks))
        if differ and 'transcript' in differ:
            print(plain['transcript'].decode() + '--- under %s:\n' % COMMA + comma['transcript'].decode())
        return plain

    def play(self, name, script, numeric, editor):
        """The files of one run of the script and its transcript."""
        folder = os.path.join(self.work, name, 'host-' + numeric)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        r = self.tool([self.host, script, '--locale'], numeric, folder, editor)
        self.check(r.returncode == 0, '%s plays under LC_NUMERIC=%s %s' % (name, numeric, r.stderr.strip()))
        seen = files_of(folder)
        seen['transcript'] = r.stdout.encode()
        return seen

    def host_texts(self, plugin):
        """effString2Parameter: the host's text as the host's locale writes it."""
        cases = {'C': [('0.25', 0.25), ('0,25', 0.0), ('0.5e-1', 0.05)],
                 COMMA: [('0.25', 0.25), ('0,25', 0.25), ('0,75x', 0.75), ('0.5e-1', 0.05), ('1,5e-1', 0.15)]}
        for numeric, table in cases.items():
            script = os.path.join(self.work, 'texts.twh')
            with open(script, 'w') as f:
                f.write('open %s\n' % plugin)
                f.write(''.join('param set 0 0.9\nparam fromstring 0 %s\n' % text for text, _ in table))
            r = self.tool([self.host, script, '--locale'], numeric, self.work)
            got = [float(v) for v in re.findall(r'param: 0 answer 1 value (\S+)', r.stdout)]
            want = [round(f32(v), 6) for _, v in table]
            self.check(got == want, 'under LC_NUMERIC=%s the texts %s read as %s (got %s)' % (
                numeric, [t for t, _ in table], want, got))


def main():
    mkplugin, host, payload, dsp, work = sys.argv[1:6]
    if not comma_locale_available():
        print('skipped: the %s locale is not installed (scripts/setup.sh makes it with locale-gen)' % COMMA)
        return 77
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    xvfb, display = start_xvfb('800x600x24')
    if not xvfb:
        print('Xvfb is not available: the editor snapshots are left out')
    run = Run(mkplugin, host, payload, work, display)
    try:
        left = [f32(0.25 * math.sin(2 * math.pi * 5000 * n / RATE)) for n in range(FRAMES)]
        right = [f32(0.25 * math.sin(2 * math.pi * 200 * n / RATE)) for n in range(FRAMES)]
        write_wav(os.path.join(work, 'in.wav'), [left, right], RATE)
        sample = os.path.join(work, 'sample.wav')
        write_wav(sample, [[f32(0.5 * math.sin(2 * math.pi * 330 * n / RATE)) for n in range(4410)]] * 2, RATE)
        library = os.path.join(work, 'scale.so')
        with open(library + '.c', 'w') as f:
            f.write(SCALE)
        subprocess.run(['cc', '-shared', '-fPIC', '-O2', '-o', library, library + '.c'], check=True)

        demos = [('Effect', [], False), ('Panel', ['--demo', 'panel'], True), ('Views', ['--demo', 'views'], True),
                 ('IoFamilies', ['--demo', 'iofamilies'], False), ('Osc', ['--demo', 'osc'], False),
                 ('HostTime', ['--demo', 'hosttime'], False), ('Poly', ['--demo', 'poly'], False),
                 ('Sample', ['--demo', 'sample', '--sample', sample], False),
                 ('Wavetable', ['--demo', 'wavetable'], False), ('Ruby', ['--demo', 'ruby'], True),
                 ('Userlib', ['--demo', 'userlib', '--lib', library], False), ('Dsp', ['--dsp', dsp], False)]
        played = {}
        for name, args, snapshot in demos:
            plugin = run.export_both(name, args)
            if plugin:
                played[name] = run.play_both(name, plugin, snapshot)
        # The comparison means something only where there was sound and a picture to compare.
        osc = played.get('Osc', {}).get('transcript', b'').decode()
        run.check('ch0 peak 0.500000' in osc, 'the osc demo plays its sine of peak 0.5 on Out L')
        if display:
            for name in ('Panel', 'Views'):
                picture = os.path.join(work, name, 'host-C', 'panel.png')
                info = subprocess.run([sys.executable, PNG_ORACLE, 'info', picture], capture_output=True, text=True)
                colours = re.search(r'colours (\d+)', info.stdout)
                run.check(colours is not None and int(colours.group(1)) > 2, '%s: the snapshot shows the drawn panel '
                          '(%s)' % (name, info.stdout.strip() or info.stderr.strip()))
        # Both tools take the locale the environment names, and refuse one that is not installed.
        missing = os.path.join(work, 'none.so')
        for tool, args in ((mkplugin, [missing]), (host, [os.path.join(work, 'open.twh')])):
            r = run.tool([tool] + args + ['--locale'], 'xx_YY.UTF-8', work)
            run.check(r.returncode == 2 and 'not installed' in r.stderr, '%s --locale refuses a locale that is not '
                      'installed (%s)' % (os.path.basename(tool), r.stderr.strip()))
        run.check(not os.path.exists(missing), 'twmkplugin wrote nothing under the missing locale')
        if os.path.exists(os.path.join(work, 'Effect', 'export-C', 'Effect.so')):
            run.host_texts(os.path.join(work, 'Effect', 'export-C', 'Effect.so'))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
    print('%d failed' % run.failures)
    if not run.failures:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if run.failures else 0


if __name__ == '__main__':
    sys.exit(main())
