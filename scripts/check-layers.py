#!/usr/bin/env python3
"""Fails when a folder includes a folder above it.

The floors, lowest first: platform/ includes nothing of the system; asm/, catalogue/, theme/ and
resources/ stand on platform/ (catalogue/ also on theme/, for the colours and fonts of its drawn
parts); engine/ is the core; the component folders stand on the core and below; plugin/ and
editor/ sit on top; tools/ use everything; tests/ and bench/ may include anything
but each other's files only within their own folder.
"""
import os
import re
import subprocess
import sys

BASE = {'platform'}
DATA = BASE | {'asm', 'catalogue', 'theme', 'resources'}
CORE = DATA | {'engine'}
COMPONENTS = {'retired', 'values', 'dsp', 'audio', 'views', 'ruby', 'codeedit', 'io'}
ALLOWED = {
    'platform': set(),
    'asm': BASE, 'catalogue': BASE | {'theme'}, 'theme': BASE, 'resources': BASE,
    'engine': DATA,
    **{c: CORE | COMPONENTS for c in COMPONENTS},
    'plugin': CORE | COMPONENTS,
    'editor': CORE | COMPONENTS | {'plugin'},
    'tools': CORE | COMPONENTS | {'plugin', 'editor'},
    'bench': CORE | COMPONENTS | {'plugin', 'editor', 'tools'},
    'tests': CORE | COMPONENTS | {'plugin', 'editor', 'tools'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/', re.M)


def main():
    top = subprocess.check_output(['git', 'rev-parse', '--show-toplevel'], text=True).strip()
    os.chdir(top)
    files = subprocess.check_output(['git', 'ls-files', '-co', '--exclude-standard'], text=True).split('\n')
    bad = []
    for path in files:
        if not path.endswith(('.h', '.cpp', '.c', '.S')) or not os.path.exists(path):
            continue
        folder = path.split('/')[0]
        if folder not in ALLOWED:
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        for m in INCLUDE.finditer(text):
            target = m.group(1)
            if target != folder and target in ALLOWED and target not in ALLOWED[folder]:
                line = text.count('\n', 0, m.start()) + 1
                bad.append(f'{path}:{line}: {folder}/ includes {target}/, which stands above it')
    for b in bad:
        print(b)
    if bad:
        return 1
    print('layers: every include points down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
