/*
 * Finds rpac frames in a stream that arrives in pieces, checks each header sum and data sum, and
 * hands each whole frame, header included, to the callback. Running sums at every kStep bytes let
 * the sum of any range be taken as a difference without rescanning. compact() drops consumed bytes
 * in whole steps to keep those sums aligned. After a header declares data over kRpacMaxData, every
 * take() returns false until clear().
 */
#include "comm/KAVRpacStream.h"

#include <algorithm>

#include "model/KAVPublicTools.h"

namespace {

quint8 byteAt(const QByteArray &bytes, int at)
{
    return quint8(bytes.at(at));
}

quint32 bigEndian(const QByteArray &bytes, int at, int count)
{
    quint32 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | byteAt(bytes, at + i);
    return v;
}

} // namespace

void KAVRpacStream::clear()
{
    m_bytes.clear();
    m_sums.clear();
    m_from = m_scan = m_start = m_data = 0;
    m_end = 0;
    m_refused = false;
}

void KAVRpacStream::append(const QByteArray &bytes)
{
    // m_sums[k] holds the sum of the bytes before k × kStep, so the first entry is 0.
    if (m_sums.isEmpty())
        m_sums.append(0);
    m_bytes += bytes;
    // A running sum at the end of every whole step.
    for (int at = (m_sums.size() - 1) * kStep; at + kStep <= m_bytes.size(); at += kStep) {
        quint32 s = m_sums.last();
        for (int i = at; i < at + kStep; ++i)
            s += byteAt(m_bytes, i);
        m_sums.append(s);
    }
}

quint32 KAVRpacStream::sumBefore(int at) const
{
    const int step = at / kStep;
    // The 32-bit sums may wrap, but their differences stay correct modulo 2^32, and only the low
    // bits are compared.
    quint32 s = m_sums.at(step);
    for (int i = step * kStep; i < at; ++i)
        s += byteAt(m_bytes, i);
    return s;
}

quint32 KAVRpacStream::sum(int from, int to) const
{
    return sumBefore(to) - sumBefore(from);
}

void KAVRpacStream::compact()
{
    // Everything is consumed and no frame is pending, so both buffers can start over.
    if (m_from == m_bytes.size() && m_end == 0) {
        m_bytes.clear();
        m_sums.clear();
        m_from = m_scan = 0;
        return;
    }
    // Whole steps only, so that the running sums kept stay right as differences.
    const int drop = m_from / kStep * kStep;
    // Bytes are dropped only once at least 64 KiB are consumed and they make up at least half the
    // buffer.
    if (drop < 64 * 1024 || drop < m_bytes.size() / 2)
        return;
    m_bytes.remove(0, drop);
    m_sums.remove(0, drop / kStep);
    m_from -= drop;
    m_scan -= drop;
    m_start -= drop;
    m_data -= drop;
    if (m_end > 0)
        m_end -= drop;
}

bool KAVRpacStream::take(const QByteArray &bytes, const std::function<void(const QByteArray &)> &frame)
{
    if (m_refused)
        return false;
    append(bytes);
    for (;;) {
        if (m_end > 0) {
            if (m_bytes.size() < m_end)
                break;
            const int end = int(m_end);
            m_end = 0;
            // The low 16 bits of the data bytes' sum must match the header's data sum; otherwise
            // the search resumes one byte after the false start.
            if ((sum(m_data, end) & 0xFFFF) == m_dataSum) {
                m_from = m_scan = end;
                frame(m_bytes.mid(m_start, end - m_start));
            } else {
                m_from = m_scan = m_start + 1; // a false start
            }
            continue;
        }
        const int at = m_bytes.indexOf("rpac", m_scan);
        if (at < 0) {
            // Only a beginning of "rpac" at the very end can still become a start.
            m_from = m_scan = std::max(m_scan, m_bytes.size() - 3);
            break;
        }
        m_from = m_scan = at;
        if (m_bytes.size() < at + 5)
            break;
        if (byteAt(m_bytes, at + 4) != 0x01) {
            m_scan = at + 1;
            continue;
        }
        // The three names' lengths, then data length, data sum, header sum and flag.
        int p = at + 7;
        for (int name = 0; name < 3 && p < m_bytes.size(); ++name)
            p += 1 + byteAt(m_bytes, p);
        if (m_bytes.size() < p + 8)
            break; // the header is not all there yet
        // The low byte of the sum from the byte after "rpac" up to the data sum must equal the
        // header-sum byte that follows.
        if ((sum(at + 4, p + 6) & 0xFF) != byteAt(m_bytes, p + 6)) {
            m_scan = at + 1;
            continue;
        }
        const quint32 length = bigEndian(m_bytes, p, 4);
        if (length > KAVPublicTools::kRpacMaxData) {
            // Once refused, the stream drops its bytes and rejects all input until clear() is
            // called.
            clear();
            m_refused = true;
            return false;
        }
        m_start = at;
        m_data = p + 8;
        // m_end marks the end of the data, and the loop waits until the buffer reaches it.
        m_end = qint64(m_data) + length;
        m_dataSum = quint16(bigEndian(m_bytes, p + 4, 2));
    }
    compact();
    return true;
}
