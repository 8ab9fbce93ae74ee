"""twio runs the racing telemetry component against the python3 writer of the I/O tests (mmap on
/dev/shm, named through TW_IRSDK_MAP): once connected, and after the writer's last sample, output 1
holds exactly the text formatted here for that sample."""
import os
import subprocess
import sys
import threading
import time

twio, writer_dir = sys.argv[1], sys.argv[2]
sys.path.insert(0, writer_dir)
import telemetry_writer  # noqa: E402


def quoted(text):
    out = '"'
    for c in text:
        out += {'\r': '\\r', '\n': '\\n', '\t': '\\t', '"': '\\"', '\\': '\\\\'}.get(c, c)
    return out + '"'


name = 'tw_twio_racing_%d' % os.getpid()
block = telemetry_writer.Block(name)
connected = threading.Event()
last = [0]


def feed():
    # New samples every 20 ms until twio reports the connection, then ten more, then none.
    tick, after = 1, 0
    while after < 10 and tick < 5000:
        block.sample(tick)
        last[0] = tick
        tick += 1
        after += connected.is_set()
        time.sleep(0.02)


writer = threading.Thread(target=feed)
writer.start()
script = 'new 1090\nsend 0 1\nwait 0 1 20000\nrun 1500\nprint 1\nsend 0 0\nprint 0\n'
env = dict(os.environ, TW_IRSDK_MAP='/' + name)
proc = subprocess.Popen([twio, '-'], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                        text=True, env=env)
proc.stdin.write(script)
proc.stdin.close()
lines = []
for line in proc.stdout:
    line = line.rstrip('\n')
    lines.append(line)
    if line == 'fire 0 1':
        connected.set()
connected.set()
proc.wait(timeout=60)
writer.join()
block.close()
err = proc.stderr.read()
assert proc.returncode == 0, '\n'.join(lines) + err
assert 'fire 0 1' in lines, lines
expected = telemetry_writer.expected(last[0])
assert '1 = ' + quoted(expected) in lines, (last[0], lines[-6:])
# Switched off: output 0 fires false, and reads false.
assert lines[-2:] == ['fire 0 0', '0 = 0'], lines[-4:]
print('ok')
