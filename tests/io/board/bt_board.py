"""An I/O board on the far side of a Bluetooth serial link, played on a pseudo-terminal.

Prints the slave's path, then answers every command (bytes ending with '#E'): V with the version
reply, H with the hardware revision, anything else with a reply set of B and A inputs; every
reply ends with '#E'. Commands on standard input: 'log' prints the commands read so far as hex
text, space-separated, on one line; 'quit' ends it.
"""
import os
import select
import sys
import tty

master, slave = os.openpty()
tty.setraw(master)
print(os.ttyname(slave), flush=True)

V_REPLY = b"#V" + bytes([1, 2, 4, 0, 0]) + b"#E"
H_REPLY = b"#H" + bytes([3]) + b"#E"
# B inputs 1 and 3; A inputs 0x0102, 0x0304, 0x0506, 0x0708, 0x090A.
SET_REPLY = b"#B" + bytes([5]) + b"#A" + bytes(range(1, 11)) + b"#E"

pending = b""
seen = []
while True:
    ready, _, _ = select.select([master, sys.stdin], [], [])
    if master in ready:
        try:
            data = os.read(master, 4096)
        except OSError:
            data = b""
        pending += data
        while b"#E" in pending:
            end = pending.index(b"#E") + 2
            command, pending = pending[:end], pending[end:]
            seen.append(command.hex().upper())
            if command.startswith(b"#V"):
                os.write(master, V_REPLY)
            elif command.startswith(b"#H"):
                os.write(master, H_REPLY)
            else:
                os.write(master, SET_REPLY)
    if sys.stdin in ready:
        line = sys.stdin.readline()
        if not line or line.strip() == "quit":
            break
        if line.strip() == "log":
            print(" ".join(seen), flush=True)
