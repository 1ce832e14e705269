/*
 * Builds the download protocol's outgoing messages, checks the server setting and names from the
 * server, sets size ceilings, and gathers one length-prefixed content. A Receiver is reset with a
 * ceiling before each content. Bytes then go in through feed() or feedFrom() until state() leaves
 * Waiting. A Complete content is collected with take(). Nothing here holds a connection: the
 * caller owns the stream and decides what comes after each content.
 */
#include "cloud/KAVDownloadProtocol.h"

#include <QCryptographicHash>
#include <QIODevice>

#include <cstring>

#include "model/KAVResource.h"

namespace KAVDownloadProtocol {

QByteArray authentication(const QString &serviceKey, const QDateTime &localTime)
{
    // The plain time string, not its Base64 stamp, goes into the MD5 below. The 14 characters
    // encode to 20 Base64 characters with one padding '=', so the message is 1 + 1 + 20 + 32 hex
    // digits = 54 bytes.
    const QString time = localTime.toString(QStringLiteral("yyyyMMddhhmmss"));
    const QByteArray stamp = time.toUtf8().toBase64(QByteArray::Base64UrlEncoding);
    QByteArray out;
    out.append(char(0));
    out.append(char(stamp.size()));
    out.append(stamp);
    out.append(QCryptographicHash::hash((serviceKey + time).toUtf8(), QCryptographicHash::Md5).toHex());
    return out;
}

QByteArray fileRequest(const QString &path)
{
    return QByteArray(1, char(1)) + path.toUtf8();
}

bool parseServer(const QString &text, QString *host, quint16 *port)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The last colon separates the port, so "box:8080" gives host "box" and port 8080. "a:b:1"
    // leaves host "a:b", which the colon test below refuses, and that also refuses bare IPv6
    // literals.
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    QString h = t;
    quint16 p = kDefaultPort;
    if (colon >= 0) {
        bool ok = false;
        const uint v = t.mid(colon + 1).toUInt(&ok);
        // Port 0 and values above 65535 are refused rather than truncated into a quint16.
        if (!ok || v == 0 || v > 65535)
            return false;
        h = t.left(colon);
        p = quint16(v);
    }
    if (h.isEmpty() || h.contains(QLatin1Char(':')) || h.contains(QLatin1Char('/')))
        return false;
    *host = h;
    *port = p;
    return true;
}

quint32 indexCeiling()
{
    // 1 MiB for an index.
    return 1u << 20;
}

quint32 fileCeiling(int kind)
{
    // Configuration and models get 8 MiB and fonts 64 MiB. Firmware, backgrounds and any unlisted
    // kind get 16 MiB.
    switch (kind) {
    case Configuration:
    case Models:
        return 8u << 20;
    case Fonts:
        return 64u << 20;
    default: // firmware and images
        return 16u << 20;
    }
}

bool acceptableFileName(int kind, const QString &name)
{
    if (!KAVResource::isPlainFileName(name) || name.startsWith(QLatin1Char('.')))
        return false;
    // Besides the plain-name test, names with a leading dot or a DEL character (0x7f) are refused.
    if (name.contains(QChar(0x7f)))
        return false;
    if (kind == Fonts) {
        // Lowering first makes the suffix test case-insensitive, so "A.TTF" passes.
        const QString lower = name.toLower();
        return lower.endsWith(QLatin1String(".ttf")) || lower.endsWith(QLatin1String(".otf"))
               || lower.endsWith(QLatin1String(".ttc"));
    }
    return true;
}

void Receiver::reset(quint32 ceiling)
{
    m_ceiling = ceiling;
    m_expected = 0;
    m_received = 0;
    m_header.clear();
    // The content buffer is emptied here and sized only once the length is known.
    m_content = QByteArray();
    m_state = Waiting;
}

// Called once the 4 bytes are there: sets up the content or refuses the length.
bool Receiver::takeLength()
{
    // The four bytes are read big-endian: 00 00 01 00 gives 256.
    m_expected = (quint32(quint8(m_header[0])) << 24) | (quint32(quint8(m_header[1])) << 16)
                 | (quint32(quint8(m_header[2])) << 8) | quint32(quint8(m_header[3]));
    // The ceiling is checked before the resize, so a hostile length never causes a large
    // allocation. Ceilings of at most 64 MiB fit int.
    if (m_expected > m_ceiling) {
        m_state = TooLarge;
        return false;
    }
    m_content.resize(int(m_expected));
    // A zero length completes at once, since no content bytes will follow.
    if (m_expected == 0)
        m_state = Complete;
    return true;
}

int Receiver::feed(const char *data, int size)
{
    int used = 0;
    // Returning 0 once the content is finished or refused tells the caller that every byte it
    // holds belongs to what follows.
    if (m_state != Waiting)
        return 0;
    if (m_header.size() < 4) {
        while (m_header.size() < 4 && used < size)
            m_header.append(data[used++]);
        // An unfinished header, a refused length or an empty content ends the call here, with only
        // header bytes counted as used.
        if (m_header.size() < 4 || !takeLength() || m_state == Complete)
            return used;
    }
    // No more than the content still missing is taken. With a length of 5 and 12 bytes fed at
    // once, 4 + 5 = 9 are used and 3 are left for the next message.
    const int take = int(qMin<qint64>(qint64(m_expected - m_received), size - used));
    memcpy(m_content.data() + m_received, data + used, size_t(take));
    m_received += quint32(take);
    used += take;
    if (m_received == m_expected)
        m_state = Complete;
    return used;
}

void Receiver::feedFrom(QIODevice *device)
{
    // The loop stops once the content completes or its length is refused, so bytes of the next
    // message stay unread in the device.
    while (m_state == Waiting && device->bytesAvailable() > 0) {
        if (m_header.size() < 4) {
            // The header is read one byte at a time so that no read can reach past its 4 bytes.
            char c;
            if (device->read(&c, 1) != 1)
                return;
            m_header.append(c);
            if (m_header.size() == 4)
                takeLength();
            continue;
        }
        const qint64 want = qint64(m_expected - m_received);
        // At most the missing count is requested, straight into the presized buffer.
        const qint64 n = device->read(m_content.data() + m_received, want);
        if (n <= 0)
            return;
        m_received += quint32(n);
        if (m_received == m_expected)
            m_state = Complete;
    }
}

int Receiver::percent() const
{
    if (m_expected == 0)
        return lengthKnown() ? 100 : 0;
    // The 64-bit product avoids overflow: 64 MiB × 100 exceeds 32 bits. With 50 of 200 bytes
    // received, this gives 25.
    return int(quint64(m_received) * 100 / m_expected);
}

QByteArray Receiver::take()
{
    // This hands over the content and leaves the receiver empty; the state stays as it was.
    QByteArray out = m_content;
    m_content = QByteArray();
    return out;
}

} // namespace KAVDownloadProtocol
