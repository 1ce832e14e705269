#include "comm/KAVTransferTask.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include "comm/KAVFirmwareImage.h"
#include "comm/KAVTimings.h"
#include "model/KAVPublicTools.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#endif

namespace {

QString tx(const char *key)
{
    return QCoreApplication::translate("LEDManager", key);
}

quint32 bigEndian(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int k = 0; k < 4; ++k)
        v = (v << 8) | quint8(b.at(at + k));
    return v;
}

// bytes in MB with two decimals, rounded up: data a byte over a limit never reads as the limit
QString megabytes(qint64 bytes)
{
    const qint64 hundredths = (bytes * 100 + 1048575) / 1048576;
    return QString::number(hundredths / 100) + QLatin1Char('.')
           + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

#ifdef Q_OS_UNIX
// One piece straight to the system, waiting at most waitMs for room: a transfer writes
// thousands of small pieces, and the socket's own buffering costs more than the send.
bool sendPiece(QTcpSocket &s, const char *data, qint64 size, int waitMs)
{
    const int fd = int(s.socketDescriptor());
    QElapsedTimer t; // started at the first wait: most pieces never wait
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (!t.isValid())
            t.start();
        const qint64 left = waitMs - t.elapsed();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR)
            return false;
    }
    return true;
}
#endif

#ifdef Q_OS_UNIX
// A frame of a header and megabytes of data, sent straight from the caller's bytes as the
// system takes them: copied into the socket's buffer first, the data would cost a fresh
// allocation of its whole size. Stops early when a reply arrives, which the controller may
// send instead of reading on (a refusal). Returns the bytes sent, -1 on an error or when
// the system took nothing for waitMs.
qint64 sendUntilReply(QTcpSocket &s, const QByteArray &head, const char *data, qint64 size, int waitMs)
{
    const int fd = int(s.socketDescriptor());
    const qint64 total = head.size() + size;
    qint64 sent = 0;
    QElapsedTimer idle;
    idle.start();
    while (sent < total) {
        iovec parts[2];
        int n = 0;
        if (sent < head.size())
            parts[n++] = {const_cast<char *>(head.constData()) + sent, size_t(head.size() - sent)};
        const qint64 at = qMax<qint64>(0, sent - head.size());
        parts[n++] = {const_cast<char *>(data) + at, size_t(size - at)};
        msghdr m{};
        m.msg_iov = parts;
        m.msg_iovlen = size_t(n);
        const ssize_t k = ::sendmsg(fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
            sent += k;
            idle.restart();
            continue;
        }
        if (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return -1;
        pollfd p{fd, POLLIN | POLLOUT, 0};
        const int left = int(qMax<qint64>(0, waitMs - idle.elapsed()));
        const int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR)
            return -1;
        if (r == 0)
            return -1;
        if (p.revents & (POLLIN | POLLERR | POLLHUP))
            return sent;
    }
    return sent;
}
#endif

// Writes everything and waits until the socket has handed it to the system.
bool writeAll(QTcpSocket &s, const char *data, qint64 size, int waitMs)
{
#ifdef Q_OS_UNIX
    if (s.bytesToWrite() == 0 && s.socketDescriptor() != -1)
        return sendPiece(s, data, size, waitMs);
#endif
    if (size > 0 && s.write(data, size) != size)
        return false;
    s.flush(); // straight to the system while it has room: no wait at all for most pieces
    while (s.bytesToWrite() > 0) {
        if (!s.waitForBytesWritten(waitMs))
            return false;
    }
    return true;
}

bool writeAll(QTcpSocket &s, const QByteArray &data, int waitMs)
{
    return writeAll(s, data.constData(), data.size(), waitMs);
}

// While a run of pieces goes out, the system fills whole segments with them instead of
// sending each 1024-byte piece as a packet of its own; the last, partly filled segment
// leaves at once when the run ends. The bytes and their order are the same.
class PieceRun
{
public:
    explicit PieceRun(QTcpSocket &s) : m_socket(s) { cork(1); }
    ~PieceRun() { cork(0); }
    PieceRun(const PieceRun &) = delete;
    PieceRun &operator=(const PieceRun &) = delete;

private:
    void cork(int on)
    {
#ifdef TCP_CORK
        // the descriptor as it is now: -1 once the task has closed the socket
        const int fd = int(m_socket.socketDescriptor());
        if (fd != -1)
            ::setsockopt(fd, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
#else
        Q_UNUSED(on)
#endif
    }
    QTcpSocket &m_socket;
};

} // namespace

void KAVTransferReporter::postProgress(const QString &val, int cur, int all)
{
    queue({val, 0, 0, cur, all});
}

void KAVTransferReporter::postTransferProgress(qint64 bytes, qint64 size, int cur, int all)
{
    queue({QString(), bytes, size, cur, all});
}

void KAVTransferReporter::queue(Pending &&p)
{
    bool wake;
    {
        QMutexLocker l(&m_lock);
        wake = !m_scheduled;
        m_scheduled = true;
        m_pending.push_back(std::move(p));
    }
    if (wake)
        QMetaObject::invokeMethod(this, "scheduleFlush", Qt::QueuedConnection);
}

void KAVTransferReporter::flushNow()
{
    QMetaObject::invokeMethod(this, &KAVTransferReporter::flushProgress, Qt::QueuedConnection);
}

void KAVTransferReporter::scheduleFlush()
{
    // A few milliseconds' worth of pieces at a time: the GUI thread keeps pace with the
    // transfer, and what is left when the task reports its end (flushed before that report)
    // is a short batch, not the whole of a transfer shorter than a screen refresh.
    QTimer::singleShot(kFlushMs, this, &KAVTransferReporter::flushProgress);
}

void KAVTransferReporter::flushProgress()
{
    std::vector<Pending> batch;
    {
        QMutexLocker l(&m_lock);
        batch.swap(m_pending);
        m_pending.swap(m_spare);
        m_scheduled = false;
    }
    for (const Pending &p : batch)
        emit progress(p.val.isNull() ? KAVTransferTask::progressText(p.bytes, p.size) : p.val, p.cur, p.all, false);
    batch.clear();
    QMutexLocker l(&m_lock);
    if (batch.capacity() > m_spare.capacity())
        m_spare.swap(batch);
}

namespace KAVTransferTask {

QString progressStatus(const QByteArray &p)
{
    if (p.size() < 16 || !p.startsWith(QByteArray::fromHex("AA55AA55FF05")))
        return QString();
    const quint32 total = bigEndian(p, 6);
    const quint32 done = bigEndian(p, 10);
    if (total == 0 || done >= total)
        return QString();
    return QStringLiteral("%1/%2 %3%").arg(done).arg(total).arg(done * 100.0 / total, 0, 'f', 2);
}

QString progressText(qint64 bytes, qint64 size)
{
    double p = size > 0 ? double(bytes) / double(size) * 0.8 - 0.01 : 0.0;
    if (p < 0)
        p = 0;
    // hundredths of a percent as digits: one report per piece, so no general formatter
    qint64 h = qRound64((p + 0.2) * 10000);
    // written backwards into a small buffer: one allocation, for the string itself
    char buf[24];
    char *at = buf + sizeof buf;
    *--at = '%';
    *--at = char('0' + h % 10);
    *--at = char('0' + h / 10 % 10);
    *--at = '.';
    h /= 100;
    do {
        *--at = char('0' + h % 10);
        h /= 10;
    } while (h > 0);
    return QString::fromLatin1(at, int(buf + sizeof buf - at));
}

QString capacityText(qint64 size, qint64 limitBytes)
{
    if (limitBytes <= 0)
        return QCoreApplication::translate(
                   "LEDManager", "The controller cannot hold the programs' %1 MB. Delete some program content and "
                                 "send them again.")
            .arg(megabytes(size));
    // a whole number of MB is written without decimals
    const QString limit = limitBytes % 1048576 == 0 ? QString::number(limitBytes / 1048576) : megabytes(limitBytes);
    return QCoreApplication::translate("LEDManager", "The programs take %1 MB, more than the %2 MB the controller "
                                                     "can hold. Delete some program content and send them again.")
        .arg(megabytes(size), limit);
}

int takeFrame(QByteArray &buf, QByteArray *payload, int cap)
{
    static const QByteArray magic("rpac", 4);
    const int start = buf.indexOf(magic);
    if (start < 0) {
        // keep what may be the beginning of the next frame's mark
        buf.remove(0, qMax(0, buf.size() - 3));
        return 0;
    }
    if (start > 0)
        buf.remove(0, start);
    int pos = 7;
    for (int k = 0; k < 3; ++k) {
        if (pos >= buf.size())
            return buf.size() > cap ? -1 : 0;
        pos += 1 + quint8(buf.at(pos));
    }
    if (buf.size() < pos + 8)
        return buf.size() > cap ? -1 : 0;
    const quint32 length = bigEndian(buf, pos);
    const qint64 total = qint64(pos) + 8 + length;
    if (length > KAVPublicTools::kRpacMaxData || total > cap)
        return -1;
    if (buf.size() < total)
        return 0;
    const QByteArray frame = buf.left(int(total));
    buf.remove(0, int(total));
    if (!KAVPublicTools::checkRpac(frame)) {
        payload->clear(); // a damaged frame is skipped like an unknown reply
        return 1;
    }
    *payload = frame.mid(pos + 8);
    return 1;
}

void toHost(const KAVHostTransfer &job, const std::shared_ptr<KAVTransferReporter> &report)
{
    const KAVTimings t = KAVTimings::current();
    const bool upgrade = job.upgradeType != 0;
    QString status;
    QTcpSocket s;
    auto finish = [&] {
        s.abort();
        emit report->status(job.number, status);
        emit report->finished(job.number);
    };
    s.connectToHost(job.address, kLanPort);
    if (!s.waitForConnected(t.connectMs)) {
        status = tx("ConnectFailed");
        finish();
        return;
    }

    KAVCommand command;
    QByteArray buf;
    if (upgrade) {
        // an image for another model would disable the controller: its model first
        const KAVFirmwareImage image(job.data);
        QByteArray ask;
        command.readVersion(ask);
        KAVPublicTools::packRpac(ask, QString(), job.number, 1, 4);
        int card = -1;
        if (image.readable() && writeAll(s, ask, t.writeMs)) {
            QByteArray p;
            int taken;
            while ((taken = takeFrame(buf, &p)) == 0) {
                if (s.bytesAvailable() == 0 && !s.waitForReadyRead(t.replyMs))
                    break;
                buf += s.readAll();
            }
            if (taken == 1)
                card = KAVControllerVersion::fromReply(p).model;
        }
        if (image.fitFor(card) != KAVFirmwareImage::Fits) {
            s.abort();
            emit report->firmwareRefused(job.number, image.model(), card);
            emit report->finished(job.number);
            return;
        }
    }
    const quint8 typeByte = job.upgradeType == 2 ? 0 : 1;
    QList<QByteArray> preFrames;
    QByteArray block = job.data; // shares the caller's bytes
    quint32 sum = job.sum;
    if (upgrade) {
        QByteArray f;
        command.upgrade(f, job.data.left(4), job.upgradeType);
        preFrames << f;
        // the image without its length field: a view of the same bytes
        block = job.data.size() > 4 ? QByteArray::fromRawData(job.data.constData() + 4, job.data.size() - 4)
                                    : QByteArray();
        sum = 0xFFFFFFFFu;
    } else {
        QByteArray f;
        if (job.clockFirst) {
            command.correctTime(f);
            preFrames << f;
        }
        command.dataCheck(f, job.data);
        preFrames << f;
    }
    const QByteArray number = job.number.toUtf8();
    for (QByteArray &f : preFrames)
        KAVPublicTools::packRpac(f, QString(), job.number, typeByte, 4);
    const QByteArray dataHeader = KAVPublicTools::rpacHeader(block, QByteArray(), number, typeByte, 5, nullptr, sum);

    if (!writeAll(s, preFrames.first(), t.writeMs)) {
        status = s.errorString();
        finish();
        return;
    }
    for (;;) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(t.transferReplyMs)) {
            const auto e = s.error();
            status = (e == QAbstractSocket::SocketTimeoutError || e == QAbstractSocket::UnknownSocketError)
                         ? tx("SendFailed")
                         : s.errorString();
            finish();
            return;
        }
        buf += s.readAll();
        emit report->seen(job.number, QDateTime::currentSecsSinceEpoch());
        QByteArray p;
        int taken;
        while ((taken = takeFrame(buf, &p)) == 1) {
            const int n = p.size();
            const quint8 b0 = n > 0 ? quint8(p.at(0)) : 0;
            if (n == 1 && b0 == 0x88) {
                if (preFrames.size() > 1) {
                    preFrames.removeFirst();
                    if (!writeAll(s, preFrames.first(), t.writeMs)) {
                        status = s.errorString();
                        finish();
                        return;
                    }
                    continue;
                }
                status = upgrade ? tx("UpgradeSuccess") : tx("SendSuccess");
                finish();
                return;
            }
            if ((n == 1 && b0 == 0xE1) || (n == 2 && b0 == 0xE8 && p.at(1) == 0)) {
                // the header and the data make one frame
                qint64 sent = 0;
#ifdef Q_OS_UNIX
                // (only with no reply read ahead: one waiting already must not wait for the data)
                if (buf.isEmpty() && s.bytesAvailable() == 0 && s.bytesToWrite() == 0 && s.socketDescriptor() != -1) {
                    sent = sendUntilReply(s, dataHeader, block.constData(), block.size(), t.transferReplyMs);
                    if (sent < 0) {
                        status = tx("SendFailed");
                        finish();
                        return;
                    }
                }
#endif
                // what is left (a reply came first) the system takes from the socket's buffer
                // while we read on
                const qint64 headLeft = qMax<qint64>(0, dataHeader.size() - sent);
                const qint64 at = qMax<qint64>(0, sent - dataHeader.size());
                if ((headLeft > 0 && s.write(dataHeader.constData() + sent, headLeft) != headLeft)
                    || (at < block.size() && s.write(block.constData() + at, block.size() - at) != block.size() - at)) {
                    status = s.errorString();
                    finish();
                    return;
                }
                continue;
            }
            if (n == 2 && b0 == 0xE8) {
                emit report->result(0, quint8(p.at(1)) == 0x10 ? tx("OutOfMaxBuffSize")
                                                                 : QStringLiteral("errorResult"));
                buf.clear(); // the rest of this read goes with it
                break;
            }
            if (n == 1 && b0 == 0x10) {
                status = capacityText(block.size());
                finish();
                return;
            }
            if (n == 1) {
                status = QString::number(int(qint8(b0)));
                finish();
                return;
            }
            const QString progress = progressStatus(p);
            if (!progress.isEmpty())
                emit report->status(job.number, progress);
        }
        if (taken < 0) {
            status = tx("SendFailed");
            finish();
            return;
        }
    }
}

namespace {

// Waits for a reply and reads at most 256 bytes of it.
bool readReply(QTcpSocket &s, int waitMs, QByteArray *reply)
{
#ifdef Q_OS_UNIX
    // as the pieces: straight from the system while the socket holds nothing read ahead
    if (s.bytesAvailable() == 0 && s.socketDescriptor() != -1) {
        const int fd = int(s.socketDescriptor());
        QElapsedTimer t;
        t.start();
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int left = int(qMax<qint64>(0, waitMs - t.elapsed()));
            const int r = ::poll(&p, 1, left);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            break;
        }
        reply->resize(256);
        ssize_t n;
        do
            n = ::recv(fd, reply->data(), 256, 0);
        while (n < 0 && errno == EINTR);
        reply->resize(n > 0 ? int(n) : 0);
        return n > 0;
    }
#endif
    if (s.bytesAvailable() == 0 && !s.waitForReadyRead(waitMs))
        return false;
    *reply = s.read(256);
    return !reply->isEmpty();
}

} // namespace

void direct(KAVDirectTransfer job, const std::shared_ptr<KAVTransferReporter> &report)
{
    const KAVTimings t = KAVTimings::current();
    QTcpSocket s;
    KAVCommand command;
    command.setEncrypt(job.encrypt);
    const int result = job.link.connect(&s, t.connectMs, true, command, job.defaultPassword);
    emit report->directLearned(job.link.acceptedPassword, job.link.encryptState);
    if (result != KAVDirectLink::Connected) {
        switch (result) {
        case KAVDirectLink::WrongPassword: emit report->result(0, QStringLiteral("error_PasswordWrong")); break;
        case KAVDirectLink::Wait: emit report->result(0, tx("wait10Second")); break;
        case KAVDirectLink::NotConnected: emit report->result(0, QStringLiteral("NoConnectedMsg")); break;
        default: emit report->result(0, QStringLiteral("send_failed")); break;
        }
        s.abort();
        emit report->finished(QString());
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const QString password = job.link.acceptedPassword.isEmpty() ? job.link.password : job.link.acceptedPassword;
    directTransfer(s, command, job, password, clock, report);
}

void directTransfer(QTcpSocket &s, KAVCommand &command, KAVDirectTransfer &job, const QString &password,
                    const QElapsedTimer &clock, const std::shared_ptr<KAVTransferReporter> &report)
{
    const KAVTimings t = KAVTimings::current();
    const QString num; // direct mode knows one controller
    auto end = [&](const QString &text, uchar code = 0) {
        if (!text.isEmpty())
            emit report->result(code, text);
        s.abort();
        emit report->finished(num);
    };
    if (clock.elapsed() > t.reconnectAfterMs) {
        s.abort();
        job.link.knownLocal = QHostAddress(); // found long ago: look again
        job.link.connect(&s, t.connectMs, true, command, job.defaultPassword);
    }
    // requests and pieces are small: none of them waits for the previous one's ACK
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray &image = job.image;
    const qint64 size = image.size();
    QByteArray header;
    if (job.kind == 1) {
        command.upgrade(header, image.left(4), 1);
    } else {
        if (job.clockFirst) {
            command.correctTime(header);
            KAVDirectLink::requestReply(&s, header, t.replyMs, -1);
            // the bare acknowledgement, or the framed one the controller gives its commands
            const bool taken = (header.size() == 1 && quint8(header.at(0)) == 0x88)
                               || KAVCommand::replyAccepted(header, 0x07);
            if (!taken) {
                end(tx("SendFailed"));
                return;
            }
        }
        command.dataCheck(header, image);
    }

    report->postTransferProgress(0, size, 0, int(size)); // "20.00%"
    QByteArray reply;
    if (!writeAll(s, header, t.writeMs) || !readReply(s, t.headerReplyMs, &reply)) {
        end(QStringLiteral("send_failed"));
        return;
    }

    static const QByteArray pullMark = QByteArray::fromHex("AA55AA558178");
    if (reply.size() == 1 && quint8(reply.at(0)) == 0xE1) {
        // push: the image from offset 4 (a firmware file's length field is not sent)
        qint64 offset = job.kind == 1 ? 4 : 0;
        {
            PieceRun run(s);
            while (offset < size) {
                const qint64 piece = qMin<qint64>(kPieceSize, size - offset);
                if (!writeAll(s, image.constData() + offset, piece, t.pieceWriteMs)) {
                    end(QStringLiteral("send_failed"));
                    return;
                }
                offset += piece;
                report->postTransferProgress(offset, size, int(offset), int(size));
            }
        }
        report->flushNow();
        if (!readReply(s, t.finalReplyMs, &reply)) {
            end(QStringLiteral("send data failed 2"));
            return;
        }
        const bool ok = reply.size() == 1 && quint8(reply.at(0)) == 0x88;
        if (!ok) {
            end(job.kind == 1 ? tx("UpgradeFailed") : tx("SendFailed"));
            return;
        }
        if (password != job.defaultPassword) {
            QString text = tx("Kind reminder: The current controller password is (_data_)");
            text.replace(QStringLiteral("_data_"), password);
            end(text, job.ignoreSimplePassword ? 35 : 36);
            return;
        }
        end(job.kind == 1 ? tx("UpgradeSuccess") : tx("SendSuccess"));
        return;
    }
    if (reply.size() == 15 && reply.startsWith(pullMark)) {
        // pull: the controller asks for ranges of the whole array, length field included
        for (;;) {
            const quint32 offset = bigEndian(reply, 6);
            const quint32 length = bigEndian(reply, 10);
            if (length > 0 && qint64(offset) + length <= size) {
                PieceRun run(s);
                for (qint64 at = offset; at < qint64(offset) + length; at += kPieceSize) {
                    const qint64 piece = qMin<qint64>(kPieceSize, qint64(offset) + length - at);
                    if (!writeAll(s, image.constData() + at, piece, t.pullPieceWriteMs)) {
                        emit report->result(0, QStringLiteral("send_failed"));
                        break;
                    }
                    report->postTransferProgress(at, size, int(at), int(size));
                }
            }
            if (!readReply(s, t.finalReplyMs, &reply)) {
                end(QStringLiteral("send_failed"));
                return;
            }
            if (reply.size() == 15)
                continue;
            if (reply.size() == 1) {
                const bool taken = quint8(reply.at(0)) == 0x88;
                end(!taken ? tx("SendFailed") : job.kind == 1 ? tx("UpgradeSuccess") : tx("SendSuccess"));
                return;
            }
            end(QStringLiteral("send_failed"));
            return;
        }
    }
    if (quint8(reply.at(0)) == 0x10) {
        end(capacityText(size));
        return;
    }
    end(QStringLiteral("send_failed"));
}

} // namespace KAVTransferTask
