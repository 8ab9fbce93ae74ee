#!/usr/bin/env python3
"""The include check on small trees of its own: each planted include that runs up a floor fails it,
each that points down passes, and a known exception that no longer holds fails it too."""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers.py')

CASES = [
    # (name, {path: text}, known-list text or None, expect failure)
    ('room includes a lower room', {'audio/mem/A.cpp': '#include "audio/stream/B.h"\n'}, None, False),
    ('room includes a higher room', {'audio/stream/A.cpp': '#include "audio/mem/B.h"\n'}, None, True),
    ('room includes the top of its folder', {'audio/mem/A.cpp': '#include "audio/AudioPrimitives.h"\n'}, None, True),
    ('folder top includes any room', {'audio/AudioPrimitives.cpp': '#include "audio/sequencer/S.h"\n'}, None, False),
    ('room not in the order', {'values/other/A.cpp': '#include "values/any/B.h"\n'}, None, True),
    ('lower component folder includes a higher one', {'values/any/A.cpp': '#include "audio/mem/B.h"\n'}, None, True),
    ('higher component folder includes a lower one', {'views/draw/A.cpp': '#include "values/any/B.h"\n'}, None, False),
    ('component includes the engine object', {'dsp/A.cpp': '\n#include "engine/synth/Synth.h"\n'}, None, True),
    ('component includes the engine services', {'dsp/A.cpp': '#include "engine/core/EngineServices.h"\n'}, None, False),
    ('known exception still holds', {'dsp/A.cpp': '#include "engine/synth/Synth.h"\n'},
     'dsp/A.cpp -> engine/synth/Synth.h\n', False),
    ('known exception no longer holds', {'dsp/A.cpp': '#include "engine/component/Inst.h"\n'},
     'dsp/A.cpp -> engine/synth/Synth.h\n', True),
    ('engine room includes a higher room', {'engine/core/A.cpp': '#include "engine/modules/P.h"\n'}, None, True),
    ('platform includes the engine', {'platform/base/A.cpp': '#include "engine/component/Inst.h"\n'}, None, True),
    ('ui room includes a lower room', {'platform/ui/dialogs/A.cpp': '#include "platform/ui/window/B.h"\n'}, None, False),
    ('ui room includes a higher room', {'platform/ui/window/A.cpp': '#include "platform/ui/dialogs/B.h"\n'}, None, True),
    ('ui room includes the top of its folder', {'platform/ui/menus/A.cpp': '#include "platform/ui/B.h"\n'}, None, True),
    ('ui room includes another platform folder', {'platform/ui/window/A.cpp': '#include "platform/base/B.h"\n'}, None, False),
    ('platform folder includes a ui room', {'platform/base/A.cpp': '#include "platform/ui/dialogs/B.h"\n'}, None, False),
    ('theme room includes a higher room', {'theme/settings/A.cpp': '#include "theme/controls/B.h"\n'}, None, True),
]


def run(files, known):
    root = tempfile.mkdtemp()
    try:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        if known is not None:
            os.makedirs(os.path.join(root, 'scripts'), exist_ok=True)
            with open(os.path.join(root, 'scripts', 'layers-known.txt'), 'w') as f:
                f.write(known)
        r = subprocess.run([sys.executable, CHECK, '--root', root], capture_output=True, text=True)
        return r.returncode, r.stdout
    finally:
        shutil.rmtree(root)


def main():
    failed = 0
    for name, files, known, expect_fail in CASES:
        code, out = run(files, known)
        if (code != 0) != expect_fail:
            failed += 1
            print(f'FAIL {name}: exit {code}\n{out}')
    print(f'{len(CASES) - failed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
