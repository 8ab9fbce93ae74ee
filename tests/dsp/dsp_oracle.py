#!/usr/bin/env python3
"""Reference evaluator of DSP code expressions, written independently of the translator.

  dsp_oracle.py cases --seed N --count K   prints K random test cases (see below)
  dsp_oracle.py selftest                   checks the evaluator on hand-worked values

Each case is a DSP program "r = EXPRESSION;" over float variables f0..f2, double variables d0, d1,
int variables i0, i1 and the arrays fa (float, 4 elements), da (double, 3) and ia (int, 5), with
the four lanes of every variable and array element and the lanes that r must hold after one
frame. Expressions use + - * / % & | < <= > >= == != ?: and the prefix - and !, the built-in
functions abs, floor, ceil, round, rndint, trunc, int, float, double, sign, sqrt, min, max, sin1,
cos1 and tan1, channel selections on variable reads (f0{1,3}, d0(2), i1{0,2}(3)) and array
element reads with any index expression and a selection of their own, printed
with the language's own precedence (addition binds more loosely than comparisons and the bitwise
operators, shifts more loosely than addition, ?: loosest) and only the parentheses it needs. They
are right-nested deep enough that the translator runs out of registers and spills values of
every type pairing.

The model: four lanes per value; float lanes are IEEE single values rounded after every
operation (struct packing), double lanes IEEE doubles, int lanes 32-bit two's complement. Two
operands are brought to one type by the promotion rules of the language (int with float gives
float, anything with double gives double, a literal takes the type of the other operand), and by
relabelling the bit patterns for & and | (int counts as float there). Comparisons give masks (all
bits set or clear) in the type of their operands; the conditional blends bit patterns with its
condition's masks, converted to the values' type. Integer divide and remainder by 0 give 0, and
-2147483648 / -1 gives -2147483648 with remainder 0. The float remainder is
left - trunc32(left / right) * right in the operand type, the quotient passing through a 32-bit
integer (-2147483648 when out of range).

Where the hardware's result is not a single bit pattern the model keeps the set of possible
ones: the sign of zero after a prefix minus (a sign flip or 0 - x), and NaN payloads after
arithmetic ("any NaN"). Expressions in which such an uncertain lane reaches a bitwise operation,
a comparison or a condition are discarded and drawn again; comparisons never see a NaN lane.

Functions follow the instructions the language gives them: floor and ceil truncate, convert
back and correct by one where the conversion lies on the wrong side (an out-of-range value
therefore wraps, and floor of a NaN, whose comparison "not less or equal" holds, gives
2147483647); round and rndint round to nearest even; min and max of floats and doubles
pass either operand when the two compare equal or unordered (the instruction passes its source
operand, and which operand is the source depends on which one sits in a register), min and max
of ints blend by the sign of the wrapped difference; sign gives 1.0 carrying the sign bit; sin1
and cos1 read the table sin(2 pi i / 65536) rounded to float at (phase x 65536 [+ 16384],
truncated) & 65535, and tan1 divides the two. An array index is converted to float, clamped into
the array (a NaN to element 0) and truncated, lane by lane; a constant index is clamped and
truncated at translation time.

Output lines of "cases": "seed N", then per case "case K", "code TEXT", one "lanes NAME TYPE
B0 B1 B2 B3" per variable and one per array element (NAME written as fa[K]; hexadecimal bit
patterns), "expect r TYPE E0 E1 E2 E3" where each Ei
is a bit pattern, several joined by "|", or "nan" for any NaN of the type's width, and "end".
"""
import math
import random
import struct
import sys

FLOAT, DOUBLE, INT = 'float', 'double', 'int'
ANY_NAN = 'nan'
INT_MIN = -2147483648
ONES32 = 0xFFFFFFFF
ONES64 = 0xFFFFFFFFFFFFFFFF


class Reject(Exception):
    """The expression leaves what the model can predict; draw another."""


# ----- bit patterns ---------------------------------------------------------------------------

def f32_value(bits):
    return struct.unpack('<f', struct.pack('<I', bits))[0]


def f64_value(bits):
    return struct.unpack('<d', struct.pack('<Q', bits))[0]


def f64_bits(x):
    return struct.unpack('<Q', struct.pack('<d', x))[0]


def is_nan32(bits):
    return (bits & 0x7F800000) == 0x7F800000 and (bits & 0x007FFFFF) != 0


def is_nan64(bits):
    return (bits & 0x7FF0000000000000) == 0x7FF0000000000000 and (bits & 0x000FFFFFFFFFFFFF) != 0


def round_f32(x):
    """Bits of the double x rounded to single precision (to nearest even); NaN gives ANY_NAN."""
    if x != x:
        return ANY_NAN
    try:
        return struct.unpack('<I', struct.pack('<f', x))[0]
    except OverflowError:
        return 0x7F800000 if x > 0 else 0xFF800000


def result64(x):
    return ANY_NAN if x != x else f64_bits(x)


def wrap32(n):
    n &= ONES32
    return n - (1 << 32) if n & 0x80000000 else n


def int_bits(n):
    return n & ONES32


def int_of_bits(bits):
    return wrap32(bits)


# ----- one lane of each operation (patterns in, pattern or ANY_NAN out) ---------------------

def ieee_div(x, y):
    if y == 0:
        if x == 0 or x != x:
            return float('nan')
        negative = (x < 0) != (struct.pack('<d', y)[7] >= 0x80)
        return float('-inf') if negative else float('inf')
    return x / y


def float_arith(op, a, b):
    if a == ANY_NAN or b == ANY_NAN or is_nan32(a) or is_nan32(b):
        return ANY_NAN
    x, y = f32_value(a), f32_value(b)
    if op == '+':
        return round_f32(x + y)
    if op == '-':
        return round_f32(x - y)
    if op == '*':
        return round_f32(x * y)
    return round_f32(ieee_div(x, y))


def double_arith(op, a, b):
    if a == ANY_NAN or b == ANY_NAN or is_nan64(a) or is_nan64(b):
        return ANY_NAN
    x, y = f64_value(a), f64_value(b)
    if op == '+':
        return result64(x + y)
    if op == '-':
        return result64(x - y)
    if op == '*':
        return result64(x * y)
    return result64(ieee_div(x, y))


def int_divide(x, y):
    """Quotient and remainder of the guarded integer divide (C truncation)."""
    if y == 0:
        return 0, 0
    if x == INT_MIN and y == -1:
        return INT_MIN, 0
    q = abs(x) // abs(y)
    if (x < 0) != (y < 0):
        q = -q
    return q, x - q * y


def int_arith(op, a, b):
    x, y = int_of_bits(a), int_of_bits(b)
    if op == '+':
        return int_bits(x + y)
    if op == '-':
        return int_bits(x - y)
    if op == '*':
        return int_bits(x * y)
    q, r = int_divide(x, y)
    return int_bits(q if op == '/' else r)


def trunc32(x):
    """Truncating conversion of a float or double to a 32-bit integer; out of range or NaN
    gives -2147483648."""
    if x != x or not (-2147483649.0 < x < 2147483648.0):
        return INT_MIN
    return int(x)


def float_remainder(a, b):
    quotient = float_arith('/', a, b)
    if quotient == ANY_NAN or is_nan32(quotient):
        whole = INT_MIN
    else:
        whole = trunc32(f32_value(quotient))
    product = float_arith('*', round_f32(float(whole)), b)
    return float_arith('-', a, product)


def double_remainder(a, b):
    quotient = double_arith('/', a, b)
    if quotient == ANY_NAN or is_nan64(quotient):
        whole = INT_MIN
    else:
        whole = trunc32(f64_value(quotient))
    product = double_arith('*', f64_bits(float(whole)), b)
    return double_arith('-', a, product)


def compare(op, x, y):
    return {'<': x < y, '<=': x <= y, '>': x > y, '>=': x >= y, '==': x == y, '!=': x != y}[op]


def float_to_double_bits(bits):
    """cvtps2pd: exact, a NaN keeps sign and payload and is made quiet."""
    if bits == ANY_NAN:
        return ANY_NAN
    if is_nan32(bits):
        sign = bits >> 31
        return (sign << 63) | (0x7FF << 52) | (((bits & 0x7FFFFF) | 0x400000) << 29)
    return f64_bits(f32_value(bits))


def double_to_float_bits(bits):
    """cvtpd2ps: rounded to nearest; a NaN keeps sign and the top of its payload, made quiet."""
    if bits == ANY_NAN:
        return ANY_NAN
    if is_nan64(bits):
        sign = bits >> 63
        return (sign << 31) | (0xFF << 23) | (((bits & 0xFFFFFFFFFFFFF) >> 29) | 0x400000)
    return round_f32(f64_value(bits))


def width(value_type):
    return 64 if value_type == DOUBLE else 32


def is_nan(value_type, bits):
    if bits == ANY_NAN:
        return True
    if value_type == FLOAT:
        return is_nan32(bits)
    if value_type == DOUBLE:
        return is_nan64(bits)
    return False


# ----- four-lane values --------------------------------------------------------------------

class Value:
    """A typed operand: a constant (one double) or four lanes, each a set of possible patterns."""

    def __init__(self, value_type, lanes=None, constant=None):
        self.type = value_type
        self.lanes = lanes
        self.constant = constant

    def is_constant(self):
        return self.constant is not None


def lanewise(function, *values):
    """Applies function to every combination of possible patterns, lane by lane."""
    lanes = []
    for lane in range(4):
        options = [sorted(v.lanes[lane], key=str) for v in values]
        results = set()

        def walk(index, args):
            if index == len(options):
                results.add(function(*args))
                return
            for pattern in options[index]:
                walk(index + 1, args + [pattern])

        walk(0, [])
        if len(results) > 8:
            raise Reject()
        lanes.append(frozenset(results))
    return lanes


def known(pattern):
    if pattern == ANY_NAN:
        raise Reject()
    return pattern


def materialize(value, value_type):
    """A literal becomes a generated constant variable of the other operand's type."""
    c = value.constant
    if value_type == FLOAT:
        bits = round_f32(c)
    elif value_type == DOUBLE:
        bits = f64_bits(c)
    else:
        bits = int_bits(int(c))
    return Value(value_type, [frozenset([bits])] * 4)


def cast(value, requested, bit_mode):
    source, target = value.type, requested
    if bit_mode:
        source = FLOAT if source == INT else source
        target = FLOAT if target == INT else target
    if source == target:
        return Value(requested, value.lanes)
    if target == FLOAT and source == DOUBLE:
        convert = double_to_float_bits
    elif target == FLOAT and source == INT:
        convert = lambda b: round_f32(float(int_of_bits(b)))
    elif target == DOUBLE and source == FLOAT:
        convert = float_to_double_bits
    elif target == DOUBLE and source == INT:
        convert = lambda b: f64_bits(float(int_of_bits(b)))
    elif target == INT and source == FLOAT:
        convert = lambda b: int_bits(INT_MIN if b == ANY_NAN else trunc32(f32_value(b)))
    else:  # int from double
        convert = lambda b: int_bits(INT_MIN if b == ANY_NAN else trunc32(f64_value(b)))
    return Value(requested, lanewise(convert, value))


def balance(left, right, bit_mode):
    """Brings the two operands to one type; returns them in the same order."""
    if right.is_constant():
        return left, materialize(right, left.type)
    if left.is_constant():
        return materialize(left, right.type), right
    tl, tr = left.type, right.type
    if tl == tr:
        return left, right
    rank = {INT: 1, FLOAT: 2, DOUBLE: 3}
    if rank[tl] < rank[tr]:
        return cast(left, tr, bit_mode), right
    return left, cast(right, tl, bit_mode)


def binary(op, left, right):
    if op in ('&', '|'):
        left, right = balance(left, right, True)
        mask = ONES64 if left.type == DOUBLE else ONES32

        def bitwise(a, b):
            a, b = known(a), known(b)
            return (a & b) if op == '&' else (a | b) & mask
        return Value(left.type, lanewise(bitwise, left, right))
    left, right = balance(left, right, False)
    t = left.type
    if op in ('<', '<=', '>', '>=', '==', '!='):
        def comparison(a, b):
            if is_nan(t, a) or is_nan(t, b):
                raise Reject()
            if t == FLOAT:
                flag = compare(op, f32_value(a), f32_value(b))
            elif t == DOUBLE:
                flag = compare(op, f64_value(a), f64_value(b))
            else:
                flag = compare(op, int_of_bits(a), int_of_bits(b))
            return (ONES64 if t == DOUBLE else ONES32) if flag else 0
        return Value(t, lanewise(comparison, left, right))
    if op == '%':
        function = {FLOAT: float_remainder, DOUBLE: double_remainder,
                    INT: lambda a, b: int_arith('%', a, b)}[t]
    else:
        function = {FLOAT: lambda a, b: float_arith(op, a, b),
                    DOUBLE: lambda a, b: double_arith(op, a, b),
                    INT: lambda a, b: int_arith(op, a, b)}[t]
    return Value(t, lanewise(function, left, right))


def unary(op, operand):
    t = operand.type
    if op == '!':
        mask = ONES64 if t == DOUBLE else ONES32
        return Value(t, lanewise(lambda a: known(a) ^ mask, operand))
    if t == INT:
        return Value(t, lanewise(lambda a: int_bits(-int_of_bits(a)), operand))
    # A register value has its sign bit flipped, one in memory is subtracted from 0: the two
    # differ in the sign of a zero and in a NaN's payload.
    sign = 1 << (width(t) - 1)
    zero_minus = (lambda a: float_arith('-', 0, a)) if t == FLOAT else (lambda a: double_arith('-', 0, a))

    def negate(a):
        if is_nan(t, a):
            return ANY_NAN
        flipped = a ^ sign
        other = zero_minus(a)
        return flipped if flipped == other else (flipped, other)

    lanes = []
    for lane in lanewise(negate, operand):
        patterns = set()
        for p in lane:
            patterns.update(p if isinstance(p, tuple) else (p,))
        lanes.append(frozenset(patterns))
    return Value(t, lanes)


def conditional(condition, when_true, when_false):
    when_true, when_false = balance(when_true, when_false, False)
    t = when_true.type
    if t == DOUBLE and condition.type != DOUBLE:
        # A 32-bit mask is widened bit for bit (each lane duplicated): a true condition gives the
        # true value exactly.
        condition = Value(DOUBLE, lanewise(lambda b: (known(b) << 32) | known(b), condition))
    else:
        condition = cast(condition, t, True)
    ones = ONES64 if t == DOUBLE else ONES32
    lanes = []
    for lane in range(4):
        results = set()
        for c in condition.lanes[lane]:
            c = known(c)
            if c == ones:
                results.update(when_true.lanes[lane])
            elif c == 0:
                results.update(when_false.lanes[lane])
            else:
                for a in when_true.lanes[lane]:
                    for b in when_false.lanes[lane]:
                        results.add((c & known(a)) | (~c & known(b) & ones))
        lanes.append(frozenset(results))
    return Value(t, lanes)


# ----- built-in functions, selections and array reads ----------------------------------------

def expand(lanes):
    """Lanes whose entries may be tuples of options, flattened to sets of patterns."""
    out = []
    for lane in lanes:
        patterns = set()
        for p in lane:
            patterns.update(p if isinstance(p, tuple) else (p,))
        if len(patterns) > 8:
            raise Reject()
        out.append(frozenset(patterns))
    return out


def number(value_type, bits):
    """The value of a float or double pattern; None for a NaN."""
    if is_nan(value_type, bits):
        return None
    return f32_value(bits) if value_type == FLOAT else f64_value(bits)


def to_type_bits(value_type, x):
    return round_f32(x) if value_type == FLOAT else result64(x)


SINE_TABLE = []


def sine_bits(index):
    if not SINE_TABLE:
        SINE_TABLE.extend(round_f32(math.sin(i * 2.0 * math.pi / 65536.0)) for i in range(65536))
    return SINE_TABLE[index]


def table_lookup(bits, quarter):
    """sin1 (quarter 0) or cos1 (quarter 16384) of one float lane."""
    x = number(FLOAT, bits)
    if x is None:
        return sine_bits(0)
    scaled = round_f32(x * 65536.0)
    if quarter:
        scaled = float_arith('+', scaled, round_f32(float(quarter)))
    value = number(FLOAT, scaled)
    index = INT_MIN if value is None else trunc32(value)
    return sine_bits(index & 0xFFFF)


def floor_ceil(value, ceiling):
    t = value.type
    if t == INT:
        return value

    def one(bits):
        x = number(t, bits) if bits != ANY_NAN else None
        whole = trunc32(x) if x is not None else INT_MIN
        back = number(t, to_type_bits(t, float(whole)))
        # floor compares with cmpgtps, "not less or equal", which holds for a NaN; ceil with
        # cmpltps, which does not.
        if ceiling:
            correct = x is not None and back < x
        else:
            correct = x is None or not (back <= x)
        if correct:
            whole = wrap32(whole + (1 if ceiling else -1))
        return int_bits(whole)
    return Value(INT, lanewise(one, value))


def round_even(value):
    t = value.type
    if t == INT:
        return value

    def one(bits):
        x = number(t, bits)
        if x is None or math.isinf(x):
            return int_bits(INT_MIN)
        n = round(x)  # halves to even
        return int_bits(n if -2147483648 <= n <= 2147483647 else INT_MIN)
    return Value(INT, lanewise(one, value))


def absolute(value):
    t = value.type
    if t == INT:
        return Value(t, lanewise(lambda a: int_bits(abs(int_of_bits(a))), value))
    mask = (1 << 63) - 1 if t == DOUBLE else 0x7FFFFFFF
    return Value(t, lanewise(lambda a: ANY_NAN if a == ANY_NAN else a & mask, value))


def sign(value):
    t = value.type
    if t == INT:
        return Value(t, lanewise(lambda a: int_bits(-1 if int_of_bits(a) < 0 else 1), value))
    top = 1 << (width(t) - 1)
    one = to_type_bits(t, 1.0)

    def lane(a):
        if a == ANY_NAN:
            return (one, one | top)
        return (a & top) | one
    return Value(t, expand(lanewise(lane, value)))


def square_root(value):
    if value.type == INT:
        value = cast(value, FLOAT, False)
    t = value.type

    def one(bits):
        x = number(t, bits) if bits != ANY_NAN else None
        if x is None or x < 0:
            return ANY_NAN
        return to_type_bits(t, math.sqrt(x))
    return Value(t, lanewise(one, value))


def min_max(name, left, right):
    left, right = balance(left, right, False)
    t = left.type
    if t == INT:
        def blend(a, b):
            negative = int_of_bits(int_arith('-', a, b)) < 0
            if name == 'min':
                return a if negative else b
            return b if negative else a
        return Value(t, lanewise(blend, left, right))

    def pick(a, b):
        x = number(t, a) if a != ANY_NAN else None
        y = number(t, b) if b != ANY_NAN else None
        if x is not None and y is not None and x != y:
            return a if (x < y) == (name == 'min') else b
        return (a, b) if a != b else a
    return Value(t, expand(lanewise(pick, left, right)))


def table_function(name, value):
    value = cast(value, FLOAT, False)
    if name == 'sin1':
        return Value(FLOAT, lanewise(lambda a: table_lookup(a, 0), value))
    if name == 'cos1':
        return Value(FLOAT, lanewise(lambda a: table_lookup(a, 16384), value))
    sine = Value(FLOAT, lanewise(lambda a: table_lookup(a, 0), value))
    cosine = Value(FLOAT, lanewise(lambda a: table_lookup(a, 16384), value))
    return binary('/', sine, cosine)


CASTS = {'trunc': INT, 'int': INT, 'float': FLOAT, 'double': DOUBLE}
ONE_ARGUMENT = ['abs', 'floor', 'ceil', 'round', 'rndint', 'trunc', 'int', 'float', 'double', 'sign', 'sqrt',
                'sin1', 'cos1', 'tan1']
TWO_ARGUMENTS = ['min', 'max']


def function(name, args):
    if name in TWO_ARGUMENTS:
        return min_max(name, args[0], args[1])
    (value,) = args
    if value.is_constant():
        raise Reject()  # the generator never passes a bare constant; folds are not modelled
    if name in CASTS:
        return cast(value, CASTS[name], False)
    if name in ('floor', 'ceil'):
        return floor_ceil(value, name == 'ceil')
    if name in ('round', 'rndint'):
        return round_even(value)
    if name == 'abs':
        return absolute(value)
    if name == 'sign':
        return sign(value)
    if name == 'sqrt':
        return square_root(value)
    return table_function(name, value)


def selected(value, flags, channel):
    """Lanes of a read with a channel set (flags, or None) and a single channel (or None)."""
    lanes = []
    for lane in range(4):
        if flags is not None and lane not in flags:
            lanes.append(frozenset([0]))
        else:
            lanes.append(value.lanes[channel if channel is not None else lane])
    return Value(value.type, lanes)


def element_index(bits, size):
    """Clamp and truncation of one float index lane (maxps against 0 passes 0 for a NaN)."""
    x = number(FLOAT, bits) if bits != ANY_NAN else None
    if x is None:
        return 0
    x = x if x > 0 else 0.0
    x = x if x < size - 1 else float(size - 1)
    return int(x)


def array_read(name, index, flags, channel, arrays):
    value_type, elements = arrays[name]
    size = len(elements)
    if index.is_constant():
        c = index.constant
        c = 0 if c != c else min(max(c, 0), size - 1)
        lanes = [frozenset([elements[int(c)][lane]]) for lane in range(4)]
        return selected(Value(value_type, lanes), flags, channel)
    index = cast(index, FLOAT, False)
    lanes = []
    for lane in range(4):
        if flags is not None and lane not in flags:
            lanes.append(frozenset([0]))
            continue
        source = channel if channel is not None else lane
        lanes.append(frozenset(elements[element_index(b, size)][source] for b in index.lanes[lane]))
    return Value(value_type, lanes)


# ----- expressions ---------------------------------------------------------------------------

VARIABLES = {'f0': FLOAT, 'f1': FLOAT, 'f2': FLOAT, 'd0': DOUBLE, 'd1': DOUBLE, 'i0': INT, 'i1': INT}
ARRAYS = {'fa': (FLOAT, 4), 'da': (DOUBLE, 3), 'ia': (INT, 5)}
LEVEL = {'<': 4, '<=': 4, '>': 4, '>=': 4, '==': 4, '!=': 4, '&': 4, '|': 4,
         '+': 3, '-': 3, '%': 5, '*': 5, '/': 5}
UNARY_LEVEL = 7
PRIMARY_LEVEL = 8
ARITHMETIC = ['+', '-', '*', '/', '%']
BITWISE = ['&', '|']
COMPARISONS = ['<', '<=', '>', '>=', '==', '!=']
LITERALS = ['2', '0.5', '-1.5', '3', '0.1', '-0.75', '10', '0', '1', '.25', '7.5', '-2']
INDEX_LITERALS = ['0', '1', '2', '-1', '1.5', '7.9', '4.99', '2.5']


def literal_value(text):
    """A decimal literal is held at single precision."""
    return f32_value(round_f32(float(text)))


def evaluate(node, env):
    kind = node[0]
    if kind == 'var':
        return env[node[1]]
    if kind == 'sel':
        return selected(env[node[1]], node[2], node[3])
    if kind == 'arr':
        return array_read(node[1], evaluate(node[2], env), node[3], node[4], env['[arrays]'])
    if kind == 'fn':
        return function(node[1], [evaluate(child, env) for child in node[2:]])
    if kind == 'lit':
        return Value(DOUBLE, constant=literal_value(node[1]))
    if kind == 'un':
        return unary(node[1], evaluate(node[2], env))
    if kind == 'bin':
        return binary(node[1], evaluate(node[2], env), evaluate(node[3], env))
    return conditional(evaluate(node[1], env), evaluate(node[2], env), evaluate(node[3], env))


def render(node):
    """Text and binding level of a node, with the parentheses the precedence needs."""
    kind = node[0]
    if kind in ('var', 'lit'):
        return node[1], PRIMARY_LEVEL
    if kind == 'sel':
        return node[1] + selection_text(node[2], node[3]), PRIMARY_LEVEL
    if kind == 'arr':
        return '%s[%s]%s' % (node[1], render(node[2])[0], selection_text(node[3], node[4])), PRIMARY_LEVEL
    if kind == 'fn':
        return '%s(%s)' % (node[1], ', '.join(render(child)[0] for child in node[2:])), PRIMARY_LEVEL
    if kind == 'un':
        text, level = render(node[2])
        if level < UNARY_LEVEL:
            text = '(' + text + ')'
        return node[1] + text, UNARY_LEVEL
    if kind == 'bin':
        level = LEVEL[node[1]]
        left, left_level = render(node[2])
        right, right_level = render(node[3])
        if left_level < level:
            left = '(' + left + ')'
        if right_level <= level:  # left-associative
            right = '(' + right + ')'
        return '%s %s %s' % (left, node[1], right), level
    parts = []
    for child in node[1:]:
        text, level = render(child)
        parts.append('(' + text + ')' if level < 2 else text)
    return '%s ? %s : %s' % tuple(parts), 1


def selection_text(flags, channel):
    text = ''
    if flags is not None:
        text += '{' + ','.join(str(lane) for lane in sorted(flags)) + '}'
    if channel is not None:
        text += '(%d)' % channel
    return text


def is_literal(node):
    return node[0] == 'lit'


# Variable sets of the cases: with a double anywhere most results are doubles, so some cases
# keep to fewer types.
PALETTES = [sorted(VARIABLES)] * 3 + [['f0', 'f1', 'f2', 'i0', 'i1'], ['i0', 'i1'], ['f0', 'f1', 'f2'],
                                       ['d0', 'd1', 'i0', 'i1']]


class Generator:
    def __init__(self, rng):
        self.rng = rng
        self.names = rng.choice(PALETTES)
        self.arrays = True

    def leaf(self, allow_literal):
        if allow_literal and self.rng.random() < 0.25:
            return ('lit', self.rng.choice(LITERALS))
        r = self.rng.random()
        if r < 0.1:
            return ('sel', self.rng.choice(self.names)) + self.selection()
        if r < 0.17 and self.arrays:
            return self.array_read()
        return ('var', self.rng.choice(self.names))

    def selection(self):
        """A channel set, a single channel, both, or the set of all four lanes."""
        r = self.rng.random()
        flags = frozenset(self.rng.sample(range(4), self.rng.choice([1, 2, 3, 4]))) if r < 0.7 else None
        channel = self.rng.randrange(4) if r > 0.4 or flags is None else None
        return flags, channel

    def array_read(self):
        # Index expressions hold no array reads of their own.
        self.arrays = False
        r = self.rng.random()
        if r < 0.2:
            index = ('lit', self.rng.choice(INDEX_LITERALS))
        elif r < 0.6:
            index = self.leaf(False)
        else:
            index = self.small()
        self.arrays = True
        flags, channel = self.selection() if self.rng.random() < 0.4 else (None, None)
        return ('arr', self.rng.choice(sorted(ARRAYS)), index, flags, channel)

    def function(self, argument):
        if self.rng.random() < 0.2:
            other = self.small() if self.rng.random() < 0.5 else self.leaf(True)
            pair = [other, argument] if self.rng.random() < 0.5 else [argument, other]
            return ('fn', self.rng.choice(TWO_ARGUMENTS)) + tuple(pair)
        return ('fn', self.rng.choice(ONE_ARGUMENT), argument)

    def operator(self):
        r = self.rng.random()
        if r < 0.55:
            return self.rng.choice(ARITHMETIC)
        if r < 0.75:
            return self.rng.choice(COMPARISONS)
        return self.rng.choice(BITWISE)

    def small(self):
        """A value that the translator computes into registers: an operation on leaves."""
        r = self.rng.random()
        if r < 0.15:
            return ('un', self.rng.choice(['-', '!']), self.leaf(False))
        if r < 0.27:
            return self.function(self.leaf(False))
        left = self.leaf(True)
        return ('bin', self.operator(), left, self.leaf(not is_literal(left)))

    def tree(self, depth):
        if depth <= 0:
            return self.small() if self.rng.random() < 0.6 else self.leaf(False)
        r = self.rng.random()
        if r < 0.1:
            return ('un', self.rng.choice(['-', '!']), self.tree(depth - 1))
        if r < 0.2:
            return self.function(self.tree(depth - 1))
        if r < 0.3:
            condition = ('bin', self.rng.choice(COMPARISONS), self.small(), self.leaf(True))
            if self.rng.random() < 0.2:
                condition = self.leaf(False)
            branch = self.tree(depth - 1)
            other = self.small() if self.rng.random() < 0.7 else self.leaf(True)
            return ('cond', condition, branch, other) if self.rng.random() < 0.5 else ('cond', condition, other, branch)
        # Right-nested: the left operand is computed first and holds its registers while the
        # deeper right operand is computed.
        return ('bin', self.operator(), self.small(), self.tree(depth - 1))

    def expression(self):
        depth = self.rng.choice([2, 4, 9, 10, 11, 12, 14])
        return self.tree(depth)


FLOAT_POOL = [0.0, -0.0, 1.0, -1.0, 1.5, -2.25, 0.1, 3.75, -7.5, 100.0, 1e-3, 65504.0, 1e20,
              -3e38, 1.4e-45, 0.333333343, 2.0, -0.5, 12345.678, 8388609.0]
DOUBLE_POOL = [0.0, -0.0, 1.0, -1.0, 1.0 / 3.0, 2.5, -7.5, 1e300, -1e-310, 0.1, 4294967296.5,
               -123456.789, 2.0, 0.5, 3e9, -2147483648.0]
INT_POOL = [0, 1, -1, 2, -2, 3, 7, -7, 100, 2147483647, -2147483648, 65536, 12345, -99999, 4, 1 << 30]


def random_lanes(rng, value_type):
    if value_type == FLOAT:
        return [round_f32(rng.choice(FLOAT_POOL)) for _ in range(4)]
    if value_type == DOUBLE:
        return [f64_bits(rng.choice(DOUBLE_POOL)) for _ in range(4)]
    return [int_bits(rng.choice(INT_POOL)) for _ in range(4)]


def make_case(rng):
    for _ in range(1000):
        generator = Generator(rng)
        tree = generator.expression()
        inputs = {name: random_lanes(rng, t) for name, t in VARIABLES.items()}
        env = {name: Value(VARIABLES[name], [frozenset([b]) for b in inputs[name]]) for name in VARIABLES}
        arrays = {name: (t, [random_lanes(rng, t) for _ in range(size)]) for name, (t, size) in ARRAYS.items()}
        env['[arrays]'] = arrays
        for name, (t, elements) in arrays.items():
            for k, lanes in enumerate(elements):
                inputs['%s[%d]' % (name, k)] = lanes
        try:
            result = evaluate(tree, env)
        except Reject:
            continue
        text, _ = render(tree)
        return text, inputs, result
    raise RuntimeError('no expression could be drawn')


def format_bits(value_type, bits):
    return ('%016x' if value_type == DOUBLE else '%08x') % bits


def format_expected(value_type, lane):
    """Known patterns are expected exactly (a NaN made by bitwise operations too)."""
    if ANY_NAN in lane:
        if len(lane) == 1:
            return 'nan'
        raise Reject()
    return '|'.join(format_bits(value_type, p) for p in sorted(lane))


def print_cases(seed, count):
    rng = random.Random(seed)
    out = ['seed %d' % seed]
    produced = 0
    while produced < count:
        text, inputs, result = make_case(rng)
        try:
            expected = [format_expected(result.type, lane) for lane in result.lanes]
        except Reject:
            continue
        declarations = ('float f0, f1, f2; double d0, d1; int i0, i1; float fa[4]; double da[3]; int ia[5]; %s r;'
                        % result.type)
        out.append('case %d' % produced)
        out.append('code %s r = %s;' % (declarations, text))
        for name in sorted(inputs):
            t = VARIABLES.get(name) or ARRAYS[name.split('[')[0]][0]
            out.append('lanes %s %s %s' % (name, t, ' '.join(format_bits(t, b) for b in inputs[name])))
        out.append('expect r %s %s' % (result.type, ' '.join(expected)))
        out.append('end')
        produced += 1
    sys.stdout.write('\n'.join(out) + '\n')


# ----- self test ----------------------------------------------------------------------------

def selftest():
    def lanes_of(value_type, values):
        if value_type == FLOAT:
            bits = [round_f32(v) for v in values]
        elif value_type == DOUBLE:
            bits = [f64_bits(v) for v in values]
        else:
            bits = [int_bits(v) for v in values]
        return Value(value_type, [frozenset([b]) for b in bits])

    def single(value, lane=0):
        (pattern,) = value.lanes[lane]
        return pattern

    failures = []

    def check(what, got, want):
        if got != want:
            failures.append('%s: got %r, want %r' % (what, got, want))

    f = lanes_of(FLOAT, [0.1, 7.5, -7.5, 1.0])
    g = lanes_of(FLOAT, [0.2, 2.0, 2.0, 3.0])
    total = binary('+', f, g)
    check('0.1f + 0.2f rounds to single', single(total), round_f32(f32_value(round_f32(0.1)) + f32_value(round_f32(0.2))))
    big = binary('+', lanes_of(FLOAT, [16777216.0] * 4), lanes_of(FLOAT, [1.0] * 4))
    check('2^24 + 1 rounds back to 2^24 in single precision', f32_value(single(big)), 16777216.0)
    remainder = binary('%', f, g)
    check('7.5 % 2', f32_value(single(remainder, 1)), 1.5)
    check('-7.5 % 2', f32_value(single(remainder, 2)), -1.5)
    d = lanes_of(DOUBLE, [7.5, -7.5, 1e300, 5.0])
    two = Value(DOUBLE, constant=2.0)
    check('double 7.5 % 2', f64_value(single(binary('%', d, two), 0)), 1.5)
    # The quotient 5e299 becomes -2147483648, so the result is 1e300 + 4294967296, rounded.
    check('1e300 % 2: the quotient leaves the int range', f64_value(single(binary('%', d, two), 2)), 1e300)

    i = lanes_of(INT, [7, INT_MIN, -7, 5])
    j = lanes_of(INT, [0, -1, 2, -3])
    check('7 / 0', int_of_bits(single(binary('/', i, j), 0)), 0)
    check('7 % 0', int_of_bits(single(binary('%', i, j), 0)), 0)
    check('INT_MIN / -1', int_of_bits(single(binary('/', i, j), 1)), INT_MIN)
    check('INT_MIN % -1', int_of_bits(single(binary('%', i, j), 1)), 0)
    check('-7 / 2 truncates', int_of_bits(single(binary('/', i, j), 2)), -3)
    check('-7 % 2 takes the dividend sign', int_of_bits(single(binary('%', i, j), 2)), -1)
    check('5 % -3', int_of_bits(single(binary('%', i, j), 3)), 2)

    check('int with float gives float', binary('+', i, f).type, FLOAT)
    check('float with double gives double', binary('+', f, d).type, DOUBLE)
    check('literal takes the int type', binary('+', i, Value(DOUBLE, constant=2.75)).type, INT)
    check('int + 2.75 adds 2', int_of_bits(single(binary('+', i, Value(DOUBLE, constant=2.75)), 0)), 9)
    check('int & float relabels', binary('&', i, f).type, FLOAT)
    check('int & float keeps bits', single(binary('&', i, f), 0), int_bits(7) & round_f32(0.1))

    mask = binary('<', f, g)
    check('compare gives all ones', single(mask, 0), ONES32)
    check('compare gives zero', single(mask, 1), 0)
    blend = conditional(mask, f, g)
    check('conditional picks true value', single(blend, 0), round_f32(0.1))
    check('conditional picks false value', single(blend, 1), round_f32(2.0))
    check('float mask widened for doubles', float_to_double_bits(ONES32), 0xFFFFFFFFE0000000)
    doubles = conditional(mask, lanes_of(DOUBLE, [1 / 3, 0.0, 0.0, 0.0]), lanes_of(DOUBLE, [0.1] * 4))
    check('float mask picks a double exactly', single(doubles, 0), f64_bits(1 / 3))
    check('double mask narrowed for floats', double_to_float_bits(ONES64), ONES32)

    zero = lanes_of(FLOAT, [0.0, 1.0, -2.0, 0.0])
    check('prefix minus of zero has either sign', unary('-', zero).lanes[0], frozenset([0, 0x80000000]))
    check('prefix minus of one', unary('-', zero).lanes[1], frozenset([round_f32(-1.0)]))
    check('! complements the bits', single(unary('!', zero), 1), round_f32(1.0) ^ ONES32)

    def text_of(node):
        return render(node)[0]
    a, b, c = ('var', 'f0'), ('var', 'f1'), ('var', 'f2')
    check('a + (b < c) needs no parentheses', text_of(('bin', '+', a, ('bin', '<', b, c))), 'f0 + f1 < f2')
    check('(a + b) < c needs them', text_of(('bin', '<', ('bin', '+', a, b), c)), '(f0 + f1) < f2')
    check('left-associative', text_of(('bin', '-', a, ('bin', '-', b, c))), 'f0 - (f1 - f2)')
    check('(a - b) - c', text_of(('bin', '-', ('bin', '-', a, b), c)), 'f0 - f1 - f2')
    check('a & b + c', text_of(('bin', '+', ('bin', '&', a, b), c)), 'f0 & f1 + f2')
    check('nested conditional', text_of(('cond', ('cond', a, b, c), a, b)), '(f0 ? f1 : f2) ? f0 : f1')
    check('prefix on a sum', text_of(('un', '-', ('bin', '*', a, b))), '-(f0 * f1)')

    for line in failures:
        print(line)
    if failures:
        return 1
    print('dsp_oracle: self test passed')
    return 0


def main(argv):
    if len(argv) >= 2 and argv[1] == 'selftest':
        return selftest()
    if len(argv) >= 2 and argv[1] == 'cases':
        seed, count = 1, 100
        args = argv[2:]
        while args:
            if args[0] == '--seed' and len(args) > 1:
                seed = int(args[1])
            elif args[0] == '--count' and len(args) > 1:
                count = int(args[1])
            else:
                break
            args = args[2:]
        else:
            print_cases(seed, count)
            return 0
    sys.stderr.write(__doc__.split('\n\n')[1] + '\n')
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
