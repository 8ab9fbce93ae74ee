#!/usr/bin/env python3
"""Generates a text and search queries from a seed and answers each query by the text view's
search rules, written here independently of the view:

  downwards: from the start (moved to the range's begin when before it), each line's rest from
  the start column is searched as a line of its own; the first occurrence wins unless it lies on
  the end line at or past the end column; past the range the search wraps once to its begin;
  upwards: on the start line the last occurrence beginning before the start column, on each
  earlier line its last occurrence; above the first line it wraps once to the end of the text.
  Without match case both sides compare in ASCII upper case; a whole word has no letter, digit
  or underscore on either side (within the text searched).

Prints "L <hex>" per line, then "Q <hex what> sx sy bx by ex ey flags wrap fx fy" per query
(fx fy = -1 -1 when nothing is found).
"""
import argparse
import random

WORDS = ['ab', 'AB', 'aB', 'abc', 'xab', 'ab_ab', 'b', 'ba', 'a', '_', 'cab', 'Abc', 'abab', 'x9', 'ab9']
SEPS = [' ', '  ', '\t', '.', ',', '(', ')', '_', '', '-']


def upper(s):
    return ''.join(chr(ord(c) - 32) if 'a' <= c <= 'z' else c for c in s)


def is_word(c):
    return ('a' <= c <= 'z') or ('A' <= c <= 'Z') or ('0' <= c <= '9') or c == '_'


def occurrences(text, what, whole):
    found = []
    at = text.find(what)
    while at != -1:
        end = at + len(what)
        if not whole or ((at == 0 or not is_word(text[at - 1])) and (end >= len(text) or not is_word(text[end]))):
            found.append(at)
        at = text.find(what, at + 1)
    return found


def search(lines, what, start, begin, end, flags, wrap):
    if begin == end or not what:
        return None
    if (start[1], start[0]) < (begin[1], begin[0]):
        start = begin
    case = flags & 1
    whole = bool(flags & 2)
    norm = (lambda s: s) if case else upper
    what = norm(what)
    if not flags & 0x10:
        x, line = start
        while True:
            while line <= end[1]:
                text = norm(lines[line])
                hits = occurrences(text[x:], what, whole) if x < len(text) else []
                if not hits:
                    x, line = 0, line + 1
                    continue
                if line != end[1] or x + hits[0] < end[0]:
                    return (x + hits[0], line)
                break
            if not wrap:
                return None
            wrap = False
            x, line = begin
    x, line = start
    limit = x
    while True:
        while line >= 0:
            hits = [h for h in occurrences(norm(lines[line]), what, whole) if h < limit]
            if hits:
                return (hits[-1], line)
            line -= 1
            limit = float('inf')
        if not wrap:
            return None
        wrap = False
        line = len(lines) - 1
        limit = float('inf')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--count', type=int, default=300)
    args = parser.parse_args()
    rnd = random.Random(args.seed)
    lines = []
    for _ in range(rnd.randint(15, 30)):
        parts = []
        for _ in range(rnd.randint(0, 7)):
            parts.append(rnd.choice(WORDS))
            parts.append(rnd.choice(SEPS))
        lines.append(''.join(parts))
    for line in lines:
        print('L', line.encode().hex() or '-')

    def position():
        y = rnd.randrange(len(lines))
        return (rnd.randint(0, len(lines[y])), y)

    for _ in range(args.count):
        what = rnd.choice(WORDS + ['b', 'AB', 'a', 'c'])
        start = position()
        if rnd.random() < 0.4:
            begin, end = (0, 0), (len(lines[-1]), len(lines) - 1)
        else:
            begin, end = sorted([position(), position()], key=lambda p: (p[1], p[0]))
        flags = rnd.choice([0, 1, 2, 3, 0x10, 0x11, 0x12, 0x13])
        wrap = rnd.randint(0, 1)
        found = search(lines, what, start, begin, end, flags, wrap)
        fx, fy = found if found else (-1, -1)
        print('Q', what.encode().hex(), *start, *begin, *end, flags, wrap, fx, fy)


if __name__ == '__main__':
    main()
