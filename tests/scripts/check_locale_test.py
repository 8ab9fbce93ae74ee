#!/usr/bin/env python3
"""The locale check on small trees of its own: each planted call that writes or reads a number in
the process's locale fails it, the C-locale forms and the allowed places pass."""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-locale.py')

CASES = [
    # (name, {path: text}, expect failure)
    ('a series constant written with a format passed in',
     {'audio/primitives/P.cpp': 'std::string Format(const char* format, double value) {\n  char text[96];\n'
                                '  std::snprintf(text, sizeof text, format, value);\n  return text;\n}\n'}, True),
    ('a floating conversion split over lines', {'audio/A.cpp': 'void f(char* b, double v) {\n  std::snprintf(b, 64,\n'
                                                               '      "x=%d;"\n      "y=%.10f;", 1, v);\n}\n'}, True),
    ('whole numbers, texts and 64-bit macros', {'io/A.cpp': 'void f(char* b) { snprintf(b, 9, "%d %s %" PRId64 "%%f", '
                                                            '1, "s", x); }\n'}, False),
    ('a choice between literal formats', {'io/A.cpp': 'void f(char* b) { snprintf(b, 9, k ? "T%d" : "C%d", 1); }\n'},
     False),
    ('a choice that picks a floating format', {'io/A.cpp': 'void f(char* b) { snprintf(b, 9, k ? "%g" : "%d", 1); }\n'},
     True),
    ('digits grouped as the locale groups them', {'views/A.cpp': 'void f(char* b) { snprintf(b, 9, "%\'d", 1000); }\n'},
     True),
    ('printf of a float', {'tools/t/main.cpp': 'int main() { printf("%g\\n", 0.5); }\n'}, True),
    ('fprintf of a float', {'tools/t/main.cpp': 'int main() { std::fprintf(stderr, "%5.2e\\n", 0.5); }\n'}, True),
    ('strtod', {'plugin/vst2/A.cpp': 'double f(const char* t) { return std::strtod(t, nullptr); }\n'}, True),
    ('atof', {'platform/ui/A.cpp': 'double f(const char* t) { return atof(t); }\n'}, True),
    ('std::stof', {'values/A.cpp': 'float f(const std::string& t) { return std::stof(t); }\n'}, True),
    ('sscanf of a float', {'io/A.cpp': 'void f(const char* t, float* v) { sscanf(t, "%f", v); }\n'}, True),
    ('sscanf of a hex number', {'io/A.cpp': 'void f(const char* t, unsigned* v) { sscanf(t, "%X", v); }\n'}, False),
    ('the C-locale helpers and explicit locales',
     {'values/A.cpp': 'double f(const char* t) { return ParseDoubleCLocale(t) + strtod_l(t, 0, c); }\n'
                      'std::string g(double v) { return FormatCLocale("%.3f", v); }\n'}, False),
    ('to_string of a double', {'engine/A.cpp': 'std::string f(double gain) { return std::to_string(gain); }\n'}, True),
    ('to_string of a cast',
     {'engine/A.cpp': 'std::string f(int g) { return std::to_string(static_cast<float>(g)); }\n'},
     True),
    ('to_string of a member its header declares float',
     {'engine/A.h': 'class A {\n  float m_gain = 0;\n};\n', 'engine/A.cpp': 'std::string A::f() { return std::to_string(m_gain); }\n'},
     True),
    ('to_string of an int', {'engine/A.cpp': 'std::string f(int count) { return std::to_string(count); }\n'}, False),
    ('a float through a stream',
     {'ruby/A.cpp': 'std::string f(float v) { std::ostringstream o; o << v; return o.str(); }\n'},
     True),
    ('words through a stream', {'ruby/A.cpp': 'void f(std::string w) { std::istringstream i("a b"); i >> w; }\n'},
     False),
    ('the locale set by a component', {'views/A.cpp': 'void f() { setlocale(LC_ALL, ""); }\n'}, True),
    ('the locale set where twhost takes it', {'tools/twhost/main.cpp': 'int main() { setlocale(LC_ALL, ""); }\n'},
     False),
    ('the decimal separator read', {'plugin/vst2/A.cpp': 'char f() { return *localeconv()->decimal_point; }\n'}, True),
    ('the decimal separator read by its helper',
     {'platform/mfc/HostNumberText.cpp': 'char f() { return *std::localeconv()->decimal_point; }\n'}, False),
    ('calls named in comments and strings',
     {'dsp/A.cpp': '// std::strtod(x) and printf("%f")\nconst char* k = "atof(x) setlocale(x)";\n'
                   '/* sscanf(t, "%g") */\n'},
     False),
    ('tests and benchmarks are not looked at', {'tests/A.cpp': 'double f(const char* t) { return atof(t); }\n',
                                                'bench/A.cpp': 'void f() { printf("%f", 1.0); }\n'}, False),
]


def run(files):
    root = tempfile.mkdtemp()
    try:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        r = subprocess.run([sys.executable, CHECK, '--root', root], capture_output=True, text=True)
        return r.returncode, r.stdout + r.stderr
    finally:
        shutil.rmtree(root)


def main():
    failed = 0
    for name, files, expect_fail in CASES:
        code, out = run(files)
        if code not in (0, 1) or (code != 0) != expect_fail:
            failed += 1
            print(f'FAIL {name}: exit {code}\n{out}')
    print(f'{len(CASES) - failed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
