#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QIODevice;

// The resource download protocol's pieces that need no connection: the messages the
// program sends, the limits it puts on what it receives, and the rules for names that
// come from the server.
namespace KAVDownloadProtocol {

// Download kinds (the type of dlStartConnect).
enum Kind { Configuration = 0, Fonts = 1, Firmware = 2, Backgrounds = 3, Models = 4 };

constexpr quint16 kDefaultPort = 36991;

// 00, the stamp's length, the stamp (URL-safe Base64 with padding of the local time as
// "yyyyMMddhhmmss"), the lower-case hex MD5 of key + time: 54 bytes.
QByteArray authentication(const QString &serviceKey, const QDateTime &localTime);
// 01 and the UTF-8 path.
QByteArray fileRequest(const QString &path);

// "host" or "host:port" of the setting; false when empty or malformed.
bool parseServer(const QString &text, QString *host, quint16 *port);

// The largest content the program takes for an index, and for a file of a kind.
quint32 indexCeiling();
quint32 fileCeiling(int kind);

// A name from the server that may become a file name in a download folder: a plain base
// name (no separators, "..", ":", leading ".", control characters, "," or "|"); fonts
// must also end in ".ttf", ".otf" or ".ttc".
bool acceptableFileName(int kind, const QString &name);

// Gathers one length-prefixed content: 4 bytes big-endian total, then the content,
// possibly spread over many reads (the 4 bytes themselves included).
class Receiver
{
public:
    enum State { Waiting, Complete, TooLarge };

    void reset(quint32 ceiling);
    // Takes bytes from the stream; returns how many belong to this content (the rest
    // belongs to what follows).
    int feed(const char *data, int size);
    // Reads what belongs to this content straight from the device (no copy in between).
    void feedFrom(QIODevice *device);
    State state() const { return m_state; }
    bool lengthKnown() const { return m_header.size() == 4; }
    quint32 expected() const { return m_expected; }
    quint32 received() const { return m_received; }
    // Percent of the content received; 100 for an empty content.
    int percent() const;
    const QByteArray &content() const { return m_content; }
    QByteArray take();

private:
    quint32 m_ceiling = 0;
    quint32 m_expected = 0;
    QByteArray m_header;
    QByteArray m_content; // sized to the length once it is known
    quint32 m_received = 0;
    State m_state = Waiting;
    bool takeLength();
};

} // namespace KAVDownloadProtocol
