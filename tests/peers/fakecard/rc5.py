#!/usr/bin/env python3
"""RC5-32/12/b, standard library only, written from the published description
(Rivest, "The RC5 Encryption Algorithm", 1994): the key schedule that expands a key
into the 26-word table, and block-by-block enciphering of 8-byte blocks (no chaining).

    rc5.py expand KEYHEX                 26 words, hexadecimal, one line
    rc5.py encrypt|decrypt TABLE DATAHEX  TABLE = 26 hexadecimal words joined by ","
"""
import struct
import sys

W = 32
R = 12
MASK = 0xFFFFFFFF
P32 = 0xB7E15163
Q32 = 0x9E3779B9


def rotl(x, n):
    n &= 31
    return ((x << n) | (x >> (32 - n))) & MASK if n else x


def rotr(x, n):
    n &= 31
    return ((x >> n) | (x << (32 - n))) & MASK if n else x


def expand(key):
    """The published key schedule: S = 2r + 2 words from a key of any length."""
    u = 4
    c = max(1, (len(key) + u - 1) // u)
    L = [0] * c
    for i in range(len(key) - 1, -1, -1):
        L[i // u] = ((L[i // u] << 8) + key[i]) & MASK
    t = 2 * R + 2
    S = [(P32 + i * Q32) & MASK for i in range(t)]
    A = B = i = j = 0
    for _ in range(3 * max(t, c)):
        A = S[i] = rotl((S[i] + A + B) & MASK, 3)
        B = L[j] = rotl((L[j] + A + B) & MASK, (A + B))
        i = (i + 1) % t
        j = (j + 1) % c
    return S


def encrypt_block(S, block):
    A, B = struct.unpack("<II", block)
    A = (A + S[0]) & MASK
    B = (B + S[1]) & MASK
    for i in range(1, R + 1):
        A = (rotl(A ^ B, B) + S[2 * i]) & MASK
        B = (rotl(B ^ A, A) + S[2 * i + 1]) & MASK
    return struct.pack("<II", A, B)


def decrypt_block(S, block):
    A, B = struct.unpack("<II", block)
    for i in range(R, 0, -1):
        B = rotr((B - S[2 * i + 1]) & MASK, A) ^ A
        A = rotr((A - S[2 * i]) & MASK, B) ^ B
    B = (B - S[1]) & MASK
    A = (A - S[0]) & MASK
    return struct.pack("<II", A, B)


def crypt(S, data, decipher=False):
    """Every 8-byte block on its own; data of no or a partial block comes back as it is."""
    if not data or len(data) % 8:
        return bytes(data)
    f = decrypt_block if decipher else encrypt_block
    return b"".join(f(S, data[k:k + 8]) for k in range(0, len(data), 8))


def table_text(S):
    return ",".join("%08X" % w for w in S)


def parse_table(text):
    words = [int(w, 16) for w in text.replace(",", " ").split()]
    if len(words) != 2 * R + 2:
        raise ValueError("a table has 26 words")
    return words


def main():
    cmd = sys.argv[1]
    if cmd == "expand":
        print(table_text(expand(bytes.fromhex(sys.argv[2]))))
    elif cmd in ("encrypt", "decrypt"):
        S = parse_table(sys.argv[2])
        print(crypt(S, bytes.fromhex(sys.argv[3]), cmd == "decrypt").hex().upper())
    else:
        sys.exit("unknown command")


if __name__ == "__main__":
    main()
