"""twio downloads a PNG from the python3 HTTP peer of the I/O tests and prints one of its pixels;
the peer wrote the PNG with zlib and struct. A download from a listener that never answers times
out, and the debug output's line that says so ends its line."""
import os
import socket
import subprocess
import sys
import time

twio, peer_script = sys.argv[1], sys.argv[2]
env = dict(os.environ)
for name in ('http_proxy', 'https_proxy', 'HTTP_PROXY', 'HTTPS_PROXY', 'all_proxy', 'ALL_PROXY', 'DISPLAY'):
    env.pop(name, None)
peer = subprocess.Popen([sys.executable, '-u', peer_script], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
try:
    port = int(peer.stdout.readline().split()[1])
    script = f'''new 653
print 0
set 0 "http://127.0.0.1:{port}/png"
trigger 1
wait 0 3x2 10000
pixel 0 2 0
pixel 0 0 1
'''
    out = subprocess.run([twio, '-'], input=script.encode(), capture_output=True, timeout=60, env=env)
    lines = out.stdout.decode().splitlines()
    print('\n'.join(lines))
    assert out.returncode == 0, out
    assert lines[0] == '0 = null', lines
    assert '0@2,0 = 0,0,255,255' in lines and '0@0,1 = 10,20,30,255' in lines, lines
    assert 'fire 0 3x2' in lines, lines
    # The system completes the connection; nobody ever answers on it.
    silent = socket.socket()
    silent.bind(('127.0.0.1', 0))
    silent.listen(8)
    url = f'http://127.0.0.1:{silent.getsockname()[1]}/png'
    # The output fires (empty) once the download has timed out; then twio's input ends.
    run = subprocess.Popen([twio, '-'], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=dict(env, TW_DEBUG_OUTPUT='1', TW_HTTP_IDLE_TIMEOUT_MS='400'))
    try:
        run.stdin.write(f'new 653\nset 0 "{url}"\ntrigger 1\n'.encode())
        fired, deadline = False, time.monotonic() + 30
        while not fired and time.monotonic() < deadline:
            run.stdin.write(b'run 100\nprint 0\n')
            run.stdin.flush()
            for line in iter(run.stdout.readline, b''):
                fired = fired or line.strip() == b'fire 0 null'
                if line.startswith(b'0 = '):
                    break
        assert fired, 'the download never ended'
        run.stdin.close()
        err = run.stderr.read()
        run.wait(timeout=60)
    finally:
        run.kill()
    assert f'HTTP download of {url} timed out: no data for 400 ms\n'.encode() in err, err
    silent.close()
finally:
    peer.kill()
    peer.wait()
print('ok')
