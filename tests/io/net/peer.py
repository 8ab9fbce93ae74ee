"""A network peer for the I/O tests, driven by one-line commands on standard input; each command
answers one line on standard output. Sockets have names; every wait has a time-out.

  NAME tcp PORT        connect to 127.0.0.1:PORT           -> ok | refused | timeout
  NAME udp PORT        a UDP socket aimed at 127.0.0.1:PORT -> ok
  NAME listen          a TCP listener on an ephemeral port -> port N
  NAME accept LISTENER accept one connection (5 s)         -> ok | timeout
  NAME send HEX        send the bytes                      -> ok | error
  NAME recv            one read (5 s)                      -> data HEX | eof | timeout | error
  NAME recvn N         read until N bytes (5 s)            -> data HEX | eof HEX | timeout HEX
  NAME close                                               -> ok
"""
import socket
import sys

socks = {}
for line in sys.stdin:
    words = line.split()
    if len(words) < 2:
        continue
    name, cmd, args = words[0], words[1], words[2:]
    try:
        if cmd == 'tcp':
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.settimeout(5)
            try:
                s.connect(('127.0.0.1', int(args[0])))
                socks[name] = s
                print('ok')
            except ConnectionRefusedError:
                print('refused')
            except socket.timeout:
                print('timeout')
        elif cmd == 'udp':
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.settimeout(5)
            s.connect(('127.0.0.1', int(args[0])))
            socks[name] = s
            print('ok')
        elif cmd == 'listen':
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind(('127.0.0.1', 0))
            s.listen(5)
            s.settimeout(5)
            socks[name] = s
            print('port %d' % s.getsockname()[1])
        elif cmd == 'accept':
            try:
                c, _ = socks[args[0]].accept()
                c.settimeout(5)
                socks[name] = c
                print('ok')
            except socket.timeout:
                print('timeout')
        elif cmd == 'send':
            data = bytes.fromhex(args[0]) if args else b''
            if socks[name].type == socket.SOCK_DGRAM:
                socks[name].send(data)
            else:
                socks[name].sendall(data)
            print('ok')
        elif cmd == 'recv':
            try:
                data = socks[name].recv(1 << 20)
                print('data ' + data.hex() if data else 'eof')
            except socket.timeout:
                print('timeout')
        elif cmd == 'recvn':
            want, got = int(args[0]), b''
            state = 'data'
            while len(got) < want:
                try:
                    part = socks[name].recv(want - len(got))
                except socket.timeout:
                    state = 'timeout'
                    break
                if not part:
                    state = 'eof'
                    break
                got += part
            print(state + ' ' + got.hex())
        elif cmd == 'close':
            socks.pop(name).close()
            print('ok')
        else:
            print('unknown')
    except OSError as e:
        print('error ' + type(e).__name__)
    sys.stdout.flush()
