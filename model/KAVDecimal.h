#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Exact arithmetic on decimal texts as the operator types them: every value that is
// scaled by a power of ten goes through here, so "4.35" with two decimals is 435 and
// not the 434 a binary floating-point product would give.
namespace KAVDecimal {

// The text times 10^decimals, truncated toward zero (digits past the scale are dropped).
// Accepted: optional spaces around, an optional "+" or "-", ASCII digits with at most one
// "." ("1.", ".5" and "-0.5" are numbers; ".", "" and "+" are not). Exponents, group
// separators, other digits, "inf" and "nan" are refused. Empty (nullopt) when the text is
// not such a number, decimals is negative, or the result does not fit 64 signed bits.
std::optional<qint64> scaled(const QString &text, int decimals);

} // namespace KAVDecimal
