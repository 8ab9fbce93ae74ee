"""twio runs the USB-1208FS board component where no Universal Library exists: after a few ticks
the status output fires once and reads "NOBOARD"; no reading fires."""
import subprocess
import sys

twio = sys.argv[1]
script = 'new 1025\nrun 50\nprint 0\n'
out = subprocess.run([twio, '-'], input=script, capture_output=True, text=True, timeout=30)
assert out.returncode == 0, out.stdout + out.stderr
lines = out.stdout.splitlines()
assert lines == ['fire 0 "NOBOARD"', '0 = "NOBOARD"'], lines
print('ok')
