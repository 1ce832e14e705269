#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>

#include "generate/RecordTemplate.h"
#include "generate/RowCompression.h"

class KAVInfo;
class KAVScreen;
class LEDImageDrawer;

// Builds a screen's play data. Every run works on its own copy of the screen, taken in the
// caller's thread, so the operator may go on editing (or delete the screen) meanwhile; runs
// of one generator follow each other, never overlap.
class GenerateData : public QObject
{
    Q_OBJECT
public:
    explicit GenerateData(QObject *parent = nullptr);
    // Waits for a queued or running job.
    ~GenerateData() override;

    // Settings key of the account's telephone number ("UserPhoneNum").
    void setPhoneKey(const QString &key) { m_phoneKey = key; }
    QString phoneKey() const { return m_phoneKey; }

    // The generated play data, or a firmware file's bytes for a direct upgrade.
    QByteArray data;

    // Runs the whole generation in the calling thread on a copy of screen taken first, and
    // leaves the play data in data before it returns. Always true.
    bool generate(KAVScreen *screen, QByteArray additionalData, bool emitProgress,
                  bool emitComplete);
    // The whole image a road hands on, generated in the calling thread by a generator of
    // its own (the shared one may be busy with a queued screen). Every road tells the
    // operator what the run had to cut: warn hears it before the image is returned.
    using Warn = std::function<void(const QString &)>;
    using Progress = std::function<void(double)>;
    static QByteArray forSending(KAVScreen *screen, const QByteArray &additionalData, const QString &phoneKey,
                                 const Warn &warn, const Progress &progress = Progress());
    // The screen a run reads: a new doubled copy for a double-sided portrait screen, else
    // screen itself. The caller frees a copy (it differs from screen).
    static KAVScreen *prepareScreen(KAVScreen *screen);
    // Border thickness of a border parameter ("lace-<image>-…"); 0 for no border.
    static int laceHeight(const QString &lacePara);
    // The pin weights of an extended-input pin list ("S1.3,S2.2" → "8","4").
    static QStringList pinWeights(const QString &pins);
    // The embedded screen document ({"Screen": …}), written by the one screen writer.
    static QJsonObject screenToJson(KAVScreen *screen);
    // Blocks until no job is queued or running.
    void waitForJobs();
    // Lets go of the image in data and of the rooms kept for a next run, for when none is
    // expected soon (a send has ended). A run still queued or working is not disturbed.
    void releaseBuffers();

    // Parameter record tree (function blocks, their groups and function records).
    struct PairRec
    {
        QVector<RecordTemplate::TypedTextRec> longEntries;
        QVector<RecordTemplate::IndexTextRec> shortEntries;
        int number = 0;
    };
    struct RecordGroup
    {
        QVector<PairRec> records;
        int kind = 0;
    };
    struct CountRec
    {
        int a = 0, b = 0, c = 0, d = 0;
        QVector<RecordGroup> groups;
    };
    // Schedule-group text ("kind+number-conditions.actions*…;…"): appends the groups it
    // accepts; pieces without "+" or "-", without one ".", or with short actions are refused.
    static bool parseParaGroups(const QString &text, CountRec &block);
    static bool parseParaGroup(const QString &text, RecordGroup &group);
    static bool parseParaRange(const QString &text, PairRec &record);
    // The alarm-level records of a sensor item, appended to records.
    static void sensorWarningRecords(KAVInfo *info, QVector<PairRec> &records);
    // The tree as the container lays it out, its first byte at offset start of the image.
    static QByteArray recordTree(const QVector<CountRec> &blocks, int start);

    // Frame data of one image block.
    struct ImagePartRec
    {
        int width = 0;
        int height = 0;
        int frameCount = 0;
        quint8 flag1 = 0;
        quint8 flag2 = 0;
        quint32 colour = 0;
        // The block's plane bytes: plain of them from offset of the run's plane store while
        // they are made. Once row-passed (a GIF's, video's or animation's frame by frame),
        // its coded rows are codedBytes from codedAt of the run's coded store and its links
        // start at linksAt of the run's links, one per unit: a stored row's counted from the
        // block's first coded byte, the zero row's kZeroRow.
        qint64 offset = 0;
        qint64 plain = 0;
        qint64 codedAt = 0;
        qint64 codedBytes = 0;
        qint64 linksAt = 0;
    };
    static constexpr quint32 kZeroRow = 0xFFFFFFFFu;

    // Frames of a GIF, video or animation go through this row pass one by one as they are
    // encoded, in place of into the content's bytes, while set (the run sets it for blocks).
    struct FrameRows
    {
        RowCompression::RowPass *pass = nullptr;
        int rowBytes = 0;
        QByteArray *links = nullptr; // quint32 links, appended
        QByteArray planes; // one frame's planes; reserved, so its room stays
        QByteArray before; // the planes of the frame before it, kept the same way
        qint64 bytes = 0;  // plane bytes passed
    };
    void setFrameRows(FrameRows *rows) { m_frameRows = rows; }

    // Elapsed nanoseconds per phase of the last finished run.
    struct PhaseTimes
    {
        qint64 drawing = 0;
        qint64 arranging = 0;
        qint64 encoding = 0;
        qint64 rowPass = 0;
        qint64 json = 0;
        qint64 message = 0;
        qint64 total = 0;
        qint64 uncompressed = 0; // plane bytes of all blocks
        qint64 inlineBytes = 0;  // items' data written after their records instead of in blocks
        qint64 largestItem = 0;  // ARGB bytes of the frames of the largest item
        qint64 mediaBytes = 0;   // ARGB bytes of the frames of all pictures, GIFs, videos, animations
    };
    PhaseTimes lastTimes() const;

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

    // Area content (generate/AreaContent): the bytes of one drawn item of one area. The
    // drawer is the one that drew the item (send mode); frame is its arranged frame image.
    void setContentDrawer(LEDImageDrawer *drawer) { m_contentDrawer = drawer; }
    int renderAreaContent(int dataOffset, KAVInfo *item, const QString &areaPara,
                          QByteArray &out, int quarterTurns, const QImage &frame);
    // The same bytes appended to out (the run writes them straight into the image or the
    // blocks' planes); returns how many were appended.
    int appendAreaContent(int dataOffset, KAVInfo *item, const QString &areaPara,
                          QByteArray &out, int quarterTurns, const QImage &frame);
    // Frames the last GIF, video or animation branch encoded; -1 after any other branch.
    int contentFrameCount() const { return m_contentFrames; }
    // Set when that branch had more frames than a record can count.
    bool contentCut() const { return m_contentCut; }

public slots:
    void gen(KAVScreen *screen, QByteArray additionalData);

signals:
    void genComplete(bool bResult);
    void progress(double percent);
    void errorOccurred(QString err);

private:
    friend class GenerateRun;
    void runJob(KAVScreen *clone, QByteArray additionalData);
    // The image of a finished run becomes data; the last one's room goes to the next run,
    // unless a copy of it is still held.
    void setImage(const QByteArray &bytes);
    QByteArray runOnClone(KAVScreen *clone, const QByteArray &additionalData,
                          bool emitProgress);

    QString m_phoneKey;
    // One run at a time; guards data, the reuse map and the timings.
    QMutex m_runLock;
    mutable QMutex m_jobsLock;
    QList<QFuture<void>> m_jobs;
    PhaseTimes m_times;
    int m_colorCount = 0;
    int m_grayLevel = 0;
    ReuseMap m_reuseMap;
    int m_reuseCount = 0;
    // The clock kinds of the area content dispatch (dial, date, timer, lunar, sensor).
    void renderClockArea(int areaType, int dataOffset, KAVInfo *item, const QString &background,
                         int width, int height, int border, QByteArray &out, int quarterTurns);
    int encodeFrames(QList<QImage> &frames, QByteArray &out, int quarterTurns, bool grey,
                     bool centred);
    LEDImageDrawer *m_contentDrawer = nullptr;
    FrameRows *m_frameRows = nullptr;
    int m_contentFrames = -1;
    bool m_contentCut = false;
    qint64 m_contentDrawNs = 0; // time the drawer spent on GIF frames in the last item
    int m_clockFirstVariable = 0; // the sensor area's first variable, set by the run
};
