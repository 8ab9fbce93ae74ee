#!/usr/bin/env python3
"""Packs the string files into the table the library reads in place.

usage: pack_strings.py OUT.bin FILE.tsv...

The files are read one after another as one text, each closed by a line break: a line
"id<TAB>text" gives the id its text ("\\n", "\\t" and "\\\\" stand for a line break, a tab and a
backslash), a later line of an id replaces an earlier one, and every other line is skipped.
The table, little-endian: the entry count (u32), then per entry in ascending id order the id, the
offset of its text from the start of the texts and the text's length (three u32), then the texts.
"""
import re
import struct
import sys

LINE = re.compile(rb"^([0-9]{1,10})\t(.*)$", re.S)


def unescape(text):
    out = bytearray()
    i = 0
    while i < len(text):
        c = text[i:i + 1]
        if c == b"\\" and i + 1 < len(text) and text[i + 1:i + 2] in (b"n", b"t", b"\\"):
            out += {b"n": b"\n", b"t": b"\t", b"\\": b"\\"}[text[i + 1:i + 2]]
            i += 2
            continue
        out += c
        i += 1
    return bytes(out)


def main():
    out_path, files = sys.argv[1], sys.argv[2:]
    whole = b"".join(open(f, "rb").read() + b"\n" for f in files)
    table = {}
    for line in whole.split(b"\n"):
        if line.endswith(b"\r"):
            line = line[:-1]
        m = LINE.match(line)
        if m and int(m.group(1)) <= 0xFFFFFFFF:
            table[int(m.group(1))] = unescape(m.group(2))
    index, texts = bytearray(), bytearray()
    for key in sorted(table):
        index += struct.pack("<III", key, len(texts), len(table[key]))
        texts += table[key]
    with open(out_path, "wb") as f:
        f.write(struct.pack("<I", len(table)) + index + texts)


if __name__ == "__main__":
    main()
