#!/usr/bin/env python3
"""Writes module files byte by byte into the folder given, and prints what a reader must find.

  module_files.py DIR          writes the files; prints one line per readable versioned file:
                               FILE|NAME|TYPES|HELP|FRONT|W,H|TAGS (FRONT and W,H "-" when the file
                               does not store them; TAGS as the first read takes them)
  module_files.py --parse FILE prints the header of a versioned file in the same form

Each file holds a header of its version and the record of a plain module (type 1) with one
primitive child (type 256, whose record is the common component record alone).
"""
import struct
import sys


def cstr(text, wide=False):
    if wide:
        data = text.encode("utf-16-le")
        return struct.pack("<BHB", 0xFF, 0xFFFE, len(text)) + data
    data = text.encode("cp1252")
    if len(data) < 255:
        return struct.pack("<B", len(data)) + data
    return struct.pack("<BH", 0xFF, len(data)) + data


def position(version, x, y):
    return struct.pack("<BB", x, y) if version <= 120 else struct.pack("<hh", x, y)


def module_record(version, label="M", children=1, child_type=256):
    data = struct.pack("<H", 1) + struct.pack("<fff", 1.0, 0.0, 0.0) + cstr(label) + position(version, 4, 5)
    data += struct.pack("<B", children)
    for i in range(children):
        data += struct.pack("<H", child_type) + position(version, 2 + 6 * i, 2) + cstr("not%d" % i)
    data += struct.pack("<H", 0)  # links
    data += struct.pack("<ii", 6, 3) + b"\x00" + struct.pack("<BBBB", 0, 0, 0, 0)
    if version > 100:
        data += b"\x00"
    return data


def header(version, name="Mod", extra=b"", types=(3, 5, 6, 9), help_text="Help", single="single", front=1,
           size=(12.5, 7.25), tags=("alpha", "beta"), wide_name=False, extra_len=None, type_count=None,
           tag_count=None, reserved=0x1234):
    data = struct.pack("<h", version) + cstr(name, wide_name)
    data += struct.pack("<i", len(extra) if extra_len is None else extra_len) + extra
    data += struct.pack("<i", len(types) if type_count is None else type_count)
    data += b"".join(struct.pack("<i", t) for t in types)
    data += b"\x01"
    if version < 156:
        data += b"\x07\x08"
    data += cstr(help_text)
    if version >= 91:
        data += cstr(single)
    if version >= 115:
        data += struct.pack("<H", reserved)
    elif version >= 100:
        data += b"\x55"
    if version >= 122:
        data += struct.pack("<B", front)
    if version >= 123:
        data += struct.pack("<ff", *size)
    if version >= 130:
        data += struct.pack("<i", len(tags) if tag_count is None else tag_count)
        data += b"".join(cstr(t) for t in tags)
    return data


def expectation(name, version, types=(3, 5, 6, 9), help_text="Help", single="single", front=1,
                size=(12.5, 7.25), tags=("alpha", "beta")):
    shown = [t - 1 if version < 146 and t > 5 else t for t in types]
    taken = list(tags) if version >= 130 else ([single] if version >= 91 and single else [])
    return "|".join([name, ",".join(map(str, shown)), help_text, str(front) if version >= 122 else "-",
                     "%g,%g" % size if version >= 123 else "-", ",".join(taken)])


def write(folder, name, data):
    with open(folder + "/" + name, "wb") as f:
        f.write(data)


def make(folder):
    lines = []
    # Each version where a field comes or goes, on both sides.
    for v in (78, 90, 91, 99, 100, 114, 115, 121, 122, 123, 129, 130, 145, 146, 155, 156, 161):
        write(folder, "v%d.dav" % v, header(v, name="Mod %d" % v, extra=b"xyz") + module_record(v))
        lines.append("v%d.dav|" % v + expectation("Mod %d" % v, v))
    # A wide name becomes Windows-1252 text; an empty name reads as "Unnamed Module".
    write(folder, "wide.dav", header(150, name="Caf\u00e9 \u20ac", wide_name=True) + module_record(150))
    lines.append("wide.dav|" + expectation("Caf\u00e9 \u20ac", 150))
    write(folder, "unnamed.dav", header(161, name="") + module_record(161))
    lines.append("unnamed.dav|" + expectation("Unnamed Module", 161))
    # A version 129 file with an empty single tag has no tags.
    write(folder, "v129_notag.dav", header(129, single="") + module_record(129))
    lines.append("v129_notag.dav|" + expectation("Mod", 129, single=""))

    # Refused versions, raw forms, damaged files.
    write(folder, "v77.dav", header(77) + module_record(77))
    write(folder, "v162.dav", header(162) + module_record(161))
    write(folder, "vneg.dav", header(-5) + module_record(161))
    raw = struct.pack("<iH", 1234, 161) + module_record(161, label="Raw")
    write(folder, "raw.RMO", raw)
    write(folder, "raw.rmo", raw)
    write(folder, "raw_v120.Rmo", struct.pack("<iH", -1, 120) + module_record(120, label="Raw120"))
    write(folder, "raw_as_dav.dav", raw)
    # The raw form's version goes to the record unchecked, however odd.
    write(folder, "raw_neg.rmo", struct.pack("<ih", 0, -1) + module_record(161))
    write(folder, "raw_big.rmo", struct.pack("<ih", 0, 30000) + module_record(161))
    write(folder, "huge_extra.dav", header(161, extra_len=0x7FFFFFFF) + module_record(161))
    write(folder, "neg_extra.dav", header(161, extra_len=-1) + module_record(161))
    write(folder, "huge_types.dav", header(161, type_count=0x40000000) + module_record(161))
    write(folder, "neg_types.dav", header(161, type_count=-3) + module_record(161))
    write(folder, "huge_tags.dav", header(161, tag_count=0x7FFFFFFF) + module_record(161))
    write(folder, "neg_tags.dav", header(161, tag_count=-1) + module_record(161))
    write(folder, "huge_name.dav", struct.pack("<hBHI", 161, 0xFF, 0xFFFF, 0xFFFFFFF0) + b"ab")
    write(folder, "not_module.dav", header(161) + struct.pack("<H", 256) + position(161, 1, 1) + cstr("x"))
    write(folder, "unknown_type.dav", header(161) + module_record(161, child_type=999))
    write(folder, "truncated.dav", header(161) + module_record(161))  # the test cuts it

    # Texts holding control bytes, a quote and a backslash: shown whole by a dump.
    write(folder, "controls.dav", header(161, name="A\0B \"q\" \\ end", tags=("t\0x",))
          + module_record(161, label="L\"\\\r\n"))

    # The form this build writes, for a byte-for-byte round trip: no stored connector types, help
    # text or front panel (the module has none), an empty single tag, reserved 0.
    write(folder, "canonical.dav", header(161, name="Round", types=(), help_text="", single="", front=0,
                                          size=(6.0, 3.0), tags=("one", "two"), reserved=0)
          + module_record(161, label="Round", children=2))
    return lines


def read_cstr(data, at):
    n = data[at]
    at += 1
    wide = False
    if n == 0xFF:
        (n,) = struct.unpack_from("<H", data, at)
        at += 2
        if n == 0xFFFE:
            wide = True
            n = data[at]
            at += 1
    if wide:
        return data[at:at + 2 * n].decode("utf-16-le"), at + 2 * n
    return data[at:at + n].decode("cp1252"), at + n


def parse(path):
    data = open(path, "rb").read()
    (version,) = struct.unpack_from("<h", data, 0)
    name, at = read_cstr(data, 2)
    (extra,) = struct.unpack_from("<i", data, at)
    at += 4 + extra
    (count,) = struct.unpack_from("<i", data, at)
    types = struct.unpack_from("<%di" % count, data, at + 4)
    at += 4 + 4 * count + 1
    if version < 156:
        at += 2
    help_text, at = read_cstr(data, at)
    single, at = read_cstr(data, at)
    at += 2
    front = data[at]
    width, height = struct.unpack_from("<ff", data, at + 1)
    (count,) = struct.unpack_from("<i", data, at + 9)
    at += 13
    tags = []
    for _ in range(count):
        tag, at = read_cstr(data, at)
        tags.append(tag)
    print("|".join([str(version), name, ",".join(map(str, types)), help_text, single, str(front),
                    "%g,%g" % (width, height), ",".join(tags), "record at %d" % at]))


if __name__ == "__main__":
    if sys.argv[1] == "--parse":
        parse(sys.argv[2])
    else:
        sys.stdout.reconfigure(encoding="cp1252")
        print("\n".join(make(sys.argv[1])))
