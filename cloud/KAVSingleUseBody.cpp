/*
 * Serves a fixed byte array as a read-only device whose read position only moves forward.
 */
#include "cloud/KAVSingleUseBody.h"

#include <cstring>

KAVSingleUseBody::KAVSingleUseBody(const QByteArray &data, QObject *parent)
    : QIODevice(parent), m_data(data)
{
    open(QIODevice::ReadOnly);
}

qint64 KAVSingleUseBody::bytesAvailable() const
{
    return m_data.size() - m_read + QIODevice::bytesAvailable();
}

qint64 KAVSingleUseBody::readData(char *data, qint64 maxSize)
{
    // Once the position reaches the end, -1 marks the end of the stream, and nothing moves the
    // position back.
    const qint64 n = qMin(maxSize, qint64(m_data.size()) - m_read);
    if (n <= 0)
        return -1;
    std::memcpy(data, m_data.constData() + m_read, size_t(n));
    m_read += n;
    return n;
}

qint64 KAVSingleUseBody::writeData(const char *, qint64)
{
    return -1;
}
