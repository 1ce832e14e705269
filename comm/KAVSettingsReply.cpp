/*
 * Turns a controller's settings replies into the texts the dialogs show. text() picks a decoder by
 * read type, and each decoder reads single bytes at fixed offsets through at(), which reads bytes
 * past the end as 0. Several values are stored as 255 minus the shown number. neededLength() gives
 * the length each type's offsets demand. storedScreenText() checks a block's count and sum before
 * parameterText() lays out its fields.
 */
#include "comm/KAVSettingsReply.h"

#include <QStringList>

#include "model/KAVPublicTools.h"

namespace {

int at(const QByteArray &b, int i)
{
    return i >= 0 && i < b.size() ? quint8(b.at(i)) : 0;
}

QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString hhmm(int h, int m)
{
    return two(h) + QLatin1Char(':') + two(m);
}

// Window A lies at 0x2B..0x2E and window B at 0x2F..0x32; a window whose hour byte is 0xFF keeps
// its defaults. The low four bits of byte 0x33, read from bit 3 down, decide the rest: "01" in the
// top pair swaps A's on and off times, and "01" in the low pair does the same for B. Any set bit
// sets flag A, and exactly two set flag B. Example: 0x05 gives "0101", so both windows swap and
// both flags are 1.
QString timedPower(QByteArray b)
{
    QString flagA = QStringLiteral("0"), onA = QStringLiteral("06:00"), offA = QStringLiteral("12:00");
    QString flagB = QStringLiteral("0"), onB = QStringLiteral("14:00"), offB = QStringLiteral("18:00");
    // The swaps use at() on the array itself, so the block is padded to hold every offset up to
    // 0x33.
    if (b.size() < 0x34)
        b.append(QByteArray(0x34 - b.size(), '\0'));
    const int bits = at(b, 0x33);
    if (bits != 0xFF) {
        QString s;
        for (int k = 3; k >= 0; --k)
            s.append((bits >> k) & 1 ? QLatin1Char('1') : QLatin1Char('0'));
        auto swap = [&b](int i, int j) {
            const char t = b.at(i);
            b[i] = b.at(j);
            b[j] = t;
        };
        if (s.left(2) == QLatin1String("01")) {
            swap(0x2B, 0x2D);
            swap(0x2C, 0x2E);
        }
        if (s.right(2) == QLatin1String("01")) {
            swap(0x2F, 0x31);
            swap(0x30, 0x32);
        }
        const int ones = s.count(QLatin1Char('1'));
        if (ones >= 1)
            flagA = QStringLiteral("1");
        if (ones == 2)
            flagB = QStringLiteral("1");
    }
    if (at(b, 0x2B) != 0xFF) {
        onA = hhmm(at(b, 0x2B), at(b, 0x2C));
        offA = hhmm(at(b, 0x2D), at(b, 0x2E));
    }
    if (at(b, 0x2F) != 0xFF) {
        onB = hhmm(at(b, 0x2F), at(b, 0x30));
        offB = hhmm(at(b, 0x31), at(b, 0x32));
    }
    return flagA + QLatin1Char(',') + onA + QLatin1Char(',') + offA + QLatin1Char('|') + flagB
           + QLatin1Char(',') + onB + QLatin1Char(',') + offB;
}

// Four entries of three bytes from 0x11: hour, minute, and 255 minus the level. An entry whose
// hour is 0xFF keeps its default and flags '0'. Example: 08 1E FA at 0x14 give a second time of
// "08:30", level 5 and flag '1'.
QString timedBrightness(const QByteArray &b)
{
    QStringList times{QStringLiteral("06:00"), QStringLiteral("12:00"), QStringLiteral("18:00"),
                      QStringLiteral("21:00")};
    QStringList levels{QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("7")};
    QString flags;
    for (int k = 0; k < 4; ++k) {
        const int o = 0x11 + 3 * k;
        if (at(b, o) == 0xFF) {
            flags.append(QLatin1Char('0'));
        } else {
            flags.append(QLatin1Char('1'));
            times[k] = hhmm(at(b, o), at(b, o + 1));
            levels[k] = QString::number(255 - at(b, o + 2));
        }
    }
    return (flags + QStringLiteral("0000")).left(4) + QLatin1Char('|') + times.join(QLatin1Char(','))
           + QLatin1Char('|') + levels.join(QLatin1Char(','));
}

} // namespace

QString KAVSettingsReply::text(const QByteArray &reply, int type, bool direct)
{
    switch (type) {
    case 0: return QString::number(255 - at(reply, 0x34));
    case 1: return timedPower(reply);
    case 2: return timedBrightness(reply);
    case 3: return at(reply, 0x43) != 0 ? QStringLiteral("1") : QStringLiteral("0");
    // Only a reply of exactly 12 bytes counts; any other length gives an empty text.
    case 5: return reply.size() == 12 ? QString::number(at(reply, 9)) : QString();
    case 6: return QString::number(at(reply, direct ? 0x42 : 0x49));
    case 7: return QString::number(255 - at(reply, 0x23));
    default: return QString();
    }
}

// Each length is the highest offset read plus one. Timed brightness reads its last byte at 0x1C,
// so its 0x11 + 12 = 0x1D covers it.
int KAVSettingsReply::neededLength(int type, bool direct)
{
    switch (type) {
    case 0: return 0x34 + 1;
    case 1: return 0x33 + 1;
    case 2: return 0x11 + 4 * 3;
    case 3: return 0x43 + 1;
    case 6: return (direct ? 0x42 : 0x49) + 1;
    case 7: return 0x23 + 1;
    default: return 0;
    }
}

QString KAVSettingsReply::storedScreenText(const QByteArray &b)
{
    const int n = b.size();
    // The first two bytes, big-endian, must equal the length less 3. Example: a 24-byte block
    // needs 0x00 0x15.
    if (n <= 20 || n - 3 != ((at(b, 0) << 8) | at(b, 1)))
        return QString();
    int sum = 0;
    // The sum runs over bytes 2..n-2; only its low byte is compared with the last byte.
    for (int i = 2; i <= n - 2; ++i)
        sum += at(b, i);
    if ((sum & 0xFF) != at(b, n - 1))
        return QString();
    return parameterText(b);
}

QString KAVSettingsReply::parameterText(const QByteArray &b)
{
    // Fields at 3, 5 and 7 are 16-bit big-endian; a short block still yields 11 parts, padded with
    // zeros.
    auto be16 = [&b](int i) { return (at(b, i) << 8) | at(b, i + 1); };
    const QStringList parts{QString::number(at(b, 30)),
                            QString::number(be16(3)),
                            QString::number(at(b, 31)),
                            QString::number(be16(5)),
                            QString::number(be16(7)),
                            QStringLiteral("%1,%2,%3").arg(at(b, 40)).arg(at(b, 41)).arg(at(b, 42)),
                            QString::number(at(b, 29)),
                            QString::number(at(b, 28)),
                            QString::number(at(b, 12)),
                            QString::number(at(b, 13)),
                            QString::number(at(b, 32))};
    return parts.join(QLatin1Char('|'));
}

