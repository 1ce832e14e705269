#!/usr/bin/env python3
"""Reads a QR code picture with zbarimg (Debian package zbar-tools), not with our code.
    qr_read.py PICTURE   prints the decoded text; PICTURE relative to the repository root.
"""
import os
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def main():
    path = os.path.join(ROOT, sys.argv[1])
    out = subprocess.run(["zbarimg", "-q", "--raw", path], check=True, capture_output=True)
    sys.stdout.write(out.stdout.decode("utf-8").strip())


if __name__ == "__main__":
    main()
