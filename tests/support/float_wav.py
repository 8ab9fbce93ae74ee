"""32-bit float WAV files as the test host writes them, read and written without the system's
code, and the two measurements the audio checks share."""
import cmath
import math
import struct


def read_wav(path):
    """The channels of a float WAV file, each a list of samples."""
    data = open(path, 'rb').read()
    assert data[0:4] == b'RIFF' and data[8:12] == b'WAVE', path
    pos, fmt, count, samples = 12, None, 1, b''
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack_from('<I', data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b'fmt ':
            fmt, count = struct.unpack_from('<HH', body)
        elif tag == b'data':
            samples = body
        pos += 8 + size + (size & 1)
    assert fmt == 3, 'not a float WAV: ' + path
    values = struct.unpack('<%df' % (len(samples) // 4), samples)
    return [list(values[c::count]) for c in range(count)]


def write_wav(path, channels, rate):
    """Writes equally long channels as a float WAV file."""
    frames = len(channels[0])
    data = b''.join(struct.pack('<%df' % len(channels), *[c[k] for c in channels]) for k in range(frames))
    fmt = struct.pack('<HHIIHH', 3, len(channels), rate, rate * 4 * len(channels), 4 * len(channels), 32)
    body = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    with open(path, 'wb') as f:
        f.write(b'RIFF' + struct.pack('<I', len(body)) + body)


def dft_amplitude(signal, freq, rate):
    """The magnitude of one DFT bin at freq, divided by the length."""
    acc = sum(v * cmath.exp(-2j * math.pi * freq * k / rate) for k, v in enumerate(signal))
    return abs(acc) / len(signal)


def zero_crossing_frequency(signal, rate):
    """The frequency from the rising zero crossings; 0 with fewer than two."""
    ups = [k for k in range(1, len(signal)) if signal[k - 1] < 0 <= signal[k]]
    return (len(ups) - 1) * rate / (ups[-1] - ups[0]) if len(ups) > 1 else 0.0
