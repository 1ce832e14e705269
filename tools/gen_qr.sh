#!/usr/bin/env bash
# Draws resources/picture/ewm.png, the About page's QR code of the download page.
# Needs qrencode (Debian package qrencode).
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$root/resources/picture"
qrencode -l M -s 8 -m 2 -o "$root/resources/picture/ewm.png" "https://sorvane.example/download"
