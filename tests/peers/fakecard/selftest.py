#!/usr/bin/env python3
"""The fake card's own checks: RC5 against published vectors, rpac frames against the
byte table of the search datagram, and each transport driven by a short scripted client.

Runs inside a network namespace of its own (tools/test-sandbox.sh with
SORVANE_OWN_NETNS=1 inside tools/in-netns.sh); exits 77 anywhere else.
"""
import json
import os
import socket
import struct
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import rc5  # noqa: E402
import rpac  # noqa: E402

FAILURES = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        FAILURES.append(what)


def ip(*args):
    subprocess.run(["ip"] + list(args), check=True)


class Fake:
    """One fake process in a namespace of its own, joined to ours by a veth pair."""

    def __init__(self, scenario, ours, theirs, our_address):
        ip("link", "add", ours, "type", "veth", "peer", "name", theirs)
        ip("addr", "add", our_address, "dev", ours)
        ip("link", "set", ours, "up")
        self.proc = subprocess.Popen(
            ["unshare", "-n", sys.executable, os.path.join(HERE, "fakecard.py"),
             "--scenario", json.dumps(scenario), "--link", theirs],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        # Move the link only once the process has its own namespace.
        own = os.readlink("/proc/self/ns/net")
        deadline = time.monotonic() + 5
        while os.readlink("/proc/%d/ns/net" % self.proc.pid) == own and time.monotonic() < deadline:
            time.sleep(0.01)
        ip("link", "set", theirs, "netns", str(self.proc.pid))
        self.ready = json.loads(self.proc.stdout.readline())
        self.ours = ours

    def ask(self, **req):
        self.proc.stdin.write(json.dumps(req) + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def log(self):
        return self.ask(op="log")["log"]

    def stop(self):
        try:
            self.ask(op="quit")
        except (OSError, ValueError):
            pass
        self.proc.wait(5)
        subprocess.run(["ip", "link", "del", self.ours], check=False, stderr=subprocess.DEVNULL)


def recv_exact(s, n):
    out = b""
    while len(out) < n:
        chunk = s.recv(n - len(out))
        if not chunk:
            break
        out += chunk
    return out


def read_rpac(s):
    head = recv_exact(s, 18)
    (length,) = struct.unpack(">I", head[10:14])
    frame = head + recv_exact(s, length)
    return rpac.decode(frame)


def pre(hexs):
    return b"\xAA\x55\xAA\x55" + bytes.fromhex(hexs)


# --- offline checks --------------------------------------------------------------------
def check_rc5():
    vectors = [
        ("00" * 16, "0000000000000000", "21A5DBEE154B8F6D"),
        ("915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"),
        ("783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"),
        ("DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"),
        ("5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"),
        ("000102030405060708090A0B0C0D0E0F", "0001020304050607", "C8D3B3C486700CFA"),
        ("000102030405060708090A0B0C0D0E0F", "96950DDA654A3D62", "0011223344556677"),
        ("2BD6459F82C5B300952C49104881FF48", "638B3A5EF72B663F", "EA024714AD5C4D84"),
    ]
    for key, plain, cipher in vectors:
        S = rc5.expand(bytes.fromhex(key))
        got = rc5.crypt(S, bytes.fromhex(plain)).hex().upper()
        back = rc5.crypt(S, bytes.fromhex(cipher), True).hex().upper()
        check(got == cipher and back == plain, "rc5 %s: %s -> %s" % (key, plain, cipher))
    S = rc5.expand(bytes(range(16)))
    check(rc5.crypt(S, b"1234567") == b"1234567" and rc5.crypt(S, b"") == b"", "rc5 partial block unchanged")
    two = rc5.crypt(S, b"ABCDEFGHABCDEFGH")
    check(two[:8] == two[8:], "rc5 equal blocks give equal blocks")


def check_rpac():
    # The search datagram's table: port 0x1234 gives data sum 0x022A + 0x12 + 0x34.
    payload = pre("0224 1234 020004")
    frame = rpac.encode(payload, 0, 4, b"", b"")
    expect = b"rpac" + bytes([1, 0x81, 0, 0, 0, 0]) + bytes.fromhex("0000000B")
    dsum = 0x022A + 0x12 + 0x34
    expect += struct.pack(">H", dsum)
    expect += bytes([sum(expect[4:]) & 0xFF, 4]) + payload
    check(frame == expect, "rpac search datagram as in the byte table")
    d = rpac.decode(frame)
    check(d["ok"] and bytes.fromhex(d["data"]) == payload, "rpac round trip")
    bad = bytearray(frame)
    bad[-1] ^= 1
    check(not rpac.decode(bytes(bad))["ok"], "rpac data sum checked")
    # the data sum goes by blocks of 256 bytes: full blocks of FF, a short last one, none
    sums = [(n, rpac.data_sum(b"\xFF" * n), 255 * n) for n in (0, 255, 256, 257, 1024, 70001)]
    odd = bytes((i * 7 + i // 256) & 0xFF for i in range(70001))
    sums.append(("mixed", rpac.data_sum(odd), sum(odd)))
    check(all(got == want for _, got, want in sums), "rpac data sum exact: %s" % sums)


# --- transports --------------------------------------------------------------------------
def check_udp_and_lan():
    fake = Fake({"cards": [{"address": "10.47.0.1", "number": "A1B2C3", "name": "Hall",
                            "networkPassword": "12345678", "statusInterval": 0.2,
                            "networkItems": {"A2": "C0A8010A00000000"}}]},
                "svs0a", "svs0b", "10.47.0.2/24")
    try:
        check(fake.ready.get("ready") is True, "ready line")
        ip("route", "add", "default", "dev", "svs0a")
        u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        u.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        u.bind(("10.47.0.2", 0))
        u.settimeout(3)
        port = u.getsockname()[1]
        u.sendto(rpac.encode(pre("0224") + struct.pack(">H", port) + bytes.fromhex("020004"), 0, 4, b"", b""),
                 ("255.255.255.255", 36996))
        data, sender = u.recvfrom(2048)
        d = rpac.decode(data)
        p = bytes.fromhex(d["data"])
        check(sender[0] == "10.47.0.1" and p[4:6] == b"\x81\x03" and p[6:12] == b"A1B2C3"
              and p[44:48] == b"Hall" and p[30] == 1, "search reply from the card's address")

        # The number as a count and bytes; an address reset for the card's MAC.
        fake.ask(op="set", values={"numberForm": "count", "number": "1A2B07"})
        u.sendto(rpac.encode(pre("0224") + struct.pack(">H", port) + bytes.fromhex("020004"), 0, 4, b"", b""),
                 ("255.255.255.255", 36996))
        p = bytes.fromhex(rpac.decode(u.recvfrom(2048)[0])["data"])
        check(p[6:10] == bytes.fromhex("031A2B07"), "search reply with the number as count and bytes")
        fake.ask(op="set", values={"numberForm": "text", "number": "A1B2C3"})
        u.sendto(rpac.encode(pre("0225 001A2B3C4D5E 04"), 0, 4, b"", b""), ("255.255.255.255", 36996))
        time.sleep(0.2)
        resets = [e for e in fake.log() if e.get("command") == "address reset"]
        check(len(resets) == 1 and resets[0]["forThisCard"] and resets[0]["mac"] == "00-1A-2B-3C-4D-5E",
              "address reset recorded")

        # Announcement: the card then reports its state to the status port.
        st = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        st.bind(("10.47.0.2", 0))
        st.settimeout(3)
        sport = st.getsockname()[1]
        ann = pre("0220 16") + bytes.fromhex("020000000001") + bytes([255, 255, 255, 0]) + bytes(4) \
            + bytes([10, 47, 0, 2]) + bytes(2) + struct.pack(">H", sport) + b"\x04"
        u.sendto(rpac.encode(ann, 0, 4, b"", b""), ("255.255.255.255", 36996))
        kinds = set()
        for _ in range(4):
            p = bytes.fromhex(rpac.decode(st.recvfrom(2048)[0])["data"])
            kinds.add(p[5])
            if p[5] == 3:
                check(p[100:108] == b"12345678", "status report carries the network password")
        check(kinds == {3, 6}, "status and version reports after an announcement")

        # LAN: a command answered 88, a query in the F0 02 32 form, a data transfer.
        t = socket.create_connection(("10.47.0.1", 36990), timeout=3)
        t.sendall(rpac.encode(pre("00000A0504"), 0, 4, b"", b"A1B2C3"))
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\x88", "LAN command answered 88")
        t.sendall(rpac.encode(pre("0232A20804"), 0, 4, b"", b"A1B2C3"))
        check(bytes.fromhex(read_rpac(t)["data"]) == pre("F00232A208C0A8010A0000000004"), "LAN query, F0 form")
        # Writes are kept: the alias becomes the name, item 01 is read back.
        alias = "Gate".encode().ljust(56, b"\x00")
        t.sendall(rpac.encode(pre("0233 0538") + alias + b"\x04", 0, 0, b"", b"A1B2C3"))
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\x88", "alias write answered 88")
        ip17 = bytes.fromhex("00FFFFFF00C0A80101C0A8010A08080404")
        t.sendall(rpac.encode(pre("0233 0111") + ip17 + b"\x00\x04", 0, 0, b"", b"A1B2C3"))
        read_rpac(t)
        t.sendall(rpac.encode(pre("0232 0111 04"), 0, 4, b"", b"A1B2C3"))
        check(bytes.fromhex(read_rpac(t)["data"]) == pre("F00232 0111") + ip17 + b"\x04", "written item read back")
        t.sendall(rpac.encode(pre("0232 0540 04"), 0, 4, b"", b"A1B2C3"))
        r = bytes.fromhex(read_rpac(t)["data"])
        check(r[7:9] == b"\x05\x40" and r[9:13] == b"Gate" and r[65:73] == b"12345678",
              "name and password block: the alias at 9, the password at 65")

        data = bytes(range(40)) + b"\x00\x00\x00\x00"
        trailer = struct.pack(">I", sum(data[:-4]))
        data = data[:-4] + trailer
        block = bytearray(64)
        block[15:19] = struct.pack(">I", len(data) - 12)
        t.sendall(rpac.encode(pre("000078E100000000") + bytes(block[15:19]), 0, 4, b"", b"A1B2C3"))
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\xE1", "data check answered E1")
        data_frame = rpac.encode(data, 0, 5, b"", b"A1B2C3")
        t.sendall(data_frame)
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\x88", "data frame accepted")
        check(fake.ask(op="memory")["memory"] == ("0000" + data.hex()).upper(), "memory: filler and the data")
        t.sendall(rpac.encode(pre("0000AC01 00000004 00000003 04"), 0, 4, b"A1B2C3", b""))
        r = bytes.fromhex(read_rpac(t)["data"])
        check(r[:11] == bytes.fromhex("A5005A0000000400000003") and r[11:14] == data[2:5]
              and r[-8:] == bytes.fromhex("A500A500AC018800") and len(r) == 3 + 23,
              "memory read answer layout")

        # Progress frames before the answer, and a firmware image with its length field.
        fake.ask(op="set", values={"progressFrames": 2})
        t.sendall(rpac.encode(pre("000078E100000000") + bytes(block[15:19]), 0, 4, b"", b""))
        read_rpac(t)
        t.sendall(rpac.encode(data, 0, 5, b"", b""))
        first = bytes.fromhex(read_rpac(t)["data"])
        check(first[:6] == pre("FF05") and struct.unpack(">I", first[6:10])[0] == len(data)
              and len(first) == first[14] + 16, "progress frame layout")
        read_rpac(t)
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\x88", "accepted after the progress frames")
        fake.ask(op="set", values={"progressFrames": 0})
        image = struct.pack(">I", 6) + b"FIRMWR"
        t.sendall(rpac.encode(pre("000070E100000000") + image[:4], 0, 4, b"", b""))
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\xE1", "upgrade header answered E1")
        t.sendall(rpac.encode(image[:-1], 0, 5, b"", b""))
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\x10", "firmware of the wrong length refused")
        # Transfer data logged by size and checksum when the card is told so.
        fake.ask(op="set", values={"dataLog": "digest"})
        t.sendall(rpac.encode(pre("000070E100000000") + image[:4], 0, 4, b"", b""))
        read_rpac(t)
        firmware_frame = rpac.encode(image[4:], 0, 5, b"", b"")
        t.sendall(firmware_frame)
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\x88", "firmware without its length field accepted")
        entry = [e for e in fake.log() if e.get("command") == "firmware"][-1]
        check(entry.get("bytes") == len(firmware_frame) and "hex" not in entry
              and entry.get("crc32") == "%08X" % zlib.crc32(firmware_frame), "digest log: size and CRC-32")
        fake.ask(op="set", values={"dataLog": "hex"})

        # Faults: a refusal byte, then a dropped request.
        fake.ask(op="fault", transport="lan", kind="refuse", bytes="F0")
        t.sendall(rpac.encode(pre("00000A0504"), 0, 4, b"", b""))
        check(bytes.fromhex(read_rpac(t)["data"]) == b"\xF0", "scripted refusal byte")
        fake.ask(op="fault", transport="lan", kind="drop")
        t.sendall(rpac.encode(pre("00000A0504"), 0, 4, b"", b""))
        check(t.recv(10) == b"", "scripted drop closes the connection")
        # A throughput cap: 2 KiB at 8 KiB/s takes a quarter of a second.
        fake.ask(op="set", values={"memory": "00" * 4096})
        fake.ask(op="fault", transport="lan", kind="slow", bytesPerSecond=8192)
        t = socket.create_connection(("10.47.0.1", 36990), timeout=3)
        started = time.monotonic()
        t.sendall(rpac.encode(pre("0000AC01 00000000 00000800 04"), 0, 4, b"", b""))
        r = read_rpac(t)
        check(r["ok"] and len(r["data"]) // 2 == 2048 + 23 and time.monotonic() - started >= 0.2,
              "throughput cap")
        t.close()

        log = fake.log()
        cmds = [e.get("command") for e in log if e.get("dir") == "in"]
        check("search" in cmds and "announce" in cmds and "data" in cmds, "log holds what came in")
        check(any(e.get("command") == "data" and e.get("hex") == data_frame.hex().upper() for e in log),
              "data frame logged whole by default")
        verdicts = [e.get("verdict", "ok") for e in log if e.get("dir") == "in"]
        check(verdicts.count("firmware length 9, field 6") == 1
              and all(v == "ok" for v in verdicts if not v.startswith("firmware")),
              "every frame's verdict ok but the short firmware's")
    finally:
        fake.stop()


def check_direct():
    table = rc5.expand(bytes(range(16)))
    fake = Fake({"cards": [{"address": "192.168.47.1", "password": "secret99"}]},
                "svs1a", "svs1b", "192.168.47.2/24")
    try:
        def login(password):
            s = socket.create_connection(("192.168.47.1", 25622), timeout=3)
            s.sendall(pre("0000FF04"))
            ch = recv_exact(s, 18)
            challenge = rc5.crypt(table, ch[9:17], True)[:4]
            rec = challenge + bytes([len(password)]) + password.encode()
            rec += bytes(-len(rec) % 8)
            blk = rc5.crypt(table, rec)
            s.sendall(pre("000089A1") + bytes([len(blk)]) + blk + b"\x04")
            verdict = recv_exact(s, 9)
            return s, ch, verdict

        s, ch, v = login("wrong")
        check(len(ch) > 10 and ch[6] == 0x59, "enciphered probe answer 'Y'")
        check(v[7] == 0xA3, "wrong password: A3")
        s.close()
        s, ch, v = login("secret99")
        check(v[7] == 0xA1, "enciphered login accepted: A1")
        rec = b"\xCA\x05Hello" + bytes(1)
        s.sendall(pre("00008980 08") + rc5.crypt(table, rec) + b"\x04")
        r = recv_exact(s, 11)
        check(r[:3] == b"\xA5\x00\x5A" and r[-4:-1] == b"\xAC\x89\x88", "Wi-Fi name accepted")
        s.close()
        log = fake.log()
        check(any(e.get("command") == "wifi name" and e.get("text") == "Hello" for e in log),
              "Wi-Fi name recorded deciphered")

        # Push and pull transfers of play data in direct mode.
        data = bytes(range(100, 140))
        data += struct.pack(">I", sum(data))
        check_frame = pre("000078E100000000") + struct.pack(">I", len(data) - 12)
        s = socket.create_connection(("192.168.47.1", 25622), timeout=3)
        s.sendall(pre("00000E0104"))
        check(recv_exact(s, 8) == bytes.fromhex("A500A5000E010000"), "program header: no program yet")
        s.sendall(check_frame)
        check(recv_exact(s, 1) == b"\xE1", "direct data check answered E1 (push)")
        s.sendall(data[:20])
        time.sleep(0.1)
        s.sendall(data[20:])
        check(recv_exact(s, 1) == b"\x88", "pushed data accepted")
        s.sendall(pre("00000E0104"))
        check(recv_exact(s, 8) == bytes.fromhex("A500A5000E018800"), "program header: holds a program")
        fake.ask(op="set", values={"pullSize": 16})
        s.sendall(check_frame)
        offsets = []
        while True:
            r = recv_exact(s, 1)
            if r != b"\xAA":
                break
            r += recv_exact(s, 14)
            off, length = struct.unpack(">II", r[6:14])
            offsets.append((off, length))
            s.sendall(data[off:off + length])
        check(r == b"\x88" and offsets == [(0, 16), (16, 16), (32, 12)], "pulled in requests of 16 bytes")
        s.close()
        fake.ask(op="set", values={"pullSize": 0})

        fake.ask(op="set", values={"encrypted": False})
        s = socket.create_connection(("192.168.47.1", 25622), timeout=3)
        s.sendall(pre("0000FF04"))
        check(recv_exact(s, 9)[6] == 0x51, "plain probe answer 'Q'")
        s.close()
        fake.ask(op="fault", transport="direct", kind="wait", repeat=True)
        s = socket.create_connection(("192.168.47.1", 25622), timeout=3)
        s.sendall(pre("000081 08") + b"secret99" + b"\x04")
        check(recv_exact(s, 9)[7] == 0xA4, "scripted wait: A4")
        s.close()
    finally:
        fake.stop()


def check_preloaded():
    screen = os.path.join(os.path.dirname(os.path.dirname(HERE)), "data", "screenjson", "screen.checksummed.json")
    fake = Fake({"cards": [{"address": "10.49.0.1", "phoneScreen": screen, "phoneKind": "S",
                            "phoneMessage": "hello"}]}, "svs3a", "svs3b", "10.49.0.2/24")
    try:
        t = socket.create_connection(("10.49.0.1", 36990), timeout=3)

        def read(addr, length):
            t.sendall(rpac.encode(pre("0000AC01") + struct.pack(">II", addr, length) + b"\x04", 0, 4, b"", b""))
            return bytes.fromhex(read_rpac(t)["data"])[11:-12]

        summary_at = struct.unpack(">I", read(0x21, 4))[0]
        head = read(summary_at, 6)
        length = struct.unpack(">I", head[2:6])[0]
        summary = read(summary_at + 6, length)
        with open(screen, "rb") as f:
            check(summary == b"DuvUvizeDiz-K)HPHMSG(V-S-K)HPHMSG(V-" + f.read(), "summary block of a preloaded card")
        phone_at = struct.unpack(">I", read(0x0D, 4))[0]
        total = struct.unpack(">I", read(phone_at, 4))[0]
        check(read(phone_at + 4, total - 4) == b"hello", "phone-message text of a preloaded card")
        t.close()
    finally:
        fake.stop()


def check_client():
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    fake = None
    try:
        fake = Fake({"cards": [{"address": "10.48.0.1", "number": "C0FFEE", "name": "Yard",
                                "server": "10.48.0.2:36998", "heartbeatSeconds": 0.3}]},
                    "svs2a", "svs2b", "10.48.0.2/24")
        srv.bind(("10.48.0.2", 36998))
        srv.listen(1)
        srv.settimeout(5)
        c, _ = srv.accept()
        c.settimeout(3)
        login = bytes.fromhex(read_rpac(c)["data"])
        check(login[4:6] == b"\x81\x03" and login[6:12] == b"C0FFEE" and login[38] == 10
              and login[44:48] == b"Yard", "client login: number, heartbeat byte at 38, name at 44")
        version = bytes.fromhex(read_rpac(c)["data"])
        check(version[5] == 0x06, "client version frame")
        c.sendall(rpac.encode(pre("02010004"), 0, 4, b"", b"C0FFEE"))  # acknowledgement: no answer
        c.sendall(rpac.encode(pre("00000A0504"), 0, 4, b"", b""))
        answers = []
        for _ in range(2):  # a heartbeat may come first
            a = bytes.fromhex(read_rpac(c)["data"])
            answers.append(a)
            if a == b"\x88":
                break
        check(answers[-1] == b"\x88" and all(a[4:6] == b"\x81\x01" for a in answers[:-1]),
              "client answers the server's frame 88")
        a = bytes.fromhex(read_rpac(c)["data"])
        check(a[4:6] == b"\x81\x01", "client heartbeat")
        c.close()
    finally:
        srv.close()
        if fake:
            fake.stop()


def main():
    check_rc5()
    check_rpac()
    if os.environ.get("SORVANE_OWN_NETNS_DONE") != "1":
        print("SKIP: the transports need a network namespace of their own")
        sys.exit(77 if not FAILURES else 1)
    check_udp_and_lan()
    check_direct()
    check_preloaded()
    check_client()
    print("%d failure(s)" % len(FAILURES))
    sys.exit(1 if FAILURES else 0)


if __name__ == "__main__":
    main()
