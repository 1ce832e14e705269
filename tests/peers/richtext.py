#!/usr/bin/env python3
"""Reads a rich-text item's stored form on standard input: URL-safe Base64 ("=" padded) of
UTF-8 HTML. Writes the HTML's visible text, words separated by single spaces.
Standard library only."""
import base64
import html.parser
import sys


class _Text(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.parts = []
        self._skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("style", "head", "title"):
            self._skip += 1

    def handle_endtag(self, tag):
        if tag in ("style", "head", "title") and self._skip:
            self._skip -= 1

    def handle_data(self, data):
        if not self._skip:
            self.parts.append(data)


def main():
    stored = sys.stdin.read().strip()
    if "+" in stored or "/" in stored:
        print("not the URL-safe alphabet", file=sys.stderr)
        return 2
    raw = base64.urlsafe_b64decode(stored.encode("ascii"))
    parser = _Text()
    parser.feed(raw.decode("utf-8"))
    sys.stdout.write(" ".join(" ".join(parser.parts).split()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
