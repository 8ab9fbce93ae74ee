#!/usr/bin/env python3
"""Reads the assembler text that twdsp translates a corpus of DSP programs to (the benchmark
programs, the demos, random expression programs from dsp_oracle.py) and fails when a 16-byte load
reads a variable that narrower stores wrote earlier in the same frame (such a load cannot take its
bytes from the pending stores and waits until they reach the cache), or when a statement loads a
plain variable that the statement before it stored whole (its value was still in a register; with
at most eight values held, no program of the corpus forces one out that soon), or when a whole
store of a plain variable is overwritten by the next one before anything reads it (only the value
of the frame's last assignment needs to reach memory).

With --templates, the code texts of stream primitives that AUDIO_TESTS writes are checked the
same way, in their 64-bit form (the statements of x86_32 sections left out).

usage: dsp_stall_check.py TWDSP SOURCE_DIR
       dsp_stall_check.py --templates AUDIO_TESTS
"""
import os
import re
import subprocess
import sys
import tempfile

# Instructions whose memory operand is 8 bytes or less although their names look packed.
NARROW_READS = {'movlpd', 'movhpd', 'movlps', 'movhps', 'movss', 'movsd', 'cvtps2pd', 'cvtdq2pd', 'movd',
                'cvtss2sd', 'cvtsd2ss', 'cvtsi2ss', 'cvtsi2sd', 'comis', 'comid', 'ucomis', 'ucomid'}
WIDE_STORES = {'movaps', 'movups', 'movapd', 'movupd'}
REGISTER = re.compile(r'^(xmm[0-7]|[re]?[abcd]x|[re]?[sd]i|[re]?[sb]p|[abcd][lh]|cl|st\(\d\)|st)$')
VARIABLE = re.compile(r'^([A-Za-z_][A-Za-z_0-9]*)(\[.*\])?$')


def is_wide_read(mnemonic):
    if mnemonic in NARROW_READS or mnemonic in ('push', 'pop'):
        return False
    return mnemonic.endswith(('ps', 'pd', 'dq')) or mnemonic.startswith('p')


def statements(text):
    for line in text.replace('\r', '').split('\n'):
        line = line.split('//')[0]
        for part in line.split(';'):
            part = part.strip()
            if part:
                yield part


def variable(operand):
    operand = operand.strip()
    if not operand or REGISTER.match(operand) or operand.startswith('['):
        return None
    m = VARIABLE.match(operand)
    return m.group(1) if m else None


def stalls(text):
    """The 16-byte loads of variables that narrower stores wrote before them in the same frame."""
    found = []
    written = set()
    for s in statements(text):
        if re.match(r'^stage\d$', s):
            written.clear()
            continue
        words = s.split(None, 1)
        mnemonic = words[0]
        operands = [o.strip() for o in words[1].split(',')] if len(words) > 1 else []
        if not operands or mnemonic.endswith(':'):
            continue
        first = variable(operands[0])
        if mnemonic in WIDE_STORES and first:
            written.discard(first)
            continue
        if is_wide_read(mnemonic):
            for o in operands[1:]:
                name = variable(o)
                if name and name in written:
                    found.append(s)
            continue
        if mnemonic.startswith(('fst', 'dfst', 'fist', 'dfist')) and first:
            written.add(first)
        elif mnemonic in ('mov', 'shl', 'shr', 'sar', 'add', 'sub', 'and', 'or', 'xor', 'inc', 'dec', 'movss',
                          'movsd', 'movlps', 'movhps', 'movlpd', 'movhpd', 'movd') and first:
            written.add(first)
    return found


def plain_variables(text, with_double=False):
    """The float, int and bool scalars (and double ones when asked) declared at the head of the
    text, without the generated ones (their names begin with "_": constants, scratch and spill
    variables)."""
    names = set()
    for line in text.replace('\r', '').split('\n'):
        words = line.split(None, 1)
        if len(words) < 2 or words[0] not in ('float', 'int', 'bool', 'double', 'streamin', 'streamout'):
            if line.strip():
                break
            continue
        if words[0] in ('float', 'int', 'bool') or (with_double and words[0] == 'double'):
            for item in words[1].rstrip(';').split(','):
                item = item.split('=')[0].strip()
                if item and '[' not in item and not item.startswith('_'):
                    names.add(item)
    return names


def reloads(text):
    """Loads of a plain variable that the statement before stored whole, with no label between."""
    plain = plain_variables(text)
    found = []
    previous, current = set(), set()
    for s in statements(text):
        words = s.split(None, 1)
        mnemonic = words[0]
        if mnemonic.endswith(':') or re.match(r'^(stage\d|j[a-z]+|x86(_32|_64)?)$', mnemonic):
            previous, current = set(), set()
            continue
        operands = [o.strip() for o in words[1].split(',')] if len(words) > 1 else []
        first = variable(operands[0]) if operands else None
        if mnemonic in WIDE_STORES and first in plain and len(operands) == 2 and REGISTER.match(operands[1]):
            # A whole store to a plain variable ends an assignment.
            previous, current = current | {first}, set()
            continue
        if is_wide_read(mnemonic):
            for o in operands[1:]:
                if variable(o) in previous and '[' not in o:
                    found.append(s)
    return found


NAME = re.compile(r'[A-Za-z_][A-Za-z_0-9]*')


def overwritten_stores(text):
    """Whole stores of a plain variable that a later whole store of the same bytes overwrites in the
    same straight run of code with nothing between naming the variable: the first one need not be
    written, as the value that must survive the frame is the last one."""
    plain = plain_variables(text, with_double=True)
    found = []
    pending = {}
    common = True
    for s in statements(text):
        words = s.split(None, 1)
        mnemonic = words[0]
        if mnemonic in ('x86_32', 'x86_64'):
            common = False
            continue
        if mnemonic in ('x86', 'x86_32_64', 'x86_64_32'):
            common = True
            continue
        if mnemonic.endswith(':') or re.match(r'^(stage\d|j[a-z]+|call|ret|loop)$', mnemonic):
            pending.clear()
            continue
        operands = [o.strip() for o in words[1].split(',')] if len(words) > 1 else []
        target = re.match(r'^([A-Za-z_][A-Za-z_0-9]*)(\[(\d+)\])?$', operands[0]) if operands else None
        if (mnemonic == 'movaps' and target and target.group(1) in plain and len(operands) == 2 and
                REGISTER.match(operands[1])):
            key = (target.group(1), target.group(3) or '0')
            if common and key in pending:
                found.append(pending[key])
            if common:
                pending[key] = s
            else:
                pending.pop(key, None)
            continue
        written = mnemonic.startswith(('mov', 'fst', 'dfst', 'fist', 'dfist')) and target
        mentioned = NAME.findall(','.join(operands[1:]) if written else ','.join(operands))
        for name in mentioned:
            for key in [k for k in pending if k[0] == name]:
                del pending[key]
    return found


def translate(twdsp, code):
    with tempfile.NamedTemporaryFile('w', suffix='.dsp', delete=False) as f:
        f.write(code)
        path = f.name
    try:
        out = subprocess.run([twdsp, 'translate', path], capture_output=True, text=True, check=True).stdout
    finally:
        os.unlink(path)
    return out


# The benchmark programs, written as bench/dsp writes them.
def oscillators():
    decl, body = 'streamout out;\nfloat acc', 'acc = 0;\n'
    for v in range(16):
        decl += ', p%d, i%d' % (v, v)
        body += 'p%d = p%d + i%d;\np%d = p%d >= 1 ? p%d - 1 : p%d;\nacc = acc + sin1(p%d);\n' % ((v,) * 8)
    return decl + ';\n' + body + 'out = acc(0) + acc(1) + acc(2) + acc(3);\n'


NOISE = ('int seed;\nfloat noise;\n', 'seed = seed * 1664525 + 1013904223;\nnoise = float(seed) * 4.656612873e-10;\n')


def one_poles():
    code = 'streamout out;\n' + NOISE[0] + 'float k = 0.2' + ''.join(', z%d' % s for s in range(32)) + ';\n' + NOISE[1]
    for s in range(32):
        code += 'z%d = z%d + k * (%s - z%d);\n' % (s, s, 'noise' if s == 0 else 'z%d' % (s - 1), s)
    return code + 'out = z31;\n'


def biquads():
    code = 'streamout out;\n' + NOISE[0] + 'float b0 = 0.01, b1 = 0.02, b2 = 0.01, a1 = 1.6, a2 = -0.69'
    code += ''.join(', x%d, xa%d, xb%d' % (s, s, s) for s in range(17)) + ';\n' + NOISE[1] + 'x0 = noise;\n'
    for s in range(16):
        code += 'x%d = b0 * x%d + b1 * xa%d + b2 * xb%d + a1 * xa%d + a2 * xb%d;\n' % (s + 1, s, s, s, s + 1, s + 1)
        code += 'xb%d = xa%d; xa%d = x%d;\n' % (s, s, s, s)
    return code + 'xb16 = xa16; xa16 = x16;\nout = x16;\n'


def voices():
    decl, body = 'streamout out;\nfloat k = 0.3, decay = 0.00002, acc', 'acc = 0;\n'
    for v in range(16):
        decl += ', p%d, i%d, l%d, e%d' % (v, v, v, v)
        body += 'p%d = p%d + i%d;\np%d = p%d >= 1 ? p%d - 1 : p%d;\n' % ((v,) * 7)
        body += 'l%d = l%d + k * (p%d * 2 - 1 - l%d);\ne%d = max(e%d - decay, 0);\nacc = acc + l%d * e%d;\n' % ((v,) * 8)
    return decl + ';\n' + body + 'out = acc(0) + acc(1) + acc(2) + acc(3);\n'


# The DSP code of the demos twmkplugin builds and of the poly benchmark's voice, as written there.
DEMO_CODES = [
    ('poly demo voice',
     'polyin freq, vel;\npolyboolin gate;\npolyin samplerate;\npolyout y;\npolyboolout done;\n'
     'float phase, env, up, down;\nup = 200 / samplerate;\ndown = 50 / samplerate;\n'
     'phase = phase + freq * 0.5;\nphase = phase >= 1 ? phase - 1 : phase;\n'
     'env = gate ? env + up : env - down;\nenv = env > 1 ? 1 : env;\nenv = env < 0 ? 0 : env;\n'
     'y = sin1(phase) * env * 0.25 * vel;\ndone = env <= 0;\n'),
    ('poly demo join', 'polyin a, stage;\npolyout o;\no = a + stage * 0;\n'),
    ('sample demo gate', 'streamin l, r, g;\nstreamout left, right;\nleft = l * g;\nright = r * g;\n'),
    ('poly benchmark voice',
     'polyin freq, vel;\npolyboolin gate;\npolyout y;\npolyboolout done;\n'
     'float phase, env, up, down, saw, lp, x1, x2, y1, y2;\n'
     'float b0 = 0.0675, b1 = 0.135, b2 = 0.0675, a1 = -1.143, a2 = 0.4128;\n'
     'stage(0) { up = 1 / (0.005 * 44100); down = 1 / (0.02 * 44100); }\n'
     'phase = phase + freq * 0.5;\nphase = phase >= 1 ? phase - 1 : phase;\nsaw = phase * 2 - 1;\n'
     'lp = b0 * saw + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;\nx2 = x1;\nx1 = saw;\ny2 = y1;\ny1 = lp;\n'
     'env = gate ? env + up : env - down;\nenv = env > 1 ? 1 : env;\nenv = env < 0 ? 0 : env;\n'
     'y = lp * env * 0.25 * vel;\ndone = env <= 0;\n'),
]


# Text in the form the translator wrote before packed values were built in registers: the check
# must see both stalls in it.
KNOWN_STALLS = """int a, b, x, __i_st1;
push eax;
mov eax,a[0]; imul eax,b[0]; mov __i_st1[0],eax;
mov eax,a[1]; imul eax,b[1]; mov __i_st1[1],eax;
pop eax;
movaps xmm0,__i_st1;
fld [ecx*4+rax]; fstp _f_tmp[2];
paddd xmm0,_f_tmp;
movaps _f_tmp,xmm0;
addps xmm0,_f_tmp;
"""


# Stores as every assignment once wrote them: the first store of y and of d is overwritten unread;
# the store of z is read (by its lane) before the next one, and the store of w stands before a jump.
KNOWN_OVERWRITE = """float y, z, w;
double d;
movaps xmm0,a;
movaps y,xmm0;
movaps d,xmm0;
movaps d[2],xmm1;
movaps z,xmm0;
mov eax,z[1];
movaps z,xmm0;
movaps d,xmm2;
movaps y,xmm0;
movaps w,xmm1;
jnz hop1;
movaps w,xmm1;
movaps d[2],xmm3;
"""


# A statement reading what the one before stored, as each statement once reloaded its operands.
KNOWN_RELOAD = """float a, y, z;
movaps xmm0,a;
movaps y,xmm0;
movaps xmm0,y;
mulps xmm0,y;
movaps z,xmm0;
"""


def template_64bit(text):
    """A stream primitive's code text as the 64-bit code runs it: a statement a line, without the
    section markers and without the statements of x86_32 sections."""
    kept, mode = [], 'x86'
    for s in statements(text):
        if s in ('x86', 'x86_32', 'x86_64'):
            mode = s
            continue
        if mode != 'x86_32':
            kept.append(s)
    return '\n'.join(s + ';' for s in kept) + '\n'


# A primitive's text that reads back a value it stored whole just before, and one that reads 16
# bytes of lanes stored one by one: the check must see both in their 64-bit form only.
KNOWN_TEMPLATE = ("float a=0;float b=0;int i=0;movaps xmm0,in0;movaps a,xmm0;movaps xmm1,xmm0;subps xmm1,a;"
                  "x86_32;fstp b[0];movaps xmm2,b;x86_64;mov i[0],eax;movaps xmm2,i;x86;movaps out0,xmm1;")


def report(name, text):
    """Prints the findings in one translated text; answers how many there are."""
    found = 0
    for s in stalls(text):
        print('%s: 16-byte load after narrower stores: %s' % (name, s))
        found += 1
    for s in reloads(text):
        print('%s: reload of the value the statement before stored: %s' % (name, s))
        found += 1
    for s in overwritten_stores(text):
        print('%s: store overwritten before anything read it: %s' % (name, s))
        found += 1
    return found


def check_templates(audio_tests):
    found = stalls(template_64bit(KNOWN_TEMPLATE)) + reloads(template_64bit(KNOWN_TEMPLATE))
    if found != ['movaps xmm2,i', 'subps xmm1,a']:
        print('dsp_stall_check: the check misses the findings of the known template: %s' % found)
        return 1
    with tempfile.TemporaryDirectory() as folder:
        env = dict(os.environ, TW_TEMPLATE_TEXT_DIR=folder)
        subprocess.run([audio_tests, '--gtest_filter=StreamTemplateTexts.*'], env=env, check=True,
                       capture_output=True)
        names = sorted(n for n in os.listdir(folder) if n.endswith('.asm'))
        if not names:
            print('dsp_stall_check: %s wrote no template texts' % audio_tests)
            return 1
        failures = 0
        for name in names:
            with open(os.path.join(folder, name)) as f:
                text = template_64bit(f.read())
            failures += report(name, text)
    print('dsp_stall_check: %d templates, %d findings' % (len(names), failures))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 3 and argv[1] == '--templates':
        return check_templates(argv[2])
    if len(argv) != 3:
        sys.stderr.write(__doc__.split('\n\n')[1] + '\n')
        return 2
    twdsp, source = argv[1], argv[2]
    if len(stalls(KNOWN_STALLS)) != 2:
        print('dsp_stall_check: the check misses the stalls of the known text: %s' % stalls(KNOWN_STALLS))
        return 1
    if reloads(KNOWN_RELOAD) != ['movaps xmm0,y', 'mulps xmm0,y']:
        print('dsp_stall_check: the check misses the reloads of the known text: %s' % reloads(KNOWN_RELOAD))
        return 1
    if overwritten_stores(KNOWN_OVERWRITE) != ['movaps d,xmm0', 'movaps y,xmm0']:
        print('dsp_stall_check: the check misses the overwritten stores of the known text: %s' %
              overwritten_stores(KNOWN_OVERWRITE))
        return 1
    corpus = [('oscillators', oscillators()), ('one-pole chain', one_poles()), ('biquad chain', biquads()),
              ('voice bank', voices())]
    with open(os.path.join(source, 'scripts', 'demo.dsp')) as f:
        corpus.append(('demo.dsp', f.read()))
    corpus += DEMO_CODES
    oracle = os.path.join(source, 'tests', 'dsp', 'dsp_oracle.py')
    for seed in (1, 2, 3):
        cases = subprocess.run([sys.executable, oracle, 'cases', '--seed', str(seed), '--count', '60'],
                               capture_output=True, text=True, check=True).stdout
        for n, line in enumerate(l for l in cases.split('\n') if l.startswith('code ')):
            corpus.append(('random seed %d case %d' % (seed, n), line[5:]))
    failures = 0
    for name, code in corpus:
        text = translate(twdsp, code)
        if not text.strip():
            print('%s: did not translate' % name)
            failures += 1
            continue
        failures += report(name, text)
    print('dsp_stall_check: %d programs, %d findings' % (len(corpus), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
