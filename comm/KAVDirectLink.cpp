/*
 * Connects a TCP socket to one controller from the local address on its network and logs in by
 * trying the candidate passwords in order. A first probe tells whether the controller wants the
 * password plain or enciphered; a plain login sends each candidate on a fresh connection, an
 * enciphered one answers a new challenge from command for each. requestReply() does every write
 * and read, within the timings' waits and the thread's deadline scope.
 */
#include "comm/KAVDirectLink.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QTcpSocket>

#include "comm/KAVDeadline.h"
#include "comm/KAVTimings.h"


void KAVDirectLink::buildCandidates(const QString &given, const QString &defaultPassword,
                                    const QStringList &savedForController)
{
    // Order: the given password, the current one when it differs from both others, the default,
    // then the saved ones; empties and repeats are skipped.
    candidates.clear();
    auto add = [this](const QString &p) {
        if (!p.isEmpty() && !candidates.contains(p))
            candidates << p;
    };
    add(given);
    if (password != defaultPassword && password != given)
        add(password);
    add(defaultPassword);
    for (const QString &p : savedForController)
        add(p);
    candidateIndex = 0;
}

QHostAddress KAVDirectLink::localAddressFor(const QHostAddress &controller)
{
    if (controller.protocol() != QAbstractSocket::IPv4Protocol)
        return QHostAddress();
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nif : interfaces) {
        for (const QNetworkAddressEntry &e : nif.addressEntries()) {
            const QHostAddress ip = e.ip();
            if (ip.isNull() || ip.protocol() != QAbstractSocket::IPv4Protocol || e.prefixLength() < 0)
                continue;
            // The first address whose network holds the controller wins, in interface order.
            if (controller.isInSubnet(ip, e.prefixLength()))
                return ip;
        }
    }
    return QHostAddress();
}

QHostAddress KAVDirectLink::localAddress() const
{
    return localAddressFor(QHostAddress(controllerAddress));
}

int KAVDirectLink::open(QTcpSocket *socket, const QHostAddress &local) const
{
    // bound to the local address on the controller's network
    return KAVDeadline::connect(*socket, QHostAddress(controllerAddress), port, KAVTimings::current().connectMs, local)
               ? Connected
               : NotConnected;
}

QByteArray KAVDirectLink::plainLogin(const QString &password)
{
    // The length byte counts the bytes sent; a longer text would wrap it.
    const QByteArray text = password.toUtf8();
    // Frame of "abc": the seven header bytes, a length byte of 3, the three bytes and the closing
    // byte, 12 in all. Text longer than 255 bytes gives an empty frame.
    if (text.size() > 255)
        return {};
    QByteArray frame = QByteArray::fromHex("AA55AA55000081");
    frame.append(char(text.size()));
    frame.append(text);
    frame.append(char(0x04));
    return frame;
}

namespace {
// The verdict byte of a login answer: A5 00 5A 00 00 00 <letter> <verdict> AC.
int loginVerdict(const QByteArray &reply)
{
    // Reads byte 7 unchecked: callers only pass replies of 8 bytes or more.
    switch (uchar(reply.at(7))) {
    case 0xA1:
    case 0xA2:
        return KAVDirectLink::Connected;
    case 0xA3:
        return KAVDirectLink::WrongPassword;
    case 0xA4:
        return KAVDirectLink::Wait;
    default:
        return KAVDirectLink::Failed;
    }
}
} // namespace

int KAVDirectLink::connect(QTcpSocket *socket, int timeoutMs, bool withPassword,
                           KAVCommand &command, const QString &defaultPassword)
{
    // Cleared first so a failed call never reports an earlier success.
    acceptedPassword.clear();
    silent = false;
    const QHostAddress local = knownLocal.isNull() ? localAddress() : knownLocal;
    if (local.isNull())
        return NotConnected;
    if (open(socket, local) != Connected)
        return NotConnected;
    if (!withPassword)
        return Connected;
    if (candidates.isEmpty())
        candidates << defaultPassword;

    const int replyMs = KAVTimings::current().replyMs;
    QByteArray challenge;
    // Unknown mode: the probe's reply decides; an enciphered answer is kept as the first challenge
    // so the first candidate needs no second probe.
    if (encryptState == -1) {
        QByteArray frame;
        command.probe(frame);
        if (requestReply(socket, frame, timeoutMs, -1) <= 0) {
            socket->abort();
            silent = true;
            return Failed;
        }
        if (frame.size() > 10 && uchar(frame.at(6)) == 'Y') {
            encryptState = 1;
            command.setEncrypt(1);
            challenge = frame;
        } else if ((frame.size() == 9 && uchar(frame.at(6)) == 'Q')
                   || (frame.size() == 8 && uchar(frame.at(0)) == 0xA5)) {
            // plain: log in below
        } else {
            socket->abort();
            return Failed;
        }
    } else if (encryptState == 0) {
        // Known plain: the connection alone is returned as Connected, with no password sent.
        return Connected;
    }

    if (encryptState != 1) {
        // Plain login: the controller takes one attempt per connection.
        if (open(socket, local) != Connected)
            return NotConnected;
        int result = Failed;
        for (candidateIndex = 0; candidateIndex < candidates.size(); ++candidateIndex) {
            // An empty entry stands for the default password.
            const QString candidate =
                candidates.at(candidateIndex).isEmpty() ? defaultPassword : candidates.at(candidateIndex);
            QByteArray frame = plainLogin(candidate);
            if (frame.isEmpty()) {
                result = WrongPassword; // a text no controller can hold
                continue;
            }
            const int n = requestReply(socket, frame, replyMs, -1);
            silent = n <= 0;
            // Only a 9-byte reply with 'Q' at offset 6 carries a verdict; any other reply counts
            // as Failed.
            result = (n == 9 && uchar(frame.at(6)) == 'Q') ? loginVerdict(frame) : Failed;
            // Reopened after every attempt, the accepted one included, so on Connected the caller
            // holds a fresh connection; when all fail the last attempt's result is returned.
            if (open(socket, local) != Connected)
                return NotConnected;
            if (result == Connected) {
                encryptState = 0;
                command.setEncrypt(0);
                acceptedPassword = candidate;
                return Connected;
            }
        }
        return result;
    }

    // Enciphered login: each attempt answers a fresh challenge.
    for (candidateIndex = 0; candidateIndex < candidates.size(); ++candidateIndex) {
        // Later candidates probe again on the connection opened after the previous refusal.
        if (challenge.isEmpty()) {
            QByteArray frame;
            command.probe(frame);
            if (requestReply(socket, frame, timeoutMs, -1) <= 0) {
                socket->abort();
                silent = true;
                return Failed;
            }
            challenge = frame;
        }
        const QString candidate =
            candidates.at(candidateIndex).isEmpty() ? defaultPassword : candidates.at(candidateIndex);
        QByteArray frame = challenge;
        challenge.clear();
        if (!command.answerChallenge(candidate, frame)) {
            socket->abort();
            return Failed;
        }
        const int n = requestReply(socket, frame, replyMs, -1);
        if (n < 8) {
            socket->abort();
            silent = n <= 0;
            return Failed;
        }
        const int verdict = loginVerdict(frame);
        if (verdict == Connected) {
            encryptState = 1;
            command.setEncrypt(1);
            acceptedPassword = candidate;
            return Connected;
        }
        socket->abort();
        // Any verdict other than a wrong password ends the loop as Failed, Wait included; refusal
        // of the last candidate ends it as WrongPassword.
        if (verdict != WrongPassword || candidateIndex + 1 == candidates.size())
            return verdict == WrongPassword ? WrongPassword : Failed;
        if (open(socket, local) != Connected)
            return NotConnected;
    }
    return Failed;
}

int KAVDirectLink::requestReply(QTcpSocket *socket, QByteArray &frame, int timeoutMs, int expected)
{
    // frame is both request and reply; it is emptied before any reply is read.
    if (!socket || frame.isEmpty()) {
        frame.clear();
        return -1;
    }
    const qint64 written = socket->write(frame);
    frame.clear();
    if (written <= 0)
        return -1;
    const int writeMs = KAVTimings::current().writeMs;
    // Each round of the write wait gets writeMs afresh; one that times out fails the request.
    while (socket->bytesToWrite() > 0) {
        if (!KAVDeadline::waitForBytesWritten(*socket, writeMs))
            return -1;
    }
    if (!KAVDeadline::waitForReadyRead(*socket, timeoutMs))
        return -1;
    frame = socket->read(expected > 0 ? qMin(expected, maxReply) : maxReply);
    if (frame.isEmpty())
        return -1;
    // A reply made of one repeated byte is returned as it came, without length handling.
    if (frame.count(frame.at(0)) == frame.size())
        return frame.size();
    if (expected == -2) {
        if (frame.size() < 2)
            return frame.size();
        // Example: first bytes 00 05 announce 5, so 8 bytes are awaited.
        expected = ((uchar(frame.at(0)) << 8) | uchar(frame.at(1))) + 3;
    }
    expected = qMin(expected, maxReply);
    // With -1, or a reply already complete, what arrived is the answer.
    if (expected < 1 || frame.size() >= expected)
        return frame.size();
    QElapsedTimer timer;
    timer.start();
    // The rest is read until complete, timeoutMs from here runs out, the deadline passes, the path
    // closes or the socket drops; a short frame is returned as it stands.
    while (frame.size() < expected && timer.elapsed() < timeoutMs && !KAVDeadline::over()) {
        if (!KAVDeadline::waitForReadyRead(*socket, int(qMin<qint64>(3000, timeoutMs - timer.elapsed()))))
            if (socket->state() != QAbstractSocket::ConnectedState)
                break;
        frame += socket->read(expected - frame.size());
    }
    return frame.size();
}
