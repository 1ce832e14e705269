#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

// The operations every layer needs: the settings store, GB2312 and UTF-8 text,
// big-endian fields of controller records, the field-template parser, the image
// pipeline of picture and video areas, and the "rpac" frame.
//
// The static members keep no state and may be called from worker tasks. Each object
// owns its own settings handle; a worker that reads settings uses an object of its own.
class KAVPublicTools : public QObject
{
    Q_OBJECT
public:
    explicit KAVPublicTools(QObject *parent = nullptr);

    // The field separator of program, area and item texts ("-K)H(V-").
    static const QString &fieldSeparator();
    QString separator() const { return m_separator; }

    // Settings store. No operation applies a default: a key never written reads as
    // 0 or as the empty text; callers that need another default ask contains() first.
    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    int intValue(const QString &key) const;
    QString stringValue(const QString &key) const;
    void setStringValue(const QString &key, const QString &value);
    void setIntValue(const QString &key, int value);
    void removeValue(const QString &key);

    // Text conversion.
    static QByteArray gb2312ToUtf8(const char *data, int size);
    static QByteArray toGb2312(const QString &text);

    // Big-endian fields, most significant byte first.
    static void appendBigEndian(QByteArray &out, int value, int width);
    static void writeBigEndian(QByteArray &out, int position, int value, int width);
    static quint32 readBigEndian(const char *data, int width);

    // One item of a byte-record template: "v" (one byte) or "(n)v" (n bytes).
    static void parseRepeatValue(const QString &item, int &width, int &value);

    // Images.
    static bool isAllBlack(const uchar *pixels, int byteCount);
    // Prepares a picture or video frame for an area: format, crop, rotation, mirror,
    // scaling, gamma and dithering, in that order. The three ints after the height
    // are kept for the callers' sake and not read.
    void transformImage(QImage &image, const QString &crop, bool mirror, int quarterTurns,
                        int scaleMode, double gamma, int width, int height,
                        int unused1, int unused2, int unused3, int ditherMode, int bits) const;
    static void ditherImage(QImage &image, int ditherMode, int bits);
    // The part of a picture of the given size that a crop text keeps (possibly empty);
    // false when the text asks for no crop.
    static bool cropRectangle(const QString &crop, const QSize &picture, QRect *inside);

    // "rpac" frames. Names are at most kRpacMaxName bytes; a frame declaring more
    // than kRpacMaxData bytes of data is refused by the readers.
    static constexpr int kRpacMaxName = 127;
    static constexpr quint32 kRpacMaxData = 16u * 1024u * 1024u;

    // The header for the data (not the data itself); empty when a name is too long.
    static QByteArray rpacHeader(const QByteArray &data, const QByteArray &name1,
                                 const QByteArray &name2, quint8 type, quint8 flag,
                                 const QByteArray *name3 = nullptr, quint32 sum = 0xFFFFFFFFu);
    // The header for data of the given length and byte sum that is not at hand as one array.
    static QByteArray rpacHeaderFor(quint32 length, quint32 sum, const QByteArray &name1,
                                    const QByteArray &name2, quint8 type, quint8 flag,
                                    const QByteArray *name3 = nullptr);
    // The header with two numeric names for data sent as the parts one after another,
    // without joining them (megabytes are not copied for a header).
    static QByteArray rpacIdsHeader(const QList<QByteArray> &parts, int id1, int id2, quint8 type,
                                    quint8 flag);
    static quint32 byteSum(const QByteArray &data);
    // Puts the header in front of the data; false (data unchanged) when a name is too long.
    static bool packRpac(QByteArray &data, const QString &name1, const QString &name2,
                         quint8 type, quint8 flag, const QByteArray *name3 = nullptr);
    static bool packRpacIds(QByteArray &data, int id1, int id2, quint8 type, quint8 flag,
                            const QByteArray *name3 = nullptr);
    static bool parseRpacHeader(const QByteArray &frame, int &len1, int &len2, int &kind,
                                int &len3, int &dataOffset, quint32 &dataLength);
    static bool checkRpac(const QByteArray &frame);
    static bool unpackRpac(QByteArray &frame);

private:
    void restrictSettingsFile();

    QString m_separator;
    QSettings m_settings;
};
