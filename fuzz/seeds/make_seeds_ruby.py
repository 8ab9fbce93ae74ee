#!/usr/bin/env python3
"""Writes the seed corpora of the Ruby fuzz targets into fuzz/corpus (or OUT):

  python3 fuzz/seeds/make_seeds_ruby.py [OUT]

ruby_marshal: Marshal 4.8 dumps made by the system ruby of the values scripts keep in their state
(numbers, texts in Windows-1252, arrays, hashes, structs, objects, ranges, shared values), and the
user-defined texts of the script classes (Frame, Midi, Color, Font, StringFormat, Pen, Brush).
ruby_record: Ruby component records at file version 161 (selector byte 46) carrying the scripts of
the exported demos and of the component's tests, their connectors, script state made by the system
ruby the way the component stores it ([@ins, @outs, saveState]) and line flags.
"""
import os
import struct
import subprocess
import sys

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Connector types (catalogue/ConnectorDataType.h).
CT_STRING, CT_FLOAT, CT_INT, CT_MIDI, CT_AREA, CT_COLOUR, CT_VALUE = 1, 2, 3, 4, 8, 13, 51


def ruby_dumps(expressions):
    script = ('$stdout.binmode; ARGV.each { |e| d = Marshal.dump(eval(e)); '
              '$stdout.write([d.bytesize].pack("N") + d) }')
    out = subprocess.run(['/usr/bin/ruby', '-e', script] + expressions, check=True, capture_output=True).stdout
    dumps, at = [], 0
    while at < len(out):
        (n,) = struct.unpack('>I', out[at:at + 4])
        dumps.append(out[at + 4:at + 4 + n])
        at += 4 + n
    return dumps


def marshal_long(n):
    if n == 0:
        return b'\x00'
    if 0 < n < 123:
        return bytes([n + 5])
    raw = struct.pack('<i', n).rstrip(b'\x00')
    return bytes([len(raw)]) + raw


def user_defined(cls, text):
    """A value of a class with _dump/_load, inside an array: [cls._load(text)]."""
    name = cls.encode()
    return b'\x04\x08[\x06u:' + marshal_long(len(name)) + name + marshal_long(len(text)) + text


def cstring(text):
    raw = text.encode('cp1252')
    n = len(raw)
    head = bytes([n]) if n < 0xFF else b'\xff' + struct.pack('<H', n)
    return head + raw


def record(code, ins, outs, state=b'', flags=(), halted=0):
    out = bytearray(b'\x2e')  # file version 161
    out += cstring(code) + struct.pack('<ffff', 24.0, 10.0, 3.0, 0.5) + bytes([halted])
    out += struct.pack('<ii', len(ins), len(outs))
    for kind, name in list(ins) + list(outs):
        out += struct.pack('<H', kind) + cstring(name)
    out += struct.pack('<i', len(state)) + state
    out += struct.pack('<i', len(flags))
    for line, flag in flags:
        out += struct.pack('<ii', line, flag)
    return bytes(out)


SCRIPTS = {
    'level_to_frame': ("def event(i, v, t)\n  output 'frame', Frame.new(Array.new(8192, v))\nend\n",
                       [(CT_FLOAT, 'level')], [(CT_VALUE, 'frame')]),
    'spot': ("def isInMousePoint(i, x, y)\n  true\nend\ndef mouseCursor(i, x, y)\n  'handpointer'\nend\n"
             "def mouseLDown(i, x, y)\n  output 'colour', Color.new(255, 0, 255)\n"
             "  output 'spot', [x.floor, y.floor, 2, 2]\n  redraw\n  true\nend\n",
             [(CT_VALUE, 'view')], [(CT_VALUE, 'view'), (CT_AREA, 'spot'), (CT_COLOUR, 'colour')]),
    'kept_state': ("def saveState\n  @kept\nend\ndef loadState(s)\n  @kept = s\nend\n"
                   "def event(i, v, t)\n  @kept = v\nend",
                   [(CT_FLOAT, 'gain'), (CT_VALUE, '')], [(CT_STRING, 'text'), (CT_MIDI, 'm')]),
    'init_ready': ("def init\n  @inited = @ins.dup\nend\ndef ready\n  watch 'n', @ins.size\nend\n"
                   "def loadState(s)\n  @state = s\nend",
                   [(CT_INT, ''), (CT_STRING, '')], [(CT_STRING, '')]),
}


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(TOP, 'fuzz', 'corpus')
    marshal_dir = os.path.join(out, 'ruby_marshal')
    record_dir = os.path.join(out, 'ruby_record')
    os.makedirs(marshal_dir, exist_ok=True)
    os.makedirs(record_dir, exist_ok=True)
    values = ['[[0.5], [nil], nil]', '[[3, "in"], ["out"], {"n" => 2**40}]',
              '[[1, -1, 255, 65536, -65537], [2**70, 1.5, -0.0], :sym]',
              '[["caf\\xE9".force_encoding("Windows-1252")], [], {"k" => [1, 2.5, nil], :s => "x"}]',
              's = "shared"; [[s, s], [s], 1..3]', 'Struct.new("Pt", :x, :y).new(1, [2])',
              '[Hash.new(5).merge("a" => [:b, :b]), /re+/i, [[[[["deep"]]]]]]']
    dumps = ruby_dumps(values)
    for i, dump in enumerate(dumps):
        open(os.path.join(marshal_dir, 'values%02d.bin' % i), 'wb').write(dump)
    classes = {'frame': ('Frame', b'3:0.5:-1:0.25'), 'midi': ('Midi', b'144:1:60:100:'),
               'sysex': ('Midi', b'0:0:0:0:F07E7F0901F7'), 'color': ('Color', b'255:10:20:30'),
               'font': ('Font', b'Arial:12.5:1'), 'format': ('StringFormat', b'4096:1:2'),
               'pen': ('Pen', b'255:0:0:255:2.5'), 'brush': ('Brush', b'128:255:255:0')}
    for name, (cls, text) in classes.items():
        open(os.path.join(marshal_dir, 'class_%s.bin' % name), 'wb').write(user_defined(cls, text))
    states = [dumps[0], dumps[1], user_defined('Frame', b'2:0.5:1'), b'']
    for i, (name, (code, ins, outs)) in enumerate(sorted(SCRIPTS.items())):
        state = states[i % len(states)]
        flags = [(1, 0x100), (3, 1)] if i % 2 else []
        open(os.path.join(record_dir, name + '.rec'), 'wb').write(record(code, ins, outs, state, flags, i % 2))


if __name__ == '__main__':
    main(sys.argv)
