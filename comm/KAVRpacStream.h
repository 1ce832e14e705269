#pragma once

#include <QByteArray>
#include <QVector>

#include <functional>

// Cuts a byte stream into whole "rpac" frames. A frame starts at "rpac" and version 01
// once its whole header is there and the header's own sum holds; bytes before a start are
// dropped. A start waits for its data; when they are in and their sum is wrong it was a
// false start, and the frames it seemed to hold are looked for again from the byte after
// it. The sums of any stretch of the stream come from running sums kept every few bytes,
// and the search never goes back past where it stood, so a peer that sends false start
// after false start makes the reader's work grow with what it sends, not with its square.
class KAVRpacStream
{
public:
    // Takes the bytes that came next and hands every whole frame, header and data, to
    // frame, in order. False when a header that holds together declares more data than a
    // frame may hold: whoever sends that does not speak this protocol, and nothing more
    // is read until clear().
    bool take(const QByteArray &bytes, const std::function<void(const QByteArray &frame)> &frame);
    // Forgets everything taken.
    void clear();
    // Bytes kept for frames not yet whole (tests).
    int pending() const { return m_bytes.size() - m_from; }

private:
    // The low bits of the sum of the bytes from..to - 1.
    quint32 sum(int from, int to) const;
    quint32 sumBefore(int at) const;
    void append(const QByteArray &bytes);
    // Drops the bytes before m_from when they are the larger part.
    void compact();

    static constexpr int kStep = 64;
    QByteArray m_bytes;
    QVector<quint32> m_sums; // m_sums[i]: the sum of m_bytes before i * kStep (wrapping)
    int m_from = 0;          // bytes before this are done with
    int m_scan = 0;          // where the search for the next start goes on
    // The start that waits for its data, when m_end > 0: its data are m_data..m_end - 1.
    int m_start = 0;
    int m_data = 0;
    qint64 m_end = 0;
    quint16 m_dataSum = 0;
    bool m_refused = false;
};
