"""twio plays a two-second clip (a YUV4MPEG2 file written here) through the VLC video input, muted:
once the clip has played out, the state output fires and reads stopped and the position fires and
reads 100; and no audio output is opened on the way (it would ask for a sound server)."""
import os
import subprocess
import sys
import tempfile

MAKE_CLIP = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'io', 'media', 'make_y4m.py')

twio = sys.argv[1]
with tempfile.TemporaryDirectory() as folder:
    clip = os.path.join(folder, 'clip.y4m')
    subprocess.run([sys.executable, MAKE_CLIP, clip, '32', '24', '50'], check=True, timeout=60)
    script = f'new 661\nset 0 "{clip}"\nset 9 1\ntrigger 3\nwait 1 1 20000\nwait 1 0 20000\nprint 1\nprint 2\n'
    run = subprocess.run([twio, '-'], input=script.encode(), capture_output=True, timeout=120,
                         env=dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder))
    lines = run.stdout.decode().splitlines()
    assert run.returncode == 0, (run.returncode, lines[-5:], run.stderr.decode()[-2000:])
    assert lines[-2:] == ['1 = 0', '2 = 100'], lines[-8:]
    assert 'fire 1 1' in lines and 'fire 1 0' in lines and 'fire 2 100' in lines, lines[-8:]
    err = run.stderr.decode()
    assert 'audio output' not in err and 'PulseAudio' not in err, err[-2000:]
print('ok')
