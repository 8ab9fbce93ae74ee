"""twio feeds a PNG file (written by rgb_png.py with zlib and struct) to the Canny edge component: a white
rectangle on black gives edges on its border and none inside or outside."""
import os
import subprocess
import sys
import tempfile

from rgb_png import png


twio = sys.argv[1]
env = dict(os.environ)
env.pop('DISPLAY', None)
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, 'box.png')
    png(path, 40, 30, lambda x, y: (255, 255, 255) if 10 <= x < 30 and 8 <= y < 22 else (0, 0, 0))
    script = f'''new 650
set 1 50
set 2 150
send 0 @{path}
print 0
pixel 0 20 15
pixel 0 3 3
pixel 0 9 15
pixel 0 10 15
'''
    out = subprocess.run([twio, '-'], input=script.encode(), capture_output=True, timeout=60, env=env)
    lines = out.stdout.decode().splitlines()
    print('\n'.join(lines))
    assert out.returncode == 0, out
    assert '0 = 40x30' in lines, lines
    assert '0@20,15 = 0,0,0,255' in lines and '0@3,3 = 0,0,0,255' in lines, lines
    assert '0@9,15 = 255,255,255,255' in lines or '0@10,15 = 255,255,255,255' in lines, lines
    # A file GDI+ cannot read is refused with a reason.
    bad = subprocess.run([twio, '-'], input=f'new 650\nset 0 @{folder}/none.png\n'.encode(), capture_output=True,
                         timeout=60, env=env)
    assert bad.returncode == 1 and b'cannot read the picture' in bad.stdout + bad.stderr, bad
print('ok')
