/*
 * Builds the memory-read frames for one block in controller memory and checks their answers, with
 * no I/O of its own. The expected call order is as follows. First locateRequest(); for the
 * summary, headRequest() on that answer. Then begin() on the answer holding the total. Then
 * nextRequest() and take() repeat until complete(), and finally block(). m_address and m_total
 * come from begin(), and m_data grows with each accepted piece, which drives nextAddress() and
 * remaining().
 */
#include "comm/KAVBlockRead.h"

namespace {

quint32 be32(const QByteArray &b, int i)
{
    // Out-of-range reads give 0, which the callers treat as an absent address or total.
    if (i < 0 || i + 4 > b.size())
        return 0;
    return (quint32(quint8(b.at(i))) << 24) | (quint32(quint8(b.at(i + 1))) << 16)
           | (quint32(quint8(b.at(i + 2))) << 8) | quint32(quint8(b.at(i + 3)));
}

void putBe32(QByteArray &b, quint32 v)
{
    b.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

} // namespace

int KAVBlockRead::largestPiece(bool direct, const QString &name)
{
    // The smallest result is 1; a 10-character name gives 282 − 10 = 272.
    return direct ? kDirectPiece : qMax(1, kRpacPieceBase - name.size());
}

QByteArray KAVBlockRead::request(quint32 address, quint32 length)
{
    // The frame is 17 bytes: 8 fixed, the address, the length and 04. Address 0x21 with length 4
    // appends 00 00 00 21 00 00 00 04 04.
    QByteArray f = QByteArray::fromHex("aa55aa550000ac01");
    putBe32(f, address);
    putBe32(f, length);
    f.append('\x04');
    return f;
}

bool KAVBlockRead::answerAccepted(const QByteArray &a)
{
    const int n = a.size();
    if (n < kAnswerOverhead)
        return false;
    auto at = [&a](int i) { return quint8(a.at(i)); };
    // The head's first 3 bytes and the 7 tail bytes before the last are fixed; the final byte is
    // not checked.
    return at(0) == 0xA5 && at(1) == 0x00 && at(2) == 0x5A && at(n - 8) == 0xA5 && at(n - 7) == 0x00
           && at(n - 6) == 0xA5 && at(n - 5) == 0x00 && at(n - 4) == 0xAC && at(n - 3) == 0x01
           && at(n - 2) == 0x88;
}

bool KAVBlockRead::readModeAnswer(const QByteArray &a, int which)
{
    // Only bytes 0, 4, 5 and 6 are checked.
    return a.size() == 8 && quint8(a.at(0)) == 0xA5 && quint8(a.at(4)) == 0x0E && quint8(a.at(5)) == which
           && quint8(a.at(6)) == 0x88;
}

QByteArray KAVBlockRead::answerData(const QByteArray &answer)
{
    // This drops 11 head bytes and 12 tail bytes; bytes 3 to 6 of the head hold the address that
    // was read.
    return answer.mid(11, answer.size() - kAnswerOverhead);
}

QByteArray KAVBlockRead::locateRequest() const
{
    return request(m_start == 0 ? kSummaryCell : m_start, 4);
}

QByteArray KAVBlockRead::headRequest(const QByteArray &cellAnswer) const
{
    if (!answerAccepted(cellAnswer) || answerData(cellAnswer).size() < 4)
        return QByteArray();
    // The block's address is the first 4 data bytes of the cell's answer.
    const quint32 address = be32(cellAnswer, 11);
    return address == 0 ? QByteArray() : request(address, 6);
}

bool KAVBlockRead::begin(const QByteArray &a)
{
    // Clearing comes first, so a refused answer leaves complete() false.
    m_total = 0;
    m_data.clear();
    if (!answerAccepted(a))
        return false;
    const QByteArray data = answerData(a);
    quint64 total;
    if (m_start == 0) {
        if (data.size() < 6)
            return false;
        // L follows 2 lead bytes, and adding 6 counts the head itself. L = 100 gives a total of
        // 106.
        total = quint64(be32(a, 13)) + 6;
    } else {
        if (data.size() < 4)
            return false;
        total = be32(a, 11);
    }
    if (total < 1 || total > kMaxTotal)
        return false;
    // Reading restarts at the head's own address, so the head is read again as part of the block.
    m_address = be32(a, 3);
    m_total = quint32(total);
    return true;
}

int KAVBlockRead::nextLength(int largest) const
{
    // With 300 bytes remaining and a largest piece of 272, requests ask for 272 and then 28.
    return int(qMin<quint32>(remaining(), quint32(qMax(1, largest))));
}

bool KAVBlockRead::take(const QByteArray &answer)
{
    // The address must equal nextAddress(), so repeated or out-of-order answers are refused.
    if (m_total == 0 || !answerAccepted(answer) || be32(answer, 3) != nextAddress())
        return false;
    const QByteArray data = answerData(answer);
    if (data.isEmpty() || quint32(data.size()) > remaining())
        return false;
    m_data.append(data);
    return true;
}

QByteArray KAVBlockRead::block() const
{
    if (!complete())
        return QByteArray();
    // This strips the length head: a total of 106 yields 100 bytes for the summary.
    return m_data.mid(m_start == 0 ? 6 : 4);
}
