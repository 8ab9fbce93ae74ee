"""twio feeds inputs as the editor does: a first trigger or send reaches its input once, also when the
new link itself triggers it; a text input that a component reads as a number list (the colour
detection's bounds) takes "h,s,v". The picture is a PNG written by rgb_png.py: a red
box 30 x 22 at (10, 8) on black."""
import os
import subprocess
import sys
import tempfile

from rgb_png import png


def run(script):
    out = subprocess.run([twio, '-'], input=script.encode(), capture_output=True, timeout=60, env=env)
    lines = out.stdout.decode().splitlines()
    assert out.returncode == 0, out
    return lines


twio = sys.argv[1]
env = dict(os.environ)
env.pop('DISPLAY', None)

# The network client's send input triggers when linked: the first trigger still sends once.
lines = run('new 1116\nset 9 1\ntrigger 8\nprint 3\n')
assert lines[-1] == '3 = "No connection - cannot send data\\r\\n"', lines

with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, 'box.png')
    png(path, 60, 40, lambda x, y: (255, 0, 0) if 10 <= x < 40 and 8 <= y < 30 else (0, 0, 0))
    lines = run(f'new 598\nset 1 "0,100,100"\nset 2 "10,255,255"\nset 3 10\nsend 0 @{path}\nprint 1\nprint 2\n')
    print('\n'.join(lines))
    # One picture sent, one picture out; the box found from the bounds given as texts.
    assert lines.count('fire 0 60x40') == 1, lines
    assert lines[-2:] == ['1 = 10,8,30,22', '2 = 1'], lines
    # Bounds that leave the red out find nothing.
    lines = run(f'new 598\nset 1 "100,100,100"\nset 2 "140,255,255"\nset 3 10\nsend 0 @{path}\nprint 2\n')
    assert lines[-1] == '2 = 0', lines
print('ok')
