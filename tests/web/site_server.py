"""Web servers for the page, on 127.0.0.1 and a free port.

StaticSite: `python3 -m http.server` itself, as anyone would serve the page:
no special headers, the site at the root or under a sub-path.

ShapedSite: a server of our own for what a plain one cannot do: a network of
a given speed (all answers share the rate) and latency (each answer starts
that late), a file that stops short half-way (the connection closes) or
never comes, and compression of the program's files as a host may do it (gzip)."""

import gzip
import http.server
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time


class StaticSite:
    """`python3 -m http.server` serving `folder` at /`sub_path`."""

    def __init__(self, folder, sub_path=""):
        self.root = None
        served = os.path.abspath(folder)
        if sub_path:
            self.root = tempfile.mkdtemp(prefix="ombrix-site-")
            place = os.path.join(self.root, sub_path.strip("/"))
            os.makedirs(os.path.dirname(place), exist_ok=True)
            os.symlink(served, place)
            served = self.root
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
             "--directory", served], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"port (\d+)", line)
        if not found:
            self.close()
            raise RuntimeError(f"python3 -m http.server did not start: {line!r}")
        self.url = f"http://127.0.0.1:{found.group(1)}/{sub_path}"
        # Its log is not read: keep the pipe from filling.
        threading.Thread(target=self.process.stdout.read, daemon=True).start()

    def close(self):
        self.process.terminate()
        self.process.wait()
        self.process.stdout.close()
        if self.root:
            shutil.rmtree(self.root, ignore_errors=True)


class _Link:
    """One network link: bytes leave at `rate` bytes per second, one answer
    after the other's piece (shared by every connection)."""

    def __init__(self, rate):
        self.rate = rate
        self.free_at = time.monotonic()
        self.lock = threading.Lock()

    def send(self, count):
        if not self.rate:
            return
        with self.lock:
            now = time.monotonic()
            self.free_at = max(self.free_at, now) + count / self.rate
            wait = self.free_at - now
        time.sleep(wait)


class _ShapedHandler(http.server.SimpleHTTPRequestHandler):
    COMPRESSED = (".wasm", ".js", ".html", ".css")
    PIECE = 16384

    def log_message(self, format, *args):
        pass

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        time.sleep(self.server.latency)
        name = os.path.basename(self.path.split("?")[0])
        if name in self.server.stall:
            # Never answers, and holds the connection until the server closes.
            self.server.closing.wait()
            return None
        if self.server.compress and name.endswith(self.COMPRESSED) and "gzip" in self.headers.get(
                "Accept-Encoding", ""):
            return self._send_compressed(name)
        return super().do_GET()

    def _send_compressed(self, name):
        body = self.server.compressed(self.translate_path(self.path))
        if body is None:
            return self.send_error(404)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(name))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        for at in range(0, len(body), self.PIECE):
            self.server.link.send(len(body[at:at + self.PIECE]))
            self.wfile.write(body[at:at + self.PIECE])

    def copyfile(self, source, outputfile):
        name = os.path.basename(self.path.split("?")[0])
        limit = self.server.cut.get(name)
        sent = 0
        while True:
            piece = source.read(self.PIECE)
            if not piece:
                return
            if limit is not None and sent + len(piece) >= limit:
                outputfile.write(piece[:limit - sent])
                outputfile.flush()
                # The connection breaks off, as a failing network's does.
                self.connection.shutdown(socket.SHUT_RDWR)
                self.close_connection = True
                return
            self.server.link.send(len(piece))
            outputfile.write(piece)
            sent += len(piece)


class _QuietServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that closes a connection mid-answer (its page gone) is no fault.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class ShapedSite:
    """Serves `folder` at the root: `rate` bytes per second over all answers
    (None: as fast as it goes), each answer `latency` seconds late, the files
    named in `cut` ({name: bytes}) broken off after that many bytes, those
    named in `stall` never answered, and with `compress` the page's and the
    program's files gzipped."""

    def __init__(self, folder, rate=None, latency=0.0, cut=None, stall=(), compress=False):
        folder = os.path.abspath(folder)

        class Handler(_ShapedHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

        self.server = _QuietServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.server.link = _Link(rate)
        self.server.latency = latency
        self.server.cut = dict(cut or {})
        self.server.stall = set(stall)
        self.server.closing = threading.Event()
        self.server.compress = compress
        # Compressed once, before the first answer, as a host keeps them.
        cache = {}
        if compress:
            for name in os.listdir(folder):
                if name.endswith(_ShapedHandler.COMPRESSED):
                    with open(os.path.join(folder, name), "rb") as original:
                        cache[os.path.join(folder, name)] = gzip.compress(original.read(), compresslevel=9)

        def compressed(path):
            return cache.get(os.path.realpath(path)) or cache.get(path)

        self.server.compressed = compressed
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"

    def close(self):
        self.server.closing.set()
        self.server.shutdown()
        self.server.server_close()
