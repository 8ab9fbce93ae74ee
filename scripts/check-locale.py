#!/usr/bin/env python3
"""Fails when code outside tests/ and bench/ turns a number into text, or text into a number, with
a call that follows the process's locale.

The plug-in runs in its host's process under the locale the host set, which writes and reads a
decimal comma in much of the world. Numbers in code text, files, preset texts and displays go
through FormatCLocale / ParseDoubleCLocale (platform/mfc/CString.h), CString::Format, or
std::to_chars / std::from_chars. Caught here:
- strtod, strtof, strtold, atof, std::stod, std::stof, std::stold and their wide forms;
- the printf and scanf families where the format holds a floating conversion (%f %g %e %a) or
  the locale's digit grouping (%'d), or where the format is not a literal the check can read;
- std::to_string of a floating value (a floating literal or cast, or a name that the file or its
  own header declares float or double);
- << and >> of such a value in a file that uses the standard streams;
- a change of locale (setlocale, std::locale::global, imbue) and a reading of it (localeconv,
  nl_langinfo).
ALLOWED lists the few places where one of these is the point. `--root DIR` checks another tree
(the check's own test plants calls there).
"""
import os
import re
import subprocess
import sys

FOLDERS = {'platform', 'asm', 'catalogue', 'theme', 'resources', 'engine', 'codeedit', 'retired', 'values',
           'audio', 'dsp', 'views', 'ruby', 'io', 'plugin', 'editor', 'library', 'tools'}
# (file, call): the helpers themselves, and the places whose work is the locale.
ALLOWED = {
    ('platform/mfc/CString.cpp', 'vsnprintf'),  # FormatCLocaleV, inside its C-locale scope
    ('platform/mfc/HostNumberText.cpp', 'localeconv'),  # the host's decimal separator, read on purpose
    ('tools/twhost/main.cpp', 'setlocale'),  # twhost --locale takes the user's locale as GUI hosts do
    ('tools/twmkplugin/main.cpp', 'setlocale'),  # twmkplugin --locale, the same for an export
}
PARSE = re.compile(r'(?<![\w.>:])(?:std::)?(strtod|strtof|strtold|atof|wcstod|wcstof|wcstold|stod|stof|stold)\s*\(')
# Call name -> index of its format argument.
PRINTF = {'printf': 0, 'vprintf': 0, 'wprintf': 0, 'fprintf': 1, 'sprintf': 1, 'vfprintf': 1, 'vsprintf': 1,
          'dprintf': 1, 'vdprintf': 1, 'asprintf': 1, 'vasprintf': 1, 'fwprintf': 1, 'snprintf': 2, 'vsnprintf': 2,
          'swprintf': 2, 'vswprintf': 2,
          'scanf': 0, 'vscanf': 0, 'wscanf': 0, 'sscanf': 1, 'fscanf': 1, 'vsscanf': 1, 'vfscanf': 1, 'swscanf': 1}
FORMATTED = re.compile(r'(?<![\w.>:])(?:std::)?(' + '|'.join(sorted(PRINTF, key=len, reverse=True)) + r')\s*\(')
TO_STRING = re.compile(r'(?<![\w.>:])(?:std::)?(to_string|to_wstring)\s*\(')
LOCALE = re.compile(r'(?<![\w.>:])(?:std::)?(setlocale|localeconv|nl_langinfo|locale::global|imbue)\s*\(')
CONVERSION = re.compile(r'%([-+ #0\'I*]*)(?:\d+|\*)?(?:\.(?:\d+|\*)?)?(?:hh|h|ll|l|L|q|j|z|t)?([a-zA-Z%\[])')
FLOAT_LITERAL = re.compile(r'(?<![\w.])(?:\d+\.\d*|\.\d+|\d+(?:\.\d*)?[eE][-+]?\d+)[fFlL]?(?![\w.])|\b\d+[fF]\b')
FLOAT_CAST = re.compile(r'static_cast<\s*(?:long\s+)?(?:float|double)\s*>|\(\s*(?:float|double)\s*\)')
FLOAT_DECL = re.compile(r'\b(?:float|double)\s*[&*]?\s+(\w+)\s*(?=[=;,)\[{(])')
STREAMS = re.compile(r'\bstd::(?:[io]?stringstream|[io]?fstream|ostream|istream|cout|cerr|clog|cin)\b')
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')
LITERAL = re.compile(r"'(?:[^'\\\n]|\\.)*'|" + STRING.pattern)


TOKENS = re.compile(r'R"([^(\s]*)\(.*?\)\1"|//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)


def strip_comments(text):
    """The text with comments blanked (line breaks kept); strings and characters stay."""
    def blank(m):
        token = m.group(0)
        return re.sub(r'[^\n]', ' ', token) if token.startswith('/') else token
    return TOKENS.sub(blank, text)


def arguments(code, start):
    """The top-level arguments of the call whose '(' is at start, as texts."""
    args, depth, i, begin = [], 0, start, start + 1
    while i < len(code):
        c = code[i]
        if c in '"\'':
            m = STRING.match(code, i) if c == '"' else re.compile(r"'(?:[^'\\\n]|\\.)*'").match(code, i)
            i = m.end() if m else i + 1
            continue
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append(code[begin:i])
                return args
        elif c == ',' and depth == 1:
            args.append(code[begin:i])
            begin = i + 1
        i += 1
    return args


def format_problem(arg, scan):
    """Why a format argument is locale-dependent, or None."""
    literals = STRING.findall(arg)
    # A format is literals, with macros such as PRId64 between them, or a choice between literals.
    if not literals:
        return 'a format the check cannot read (pass a literal, or use FormatCLocale)'
    # The format's text, with the conversion a PRI/SCN macro stands for (PRId64: "ld").
    text = ''
    for token in re.findall(STRING.pattern + r'|\b(?:PRI|SCN)[a-zA-Z]', arg):
        text += token[1:-1] if token.startswith('"') else 'l' + token[-1]
    for m in CONVERSION.finditer(text):
        if m.group(2) in 'fFgGeEaA':
            return 'a floating conversion %' + m.group(2) + (' read' if scan else ' written') + ' in the locale'
        if "'" in m.group(1) or 'I' in m.group(1):
            return "the locale's digit grouping or digits (%' or %I)"
    return None


def check_file(path, text, header=''):
    code = strip_comments(text)
    # The calls are looked for outside string literals; formats are read inside them.
    bare = LITERAL.sub(lambda m: m.group(0)[0] + ' ' * (len(m.group(0)) - 2) + m.group(0)[-1], code)
    line_of = lambda pos: code.count('\n', 0, pos) + 1
    # Names declared float or double here or in the file's own header (members, parameters).
    floats = set(FLOAT_DECL.findall(code)) | set(FLOAT_DECL.findall(strip_comments(header)))
    bad = []

    def report(pos, call, why):
        if (path, call) not in ALLOWED:
            bad.append(f'{path}:{line_of(pos)}: {call}: {why}')

    for m in PARSE.finditer(bare) if any(w in bare for w in ('strto', 'atof', 'wcsto', 'stod', 'stof', 'stold')) else ():
        report(m.start(), m.group(1), 'reads numbers in the locale; use ParseDoubleCLocale or std::from_chars')
    for m in FORMATTED.finditer(bare) if 'printf' in bare or 'scanf' in bare else ():
        args = arguments(code, m.end() - 1)
        index = PRINTF[m.group(1)]
        if len(args) <= index:
            continue
        why = format_problem(args[index], 'scanf' in m.group(1))
        if why:
            report(m.start(), m.group(1), why + '; use FormatCLocale / ParseDoubleCLocale')
    for m in TO_STRING.finditer(bare) if 'to_' in bare else ():
        args = arguments(code, m.end() - 1)
        if args and is_floating(args[0], floats):
            report(m.start(), m.group(1), 'writes a floating value in the locale; use FormatCLocale or std::to_chars')
    if STREAMS.search(bare):
        for m in re.finditer(r'(<<|>>)\s*([^;<>]+)', bare):
            operand = re.split(r'<<|>>|[;)]', m.group(2))[0]
            if is_floating(operand, floats) and not STRING.match(operand.strip()):
                report(m.start(), 'stream ' + m.group(1), 'a floating value through a stream that a host\'s '
                       'std::locale::global can turn to a decimal comma; format it with FormatCLocale')
    for m in LOCALE.finditer(bare) if 'locale' in bare or 'langinfo' in bare or 'imbue' in bare else ():
        report(m.start(), m.group(1), 'the locale belongs to the host: neither set nor read it here')
    return bad


def is_floating(expr, floats):
    expr = STRING.sub(' ', expr)
    if FLOAT_LITERAL.search(expr) or FLOAT_CAST.search(expr):
        return True
    first = re.match(r'\s*([A-Za-z_]\w*)\s*(?:$|[-+*/)\s\]])', expr)
    return bool(first and first.group(1) in floats)


def main():
    root = None
    if len(sys.argv) == 3 and sys.argv[1] == '--root':
        root = sys.argv[2]
    top = root or subprocess.check_output(['git', 'rev-parse', '--show-toplevel'], text=True).strip()
    os.chdir(top)
    if root:
        files = [os.path.relpath(os.path.join(d, f)) for d, _, fs in os.walk('.') for f in fs]
    else:
        files = subprocess.check_output(['git', 'ls-files', '-co', '--exclude-standard'], text=True).split('\n')
    bad = []
    for path in sorted(files):
        if not path.endswith(('.h', '.cpp', '.c')) or path.split('/')[0] not in FOLDERS or not os.path.exists(path):
            continue
        header = path[:-len('.cpp')] + '.h' if path.endswith('.cpp') else ''
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        if header and os.path.exists(header):
            with open(header, encoding='utf-8', errors='replace') as f:
                bad += check_file(path, text, f.read())
        else:
            bad += check_file(path, text)
    for b in bad:
        print(b)
    if bad:
        return 1
    print('locale: every number goes to text and back in the C locale')
    return 0


if __name__ == '__main__':
    sys.exit(main())
