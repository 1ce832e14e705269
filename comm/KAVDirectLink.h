#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include "comm/KAVCommand.h"

class QTcpSocket;

// The link to one controller in direct mode: its address, the password in use, whether it
// wants the password enciphered, the passwords to offer and its version. A plain value, so
// a transfer task can be handed a copy and report back what changed.
class KAVDirectLink
{
public:
    enum Result { Connected = 0, WrongPassword = 1, Failed = 2, Wait = 3, NotConnected = 4 };
    static constexpr quint16 port = 25622;
    // A direct reply never grows beyond this: the largest length a reply can announce.
    static constexpr int maxReply = 65538;

    QString controllerAddress = QStringLiteral("192.168.47.1");
    QString password;           // the current password
    int encryptState = -1;      // -1 unknown, 0 plain, 1 enciphered
    QStringList candidates;
    int candidateIndex = 0;
    int modelCode = 0, major = 0, minor = 0;
    // Set by connect(): the password the controller accepted (empty when none was needed).
    QString acceptedPassword;
    // Set by connect(): the connection was made and then a request went unanswered.
    bool silent = false;
    // When set, the local address connect() binds to: found by whoever handed this copy to a
    // task a moment before, so that the task does not walk every interface again.
    QHostAddress knownLocal;

    // Fills the candidate list: the password given, the current password, the passwords
    // saved for this controller and the default one. Nothing saved for other controllers,
    // no account password and no history: whatever answers here receives every candidate.
    void buildCandidates(const QString &given, const QString &defaultPassword,
                         const QStringList &savedForController);

    // The local IPv4 address whose network (address and mask) holds the controller's
    // address; null when the computer is not on the controller's network.
    QHostAddress localAddress() const;
    static QHostAddress localAddressFor(const QHostAddress &controller);

    // Connects (bound to the local address on the controller's network) and logs in by the
    // candidates. command's encrypt flag follows the controller's answer. Result codes as
    // enum Result; the socket stays connected on Connected.
    int connect(QTcpSocket *socket, int timeoutMs, bool withPassword, KAVCommand &command,
                const QString &defaultPassword);

    // Writes frame and reads the reply into it. expected: -1 what arrives, -2 the length
    // announced by the first two bytes plus 3, n that many bytes. Returns the reply
    // length or -1. Never reads more than maxReply bytes.
    static int requestReply(QTcpSocket *socket, QByteArray &frame, int timeoutMs, int expected);

private:
    int open(QTcpSocket *socket, const QHostAddress &local) const;
    static QByteArray plainLogin(const QString &password);
};
