#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

// One usable local IPv4 address, as the search and the announcement use it.
struct LocalInterfaceInfo
{
    QString netmask;       // dotted text
    QString mac;           // the platform's text, colon-separated pairs
    QHostAddress address;
    QHostAddress broadcast;
};

// What a search reply or a status report says about one controller.
struct ControllerReport
{
    QString num;
    QString name;      // the number when the reply names none
    QString mac;       // "00-1A-2B-3C-4D-5E", or empty
    QString cardPwd;   // status reports only
};

// The discovery datagrams and their readers; pure functions, no sockets.
namespace KAVDiscovery {

constexpr quint16 kControllerUdpPort = 36996;
constexpr quint16 kControllerTcpPort = 36990;
constexpr quint16 kServerPort = 36998;

// Up, running, not loopback, IPv4 other than 127.0.0.1; interface order, then entry order.
QList<LocalInterfaceInfo> usableLocalAddresses();

// The whole search datagram (rpac envelope included) carrying the reply port.
QByteArray searchDatagram(quint16 replyPort);
// The whole announcement datagram; empty when the interface's hardware address is not six
// bytes (a tunnel), so the payload always keeps its 30 bytes.
QByteArray announcementDatagram(const LocalInterfaceInfo &local, quint16 statusPort);

// The payloads of the rpac frames of one datagram, in order; a frame failing the check
// ends the datagram (what came before it is kept).
QList<QByteArray> framePayloads(QByteArray datagram);

// Number at payload offset 6: text up to 00/FF (never past 29), or a count and that many
// bytes in lower-case hex without padding.
QString controllerNumber(const QByteArray &payload);
// Name at offset 44 up to 00/FF, never past offset 99 (bytes 100.. hold the password).
QString controllerName(const QByteArray &payload);
// "%1-%2-…" of bytes 31..36 when byte 30 is not 0.
QString controllerMac(const QByteArray &payload);

// A search reply (bytes 4..5 = 81 03); false for any other payload.
bool parseSearchReply(const QByteArray &payload, ControllerReport *out);
// A status report, kind 03: as a search reply plus the password at 100..107.
bool parseStatusReport(const QByteArray &payload, ControllerReport *out);

// The longest prefix of text whose UTF-8 form fits in maxBytes, cut at a character.
QByteArray utf8Prefix(const QString &text, int maxBytes);
// The 64-byte block of the 05 40 frames: name cut to 56 bytes, password to 8.
QByteArray namePasswordBlock(const QString &name, const QString &password);
// Text of bytes [from, to) of payload, up to the first 00 or FF.
QString fieldText(const QByteArray &payload, int from, int to);

} // namespace KAVDiscovery
