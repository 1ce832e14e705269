/*
 * Builds the UDP discovery datagrams and reads the controllers' replies, without sockets. Outgoing
 * payloads are wrapped in an rpac envelope by KAVPublicTools; incoming datagrams are split into
 * frame payloads first, then read at fixed offsets, where byteAt() turns any read past the end
 * into 0.
 */
#include "comm/KAVDiscovery.h"

#include <QNetworkInterface>
#include <QStringList>

#include "comm/KAVCommand.h"
#include "model/KAVPublicTools.h"

namespace KAVDiscovery {

namespace {

int byteAt(const QByteArray &b, int i)
{
    // Reads past the end yield 0, so a short payload ends text fields and counts early instead of
    // failing.
    return i >= 0 && i < b.size() ? quint8(b.at(i)) : 0;
}

bool dottedBytes(const QString &text, QByteArray *out)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts) {
        bool ok = false;
        const uint v = p.toUInt(&ok);
        if (!ok || v > 255)
            return false;
        // Appends as it goes, so on false out holds a partial address; callers then drop the whole
        // datagram.
        out->append(char(v));
    }
    return true;
}

QByteArray envelope(QByteArray payload)
{
    KAVPublicTools::packRpac(payload, QString(), QString(), 0, 4);
    return payload;
}

} // namespace

QList<LocalInterfaceInfo> usableLocalAddresses()
{
    QList<LocalInterfaceInfo> out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const auto f = nic.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning)
            || (f & QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = nic.addressEntries();
        for (const QNetworkAddressEntry &e : entries) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol
                || e.ip() == QHostAddress(QStringLiteral("127.0.0.1")))
                continue;
            LocalInterfaceInfo info;
            info.netmask = e.netmask().toString();
            info.mac = nic.hardwareAddress();
            info.address = e.ip();
            info.broadcast = e.broadcast();
            // One entry per IPv4 address, so an interface with two addresses is listed twice.
            out << info;
        }
    }
    return out;
}

QByteArray searchDatagram(quint16 replyPort)
{
    KAVCommand command;
    QByteArray payload;
    command.search(payload, replyPort);
    return envelope(payload);
}

QByteArray announcementDatagram(const LocalInterfaceInfo &local, quint16 statusPort)
{
    QByteArray mac;
    const QStringList parts = local.mac.split(QLatin1Char(':'));
    for (const QString &p : parts) {
        bool ok = false;
        const uint v = p.toUInt(&ok, 16);
        // An empty hardware address splits into one empty part, which fails here.
        if (!ok || v > 255)
            return QByteArray();
        mac.append(char(v));
    }
    if (mac.size() != 6)
        return QByteArray();
    // After the header: 6 MAC bytes, 4 mask bytes, 4 zeros, 4 address bytes, 2 zeros, the port
    // high byte first (0x1234 as 12 34) and a closing byte.
    QByteArray payload = QByteArray::fromHex("AA55AA55022016") + mac;
    if (!dottedBytes(local.netmask, &payload))
        return QByteArray();
    payload.append(4, '\0');
    if (!dottedBytes(local.address.toString(), &payload))
        return QByteArray();
    payload.append(2, '\0');
    payload.append(char(statusPort >> 8)).append(char(statusPort & 0xFF)).append(char(0x04));
    return envelope(payload);
}

QList<QByteArray> framePayloads(QByteArray datagram)
{
    QList<QByteArray> out;
    while (!datagram.isEmpty()) {
        if (!KAVPublicTools::checkRpac(datagram))
            break;
        int l1, l2, kind, l3, offset;
        quint32 length;
        KAVPublicTools::parseRpacHeader(datagram, l1, l2, kind, l3, offset, length);
        // A header whose length runs past the data stops the split; frames before it are kept.
        if (qint64(offset) + qint64(length) > datagram.size())
            break; // a frame cut short
        out << datagram.mid(offset, int(length));
        // Each round drops the frame just read, so the next header starts at 0.
        datagram.remove(0, offset + int(length));
    }
    return out;
}

QString fieldText(const QByteArray &payload, int from, int to)
{
    QByteArray b;
    for (int i = from; i < to && i < payload.size(); ++i) {
        const int c = byteAt(payload, i);
        // Example: bytes 41 42 00 43 give "AB".
        if (c == 0 || c == 0xFF)
            break;
        b.append(char(c));
    }
    return QString::fromUtf8(b);
}

QString controllerNumber(const QByteArray &payload)
{
    const int first = byteAt(payload, 6);
    // A first byte above 0x20 is read as text; otherwise it counts the bytes that follow. Example:
    // 03 12 0A FF gives "12aff".
    if (first > 0x20)
        return fieldText(payload, 6, 30);
    QString num;
    for (int i = 0; i < first; ++i)
        num += QString::number(byteAt(payload, 7 + i), 16);
    return num;
}

QString controllerName(const QByteArray &payload)
{
    return fieldText(payload, 44, 100);
}

QString controllerMac(const QByteArray &payload)
{
    if (byteAt(payload, 30) == 0)
        return QString();
    QStringList pairs;
    for (int i = 31; i <= 36; ++i)
        pairs << QStringLiteral("%1").arg(byteAt(payload, i), 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(QLatin1Char('-'));
}

bool parseSearchReply(const QByteArray &payload, ControllerReport *out)
{
    // Bytes 4 and 5 must be 81 03; status reports pass the same test.
    if (byteAt(payload, 4) != 0x81 || byteAt(payload, 5) != 0x03)
        return false;
    out->num = controllerNumber(payload);
    out->name = controllerName(payload);
    if (out->name.isEmpty())
        out->name = out->num;
    out->mac = controllerMac(payload);
    // Cleared so a reused report keeps no password from an earlier status report.
    out->cardPwd.clear();
    return true;
}

bool parseStatusReport(const QByteArray &payload, ControllerReport *out)
{
    if (!parseSearchReply(payload, out))
        return false;
    out->cardPwd = fieldText(payload, 100, 108);
    return true;
}

QByteArray utf8Prefix(const QString &text, int maxBytes)
{
    QByteArray out;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is measured and copied as one character, never split.
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = text.mid(i, n).toUtf8();
        // Stops at the first character that does not fit: "aé" with maxBytes 2 gives "a", since é
        // takes two bytes.
        if (out.size() + ch.size() > maxBytes)
            break;
        out += ch;
        i += n;
    }
    return out;
}

QByteArray namePasswordBlock(const QString &name, const QString &password)
{
    QByteArray block(64, '\0');
    const QByteArray n = utf8Prefix(name, 56);
    const QByteArray p = utf8Prefix(password, 8);
    // The block starts zero-filled, so shorter texts are padded with zeros.
    block.replace(0, n.size(), n);
    block.replace(56, p.size(), p);
    return block;
}

} // namespace KAVDiscovery
