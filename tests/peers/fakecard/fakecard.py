#!/usr/bin/env python3
"""A fake controller card for the tests, standard library only, written from the
controller protocol's frame, reply and transfer tables.

One process plays one or more cards. It is started inside a network namespace of its
own (`unshare -n`), where the only links are loopback and the veth ends ("sv...") the
test gives it; it refuses to run anywhere else, so it never listens or sends beyond
those links.

    fakecard.py --scenario FILE_OR_JSON [--link NAME] [--wait-link SECONDS]

The scenario (JSON) holds {"cards": [card, ...]}; see DEFAULT_CARD for a card's fields.
"prefaultMiB": N touches N MiB of the heap at the start (see prefault).
Each card listens on its "address": UDP 36996 (search, announcement, address reset),
TCP 36990 (local network, rpac frames) and TCP 25622 (direct mode, raw frames). With
"server" set, the card also connects as a client to the program's server.

Control channel: once everything listens it prints one line {"ready": ...}. Then it
reads JSON lines on stdin and answers each with one JSON line on stdout:
    {"op": "log"}                         every frame received and sent, decoded, and every
                                          connection ({"event": "connect", "alsoOpen": n}: the
                                          card's other connections still open then)
    {"op": "clear"}                       empties the log
    {"op": "set", "card": i, "values": {...}}   changes card fields
    {"op": "fault", "card": i, "transport": "lan"|"direct"|"udp"|"client",
     "request": n | null, "kind": ..., ...}     scripts a fault (see Card.take_fault);
                                          with "command": NAME (local network) it waits
                                          for a request of that decoded command ("firmware")
    {"op": "memory", "card": i}           the card's memory, hexadecimal
    {"op": "status", "card": i}           sends one status report now
    {"op": "quit"}
"""
import argparse
import json
import os
import select
import socket
import struct
import subprocess
import sys
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import rc5  # noqa: E402
import rpac  # noqa: E402

PORT_UDP = 36996
PORT_LAN = 36990
PORT_DIRECT = 25622
PORT_SERVER = 36998
PREAMBLE = b"\xAA\x55\xAA\x55"
TEST_KEY = bytes(range(16))

DEFAULT_CARD = {
    "number": "A1B2C3",          # controller number
    "numberForm": "text",        # "text" or "count" (count byte and number bytes)
    "name": "Fake card",
    "mac": "00-1A-2B-3C-4D-5E",
    "address": "10.47.0.1",
    "netmask": "255.255.255.0",
    "cardCode": 0x25,
    "model": 0x25,               # firmware model code
    "version": [0x12, 0x05],     # version bytes: major + 16, minor
    "password": "40719263",      # direct-mode password
    "networkPassword": "",       # password reported in status reports (bytes 100..107)
    "hotspotPassword": "",
    "encrypted": True,           # direct mode: enciphered login (probe answer 'Y')
    "plainProbe": "Q",           # plain probe answer: "Q" (9 bytes) or "A5" (8 bytes)
    "cipherTable": None,         # 26 hexadecimal words; None: the expansion of 00 01 .. 0F
    "lanForm": "F0",             # LAN query replies: "F0" (F0 02 32) or "0232"
    "screenPara": "",            # stored screen-parameter block, hexadecimal
    "settings": "",              # settings block (answer to 82), hexadecimal
    "networkItems": {},          # LAN query items: code (hex) -> value (hex)
    "memorySize": 8,             # MB
    "memory": "",                # hexadecimal; replaced by two filler bytes + last play data
    "phoneScreen": "",           # a screen JSON file: preloads the memory with a summary block
    "phoneKind": "P",            #   of this kind letter and that JSON text as it stands,
    "phoneMessage": "",          #   and this phone-message text
    "dataCheckAnswer": "E1",     # answer to the data check: "E1" or "88"
    "pullSize": 0,               # direct mode: >0 pulls the data in requests of this size
    "statusInterval": 1.0,       # seconds between status reports once announced
    "server": None,              # "host:port" of the program's server (client mode)
    "heartbeatByte": 10,         # client login byte 38: the server allows 3 x this many seconds
    "heartbeatSeconds": 10.0,    # seconds between client heartbeats
    "serverAddress": "",         # server address reported in status reports ("" for none)
    "progressFrames": 0,         # progress frames sent before accepting a transfer
    "holdsProgram": False,       # answers 0E 01 with 88 even with empty memory
    "fineAdjust": "01020010",    # answer to the fine-adjustment read 87 01 (four bytes)
    "initAnswer": "88",          # direct mode: the raw answer to the initialisations 98 A5 and 1B, hex
    "lanQueryEnd": "04",         # the end of LAN query replies, hex
    "closeReadAnswer": "",       # replaces the answer to 0E 02 when set, hex
    "upgradeAnswer": "E1",       # answer to an upgrade header: "E1" or "E800"
    "pullPastEnd": False,        # direct pull: one request past the end before the first
    "walkPlayData": False,       # play data received is walked by the play-data reader
    "dataLog": "hex",            # transfer data in the log: "hex" (whole) or "digest" (size and CRC-32)
}


def hexs(b):
    return b.hex().upper()


def take(buf, n):
    """The first n bytes of a receive buffer, removed from it, copied once."""
    with memoryview(buf) as view:
        frame = bytes(view[:n])
    del buf[:n]
    return frame


def text_field(raw):
    """UTF-8 text up to the first 00 or FF."""
    end = len(raw)
    for i, c in enumerate(raw):
        if c in (0x00, 0xFF):
            end = i
            break
    return raw[:end].decode("utf-8", "replace")


def accepted_reply(code, body=b""):
    """The reply the program's check accepts: A5 00 5A, body, A5 00 A5 00 AC, code, 88, 00."""
    return b"\xA5\x00\x5A" + body + b"\xA5\x00\xA5\x00\xAC" + bytes([code & 0xFF, 0x88, 0x00])


def established(conn):
    """Whether the peer still holds the connection: its end has not been closed (by the peer's
    FIN or reset, which reach this side before any later connection of the same peer)."""
    try:
        info = conn.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 8)
    except OSError:
        return False
    return info[0] == 1  # TCP_ESTABLISHED


def stall(conn, seconds):
    """A card that accepts and never answers: what comes is read and dropped, until the
    seconds pass or the peer lets go of the connection."""
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([conn], [], [], min(left, 0.5))
        if ready:
            try:
                data = conn.recv(65536)
            except OSError:
                return
            if not data:
                return


def verify_confinement():
    """Every link of this namespace is loopback or a test veth end."""
    links = [name for _, name in socket.if_nameindex()]
    stray = [n for n in links if n != "lo" and not n.startswith("sv")]
    if stray:
        sys.exit("fakecard: refusing to run beside links %s (run it under unshare -n)" % stray)


class Log:
    def __init__(self):
        self.lock = threading.Lock()
        self.entries = []

    def add(self, **entry):
        entry["t"] = round(time.monotonic(), 3)
        with self.lock:
            self.entries.append(entry)

    def take(self):
        with self.lock:
            return list(self.entries)

    def clear(self):
        with self.lock:
            self.entries.clear()


class Card:
    def __init__(self, index, fields, log):
        self.index = index
        self.log = log
        self.lock = threading.Lock()
        self.f = dict(DEFAULT_CARD)
        self.f.update(fields)
        self.faults = []
        self.conns = []                # connections being served (TCP, either port)
        self.requests = {"lan": 0, "direct": 0, "udp": 0, "client": 0}
        self.announced = None          # (address, status port) from the last announcement
        self.logged_in = set()         # peer addresses with an accepted direct login
        self.challenges = {}           # peer address -> last challenge bytes
        self.expected_data = None      # data length announced by the data check
        self.upgrading = False         # the announced transfer is a firmware image
        self.firmware_field = b""      # the upgrade header's length field
        self.firmware = b""            # the last firmware image received
        self.pull = None               # a pull transfer under way: total and bytes so far
        self.memory = bytes.fromhex(self.f["memory"]) if self.f["memory"] else b""
        if self.f["phoneScreen"]:
            self.memory = self.preloaded_memory()
        self.stop = False
        self.set_table()

    # --- state -----------------------------------------------------------------
    def set_table(self):
        t = self.f.get("cipherTable")
        self.table = rc5.parse_table(t) if t else rc5.expand(TEST_KEY)

    def update(self, values):
        with self.lock:
            self.f.update(values)
            if "memory" in values:
                self.memory = bytes.fromhex(values["memory"])
            if values.get("phoneScreen"):
                self.memory = self.preloaded_memory()
            self.set_table()

    def add_fault(self, fault):
        with self.lock:
            self.faults.append(fault)

    def next_request(self, transport):
        """Counts requests per transport and takes the fault scripted for this one."""
        with self.lock:
            self.requests[transport] += 1
            n = self.requests[transport]
            for i, f in enumerate(self.faults):
                if f.get("transport", transport) != transport or f.get("command"):
                    continue
                req = f.get("request")
                if req is None or req == n:
                    if not f.get("repeat", False):
                        del self.faults[i]
                    return n, f
            return n, None

    def command_fault(self, transport, command):
        """The fault scripted for the next request of that command, taken."""
        with self.lock:
            for i, f in enumerate(self.faults):
                if f.get("transport", transport) == transport and f.get("command") == command:
                    if not f.get("repeat", False):
                        del self.faults[i]
                    return f
            return None

    def note(self, transport, direction, peer, data, **decoded):
        if self.f.get("dataLog") == "digest" and decoded.get("command") in ("data", "firmware", "pulled block"):
            # megabytes of hexadecimal would cost more than the transfer itself
            self.log.add(card=self.index, transport=transport, dir=direction, peer=peer,
                         bytes=len(data), crc32="%08X" % zlib.crc32(data), **decoded)
            return
        self.log.add(card=self.index, transport=transport, dir=direction, peer=peer,
                     hex=hexs(data), **decoded)

    def preloaded_memory(self):
        """Memory as the last play data would leave it for read-back: cell 0x21 holds the
        address of the summary block (2 bytes, length L, L bytes of summary text), cell
        0x0D the address of the phone-message text (total length T with its 4 bytes, text)."""
        with open(self.f["phoneScreen"], "rb") as f:
            screen = f.read()
        sep = b"-K)HPHMSG(V-"
        summary = b"DuvUvizeDiz" + sep + self.f["phoneKind"].encode() + sep + screen
        message = self.f["phoneMessage"].encode("utf-8")
        mem = bytearray(64)
        summary_at = len(mem)
        mem += b"\x00\x01" + struct.pack(">I", len(summary)) + summary
        phone_at = len(mem)
        mem += struct.pack(">I", len(message) + 4) + message
        mem[0x0D:0x11] = struct.pack(">I", phone_at)
        mem[0x21:0x25] = struct.pack(">I", summary_at)
        return bytes(mem)

    # --- identity payloads -------------------------------------------------------
    def number_field(self):
        num = self.f["number"]
        if self.f["numberForm"] == "count":
            raw = bytes.fromhex(num if len(num) % 2 == 0 else "0" + num)
            field = bytes([len(raw)]) + raw
        else:
            field = num.encode("utf-8")[:24]
        return field.ljust(24, b"\x00")

    def mac_bytes(self):
        mac = self.f["mac"]
        if not mac:
            return b"\x00" + bytes(6)
        return b"\x01" + bytes(int(p, 16) for p in mac.replace(":", "-").split("-"))

    def identity_payload(self, kind):
        """Search reply and status report (kind 03): number, MAC, name, password."""
        p = bytearray(108)
        p[0:4] = PREAMBLE
        p[4] = 0x81
        p[5] = kind
        p[6:30] = self.number_field()
        p[30:37] = self.mac_bytes()
        name = self.f["name"].encode("utf-8")[:55]
        p[44:44 + len(name)] = name
        if kind == 0x03:
            pwd = self.f["networkPassword"].encode("utf-8")[:8]
            p[100:100 + len(pwd)] = pwd
        return bytes(p)

    def version_payload(self):
        p = bytearray(12)
        p[0:4] = PREAMBLE
        p[4], p[5], p[7] = 0x81, 0x06, self.f["cardCode"] & 0xFF
        p[8:10] = bytes(self.f["version"][:2])
        return bytes(p)

    # --- LAN queries -----------------------------------------------------------
    def lan_query_reply(self, items):
        """Answer to AA 55 AA 55 02 32 + (code, length)... 04 from the card's items."""
        head = PREAMBLE + (b"\xF0\x02\x32" if self.f["lanForm"] == "F0" else b"\x02\x32\x00")
        body = b""
        store = {int(k, 16): bytes.fromhex(v) for k, v in self.f["networkItems"].items()}
        if items[:2] == b"\x05\x40":
            block = self.f["name"].encode("utf-8")[:56].ljust(56, b"\x00")
            block += self.f["networkPassword"].encode("utf-8")[:8].ljust(8, b"\x00")
            # 05 40 at payload 7..8, name at 9..64, password at 65..72
            return head + b"\x05\x40" + block + b"\x04"
        for k in range(0, len(items) - 1, 2):
            code, length = items[k], items[k + 1]
            value = store.get(code, bytes(length))[:length].ljust(length, b"\x00")
            if code == 0x05 and 0x05 not in store:  # the alias: the card's name
                value = self.f["name"].encode("utf-8")[:length].ljust(length, b"\x00")
            body += bytes([code, length]) + value
        if self.f.get("lanQueryEnd", "04") != "04":
            return head + body + bytes.fromhex(self.f["lanQueryEnd"])
        return head + body + b"\x04"


class FakeCards:
    def __init__(self, scenario):
        self.log = Log()
        self.cards = [Card(i, c, self.log) for i, c in enumerate(scenario.get("cards", [{}]))]
        self.out_lock = threading.Lock()
        self.sockets = []

    # --- output ------------------------------------------------------------------
    def emit(self, obj):
        with self.out_lock:
            sys.stdout.write(json.dumps(obj) + "\n")
            sys.stdout.flush()

    # --- listening -----------------------------------------------------------------
    def start(self):
        wild = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        wild.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        wild.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        wild.bind(("0.0.0.0", PORT_UDP))  # broadcasts; this namespace has only test links
        self.sockets.append(wild)
        threading.Thread(target=self.udp_loop, args=(wild, None), daemon=True).start()
        for card in self.cards:
            addr = card.f["address"]
            u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            u.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            u.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
            u.bind((addr, PORT_UDP))
            card.udp = u
            self.sockets.append(u)
            threading.Thread(target=self.udp_loop, args=(u, card), daemon=True).start()
            for port, handler in ((PORT_LAN, self.lan_conn), (PORT_DIRECT, self.direct_conn)):
                t = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                t.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                t.bind((addr, port))
                t.listen(8)
                self.sockets.append(t)
                threading.Thread(target=self.accept_loop, args=(t, card, handler), daemon=True).start()
            threading.Thread(target=self.status_loop, args=(card,), daemon=True).start()
            if card.f.get("server"):
                threading.Thread(target=self.client_loop, args=(card,), daemon=True).start()

    def accept_loop(self, listener, card, handler):
        while True:
            try:
                conn, peer = listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(conn, peer, card, handler), daemon=True).start()

    def serve(self, conn, peer, card, handler):
        # Every connection is logged with the card's other connections still open at that
        # moment: a program that talks to a card once at a time never has one.
        transport = "direct" if handler == self.direct_conn else "lan"
        with card.lock:
            others = sum(1 for c in card.conns if established(c))
            card.conns.append(conn)
        self.log.add(card=card.index, event="connect", port=transport, peer="%s:%d" % peer, alsoOpen=others)
        try:
            handler(conn, peer, card)
        except (OSError, ValueError) as e:
            self.log.add(card=card.index, event="connection error", peer="%s:%d" % peer, error=str(e))
        finally:
            with card.lock:
                card.conns.remove(conn)
            try:
                conn.close()
            except OSError:
                pass

    # --- faults ------------------------------------------------------------------------
    def send_reply(self, conn, card, transport, peer, reply, fault, **decoded):
        """Writes a reply (in an rpac frame on the local network and in client mode), or
        what the scripted fault makes of it. False: the connection ends."""
        kind = fault.get("kind") if fault else None
        wrap = transport in ("lan", "client")
        if fault and fault.get("prefix"):  # stray bytes in front of the reply
            conn.sendall(bytes.fromhex(fault["prefix"]))
        if kind == "drop":
            card.note(transport, "fault", peer, b"", fault="drop")
            return False
        if kind == "stall":
            card.note(transport, "fault", peer, b"", fault="stall")
            stall(conn, fault.get("seconds", 30))
            return False
        if kind == "refuse":
            reply = bytes.fromhex(fault.get("bytes", "10"))
        elif kind == "corrupt" and fault.get("how") == "code":
            if len(reply) >= 3 and reply[-2] == 0x88:
                reply = reply[:-3] + bytes([reply[-3] ^ 0xFF]) + reply[-2:]
            else:
                reply = bytes([b ^ 0xFF for b in reply[:1]]) + reply[1:]
        data = rpac.encode(reply, 0, 4, b"", b"") if wrap else reply
        if kind == "corrupt" and fault.get("how", "sum") == "sum" and wrap:
            hdr = rpac.decode(data)["headerLength"]
            data = bytearray(data)
            data[hdr - 3] ^= 0x55                       # the data sum's low byte
            data[hdr - 2] = sum(data[4:hdr - 2]) & 0xFF  # a header sum that still holds
            data = bytes(data)
        elif kind == "corrupt" and fault.get("how") == "truncate":
            data = data[:max(1, len(data) // 2)]
        elif kind == "hugeLength" and wrap:
            hdr = rpac.decode(data)["headerLength"]
            data = bytearray(data)
            data[hdr - 8:hdr - 4] = b"\x7F\xFF\xFF\xFF"
            data[hdr - 2] = sum(data[4:hdr - 2]) & 0xFF
            data = bytes(data)
        card.note(transport, "out", peer, data, fault=kind, **decoded)
        if kind == "split":
            parts = fault.get("parts", 3)
            step = max(1, (len(data) + parts - 1) // parts)
            for k in range(0, len(data), step):
                conn.sendall(data[k:k + step])
                time.sleep(fault.get("pause", 0.2))
            return True
        if kind == "slow":
            rate = max(1, fault.get("bytesPerSecond", 1024))
            for k in range(0, len(data), 256):
                conn.sendall(data[k:k + 256])
                time.sleep(min(256, len(data) - k) / rate)
            return True
        if kind == "cut":  # half a frame, then the connection ends
            conn.sendall(data[:max(1, len(data) // 2)])
            return False
        conn.sendall(data)
        return True

    # --- UDP ------------------------------------------------------------------------
    def udp_loop(self, sock, card):
        while True:
            try:
                data, peer = sock.recvfrom(65536)
            except OSError:
                return
            # The wild-card socket gets broadcasts: every card answers from its own socket.
            targets = [card] if card else self.cards
            for c in targets:
                self.udp_datagram(c, data, peer)

    def udp_datagram(self, card, data, peer):
        p = "%s:%d" % peer
        d = rpac.parse(data)
        if not d["ok"]:
            card.note("udp", "in", p, data, verdict="bad rpac: " + d.get("error", ""))
            return
        payload = d["data"]
        _, fault = card.next_request("udp")
        if payload[:4] != PREAMBLE or len(payload) < 6:
            card.note("udp", "in", p, data, verdict="not a command")
            return
        fam, fn = payload[4], payload[5]
        if fam == 0x02 and fn == 0x24:
            ok = len(payload) == 11 and payload[8:] == b"\x02\x00\x04"
            card.note("udp", "in", p, data, command="search", port=struct.unpack(">H", payload[6:8])[0],
                      verdict="ok" if ok else "bad search payload")
            if fault and fault.get("kind") in ("drop", "stall"):
                card.note("udp", "fault", p, b"", fault=fault["kind"])
                return
            reply = rpac.encode(card.identity_payload(0x03), 0, 4, b"", b"")
            # controllers answer the port the search names, at the sender's address
            to = (peer[0], struct.unpack(">H", payload[6:8])[0]) if len(payload) >= 8 else peer
            card.udp.sendto(reply, to)
            card.note("udp", "out", "%s:%d" % to, reply, reply="search")
        elif fam == 0x02 and fn == 0x20:
            ok = len(payload) == 30 and payload[6] == 0x16 and payload[-1] == 0x04
            mac = "-".join("%02X" % b for b in payload[7:13])
            address = ".".join(str(b) for b in payload[21:25])
            port = struct.unpack(">H", payload[27:29])[0] if len(payload) >= 29 else 0
            card.note("udp", "in", p, data, command="announce", mac=mac, address=address,
                      statusPort=port, verdict="ok" if ok else "bad announcement")
            if ok:
                card.announced = (peer[0], port)
        elif fam == 0x02 and fn == 0x25:
            # Address reset by MAC: AA 55 AA 55 02 25, six MAC bytes, 04.
            mac = "-".join("%02X" % b for b in payload[6:12])
            ok = len(payload) == 13 and payload[-1] == 0x04
            mine = mac == card.f["mac"].replace(":", "-").upper()
            card.note("udp", "in", p, data, command="address reset", mac=mac, forThisCard=mine,
                      verdict="ok" if ok else "bad reset payload")
            if ok and mine:
                card.f["networkItems"] = dict(card.f["networkItems"], **{"01": "FF" * 17})
        else:
            card.note("udp", "in", p, data, command="udp %02X %02X" % (fam, fn), verdict="ok")

    def status_loop(self, card):
        while True:
            time.sleep(max(0.05, float(card.f["statusInterval"])))
            if card.announced:
                self.send_status(card)

    def send_status(self, card, to=None):
        to = to or card.announced
        if not to:
            return False
        reports = [(card.identity_payload(0x03), "status"), (card.version_payload(), "version")]
        if card.f.get("serverAddress"):
            p = bytearray(20)
            p[0:4] = PREAMBLE
            p[4], p[5] = 0x04, 0x20
            p[15:19] = bytes(int(x) & 0xFF for x in card.f["serverAddress"].split("."))
            reports.append((bytes(p), "server address"))
        for payload, kind in reports:
            frame = rpac.encode(payload, 0, 4, b"", b"")
            card.udp.sendto(frame, to)
            card.note("udp", "out", "%s:%d" % to, frame, reply=kind)
        return True

    # --- local network (rpac) -----------------------------------------------------------
    def read_rpac(self, conn, buf):
        """One whole rpac frame (checked), or None at the end of the connection."""
        while True:
            if len(buf) >= 8 and buf[:4] != b"rpac":
                raise ValueError("not an rpac frame: " + hexs(bytes(buf[:16])))
            if len(buf) >= 10:
                pos = 7
                ok = True
                for _ in range(3):
                    if pos >= len(buf):
                        ok = False
                        break
                    pos += 1 + buf[pos]
                if ok and len(buf) >= pos + 8:
                    (length,) = struct.unpack(">I", bytes(buf[pos:pos + 4]))
                    if length > 64 * 1024 * 1024:
                        raise ValueError("rpac length %d" % length)
                    total = pos + 8 + length
                    if len(buf) >= total:
                        return take(buf, total)
            chunk = conn.recv(65536)
            if not chunk:
                return None
            buf.extend(chunk)

    def lan_conn(self, conn, peer, card, transport="lan"):
        p = "%s:%d" % peer
        buf = bytearray()
        conn.settimeout(60)
        while True:
            frame = self.read_rpac(conn, buf)
            if frame is None:
                return
            d = rpac.parse(frame)
            n, fault = card.next_request(transport)
            if not d["ok"]:
                card.note(transport, "in", p, frame, verdict="bad rpac: " + d["error"])
                continue
            payload = d["data"]
            reply, decoded = self.lan_payload(card, payload, d["flag"])
            names = [x.decode("utf-8", "replace") for x in d["names"]]
            card.note(transport, "in", p, frame, request=n, flag=d["flag"], names=names, **decoded)
            if fault is None:
                fault = card.command_fault(transport, decoded.get("command"))
            if fault and fault.get("kind") == "askAgain" and decoded.get("command") in ("data", "firmware"):
                # the card asks for the whole data once more, and takes it then
                card.expected_data = decoded.get("expected")
                card.upgrading = decoded.get("command") == "firmware"
                reply, fault = b"\xE1", None
            if reply is None:
                continue
            if decoded.get("command") in ("data", "firmware") and reply == b"\x88":
                for pf in self.progress_frames(card, len(payload)):
                    frame_out = rpac.encode(pf, 0, 4, b"", b"")
                    conn.sendall(frame_out)
                    card.note(transport, "out", p, frame_out, reply="progress")
            if not self.send_reply(conn, card, transport, p, reply, fault, payload=hexs(reply)):
                return

    def lan_payload(self, card, payload, flag):
        """(reply payload or None, decoded fields) for one local-network payload."""
        if flag == 5 or card.expected_data is not None and payload[:4] != PREAMBLE:
            return self.data_frame(card, payload)
        if payload[:4] != PREAMBLE or len(payload) < 6:
            return b"\x88", {"command": "unknown", "verdict": "no preamble"}
        if payload[4] == 0x02:
            fn = payload[5]
            if fn == 0x32:
                items = payload[6:-1] if payload.endswith(b"\x04") else payload[6:]
                return card.lan_query_reply(items), {"command": "lan query", "items": hexs(items),
                                                     "verdict": "ok" if payload.endswith(b"\x04") else "no terminator"}
            if fn == 0x01:  # the server's acknowledgement of a login or heartbeat
                return None, {"command": "server ack", "verdict": "ok" if payload[6:] == b"\x00\x04" else "bad ack"}
            if fn == 0x33:
                return b"\x88", self.lan_write(card, payload[6:])
            if fn == 0x41:
                return self.upgrade_header(card, payload)
            return b"\x88", {"command": "module %02X" % fn, "verdict": "ok"}
        return self.controller_command(card, payload)

    def lan_write(self, card, items):
        """Network-module writes: tag, length, value items, then (00) 04. The card keeps
        them, so later queries answer what was written."""
        dec = {"command": "lan write", "items": hexs(items)}
        pos, stored = 0, []
        while pos + 2 <= len(items) and items[pos] not in (0x00, 0x04):
            tag, length = items[pos], items[pos + 1]
            value = items[pos + 2:pos + 2 + length]
            if len(value) != length:
                return dict(dec, verdict="item %02X cut short" % tag)
            if tag == 0x05 and length == 56:          # alias
                card.f["name"] = text_field(value)
            elif tag == 0x05 and length == 64:        # name and network password
                card.f["name"] = text_field(value[:56])
                card.f["networkPassword"] = text_field(value[56:])
            else:
                card.f["networkItems"] = dict(card.f["networkItems"], **{"%02X" % tag: hexs(value)})
            stored.append("%02X" % tag)
            pos += 2 + length
        rest = items[pos:]
        ok = rest in (b"\x04", b"\x00\x04")
        return dict(dec, stored=stored, verdict="ok" if ok else "bad end " + hexs(rest))

    def controller_command(self, card, payload):
        cmd = payload[6] if len(payload) > 6 else -1
        dec = {"command": "%02X" % cmd}
        if cmd == 0x78:
            if len(payload) != 16 or payload[7] != 0xE1:
                return b"\x88", dict(dec, name="data check", verdict="bad data check")
            value = struct.unpack(">I", payload[12:16])[0]
            if value + 12 > int(card.f["memorySize"]) * 1048576:
                return b"\x10", dict(dec, name="data check", value=value, verdict="ok", answer="too large")
            card.expected_data = value + 12
            ans = card.f["dataCheckAnswer"]
            return bytes.fromhex(ans), dict(dec, name="data check", value=value, verdict="ok")
        if cmd == 0x70:
            return self.upgrade_header(card, payload)
        if not payload.endswith(b"\x04"):
            return b"\x88", dict(dec, verdict="no terminator")
        if cmd == 0x83:
            return bytes([card.f["model"] & 0xFF] + list(card.f["version"][:2])), dict(dec, name="read version", verdict="ok")
        if cmd == 0x0E and len(payload) == 9:
            return self.header_answer(card, payload[7]), dict(dec, name="program header %02X" % payload[7], verdict="ok")
        if cmd == 0x82:
            return bytes.fromhex(card.f["settings"]) or b"\x00", dict(dec, name="read setting", verdict="ok")
        if cmd == 0xAC and len(payload) == 17:
            if payload[7] == 0x01:
                addr, length = struct.unpack(">II", payload[8:16])
                # Memory-read answer: A5 00 5A, address, length, data, 12 trailing bytes
                # ending A5 00 A5 00 AC 01 88 and one more.
                data = card.memory[addr:addr + length]
                reply = (b"\xA5\x00\x5A" + payload[8:16] + data + bytes(4)
                         + b"\xA5\x00\xA5\x00\xAC\x01\x88\x00")
                return reply, dict(dec, name="memory read", address=addr, length=length,
                                   verdict="ok" if len(data) == length else "read past the memory")
            return bytes.fromhex(card.f["screenPara"]) or b"\x00", dict(dec, name="read params", verdict="ok")
        if cmd == 0x87 and len(payload) > 8:
            dec["name"] = {0x01: "fine adjust read", 0x02: "fine adjust set", 0x03: "fine adjust step"}.get(payload[7], "87")
            if payload[7] == 0x01:
                return bytes.fromhex(card.f["fineAdjust"]), dict(dec, verdict="ok")
            if payload[7] == 0x02 and len(payload) == 11:
                dec["value"] = struct.unpack(">H", payload[8:10])[0]
        if cmd == 0x97 and len(payload) > 9 and payload[7] == 0x08:
            # Scan parameters: value bytes, then the low byte of the sum from the third value on.
            values = list(payload[8:-2])
            ok = payload[-2] == sum(values[2:]) & 0xFF
            return b"\x88", dict(dec, name="scan parameters", values=",".join(map(str, values)),
                                 verdict="ok" if ok else "bad check byte")
        if cmd == 0x97 and len(payload) > 8:
            dec["name"] = {0x05: "test scan", 0x01: "test left", 0x04: "test right", 0x0C: "test all"}.get(payload[7], "97")
            if payload[7] == 0x05:
                dec["testBytes"] = hexs(payload[8:-1])
        if cmd == 0x0D and len(payload) == 17:
            dec["name"] = "timer power"
        if cmd == 0x16:
            return b"\x88", dict(dec, **self.programmer_items(payload))
        if cmd == 0x07 and len(payload) == 15:
            s, m, h, D, M, W, Y = payload[7:14]
            dec["clock"] = "20%02d-%02d-%02d %02d:%02d:%02d weekday %d" % (Y, M, D, h, m, s, W)
        return b"\x88", dict(dec, verdict="ok")

    @staticmethod
    def programmer_items(payload):
        """Programmer command: 00 00 16 00 00, the block length (16 bits), the block of items
        (each a 16-bit length and its bytes), 04. The items in hexadecimal."""
        if len(payload) < 12:
            return {"name": "programmer", "verdict": "short frame"}
        size = struct.unpack(">H", payload[9:11])[0]
        block = payload[11:-1]
        items, pos = [], 0
        while pos + 2 <= len(block):
            n = struct.unpack(">H", block[pos:pos + 2])[0]
            items.append(hexs(block[pos + 2:pos + 2 + n]))
            pos += 2 + n
        ok = payload[7:9] == b"\x00\x00" and size == len(block) and pos == len(block)
        return {"name": "programmer", "items": items,
                "verdict": "ok" if ok else "block of %d bytes, %d declared" % (len(block), size)}

    def upgrade_header(self, card, payload):
        length = struct.unpack(">I", payload[-4:])[0] if len(payload) >= 15 else 0
        card.expected_data = length
        card.upgrading = True
        card.firmware_field = payload[-4:]
        answer = bytes.fromhex(card.f.get("upgradeAnswer", "E1"))
        return answer, {"command": "upgrade header", "length": length, "verdict": "ok"}

    def data_frame(self, card, data):
        """Play data (or a firmware image) announced by a data check or upgrade header."""
        expected = card.expected_data
        card.expected_data = None
        return self.check_data(card, data, expected)

    def check_data(self, card, data, expected):
        """Checks a whole transfer: its length, and the trailer's sum of play data or the
        length field of a firmware image. 88 when it is sound, 10 otherwise."""
        upgrading = getattr(card, "upgrading", False)
        card.upgrading = False
        dec = {"command": "firmware" if upgrading else "data", "length": len(data), "expected": expected}
        if expected is None:
            return b"\x10", dict(dec, verdict="data without a data check")
        if upgrading:
            field = getattr(card, "firmware_field", b"")
            # The image alone (N bytes), or the whole file with its length field in front.
            if len(data) == expected or (len(data) == expected + 4 and data[:4] == field):
                card.firmware = data
                return b"\x88", dict(dec, verdict="ok")
            return b"\x10", dict(dec, verdict="firmware length %d, field %d" % (len(data), expected))
        if len(data) != expected:
            return b"\x10", dict(dec, verdict="length %d, expected %d" % (len(data), expected))
        verdict = "ok"
        if len(data) >= 4:
            total = sum(data[:-4]) & 0xFFFFFFFF
            declared = struct.unpack(">I", data[-4:])[0]
            if total != declared:
                verdict = "data sum %08X, trailer %08X" % (total, declared)
        card.memory = b"\x00\x00" + data
        if verdict == "ok" and card.f.get("walkPlayData"):
            dec.update(self.walk(data))
        return b"\x88", dict(dec, verdict=verdict)

    @staticmethod
    def walk(data):
        """The play-data reader's walk over what was received (the sent form): its verdict,
        the number of programs and the phone section's messages."""
        import playdata
        try:
            summary = playdata.Reader(data, True).read()
        except playdata.Malformed as e:
            return {"walk": str(e)}
        phone = summary.get("phone", {})
        return {"walk": "ok", "programs": len(summary.get("programs", [])),
                "phoneMessage": phone.get("message", "")}

    def progress_frames(self, card, total):
        """Progress frames (AA 55 AA 55 FF 05, total, done, 00 00) the card sends while it
        stores a transfer."""
        count = int(card.f.get("progressFrames", 0))
        frames = []
        for k in range(1, count + 1):
            done = total * k // (count + 1)
            frames.append(PREAMBLE + b"\xFF\x05" + struct.pack(">II", total, done) + b"\x00\x00")
        return frames

    def header_answer(self, card, which):
        """Answer to 0E 01 / 0E 02: the reply tail, 0E, the sub-command, 88 when the card
        holds a program (0E 01) or always (0E 02), 00."""
        if which == 0x02 and card.f.get("closeReadAnswer"):
            return bytes.fromhex(card.f["closeReadAnswer"])
        holds = bool(card.memory) or card.f.get("holdsProgram", False)
        ok = which != 0x01 or holds
        return b"\xA5\x00\xA5\x00\x0E" + bytes([which, 0x88 if ok else 0x00, 0x00])

    # --- direct mode (raw frames) --------------------------------------------------------
    def read_direct(self, conn, buf, card):
        """One raw frame, its end found from the preamble and the known lengths."""
        while True:
            frame = self.split_direct(buf, card)
            if frame is not None:
                return frame
            chunk = conn.recv(65536)
            if not chunk:
                return None
            buf.extend(chunk)

    def split_direct(self, buf, card):
        if card.expected_data is not None:
            need = card.expected_data
            return take(buf, need) if len(buf) >= need else None
        if len(buf) < 4:
            return None
        if buf[:4] != PREAMBLE:
            i = buf.find(PREAMBLE)
            junk = bytes(buf[:i if i > 0 else len(buf)])
            del buf[:len(junk)]
            self.log.add(card=card.index, transport="direct", event="stray bytes", hex=hexs(junk))
            return None
        if len(buf) < 7:
            return None
        if buf[4] == 0x02:
            fn = buf[5]
            if fn == 0x41:
                need = 15
            elif fn == 0x33:
                need = self.tlv_length(buf)
            else:
                i = buf.find(b"\x04", 6)
                need = i + 1 if i >= 0 else None
        else:
            cmd = buf[6]
            fixed = {0xFF: 8, 0x78: 16, 0x70: 16, 0x83: 8, 0x82: 8, 0x08: 8, 0x09: 8, 0x0E: 9, 0xAC: 17,
                     0x0D: 17, 0x0C: 20, 0x0A: 9, 0x0B: 9, 0x86: 9, 0x0F: 9, 0x1A: 9, 0x1B: 9}
            if cmd in fixed:
                need = fixed[cmd]
            elif cmd in (0x07, 0x98):
                need = {0x07: 15, 0x98: 9}[cmd]
            elif cmd == 0x87:
                need = {0x01: 9, 0x02: 11, 0x03: 10}.get(buf[7], 9) if len(buf) > 7 else None
            elif cmd == 0x97 and len(buf) > 7 and buf[7] in (0x05, 0x08):
                # Value bytes may hold 04: the frame is what arrived in one piece.
                need = len(buf) if buf.endswith(b"\x04") else None
            elif cmd in (0x81, 0x80, 0x77):
                need = 8 + buf[7] + 1 if len(buf) > 7 else None
            elif cmd == 0x89:
                need = 9 + buf[8] + 1 if len(buf) > 8 else None
            elif cmd == 0x16:
                need = 11 + struct.unpack(">H", bytes(buf[9:11]))[0] + 1 if len(buf) > 10 else None
            else:
                i = buf.find(b"\x04", 7)
                need = i + 1 if i >= 0 else None
        if need is None or len(buf) < need:
            return None
        return take(buf, need)

    @staticmethod
    def tlv_length(buf):
        """Length of a network-module write: items (tag, length, value) from offset 6 up to 04,
        or None while it is incomplete."""
        pos = 6
        while pos < len(buf):
            if buf[pos] == 0x04:
                return pos + 1
            if buf[pos] == 0x00 and pos + 1 < len(buf) and buf[pos + 1] == 0x04:
                return pos + 2
            if pos + 1 >= len(buf):
                return None
            pos += 2 + buf[pos + 1]
        return None

    def direct_conn(self, conn, peer, card):
        p = "%s:%d" % peer
        buf = bytearray()
        conn.settimeout(60)
        while True:
            frame = self.read_direct(conn, buf, card)
            if frame is None:
                return
            n, fault = card.next_request("direct")
            data_expected = card.expected_data is not None
            reply, dec = self.direct_frame(card, frame, peer[0], fault)
            # A peer address that never logged in gets answers, but the log says so.
            if (not data_expected and dec.get("verdict") == "ok" and peer[0] not in card.logged_in
                    and dec.get("command") not in ("probe", "plain login", "enciphered login")):
                dec["verdict"] = "not logged in"
            card.note("direct", "in", p, frame, request=n, **dec)
            if card.f.get("pullPastEnd") and reply is not None and reply[:6] == PREAMBLE + b"\x81\x78":
                # one request past the end first: the sender answers it with nothing
                card.f["pullPastEnd"] = False
                total = card.pull["total"] if card.pull else 0
                bogus = PREAMBLE + b"\x81\x78" + struct.pack(">II", total, 16) + b"\x04"
                conn.sendall(bogus)
                card.note("direct", "out", p, bogus, reply="request past the end")
                time.sleep(0.3)
            if reply is None:
                continue
            if not self.send_reply(conn, card, "direct", p, reply, fault):
                return

    def challenge_frame(self, card, peer_ip):
        challenge = os.urandom(4)
        card.challenges[peer_ip] = challenge
        block = rc5.crypt(card.table, challenge + os.urandom(4))
        return b"\xA5\x00\x5A\x00\x00\x00\x59\x89" + bytes([len(block)]) + block + b"\xAC"

    def verdict(self, card, password, peer_ip, fault, letter):
        kind = fault.get("kind") if fault else None
        if kind == "wrongPassword":
            v = 0xA3
        elif kind == "wait":
            v = 0xA4
        else:
            v = 0xA1 if password == card.f["password"] else 0xA3
        if v in (0xA1, 0xA2):
            card.logged_in.add(peer_ip)
        return b"\xA5\x00\x5A\x00\x00\x00" + letter + bytes([v, 0xAC]), v

    def pull_request(self, card):
        """The next block request of a pull transfer: AA 55 AA 55 81 78, offset, length, 04."""
        pull = card.pull
        offset = len(pull["got"])
        length = min(int(card.f["pullSize"]), pull["total"] - offset)
        card.expected_data = length
        return PREAMBLE + b"\x81\x78" + struct.pack(">II", offset, length) + b"\x04"

    def direct_frame(self, card, frame, peer_ip, fault):
        if card.expected_data is not None and getattr(card, "pull", None):
            pull = card.pull
            card.expected_data = None
            pull["got"] += frame
            dec = {"command": "pulled block", "length": len(frame), "verdict": "ok"}
            if len(pull["got"]) < pull["total"]:
                return self.pull_request(card), dec
            card.pull = None
            # A firmware image is pulled with its length field; play data as it is.
            data = bytes(pull["got"])
            return self.check_data(card, data, len(data) - 4 if card.upgrading else len(data))
        if card.expected_data is not None:
            return self.data_frame(card, frame)
        if frame[4] == 0x02:
            if frame[5] == 0x41:
                return self.upgrade_header(card, frame)
            if frame[5] == 0x33:
                return accepted_reply(0x33), self.lan_write(card, frame[6:])
            if frame[5] == 0x32 and frame.endswith(b"\x04"):
                # the network module answers its queries on the direct link too
                return card.lan_query_reply(frame[6:-1]), {"command": "lan query", "items": hexs(frame[6:-1]),
                                                           "verdict": "ok"}
            return accepted_reply(frame[5]), {"command": "module %02X" % frame[5], "verdict": "ok"}
        cmd = frame[6]
        if not frame.endswith(b"\x04") and cmd not in (0x78, 0x70):
            return None, {"command": "%02X" % cmd, "verdict": "no terminator"}
        if cmd == 0xFF:
            if card.f["encrypted"]:
                return self.challenge_frame(card, peer_ip), {"command": "probe", "answer": "challenge", "verdict": "ok"}
            if card.f["plainProbe"] == "A5":
                return b"\xA5\x00\x5A\x00\x00\x00\x00\xAC", {"command": "probe", "answer": "plain A5", "verdict": "ok"}
            return b"\xA5\x00\x5A\x00\x00\x00\x51\x00\xAC", {"command": "probe", "answer": "plain Q", "verdict": "ok"}
        if cmd == 0x81:
            n = frame[7]
            pwd = frame[8:8 + n].decode("utf-8", "replace")
            reply, v = self.verdict(card, pwd, peer_ip, fault, b"\x51")
            return reply, {"command": "plain login", "password": pwd, "result": "%02X" % v,
                           "verdict": "ok" if len(frame) == 9 + n else "bad length"}
        if cmd == 0x89:
            sub, length = frame[7], frame[8]
            block = frame[9:9 + length]
            if length % 8 or length == 0 or len(block) != length:
                return None, {"command": "89 %02X" % sub, "verdict": "bad block length"}
            record = rc5.crypt(card.table, block, True)
            if sub == 0xA1:
                challenge = card.challenges.pop(peer_ip, None)
                n = record[4]
                pwd = record[5:5 + n].decode("utf-8", "replace")
                ok = challenge is not None and record[:4] == challenge and 5 + n <= len(record)
                if not ok:
                    return (b"\xA5\x00\x5A\x00\x00\x00\x59\xA3\xAC",
                            {"command": "enciphered login", "password": pwd, "result": "A3",
                             "verdict": "challenge %s, answered %s" % (hexs(challenge or b""), hexs(record[:4]))})
                reply, v = self.verdict(card, pwd, peer_ip, fault, b"\x59")
                return reply, {"command": "enciphered login", "password": pwd, "result": "%02X" % v,
                               "verdict": "ok"}
            names = {0x80: "wifi name", 0x90: "wifi password", 0xC0: "hotspot password"}
            ok = record[0] == 0xCA and 2 + record[1] <= len(record) and not any(record[2 + record[1]:])
            text = record[2:2 + record[1]].decode("utf-8", "replace")
            if sub == 0xC0 and ok:
                card.f["hotspotPassword"] = text
            return accepted_reply(cmd), {"command": names.get(sub, "89 %02X" % sub), "text": text,
                                         "verdict": "ok" if ok else "bad record " + hexs(record)}
        if cmd in (0x80, 0x77):
            text = frame[8:8 + frame[7]].decode("utf-8", "replace")
            return accepted_reply(cmd), {"command": "wifi name" if cmd == 0x80 else "wifi password",
                                         "text": text, "verdict": "ok"}
        if cmd == 0x83:
            return bytes([card.f["model"] & 0xFF] + list(card.f["version"][:2])), {"command": "read version", "verdict": "ok"}
        if cmd == 0x1B:
            return bytes.fromhex(card.f["initAnswer"]), {"command": "initialisation", "type": frame[7],
                                                         "verdict": "ok" if len(frame) == 9 else "bad length"}
        reply, dec = self.controller_command(card, frame)
        if cmd == 0x98:
            return bytes.fromhex(card.f["initAnswer"]), dict(dec, name="init card")
        if cmd == 0x87 and reply == b"\x88":
            return reply, dec  # fine-adjustment steps: a bare acknowledgement
        if cmd in (0x78, 0x70) and reply == b"\xE1" and int(card.f.get("pullSize", 0)) > 0:
            total = card.expected_data + (4 if cmd == 0x70 else 0)
            card.pull = {"total": total, "got": bytearray()}
            return self.pull_request(card), dict(dec, mode="pull")
        if len(reply) == 1 and reply != b"\x88":
            return reply, dec
        if reply == b"\x88":
            return accepted_reply(cmd), dec
        return reply, dec

    # --- client mode -------------------------------------------------------------------
    def client_loop(self, card):
        """Client mode: log in to the program's server (login 81 03 with the heartbeat byte at
        38, then the version frame 81 06), send heartbeats 81 01, and answer the server's
        frames as on the local network."""
        host, port = card.f["server"].rsplit(":", 1)
        while not card.stop:
            try:
                conn = socket.create_connection((host, int(port)), timeout=5,
                                                source_address=(card.f["address"], 0))
            except OSError:
                time.sleep(0.5)
                continue
            peer = "%s:%s" % (host, port)
            login = bytearray(card.identity_payload(0x03))
            login[38] = int(card.f["heartbeatByte"]) & 0xFF
            write_lock = threading.Lock()
            alive = threading.Event()
            alive.set()

            def write(payload, what):
                frame = rpac.encode(payload, 0, 4, b"", b"")
                with write_lock:
                    conn.sendall(frame)
                card.note("client", "out", peer, frame, reply=what)

            def heartbeats():
                while alive.is_set():
                    time.sleep(max(0.05, float(card.f["heartbeatSeconds"])))
                    if not alive.is_set():
                        return
                    try:
                        write(PREAMBLE + b"\x81\x01" + card.number_field() + b"\x04", "heartbeat")
                    except OSError:
                        return

            try:
                write(bytes(login), "login")
                write(card.version_payload(), "version")
            except OSError:
                continue
            threading.Thread(target=heartbeats, daemon=True).start()
            self.serve(conn, (host, int(port)), card, lambda c, pr, cd: self.lan_conn(c, pr, cd, "client"))
            alive.clear()
            time.sleep(0.5)

    # --- control channel ---------------------------------------------------------------
    def control(self):
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            try:
                req = json.loads(line)
                op = req.get("op")
                card = self.cards[req.get("card", 0)]
                if op == "log":
                    self.emit({"log": self.log.take()})
                elif op == "clear":
                    self.log.clear()
                    self.emit({"ok": True})
                elif op == "set":
                    card.update(req.get("values", {}))
                    self.emit({"ok": True})
                elif op == "fault":
                    card.add_fault(req)
                    self.emit({"ok": True})
                elif op == "memory":
                    self.emit({"memory": hexs(card.memory)})
                elif op == "status":
                    to = tuple(req["to"]) if "to" in req else None
                    self.emit({"ok": self.send_status(card, to)})
                elif op == "quit":
                    self.emit({"ok": True})
                    return
                else:
                    self.emit({"error": "unknown op"})
            except (ValueError, KeyError, IndexError, TypeError) as e:
                self.emit({"error": str(e)})


def configure_link(link, cards, wait):
    """Brings up loopback and the moved veth end with the cards' addresses."""
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    if not link:
        return
    deadline = time.monotonic() + wait
    while link not in [name for _, name in socket.if_nameindex()]:
        if time.monotonic() > deadline:
            sys.exit("fakecard: link %s never arrived" % link)
        time.sleep(0.02)
    for c in cards:
        prefix = sum(bin(int(x)).count("1") for x in c.f["netmask"].split("."))
        subprocess.run(["ip", "addr", "add", "%s/%d" % (c.f["address"], prefix), "dev", link], check=True)
    subprocess.run(["ip", "link", "set", link, "up"], check=True)
    subprocess.run(["ip", "route", "add", "default", "dev", link], check=False)


def prefault(mib):
    """Touches mib MiB of the heap once and hands it back. On a machine where a page's first
    touch is dear (a virtual machine: tens of microseconds a page), a transfer's buffers
    would cost more or less depending on whether they land on pages touched before; with
    the allocator told to keep its memory (one arena, no trimming, no separate mappings
    below 32 MiB: GLIBC_TUNABLES), every later buffer lands on touched pages."""
    blocks = []
    for _ in range(0, int(mib), 16):
        b = bytearray(16 << 20)
        b[::4096] = bytes(len(range(0, len(b), 4096)))
        blocks.append(b)
    del blocks


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scenario", default="{}")
    ap.add_argument("--link", default="")
    ap.add_argument("--wait-link", type=float, default=10.0)
    args = ap.parse_args()
    text = args.scenario
    if not text.lstrip().startswith("{"):
        with open(text, encoding="utf-8") as f:
            text = f.read()
    scenario = json.loads(text)
    prefault(scenario.get("prefaultMiB", 0))
    fake = FakeCards(scenario)
    verify_confinement()  # before touching any link: only inside a namespace of test links
    configure_link(args.link, fake.cards, args.wait_link)
    verify_confinement()
    fake.start()
    fake.emit({"ready": True, "pid": os.getpid(),
               "cards": [{"number": c.f["number"], "address": c.f["address"]} for c in fake.cards]})
    fake.control()


if __name__ == "__main__":
    main()
