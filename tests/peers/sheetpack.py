#!/usr/bin/env python3
"""An independent peer for the packed table field of sheet items, standard library only.

    sheetpack.py pack      table text on stdin, packed field on stdout
    sheetpack.py unpack    packed field on stdin, table text on stdout

Packed field: standard Base64 ("=" padded) of a 4-byte big-endian length of the
uncompressed bytes followed by their zlib stream at level 9.
"""
import base64
import struct
import sys
import zlib


def pack(data):
    return base64.b64encode(struct.pack(">I", len(data)) + zlib.compress(data, 9))


def unpack(text):
    raw = base64.b64decode(text.strip(), validate=True)
    if len(raw) < 4:
        raise ValueError("short field")
    (length,) = struct.unpack(">I", raw[:4])
    data = zlib.decompress(raw[4:]) if len(raw) > 4 else b""
    if len(data) != length:
        raise ValueError("length prefix %d, data %d" % (length, len(data)))
    return data


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    stdin = sys.stdin.buffer.read()
    if mode == "pack":
        sys.stdout.buffer.write(pack(stdin))
    elif mode == "unpack":
        sys.stdout.buffer.write(unpack(stdin))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
