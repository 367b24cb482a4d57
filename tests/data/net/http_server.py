#!/usr/bin/env python3
"""HTTP server for the download tests.

Usage: http_server.py ROOT LOG

Serves the files below ROOT on 127.0.0.1 at a free port with HTTP/1.1
keep-alive and prints "PORT <n>" once it listens. Every request is appended
to LOG before it is answered: "REQUEST <connection number> <request line>",
then one line per header, then an empty line.

Paths under /fault/ script what a test needs from a bad server; SIZE is a
number of bytes of the pattern byte(i) = i % 251:
  /fault/nolength/SIZE   the body without Content-Length, then close
  /fault/badlength/SIZE  Content-Length "unknown", the body, then close
  /fault/drop/SIZE       Content-Length SIZE, half of the body, then close
  /fault/slow/SIZE       Content-Length SIZE, 8 KiB every 0.2 s
  /fault/page404         status 200 with a "404 Not Found" page
  /fault/status/CODE     status CODE with a short page that names no 404
  /fault/silent          reads the request and never answers
A file below ROOT whose name starts with "Slow" is sent like /fault/slow.

Files below ROOT are served with ranges: a request with "Range: bytes=N-"
gets status 206, a Content-Range header and the bytes from N on.

ROOT/.faults, read at every request, makes a bad server of a healthy one
for the files it names; each line is "NAME KIND [COUNT]": the first COUNT
requests for a file whose name is NAME (every request without COUNT) are
answered with the file's own bytes spoiled in the way KIND says:
  short     no Content-Length, the first half of the body, then close
  long      Content-Length half the size, the whole body, then close
  html      status 200 with an HTML page (a proxy's login page, say)
  flip      the whole body with its middle byte inverted
  reset     Content-Length, the body up to its middle, then a reset (RST)
  stall     Content-Length, the body up to its middle, then silence (30 s)
  norange   no fault: Range is ignored, the whole file comes with 200
The middle is a position in the file: an answer for a range that starts
after it is not spoiled by reset and stall.
"""
import http.server
import itertools
import os
import socket
import struct
import sys
import threading
import time

ROOT, LOG = sys.argv[1], sys.argv[2]
log_lock = threading.Lock()
connections = itertools.count(1)
fault_lock = threading.Lock()
fault_counts = {}  # (NAME, KIND) -> requests answered with that fault so far
fault_rules = [""]  # the text the counts belong to


def faults_for(name):
    """The kinds that apply to this request for `name` (and counts it).
    Writing other rules starts the counts anew."""
    try:
        with open(os.path.join(ROOT, ".faults"), encoding="utf-8") as rules:
            text = rules.read()
    except OSError:
        text = ""
    lines = [line.split() for line in text.splitlines()]
    kinds = set()
    with fault_lock:
        if text != fault_rules[0]:
            fault_rules[0] = text
            fault_counts.clear()
        for fields in lines:
            if len(fields) < 2 or fields[0] != name:
                continue
            kind = fields[1]
            if kind == "norange":
                kinds.add(kind)
                continue
            key = (name, kind)
            if len(fields) >= 3 and fault_counts.get(key, 0) >= int(fields[2]):
                continue
            fault_counts[key] = fault_counts.get(key, 0) + 1
            kinds.add(kind)
    return kinds


def pattern(size):
    return bytes(i % 251 for i in range(size))


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def setup(self):
        super().setup()
        self.connection_number = next(connections)

    def log_message(self, *args):
        pass

    def record(self):
        lines = [f"REQUEST {self.connection_number} {self.requestline}"]
        lines += [f"{name}: {value}" for name, value in self.headers.items()]
        with log_lock, open(LOG, "a", encoding="utf-8") as log:
            log.write("\n".join(lines) + "\n\n")

    def do_GET(self):
        self.record()
        if self.path.startswith("/fault/"):
            self.fault(self.path[len("/fault/"):].split("/"))
            return
        path = self.translate_path(self.path)
        name = os.path.basename(path)
        kinds = faults_for(name) if os.path.isfile(path) and not name.startswith("Slow") else set()
        if kinds or (os.path.isfile(path) and self.requested_start() is not None):
            with open(path, "rb") as f:
                self.serve(f.read(), kinds)
        else:
            super().do_GET()

    def requested_start(self):
        """N of "Range: bytes=N-", or None."""
        value = self.headers.get("Range", "")
        if value.startswith("bytes=") and value.endswith("-") and value[6:-1].isdigit():
            return int(value[6:-1])
        return None

    def serve(self, data, kinds):
        size = len(data)
        middle = size // 2
        if "html" in kinds:
            page = b"<html><head><title>Sign in</title></head><body>Please sign in to use this network.</body></html>"
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(page)))
            self.end_headers()
            self.wfile.write(page)
            return
        if "flip" in kinds and size:
            data = data[:middle] + bytes([data[middle] ^ 0xFF]) + data[middle + 1:]
        if "short" in kinds:
            self.body(200, data, length=False)
            self.wfile.write(data[:middle])
            return
        if "long" in kinds:
            self.body(200, data, length=str(middle))
            self.wfile.write(data)
            return
        start = None if "norange" in kinds else self.requested_start()
        if start is not None and start < size:
            self.send_response(206)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Range", f"bytes {start}-{size - 1}/{size}")
            self.send_header("Content-Length", str(size - start))
            self.end_headers()
        else:
            start = 0
            self.body(200, data)
        cut = "reset" in kinds or "stall" in kinds
        if not cut or start >= middle:
            self.wfile.write(data[start:])
            return
        self.wfile.write(data[start:middle])
        self.wfile.flush()
        if "stall" in kinds:
            time.sleep(30)
        else:
            # A reset instead of an orderly close: linger on, with no time.
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.close_connection = True

    def copyfile(self, source, outputfile):
        if os.path.basename(self.path).startswith("Slow"):
            for block in iter(lambda: source.read(8192), b""):
                outputfile.write(block)
                outputfile.flush()
                time.sleep(0.2)
            return
        # The kernel copies the file to the socket: the server stays out of
        # the way when the benchmark measures the client.
        outputfile.flush()
        self.connection.sendfile(source)

    def do_HEAD(self):
        self.record()
        super().do_HEAD()

    def body(self, code, data, length=True, close=False):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        if length is True:
            self.send_header("Content-Length", str(len(data)))
        elif length:
            self.send_header("Content-Length", length)
        if close or length is not True:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()

    def fault(self, parts):
        kind = parts[0]
        size = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
        if kind == "nolength":
            data = pattern(size)
            self.body(200, data, length=False)
            self.wfile.write(data)
        elif kind == "badlength":
            data = pattern(size)
            self.body(200, data, length="unknown")
            self.wfile.write(data)
        elif kind == "drop":
            data = pattern(size)
            self.body(200, data, close=True)
            self.wfile.write(data[: size // 2])
            self.wfile.flush()
            self.close_connection = True
        elif kind == "slow":
            data = pattern(size)
            self.body(200, data)
            for start in range(0, size, 8192):
                self.wfile.write(data[start:start + 8192])
                self.wfile.flush()
                time.sleep(0.2)
        elif kind == "page404":
            data = b"<html><title>404 Not Found</title><body>gone</body></html>"
            self.body(200, data)
            self.wfile.write(data)
        elif kind == "status":
            data = b"<html><body>The server could not do that.</body></html>"
            self.body(size, data)
            self.wfile.write(data)
        elif kind == "silent":
            time.sleep(60)
            self.close_connection = True
        else:
            self.send_error(400)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up early is part of the tests


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(f"PORT {server.server_address[1]}", flush=True)
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    main()
