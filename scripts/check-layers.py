#!/usr/bin/env python3
"""Fails when a folder includes a folder above it, or a room includes a room above it.

The floors, lowest first: platform/ includes nothing of the system; asm/, catalogue/, theme/ and
resources/ stand on platform/ (catalogue/ also on theme/, for the colours and fonts of its drawn
parts); engine/ is the core; the component folders stand on the core and on the component folders
below them (codeedit/ and retired/, then values/, audio/, dsp/, views/, ruby/, io/); plugin/ and
editor/ sit on top, library/ (the plug-in library's entry) above both; tools/ use everything; tests/ and bench/ may include anything but each other's
files only within their own folder.

Inside a folder with rooms (subfolders by concern, also one level down, as platform/ui/), a room includes only itself and the rooms
listed before it; files directly in the folder (its registration of every room) may include any
room, and no room includes them. `--root DIR` checks another tree (the check's own test plants an upward include there).
"""
import os
import re
import subprocess
import sys

BASE = {'platform'}
DATA = BASE | {'asm', 'catalogue', 'theme', 'resources'}
CORE = DATA | {'engine'}
# Component folders, lowest first: each may include those before it.
COMPONENT_ORDER = ['codeedit', 'retired', 'values', 'audio', 'dsp', 'views', 'ruby', 'io']
COMPONENTS = set(COMPONENT_ORDER)
ALLOWED = {
    'platform': set(),
    'asm': BASE, 'catalogue': BASE | {'theme'}, 'theme': BASE, 'resources': BASE,
    'engine': DATA,
    **{c: CORE | set(COMPONENT_ORDER[:i]) for i, c in enumerate(COMPONENT_ORDER)},
    'plugin': CORE | COMPONENTS,
    'editor': CORE | COMPONENTS | {'plugin'},
    'library': CORE | COMPONENTS | {'plugin', 'editor'},
    'tools': CORE | COMPONENTS | {'plugin', 'editor'},
    'bench': CORE | COMPONENTS | {'plugin', 'editor', 'tools'},
    'tests': CORE | COMPONENTS | {'plugin', 'editor', 'tools'},
}
# The rooms of each folder, lowest first.
ROOMS = {
    'engine': ['midi', 'support', 'core', 'component', 'runtime', 'moduletypes', 'modules', 'panels', 'synth'],
    'values': ['support', 'any', 'arrays', 'logic', 'text', 'parse', 'routing', 'system'],
    'audio': ['stream', 'poly', 'primitives', 'mem', 'wavefile', 'midi', 'devices', 'sequencer'],
    'views': ['base', 'values', 'pictures', 'draw', 'input', 'dialogs', 'text'],
    'ruby': ['link', 'host', 'classes', 'component', 'body', 'bridges', 'script'],
    'io': ['base', 'net', 'serial', 'hid', 'board', 'gsmio', 'phidgets', 'gameinput', 'wii', 'vision', 'media',
           'system', 'daq', 'zigbee', 'energy', 'telemetry', 'userlib'],
    'editor': ['handle', 'modulefile', 'guiedit', 'view', 'undo', 'dialogs', 'window', 'input', 'toolbox', 'hosting'],
    'platform/ui': ['window', 'transfer', 'backends', 'menus', 'controls', 'dialogs'],
    'theme': ['settings', 'themes', 'drawing', 'controls'],
    'codeedit': ['text', 'view', 'editor'],
    'platform/gdiplus': ['base', 'classes'],
    'dsp': ['translator', 'colouring', 'component'],
    'asm': ['code', 'assembler', 'disasm', 'run'],
}
# Headers of the engine object that no component folder may include: components reach the engine
# through its services interface.
ENGINE_OBJECT = {'engine/synth/Synth.h', 'engine/runtime/SynthAudio.h'}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"(([a-z]+)/[^"]+)"', re.M)


def rooms_folder(path):
    """The folder with rooms that holds path ('platform/ui' or 'audio'), else its top folder."""
    parts = path.split('/')
    nested = '/'.join(parts[:2])
    return nested if nested in ROOMS else parts[0]


def room_of(path):
    folder = rooms_folder(path)
    parts = path.split('/')[folder.count('/') + 1:]
    if len(parts) > 1 and folder in ROOMS:
        return parts[0]
    return None


def check_file(path, text, known, used):
    bad = []
    folder = path.split('/')[0]
    for m in INCLUDE.finditer(text):
        target_path, target = m.group(1), m.group(2)
        line = text.count('\n', 0, m.start(1)) + 1
        if target != folder:
            if target in ALLOWED and folder in ALLOWED and target not in ALLOWED[folder]:
                bad.append(f'{path}:{line}: {folder}/ includes {target}/, which stands above it')
            if folder in COMPONENTS and target_path in ENGINE_OBJECT:
                if (path, target_path) in known:
                    used.add((path, target_path))
                else:
                    bad.append(f'{path}:{line}: a component includes {target_path}; use the engine services')
            continue
        rooms = rooms_folder(path)
        if rooms_folder(target_path) != rooms:
            continue
        here, there = room_of(path), room_of(target_path)
        if here is not None and there is None and rooms in ROOMS:
            # The files at the top of a folder with rooms register every room: no room includes them.
            bad.append(f'{path}:{line}: room {here} includes {target_path}, at the top of {rooms}/')
            continue
        if here is None or there is None or here == there:
            continue
        order = ROOMS[rooms]
        if here not in order or there not in order:
            bad.append(f'{path}:{line}: room {there or here} of {rooms}/ is not in the room order')
        elif order.index(there) > order.index(here):
            if (path, target_path) in known:
                used.add((path, target_path))
            else:
                bad.append(f'{path}:{line}: room {here} includes room {there}, which stands above it')
    return bad


def main():
    root = None
    if len(sys.argv) == 3 and sys.argv[1] == '--root':
        root = sys.argv[2]
    top = root or subprocess.check_output(['git', 'rev-parse', '--show-toplevel'], text=True).strip()
    os.chdir(top)
    if root:
        files = [os.path.relpath(os.path.join(d, f)) for d, _, fs in os.walk('.') for f in fs]
    else:
        files = subprocess.check_output(['git', 'ls-files', '-co', '--exclude-standard'], text=True).split('\n')
    # Includes that still break a rule and are yet to go: "FILE -> INCLUDED" lines. A listed
    # include that is gone must leave the list, so it only shrinks.
    known = set()
    known_file = os.path.join('scripts', 'layers-known.txt')
    if os.path.exists(known_file):
        for l in open(known_file):
            if '->' in l and not l.startswith('#'):
                a, b = l.split('->')
                known.add((a.strip(), b.strip()))
    used = set()
    bad = []
    for path in sorted(files):
        if not path.endswith(('.h', '.cpp', '.c', '.S')) or not os.path.exists(path):
            continue
        if path.split('/')[0] not in ALLOWED:
            continue
        with open(path, encoding='utf-8', errors='replace') as f:
            bad += check_file(path, f.read(), known, used)
    for a, b in sorted(known - used):
        bad.append(f'{known_file}: {a} no longer includes {b}: take the line out')
    for b in bad:
        print(b)
    if bad:
        return 1
    print('layers: every include points down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
