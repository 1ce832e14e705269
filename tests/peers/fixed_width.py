#!/usr/bin/python3
"""Peer of the fixed-width number text of sensor readings, with exact decimal arithmetic.

    fixed_width.py   prints "value|width|decimals|sign|pad|text" for every value from
                     -100.00 to 100.00 in steps of 0.01 and every number of decimals 0..3,
                     the width (1..4), sign and padding varying from case to case

n = trunc((value + 25) * 10^decimals) on the exact decimal value; its digits without the
sign, the last width + decimals of them (or padded on the left with "0", or " " when
padding with spaces), a "." before the last decimals digits, then "-" for n < 0 or "+"
otherwise in front when the sign is shown. A text that is not a number counts as 0.
"""
import sys
from decimal import Decimal, InvalidOperation


def fixed_width(width, decimals, value, sign, spaces):
    try:
        v = Decimal(value.strip())
    except InvalidOperation:
        v = Decimal(0)
    n = int((v + 25) * (Decimal(10) ** decimals))
    text = str(abs(n))
    total = width + decimals
    if len(text) > total:
        text = text[len(text) - total:]
    else:
        text = text.rjust(total, " " if spaces else "0")
    if decimals > 0:
        text = text[:len(text) - decimals] + "." + text[len(text) - decimals:]
    if sign:
        text = ("-" if n < 0 else "+") + text
    return text


def main():
    out = []
    for i in range(-10000, 10001):
        value = "%s" % (Decimal(i) / 100).quantize(Decimal("0.01"))
        for decimals in range(4):
            width = 1 + (i + decimals) % 4
            sign = (i // 4) % 2
            spaces = (i // 8) % 2
            out.append("%s|%d|%d|%d|%d|%s" % (value, width, decimals, sign, spaces,
                                              fixed_width(width, decimals, value, sign, spaces)))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
