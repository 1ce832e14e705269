/*
 * Builds the cloud server's request frames and reads its answers as plain byte arrays, with no
 * sockets or state. Every request starts with a two-byte head: a zero, then the command code.
 * After the head come fixed-width big-endian numbers and length fields, then the texts themselves.
 * Readers check each length against the payload before they take bytes. Unreadable input gives
 * false or an empty list, not partial garbage. Requests that are finished here are wrapped in an
 * rpac frame by envelope or envelopeHead before they are sent.
 */
#include "cloud/KAVCloudProtocol.h"

#include "model/KAVPublicTools.h"

namespace {

// Appends the low width bytes of value, most significant first; for example, value 0x0102 with
// width 2 appends 0x01 then 0x02.
void put(QByteArray &out, quint32 value, int width)
{
    for (int k = width - 1; k >= 0; --k)
        out.append(char((value >> (8 * k)) & 0xFF));
}

// Big-endian read of width bytes from at; callers must have checked that at + width fits in the
// array.
quint32 read(const QByteArray &a, int at, int width)
{
    quint32 v = 0;
    for (int k = 0; k < width; ++k)
        v = (v << 8) | quint8(a.at(at + k));
    return v;
}

QByteArray head(KAVCloudProtocol::Code code)
{
    QByteArray out;
    out.append(char(0));
    out.append(char(code));
    return out;
}

} // namespace

QByteArray KAVCloudProtocol::envelope(const QByteArray &payload, quint32 ownId, quint32 receiver, quint8 type)
{
    QByteArray frame = payload;
    // The last argument is the rpac flag, always 4 for cloud frames.
    KAVPublicTools::packRpacIds(frame, int(ownId), int(receiver), type, 4);
    return frame;
}

bool KAVCloudProtocol::serverAddress(const QString &text, QString *host, quint16 *port)
{
    // Only the first part is the host, so "host:1:2" keeps the default port, and ":80" fails
    // because its host is empty.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    *host = parts.at(0);
    *port = kDefaultPort;
    if (host->isEmpty())
        return false;
    if (parts.size() == 2) {
        bool ok = false;
        const uint p = parts.at(1).toUInt(&ok, 10);
        // toUInt succeeds for "0" and for "70000", so both port limits are checked here.
        if (!ok || p == 0 || p > 65535)
            return false;
        *port = quint16(p);
    }
    return true;
}

bool KAVCloudProtocol::deviceNumber(const QString &text, quint32 *number)
{
    if (text.isEmpty())
        return false;
    // The digit check rejects signs and spaces before toUInt sees them; a number too large for 32
    // bits still fails in toUInt.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    const uint v = text.toUInt(&ok, 10);
    if (!ok)
        return false;
    *number = v;
    return true;
}

QList<quint32> KAVCloudProtocol::deviceNumbers(const QString &list)
{
    QList<quint32> out;
    // Empty or bad entries are dropped, so "12,,x,7" gives [12, 7].
    for (const QString &entry : list.split(QLatin1Char(','))) {
        quint32 n = 0;
        if (deviceNumber(entry, &n))
            out << n;
    }
    return out;
}

QByteArray KAVCloudProtocol::login(const QString &code, const QString &digest)
{
    const QByteArray c = code.toUtf8(), d = digest.toUtf8();
    if (c.size() > kMaxShortText || d.size() > kMaxShortText)
        return QByteArray();
    // Layout: head, code length, digest length, code bytes, digest bytes.
    QByteArray out = head(Login);
    out.append(char(c.size()));
    out.append(char(d.size()));
    return out + c + d;
}

QByteArray KAVCloudProtocol::registration(const QString &code, const QString &digest, const QString &name,
                                          const QString &phone)
{
    const QList<QByteArray> texts{code.toUtf8(), digest.toUtf8(), name.toUtf8(), phone.toUtf8()};
    QByteArray out = head(Register);
    // All four lengths come first, then the four texts in the same order; one text over 255 bytes
    // voids the whole request.
    for (const QByteArray &t : texts) {
        if (t.size() > kMaxShortText)
            return QByteArray();
        out.append(char(t.size()));
    }
    for (const QByteArray &t : texts)
        out += t;
    return out;
}

QByteArray KAVCloudProtocol::addController(const QString &num, const QString &name)
{
    const QByteArray n = num.toUtf8(), m = name.toUtf8();
    if (n.size() > kMaxShortText || m.size() > kMaxShortText)
        return QByteArray();
    QByteArray out = head(AddController);
    out.append(char(n.size()));
    out.append(char(m.size()));
    return out + n + m;
}

QByteArray KAVCloudProtocol::numberRequest(Code code, quint32 number)
{
    QByteArray out = head(code);
    // Four-byte big-endian number after the head, six bytes in all.
    put(out, number, 4);
    return out;
}

QByteArray KAVCloudProtocol::bare(Code code)
{
    return head(code);
}

QByteArray KAVCloudProtocol::modifyPassword(const QString &oldDigest, const QString &newDigest)
{
    const QByteArray o = oldDigest.toUtf8(), n = newDigest.toUtf8();
    if (o.size() > kMaxShortText || n.size() > kMaxShortText)
        return QByteArray();
    QByteArray out = head(ModifyPwd);
    out.append(char(o.size()));
    out.append(char(n.size()));
    return out + o + n;
}

QByteArray KAVCloudProtocol::testOnline(const QList<quint32> &numbers)
{
    QByteArray out = head(TestOLStatus);
    // The count field has two bytes, so numbers past the 65535th are not sent.
    const int count = std::min(numbers.size(), 0xFFFF);
    put(out, quint32(count), 2);
    for (int i = 0; i < count; ++i)
        put(out, numbers.at(i), 4);
    return out;
}

QByteArray KAVCloudProtocol::utf8Within(const QString &text, int max)
{
    QByteArray out = text.toUtf8();
    if (out.size() <= max)
        return out;
    // out.at(max) exists because out is longer than max. For "abcé" (5 bytes) with max 4, byte 4
    // is é's second byte, so end backs off to 3 and the result is "abc".
    int end = max;
    // back off over continuation bytes to the start of the character that does not fit
    while (end > 0 && (quint8(out.at(end)) & 0xC0) == 0x80)
        --end;
    out.truncate(end);
    return out;
}

QString KAVCloudProtocol::firmwareDescription(const QByteArray &data)
{
    const int n = data.size();
    if (n < 4)
        return QString();
    // The last byte of data takes no part.
    return QStringLiteral("%1|%2|%3")
        .arg(quint8(data.at(n - 4)))
        .arg(quint8(data.at(n - 3)))
        .arg(quint8(data.at(n - 2)));
}

QByteArray KAVCloudProtocol::envelopeHead(const QByteArray &head, const QByteArray &data, quint32 ownId,
                                          quint32 receiver, quint8 type)
{
    return KAVPublicTools::rpacIdsHeader({head, data}, int(ownId), int(receiver), type, 4);
}

QByteArray KAVCloudProtocol::upload(int type, const QList<quint32> &numbers, const QByteArray &json,
                                    const QString &name, const QString &description, const QByteArray &data)
{
    const QByteArray head = uploadHead(type, numbers, json, name, description, data.size());
    // An empty head means a limit was broken, and the data is then not appended either.
    return head.isEmpty() ? head : head + data;
}

QByteArray KAVCloudProtocol::uploadHead(int type, const QList<quint32> &numbers, const QByteArray &json,
                                        const QString &name, const QString &description, int dataSize)
{
    if (json.size() > kMaxLongJson || numbers.size() > 0xFFFF || dataSize < 0)
        return QByteArray();
    // Above 65535 JSON bytes the command becomes UploadLarge and the JSON length takes three
    // bytes. The fixed part is then 15 bytes instead of 14, followed by 4 bytes per device number.
    const bool large = json.size() > kMaxShortJson;
    const QByteArray n = utf8Within(name, kMaxName);
    const QByteArray d = utf8Within(description, kMaxDescription);
    QByteArray out = head(large ? UploadLarge : UploadData);
    out.append(char(type));
    put(out, quint32(numbers.size()), 2);
    put(out, quint32(json.size()), large ? 3 : 2);
    put(out, quint32(n.size()), 2);
    put(out, quint32(d.size()), 1);
    put(out, quint32(dataSize), 4);
    for (quint32 num : numbers)
        put(out, num, 4);
    out += json;
    out += n;
    out += d;
    return out;
}

bool KAVCloudProtocol::addedDevice(const QByteArray &payload, Device *device)
{
    if (payload.size() < 14)
        return false;
    // Layout: online at 3, a three-byte number at 4, a two-byte text length at 7, one-byte lengths
    // at 9 and 10, the card code at 11, versions at 12 and 13, and the texts from 14.
    const int l1 = int(read(payload, 7, 2));
    const int l2 = quint8(payload.at(9));
    const int l3 = quint8(payload.at(10));
    if (qint64(14) + l1 + l2 + l3 > payload.size())
        return false;
    device->online = quint8(payload.at(3));
    device->number = read(payload, 4, 3);
    device->cardCode = qint8(payload.at(11));
    device->version0 = quint8(payload.at(12));
    device->version1 = quint8(payload.at(13));
    device->text1 = QString::fromUtf8(payload.mid(14, l1));
    device->text2 = QString::fromUtf8(payload.mid(14 + l1, l2));
    device->text3 = QString::fromUtf8(payload.mid(14 + l1 + l2, l3));
    device->isLast = true;
    return true;
}

QList<KAVCloudProtocol::Device> KAVCloudProtocol::deviceList(const QByteArray &payload)
{
    QList<Device> out;
    // Records start at offset 3, each with a 10-byte fixed part: three text lengths, online, a
    // three-byte number, the card code, two versions, then the texts.
    int at = 3;
    while (at + 10 <= payload.size()) {
        const int l1 = quint8(payload.at(at)), l2 = quint8(payload.at(at + 1)), l3 = quint8(payload.at(at + 2));
        const int end = at + 10 + l1 + l2 + l3;
        if (end > payload.size())
            break;
        Device d;
        d.online = quint8(payload.at(at + 3));
        d.number = read(payload, at + 4, 3);
        d.cardCode = qint8(payload.at(at + 7));
        d.version0 = quint8(payload.at(at + 8));
        d.version1 = quint8(payload.at(at + 9));
        d.text1 = QString::fromUtf8(payload.mid(at + 10, l1));
        d.text2 = QString::fromUtf8(payload.mid(at + 10 + l1, l2));
        d.text3 = QString::fromUtf8(payload.mid(at + 10 + l1 + l2, l3));
        // A record is marked last when it ends exactly at the payload's end; the mark after the
        // loop also covers a walk cut short by a truncated record.
        d.isLast = end >= payload.size();
        out << d;
        at = end;
    }
    if (!out.isEmpty())
        out.last().isLast = true;
    return out;
}

QList<quint32> KAVCloudProtocol::onlineNumbers(const QByteArray &payload)
{
    QList<quint32> out;
    if (payload.size() < 4)
        return out;
    // The two-byte count is at offset 2 and the numbers start at 4; a count larger than the
    // payload holds stops at the last whole number.
    const int count = int(read(payload, 2, 2));
    for (int i = 0; i < count && 4 + 4 * i + 4 <= payload.size(); ++i)
        out << read(payload, 4 + 4 * i, 4);
    return out;
}

QList<quint32> KAVCloudProtocol::shortNumbers(const QByteArray &payload)
{
    QList<quint32> out;
    // Trailing bytes that make less than a whole number are ignored.
    for (int at = 3; at + 3 <= payload.size(); at += 3)
        out << read(payload, at, 3);
    return out;
}

bool KAVCloudProtocol::programFile(const QByteArray &payload, QByteArray *json)
{
    if (payload.size() < 7)
        return false;
    const quint32 n = read(payload, 3, 4);
    // The four-byte length at offset 3 must equal exactly the bytes after it, so both short and
    // padded payloads fail.
    if (qint64(n) != qint64(payload.size()) - 7)
        return false;
    *json = payload.mid(7);
    return true;
}

bool KAVCloudProtocol::progress(const QByteArray &payload, quint32 *done, quint32 *total)
{
    if (payload.size() < 15 || !payload.startsWith(QByteArray::fromHex("AA55AA55"))
        || quint8(payload.at(4)) != 0xFF || quint8(payload.at(5)) != 0x05)
        return false;
    // Byte 14 gives the frame's variable part; the frame is that plus 16 bytes. The total is read
    // from offsets 6–9 and the count done from offsets 10–13.
    const int size = quint8(payload.at(14)) + 16;
    if (payload.size() < size)
        return false;
    *total = read(payload, 6, 4);
    *done = read(payload, 10, 4);
    return true;
}
