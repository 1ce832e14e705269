#!/usr/bin/env python3
"""The controller's screen parameter record, written independently from its description.

    screenrecord.py XCZ   parameter text (decimal, ","-joined, rotated size already in it) on stdin

Every entry is one byte (low 8 bits), except that entry 14 is 3 while the textured
background is in use (XCZ = 1); a check byte follows: the low 8 bits of the sum of all
bytes from entry 2 on. Prints the record as hexadecimal.
"""
import sys


def record(values, xcz):
    out = bytearray(v & 0xFF for v in values)
    if xcz and len(out) > 14:
        out[14] = 3
    out.append(sum(out[2:]) & 0xFF)
    return out


def main():
    xcz = sys.argv[1] == "1"
    values = [int(v) for v in sys.stdin.read().strip().split(",")]
    print(record(values, xcz).hex())


if __name__ == "__main__":
    main()
