/*
 * Reads controller memory over one socket, either as raw request-reply frames or with each frame
 * in an rpac envelope. readBlock can bracket a read with open-read and close-read frames, locates
 * the block, then asks for pieces until KAVBlockRead reports it complete, the time limit passes or
 * the exchange deadline is over. readPhoneMessages first asks for the address of the phone-message
 * text, reads the block there without a name, and trims the messages it holds.
 */
#include "comm/KAVMemoryRead.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTcpSocket>

#include "comm/KAVBlockRead.h"
#include "comm/KAVCommand.h"
#include "comm/KAVDeadline.h"
#include "comm/KAVDirectLink.h"
#include "comm/KAVRpacRead.h"
#include "comm/KAVTimings.h"
#include "model/KAVPublicTools.h"

namespace KAVMemoryRead {

namespace {

const QString kSummaryMark = QStringLiteral("DuvUvizeDiz");
const QString kPartMark = QStringLiteral("-K)HPHMSG(V-");
const QString kMessageMark = QStringLiteral("DuvUvizeDiz:");

quint32 be32At(const QByteArray &b, int i)
{
    // Bytes past the end give 0, which readPhoneMessages treats as no address.
    return i + 4 <= b.size() ? KAVPublicTools::readBigEndian(b.constData() + i, 4) : 0;
}

} // namespace

namespace {
int counted(const Link &link, int length)
{
    // Only answers with a positive length are counted, so a failed request (-1) or an empty one
    // (0) is not.
    if (link.answers && length > 0)
        ++*link.answers;
    return length;
}
} // namespace

int exchange(const Link &link, QByteArray &frame, const QString &name, int expected, int waitMs)
{
    if (!link.rpac)
        return counted(link, KAVDirectLink::requestReply(link.socket, frame, waitMs, expected));
    QByteArray packed = frame;
    // With the request cleared, a failed pack or read leaves the caller parsing an empty frame
    // rather than its own request.
    frame.clear();
    if (!KAVPublicTools::packRpac(packed, name, QString(), 1, 4))
        return -1;
    link.socket->write(packed);
    while (link.socket->bytesToWrite() > 0)
        if (!KAVDeadline::waitForBytesWritten(*link.socket, KAVTimings::current().writeMs))
            return -1;
    const QByteArray whole = KAVRpacRead::wholeFrame(link.socket, waitMs);
    // Any bytes received count as an answer here, even when the frame then fails its check.
    if (!whole.isEmpty() && link.answers)
        ++*link.answers;
    if (!KAVRpacRead::payload(whole, &frame))
        return -1;
    return frame.size();
}

bool readMode(const Link &link, const QString &name, bool open)
{
    QByteArray f;
    if (open)
        link.command->readProgramHeader(f);
    else
        link.command->readProgramSetting(f);
    // The length is not used: readModeAnswer judges the frame, which is empty or partial after a
    // failure.
    exchange(link, f, name, 8, KAVTimings::current().replyMs);
    return KAVBlockRead::readModeAnswer(f, open ? 0x01 : 0x02);
}

int readBlock(const Link &link, QByteArray &out, int start, const QString &name, int seconds, bool withReadMode)
{
    const KAVTimings t = KAVTimings::current();
    QElapsedTimer clock;
    clock.start();
    // The smaller of the caller's seconds and blockLimitMs, so 15 seconds becomes 15000 ms unless
    // blockLimitMs is lower.
    const qint64 limitMs = qMin<qint64>(qint64(seconds) * 1000, t.blockLimitMs);
    int result = 2;
    if (start < 0)
        return result;
    if (!withReadMode || readMode(link, name, true)) {
        KAVBlockRead reader{quint32(start)};
        const int head = KAVBlockRead::kAnswerOverhead;
        QByteArray f = reader.locateRequest();
        exchange(link, f, name, 4 + head, t.replyMs);
        // Only the summary block at 0 needs the extra head request built from the locate answer.
        if (start == 0) {
            f = reader.headRequest(f);
            if (!f.isEmpty())
                exchange(link, f, name, 6 + head, t.replyMs);
        }
        if (reader.begin(f)) {
            const int largest = KAVBlockRead::largestPiece(!link.rpac, name);
            bool ok = true;
            // Stops on a piece that take() refuses, on completion, at the time limit or when the
            // exchange deadline is over.
            while (ok && !reader.complete() && clock.elapsed() <= limitMs && !KAVDeadline::over()) {
                const int length = reader.nextLength(largest);
                f = reader.nextRequest(largest);
                exchange(link, f, name, length + head, t.pieceWaitMs);
                ok = reader.take(f);
            }
            if (reader.complete()) {
                out = reader.block();
                result = 0;
                KAVDeadline::pause(t.retryPauseMs);
            }
        }
    }
    // The close-read frame goes out whether or not the open or the read succeeded.
    if (withReadMode)
        readMode(link, name, false);
    return result;
}

QByteArray phoneMessagesOf(const QByteArray &block)
{
    const QString text = QString::fromUtf8(block);
    const QStringList parts = text.split(kPartMark, Qt::KeepEmptyParts);
    // With exactly three parts, only the text before the first part mark holds the messages;
    // otherwise the whole text does.
    QStringList pieces = (parts.size() == 3 ? parts.first() : text).split(kMessageMark, Qt::KeepEmptyParts);
    pieces.removeAll(QString());
    // Trimming to the last nine happens before long pieces are dropped, so 11 pieces with one long
    // one among the last nine leave 8.
    while (pieces.size() > 9)
        pieces.removeFirst();
    for (int i = pieces.size() - 1; i >= 0; --i)
        if (pieces.at(i).size() >= 1000)
            pieces.removeAt(i);
    // The result always starts with the message mark, even when no piece is left.
    return (kMessageMark + pieces.join(kMessageMark)).toUtf8();
}

void readPhoneMessages(const Link &link, QByteArray &out, const QString &name)
{
    QByteArray f;
    link.command->readMemory13(f);
    exchange(link, f, name, 4 + KAVBlockRead::kAnswerOverhead, KAVTimings::current().replyMs);
    // The answer must be accepted and carry at least four data bytes; the address is read
    // big-endian at offset 11.
    if (!KAVBlockRead::answerAccepted(f) || KAVBlockRead::answerData(f).size() < 4)
        return;
    const quint32 address = be32At(f, 11);
    if (address == 0 || address > KAVBlockRead::kMaxTotal)
        return;
    QByteArray block;
    // The read mode brackets the read only on an rpac link.
    if (readBlock(link, block, int(address), QString(), 15, link.rpac) != 0)
        return;
    if (!block.startsWith(kSummaryMark.toUtf8()))
        return;
    out = phoneMessagesOf(block);
}

} // namespace KAVMemoryRead
