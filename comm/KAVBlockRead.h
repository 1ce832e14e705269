#pragma once

#include <QByteArray>
#include <QString>

// Where the next piece of a block in controller memory is, how much to ask for, when the
// block is whole and what to strip. The direct read, the LAN read and the TCP-server
// read-back all go through it, so they give the same block. No sockets here: the caller
// writes request() and hands every answer to take().
class KAVBlockRead
{
public:
    static constexpr int kDirectPiece = 8169;      // largest piece on the direct link
    static constexpr int kRpacPieceBase = 282;     // minus the controller number's length
    static constexpr quint32 kMaxTotal = 0x7FFFFF;
    static constexpr int kAnswerOverhead = 23;     // head 11 bytes, tail 12 bytes
    static constexpr quint32 kSummaryCell = 0x21;  // holds the summary block's address
    static constexpr quint32 kPhoneCell = 0x0D;    // holds the phone-message text's address

    // start 0: the summary block (2 bytes, 32-bit length L, L bytes), found through the
    // cell at 0x21. start > 0: a block at that address beginning with its 32-bit total.
    explicit KAVBlockRead(quint32 start = 0) : m_start(start) {}

    static int largestPiece(bool direct, const QString &name);
    // The memory-read frame (AA 55 AA 55 00 00 AC 01, address, length, 04).
    static QByteArray request(quint32 address, quint32 length);
    // A memory-read answer for command 01: A5 00 5A … A5 00 A5 00 AC 01 88 x.
    static bool answerAccepted(const QByteArray &answer);
    // The 8-byte answer A5 .. .. .. 0E which 88 .. to the open-read (01) or close-read (02) frame.
    static bool readModeAnswer(const QByteArray &answer, int which);
    // The data of an accepted answer (bytes 11 .. length − 13).
    static QByteArray answerData(const QByteArray &answer);

    // The request that locates the block: 4 bytes at 0x21 (summary) or at start.
    QByteArray locateRequest() const;
    // For the summary: the request of the block's 6-byte head at the address the 0x21
    // answer holds; empty when the answer is refused or the address is 0.
    QByteArray headRequest(const QByteArray &cellAnswer) const;
    // Takes the answer that holds the total (the 6-byte head, or the 4 bytes at start):
    // false when it is refused or the total is outside 1 … 0x7FFFFF.
    bool begin(const QByteArray &totalAnswer);

    quint32 total() const { return m_total; }
    quint32 remaining() const { return m_total - quint32(m_data.size()); }
    quint32 nextAddress() const { return m_address + quint32(m_data.size()); }
    int nextLength(int largest) const;
    QByteArray nextRequest(int largest) const { return request(nextAddress(), quint32(nextLength(largest))); }
    // Appends a piece's data: false when the answer is refused, reads another address, or
    // holds nothing or more than was asked for.
    bool take(const QByteArray &answer);
    bool complete() const { return m_total > 0 && remaining() == 0; }
    // The whole block without its length head (6 bytes for the summary, 4 otherwise).
    QByteArray block() const;

private:
    quint32 m_start = 0;
    quint32 m_address = 0;
    quint32 m_total = 0;
    QByteArray m_data;
};
