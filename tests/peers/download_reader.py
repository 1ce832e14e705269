#!/usr/bin/env python3
"""A plain reader of the download protocol, the bound of bench_download: authenticates,
asks for one file, reads it whole into memory, saves it to OUT as a program must (a
temporary file beside it, flushed to the disk, then renamed over OUT) and prints
{"ms": received, "saved_ms": received and written, "bytes": …}.

    download_reader.py PORT KEY PATH OUT
"""
import base64
import hashlib
import json
import os
import socket
import struct
import sys
import time


def main():
    port, key, path = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    stamp_time = time.strftime("%Y%m%d%H%M%S")
    stamp = base64.urlsafe_b64encode(stamp_time.encode())
    digest = hashlib.md5((key + stamp_time).encode()).hexdigest().encode()
    start = time.perf_counter()
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"\x00" + bytes([len(stamp)]) + stamp + digest)
    assert s.recv(2) == b"OK"
    s.sendall(b"\x01" + path.encode())
    header = b""
    while len(header) < 4:
        header += s.recv(4 - len(header))
    (total,) = struct.unpack(">I", header)
    buf = bytearray(total)
    view = memoryview(buf)
    got = 0
    while got < total:
        n = s.recv_into(view[got:], total - got)
        if n == 0:
            raise SystemExit("closed early")
        got += n
    ms = (time.perf_counter() - start) * 1000
    temporary = sys.argv[4] + ".part"
    with open(temporary, "wb") as out:
        out.write(buf)
        out.flush()
        os.fsync(out.fileno())
    os.replace(temporary, sys.argv[4])
    saved = (time.perf_counter() - start) * 1000
    s.close()
    print(json.dumps({"ms": ms, "saved_ms": saved, "bytes": got}))


if __name__ == "__main__":
    main()
