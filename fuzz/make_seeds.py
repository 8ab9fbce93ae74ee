#!/usr/bin/env python3
"""Writes the raw seed inputs of the fuzz targets of the schematic, payload, preset, assembler,
DSP and icon readers into a folder (default /tmp/tarnwick-seeds/NAME), from the project's own
fixtures, the texts of its tests and records built here with struct. scripts/fuzz.sh-style
minimisation (libFuzzer's -merge=1) then picks the committed corpus fuzz/corpus/NAME from them:

  python3 fuzz/make_seeds.py [OUT] [--plugin EXPORTED.so ...]
  build-fuzz/fuzz/fuzz_NAME -merge=1 fuzz/corpus/NAME OUT/NAME

Exported demo plug-ins (tools/twmkplugin) given with --plugin add payload, container and
schematic stream seeds: the payload is moved onto a 16-byte template so that the seed stays small.

Inputs of targets that read at a chosen file version or mode start with one selector byte (see
each target's comment in fuzz/targets/).
"""
import codecs
import warnings
import glob
import io
import os
import re
import struct
import sys
import zipfile

warnings.simplefilter("ignore", DeprecationWarning)
TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CURRENT_VERSION = 161

# The payload's per-byte scramble (byte i of an item).
SCRAMBLE_TABLE = None


def scramble_table():
    global SCRAMBLE_TABLE
    if SCRAMBLE_TABLE is None:
        text = open(os.path.join(TOP, "plugin/payload/PayloadScramble.cpp"), encoding="utf-8").read()
        body = re.search(r"kScrambleTable\[16\]\s*=\s*\{([^}]*)\}", text).group(1)
        SCRAMBLE_TABLE = [int(v, 0) for v in re.findall(r"0x[0-9A-Fa-f]+|\d+", body)]
        assert len(SCRAMBLE_TABLE) == 16
    return SCRAMBLE_TABLE


def unscramble(data):
    t = scramble_table()
    return bytes((((b - (i % 251)) & 0xFF) ^ t[i % 16]) for i, b in enumerate(data))


def archive_string(text):
    data = text.encode("cp1252") if isinstance(text, str) else text
    if len(data) < 255:
        return struct.pack("<B", len(data)) + data
    if len(data) < 0xFFFE:
        return struct.pack("<BH", 255, len(data)) + data
    return struct.pack("<BHI", 255, 0xFFFF, len(data)) + data


class Seeds:
    def __init__(self, out):
        self.out = out

    def add(self, target, name, data):
        folder = os.path.join(self.out, target)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


# --- code block records -------------------------------------------------------------------------
CODE_VERSIONS = [36, 37, 38, 39, 91, 92, 120, 137, 138, 139, 140, 141, 142, 143, 153, 154, 161]


def code_block(version, with_content):
    out = b""
    if version >= 154:
        out += struct.pack("<B", 2)
    decls = [(5, "in")] if with_content else []
    outs = [(6, "out")] if with_content else []
    for group in (decls, outs):
        out += struct.pack("<B", len(group))
        for kind, name in group:
            out += struct.pack("<B", kind) + archive_string(name)
    stages = [b"", b"\x90" * 8, b"", b"\xc3"] if with_content else [b"", b"", b"", b""]
    variables = []
    if with_content:
        # A float variable with one reference into stage 1.
        lanes = struct.pack("<4f", 1.0, 2.0, 3.0, 4.0) if version >= 142 else struct.pack("<f", 1.5)
        if version >= 140:
            refs = struct.pack("<hiBi", 1, 2, 1, 0)
        elif version >= 39:
            refs = struct.pack("<hiBB", 1, 2, 1, 0)
        else:
            refs = struct.pack("<hhBB", 1, 2, 1, 0)
        variables.append(struct.pack("<B", 1) + archive_string("f") + lanes + struct.pack("<i", 16) + refs)
        # An int array.
        variables.append(struct.pack("<B", 5) + archive_string("n") + struct.pack("<ii", 4, 32) +
                         struct.pack("<h", 0) + (struct.pack("<B", 0) if version >= 38 else b""))
    out += struct.pack("<h", len(variables)) + b"".join(variables)
    for stage in range(0 if version >= 37 else 1, 4):
        out += struct.pack("<i", len(stages[stage])) + stages[stage]
    if version >= 141:
        if with_content:
            fixup = (archive_string("sine") + struct.pack("<B", 0)) if version >= 143 else struct.pack("<B", 1)
            out += struct.pack("<i", 1) + fixup + struct.pack("<Bii", 1, 0, 0)
        else:
            out += struct.pack("<i", 0)
    else:
        out += struct.pack("<B", 1 if with_content else 0)
        if with_content:
            out += struct.pack("<BH", 51, 0)
        if version >= 92:
            out += struct.pack("<B", 0)
    return out


def code_block_seeds(seeds):
    for index, version in enumerate(CODE_VERSIONS):
        seeds.add("code_block", "v%d_empty" % version, bytes([index]) + code_block(version, False))
        seeds.add("code_block", "v%d_vars" % version, bytes([index]) + code_block(version, True))


# --- assembler and DSP texts --------------------------------------------------------------------
def c_literals(path):
    """The C string literals of a test source (adjacent literals joined), unescaped."""
    text = open(path, encoding="utf-8", errors="replace").read()
    found = []
    for m in re.finditer(r'((?:"(?:[^"\\\n]|\\.)*"\s*)+)', text):
        parts = re.findall(r'"((?:[^"\\\n]|\\.)*)"', m.group(1))
        raw = "".join(parts)
        try:
            found.append(codecs.decode(raw, "unicode_escape"))
        except UnicodeDecodeError:
            continue
    return found


def asm_seeds(seeds):
    texts = set()
    for path in glob.glob(os.path.join(TOP, "tests/asm/*.cpp")):
        for lit in c_literals(path):
            if ";" in lit or ":" in lit or lit.startswith("#"):
                texts.add(lit)
    for n, text in enumerate(sorted(texts)):
        for arch in (1, 2):
            seeds.add("asm_text", "t%04d_a%d" % (n, arch), bytes([arch - 1]) + text.encode("latin-1", "replace"))


def dsp_seeds(seeds):
    texts = set()
    texts.add(open(os.path.join(TOP, "scripts/demo.dsp"), encoding="utf-8").read())
    for path in glob.glob(os.path.join(TOP, "tests/dsp/*.cpp")) + glob.glob(os.path.join(TOP, "tools/twmkplugin/*.cpp")):
        for lit in c_literals(path):
            if ";" in lit and len(lit) > 6:
                texts.add(lit)
    for n, text in enumerate(sorted(texts)):
        seeds.add("dsp_code", "t%04d" % n, text.encode("latin-1", "replace"))


# --- component records ------------------------------------------------------------------------
def record_seeds(seeds):
    folders = ["modules", "values", "retired", "panels", "properties", "views", "drawvalues"]
    for folder in folders:
        for path in sorted(glob.glob(os.path.join(TOP, "tests/fixtures", folder, "*"))):
            if path.endswith((".py", ".txt", ".png", ".md")) or not os.path.isfile(path):
                continue
            data = open(path, "rb").read()
            if len(data) > 60000:
                continue
            m = re.match(r"v(\d+)_", os.path.basename(path))
            version = int(m.group(1)) if m else CURRENT_VERSION
            seeds.add("module_record", "%s_%s" % (folder, os.path.basename(path)), bytes([version - 1]) + data)


# --- presets ----------------------------------------------------------------------------------
def chunk_body(one, version, names, records, current=0):
    body = (b"TwCc" if one else b"TwCa") + struct.pack("<ii", version, 1 if one else len(names))
    if version == 2:
        body += struct.pack("<i", current)
    body += b"".join(archive_string(n) for n in names)
    body += struct.pack("<i", len(records)) + b"".join(records)
    return body


def preset_seeds(seeds):
    # The fixture components: Float, Float Array, String, Float; mode byte bit 0 one program,
    # bits 1-3 programs - 1.
    one_records = [struct.pack("<if", 0, 0.5), struct.pack("<ii2f", 1, 2, 0.25, 0.75),
                   struct.pack("<i", 2) + archive_string("text"), struct.pack("<if", 0, -1.0)]
    all_records = [struct.pack("<ii2f", 0, 2, 0.5, 0.25), struct.pack("<iiiff", 1, 1, 2, 0.1, 0.2),
                   struct.pack("<ii", 2, 2) + archive_string("a") + archive_string("b"),
                   struct.pack("<ii2f", 0, 2, 1.0, 0.0)]
    prefix = b"/C/" + struct.pack("<i", 7)
    seeds.add("preset_chunk", "one_v2", bytes([1 | (1 << 1)]) + prefix + chunk_body(True, 2, ["A"], one_records))
    seeds.add("preset_chunk", "one_v1_noprefix", bytes([1]) + chunk_body(True, 1, ["A"], one_records[:2]))
    seeds.add("preset_chunk", "all_v2", bytes([1 << 1]) + prefix + chunk_body(False, 2, ["A", "B"], all_records, 1))
    seeds.add("preset_chunk", "all_v1_few", bytes([3 << 1]) + chunk_body(False, 1, ["A", "B"], all_records[:1]))
    # The preset tests' own independent chunks.
    oracle = os.path.join(TOP, "tests/plugin/presets/preset_oracle.py")
    if os.path.exists(oracle):
        sys.path.insert(0, os.path.dirname(oracle))
        try:
            import preset_oracle  # noqa: E402
            seeds.add("preset_chunk", "oracle_all", bytes([1 << 1]) + preset_oracle.chunk_all(0))
            seeds.add("preset_chunk", "oracle_one", bytes([1 | (1 << 1)]) + preset_oracle.chunk_one(0))
        except Exception:  # the oracle's layout is its own; the seeds above suffice without it
            pass

    crlf = "\r\n"
    plain = ("Preset Table Format" + crlf + "Number of programs = 2" + crlf + "Number of parameters = 4" + crlf + crlf +
             "Parameter\tType\tA\tB" + crlf +
             "\tFloat\t0.500000\t0.250000" + crlf +
             "\tFloat Array\t(2)" + crlf + "1\t\t0.100000\t0.200000" + crlf + "2\t\t0.300000\t0.400000" + crlf +
             "\tString\ta\\tb\tc\\\\d" + crlf +
             "Other\tFloat\t1.0\t2.0" + crlf)
    seeds.add("preset_table", "all_two", bytes([1 << 1]) + plain.encode("cp1252"))
    one = ("Preset Table Format" + crlf + "Number of programs = 1" + crlf + "Number of parameters = 2" + crlf + crlf +
           "Parameter\tType\tProgram" + crlf + "\tFloat\t1.5e-3" + crlf + "\tFloat Array (3)" + crlf +
           "1\t\t1" + crlf + "2\t\t2" + crlf + "3\t\t3" + crlf)
    seeds.add("preset_table", "one_three", bytes([1]) + one.encode("cp1252"))
    ordering = ("preset table format with ordering" + crlf + "number of programs=3" + crlf +
                "number of parameters = 1" + crlf + crlf + "parameter\ttype\torder\tx\ty\tz" + crlf +
                "\tString\t2\tp\\nq\tr\\rs\t" + crlf + "Dropped\tString\t1\ta\tb\tc" + crlf)
    seeds.add("preset_table", "ordering", bytes([2 << 1]) + ordering.encode("cp1252"))


# --- payloads, containers and schematic streams -------------------------------------------------
def payload_items(data):
    if len(data) < 8 or data[-4:] != b"TWVK":
        return []
    count = struct.unpack_from("<i", data, len(data) - 8)[0]
    d = 8
    items = []
    for _ in range(count):
        d += 4
        name_length = struct.unpack_from("<i", data, len(data) - d)[0]
        d += name_length
        name = data[len(data) - d:len(data) - d + name_length]
        d += 4
        size = struct.unpack_from("<i", data, len(data) - d)[0]
        d += 4
        offset = struct.unpack_from("<i", data, len(data) - d)[0]
        items.append((name, data[offset:offset + size]))
    items.reverse()
    return items


def build_payload(template, items):
    out = bytearray(template)
    entries = b""
    for name, item in items:
        entries += struct.pack("<ii", len(out), len(item)) + name + struct.pack("<i", len(name))
        out += item
    out += entries + struct.pack("<i", len(items)) + b"TWVK"
    return bytes(out)


def plugin_seeds(seeds, plugins):
    for n, path in enumerate(plugins):
        data = open(path, "rb").read()
        items = payload_items(data)
        if not items:
            print("make_seeds: %s holds no payload" % path, file=sys.stderr)
            continue
        small = build_payload(b"\x7fELF" + b"\0" * 12, items)
        seeds.add("payload", "demo%d" % n, small)
        for name, item in items:
            if name.endswith(b".twq") and item:
                stream = unscramble(item)
                target = "container" if stream[:2] == b"PK" else "schematic"
                seeds.add("schematic", "demo%d_stream" % n, stream)
                if target == "container":
                    seeds.add("container", "demo%d" % n, stream)
                    # The plain stream too: mutations of a zipped one rarely get past its CRC-32.
                    with zipfile.ZipFile(io.BytesIO(stream)) as z:
                        seeds.add("schematic", "demo%d_plain" % n, z.read(z.infolist()[0]))
    # Directory edge cases on a tiny template: an ".inf" item only, an empty ".twq" item.
    seeds.add("payload", "inf_only", build_payload(b"T" * 16, [(b"notes.inf", b"x")]))
    seeds.add("payload", "empty_twq", build_payload(b"T" * 16, [(b"mod.twq", b"")]))
    seeds.add("payload", "bare", b"T" * 16)
    zipped = os.path.join(TOP, "tests/fixtures/plugin/info_5136.zip")
    if os.path.exists(zipped):
        seeds.add("container", "info_5136", open(zipped, "rb").read())


def icon_seeds(seeds):
    """The icon reader's test files, readable and refused."""
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(TOP, "tests/platform/gdiplus/icon_files.py"), folder], check=True)
        for name in sorted(os.listdir(folder)):
            if name.endswith(".ico"):
                with open(os.path.join(folder, name), "rb") as f:
                    seeds.add("icon_file", name, f.read())


def main(argv):
    out = "/tmp/tarnwick-seeds"
    plugins = []
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == "--plugin":
            plugins.append(args.pop(0))
        else:
            out = a
    seeds = Seeds(out)
    code_block_seeds(seeds)
    asm_seeds(seeds)
    dsp_seeds(seeds)
    record_seeds(seeds)
    preset_seeds(seeds)
    plugin_seeds(seeds, plugins)
    icon_seeds(seeds)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
