"""twio runs the network server; this script is its client on 127.0.0.1 and checks what twio
prints. Every wait is bounded."""
import os
import socket
import subprocess
import sys
import tempfile
import time

twio = sys.argv[1]
probe = socket.socket()
probe.bind(('127.0.0.1', 0))
port = probe.getsockname()[1]
probe.close()

script = f'''new 1115
set 0 "127.0.0.1"
set 1 {port}
set 8 1
trigger 3
print 0
wait 2 "hello" 10000
set 5 "bye"
trigger 7
wait 3 1 5000
trigger 4
print 0
print 1
'''
with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, 'server.twio')
    with open(path, 'w') as f:
        f.write(script)
    env = dict(os.environ)
    for name in ('http_proxy', 'https_proxy', 'HTTP_PROXY', 'HTTPS_PROXY', 'DISPLAY'):
        env.pop(name, None)
    proc = subprocess.Popen([twio, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    client = None
    # A sanitizer build on a loaded machine can take many seconds to start.
    deadline = time.time() + 60
    while client is None and time.time() < deadline and proc.poll() is None:
        try:
            client = socket.create_connection(('127.0.0.1', port), timeout=5)
        except ConnectionRefusedError:
            time.sleep(0.02)
    assert client is not None, 'the server never listened'
    client.sendall(b'hello')
    got = b''
    while b'bye' not in got:
        part = client.recv(100)
        assert part, 'connection ended early: %r' % got
        got += part
    rest = b''
    while True:
        part = client.recv(100)
        if not part:
            break
        rest += part
    try:
        out, err = proc.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise
    lines = out.decode('latin-1').splitlines()
    print('\n'.join(lines))
    assert proc.returncode == 0, (proc.returncode, err)
    assert '0 = 1' in lines, lines
    assert 'fire 2 "hello"' in lines, lines
    assert any(l.startswith('fire 4 ') and 'Received 5 bytes : \\"hello\\"\\r\\n' in l for l in lines), lines
    # The send input's first trigger sends once (its new link triggers it; no second firing
    # follows); the stream may join messages.
    stream = got + rest
    assert stream.count(b'bye') == 1 and stream.endswith(b'@TW:NOTRUNNING@'), stream
    assert lines[-2:] == ['0 = 0', '1 = ""'], lines[-2:]

# A type that is not built answers 2 with its line.
proc = subprocess.run([twio, '-'], input=b'new 9999\n', capture_output=True, timeout=30)
assert proc.returncode == 2 and b'twio: type 9999 is not built' in proc.stdout, proc
# A failed line answers 1 with its number.
proc = subprocess.run([twio, '-'], input=b'new 1115\nset 1 "text"\n', capture_output=True, timeout=30)
assert proc.returncode == 1 and b'twio: line 2: ' in proc.stdout, proc
print('ok')
