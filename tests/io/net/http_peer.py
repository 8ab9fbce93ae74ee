"""HTTP peers for the I/O tests on 127.0.0.1: a plain server and a TLS server with a certificate made
here by `openssl req -x509` (no client trusts it). Prints "port N" and "tls N", then one line per
request: the method, the path and the request headers and body the tests check. Every response is
made here; the PNG is written with zlib and struct.

  /png        200, a 3x2 RGBA PNG          /missing   404
  /short      Content-Length above the body, then the connection closes
  /nolength   the PNG with no length, the connection closes at its end
  /chunked    the PNG in chunks            /text      200, text that is no image
  /tofile     302 to file:///etc/hostname  /again     302 to /png
  /hold       answers once a line arrives on standard input
  /driphead   the PNG after a header line sent one byte every 200 ms (about 4 s)
  POST /echo  200 and the body back        POST /fail 500 and a body
  POST /zeros 200 and the bytes of the file named by the query
"""
import http.server
import os
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

PIXELS = [[(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255)],
          [(10, 20, 30, 255), (200, 100, 50, 128), (255, 255, 255, 0)]]


def png():
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
    raw = b''.join(b'\x00' + b''.join(bytes(p) for p in row) for row in PIXELS)
    header = struct.pack('>IIBBBBB', 3, 2, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


PNG = png()
release = threading.Event()
lock = threading.Lock()


def report(line):
    with lock:
        sys.stdout.write(line + '\n')
        sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if not any(name == 'Content-Length' for name, _ in headers):
            self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        h = self.headers
        report('GET %s ua=%s referer=%s accept=%s range=%s' % (
            self.path, h.get('User-Agent'), h.get('Referer'), h.get('Accept'), h.get('Range')))
        if self.path == '/png':
            self.send(200, PNG, [('Content-Type', 'image/png')])
        elif self.path == '/missing':
            self.send(404, b'not here')
        elif self.path == '/short':
            self.send(200, PNG[:10], [('Content-Length', str(len(PNG)))])
            self.close_connection = True
        elif self.path == '/nolength':
            self.send_response(200)
            self.send_header('Connection', 'close')
            self.end_headers()
            self.wfile.write(PNG)
            self.close_connection = True
        elif self.path == '/chunked':
            self.send_response(200)
            self.send_header('Transfer-Encoding', 'chunked')
            self.end_headers()
            for k in range(0, len(PNG), 7):
                part = PNG[k:k + 7]
                self.wfile.write(b'%x\r\n%s\r\n' % (len(part), part))
            self.wfile.write(b'0\r\n\r\n')
        elif self.path == '/text':
            self.send(200, b'this is no picture')
        elif self.path == '/tofile':
            self.send(302, b'', [('Location', 'file:///etc/hostname')])
        elif self.path == '/again':
            self.send(302, b'', [('Location', '/png')])
        elif self.path == '/driphead':
            self.wfile.write(b'HTTP/1.1 200 OK\r\n')
            for byte in b'X-Slow: ' + b'a' * 10 + b'\r\n':
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(0.2)
            self.wfile.write(b'Content-Length: %d\r\nConnection: close\r\n\r\n' % len(PNG) + PNG)
            self.close_connection = True
        elif self.path == '/hold':
            release.wait(10)
            release.clear()
            self.send(200, PNG)
        else:
            self.send(404, b'')

    def do_POST(self):
        h = self.headers
        body = self.rfile.read(int(h.get('Content-Length', '0')))
        report('POST %s host=%s expect=%s type=%s ua=%s body=%s' % (
            self.path, h.get('Host'), h.get('Expect'), h.get('Content-Type'), h.get('User-Agent'), body.hex()))
        if self.path == '/echo':
            self.send(200, body)
        elif self.path == '/fail':
            self.send(500, b'server trouble')
        elif self.path.startswith('/zeros?'):
            self.send(200, bytes.fromhex(self.path[7:]))
        else:
            self.send(404, b'')


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


plain = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
serve(plain)
folder = tempfile.mkdtemp()
key, cert = os.path.join(folder, 'key.pem'), os.path.join(folder, 'cert.pem')
subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
                '-days', '1', '-subj', '/CN=127.0.0.1'], check=True, capture_output=True)
tls = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
shutil.rmtree(folder)  # the context holds the key and certificate now
tls.socket = context.wrap_socket(tls.socket, server_side=True)
serve(tls)
report('port %d' % plain.server_address[1])
report('tls %d' % tls.server_address[1])
for line in sys.stdin:
    release.set()
