#!/usr/bin/env python3
"""End to end through the test host: the user-library demo exported by twmkplugin with a library
compiled here (cc). Parameter 0 "In" set to 0.25 makes parameter 1 "Out" 0.5 (the library
doubles it) by path, embedded in the component (--embed) and as a payload item (--embed-dlls),
the last two also after the library file is deleted; twpayload lists the library item only for
--embed-dlls. By path a deleted library, a Windows DLL or a faulting function leave "Out" as it
was, with their debug line, and the host runs on.

usage: userlib_demo_check.py TWMKPLUGIN TWHOST TWPAYLOAD WORKDIR"""
import os
import shutil
import subprocess
import sys

twmkplugin, twhost, twpayload, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

SCALE = r'''
#include <stdint.h>
typedef union { float f; int32_t i; void* p; } slot;
void process(int32_t n, slot* ins, slot* outs) { if (n > 0) outs[0].f = ins[0].f * 2.0f; }
'''
FAULT = r'''
#include <stdint.h>
void process(int32_t n, void* ins, void* outs) { (void)n; (void)ins; (void)outs; *(volatile int*)0 = 1; }
'''
failures = []
passed = []


def check(condition, what):
    print(('ok   ' if condition else 'FAIL ') + what)
    (passed if condition else failures).append(what)


def compile_library(name, source):
    c = os.path.join(work, name + '.c')
    so = os.path.join(work, name)
    with open(c, 'w') as f:
        f.write(source)
    subprocess.run(['cc', '-shared', '-fPIC', '-O2', '-o', so, c], check=True)
    return so


def export(lib, *options):
    plugin = os.path.join(work, 'p-%d.so' % len(os.listdir(work)))
    r = subprocess.run([twmkplugin, plugin, '--demo', 'userlib', '--lib', lib] + list(options),
                       capture_output=True, text=True)
    check(r.returncode == 0, 'export %s %s: %s' % (os.path.basename(lib), ' '.join(options), r.stderr.strip()))
    return plugin


def run(plugin):
    script = os.path.join(work, 'script.twh')
    with open(script, 'w') as f:
        f.write('open %s\nparam set 1 0.75\nparam set 0 0.25\nparam get 1\n' % plugin)
    env = dict(os.environ, TW_DEBUG_OUTPUT='1')
    r = subprocess.run([twhost, script], capture_output=True, text=True, env=env, timeout=120)
    out = [line for line in r.stdout.splitlines() if line.startswith('param: 1 ')]
    return r.returncode, (out[-1].split()[2] if out else None), r.stderr


def items(plugin):
    r = subprocess.run([twpayload, 'list', plugin], capture_output=True, text=True, check=True)
    return [line.split('\t')[0] for line in r.stdout.splitlines()]


scale = compile_library('libscale.so', SCALE)

status, out, err = run(export(scale))
check(status == 0 and out == '0.500000', 'by path: Out is %s' % out)

for option in ('--embed', '--embed-dlls'):
    lib = os.path.join(work, 'copy%s.so' % option)
    shutil.copy(scale, lib)
    plugin = export(lib, option)
    status, out, err = run(plugin)
    check(status == 0 and out == '0.500000', '%s: Out is %s' % (option, out))
    os.remove(lib)
    status, out, err = run(plugin)
    check(status == 0 and out == '0.500000', '%s, library deleted: Out is %s' % (option, out))
    listed = items(plugin)
    if option == '--embed-dlls':
        check(listed == ['mod.twq', lib], '%s: payload items %s' % (option, listed))
    else:
        check(listed == ['mod.twq'], '%s: payload items %s' % (option, listed))

lib = os.path.join(work, 'gone.so')
shutil.copy(scale, lib)
plugin = export(lib)
os.remove(lib)
status, out, err = run(plugin)
check(status == 0 and out == '0.750000', 'by path, library deleted: Out stays, is %s' % out)
check(('User library "%s" refused: no such file' % lib) in err, 'by path, library deleted: refused line')

stub = os.path.join(work, 'stub.dll')
with open(stub, 'wb') as f:
    f.write(b'MZ' + bytes(0x3a) + (0x40).to_bytes(4, 'little') + b'PE\0\0' + bytes(64))
status, out, err = run(export(stub))
check(status == 0 and out == '0.750000', 'a Windows DLL: the host runs on, Out is %s' % out)
check(('User library "%s" refused: a Windows DLL' % stub) in err, 'a Windows DLL: refused line')

fault = compile_library('libfault.so', FAULT)
status, out, err = run(export(fault))
check(status == 0 and out == '0.750000', 'a faulting function: the host runs on, Out is %s' % out)
check(('User library "%s" function "process" faulted: SIGSEGV' % fault) in err, 'a faulting function: fault line')

print('userlib: %d passed, %d failed' % (len(passed), len(failures)))
sys.exit(1 if failures else 0)
