#!/usr/bin/env python3
"""Checks texts of wave-memory code against the rule that makes their x86_32 section from the
x86_64 one: rax, rbx, rcx, rdx, rsi and rdi become eax .. edi, and every label (a word before a
':') gets "32" after it wherever it stands as a word, the labels taken in name order.

Each argument is a file holding one text: declarations, "x86_32;", the 32-bit body, "x86_64;",
the 64-bit body, "x86;". Prints what differs and exits 1 when a text breaks the rule."""
import re
import sys


def both_sections(declarations, body):
    body32 = re.sub(r"\br(ax|bx|cx|dx|si|di)\b", r"e\1", body)
    for name in sorted(set(re.findall(r"(\w+):", body))):
        body32 = re.sub(r"\b" + re.escape(name) + r"\b", name + "32", body32)
    return declarations + "x86_32;" + body32 + "x86_64;" + body + "x86;"


def main(paths):
    failed = 0
    for path in paths:
        with open(path, "rb") as f:
            text = f.read().decode("ascii")
        declarations, _, rest = text.partition("x86_32;")
        head, _, body = rest.rpartition("x86_64;")
        if not head and not body or not body.endswith("x86;"):
            print(f"{path}: not a text of two sections: {text!r}")
            failed = 1
            continue
        expected = both_sections(declarations, body[: -len("x86;")])
        if text != expected:
            print(f"{path}:\n  made     {text!r}\n  expected {expected!r}")
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
