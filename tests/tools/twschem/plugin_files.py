#!/usr/bin/env python3
"""Takes exported plug-ins apart (and damages their pieces) without the project's own readers.

  stream PLUGIN OUT            the schematic item, unscrambled: the stream as the payload holds it
  payload PLUGIN OUT [NAME FILE]
                               the plug-in's items as stored, behind an empty template, plus an
                               extra item NAME holding FILE's bytes stored plain
  unzip IN OUT                 the first entry of a zip archive
  zip IN OUT                   IN as the one deflated entry "schematic.clv" of a zip archive
  bad-crc IN OUT               a zip archive with the CRC-32 of its entry changed (both headers)
  file-version IN OUT N        a plain stream with N in the plug-in header's file-version field
  put-stream PLUGIN OUT STREAM the plug-in with STREAM (a plain or zipped stream) as its schematic item

Payload layout: items, then per item (int32 offset, int32 size, name, int32 name length), the
int32 item count and "TWVK". Stream items are scrambled: byte i became
((plain ^ TABLE[i % 16]) + (i % 251)) % 256.
"""
import io
import os
import struct
import sys
import zipfile

TABLE = [0x5A, 0xC3, 0x17, 0x8E, 0x64, 0xB9, 0x2D, 0xF0, 0x71, 0x0B, 0xE6, 0x48, 0x9F, 0x35, 0xD2, 0xAC]


def unscramble(data):
    return bytes(((b - (i % 251)) % 256) ^ TABLE[i % 16] for i, b in enumerate(data))


def scramble(data):
    return bytes((((b ^ TABLE[i % 16]) + (i % 251)) % 256) for i, b in enumerate(data))


def item_places(data):
    assert data[-4:] == b'TWVK', 'no payload'
    (count,) = struct.unpack('<i', data[-8:-4])
    end = len(data) - 8
    places = []
    for _ in range(count):
        (name_length,) = struct.unpack('<i', data[end - 4:end])
        end -= 4
        name = data[end - name_length:end].decode('cp1252')
        end -= name_length
        size, = struct.unpack('<i', data[end - 4:end])
        offset, = struct.unpack('<i', data[end - 8:end - 4])
        end -= 8
        places.append((offset, size, name))
    return list(reversed(places))


def directory(data):
    return [(name, data[offset:offset + size]) for offset, size, name in item_places(data)]


def schematic_item(data):
    return [raw for name, raw in directory(data) if name.endswith('.twq') and raw][-1]


def build_payload(items, start=0):
    out = bytearray()
    entries = bytearray()
    for name, raw in items:
        encoded = name.encode('cp1252')
        entries += struct.pack('<ii', start + len(out), len(raw)) + encoded + struct.pack('<i', len(encoded))
        out += raw
    return bytes(out + entries + struct.pack('<i', len(items)) + b'TWVK')


def header_file_version_offset(data):
    f = io.BytesIO(data)

    def skip_text():
        n = f.read(1)[0]
        if n == 255:
            n = struct.unpack('<H', f.read(2))[0]
        f.read(n)

    f.read(4)          # programs, parameters
    skip_text()        # id text
    f.read(1 + 8)      # instrument flag, zoom, reserved
    skip_text()        # name
    skip_text()        # vendor
    f.read(4 + 6)      # version, export date
    return f.tell()


def read_schematic_stream(path):
    """The plug-in file's schematic stream, unzipped, and the name it had in its zip (None when the
    stream was stored plain)."""
    stream = unscramble(schematic_item(open(path, 'rb').read()))
    if stream[:4] != b'PK\x03\x04':
        return stream, None
    with zipfile.ZipFile(io.BytesIO(stream)) as z:
        name = z.namelist()[0]
        return z.read(name), name


def write_schematic_stream(source, target, stream, zip_name):
    """A copy of the plug-in file source at target with stream as its schematic stream, zipped
    under zip_name as the original was (plain when zip_name is None)."""
    if zip_name is not None:
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as z:
            z.writestr(zip_name, stream)
        stream = buffer.getvalue()
    tmp = target + '.stream'
    open(tmp, 'wb').write(stream)
    main(['plugin_files.py', 'put-stream', source, target, tmp])
    os.remove(tmp)


def main(argv):
    command, source, target = argv[1], argv[2], argv[3]
    data = open(source, 'rb').read()
    if command == 'stream':
        out = unscramble(schematic_item(data))
    elif command == 'payload':
        items = directory(data)
        if len(argv) > 5:
            items.append((argv[4], open(argv[5], 'rb').read()))
        out = build_payload(items)
    elif command == 'put-stream':
        items = [(name, scramble(open(argv[4], 'rb').read()) if name.endswith('.twq') and raw else raw)
                 for name, raw in directory(data)]
        # Item offsets count from the start of the file: the template comes first.
        template = data[:min(offset for offset, _, _ in item_places(data))]
        out = template + build_payload(items, len(template))
    elif command == 'unzip':
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            out = z.read(z.namelist()[0])
    elif command == 'zip':
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as z:
            z.writestr('schematic.clv', data)
        out = buffer.getvalue()
    elif command == 'bad-crc':
        out = bytearray(data)
        local = out.index(b'PK\x03\x04')
        central = out.index(b'PK\x01\x02')
        out[local + 14] ^= 0xFF
        out[central + 16] ^= 0xFF
    elif command == 'file-version':
        out = bytearray(data)
        at = header_file_version_offset(data)
        out[at:at + 2] = struct.pack('<H', int(argv[4]))
    else:
        raise SystemExit('unknown command ' + command)
    open(target, 'wb').write(bytes(out))


if __name__ == '__main__':
    main(sys.argv)
