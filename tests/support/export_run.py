"""What the end-to-end checks of exported plug-ins share: single-precision rounding, and a run that
counts its failed checks and exports plug-ins with twmkplugin."""
import os
import struct
import subprocess


def f32(x):
    """x rounded to single precision, as the generated code stores it."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


class ExportRun:
    def __init__(self, mkplugin, host, work):
        self.mkplugin, self.host, self.work = mkplugin, host, work
        self.failures = 0

    def check(self, ok, what):
        print(('ok   ' if ok else 'FAIL ') + what)
        if not ok:
            self.failures += 1

    def export(self, name, *args):
        """twmkplugin WORK/NAME.so --name NAME ARGS...; the plug-in's path."""
        plugin = os.path.join(self.work, name + '.so')
        if os.path.exists(plugin):
            os.remove(plugin)
        result = subprocess.run([self.mkplugin, plugin, '--name', name] + list(args), capture_output=True, text=True)
        self.check(result.returncode == 0, '%s exports %s' % (name, result.stderr.strip()))
        return plugin
