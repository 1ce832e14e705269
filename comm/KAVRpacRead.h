#pragma once

#include <QByteArray>

class QTcpSocket;

namespace KAVRpacRead {

// Reads until the buffer holds one whole "rpac" frame or waitMs pass; what came so far.
QByteArray wholeFrame(QTcpSocket *socket, int waitMs);

// The payload of a checked frame, header removed; false when the frame fails its check.
bool payload(QByteArray frame, QByteArray *out);

} // namespace KAVRpacRead
