#!/usr/bin/env python3
"""Independent reader and writer of plug-in payloads for the tests, from the documented format:
template, item bytes, per item (int32 offset, int32 size, name bytes, int32 name length),
int32 count, b"TWVK". Stream items are scrambled with the documented byte scramble.

  payload_oracle.py build OUT TEMPLATE KIND:NAME=PATH...   KIND is stream (scrambled) or file
  payload_oracle.py check FILE TEMPLATE KIND:NAME=PATH...  exit 0 when FILE has exactly that layout
"""
import struct
import sys

TABLE = [0x5A, 0xC3, 0x17, 0x8E, 0x64, 0xB9, 0x2D, 0xF0, 0x71, 0x0B, 0xE6, 0x48, 0x9F, 0x35, 0xD2, 0xAC]


def scramble(data):
    return bytes((((b ^ TABLE[i % 16]) + (i % 251)) & 0xFF) for i, b in enumerate(data))


def unscramble(data):
    return bytes((((b - (i % 251)) & 0xFF) ^ TABLE[i % 16]) for i, b in enumerate(data))


def parse_items(item_args):
    items = []
    for item_arg in item_args:
        kind, rest = item_arg.split(":", 1)
        name, path = rest.split("=", 1)
        with open(path, "rb") as f:
            data = f.read()
        items.append((kind, name.encode("latin-1"), data))
    return items


def build(out, template, item_args):
    with open(template, "rb") as f:
        body = bytearray(f.read())
    directory = bytearray()
    for kind, name, data in parse_items(item_args):
        offset = len(body)
        body += scramble(data) if kind == "stream" else data
        directory += struct.pack("<ii", offset, len(data)) + name + struct.pack("<i", len(name))
    body += directory + struct.pack("<i", len(item_args)) + b"TWVK"
    with open(out, "wb") as f:
        f.write(body)
    return 0


def check(path, template, item_args):
    with open(path, "rb") as f:
        data = f.read()
    with open(template, "rb") as f:
        tmpl = f.read()
    if not data.startswith(tmpl):
        return "the template bytes changed"
    if data[-4:] != b"TWVK":
        return "no magic at the end"
    (count,) = struct.unpack_from("<i", data, len(data) - 8)
    items = parse_items(item_args)
    if count != len(items):
        return "count %d, expected %d" % (count, len(items))
    # Walk the directory backwards from the count, as a reader does.
    d = 8
    entries = []
    for _ in range(count):
        d += 4
        (name_len,) = struct.unpack_from("<i", data, len(data) - d)
        d += name_len
        name = data[len(data) - d:len(data) - d + name_len]
        d += 4
        (size,) = struct.unpack_from("<i", data, len(data) - d)
        d += 4
        (offset,) = struct.unpack_from("<i", data, len(data) - d)
        entries.insert(0, (offset, size, name))
    directory_start = len(data) - d
    position = len(tmpl)
    for (kind, name, content), (offset, size, stored_name) in zip(items, entries):
        if stored_name != name:
            return "name %r, expected %r" % (stored_name, name)
        if offset != position or size != len(content):
            return "%r at %d size %d, expected %d size %d" % (name, offset, size, position, len(content))
        stored = data[offset:offset + size]
        if (unscramble(stored) if kind == "stream" else stored) != content:
            return "%r: content differs" % name
        if kind == "stream" and size > 0 and stored == content:
            return "%r: stream item not scrambled" % name
        position += size
    if position != directory_start:
        return "items end at %d, directory starts at %d" % (position, directory_start)
    return None


def main(argv):
    if len(argv) >= 4 and argv[1] == "build":
        return build(argv[2], argv[3], argv[4:])
    if len(argv) >= 4 and argv[1] == "check":
        problem = check(argv[2], argv[3], argv[4:])
        if problem:
            print(problem)
            return 1
        print("ok")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
