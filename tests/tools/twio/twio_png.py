"""twio downloads a PNG from the python3 HTTP peer of the I/O tests and prints one of its pixels;
the peer wrote the PNG with zlib and struct."""
import os
import subprocess
import sys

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
finally:
    peer.kill()
    peer.wait()
print('ok')
