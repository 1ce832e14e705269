#!/usr/bin/env python3
"""A fake resource download server (Python 3 standard library only).

TCP on 127.0.0.1, port 0 (the system chooses). Per connection:

  * authentication: 00, the stamp's length L, the stamp (URL-safe Base64 with padding of
    the local time "yyyyMMddhhmmss"), 32 lower-case hex characters of MD5(key + time):
    54 bytes; when the digest matches the decoded stamp and the test's key, "OK" is
    written alone, otherwise the connection is closed;
  * file request: 01 and the UTF-8 path relative to the served folder; the answer is the
    content's length as 4 bytes big-endian followed by the content. A path outside the
    folder or a missing file closes the connection.

Start:   fakedownload.py --key KEY --root FOLDER
First line on stdout: {"ready": true, "port": N}. Then one JSON line per event:
{"auth": true|false, "time": "..."} and {"request": PATH, "size": N, "fault": NAME}.

Faults (stdin, one JSON object per line: {"fault": NAME, "path": PATH, "times": N}; the
fault applies to the next N requests of that path, or of any path when "path" is absent;
{"clear": true} removes them):
  split         the content over several writes
  split_length  the 4-byte length itself over two writes, then the content in pieces
  drop          the length and half the content, then the connection closes
  stall         the length and half the content, then nothing
  total         a length of "total" bytes (default 2**31) announced, then the connection closes
  refuse_auth   the next authentication is refused
"""
import argparse
import base64
import hashlib
import hmac
import json
import os
import socketserver
import struct
import sys
import threading
import time

LOCK = threading.Lock()
FAULTS = []


def emit(obj):
    with LOCK:
        sys.stdout.write(json.dumps(obj, ensure_ascii=False) + "\n")
        sys.stdout.flush()


def take_fault(kind_filter, path):
    with LOCK:
        for f in FAULTS:
            if f.get("path") not in (None, path):
                continue
            if kind_filter(f["fault"]):
                f["times"] -= 1
                if f["times"] <= 0:
                    FAULTS.remove(f)
                return f
    return None


def check_auth(message, key):
    """Returns the decoded time text when the message authenticates, else None."""
    if len(message) != 54 or message[0] != 0:
        return None
    length = message[1]
    if length != 20 or 2 + length + 32 != len(message):
        return None
    stamp = message[2:2 + length]
    digest = message[2 + length:]
    try:
        if any(c in b"+/" for c in stamp):
            return None
        timetext = base64.urlsafe_b64decode(stamp).decode("ascii")
    except (ValueError, UnicodeDecodeError):
        return None
    if len(timetext) != 14 or not timetext.isdigit():
        return None
    expected = hashlib.md5((key + timetext).encode("utf-8")).hexdigest().encode()
    return timetext if hmac.compare_digest(expected, digest) else None


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        root = os.path.realpath(self.server.root)
        authenticated = False
        while True:
            try:
                data = sock.recv(65536)
            except OSError:
                return
            if not data:
                return
            if data[0] == 0:
                timetext = check_auth(data, self.server.key)
                if take_fault(lambda f: f == "refuse_auth", None):
                    timetext = None
                emit({"auth": timetext is not None, "time": timetext or "", "length": len(data)})
                if timetext is None:
                    return
                authenticated = True
                sock.sendall(b"OK")
                continue
            if data[0] != 1 or not authenticated:
                emit({"error": "unexpected message", "first": data[0]})
                return
            path = data[1:].decode("utf-8", "replace")
            full = os.path.realpath(os.path.join(root, path))
            if not full.startswith(root + os.sep) or not os.path.isfile(full):
                emit({"request": path, "missing": True})
                return
            with open(full, "rb") as f:
                content = f.read()
            fault = take_fault(lambda f: f != "refuse_auth", path)
            name = fault["fault"] if fault else ""
            emit({"request": path, "size": len(content), "fault": name})
            try:
                if not self.answer(sock, content, fault):
                    return
            except OSError:
                return

    def answer(self, sock, content, fault):
        header = struct.pack(">I", len(content))
        name = fault["fault"] if fault else ""
        if name == "total":
            sock.sendall(struct.pack(">I", int(fault.get("total", 2 ** 31))))
            time.sleep(0.2)
            return False
        if name in ("drop", "stall"):
            sock.sendall(header + content[:len(content) // 2])
            if name == "stall":
                time.sleep(float(fault.get("seconds", 30)))
            return False
        if name == "split_length":
            sock.sendall(header[:2])
            time.sleep(0.05)
            sock.sendall(header[2:])
            time.sleep(0.05)
            self.pieces(sock, content)
            return True
        if name == "split":
            sock.sendall(header + content[:1])
            time.sleep(0.05)
            self.pieces(sock, content[1:])
            return True
        sock.sendall(header + content)
        return True

    @staticmethod
    def pieces(sock, content, count=4):
        step = max(1, len(content) // count)
        for i in range(0, len(content), step):
            sock.sendall(content[i:i + step])
            time.sleep(0.03)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def control():
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        try:
            order = json.loads(line)
        except ValueError:
            continue
        with LOCK:
            if order.get("clear"):
                FAULTS.clear()
            if "fault" in order:
                order.setdefault("times", 1)
                FAULTS.append(order)
        emit({"control": order})
    os._exit(0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--key", required=True)
    ap.add_argument("--root", required=True)
    args = ap.parse_args()
    server = Server(("127.0.0.1", 0), Handler)
    server.key = args.key
    server.root = args.root
    emit({"ready": True, "port": server.server_address[1]})
    threading.Thread(target=control, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
