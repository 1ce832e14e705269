#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

#include "generate/RecordTemplate.h"
#include "generate/RowCompression.h"

class KAVScreen;

// Builds a screen's play data on a worker thread. Until the encoder is written this
// keeps the requests it receives and produces no data.
class GenerateData : public QObject
{
    Q_OBJECT
public:
    explicit GenerateData(QObject *parent = nullptr);

    // Settings key of the account's telephone number ("UserPhoneNum").
    void setPhoneKey(const QString &key) { m_phoneKey = key; }
    QString phoneKey() const { return m_phoneKey; }

    // The generated play data, or a firmware file's bytes for a direct upgrade.
    QByteArray data;

    int requestCount() const { return m_requests; }

    // Record templates (generate/RecordTemplate).
    using IndexTextRec = RecordTemplate::IndexTextRec;
    using TypedTextRec = RecordTemplate::TypedTextRec;
    static QString modbusCrcText(const QVector<int> &values);

    // Effects and frames on turned screens (generate/FrameArrangement).
    static int remapEffect(int areaType, int effect, int rotationMode);
    static bool supportsEffect(int effect, int areaType);
    static void arrangeFrameImage(QImage &frames, int effect, int frameHeight, int rotationMode);
    static QImage rotateImage(const QImage &source, int quarterTurns);

    // Bit planes (generate/BitPlanes). The members read the colour count and grey level of
    // the screen being generated; the static forms take them.
    void setPlaneFormat(int colorCount, int grayLevel);
    bool encodeImage(const QImage &image, QByteArray &out, int bandHeight, int effect,
                     int unused) const;
    bool imageToPlanes(const QImage &image, QByteArray &red, QByteArray &green, QByteArray &blue,
                       bool leftFill) const;
    static bool encodeImage(const QImage &image, QByteArray &out, int bandHeight, int effect,
                            int colorCount, int grayLevel);
    static bool imageToPlanes(const QImage &image, QByteArray &red, QByteArray &green,
                              QByteArray &blue, bool leftFill, int grayLevel);

    // Row reuse and compression (generate/RowCompression).
    using ReuseMap = RowCompression::ReuseMap;
    static void compressRle(const uchar *source, int length, QByteArray &out);
    static bool findSameBlock(const ReuseMap &map, const uchar *row, int length, quint32 key,
                              quint32 *link);
    // The row pass over one block's data with the generator's reuse map; counts reuses.
    RowCompression::BlockRows rowPass(const QByteArray &data, int blockHeight, int blockWidth,
                                      quint32 zeroRowLink, quint32 endLink);
    int reuseCount() const { return m_reuseCount; }

    // Time-zone block (generate/TimeZoneBlock).
    static void appendTimeZoneOffset(int index, QByteArray &out);

public slots:
    void gen(KAVScreen *screen, QByteArray additionalData);

signals:
    void genComplete(bool bResult);
    void progress(double percent);
    void errorOccurred(QString err);

private:
    QString m_phoneKey;
    int m_requests = 0;
    int m_colorCount = 0;
    int m_grayLevel = 0;
    ReuseMap m_reuseMap;
    int m_reuseCount = 0;
};
