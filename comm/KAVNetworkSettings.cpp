/*
 * Builds and parses the tag-length-value frames of a controller's network module: the settings
 * write with address, server and optional router items, the address-reset frame from a MAC text,
 * and a decoder that turns each reply item into a text. Addresses travel as four bytes and ports
 * as two big-endian bytes. FF bytes mark unset values, and they decode back to empty texts.
 */
#include "comm/KAVNetworkSettings.h"

#include "model/KAVPublicTools.h"

namespace KAVNetworkSettings {

namespace {

const QByteArray kPreamble = QByteArray::fromHex("aa55aa55");
constexpr int kRouterBytes = 35;

QByteArray addressBytes(const QString &text)
{
    QByteArray out;
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        out.append(char(parts.value(i).trimmed().toInt() & 0xFF));
    return out;
}

QString dotted(const QByteArray &v, int from)
{
    // Bytes past the end read as 0.
    auto b = [&v](int i) { return i < v.size() ? int(quint8(v.at(i))) : 0; };
    return QStringLiteral("%1.%2.%3.%4").arg(b(from)).arg(b(from + 1)).arg(b(from + 2)).arg(b(from + 3));
}

// UTF-8 text of value up to the first of the stop bytes.
QString textUpTo(const QByteArray &value, bool stopAtFF)
{
    int end = 0;
    // Without a stop byte the whole value is taken.
    while (end < value.size() && value.at(end) != '\0' && !(stopAtFF && quint8(value.at(end)) == 0xFF))
        ++end;
    return QString::fromUtf8(value.left(end));
}

QString itemText(quint8 tag, const QByteArray &v, QStringList *extra)
{
    const QString unset = QStringLiteral("255.255.255.255");
    switch (tag) {
    case 0x01: {
        // The first text is "0" for an empty item or for the FF that writeFrame puts for type 0.
        // Four addresses follow from offsets 1, 5, 9 and 13, in the write's order of mask,
        // gateway, address and DNS, and an all-FF address gives an empty text.
        QString s = QLatin1String(!v.isEmpty() && quint8(v.at(0)) != 0xFF ? "1" : "0");
        for (int i = 1; i < 17; i += 4) {
            const QString a = dotted(v, i);
            s += QLatin1Char('|') + (a == unset ? QString() : a);
        }
        return s;
    }
    case 0x02: {
        const QString a = dotted(v, 0);
        // The port is big-endian in bytes 4 and 5; a short item counts as 65535, which gives an
        // empty text. For example, 1F 90 gives 8080.
        const int port = v.size() >= 6 ? int(KAVPublicTools::readBigEndian(v.constData() + 4, 2)) : 65535;
        return (a == unset ? QString() : a) + QLatin1Char('|') + (port == 65535 ? QString() : QString::number(port));
    }
    case 0x03:
        return v.isEmpty() ? QString() : QString::number(quint8(v.at(0)));
    case 0x05:
        return textUpTo(v, true);
    case 0x06: {
        if (v.isEmpty())
            return QString();
        // The first byte counts the number's bytes, capped at 4 and at what the item holds: 02 01
        // 00 gives 256.
        const int n = qMin(int(quint8(v.at(0))), qMin(4, v.size() - 1));
        return QString::number(n > 0 ? KAVPublicTools::readBigEndian(v.constData() + 1, n) : 0);
    }
    case 0x07:
    case 0xA3:
        return textUpTo(v, false);
    case 0x70:
    case 0x71: {
        // A count that runs past the item gives no text.
        const int n = v.isEmpty() ? 0 : quint8(v.at(0));
        if (v.isEmpty() || n > v.size() - 1)
            return QString();
        return QString::fromUtf8(KAVPublicTools::gb2312ToUtf8(v.constData() + 1, n));
    }
    case 0x9D:
        // Only a first byte of 6 gives "1".
        return QLatin1String(!v.isEmpty() && quint8(v.at(0)) == 6 ? "1" : "0");
    case 0x9E:
        *extra << (v.size() >= 13 ? dotted(v, 9) : QString());
        return v.isEmpty() ? QString() : QString::number(quint8(v.at(0)));
    default:
        return QString();
    }
}

} // namespace

QByteArray readRequest()
{
    return QByteArray::fromHex("aa55aa55023201110206054004");
}

bool routerValue(const QString &text, QByteArray *value)
{
    if (text.isEmpty()) {
        *value = QByteArray(kRouterBytes + 1, '\xFF');
        return true;
    }
    const QByteArray gb = KAVPublicTools::toGb2312(text);
    // A name that is too long leaves value untouched.
    if (gb.size() > kRouterBytes)
        return false;
    *value = QByteArray(1, char(gb.size())) + gb + QByteArray(kRouterBytes - gb.size(), '\0');
    return true;
}

bool writeFrame(QByteArray &out, int type, const QString &ip, const QString &mask, const QString &gateway,
                const QString &dns, const QString &serverIP, int serverPort, bool router,
                const QString &route, const QString &routePwd)
{
    // Because out is cleared first, a router value that does not fit returns false with out empty.
    out.clear();
    QByteArray name, pwd;
    if (router && (!routerValue(route, &name) || !routerValue(routePwd, &pwd)))
        return false;
    out = kPreamble + QByteArray::fromHex("0233");
    // Tag 01 has length 0x11, which is 17: the type byte plus 16 address bytes.
    out.append('\x01').append('\x11').append(type == 0 ? '\xFF' : '\0');
    if (type == 1) {
        out.append(addressBytes(mask)).append(addressBytes(gateway)).append(addressBytes(ip));
        // An empty DNS is sent as four zero bytes, not FF.
        out.append(dns.isEmpty() ? QByteArray(4, '\0') : addressBytes(dns));
    } else {
        out.append(QByteArray(16, '\xFF'));
    }
    out.append('\x02').append('\x06');
    if (!serverIP.isEmpty())
        out.append(addressBytes(serverIP)).append(char((serverPort >> 8) & 0xFF)).append(char(serverPort & 0xFF));
    else
        out.append(QByteArray(6, '\xFF'));
    if (router) {
        // Length 0x24 is 36, the size that routerValue always produces.
        out.append('\x70').append('\x24').append(name);
        out.append('\x71').append('\x24').append(pwd);
    }
    out.append('\x04');
    return true;
}

QByteArray resetPayload(const QString &mac)
{
    const QStringList parts = mac.split(QLatin1Char('-'));
    if (parts.size() != 6)
        return QByteArray();
    QByteArray out = kPreamble + QByteArray::fromHex("0225");
    for (const QString &p : parts)
        out.append(char(p.toInt(nullptr, 16) & 0xFF));
    out.append('\x04');
    return out;
}

bool isSettingsReply(const QByteArray &payload)
{
    // The first framing's prefix is six bytes and the F0 one is seven; in both, the items start at
    // offset 7.
    return payload.size() >= 7
        && (payload.startsWith(kPreamble + QByteArray::fromHex("0232"))
            || payload.startsWith(kPreamble + QByteArray::fromHex("f00232")));
}

QStringList decode(const QByteArray &payload)
{
    QStringList out;
    if (!isSettingsReply(payload))
        return out;
    int p = 7;
    // p below size - 2 ensures both the tag and the length byte exist, and keeps the final byte
    // out of the items.
    while (p < payload.size() - 2) {
        const quint8 tag = quint8(payload.at(p));
        const int n = quint8(payload.at(p + 1));
        // An overrunning item ends the parse, but the items already decoded are kept.
        if (p + 2 + n > payload.size())
            break;
        QStringList extra;
        out << itemText(tag, payload.mid(p + 2, n), &extra);
        out << extra;
        p += 2 + n;
    }
    return out;
}

} // namespace KAVNetworkSettings
