#include "cloud/KAVDownloadProtocol.h"

#include <QCryptographicHash>

#include "model/KAVResource.h"

namespace KAVDownloadProtocol {

QByteArray authentication(const QString &serviceKey, const QDateTime &localTime)
{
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
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    QString h = t;
    quint16 p = kDefaultPort;
    if (colon >= 0) {
        bool ok = false;
        const uint v = t.mid(colon + 1).toUInt(&ok);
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
    return 1u << 20;
}

quint32 fileCeiling(int kind)
{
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
    if (name.contains(QChar(0x7f)))
        return false;
    if (kind == Fonts) {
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
    m_header.clear();
    m_content = QByteArray();
    m_state = Waiting;
}

int Receiver::feed(const char *data, int size)
{
    int used = 0;
    if (m_state != Waiting)
        return 0;
    while (m_header.size() < 4 && used < size)
        m_header.append(data[used++]);
    if (m_header.size() < 4)
        return used;
    if (m_expected == 0 && m_content.isEmpty()) {
        m_expected = (quint32(quint8(m_header[0])) << 24) | (quint32(quint8(m_header[1])) << 16)
                     | (quint32(quint8(m_header[2])) << 8) | quint32(quint8(m_header[3]));
        if (m_expected > m_ceiling) {
            m_state = TooLarge;
            return used;
        }
        m_content.reserve(int(m_expected));
    }
    const int want = int(m_expected - quint32(m_content.size()));
    const int take = qMin(want, size - used);
    m_content.append(data + used, take);
    used += take;
    if (quint32(m_content.size()) == m_expected)
        m_state = Complete;
    return used;
}

int Receiver::percent() const
{
    if (m_expected == 0)
        return lengthKnown() ? 100 : 0;
    return int(quint64(m_content.size()) * 100 / m_expected);
}

QByteArray Receiver::take()
{
    QByteArray out = m_content;
    m_content = QByteArray();
    return out;
}

} // namespace KAVDownloadProtocol
