"""twio refreshes the generic HID component on this machine's hidapi: outputs 1 to 3 fire with
the lists hidapi gives (empty where no hidraw device exists, as in containers and CI), and
opening position 0 then fires nothing when nothing is listed."""
import glob
import subprocess
import sys

twio = sys.argv[1]
script = 'new 1065\ntrigger 5\nset 0 0\ntrigger 1\nprint 0\n'
out = subprocess.run([twio, '-'], input=script, capture_output=True, text=True, timeout=30)
assert out.returncode == 0, out.stdout + out.stderr
lines = out.stdout.splitlines()
fired = [line.split()[1] for line in lines if line.startswith('fire ')]
assert fired[:3] == ['1', '2', '3'], lines
if not glob.glob('/dev/hidraw*'):
    assert lines[:3] == ['fire 1 []', 'fire 2 []', 'fire 3 []'], lines
    assert fired == ['1', '2', '3'], lines
    assert lines[-1] == '0 = 0', lines
print('ok')
