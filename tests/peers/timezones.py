#!/usr/bin/env python3
"""Orders the two time-zone lists and builds their offset table, standard library only.

Input (stdin): JSON {"zh": text, "en": text}, each text the entries joined by ";".
Output (stdout): JSON {"zh": [...], "en": [...], "offsets": [[hours, minutes], ...]}.

Rule: sort each list by its text (code point order). k is the position of the first
entry of the Chinese list that starts with "(UTC-". In each list the entries from k to
the end are taken out and put back one by one in front of the list, each in front of
the previous one. Then "跟随系统(默认)" goes in front of the Chinese list and "System
default" in front of the English list. Offsets: (0, 0) for position 0, then for each
further Chinese entry the pair read from its first 11 characters "(UTC±hh:mm)":
hours from characters 5-6, negative when character 4 is "-", minutes from 8-9.
"""
import json
import sys


def order(entries, k):
    entries = sorted(entries)
    head, tail = entries[:k], entries[k:]
    for e in tail:
        head.insert(0, e)
    return head


def main():
    doc = json.loads(sys.stdin.read())
    zh = doc["zh"].split(";")
    en = doc["en"].split(";")
    zh_sorted = sorted(zh)
    k = next((i for i, e in enumerate(zh_sorted) if e.startswith("(UTC-")), 0)
    zh = ["跟随系统(默认)"] + order(zh, k)
    en = ["System default"] + order(en, k)
    offsets = [[0, 0]]
    for e in zh[1:]:
        prefix = e[:11]
        if not prefix.startswith("(UTC") or len(prefix) != 11:
            continue
        h = int(prefix[5:7])
        if prefix[4] == "-":
            h = -h
        offsets.append([h, int(prefix[8:10])])
    sys.stdout.write(json.dumps({"zh": zh, "en": en, "offsets": offsets}, ensure_ascii=False))


if __name__ == "__main__":
    main()
