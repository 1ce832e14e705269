#!/usr/bin/env python3
"""The 12-character account value derived from a text: the MD5 digest as 32 lower-case
hexadecimal characters; for each pair of characters from the first 24, the two ASCII
codes read as one big-endian 16-bit number, modulo the alphabet's length, pick a letter.

    openid.py ALPHABET TEXT [TEXT ...]     one line per text
"""
import hashlib
import sys


def derive(alphabet, text):
    if not text:
        return ""
    h = hashlib.md5(text.encode("utf-8")).hexdigest().encode("ascii")
    return "".join(alphabet[((h[i] << 8) | h[i + 1]) % len(alphabet)] for i in range(0, 24, 2))


if __name__ == "__main__":
    for t in sys.argv[2:]:
        print(derive(sys.argv[1], t))
