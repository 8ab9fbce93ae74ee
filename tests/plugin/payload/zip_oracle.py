#!/usr/bin/env python3
"""Independent zip reader and writer for the schematic container tests (python's zipfile).

  zip_oracle.py check ZIP EXPECTED   one deflated entry "schematic.clv" dated 1980-01-01 00:00,
                                     intact, holding EXPECTED's bytes
  zip_oracle.py write ZIP DATA NAME deflated|stored
"""
import sys
import zipfile


def check(path, expected):
    with open(expected, "rb") as f:
        want = f.read()
    with zipfile.ZipFile(path) as z:
        infos = z.infolist()
        if len(infos) != 1:
            return "%d entries" % len(infos)
        info = infos[0]
        if info.filename != "schematic.clv":
            return "entry name %r" % info.filename
        if info.compress_type != zipfile.ZIP_DEFLATED:
            return "entry not deflated"
        if info.date_time != (1980, 1, 1, 0, 0, 0):
            return "entry time %r" % (info.date_time,)
        if z.testzip() is not None:
            return "CRC check failed"
        if z.read(info) != want:
            return "entry data differs"
    return None


def write(path, data_path, name, method):
    with open(data_path, "rb") as f:
        data = f.read()
    compression = zipfile.ZIP_DEFLATED if method == "deflated" else zipfile.ZIP_STORED
    with zipfile.ZipFile(path, "w", compression) as z:
        z.writestr(name, data)
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "check":
        problem = check(argv[2], argv[3])
        print(problem or "ok")
        return 1 if problem else 0
    if len(argv) == 6 and argv[1] == "write":
        return write(argv[2], argv[3], argv[4], argv[5])
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
