#!/usr/bin/env python3
"""A fake cloud server for the tests, standard library only, written from the cloud
link's request table, the cloud reply layouts and the rpac envelope.

    fakecloud.py --scenario FILE_OR_JSON [--host 127.0.0.1]

It listens on the host (loopback only) at a free port and prints one line
{"ready": true, "port": N, "pid": P}. One program connects; every frame it sends is
reassembled from the stream and checked (magic, version, kind, header sum, data sum,
4-byte names, flag 4), decoded and answered from the scenario. Frames relayed to a
device (rpac type 1) are handed to that device, a fake card of tests/peers/fakecard,
and its answer is relayed back with the device number as sender.

Scenario:
  {"accounts": [{"code": "u1", "password": "pw", "id": 4660, "disabled": false}],
   "readyDelay": seconds before the ready line (default 0),
   "dataLog": "hex" (default: an upload's data kept whole) or "digest" (its size and CRC-32),
   "prefaultMiB": heap touched once at the start (see fakecard.prefault),
   "devices": [{"number": 101, "text1": "..", "text2": "101", "text3": "1-16-64-32",
                "cardCode": 37, "version": [18, 5], "online": 1, "renewal": false,
                "program": "<screen JSON text or empty>", "keepsUploads": false,
                "card": {fake card fields}}]}
  A device with "keepsUploads" and no "program" answers GetProgramFile with the JSON part
  of the last program uploaded to it.

Control: JSON lines on stdin, one JSON answer line each on stdout:
  {"op": "log"}                         every frame both ways, decoded
  {"op": "clear"}
  {"op": "script", "request": "Login", "answer": {...}}   the next answer to that request
       Login {"result": r}; AddController {"result": r}; GetDevice {"records": n,
       "truncate": k}; ModifyPwd {"result": r}; GetProgramFile {"lengthDelta": d};
       UploadData {"result": r, "busy": [n..]}; TestOLStatus {"count": c, "numbers": [..]};
       Renewal {"numbers": [..]}; Register {"result": r}; any {"hex": payload}
  {"op": "device", "number": n, "answers": ["hex", ...]}  the device's next answers
  {"op": "fault", "kind": "split"|"two"|"truncate"|"huge"|"drop"|"stall"}  for the next answer
  {"op": "fault", "kind": "silent"}     no answer at all from now on (frames are still read and
                                        logged, the link stays open); "speak" ends the silence
  {"op": "unanswered"}                  {"port": N}: a second port on the host whose queue of
                                        connections is full, so a connection to it is never
                                        answered (as a server that is down or cut off)
  {"op": "push", "from": n, "hex": payload}   sends a frame to the program now
  {"op": "quit"}
"""
import argparse
import hashlib
import json
import os
import socket
import struct
import sys
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "fakecard"))
sys.path.insert(0, os.path.dirname(HERE))
import rpac  # noqa: E402
import fakecard  # noqa: E402

NAMES = {0: "Login", 2: "AddController", 4: "DelU_C", 7: "GetDevice", 8: "ModifyPwd",
         14: "GetProgramFile", 15: "UploadData", 18: "Register", 19: "ClientIPName",
         20: "TestOLStatus", 32: "UploadData", 33: "Renewal"}


def md5(text):
    return hashlib.md5(text.encode("utf-8")).hexdigest() if text else ""


def is_digest(b):
    return len(b) == 32 and all(c in b"0123456789abcdef" for c in b)


class Request:
    """A reader over a request payload that notes what does not fit."""

    def __init__(self, data):
        self.data = data
        self.pos = 2
        self.errors = []

    def take(self, n):
        if self.pos + n > len(self.data):
            self.errors.append("short at %d (+%d of %d)" % (self.pos, n, len(self.data)))
            n = max(0, len(self.data) - self.pos)
        out = self.data[self.pos:self.pos + n]
        self.pos += n
        return out

    def num(self, width):
        b = self.take(width)
        return int.from_bytes(b, "big") if len(b) == width else 0

    def end(self):
        if self.pos != len(self.data):
            self.errors.append("%d bytes left over" % (len(self.data) - self.pos))


class FakeCloud:
    def __init__(self, scenario, host):
        self.host = host
        self.accounts = scenario.get("accounts", [])
        self.devices = scenario.get("devices", [])
        self.ready_delay = scenario.get("readyDelay", 0)
        self.data_log = scenario.get("dataLog", "hex")
        cards = [dict(d.get("card", {}), number=str(d["number"])) for d in self.devices]
        self.cards = fakecard.FakeCards({"cards": cards or [{}]})
        self.log = []
        self.scripts = {}
        self.device_answers = {}
        self.faults = []
        self.silent = False
        self.unanswered = None
        self.lock = threading.Lock()
        self.out_lock = threading.Lock()
        self.conn = None
        self.own_id = 0
        self.logged_in = None
        self.uploads = []

    # --- output --------------------------------------------------------------------
    def emit(self, obj):
        with self.out_lock:
            sys.stdout.write(json.dumps(obj) + "\n")
            sys.stdout.flush()

    def note(self, **entry):
        with self.lock:
            entry["t"] = round(time.time(), 3)
            self.log.append(entry)

    # --- the stream ------------------------------------------------------------------
    def serve(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((self.host, 0))
        listener.listen(4)
        time.sleep(float(self.ready_delay))  # a slow start, for the tests of the waiting side
        self.emit({"ready": True, "port": listener.getsockname()[1], "pid": os.getpid()})
        threading.Thread(target=self.accept_loop, args=(listener,), daemon=True).start()
        self.control()

    def accept_loop(self, listener):
        while True:
            conn, _ = listener.accept()
            self.conn = conn
            threading.Thread(target=self.read_loop, args=(conn,), daemon=True).start()

    def read_loop(self, conn):
        # an upload is megabytes: the buffer grows in place, not by a new copy per piece
        buf = bytearray()
        while True:
            try:
                chunk = conn.recv(65536)
            except OSError:
                break
            if not chunk:
                break
            buf += chunk
            while True:
                frame, buf, error = self.cut(buf)
                if error:
                    self.note(dir="in", error=error, hex=buf[:64].hex())
                    buf = bytearray()
                if frame is None:
                    break
                self.handle(conn, frame)
        self.note(dir="in", event="closed")

    @staticmethod
    def cut(buf):
        """One whole frame from the front of buf (a bytearray, the frame taken out of it):
        (frame, rest, error)."""
        if len(buf) < 7:
            return None, buf, None
        if buf[:4] != b"rpac":
            return None, bytearray(), "no rpac magic"
        pos = 7
        for _ in range(3):
            if pos >= len(buf):
                return None, buf, None
            pos += 1 + buf[pos]
        if pos + 8 > len(buf):
            return None, buf, None
        (length,) = struct.unpack(">I", buf[pos:pos + 4])
        total = pos + 8 + length
        if len(buf) < total:
            return None, buf, None
        frame = bytes(buf[:total])
        del buf[:total]
        return frame, buf, None

    # --- frames ----------------------------------------------------------------------
    def handle(self, conn, frame):
        d = rpac.parse(frame)
        entry = {"dir": "in", "hex": frame.hex() if len(frame) <= 512 else frame[:512].hex() + "..."}
        problems = []
        if not d["ok"]:
            problems.append(d.get("error"))
            self.note(problems=problems, **entry)
            return
        names = d["names"]
        if len(names[0]) != 4 or len(names[1]) != 4 or names[2]:
            problems.append("names are not two 4-byte ids")
        if d["flag"] != 4:
            problems.append("flag %d" % d["flag"])
        if d["kind"] != 0x81:
            problems.append("kind %02X" % d["kind"])
        sender = int.from_bytes(names[0], "big") if len(names[0]) == 4 else -1
        receiver = int.from_bytes(names[1], "big") if len(names[1]) == 4 else -1
        data = d["data"]
        shown = data if self.data_log != "digest" or len(data) <= 512 else data[:512]
        entry.update(type=d["type"], sender=sender, receiver=receiver,
                     payload=shown.hex() + ("..." if len(shown) < len(data) else ""))
        if d["type"] == 0 and receiver == 0:
            decoded, answer = self.server_request(data)
        elif d["type"] == 0 and data[:2] == b"\x00\x13":
            decoded, answer = self.client_ip_name(data), None
        elif d["type"] in (0, 1):
            # anything addressed to a device goes to it, whatever the type byte says
            decoded, answer = self.relay(receiver, data)
        else:
            decoded, answer = {"request": "type %d to %d" % (d["type"], receiver)}, None
        problems += decoded.pop("errors", [])
        entry.update(decoded)
        if problems:
            entry["problems"] = problems
        self.note(**entry)
        if answer is not None and not problems:
            src, payload = answer
            self.send(conn, payload, src)

    def send(self, conn, payload, src=0, ftype=None):
        if ftype is None:
            ftype = 0 if src == 0 else 1
        if self.silent:
            self.note(dir="out", sender=src, payload=payload.hex(), fault="silent", decoded=self.describe(src, payload))
            return
        frame = rpac.encode(payload, ftype, 4, struct.pack(">I", src), struct.pack(">I", self.own_id))
        fault = self.faults.pop(0) if self.faults else None
        kind = fault.get("kind") if fault else None
        self.note(dir="out", sender=src, payload=payload.hex(), fault=kind, decoded=self.describe(src, payload))
        try:
            if kind == "split":
                for k in range(0, len(frame), 5):
                    conn.sendall(frame[k:k + 5])
                    time.sleep(0.01)
            elif kind == "two":
                conn.sendall(frame + frame)
            elif kind == "truncate":
                conn.sendall(frame[:-3])
            elif kind == "huge":  # a sound header that declares more than any frame holds
                bad = bytearray(frame[:18] + b"\x7f\xff\xff\xff" + frame[22:])
                bad[24] = sum(bad[4:24]) & 0xFF
                conn.sendall(bytes(bad))
            elif kind == "drop":
                conn.shutdown(socket.SHUT_RDWR)
                conn.close()
            elif kind == "stall":
                pass
            else:
                conn.sendall(frame)
        except OSError as e:
            self.note(dir="out", error=str(e))

    def full_listener(self):
        """A listener that is never accepted from, its queue filled by connections of our
        own: the system answers no further connection to it (the client's SYN goes
        unanswered until the client gives up)."""
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind((self.host, 0))
        listener.listen(0)
        fillers = []
        for _ in range(2):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setblocking(False)
            try:
                s.connect(listener.getsockname())
            except BlockingIOError:
                pass
            fillers.append(s)
        time.sleep(0.2)  # the queue is full once the handshakes are done
        return [listener] + fillers

    @staticmethod
    def describe(src, payload):
        if src == 0 and len(payload) >= 3:
            return {"answer": NAMES.get(payload[1], str(payload[1])), "result": payload[2]}
        return {"device": src, "bytes": len(payload)}

    def scripted(self, name):
        with self.lock:
            q = self.scripts.get(name)
            return q.pop(0) if q else None

    # --- server requests ----------------------------------------------------------------
    def account(self, code):
        return next((a for a in self.accounts if a["code"] == code), None)

    @staticmethod
    def digest_of(a):
        """The digest an account logs in with: a scenario gives the password, a
        registration gives only its digest, as the program sends nothing else."""
        return a["digest"] if a.get("digest") else md5(a.get("password") or "")

    def device(self, number):
        return next((d for d in self.devices if int(d["number"]) == number), None)

    @staticmethod
    def card_code(d):
        """The card type code byte: the model code, 0x00-0xFF (the layouts call it a signed
        byte; 0xCF and -49 are the same byte)."""
        return bytes([int(d.get("cardCode", 0)) & 0xFF])

    def record(self, d, online=None):
        t1, t2, t3 = (d.get(k, "").encode() for k in ("text1", "text2", "text3"))
        ver = d.get("version", [0x12, 0x05])
        return (bytes([len(t1), len(t2), len(t3), d.get("online", 1) if online is None else online])
                + int(d["number"]).to_bytes(3, "big") + self.card_code(d)
                + bytes(ver[:2]) + t1 + t2 + t3)

    def server_request(self, data):
        if len(data) < 2 or data[0] != 0:
            return {"request": "?", "errors": ["not a server request"]}, None
        code = data[1]
        name = NAMES.get(code, "code %d" % code)
        r = Request(data)
        out = {"request": name}
        script = self.scripted(name) or {}
        if "hex" in script:
            handler = getattr(self, "req_" + name, None)
            if handler:
                handler(r, out, {})
            return out, (0, bytes.fromhex(script["hex"]))
        handler = getattr(self, "req_" + name, None)
        if handler is None:
            return out, None
        answer = handler(r, out, script)
        if r.errors:
            out["errors"] = r.errors
        return out, (0, answer) if answer is not None else None

    def req_Login(self, r, out, script):
        l1, l2 = r.num(1), r.num(1)
        code, digest = r.take(l1), r.take(l2)
        r.end()
        out.update(code=code.decode("utf-8", "replace"), digest=digest.decode("latin-1"))
        if not is_digest(digest):
            r.errors.append("digest is not 32 lower-case hexadecimal characters")
        a = self.account(out["code"])
        if "result" in script:
            result = script["result"]
        elif a is None:
            result = 2
        elif a.get("disabled"):
            result = 5
        elif self.digest_of(a) != out["digest"]:
            result = 0
        else:
            result = 1
        if result == 1:
            ident = a["id"] if a else script.get("id", 1)
            self.own_id = ident
            self.logged_in = a
            return b"\x00\x00\x01" + struct.pack(">I", ident)
        return bytes([0, 0, result])

    def req_Register(self, r, out, script):
        lens = [r.num(1) for _ in range(4)]
        code, digest, name, phone = (r.take(n) for n in lens)
        r.end()
        out.update(code=code.decode(), digest=digest.decode("latin-1"), name=name.decode(), phone=phone.decode())
        if not is_digest(digest):
            r.errors.append("digest is not 32 lower-case hexadecimal characters")
        result = script.get("result", 0 if self.account(out["code"]) else 1)
        if result == 1:
            self.accounts.append({"code": out["code"], "digest": out["digest"], "id": 900 + len(self.accounts)})
        return bytes([0, 18, result])

    def req_AddController(self, r, out, script):
        l1, l2 = r.num(1), r.num(1)
        num, name = r.take(l1).decode(), r.take(l2).decode()
        r.end()
        out.update(number=num, name=name)
        d = self.device(int(num)) if num.isdigit() else None
        result = script.get("result", 1 if d else 0)
        if result != 1 or d is None:
            return bytes([0, 2, result if result != 1 else 0])
        t1, t3 = d.get("text1", "").encode(), d.get("text3", "").encode()
        t2 = num.encode()
        ver = d.get("version", [0x12, 0x05])
        return (b"\x00\x02\x01" + bytes([d.get("online", 1)]) + int(num).to_bytes(3, "big")
                + struct.pack(">HBB", len(t1), len(t2), len(t3)) + self.card_code(d)
                + bytes(ver[:2]) + t1 + t2 + t3)

    def req_DelU_C(self, r, out, script):
        out["number"] = r.num(4)
        r.end()
        return bytes([0, 4, script.get("result", 1)])

    def req_GetDevice(self, r, out, script):
        r.end()
        devices = self.devices[:script["records"]] if "records" in script else self.devices
        body = b"".join(self.record(d) for d in devices)
        if script.get("truncate"):
            body = body[:-script["truncate"]]
        out["records"] = len(devices)
        return b"\x00\x07\x01" + body

    def req_ModifyPwd(self, r, out, script):
        l1, l2 = r.num(1), r.num(1)
        old, new = r.take(l1).decode("latin-1"), r.take(l2).decode("latin-1")
        r.end()
        out.update(old=old, new=new)
        for d in (old, new):
            if not is_digest(d.encode("latin-1")):
                r.errors.append("digest is not 32 lower-case hexadecimal characters")
        # the account logged in on this link changes its password when the old one is right
        a = self.logged_in
        if "result" in script:
            result = script["result"]
        else:
            result = 1 if a is not None and self.digest_of(a) == old else 0
        if result == 1 and a is not None:
            a["digest"] = new
        return bytes([0, 8, result])

    def req_GetProgramFile(self, r, out, script):
        number = r.num(4)
        r.end()
        out["number"] = number
        d = self.device(number) or {}
        with self.lock:
            doc = (d.get("program") or d.get("uploaded", "")).encode("utf-8")
        if not doc:
            return bytes([0, 14, 0])
        return b"\x00\x0e\x01" + struct.pack(">I", len(doc) + script.get("lengthDelta", 0)) + doc

    def req_UploadData(self, r, out, script):
        large = r.data[1] == 32
        utype = r.num(1)
        count = r.num(2)
        jlen = r.num(3 if large else 2)
        nlen, dlen, datalen = r.num(2), r.num(1), r.num(4)
        numbers = [r.num(4) for _ in range(count)]
        js, name, desc, payload = r.take(jlen), r.take(nlen), r.take(dlen), r.take(datalen)
        r.end()
        if large != (jlen > 65535):
            r.errors.append("command %d for a JSON part of %d bytes" % (r.data[1], jlen))
        out.update(uploadType=utype, devices=numbers, command=r.data[1], jsonLength=jlen,
                   name=name.decode("utf-8", "replace"), description=desc.decode("utf-8", "replace"),
                   dataLength=len(payload), dataHead=payload[:16].hex(), dataTail=payload[-8:].hex())
        if jlen:
            try:
                out["json"] = json.loads(js.decode("utf-8"))
            except ValueError as e:
                r.errors.append("JSON part: %s" % e)
        with self.lock:
            upload = {"json": js.decode("utf-8", "replace"), "name": out["name"],
                      "description": out["description"], "devices": numbers}
            if self.data_log == "digest":  # megabytes of hexadecimal cost more than the upload
                upload.update(bytes=len(payload), crc32="%08X" % zlib.crc32(payload))
            else:
                upload["data"] = payload.hex()
            self.uploads.append(upload)
            # a device that keeps its uploads hands the last program back when asked for it
            for n in numbers:
                d = self.device(n)
                if d and d.get("keepsUploads") and utype == 0 and jlen:
                    d["uploaded"] = js.decode("utf-8", "replace")
        if script.get("result", 1) != 1:
            busy = script.get("busy", numbers)
            return b"\x00\x0f" + bytes([script["result"]]) + b"".join(int(n).to_bytes(3, "big") for n in busy)
        return b"\x00\x0f\x01"

    def req_TestOLStatus(self, r, out, script):
        count = r.num(2)
        numbers = [r.num(4) for _ in range(count)]
        r.end()
        out.update(count=count, numbers=numbers)
        online = script.get("numbers")
        if online is None:
            online = [n for n in numbers if (self.device(n) or {"online": 0}).get("online", 1)]
        c = script.get("count", len(online))
        return b"\x00\x14" + struct.pack(">H", c) + b"".join(struct.pack(">I", n) for n in online)

    def req_Renewal(self, r, out, script):
        r.end()
        numbers = script.get("numbers")
        if numbers is None:
            numbers = [int(d["number"]) for d in self.devices if d.get("renewal")]
        out["numbers"] = numbers
        return b"\x00\x21\x01" + b"".join(int(n).to_bytes(3, "big") for n in numbers)

    def client_ip_name(self, data):
        r = Request(data)
        number = r.num(4)
        n = r.num(1)
        text = r.take(n).decode("utf-8", "replace")
        r.end()
        return {"request": "ClientIPName", "number": number, "text": text, "errors": r.errors}

    # --- relayed frames -------------------------------------------------------------------
    def relay(self, number, data):
        out = {"request": "relay", "device": number}
        with self.lock:
            q = self.device_answers.get(number)
            scripted = q.pop(0) if q else None
        idx = next((i for i, d in enumerate(self.devices) if int(d["number"]) == number), None)
        if idx is None:
            out["errors"] = ["no such device"]
            return out, None
        card = self.cards.cards[idx]
        if card.expected_data is not None and not data.startswith(fakecard.PREAMBLE):
            answer, dec = self.cards.data_frame(card, data)
        else:
            answer, dec = self.cards.controller_command(card, data)
        out.update({("card_" + k): v for k, v in dec.items()})
        if scripted is not None:
            answer = bytes.fromhex(scripted)
        if answer is None or answer == b"":
            return out, None
        return out, (number, answer)

    # --- control ---------------------------------------------------------------------------
    def control(self):
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            try:
                req = json.loads(line)
            except ValueError:
                self.emit({"ok": False, "error": "not JSON"})
                continue
            op = req.get("op")
            if op == "log":
                with self.lock:
                    self.emit({"ok": True, "log": list(self.log)})
            elif op == "clear":
                with self.lock:
                    self.log.clear()
                    self.uploads.clear()
                self.emit({"ok": True})
            elif op == "uploads":
                with self.lock:
                    self.emit({"ok": True, "uploads": list(self.uploads)})
            elif op == "script":
                with self.lock:
                    self.scripts.setdefault(req["request"], []).append(req.get("answer", {}))
                self.emit({"ok": True})
            elif op == "device":
                with self.lock:
                    self.device_answers.setdefault(int(req["number"]), []).extend(req.get("answers", []))
                self.emit({"ok": True})
            elif op == "fault":
                if req.get("kind") in ("silent", "speak"):
                    self.silent = req["kind"] == "silent"
                else:
                    self.faults.append(req)
                self.emit({"ok": True})
            elif op == "unanswered":
                if self.unanswered is None:
                    self.unanswered = self.full_listener()
                self.emit({"ok": True, "port": self.unanswered[0].getsockname()[1]})
            elif op == "push":
                if self.conn is None:
                    self.emit({"ok": False, "error": "no connection"})
                    continue
                self.send(self.conn, bytes.fromhex(req["hex"]), int(req.get("from", 0)))
                self.emit({"ok": True})
            elif op == "card":
                idx = int(req.get("index", 0))
                self.cards.cards[idx].update(req.get("values", {}))
                self.emit({"ok": True})
            elif op == "quit":
                self.emit({"ok": True})
                return
            else:
                self.emit({"ok": False, "error": "unknown op"})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scenario", default="{}")
    ap.add_argument("--host", default="127.0.0.1")
    a = ap.parse_args()
    if not a.host.startswith("127."):
        sys.exit("the fake cloud listens on loopback only")
    text = a.scenario
    if os.path.exists(text):
        with open(text) as f:
            text = f.read()
    scenario = json.loads(text)
    fakecard.prefault(scenario.get("prefaultMiB", 0))
    FakeCloud(scenario, a.host).serve()


if __name__ == "__main__":
    main()
