#!/usr/bin/env python3
"""An independent "rpac" frame peer, standard library only.

    rpac.py encode TYPE FLAG NAME1HEX NAME2HEX [NAME3HEX]   data on stdin, frame on stdout
    rpac.py decode                                         frame on stdin, JSON on stdout
    rpac.py stream                                         a byte stream on stdin, one JSON
                                                           line per frame a reader takes out

Frame: "rpac", version 01, kind 81, type, three length-prefixed names (the third
length 00 when absent), data length (u32 BE), data sum (u16 BE, low 16 bits of the
sum of data bytes), header sum (low 8 bits of the bytes from the version through the
data sum), flag, data.
"""
import json
import struct
import sys
import zlib


def data_sum(data):
    """The exact sum of the bytes. A transfer frame holds megabytes, and a byte-by-byte
    sum in Python takes tens of milliseconds: Adler-32's low half over at most 256 bytes is
    one plus their sum (it stays under its modulus 65521), and zlib computes it in C."""
    if len(data) < 1024:
        return sum(data)
    view = memoryview(data)
    blocks = range(0, len(view), 256)
    return sum([zlib.adler32(view[k:k + 256]) & 0xFFFF for k in blocks]) - len(blocks)


def encode(data, ftype, flag, name1, name2, name3=None):
    body = bytes([0x01, 0x81, ftype])
    for name in (name1, name2):
        body += bytes([len(name)]) + name
    body += bytes([len(name3)]) + name3 if name3 is not None else b"\x00"
    body += struct.pack(">I", len(data))
    body += struct.pack(">H", data_sum(data) & 0xFFFF)
    header_sum = sum(body) & 0xFF
    return b"rpac" + body + bytes([header_sum, flag]) + data


def parse(frame):
    """As decode, with the names, data and rest as bytes."""
    out = {"ok": False}
    if len(frame) < 8 or frame[:4] != b"rpac" or frame[4] != 0x01:
        out["error"] = "magic or version"
        return out
    pos = 7
    names = []
    for _ in range(3):
        if pos >= len(frame):
            out["error"] = "short header"
            return out
        n = frame[pos]
        names.append(frame[pos + 1:pos + 1 + n])
        pos += 1 + n
    if pos + 8 > len(frame):
        out["error"] = "short header"
        return out
    (length,) = struct.unpack(">I", frame[pos:pos + 4])
    (dsum,) = struct.unpack(">H", frame[pos + 4:pos + 6])
    hsum = frame[pos + 6]
    flag = frame[pos + 7]
    start = pos + 8
    if sum(frame[4:pos + 6]) & 0xFF != hsum:
        out["error"] = "header sum"
        return out
    if len(frame) < start + length:
        out["error"] = "incomplete"
        return out
    data = frame[start:start + length]
    if data_sum(data) & 0xFFFF != dsum:
        out["error"] = "data sum"
        return out
    out.update(ok=True, kind=frame[5], type=frame[6], flag=flag, names=names, data=data,
               rest=frame[start + length:], headerLength=start)
    return out


MAX_DATA = 16 * 1024 * 1024


def stream(data):
    """The frames a receiver cuts out of a byte stream, in order, as parse() gives them,
    and "abort" where it gives the connection up.

    A frame starts at "rpac" and version 01 once its whole header is there and its header
    sum holds; bytes before a start are skipped. A header declaring more than 16 MiB of data
    is no frame of this protocol: the receiver stops. Once a start's data are all there, a
    data sum that holds makes it a frame and the search goes on after it; one that does not
    makes it a false start, and the search goes on from the byte after its "r". Written
    for plainness, not speed: after each false start it reads the bytes again."""
    out = []
    pos = 0
    while True:
        at = data.find(b"rpac", pos)
        if at < 0 or at + 5 > len(data):
            return out
        if data[at + 4] != 0x01:
            pos = at + 1
            continue
        p = at + 7
        for _ in range(3):
            if p >= len(data):
                return out
            p += 1 + data[p]
        if p + 8 > len(data):
            return out
        if sum(data[at + 4:p + 6]) & 0xFF != data[p + 6]:
            pos = at + 1
            continue
        (length,) = struct.unpack(">I", data[p:p + 4])
        if length > MAX_DATA:
            out.append("abort")
            return out
        end = p + 8 + length
        if end > len(data):
            return out
        parsed = parse(data[at:end])
        if parsed["ok"]:
            out.append(parsed)
            pos = end
        else:
            pos = at + 1


def decode(frame):
    """The frame's fields, checked, with the names, data and rest in hexadecimal."""
    out = parse(frame)
    if out["ok"]:
        out.update(names=[n.hex() for n in out["names"]], data=out["data"].hex(), rest=out["rest"].hex())
    return out


def main():
    if sys.argv[1] == "encode":
        ftype, flag = int(sys.argv[2]), int(sys.argv[3])
        names = [bytes.fromhex(a) for a in sys.argv[4:7]]
        name3 = names[2] if len(names) > 2 else None
        sys.stdout.buffer.write(encode(sys.stdin.buffer.read(), ftype, flag, names[0], names[1], name3))
    elif sys.argv[1] == "decode":
        print(json.dumps(decode(sys.stdin.buffer.read())))
    elif sys.argv[1] == "stream":
        for frame in stream(sys.stdin.buffer.read()):
            if frame == "abort":
                print(json.dumps({"abort": True}))
            else:
                print(json.dumps({"type": frame["type"], "names": [n.hex() for n in frame["names"][:2]],
                                  "data": frame["data"].hex()}))
    else:
        sys.exit("unknown command")


if __name__ == "__main__":
    main()
