"""twio drives the I/O board component over a Bluetooth serial port whose far end is the python3
board of the I/O tests on a pseudo-terminal; the outputs must follow the board's replies. Every
wait is bounded."""
import os
import subprocess
import sys

twio, board_script = sys.argv[1], sys.argv[2]
board = subprocess.Popen([sys.executable, '-u', board_script], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         text=True)
try:
    slave = board.stdout.readline().strip()
    assert slave.startswith('/dev/'), slave
    script = '''new 1074
set 1 "COM391"
trigger 0
wait 0 1 5000
wait 2 1 5000
wait 9 1800 5000
print 1
print 4
print 6
'''
    env = dict(os.environ, TW_COMPORT_391=slave)
    env.pop('DISPLAY', None)
    out = subprocess.run([twio, '-'], input=script, capture_output=True, text=True, env=env, timeout=60)
    assert out.returncode == 0, out.stdout + out.stderr
    lines = out.stdout.splitlines()
    assert 'fire 1 "Bluetooth connecting..."' in lines, lines
    assert '1 = "Bluetooth Acquired (no other version info available when using Bluetooth)"' in lines, lines
    assert '4 = 1' in lines, lines      # B input 3
    assert '6 = 258' in lines, lines    # A input 1: 0x0102
    board.stdin.write('log\n')
    board.stdin.flush()
    commands = board.stdout.readline().split()
    assert commands[:2] == ['23562345', '23522345'], commands
    assert all(c.endswith('2345') for c in commands), commands
finally:
    board.stdin.close()
    board.wait(timeout=10)
print('ok')
