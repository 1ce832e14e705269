/*
 * Reads one rpac frame from a socket and strips it. wholeFrame gathers bytes until the parsed
 * header shows the frame is complete, and payload checks and unpacks what was gathered.
 */
#include "comm/KAVRpacRead.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include "comm/KAVDeadline.h"
#include "model/KAVPublicTools.h"

QByteArray KAVRpacRead::wholeFrame(QTcpSocket *s, int waitMs)
{
    QByteArray buf;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs && !KAVDeadline::over()) {
        int l1, l2, kind, l3, offset;
        quint32 length;
        // A declared length over kRpacMaxData also ends the wait early; such a frame then fails in
        // payload.
        if (KAVPublicTools::parseRpacHeader(buf, l1, l2, kind, l3, offset, length) && buf.size() >= offset
            && (length > KAVPublicTools::kRpacMaxData || qint64(buf.size()) >= qint64(offset) + length))
            break;
        // Waits at least 1 ms for the time left, and stops when nothing arrives.
        if (!KAVDeadline::waitForReadyRead(*s, int(qMax<qint64>(1, waitMs - t.elapsed()))))
            break;
        buf += s->readAll();
    }
    return buf;
}

// The frame is taken by value, so unpacking it in place leaves the caller's bytes as they were;
// out is set only on success.
bool KAVRpacRead::payload(QByteArray frame, QByteArray *out)
{
    if (!KAVPublicTools::checkRpac(frame) || !KAVPublicTools::unpackRpac(frame))
        return false;
    *out = frame;
    return true;
}
