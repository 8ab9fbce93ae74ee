"""A simulator's telemetry block written with mmap on /dev/shm, for the racing telemetry tests.

As a program it takes one command a line and answers one line:
  open NAME          creates /dev/shm/NAME (4096 bytes: header, eight variables, three buffers)
  sample TICK        writes the sample of that tick count; answers the text expected for it, its
                     line ends written as '|'
  status N           sets the status word
  poke OFFSET FMT V  packs one value (struct format FMT) at the offset
  fill OFFSET N BYTE writes N bytes of the value BYTE
  restart            sets every buffer's tick count to 0, as a restarted simulator does
  close              removes the object
The expected text is formatted here, independently of the reader."""
import mmap
import os
import struct
import sys

SIZE = 4096
VAR_HEADERS = 112
BUFFERS = 2048
BUFFER_LENGTH = 64
BUFFER_COUNT = 3
# name, type (0 char, 1 bool, 2 int, 3 bit field, 4 float, 5 double), offset, count
VARS = [
    ('Speed', 4, 0, 1),
    ('Gear', 2, 4, 1),
    ('LapTimes', 2, 8, 3),
    ('Warnings', 3, 20, 1),
    ('InPit', 1, 24, 1),
    ('Clock', 5, 32, 1),
    ('Driver', 0, 40, 16),
    ('Wheels', 4, 56, 2),
]
FORMATS = {1: '<B', 2: '<i', 3: '<I', 4: '<f', 5: '<d'}


def values(tick):
    return {
        'Speed': [tick * 1.25], 'Gear': [tick % 7 - 1], 'LapTimes': [tick, -tick, 2 * tick],
        'Warnings': [(tick * 0x10001) & 0xFFFFFFFF], 'InPit': [tick % 2], 'Clock': [tick / 60.0],
        'Driver': 'Driver %d' % tick, 'Wheels': [tick * 0.5, -tick * 0.25],
    }


def value_text(kind, v):
    if kind in (1, 2):
        return '%d' % v
    if kind == 3:
        return '0x%08x' % v
    if kind == 4:
        v = struct.unpack('<f', struct.pack('<f', v))[0]
    return '%0.2f' % v


def expected(tick):
    parts = []
    vals = values(tick)
    for name, kind, _, count in VARS:
        if kind == 0:
            text = vals[name]
        elif count == 1:
            text = value_text(kind, vals[name][0])
        else:
            text = '[' + ', '.join(value_text(kind, v) for v in vals[name]) + ']'
        parts.append('"%s"=>%s' % (name, text))
    return '{\r\n' + ',\r\n'.join(parts) + '\r\n}\r\n'


class Block:
    def __init__(self, name):
        self.path = '/dev/shm/' + name
        fd = os.open(self.path, os.O_CREAT | os.O_TRUNC | os.O_RDWR, 0o600)
        os.ftruncate(fd, SIZE)
        self.mm = mmap.mmap(fd, SIZE)
        os.close(fd)
        struct.pack_into('<iiiiiiii', self.mm, 0, 2, 1, 60, 0, 0, 0, len(VARS), VAR_HEADERS)
        struct.pack_into('<ii', self.mm, 32, BUFFER_COUNT, BUFFER_LENGTH)
        for i in range(BUFFER_COUNT):
            struct.pack_into('<ii', self.mm, 48 + 16 * i, 0, BUFFERS + BUFFER_LENGTH * i)
        for n, (name, kind, offset, count) in enumerate(VARS):
            at = VAR_HEADERS + 144 * n
            struct.pack_into('<iii', self.mm, at, kind, offset, count)
            self.mm[at + 16:at + 48] = name.encode().ljust(32, b'\0')

    def sample(self, tick):
        i = tick % BUFFER_COUNT
        base = BUFFERS + BUFFER_LENGTH * i
        vals = values(tick)
        for name, kind, offset, count in VARS:
            if kind == 0:
                self.mm[base + offset:base + offset + count] = vals[name].encode().ljust(count, b'\0')[:count]
            else:
                for k, v in enumerate(vals[name]):
                    size = struct.calcsize(FORMATS[kind])
                    struct.pack_into(FORMATS[kind], self.mm, base + offset + k * size, v)
        struct.pack_into('<i', self.mm, 48 + 16 * i, tick)
        return expected(tick)

    def close(self):
        self.mm.close()
        if os.path.exists(self.path):
            os.unlink(self.path)


def main():
    block = None
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        answer = 'ok'
        if words[0] == 'open':
            block = Block(words[1])
        elif words[0] == 'sample':
            answer = block.sample(int(words[1])).replace('\r\n', '|')
        elif words[0] == 'restart':
            for i in range(BUFFER_COUNT):
                struct.pack_into('<i', block.mm, 48 + 16 * i, 0)
        elif words[0] == 'status':
            struct.pack_into('<i', block.mm, 4, int(words[1]))
        elif words[0] == 'poke':
            struct.pack_into(words[2], block.mm, int(words[1]), int(words[3]))
        elif words[0] == 'fill':
            at, n = int(words[1]), int(words[2])
            block.mm[at:at + n] = bytes([int(words[3])]) * n
        elif words[0] == 'close':
            if block:
                block.close()
            block = None
        print(answer, flush=True)
    if block:
        block.close()


if __name__ == '__main__':
    main()
