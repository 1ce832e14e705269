#pragma once

#include <QByteArray>
#include <QString>

class KAVCommand;
class QTcpSocket;

// Reads blocks of controller memory over an open connection: the summary block of the
// last play data and the phone-message text. The read-back, the LAN transfer side and the
// direct send's pool thread all read through these, each with its own socket and frame
// builder.
namespace KAVMemoryRead {

struct Link
{
    QTcpSocket *socket = nullptr;
    const KAVCommand *command = nullptr;
    bool rpac = false; // local network: every frame in an rpac envelope, the name first
    int *answers = nullptr; // when set, counts the requests that had an answer
};

// One request and its answer: raw frames (expected as requestReply takes it), or one
// whole rpac frame's payload. The answer's length, or -1.
int exchange(const Link &link, QByteArray &frame, const QString &name, int expected, int waitMs);
// The open-read (open) or close-read frame, and whether the controller took it.
bool readMode(const Link &link, const QString &name, bool open);
// A block of memory (start 0: the summary block) into out; 0 on success, 2 otherwise.
int readBlock(const Link &link, QByteArray &out, int start, const QString &name, int seconds, bool withReadMode);
// The phone messages the next play data carries forward; out stays as it is when the
// controller holds none that can be read.
void readPhoneMessages(const Link &link, QByteArray &out, const QString &name);
// The phone messages of a phone-message text (at most nine, none of 1000 characters).
QByteArray phoneMessagesOf(const QByteArray &block);

} // namespace KAVMemoryRead
