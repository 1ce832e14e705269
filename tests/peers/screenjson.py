#!/usr/bin/env python3
"""An independent peer for the screen document and its checksum, standard library only.

    screenjson.py sum FILE        the checksum of FILE's bytes: "<unsigned> <signed>"
    screenjson.py format FILE     FILE's document (without "Checksums") in the indented form
    screenjson.py embed FILE      FILE's document with "Checksums" added, in the indented form

Indented form: four spaces per nesting level, one member or element per line, each
member as the quoted key, ": " and the value, members in ascending key order, a comma at
the end of every line but the last of a container, strings as UTF-8 with JSON escapes
(quote, backslash, \\b \\f \\n \\r \\t, other control characters as \\u00xx), integers in
decimal, true, false and null, and a line feed after the closing brace of the document.
An empty array or object still opens and closes on lines of their own.

Checksum: the sum of all bytes of the indented text of the document without
"Checksums", as unsigned 8-bit values, modulo 2^32; stored as a signed 32-bit integer.
"""
import json
import sys

SHORT = {'"': '\\"', "\\": "\\\\", "\b": "\\b", "\f": "\\f", "\n": "\\n", "\r": "\\r",
         "\t": "\\t"}


def quote(text):
    out = []
    for ch in text:
        if ch in SHORT:
            out.append(SHORT[ch])
        elif ord(ch) < 0x20:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def value(v, level):
    if v is True:
        return "true"
    if v is False:
        return "false"
    if v is None:
        return "null"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        if v == int(v):
            return str(int(v))
        return repr(v)
    if isinstance(v, str):
        return quote(v)
    pad = "    " * (level + 1)
    if isinstance(v, list):
        lines = [pad + value(x, level + 1) for x in v]
        body = ",\n".join(lines) + ("\n" if lines else "")
        return "[\n" + body + "    " * level + "]"
    lines = [pad + quote(k) + ": " + value(v[k], level + 1) for k in sorted(v)]
    body = ",\n".join(lines) + ("\n" if lines else "")
    return "{\n" + body + "    " * level + "}"


def indented(document):
    return (value(document, 0) + "\n").encode("utf-8")


def checksum(data):
    total = sum(data) & 0xFFFFFFFF
    signed = total - (1 << 32) if total >= (1 << 31) else total
    return total, signed


def main():
    command, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        raw = f.read()
    if command == "sum":
        print("%d %d" % checksum(raw))
        return
    document = json.loads(raw.decode("utf-8"))
    document.pop("Checksums", None)
    if command == "format":
        sys.stdout.buffer.write(indented(document))
    elif command == "embed":
        document["Checksums"] = checksum(indented(document))[1]
        sys.stdout.buffer.write(indented(document))
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
