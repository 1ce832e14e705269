#!/usr/bin/env python3
"""Checks of the fake cloud server against frames built here from the request table:
a login, a registration and the login of the new account, a password change, a device list, an upload of each length form and its read-back, relayed commands, stream
reassembly of split and joined frames, and the frames it must find fault with."""
import hashlib
import json
import os
import socket
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import rpac  # noqa: E402

if not os.environ.get("SORVANE_NETNS"):
    print("SKIP: not inside the private network")
    sys.exit(77)

SCENARIO = {"accounts": [{"code": "u1", "password": "pw", "id": 4660},
                         {"code": "off", "password": "pw", "id": 7, "disabled": True}],
            "devices": [{"number": 101, "text1": "a", "text2": "101", "text3": "1-16-64-32", "renewal": True,
                         "keepsUploads": True},
                        {"number": 202, "text2": "202", "renewal": True, "online": 0}]}
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


proc = subprocess.Popen([sys.executable, os.path.join(HERE, "fakecloud.py"), "--scenario", json.dumps(SCENARIO)],
                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
ready = json.loads(proc.stdout.readline())


def ask(obj):
    proc.stdin.write(json.dumps(obj) + "\n")
    proc.stdin.flush()
    return json.loads(proc.stdout.readline())


sock = socket.create_connection(("127.0.0.1", ready["port"]))
sock.settimeout(3)
buf = b""


def frames(n):
    global buf
    out = []
    while len(out) < n:
        while True:
            d = rpac.decode(buf)
            if d["ok"]:
                out.append(d)
                buf = bytes.fromhex(d["rest"])
                break
            buf += sock.recv(65536)
    return out


def request(payload, ftype=0, to=0, own=0):
    return rpac.encode(payload, ftype, 4, struct.pack(">I", own), struct.pack(">I", to))


digest = hashlib.md5(b"pw").hexdigest().encode()
sock.sendall(request(b"\x00\x00\x02\x20u1" + digest))
check(frames(1)[0]["data"] == "000001" + "00001234", "login success carries the id")
sock.sendall(request(b"\x00\x00\x03\x20off" + digest))
check(frames(1)[0]["data"] == "000005", "a disabled account answers 5")
sock.sendall(request(b"\x00\x00\x02\x20u1" + hashlib.md5(b"no").hexdigest().encode()))
check(frames(1)[0]["data"] == "000000", "a wrong password answers 0")
# the device list, then the renewal list
sock.sendall(request(b"\x00\x07", own=4660))
d = bytes.fromhex(frames(1)[0]["data"])
check(d[:3] == b"\x00\x07\x01" and d[3:6] == bytes([1, 3, 10]) and d[7:10] == (101).to_bytes(3, "big"),
      "device record layout")
sock.sendall(request(b"\x00\x21", own=4660))
check(frames(1)[0]["data"] == "002101" + "000065" + "0000ca", "renewal list")
# on-line test: the count, then the numbers on line
sock.sendall(request(b"\x00\x14\x00\x02" + struct.pack(">II", 101, 202), own=4660))
check(frames(1)[0]["data"] == "00140001" + "00000065", "on-line answer")
# uploads: 2-byte JSON length (15) and 3-byte (32)
for size, cmd, width in ((10, 15, 2), (70000, 32, 3)):
    js = b'"' + b"j" * (size - 2) + b'"'
    p = (bytes([0, cmd, 0]) + struct.pack(">H", 1) + size.to_bytes(width, "big") + struct.pack(">HBI", 2, 3, 4)
         + struct.pack(">I", 101) + js + b"nm" + b"a-b" + b"DATA")
    sock.sendall(request(p, own=4660))
    check(frames(1)[0]["data"] == "000f01", "upload %d answered" % size)
# the device that keeps its uploads hands the last JSON part back; the other has none
sock.sendall(request(b"\x00\x0e" + struct.pack(">I", 101), own=4660))
back = bytes.fromhex(frames(1)[0]["data"])
check(back[:3] == b"\x00\x0e\x01" and struct.unpack(">I", back[3:7])[0] == 70000 and back[7:] == js,
      "the last upload read back")
sock.sendall(request(b"\x00\x0e" + struct.pack(">I", 202), own=4660))
check(frames(1)[0]["data"] == "000e00", "no program without uploads kept")
# a relayed brightness command answered by the device, sent in pieces and joined
relay = request(bytes.fromhex("AA55AA5502000A0904"), ftype=1, to=101, own=4660)
joined = relay + relay
for k in range(0, len(joined), 7):
    sock.sendall(joined[k:k + 7])
    time.sleep(0.005)
got = frames(2)
check(all(f["data"] == "88" and f["names"][0] == "00000065" for f in got), "relayed answers from the device")
# faults of the program's frames are logged
bad = bytearray(request(b"\x00\x07", own=4660))
bad[-1] ^= 0xFF
sock.sendall(bytes(bad))
sock.sendall(rpac.encode(b"\x00\x07", 0, 3, b"\x00\x00", b"\x00\x00\x00\x00"))
time.sleep(0.3)
log = ask({"op": "log"})["log"]
problems = [e for e in log if e.get("problems")]
check(len(problems) == 2, "bad sum and bad names/flag noted (%d)" % len(problems))
uploads = [e for e in log if e.get("request") == "UploadData"]
check([u["command"] for u in uploads] == [15, 32] and not any(u.get("problems") for u in uploads),
      "uploads decoded without fault")
# a registered account logs in with the password it was registered with, and a changed
# password replaces the old one
fresh = hashlib.md5(b"secret").hexdigest().encode()
sock.sendall(request(b"\x00\x12\x04\x20\x03\x0bnew7" + fresh + b"Ann" + b"13800138000"))
check(frames(1)[0]["data"] == "001201", "registration answered")
sock.sendall(request(b"\x00\x12\x04\x20\x03\x0bnew7" + fresh + b"Ann" + b"13800138000"))
check(frames(1)[0]["data"] == "001200", "the same code again is refused")
sock.sendall(request(b"\x00\x00\x04\x20new7" + fresh))
check(frames(1)[0]["data"][:6] == "000001", "the registered account logs in")
sock.sendall(request(b"\x00\x00\x04\x20new7" + digest))
check(frames(1)[0]["data"] == "000000", "another password is wrong")
sock.sendall(request(b"\x00\x00\x04\x20new7" + fresh))
frames(1)
changed = hashlib.md5(b"changed").hexdigest().encode()
sock.sendall(request(b"\x00\x08\x20\x20" + digest + changed))
check(frames(1)[0]["data"] == "000800", "a change with the wrong old password is refused")
sock.sendall(request(b"\x00\x08\x20\x20" + fresh + changed))
check(frames(1)[0]["data"] == "000801", "a change with the right old password")
sock.sendall(request(b"\x00\x00\x04\x20new7" + changed))
check(frames(1)[0]["data"][:6] == "000001", "the changed password logs in")
# a scripted answer and a split reply
ask({"op": "script", "request": "Login", "answer": {"result": 9}})
ask({"op": "fault", "kind": "split"})
sock.sendall(request(b"\x00\x00\x02\x20u1" + digest))
check(frames(1)[0]["data"] == "000009", "scripted login result")
# silent: requests are read and logged, nothing is answered until it speaks again
ask({"op": "clear"})
ask({"op": "fault", "kind": "silent"})
sock.sendall(request(b"\x00\x07", own=4660))
sock.settimeout(0.5)
try:
    silence = sock.recv(65536) == b""
except socket.timeout:
    silence = True
sock.settimeout(3)
check(silence, "a silent server answers nothing")
check(any(e.get("request") == "GetDevice" for e in ask({"op": "log"})["log"]), "a silent server still logs")
ask({"op": "fault", "kind": "speak"})
sock.sendall(request(b"\x00\x00\x02\x20u1" + digest))
check(frames(1)[0]["data"][:6] == "000001", "it answers again once it speaks")
# a port whose connections are never answered
port = ask({"op": "unanswered"})["port"]
late = socket.socket()
late.settimeout(1.0)
t0 = time.time()
try:
    late.connect(("127.0.0.1", port))
    unanswered = False
except socket.timeout:
    unanswered = True
except OSError:
    unanswered = False
check(unanswered and time.time() - t0 >= 0.9, "a connection to the unanswered port waits")
ask({"op": "quit"})
proc.wait(5)
print("failures:", len(failures))
sys.exit(1 if failures else 0)
