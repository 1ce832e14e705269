#!/usr/bin/env python3
"""Writes the 14 Qt translation sources (.ts) from the translation catalogue.

The catalogue is i18n/catalogue/<Context>.json, one file per translation context:

    {
      "key": {"en_US": "...", "Arabic": "...", ..., "zh_hant": "..."},
      ...
    }

Every output file holds every context. A language missing from an entry is left out of
that language's file (the translation test names it); an unknown language name or a
malformed file stops the run, since it is always a typing slip.

Usage: gen_translations.py [--catalogue DIR] [--out DIR] [--check] [--format]
  --check   only validate the catalogue (completeness and placeholders) and report.
  --format  rewrite the catalogue files in the one layout (two-space indent, one
            language a line, "en_US" first, then the others in language-index order).
Standard library only.
"""

import argparse
import json
import os
import re
import sys
from xml.sax.saxutils import escape

# Language-index order; the .qm of index i is ":/" + LANGUAGES[i][0] + ".qm".
LANGUAGES = [
    ("Arabic", "ar"),
    ("German", "de"),
    ("en_US", "en_US"),
    ("French", "fr"),
    ("Japanese", "ja"),
    ("Korean", "ko"),
    ("Portuguese", "pt"),
    ("Russian", "ru"),
    ("Spanish", "es"),
    ("Tibetan", "bo"),
    ("Uyghur", "ug"),
    ("Vietnamese", "vi"),
    ("zh_hans", "zh_CN"),
    ("zh_hant", "zh_TW"),
]
LANGUAGE_NAMES = [n for n, _ in LANGUAGES]

# Texts the program or QML fills in after translation; a translation must keep them all.
PLACEHOLDER = re.compile(r"%\d+|_data_|\[Num\]|\[Area\]")

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CATALOGUE = os.path.join(HERE, os.pardir, "i18n", "catalogue")


class CatalogueError(Exception):
    pass


def load_catalogue(folder):
    """Returns [(context, [(key, {language: text})])] in file-name and file order."""
    contexts = []
    names = sorted(f for f in os.listdir(folder) if f.endswith(".json"))
    if not names:
        raise CatalogueError("no catalogue files in %s" % folder)
    for name in names:
        path = os.path.join(folder, name)
        context = name[: -len(".json")]
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f, object_pairs_hook=_no_duplicates)
        except (ValueError, CatalogueError) as e:
            raise CatalogueError("%s: %s" % (path, e))
        if not isinstance(data, dict):
            raise CatalogueError("%s: the top level must be an object" % path)
        entries = []
        for key, texts in data.items():
            if not key:
                raise CatalogueError("%s: empty key" % path)
            if not isinstance(texts, dict):
                raise CatalogueError("%s: %r must map languages to texts" % (path, key))
            for lang, text in texts.items():
                if lang not in LANGUAGE_NAMES:
                    raise CatalogueError("%s: %r has unknown language %r" % (path, key, lang))
                if not isinstance(text, str):
                    raise CatalogueError("%s: %r/%s is not a text" % (path, key, lang))
            entries.append((key, texts))
        contexts.append((context, entries))
    return contexts


def _no_duplicates(pairs):
    seen = {}
    for k, v in pairs:
        if k in seen:
            raise CatalogueError("duplicate key %r" % k)
        seen[k] = v
    return seen


def problems(contexts):
    """Missing or empty texts and placeholders lost in translation."""
    out = []
    for context, entries in contexts:
        for key, texts in entries:
            english = texts.get("en_US", "")
            wanted = sorted(PLACEHOLDER.findall(english))
            for lang in LANGUAGE_NAMES:
                text = texts.get(lang, "")
                if not text.strip():
                    out.append("%s/%s: no %s text" % (context, key, lang))
                elif sorted(PLACEHOLDER.findall(text)) != wanted:
                    out.append("%s/%s: %s text changes the placeholders %s"
                               % (context, key, lang, wanted))
    return out


def ts_document(contexts, lang, code):
    lines = [
        '<?xml version="1.0" encoding="utf-8"?>',
        "<!DOCTYPE TS>",
        '<TS version="2.1" language="%s" sourcelanguage="en_US">' % code,
    ]
    for context, entries in contexts:
        lines.append("<context>")
        lines.append("    <name>%s</name>" % escape(context))
        for key, texts in entries:
            if lang not in texts:
                continue
            lines.append("    <message>")
            lines.append("        <source>%s</source>" % escape(key))
            lines.append("        <translation>%s</translation>" % escape(texts[lang]))
            lines.append("    </message>")
        lines.append("</context>")
    lines.append("</TS>")
    return "\n".join(lines) + "\n"


def write_formatted(folder, contexts):
    order = ["en_US"] + [n for n in LANGUAGE_NAMES if n != "en_US"]
    for context, entries in contexts:
        data = {}
        for key, texts in entries:
            data[key] = {lang: texts[lang] for lang in order if lang in texts}
        path = os.path.join(folder, context + ".json")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            json.dump(data, f, ensure_ascii=False, indent=2)
            f.write("\n")


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--catalogue", default=DEFAULT_CATALOGUE)
    ap.add_argument("--out", default=".")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--format", action="store_true")
    args = ap.parse_args(argv)
    try:
        contexts = load_catalogue(args.catalogue)
    except (OSError, CatalogueError) as e:
        print("gen_translations: %s" % e, file=sys.stderr)
        return 1
    if args.format:
        write_formatted(args.catalogue, contexts)
        return 0
    if args.check:
        found = problems(contexts)
        for p in found:
            print(p)
        total = sum(len(e) for _, e in contexts)
        print("%d contexts, %d keys, %d problems" % (len(contexts), total, len(found)))
        return 1 if found else 0
    os.makedirs(args.out, exist_ok=True)
    for lang, code in LANGUAGES:
        path = os.path.join(args.out, lang + ".ts")
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(ts_document(contexts, lang, code))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
