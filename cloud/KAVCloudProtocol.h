#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The bytes of the cloud link: the requests the program sends to the cloud server, the
// envelope around them, and the readers of the server's answers. No sockets, no state.
// Readers never look past the payload they are given.
class KAVCloudProtocol
{
public:
    static constexpr quint16 kDefaultPort = 36998;
    static constexpr int kMaxShortText = 255;          // a text behind a one-byte length
    static constexpr int kMaxName = 65535;             // the upload's name (two-byte length)
    static constexpr int kMaxDescription = 255;        // the upload's description
    static constexpr int kMaxLongJson = 0xFFFFFF;      // a JSON part behind a three-byte length
    static constexpr int kMaxShortJson = 0xFFFF;       // above this the upload is command 32

    enum Code {
        Login = 0,
        AddController = 2,
        DelDevice = 4,
        GetDevice = 7,
        ModifyPwd = 8,
        GetProgramFile = 14,
        UploadData = 15,
        Register = 18,
        TestOLStatus = 20,
        UploadLarge = 32,
        Renewal = 33,
    };

    // One rpac frame: type 0 to the server, 1 relayed to a device; the sender is the own
    // cloud id, the receiver 0 (the server) or a device number; flag 4, no third name.
    static QByteArray envelope(const QByteArray &payload, quint32 ownId, quint32 receiver, quint8 type);

    // The server address of a setting: "host" or "host:port" (port only with exactly two
    // parts, else the default). False for an empty host or a port that is not 1–65535.
    static bool serverAddress(const QString &text, QString *host, quint16 *port);

    // The entries of a device list that are decimal device numbers (32-bit), in order;
    // anything else is left out.
    static QList<quint32> deviceNumbers(const QString &list);
    // A decimal device number; false for anything else.
    static bool deviceNumber(const QString &text, quint32 *number);

    // Requests. Those with one-byte text lengths are empty when a text does not fit.
    static QByteArray login(const QString &code, const QString &digest);
    static QByteArray registration(const QString &code, const QString &digest, const QString &name,
                                   const QString &phone);
    static QByteArray addController(const QString &num, const QString &name);
    static QByteArray numberRequest(Code code, quint32 number); // DelU_C, GetProgramFile
    static QByteArray bare(Code code);                          // GetDevice, renewal list
    static QByteArray modifyPassword(const QString &oldDigest, const QString &newDigest);
    static QByteArray testOnline(const QList<quint32> &numbers);
    // Upload of a program (type 0) or firmware (other types). The name is cut within
    // 65535 UTF-8 bytes and the description within 255, at a character boundary; empty
    // when the JSON part is longer than a three-byte length holds.
    static QByteArray upload(int type, const QList<quint32> &numbers, const QByteArray &json,
                             const QString &name, const QString &description, const QByteArray &data);
    // The same request up to its data, which follows it on the wire (sent from where it is,
    // not copied behind the head).
    static QByteArray uploadHead(int type, const QList<quint32> &numbers, const QByteArray &json,
                                 const QString &name, const QString &description, int dataSize);
    // The envelope's header for a request written as head, then data.
    static QByteArray envelopeHead(const QByteArray &head, const QByteArray &data, quint32 ownId,
                                   quint32 receiver, quint8 type);
    // The UTF-8 bytes of text, cut to at most max bytes without splitting a character.
    static QByteArray utf8Within(const QString &text, int max);
    // "%1|%2|%3" of the bytes 4th, 3rd and 2nd from the end; empty for fewer than 4 bytes.
    static QString firmwareDescription(const QByteArray &data);

    // Answers of the server.
    struct Device
    {
        quint32 number = 0;
        QString text1, text2, text3;
        int online = 0;
        int cardCode = 0; // signed byte
        int version0 = 0;
        int version1 = 0;
        bool isLast = false;
    };
    // AddController success: false when the payload is shorter than its texts.
    static bool addedDevice(const QByteArray &payload, Device *device);
    // GetDevice success: the whole records from offset 3; a truncated record ends the walk
    // and the last whole record is marked last.
    static QList<Device> deviceList(const QByteArray &payload);
    // TestOLStatus: the numbers present, at most the count.
    static QList<quint32> onlineNumbers(const QByteArray &payload);
    // Three-byte numbers from offset 3 to the end (busy devices, renewal list).
    static QList<quint32> shortNumbers(const QByteArray &payload);
    // GetProgramFile success: the JSON when the length field matches the payload.
    static bool programFile(const QByteArray &payload, QByteArray *json);
    // A device's progress frame: false unless it is one, whole. done and total as sent.
    static bool progress(const QByteArray &payload, quint32 *done, quint32 *total);
};
