#!/usr/bin/env python3
"""Checks of the fake download server itself: the authentication against the worked
example, a served file, a split length, and a path that leaves the served folder."""
import hashlib
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fakedownload  # noqa: E402

KEY = hashlib.md5(b"example-fixed-text").hexdigest()
AUTH = b"\x00\x14" + b"MjAyNDAxMDIwMzA0MDU=" + b"c259dc2d60c110ec985fc427ec6d649c"


def read_exact(sock, n):
    out = b""
    while len(out) < n:
        chunk = sock.recv(n - len(out))
        if not chunk:
            break
        out += chunk
    return out


def main():
    assert len(AUTH) == 54
    assert fakedownload.check_auth(AUTH, KEY) == "20240102030405"
    assert fakedownload.check_auth(AUTH[:-1] + b"d", KEY) is None
    assert fakedownload.check_auth(AUTH, "other") is None

    root = tempfile.mkdtemp(prefix="fakedownload-selftest-")
    os.makedirs(os.path.join(root, "Font"))
    with open(os.path.join(root, "Font", "Index.json"), "w") as f:
        f.write('[{"fileName": "a.ttf", "displayName": "A", "type": ""}]')
    with open(os.path.join(root, "secret"), "w") as f:
        f.write("x")
    proc = subprocess.Popen([sys.executable, fakedownload.__file__, "--key", KEY, "--root",
                             os.path.join(root, "Font")],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        port = json.loads(proc.stdout.readline())["port"]
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall(AUTH)
        assert read_exact(s, 2) == b"OK"
        assert json.loads(proc.stdout.readline())["auth"] is True
        expected = open(os.path.join(root, "Font", "Index.json"), "rb").read()
        s.sendall(b"\x01Index.json")
        (n,) = struct.unpack(">I", read_exact(s, 4))
        assert read_exact(s, n) == expected
        assert json.loads(proc.stdout.readline())["request"] == "Index.json"
        proc.stdin.write('{"fault": "split_length"}\n')
        proc.stdin.flush()
        assert "control" in json.loads(proc.stdout.readline())
        s.sendall(b"\x01Index.json")
        first = s.recv(4)
        assert len(first) == 2, first  # the length arrives in two pieces
        (n,) = struct.unpack(">I", first + read_exact(s, 2))
        assert read_exact(s, n) == expected
        assert json.loads(proc.stdout.readline())["fault"] == "split_length"
        s.sendall(b"\x01../secret")
        assert s.recv(10) == b""
        assert json.loads(proc.stdout.readline()).get("missing") is True
        s.close()
        s = socket.create_connection(("127.0.0.1", port), timeout=5)
        s.sendall(AUTH[:-1] + b"0")
        assert s.recv(10) == b""
        assert json.loads(proc.stdout.readline())["auth"] is False
        s.close()
    finally:
        proc.stdin.close()
        proc.wait(10)
    print("fakedownload self-test passed")


if __name__ == "__main__":
    main()
