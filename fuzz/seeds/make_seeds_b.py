#!/usr/bin/env python3
"""Writes the seed corpora of the sound, theme, expression, parser-rule, SVG and picture fuzz
targets into fuzz/corpus/NAME/ (run from anywhere). Everything is made here byte by byte, except
the MP3 seeds, which sox and lame encode when they are installed, and the SVG and WAVE test
fixtures, which are copied."""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.path.join(ROOT, 'fuzz', 'corpus')


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data if isinstance(data, bytes) else data.encode('latin-1'))


# ---- sounds -----------------------------------------------------------------------------------
def chunk(tag, body):
    return tag + struct.pack('<I', len(body)) + body + (b'\0' if len(body) & 1 else b'')


def riff(*chunks):
    body = b'WAVE' + b''.join(chunks)
    return b'RIFF' + struct.pack('<I', len(body)) + body


def fmt(tag, channels, rate, bits, extensible_bits=None):
    block = channels * bits // 8
    body = struct.pack('<HHIIHH', tag, channels, rate, rate * block, block, bits)
    if tag == 0xFFFE:
        guid = struct.pack('<IHH', 1, 0, 0x10) + bytes([0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71])
        body += struct.pack('<HHI', 22, extensible_bits or bits, 3) + guid
    return body


def smpl(start, end):
    return struct.pack('<9I', 0, 0, 22675, 60, 0, 0, 0, 1, 0) + struct.pack('<6I', 0, 0, start, end, 0, 0)


def sounds():
    ramp8 = bytes(range(0, 256, 16))
    put('audio_file', 'u8_mono.wav', riff(chunk(b'fmt ', fmt(1, 1, 8000, 8)), chunk(b'data', ramp8)))
    s16 = struct.pack('<8h', 0, 32767, -32768, 1, -1, 1000, -1000, 0)
    put('audio_file', 's16_stereo_loop.wav',
        riff(chunk(b'fmt ', fmt(1, 2, 44100, 16)), chunk(b'smpl', smpl(1, 3)), chunk(b'data', s16)))
    s24 = b''.join(struct.pack('<i', v)[:3] for v in (0, 0x7FFFFF, -0x800000, 5, -5, 0))
    put('audio_file', 's24_mono.wav', riff(chunk(b'fmt ', fmt(1, 1, 48000, 24)), chunk(b'data', s24)))
    s32 = struct.pack('<4i', 0, 0x7FFFFFFF, -0x80000000, 12345)
    put('audio_file', 's32_list.wav', riff(chunk(b'fmt ', fmt(1, 1, 96000, 32)),
                                           chunk(b'LIST', b'INFOINAM' + struct.pack('<I', 3) + b'ab\0\0'),
                                           chunk(b'data', s32)))
    f32 = struct.pack('<6f', 0.0, 0.5, -0.5, 1.0, -1.0, 0.25)
    put('audio_file', 'float_stereo.wav', riff(chunk(b'fmt ', fmt(3, 2, 22050, 32)), chunk(b'data', f32)))
    put('audio_file', 'extensible24.wav',
        riff(chunk(b'fmt ', fmt(0xFFFE, 2, 44100, 24)), chunk(b'data', s24)))
    put('audio_file', 'odd_chunk.wav', riff(chunk(b'junk', b'abc'), chunk(b'fmt ', fmt(1, 1, 8000, 16)),
                                            chunk(b'data', s16[:6])))
    fixtures = os.path.join(ROOT, 'tests', 'fixtures', 'audio', 'wavefile')
    for name in ('adpcm.wav', 'float64.wav', 'shortdata.wav', 'padded.wav', 'quad3.wav', 'nodata.wav'):
        shutil.copy(os.path.join(fixtures, name), os.path.join(CORPUS, 'audio_file', name))
    # MP3: a few frames of a tone, mono and stereo, one with a tag in front.
    if shutil.which('sox') and shutil.which('lame'):
        with tempfile.TemporaryDirectory() as tmp:
            for name, channels, rate, kbps, extra in (('mono.mp3', 1, 22050, 32, []),
                                                      ('stereo.mp3', 2, 44100, 64, ['--tt', 'T']),
                                                      ('low.mp3', 1, 8000, 8, ['--nohist'])):
                wav = os.path.join(tmp, 'tone.wav')
                subprocess.run(['sox', '-n', '-r', str(rate), '-c', str(channels), '-b', '16', wav,
                                'synth', '0.06', 'sine', '440'], check=True)
                out = os.path.join(tmp, name)
                subprocess.run(['lame', '--quiet', '-b', str(kbps)] + extra + [wav, out], check=True)
                with open(out, 'rb') as f:
                    put('audio_file', name, f.read())


def instruments():
    put('sfz', 'regions.sfz', '<group> lovel=0 hivel=127 ampeg_release=0.5\n'
                              '<region> sample=Loop.wav key=60 volume=-3 pan=10\n'
                              '<region> sample=loop.WAV lokey=c4 hikey=G#5 pitch_keycenter=62 tune=-10\n')
    put('sfz', 'comments.sfz', '// an instrument\r\n<region> sample=sub\\Missing File.wav // trailing\r\n'
                               'loop_mode=loop_sustain loop_start=10 loop_end=200 count=2\r\n')
    put('sfz', 'absolute.sfz', '<region> sample=/Loop.wav transpose=12 cutoff=1000.5 resonance=2e1\n'
                               '<region> sample=../x/../Loop.wav effect1=50 fileg_depth=+1200\n')
    put('sfz', 'bad_sample.sfz', '<region> sample=never ends here\n')
    put('sfz', 'chan.sfz', '<group> lochan=2 hichan=3 loop_mode=one_shot\n<region> key=a#3\n<region>\n')


def themes():
    fixtures = os.path.join(ROOT, 'tests', 'fixtures', 'theme')
    put('theme_file', 'schematic.setting',
        'ColorBackground = #ffd8d8d8\r\nColorGridBackground = ColorBackground\r\n'
        'ColorGridMajor = #80c0c0c0\r\nColorGridMinor = #12345\r\nNoSuchEntry = 4\r\n')
    put('theme_file', 'links.setting',
        'ColorGridMinor = ColorGridMajor\nColorGridMajor = ColorGridBackground\n'
        'ColorGridBackground = #01020304\nColorGridEnd = ColorGridEnd\n')
    put('theme_file', 'values.setting',
        '  ColorGridEnd\t=\t#zz00ff  \n= #000000\nColorBackground =\n\n\x00ColorGridMajor = #ffffff\n')
    shutil.copy(os.path.join(fixtures, 'user-crlf.setting'), os.path.join(CORPUS, 'theme_file', 'user-crlf.setting'))


def expressions():
    for k, text in enumerate(('sin(x*2) + 5k', '0x1F + 0b101 - 0o17 * $ff', '-2^2^3 % 7 / (1 - 1)',
                              'atan2(x, 1) + log(8, 2) + max(min(1,2),hypot(3,4))',
                              'pi * e + y + Y2 + _a1', '((((((x))))))', '1.5e3m + 2.5\xb5 + 3n - .5',
                              'floor(ceil(round(trunc(sign(abs(-x))))))', 'sqrt(-1) + ln(0) + 1/0',
                              'foo(1', '3 +', '1e400 * 1e400')):
        put('expression', 'expr%02d.txt' % k, text)


def rules():
    # (operation, a, b) triples; see fuzz/targets/parser_rules.cpp. Holders 0..5, 6 and 7 name none.
    def prog(*triples, text=''):
        return bytes(b for t in triples for b in t) + b'\0' + text.encode('latin-1')
    # 0 := int 1, 1 := plus(2), 2 := "," int: a comma-separated list of integers.
    put('parser_rules', 'int_list', prog((6, 1, 2), (9, 3, 0), (6, 4, 5), (4, ord(','), ord(' ')),
                                         (2, 7, 0), (12, 3, 0), text='12 ,-3, 44'))
    put('parser_rules', 'real_or_word', prog((7, 1, 2), (3, 7, 0), (8, 3, 0), (1, 7, 0), text='  abc  '))
    put('parser_rules', 'range_action', prog((11, 1, 7), (9, 2, 0), (5, ord('a'), ord('f')), text='deadbeef'))
    put('parser_rules', 'optional_seq', prog((6, 1, 2), (10, 3, 0), (14, ord('x'), 4), (0, 7, 0),
                                             (4, ord('='), ord('=')), text='x== 1.5e3'))
    put('parser_rules', 'left_recursive', prog((7, 1, 2), (6, 0, 3), (2, 7, 0), (4, ord('+'), 0),
                                               text='1+2+3'))


def svgs():
    fixtures = os.path.join(ROOT, 'tests', 'fixtures', 'svg')
    os.makedirs(os.path.join(CORPUS, 'svg'), exist_ok=True)
    for name in sorted(os.listdir(fixtures)):
        if name.endswith('.svg'):
            shutil.copy(os.path.join(fixtures, name), os.path.join(CORPUS, 'svg', name))
    put('svg', 'gradient_style.svg',
        '<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="2in" height="30mm" '
        'viewBox="0 0 100 50" preserveAspectRatio="xMidYMid slice">'
        '<defs><linearGradient id="g"><stop offset="0" stop-color="rgb(10%,20,30)" stop-opacity=".5"/>'
        '</linearGradient></defs>'
        '<g style="fill:url(#g);stroke:#abc;stroke-width:2pt" transform="skewX(10) matrix(1 0 0 1 5 5)">'
        '<path d="M1,2 h10 v5 a5 3 30 1 0 4 4 q1 1 2 2 t3 3 s1 1 2 2 c1 1 2 2 3 3 z m1e1-2 L5 5Z"/>'
        '<rect x="1" y="1" width="5" height="5" rx="1" display="none"/></g>'
        '<text>left out</text><use href="#g"/></svg>')
    put('svg', 'entities.svg', '<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaa">]>'
                               '<svg width="10" height="10"><circle cx="5" cy="5" r="&a;"/></svg>')


# ---- pictures ---------------------------------------------------------------------------------
def png(width, height, colour_type=6, depth=8, rows=None, palette=None):
    def pchunk(tag, body):
        return struct.pack('>I', len(body)) + tag + body + struct.pack('>I', zlib.crc32(tag + body) & 0xFFFFFFFF)
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]
    row_bytes = (width * channels * depth + 7) // 8
    rows = rows or [bytes((x * 37 + y * 11) & 0xFF for x in range(row_bytes)) for y in range(height)]
    raw = b''.join(b'\0' + r for r in rows)
    out = b'\x89PNG\r\n\x1a\n' + pchunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, 0))
    if palette:
        out += pchunk(b'PLTE', palette)
    return out + pchunk(b'IDAT', zlib.compress(raw)) + pchunk(b'IEND', b'')


def bmp(width, height, bits=24, top_down=False):
    row = ((width * bits + 31) // 32) * 4
    palette = b''.join(struct.pack('<4B', k, 255 - k, k // 2, 0) for k in range(0, 256, 128)) if bits == 1 else b''
    pixels = bytes((k * 7) & 0xFF for k in range(row * height))
    offset = 14 + 40 + len(palette)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, -height if top_down else height, 1, bits, 0, len(pixels),
                       2835, 2835, len(palette) // 4, 0)
    return header + info + palette + pixels


def gif(width, height):
    # Two colours, every pixel colour 1: LZW with a clear code before each literal keeps the codes
    # 3 bits wide (clear 4, end 5).
    codes = []
    for _ in range(width * height):
        codes += [4, 1]
    codes.append(5)
    bits, value, out = 0, 0, bytearray()
    for c in codes:
        value |= c << bits
        bits += 3
        while bits >= 8:
            out.append(value & 0xFF)
            value >>= 8
            bits -= 8
    if bits:
        out.append(value & 0xFF)
    blocks = b''.join(bytes([len(out[k:k + 255])]) + bytes(out[k:k + 255]) for k in range(0, len(out), 255))
    return (b'GIF89a' + struct.pack('<HHBBB', width, height, 0x80, 0, 0) + b'\0\0\0\xff\x80\x00' +
            struct.pack('<BHHHHB', 0x2C, 0, 0, width, height, 0) + b'\x02' + blocks + b'\0;')


def tiff(width, height):
    pixels = bytes((k * 5) & 0xFF for k in range(width * height * 3))
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, 8), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels))]
    ifd_at = 8 + len(pixels)
    # Bits per sample is one value per sample: point it at three shorts after the IFD.
    bps_at = ifd_at + 2 + 12 * len(entries) + 4
    ifd = struct.pack('<H', len(entries))
    for tag, typ, count, value in entries:
        if tag == 258:
            ifd += struct.pack('<HHII', tag, typ, 3, bps_at)
        elif typ == 3:
            ifd += struct.pack('<HHIHH', tag, typ, count, value, 0)
        else:
            ifd += struct.pack('<HHII', tag, typ, count, value)
    ifd += struct.pack('<I', 0) + struct.pack('<3H', 8, 8, 8)
    return b'II*\0' + struct.pack('<I', ifd_at) + pixels + ifd


def jpeg(blocks_x, blocks_y):
    # Baseline, one grey component, every block flat: DC difference 0 and end-of-block, each coded
    # with a one-symbol table of one-bit codes.
    out = b'\xff\xd8'
    out += b'\xff\xdb' + struct.pack('>HB', 67, 0) + bytes([1] * 64)
    out += b'\xff\xc0' + struct.pack('>HBHHB', 11, 8, blocks_y * 8, blocks_x * 8, 1) + bytes([1, 0x11, 0])
    for cls in (0x00, 0x10):
        out += b'\xff\xc4' + struct.pack('>HB', 3 + 16 + 1, cls) + bytes([1] + [0] * 15) + b'\0'
    out += b'\xff\xda' + struct.pack('>HB', 8, 1) + bytes([1, 0x00, 0, 63, 0])
    bits = '00' * (blocks_x * blocks_y)
    bits += '1' * (-len(bits) % 8)
    data = bytes(int(bits[k:k + 8], 2) for k in range(0, len(bits), 8))
    return out + data.replace(b'\xff', b'\xff\x00') + b'\xff\xd9'


def pictures():
    put('bitmap', 'rgba.png', png(3, 2))
    put('bitmap', 'grey16.png', png(2, 2, colour_type=0, depth=16))
    put('bitmap', 'palette.png', png(4, 1, colour_type=3, depth=2, palette=bytes(range(12))))
    put('bitmap', 'rgb24.bmp', bmp(3, 2))
    put('bitmap', 'topdown32.bmp', bmp(2, 2, bits=32, top_down=True))
    put('bitmap', 'mono1.bmp', bmp(9, 3, bits=1))
    put('bitmap', 'two.gif', gif(3, 2))
    put('bitmap', 'rgb.tif', tiff(2, 2))
    put('bitmap', 'flat.jpg', jpeg(2, 1))
    put('bitmap', 'huge_header.png', png(1, 1)[:16] + struct.pack('>II', 100000, 100000) + png(1, 1)[24:])
    for name in ('quad.bmp', 'quad.png'):
        shutil.copy(os.path.join(ROOT, 'tests', 'fixtures', 'images', name), os.path.join(CORPUS, 'bitmap', name))


if __name__ == '__main__':
    for make in (sounds, instruments, themes, expressions, rules, svgs, pictures):
        make()
