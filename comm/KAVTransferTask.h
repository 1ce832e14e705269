#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QVector>
#include <QString>

#include <memory>
#include <vector>

#include "comm/KAVCommand.h"
#include "comm/KAVDirectLink.h"

class QElapsedTimer;
class QTcpSocket;

// What a transfer task reports. It lives in the GUI thread; the tasks hold a shared
// reference and emit from their pool thread, so every signal reaches the manager queued.
class KAVTransferReporter : public QObject
{
    Q_OBJECT
public:
    // One progress report per piece, from the pool thread. They are queued here and
    // emitted in order as progress() by the GUI thread, which is woken once per batch
    // instead of once per piece.
    void postProgress(const QString &val, int cur, int all);
    // The same for a piece of a transfer: its text, progressText(bytes, size), is made when
    // the report is emitted, so the sending thread only queues four numbers per piece.
    void postTransferProgress(qint64 bytes, qint64 size, int cur, int all);
    // Emits what is queued now (GUI thread): before a task's other reports, so that they
    // keep their order.
    void flushProgress();
    // From the pool thread when a run of pieces is out and the task waits for the
    // controller: the GUI thread emits what is queued at once instead of with the task's
    // end report, which would wait for it.
    void flushNow();

    // The GUI thread emits what is queued this long after the first report of a batch.
    static constexpr int kFlushMs = 4;

private slots:
    void scheduleFlush();

private:
    bool m_scheduled = false;
    struct Pending
    {
        QString val; // null: progressText(bytes, size)
        qint64 bytes;
        qint64 size;
        int cur;
        int all;
    };
    void queue(Pending &&p);
    QMutex m_lock;
    std::vector<Pending> m_pending;
    std::vector<Pending> m_spare; // an emptied batch: its room takes the next one

signals:
    void status(QString num, QString text);
    void result(uchar cmd, QString text);
    void progress(QString val, int cur, int all, bool close);
    void seen(QString num, qint64 secondsSinceEpoch);
    // What a direct login learned: the password the controller took and its cipher state.
    void directLearned(QString acceptedPassword, int encryptState);
    // A firmware image was not sent: the controller num is of another model than the image's
    // (cardModel -1: the controller did not say which).
    void firmwareRefused(QString num, int fileModel, int cardModel);
    // The task has ended, after its last report (for whoever waits on it).
    void finished(QString num);
    // A task that was handed play data has ended and let go of its copy.
    void dataReleased();
};

// Play data or a firmware file for one controller on the local network. Everything is
// handed over by value when the task starts.
struct KAVHostTransfer
{
    QHostAddress address;
    QString number;
    int upgradeType = 0;   // 0 play data; 1 and 2 firmware (the data is the whole file)
    QByteArray data;
    quint32 sum = 0xFFFFFFFFu; // the data's byte sum; the default means "compute it"
    bool clockFirst = false;   // a program plays by the clock: set it before the data
};

// A firmware file (kind 1) or play data (kind 0) for the direct-mode controller.
struct KAVDirectTransfer
{
    KAVDirectLink link;        // a copy of the manager's, candidates already built
    int encrypt = 1;           // the frame builders' cipher flag
    QString defaultPassword;
    QByteArray image;
    int kind = 1;
    bool ignoreSimplePassword = false;
    bool clockFirst = false;   // play data: a program plays by the clock, which is set first
};

namespace KAVTransferTask {

// Replies a LAN transfer keeps while it waits for a whole frame: they are a few bytes each.
constexpr int kReplyBufferCap = 8192;
constexpr quint16 kLanPort = 36990;
constexpr int kPieceSize = 1024;

// Blocking bodies, run on a pool thread.
void toHost(const KAVHostTransfer &job, const std::shared_ptr<KAVTransferReporter> &report);
void direct(KAVDirectTransfer job, const std::shared_ptr<KAVTransferReporter> &report);
// The transfer half of a direct transfer, on a socket logged in with password: the clock
// frame, the header, push or pull, the final reply and its report. clock has run since the
// connection was made (a long generation connects again). Closes the socket.
void directTransfer(QTcpSocket &s, KAVCommand &command, KAVDirectTransfer &job, const QString &password,
                    const QElapsedTimer &clock, const std::shared_ptr<KAVTransferReporter> &report);

// "done/total pp.pp%" of a progress frame (AA 55 AA 55 FF 05, total, done); empty when
// the payload is not one, or reports nothing to show (total 0, or done reached total).
QString progressStatus(const QByteArray &payload);
// The direct transfer's percentage text for bytes sent of size: 20% at the start, 99% at
// the end, never lower than 20%.
QString progressText(qint64 bytes, qint64 size);
// What the operator is told of play data too large for a controller: their size and, where
// it is known (limitBytes above 0), the controller's memory, both in MB. Without the limit
// the controller refused them itself.
QString capacityText(qint64 size, qint64 limitBytes = 0);
// Takes one whole rpac frame's payload from the front of buf. 1: taken; 0: more bytes
// needed; -1: the buffer can never hold a frame (declared too long, or over the cap).
// Bytes in front of the next frame's start are dropped.
int takeFrame(QByteArray &buf, QByteArray *payload, int cap = kReplyBufferCap);

} // namespace KAVTransferTask
