#!/usr/bin/env python3
"""Prints "yes" when the file named by the argument (a path or a file URL) exists, else "no"."""
import os
import sys
import urllib.parse

name = sys.argv[1]
if name.startswith("file://"):
    name = urllib.parse.unquote(urllib.parse.urlparse(name).path)
sys.stdout.write("yes" if os.path.isfile(name) else "no")
