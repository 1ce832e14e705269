/*
 * Runs a direct send of play data to a controller over TCP on a pool thread and reports every step
 * through queued signals of the shared report. run connects and refuses a controller still on its
 * default password. It then reads the version and probes for a stored program; if the controller's
 * scan settings are locked and differ from the screen's, it stops. Otherwise it generates the
 * image from the cloned screen, checks it against card memory and hands off to the shared
 * transfer. scanText turns the settings reply into the text compared with the screen's.
 */
#include "app/KAVDirectSend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include "comm/KAVMemoryRead.h"
#include "comm/KAVTimings.h"
#include "generate/GenerateData.h"
#include "model/KAVProgram.h"
#include "model/KAVScreen.h"

namespace KAVDirectSend {

namespace {
QString tx(const char *key)
{
    return QCoreApplication::translate("LEDManager", key);
}

// Floor for the connect and reply waits, whatever the current timings say.
constexpr int kLongWaitMs = 10000;
} // namespace

QString scanText(const QByteArray &reply, const QVector<int> &workModeCounts, bool *withWorkMode)
{
    const int n = reply.size();
    if (n < 51)
        return QString();
    // Bytes 2 through n−2 are summed and only the low byte is compared with the last byte; for n =
    // 51 that is bytes 2–49 against byte 50.
    quint32 sum = 0;
    for (int i = 2; i <= n - 2; ++i)
        sum += quint8(reply.at(i));
    if (quint8(sum) != quint8(reply.at(n - 1)))
        return QString();
    auto r = [&](int i) { return int(quint8(reply.at(i))); };
    // Big-endian: bytes 0x01, 0x40 give 320.
    auto be16 = [&](int i) { return r(i) * 256 + r(i + 1); };
    // Byte 30 picks the card code's work-mode count; a code past the list counts as zero modes.
    const int works = r(30) < workModeCounts.size() ? workModeCounts.at(r(30)) : 0;
    // The work-mode field is dropped only when byte 31 is nonzero, byte 32 is below 2, the code is
    // not 32–34 and byte 31 reaches the count; with zero modes any nonzero byte 31 is dropped.
    const bool dropWork = r(31) != 0 && r(32) < 2 && (r(30) < 32 || r(30) > 34) && r(31) >= works;
    *withWorkMode = !dropWork;
    QStringList parts{QString::number(r(30)), QString::number(be16(3))};
    if (!dropWork)
        parts << QString::number(r(31));
    // Bit 0 of byte 27 halves the value of bytes 5–6, so 320 becomes 160.
    parts << QString::number(be16(5) / ((r(27) & 1) + 1)) << QString::number(be16(7))
          << QStringLiteral("%1,%2,%3").arg(r(40)).arg(r(41)).arg(r(42)) << QString::number(r(28) & 1)
          << QString::number(r(12)) << QString::number(r(13)) << QString::number(r(32));
    return parts.join(QLatin1Char('|'));
}

void run(KAVDirectSendJob job, const std::shared_ptr<KAVDirectSendReport> &report)
{
    const KAVTimings t = KAVTimings::current();
    // Sleeps the pool thread, so the delay holds up nothing in the GUI.
    if (job.delaySeconds > 0)
        QThread::sleep(ulong(job.delaySeconds));
    QTcpSocket s;
    KAVCommand command;
    command.setEncrypt(job.encrypt);
    job.link.encryptState = -1;
    const int connected = job.link.connect(&s, qMax(t.connectMs, kLongWaitMs), true, command, job.defaultPassword);
    QElapsedTimer connectedFor;
    // Timed from the connect and passed on to the transfer.
    connectedFor.start();
    emit report->learned(job.link.acceptedPassword, job.link.encryptState);
    // The password the controller accepted comes first, else the one the link was given.
    const QString password = job.link.acceptedPassword.isEmpty() ? job.link.password : job.link.acceptedPassword;
    // Each outcome is mapped to its message, and each early return closes the progress.
    if (connected != KAVDirectLink::Connected || password.isEmpty()) {
        switch (connected) {
        case KAVDirectLink::Connected: emit report->result(0, tx("SendSuccess")); break;
        case KAVDirectLink::WrongPassword: emit report->result(0, QStringLiteral("error_PasswordWrong")); break;
        case KAVDirectLink::Wait: emit report->result(0, tx("wait10Second")); break;
        case KAVDirectLink::NotConnected: emit report->result(0, QStringLiteral("NoConnectedMsg")); break;
        default: emit report->result(0, QStringLiteral("send_failed")); break;
        }
        emit report->closeProgress();
        return;
    }
    // a controller still on its factory password receives no data
    if (password == job.defaultPassword) {
        if (!job.ignoreSimplePassword) {
            if (!job.accountKnown)
                emit report->result(0, QStringLiteral("PwdMustChange"));
            else
                emit report->result(34, job.simplePasswordWarning);
        } else {
            emit report->closeProgress();
            emit report->needSendAfterOperator();
            emit report->changeWiFiPwd(job.defaultPassword);
        }
        s.abort();
        return;
    }
    const int wait = qMax(t.replyMs, kLongWaitMs);
    QByteArray f;
    command.readVersion(f);
    // The version reply must be exactly 3 bytes; its first byte goes out as the controller code.
    if (KAVDirectLink::requestReply(&s, f, wait, -1) != 3 || f.size() != 3) {
        emit report->result(0, QStringLiteral("NoConnectedMsg"));
        emit report->closeProgress();
        s.abort();
        return;
    }
    emit report->controllerCode(quint8(f.at(0)));

    command.readProgramHeader(f);
    const int probe = KAVDirectLink::requestReply(&s, f, wait, 8);
    // Only an 8-byte reply with these fixed bytes counts as a stored program; otherwise the scan
    // check is skipped.
    const bool holdsProgram = probe == 8 && f.size() == 8 && quint8(f.at(0)) == 0xA5 && quint8(f.at(4)) == 0x0E
                              && quint8(f.at(5)) == 0x01 && quint8(f.at(6)) == 0x88;
    if (holdsProgram) {
        command.readSetting(f);
        KAVDirectLink::requestReply(&s, f, wait, -2);
        bool withWork = true;
        const QString controllerText = scanText(f, job.workModeCounts, &withWork);
        const bool locked = f.size() > 28 && quint8(f.at(28)) == 1;
        // The screen's text is built with the same work-mode choice, so both texts have the same
        // fields.
        if (!controllerText.isEmpty() && locked && !job.lockReleased
            && controllerText != job.screen->simpleScanPara(withWork)) {
            emit report->lockScreen();
            emit report->result(0, QStringLiteral("scanParaNotEqualNeedReadProgram"));
            command.readProgramSetting(f);
            KAVDirectLink::requestReply(&s, f, wait, 8);
            emit report->closeProgress();
            s.abort();
            return;
        }
    }
    emit report->generating();
    QByteArray phone;
    KAVMemoryRead::readPhoneMessages(KAVMemoryRead::Link{&s, &command, false}, phone, QString());
    command.readProgramSetting(f);
    KAVDirectLink::requestReply(&s, f, wait, 8);
    // on this thread, on the clone taken when the send started
    QByteArray image = GenerateData::forSending(
        job.screen.get(), phone, job.phoneKey, [&report](const QString &text) { emit report->result(0, text); },
        [&report](double percent) {
            // A percent of 0.4567 is shown as "45.67%".
            report->postProgress(QString::number(percent * 100, 'f', 2) + QLatin1Char('%'), 0, 0);
        });
    // The first 3 bytes are removed before the capacity check.
    image.remove(0, 3);
    // Card memory is in MiB, widened to qint64: 8 gives 8388608 bytes.
    if (image.size() > qint64(job.screen->cardMemorySize()) * 1048576) {
        emit report->result(0, KAVTransferTask::capacityText(image.size(),
                                                             qint64(job.screen->cardMemorySize()) * 1048576));
        s.abort();
        return;
    }
    emit report->generated(image);
    KAVDirectTransfer transfer;
    transfer.link = job.link;
    transfer.defaultPassword = job.defaultPassword;
    transfer.image = image;
    transfer.kind = 0;
    transfer.ignoreSimplePassword = job.ignoreSimplePassword;
    // Set when any program has play mode 1; null programs are skipped.
    for (const KAVProgram *p : job.screen->programs)
        transfer.clockFirst = transfer.clockFirst || (p && p->playMode == 1);
    KAVTransferTask::directTransfer(s, command, transfer, password, connectedFor, report);
}

} // namespace KAVDirectSend
