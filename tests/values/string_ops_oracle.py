#!/usr/bin/env python3
"""Independent answers for the string component tests.

Reads one case per line from the file named first: an operation name, then its arguments, texts
written as 'x' followed by their bytes in hex, numbers in decimal, lists as a count followed by
that many texts. Prints one answer line per case in the same notation.
"""
import sys

WHITE = b' \t\n\v\f\r'


def text(arg):
    return bytes.fromhex(arg[1:])


def show(value):
    if isinstance(value, bytes):
        return 'x' + value.hex()
    if isinstance(value, list):
        return ' '.join([str(len(value))] + [show(v) for v in value])
    return str(value)


def upper_byte(b):
    up = bytes([b]).decode('cp1252', errors='replace').upper()
    try:
        encoded = up.encode('cp1252')
    except UnicodeEncodeError:
        return b
    return encoded[0] if len(encoded) == 1 else b


def upper(s):
    return bytes(upper_byte(b) for b in s)


def find(s, search, case_sensitive, from_end):
    if not search:
        return -1
    if not case_sensitive:
        s, search = upper(s), upper(search)
    return s.rfind(search) if from_end else s.find(search)


def replace(s, p, r):
    n = len(s)
    if p < 0 or p >= n:
        return s
    return (s[:p] + r + s[p + len(r):])[:n]


def substr(s, b, c):
    if b < 0 or b >= len(s):
        return b''
    return s[b:b + max(c, 0)]


def binary_to_hex(t):
    out = ''
    while t:
        group, t = t[-8:], t[:-8]
        value = 0
        for j, c in enumerate(reversed(group)):
            if 0x30 <= c <= 0x39:
                value += (c - 0x30) << j
        out = '%02X' % value + out
    return out.encode()


def cut(piece, length):
    if length < 1 or length >= len(piece):
        return [piece]
    return [piece[k:k + length] for k in range(0, len(piece), length)]


def to_pieces(t, sep, length):
    if not sep:
        return cut(t, length)
    t = t.strip(WHITE)
    if not t:
        return []
    out = []
    for piece in t.split(sep):
        out += cut(piece.strip(WHITE), length)
    return out


def main():
    answers = []
    for line in open(sys.argv[1]).read().splitlines():
        op, *args = line.split(' ')
        if op == 'find':
            answers.append(find(text(args[0]), text(args[1]), args[2] == '1', args[3] == '1'))
        elif op == 'replace':
            answers.append(replace(text(args[0]), int(args[1]), text(args[2])))
        elif op == 'substr':
            answers.append(substr(text(args[0]), int(args[1]), int(args[2])))
        elif op == 'split':
            s, m = text(args[0]), int(args[1])
            answers.append([b'' if m < 1 else s[:m], s[max(m, 0):]])
        elif op == 'ascii':
            s = text(args[0])
            answers.append(s[0] if s else 0)
        elif op == 'hex':
            answers.append(text(args[0]).hex().upper().encode())
        elif op == 'b2hex':
            answers.append(binary_to_hex(text(args[0])))
        elif op == 'pieces':
            answers.append(to_pieces(text(args[0]), text(args[1]), int(args[2])))
        elif op == 'join':
            count = int(args[0])
            items = [text(a) for a in args[1:1 + count]]
            answers.append(b''.join(items) if args[1 + count] == '-' else
                           text(args[1 + count]).join(i for i in items if i))
        elif op == 'upper':
            answers.append(upper(text(args[0])))
        else:
            raise SystemExit('unknown operation ' + op)
    print('\n'.join(show(a) for a in answers))


if __name__ == '__main__':
    main()
