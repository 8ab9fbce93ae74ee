#!/usr/bin/env python3
"""Independent builder of preset chunks and program/bank files with struct, for the preset tests.

The example: two Float parameters Gain (0.5 in program A, 0.25 in B) and Pan (0 and 1), programs
"A" and "B", program A current.

  preset_oracle.py chunk-all OUT VERSION      all-programs chunk with the "/C/" prefix
  preset_oracle.py chunk-one OUT VERSION      one-program chunk (program A) with the prefix
  preset_oracle.py fxp OUT ID VERSION         program file around chunk-one
  preset_oracle.py fxb OUT ID VERSION         bank file around chunk-all
  preset_oracle.py check-fxb PATH ID VERSION  parses a bank file and checks every field
"""
import struct
import sys


def archive_string(text):
    data = text.encode("cp1252")
    if len(data) < 255:
        return struct.pack("<B", len(data)) + data
    if len(data) < 0xFFFE:
        return struct.pack("<BH", 255, len(data)) + data
    return struct.pack("<BHI", 255, 0xFFFF, len(data)) + data


def prefix(version):
    return b"/C/" + struct.pack("<i", version)


def chunk_all(version):
    body = b"TwCa" + struct.pack("<iii", 2, 2, 0)
    body += archive_string("A") + archive_string("B")
    body += struct.pack("<i", 2)
    body += struct.pack("<ii2f", 0, 2, 0.5, 0.25)
    body += struct.pack("<ii2f", 0, 2, 0.0, 1.0)
    return prefix(version) + body


def chunk_one(version):
    body = b"TwCc" + struct.pack("<iii", 2, 1, 0)
    body += archive_string("A")
    body += struct.pack("<i", 2)
    body += struct.pack("<if", 0, 0.5)
    body += struct.pack("<if", 0, 0.0)
    return prefix(version) + body


def plugin_id(text):
    return (text + "    ")[:4].encode("cp1252")


def fxp(pid, version, name, chunk):
    header = b"CcnK" + struct.pack(">i", len(chunk) + 52) + b"FPCh"
    header += struct.pack(">i", 1) + plugin_id(pid) + struct.pack(">ii", version, 1)
    header += name.encode("cp1252")[:27].ljust(28, b"\0")
    header += struct.pack(">i", len(chunk))
    assert len(header) == 60
    return header + chunk


def fxb(pid, version, programs, chunk):
    header = b"CcnK" + struct.pack(">i", len(chunk) + 152) + b"FBCh"
    header += struct.pack(">i", 1) + plugin_id(pid) + struct.pack(">ii", version, programs)
    header += bytes(128) + struct.pack(">i", len(chunk))
    assert len(header) == 160
    return header + chunk


def main(argv):
    cmd = argv[1]
    if cmd == "chunk-all":
        data = chunk_all(int(argv[3]))
    elif cmd == "chunk-one":
        data = chunk_one(int(argv[3]))
    elif cmd == "fxp":
        data = fxp(argv[3], int(argv[4]), "A", chunk_one(int(argv[4])))
    elif cmd == "fxb":
        data = fxb(argv[3], int(argv[4]), 2, chunk_all(int(argv[4])))
    elif cmd == "check-fxb":
        with open(argv[2], "rb") as f:
            data = f.read()
        magic, size, kind, fmt = struct.unpack(">4si4si", data[:16])
        pid = data[16:20]
        version, programs = struct.unpack(">ii", data[20:28])
        (length,) = struct.unpack(">i", data[156:160])
        ok = (magic == b"CcnK" and kind == b"FBCh" and fmt == 1 and pid == plugin_id(argv[3])
              and version == int(argv[4]) and programs == 2 and size == len(data) - 8
              and length == len(data) - 160 and data[28:156] == bytes(128))
        print("ok" if ok else "bad header")
        return 0 if ok else 1
    else:
        print("unknown command", cmd)
        return 2
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
