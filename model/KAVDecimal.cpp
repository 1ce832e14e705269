/*
 * Parses the text digit by digit into an unsigned magnitude bounded by the signed limit for its
 * sign. Integer and taken fraction digits are pushed alike, and the missing fraction places are
 * pushed as zeros afterwards. The sign is applied last, so the most negative value can be reached.
 */
#include "model/KAVDecimal.h"

#include <limits>

namespace KAVDecimal {

std::optional<qint64> scaled(const QString &text, int decimals)
{
    if (decimals < 0)
        return std::nullopt;
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
        negative = t.at(i) == QLatin1Char('-');
        ++i;
    }
    // The magnitude may reach 2^63 for the most negative value.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    bool fits = true;
    const auto push = [&](int digit) {
        // magnitude*10+digit fits exactly when magnitude <= (limit-digit)/10, tested without
        // overflowing. For example, with limit 9223372036854775807 and magnitude
        // 922337203685477580, digit 7 passes but 8 fails; with the negative limit, 8 passes.
        if (magnitude > (limit - quint64(digit)) / 10)
            fits = false;
        else
            magnitude = magnitude * 10 + quint64(digit);
    };
    int digits = 0;
    int fractionTaken = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('.')) {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        ++digits;
        // Example with two decimals: "4.35" pushes 4, 3, 5 to give 435. "4.356" also gives 435,
        // since the 6 is checked but dropped. "1.5" pushes 15, and the loop after parsing adds one
        // zero to give 150.
        if (!point) {
            push(c.unicode() - '0');
        } else if (fractionTaken < decimals) {
            push(c.unicode() - '0');
            ++fractionTaken;
        } // further fraction digits are truncated away, but must still be digits
    }
    if (digits == 0 || !fits)
        return std::nullopt;
    // The rest of the scale: a zero stays zero, anything else overflows within 19 steps.
    for (; fractionTaken < decimals && magnitude != 0 && fits; ++fractionTaken)
        push(0);
    if (!fits)
        return std::nullopt;
    if (!negative)
        return qint64(magnitude);
    // 2^63 has no positive qint64 form to negate, so the minimum is returned directly.
    if (magnitude == quint64(std::numeric_limits<qint64>::max()) + 1)
        return std::numeric_limits<qint64>::min();
    return -qint64(magnitude);
}

} // namespace KAVDecimal
