// Transfers to controllers: the LAN transfer task, the direct-mode upgrade, the firmware
// files and the replies of controllers connected to the program's server.
#include <QDateTime>
#include <QFile>
#include <QTcpSocket>
#include <QUrl>

#include "LEDManager.h"

#include "comm/KAVFirmwareImage.h"
#include "comm/KAVNetworkSettings.h"
#include "comm/KAVTimings.h"
#include "comm/KAVTransferTask.h"
#include "model/KAVClock.h"
#include "model/KAVProgram.h"

// A model as the operator knows it: the catalogue's name of the card and its code.
QString LEDManager::modelText(int code) const
{
    const QString name = m_curScreen ? m_curScreen->cardName(code & 0xFF) : QString();
    return name.isEmpty() ? cardNameText(code) : name + QStringLiteral(" (") + modelCodeText(code) + QLatin1Char(')');
}

QString LEDManager::modelCodeText(int code)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(code & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The catalogue's name of a card, or the words that say it is a model this program does not
// know, with its code: an empty name would leave the version alone, a bare code reads as
// nothing.
QString LEDManager::cardNameText(int code) const
{
    const QString name = m_curScreen ? m_curScreen->cardName(code & 0xFF) : QString();
    return name.isEmpty() ? tr("unknownModel").arg(modelCodeText(code)) : name;
}

// Why a firmware image was not sent to a controller: of another model, or of one that
// could not be learned (cardModel below 0).
QString LEDManager::firmwareRefusal(int fileModel, int cardModel) const
{
    if (cardModel < 0)
        return tr("upgradeModelUnknown");
    return tr("upgradeFileNotMatch") + QLatin1Char('\n') + tr("upgradeFileModel") + QLatin1Char(':')
           + modelText(fileModel) + QLatin1Char('\n') + tr("controllerModel") + QLatin1Char(':')
           + modelText(cardModel);
}

// Reads the model and version of the controller on the hotspot (3 bytes), aside, and hands
// them to known. On failure the operator is told why and known is not called: without the
// controller's model and version no image can be checked, so none is sent.
void LEDManager::readDirectVersion(std::function<void(const KAVControllerVersion &)> known)
{
    QByteArray frame;
    m_command.readVersion(frame);
    askDirect(frame, [this, known](const DirectCall &call, const QByteArray &reply) {
        if (call.code != KAVDirectLink::Connected && !call.noAnswer) {
            reportDirectFailure(call);
            return;
        }
        const KAVControllerVersion version = KAVControllerVersion::fromReply(reply);
        if (!version.known()) {
            emit commandResult(0, call.noAnswer ? tr("didNotAnswer").arg(directWhom()) : QStringLiteral("NoConnectedMsg"));
            return;
        }
        known(version);
    });
}

KAVTransferReporter *LEDManager::transferReporter()
{
    if (m_transferReport)
        return m_transferReport.get();
    m_transferReport = std::shared_ptr<KAVTransferReporter>(new KAVTransferReporter,
                                                            [](KAVTransferReporter *r) { r->deleteLater(); });
    KAVTransferReporter *r = m_transferReport.get();
    // progress queued before a report is shown before it; a transfer whose bound passed has
    // had its final line, and what it still says as it lets go is dropped
    connect(r, &KAVTransferReporter::status, this, [this, r](QString num, QString text) {
        r->flushProgress();
        if (!m_lapsedTransfers.contains(num))
            emit sendByNetStateChanged(num, text, -1);
    });
    connect(r, &KAVTransferReporter::result, this, [this, r](uchar cmd, QString text) {
        r->flushProgress();
        if (!m_lapsedTransfers.contains(QString()))
            emit commandResult(cmd, text);
    });
    connect(r, &KAVTransferReporter::finished, this, [this](QString num) { m_lapsedTransfers.remove(num); });
    connect(r, &KAVTransferReporter::progress, this, &LEDManager::progressChanged);
    connect(r, &KAVTransferReporter::dataReleased, this, &LEDManager::playTransferEnded);
    connect(r, &KAVTransferReporter::firmwareRefused, this, [this, r](QString num, int fileModel, int cardModel) {
        r->flushProgress();
        if (!m_lapsedTransfers.contains(num))
            emit sendByNetStateChanged(num, firmwareRefusal(fileModel, cardModel), -1);
    });
    connect(r, &KAVTransferReporter::seen, this, [this](QString num, qint64 secs) {
        // the controller may have left the list meanwhile
        if (NetworkControllerInfo *c = m_controllerList->find(num))
            c->lastSeen = secs;
    });
    connect(r, &KAVTransferReporter::directLearned, this, [this](QString accepted, int encryptState) {
        m_direct.encryptState = encryptState;
        if (encryptState >= 0)
            m_command.setEncrypt(encryptState);
        if (!accepted.isEmpty())
            recordPasswordUsage(accepted);
    });
    return r;
}

void LEDManager::transferToHost(QHostAddress ip, QString key, QString num, int type)
{
    const bool upgrade = key == QLatin1String("key_upgrade");
    const std::shared_ptr<SendJob> job = m_sendQueue.value(key);
    if (!upgrade && !job) {
        emit sendByNetStateChanged(num, tr("ConnectFailed"), -1);
        return;
    }
    KAVHostTransfer t;
    t.address = ip;
    t.number = num;
    t.upgradeType = upgrade ? type : 0;
    if (upgrade) {
        t.data = m_transferImage;
    } else {
        t.data = job->data;
        t.sum = quint32(job->sum);
        // the clock is set first when a program of the job's own screen plays by it
        const int group = key.toInt();
        if (group >= 0 && group < m_screenGroups.size())
            if (const KAVScreen *screen = m_screenGroups.at(group)->currentScreen())
                for (const KAVProgram *p : screen->programs)
                    if (p && p->playMode == 1)
                        t.clockFirst = true;
    }
    transferReporter();
    const std::shared_ptr<KAVTransferReporter> report = m_transferReport;
    const int bound = KAVTimings::current().lanTransferMs(upgrade);
    auto lapsed = [this, num, bound] {
        m_lapsedTransfers.insert(num);
        lanLapsed(num, bound);
    };
    if (upgrade) {
        runExchange(cardKey(ip), num, lanWhom(num), bound, [t, report]() -> KAVExchangeQueue::Done {
            KAVTransferTask::toHost(t, report);
            return {};
        }, lapsed);
        return;
    }
    ++m_playTransfers;
    runExchange(cardKey(ip), num, lanWhom(num), bound, [t, report]() mutable -> KAVExchangeQueue::Done {
        KAVTransferTask::toHost(t, report);
        // the task's copy goes first, so that the manager's release frees the bytes
        t = KAVHostTransfer();
        emit report->dataReleased();
        return {};
    }, lapsed);
}

void LEDManager::transferDirect(int delaySeconds, int kind)
{
    if (kind == 0) {
        // play data goes with the send's own checks, generated on the pool thread
        transferPlayDataDirect(delaySeconds);
        return;
    }
    if (kind != 1) {
        emit progressDialogClose();
        return;
    }
    const QHostAddress local = m_direct.localAddress(); // on the controller's hotspot
    if (local.isNull()) {
        emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        return;
    }
    const DirectCall call = prepareDirectCall(QString(), true);
    KAVDirectTransfer t;
    t.link = call.link;
    t.link.knownLocal = local;
    t.encrypt = call.encrypt;
    t.defaultPassword = call.defaultPassword;
    t.image = m_transferImage;
    t.kind = kind;
    t.ignoreSimplePassword = m_ignoreSimplePassword;
    transferReporter();
    const std::shared_ptr<KAVTransferReporter> report = m_transferReport;
    const int bound = KAVTimings::current().directTransferMs(t.link.candidates.size());
    runExchange(directKey(), directKey(), directWhom(), bound, [t, report]() -> KAVExchangeQueue::Done {
        KAVTransferTask::direct(t, report);
        return {};
    }, [this, bound] {
        m_lapsedTransfers.insert(QString());
        emit commandResult(0, lapsedText(directWhom(), bound));
    });
}

QByteArray LEDManager::readFirmwareFile(QString name) const
{
    QFile library(m_firmwareFolder + name);
    if (library.exists())
        return library.open(QIODevice::ReadOnly) ? library.readAll() : QByteArray();
    QFile builtIn(QStringLiteral(":/configure/") + name);
    return builtIn.open(QIODevice::ReadOnly) ? builtIn.readAll() : QByteArray();
}

void LEDManager::cmd_upgrade(QString path)
{
    QFile file(path);
    const QByteArray bytes = (!path.isEmpty() && file.open(QIODevice::ReadOnly)) ? file.readAll() : QByteArray();
    if (bytes.isEmpty()) {
        emit commandResult(0, tr("readUpgradeFileError"));
        return;
    }
    if (m_communicationMode == 4) {
        m_transferImage = bytes;
        m_transferImageIsFirmware = true;
        QByteArray frame;
        m_command.upgrade(frame, bytes, 1);
        return;
    }
    if (m_communicationMode != 0) {
        m_transferImage = bytes;
        m_transferImageIsFirmware = true;
        return;
    }
    // The controller's model first: an image for another one would disable it, and an
    // image nobody could check is not sent.
    const KAVFirmwareImage image(bytes);
    if (!image.readable()) {
        emit commandResult(0, tr("readUpgradeFileError"));
        return;
    }
    readDirectVersion([this, bytes](const KAVControllerVersion &version) {
        const KAVFirmwareImage image(bytes);
        if (image.fitFor(version.model) != KAVFirmwareImage::Fits) {
            emit commandResult(0, firmwareRefusal(image.model(), version.model));
            return;
        }
        m_transferImage = bytes;
        m_transferImageIsFirmware = true;
        transferDirect(0, 1);
    });
}

void LEDManager::upgradeController(QString path, int type)
{
    // A file address keeps its leading "/" (only Windows paths begin with a drive).
    if (path.startsWith(QLatin1String("file:")))
        path = QUrl(path).toLocalFile();
    QFile file(path);
    QByteArray bytes = (!path.isEmpty() && file.open(QIODevice::ReadOnly)) ? file.readAll() : QByteArray();
    if (bytes.isEmpty()) {
        emit commandResult(0, tr("readUpgradeFileError"));
        return;
    }
    switch (m_communicationMode) {
    case 1: {
        // each task reads its controller's model before it sends the image
        m_transferImage = std::move(bytes);
        m_transferImageIsFirmware = true;
        const QStringList numbers = m_clientNum.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &num : numbers)
            if (const NetworkControllerInfo *c = m_controllerList->find(num))
                transferToHost(c->ip, QStringLiteral("key_upgrade"), num, type);
        break;
    }
    case 2: {
        // the model each controller reported decides first: nothing is cleared or kept for
        // a file no controller may take
        const QStringList targets = firmwareTargets(selectedControllers(), bytes);
        if (targets.isEmpty())
            break;
        m_sendQueue.clear();
        QByteArray frame;
        m_command.upgrade(frame, bytes, type);
        sendFrameTo(targets, frame, type == 2 ? 0 : 1, true, -1);
        // the controller asks for the image, which follows without its length field; only
        // the controllers that passed the check are given it. The file is kept as read and
        // sent from its fifth byte: no copy of megabytes, and one sum for every controller.
        m_serverFirmwareSum = 0;
        for (qint64 i = 4; i < bytes.size(); ++i)
            m_serverFirmwareSum += quint8(bytes.at(int(i)));
        m_serverFirmware = bytes;
        m_serverUpgrades.clear();
        for (const QString &num : targets)
            m_serverUpgrades.insert(num, false);
        break;
    }
    case 3: {
        const QStringList targets = firmwareTargets(selectedControllers(), bytes);
        if (targets.isEmpty())
            break;
        m_sendQueue.clear();
        // the server's answer is reported to the selection: the devices uploaded to
        m_clientNum = targets.join(QLatin1Char(','));
        cloud_Upload(m_clientNum, path, type);
        break;
    }
    default:
        break;
    }
}

QStringList LEDManager::firmwareTargets(const QStringList &numbers, const QByteArray &image)
{
    const KAVFirmwareImage firmware(image);
    QStringList out;
    for (const QString &num : numbers) {
        // what each controller reported: with its version through the server, in the
        // account's device list through the cloud
        const int card = m_communicationMode == 2 ? m_tcpServer.cardOf(num) : m_cloudCards.value(num, -1);
        if (firmware.fitFor(card) == KAVFirmwareImage::Fits)
            out << num;
        else
            emit sendByNetStateChanged(num, firmwareRefusal(firmware.model(), card), -1);
    }
    return out;
}

void LEDManager::upgradeSpecial()
{
    readDirectVersion([this](const KAVControllerVersion &r) { upgradeSpecialFor(r); });
}

void LEDManager::upgradeSpecialFor(const KAVControllerVersion &r)
{
    const quint8 model = quint8(r.model);
    const QString name = QStringLiteral("%1").arg(model, 2, 16, QLatin1Char('0')).toUpper() + QStringLiteral(".bin");
    const QByteArray file = readFirmwareFile(name);
    if (file.isEmpty()) {
        emit commandResult(0, tr("firmwareNotFound"));
        return;
    }
    const KAVFirmwareImage image(file);
    if (image.fitFor(model) != KAVFirmwareImage::Fits) {
        emit commandResult(0, image.readable() ? firmwareRefusal(image.model(), model) : tr("upgradeFileNotMatch"));
        return;
    }
    const quint8 c0 = quint8(r.version0), c1 = quint8(r.version1);
    if (KAVFirmwareImage::versionRank(c0, c1) < image.versionRank()) {
        m_transferImage = file;
        m_transferImageIsFirmware = true;
        transferDirect(0, 1);
        return;
    }
    emit commandResult(0, tr("upgradeFileIsEqualCurrent") + QLatin1Char('\n') + tr("curVersion") + QLatin1Char(':')
                              + cardNameText(model)
                              + QLatin1Char('(') + versionText(c0, c1) + QLatin1Char(')'));
}

// The play data a controller of the TCP server asks for: its own job's, or the data last
// handed to controllers when nothing is queued (never a firmware file's bytes).
QByteArray LEDManager::jobDataFor(const QString &num, bool *found) const
{
    *found = true;
    if (m_sendQueue.isEmpty()) {
        *found = !m_transferImageIsFirmware && !m_transferImage.isEmpty();
        return *found ? m_transferImage : QByteArray();
    }
    for (auto it = m_sendQueue.cbegin(); it != m_sendQueue.cend(); ++it)
        if (it.value() && it.value()->targets.contains(num))
            return it.value()->data;
    *found = false;
    return QByteArray();
}

// What a controller of the TCP server asking for data (E1, E8 00) is given: the firmware
// image when it is being upgraded, else its play data.
void LEDManager::serveServerData(const QString &num, char typeByte)
{
    if (m_serverUpgrades.contains(num)) {
        m_serverUpgrades.insert(num, true);
        m_tcpServer.sendData(m_serverFirmware, 4, m_serverFirmwareSum, num, typeByte);
    } else {
        bool found = false;
        QByteArray bytes = jobDataFor(num, &found);
        if (!found)
            return;
        m_tcpServer.sendData(bytes, num, typeByte, nullptr);
    }
    // the data goes out on the controller's connection; its answer follows
    m_exchanges->renewAwait(num, KAVTimings::current().writeMs + KAVTimings::current().transferReplyMs);
}

bool LEDManager::sendFollowUp(const QString &num)
{
    PostSendAction &a = m_postSendAction;
    if (!a.waiting.contains(num))
        return false;
    a.waiting.removeAll(num);
    QByteArray frame;
    if (a.code == 1) {
        m_command.timerPower(frame, a.schedule);
    } else if (a.code == 2) {
        bool found = false;
        const QByteArray own = jobDataFor(num, &found);
        if (found)
            m_command.dataCheck(frame, own);
    }
    if (m_communicationMode == 3) {
        sendToCloud(frame, num, 1);
    } else {
        m_tcpServer.sendData(frame, num, 1, nullptr);
        // its answer ends the controller's line
        m_exchanges->renewAwait(num, KAVTimings::current().stepMs());
    }
    if (a.waiting.isEmpty()) {
        a.code = 0;
        a.schedule.clear();
    }
    return true;
}

void LEDManager::resetServerReadBack()
{
    m_serverRead = KAVBlockRead();
    m_serverReadNum.clear();
}

// One memory-read answer of the read-back through the server: the cell 0x21 asks for the
// summary's head, the head starts the block, every piece asks for the next.
void LEDManager::serverReadBack(const QString &num, const QByteArray &reply)
{
    const quint32 address = reply.size() >= 11 ? KAVPublicTools::readBigEndian(reply.constData() + 3, 4) : 0;
    const quint32 length = reply.size() >= 11 ? KAVPublicTools::readBigEndian(reply.constData() + 7, 4) : 0;
    const int largest = KAVBlockRead::largestPiece(false, num);
    QByteArray next;
    if (m_serverRead.total() == 0) {
        if (address == KAVBlockRead::kSummaryCell && length == 4) {
            next = KAVBlockRead().headRequest(reply);
        } else if (length == 6) {
            KAVBlockRead reader;
            // a total outside what a block can hold starts nothing
            if (!reader.begin(reply))
                return;
            m_serverRead = reader;
            m_serverReadNum = num;
            next = m_serverRead.nextRequest(largest);
        }
    } else if (num == m_serverReadNum) {
        if (!m_serverRead.take(reply)) {
            resetServerReadBack();
            emit sendByNetStateChanged(num, tr("CannotReadBackProgram"), -1);
            emit commandResult(0, tr("CannotReadBackProgram"));
            return;
        }
        if (m_serverRead.complete()) {
            const QByteArray block = m_serverRead.block();
            resetServerReadBack();
            if (readBackBlockedByEditor(num))
                return;
            if (applyReadBack(block)) {
                emit sendByNetStateChanged(num, tr("SuccessReadProgram"), -1);
                emit commandResult(0xAC, tr("SuccessReadProgram"));
            } else {
                emit sendByNetStateChanged(num, tr("CannotReadBackProgram"), -1);
                emit commandResult(0, tr("CannotReadBackProgram"));
            }
            return;
        }
        next = m_serverRead.nextRequest(largest);
    }
    if (!next.isEmpty()) {
        m_tcpServer.sendData(next, num, 1, nullptr);
        // each piece is answered within its own wait
        m_exchanges->renewAwait(num, KAVTimings::current().writeMs + KAVTimings::current().pieceWaitMs);
    }
}

void LEDManager::onClientData(QString num, QByteArray data)
{
    const int n = data.size();
    const quint8 b0 = n > 0 ? quint8(data.at(0)) : 0;
    auto status = [this, &num](const QString &text) { emit sendByNetStateChanged(num, text, -1); };
    auto controllerInfo = [this, &data, &status]() {
        QStringList list;
        parseControllerInfo(data, list);
        if (!list.isEmpty()) {
            status(tr("SendSuccess"));
            emit commandResult(0xFD, list.join(QLatin1Char('|')));
        }
    };
    if (n == 1) {
        if (b0 == 0x88) {
            // the answer to a frame no row follows (the scan parameters after a change)
            const qint64 quietUntil = m_quietAnswerDue.take(num);
            if (quietUntil >= KAVClock::now().toMSecsSinceEpoch())
                return;
            // the controller took the firmware image it was given
            if (m_serverUpgrades.value(num, false)) {
                m_serverUpgrades.remove(num);
                if (m_serverUpgrades.isEmpty())
                    m_serverFirmware = QByteArray();
                status(tr("UpgradeSuccess"));
                return;
            }
            if (!sendFollowUp(num))
                status(tr("SendSuccess"));
        } else if (b0 == 0xE1) {
            serveServerData(num, 1);
        } else if (b0 == 0xF0) {
            status(tr("dataError"));
        } else {
            pendingReadUnreadable(num);
        }
        return;
    }
    if (n == 2) {
        if (b0 != 0xE8) {
            pendingReadUnreadable(num);
            return;
        }
        const quint8 b1 = quint8(data.at(1));
        if (b1 == 0x00) {
            serveServerData(num, 0);
        } else {
            emit commandResult(0, b1 == 0x10 ? tr("OutOfMaxBuffSize") : QStringLiteral("errorResult"));
        }
        return;
    }
    if (n == 3) {
        status(tr("SendSuccess"));
        emit commandResult(0, cardNameText(b0) + QLatin1Char(' ') + versionText(quint8(data.at(1)), quint8(data.at(2))));
        return;
    }
    if (n == 4) {
        // the fine-adjustment values: asked for by the read through the server
        if (m_pendingReadType == 4 || m_lanReplyKinds.value(num) == FineAdjustRead) {
            m_lanReplyKinds.remove(num);
            status(tr("SendSuccess"));
            const int a = quint8(data.at(0)) * 256 + quint8(data.at(1));
            const int b = quint8(data.at(2)) * 256 + quint8(data.at(3));
            emit commandResult(0x87, QStringLiteral("%1|%2").arg(a).arg(b));
        } else {
            pendingReadUnreadable(num);
        }
        return;
    }
    if (n <= 8) {
        pendingReadUnreadable(num);
        return;
    }
    if (data.startsWith(QByteArray::fromHex("AA55AA55"))) {
        const QString progress = KAVTransferTask::progressStatus(data);
        if (!progress.isEmpty()) {
            // the controller takes the data: its answer may take as long again
            m_exchanges->renewAwait(num, KAVTimings::current().writeMs + KAVTimings::current().transferReplyMs);
            status(progress);
            return;
        }
        if (!KAVNetworkSettings::isSettingsReply(data)) {
            pendingReadUnreadable(num);
            return;
        }
        const quint8 b7 = quint8(data.at(7));
        const int pending = m_pendingReadType;
        // settings replies by their first item; the network reads of either length
        const bool settings = (b7 == 0x01 && (n == 36 || pending == 4 || pending == 8))
                              || (b7 == 0x03 && (n == 12 || pending == 5));
        if (settings) {
            if (pending >= 0)
                pendingReadAnswered(num, data);
        } else {
            controllerInfo();
        }
        return;
    }
    if (checkReplyFrame(data, 1)) {
        serverReadBack(num, data);
    } else if (checkReplyFrame(data, 2)) {
        if (m_postSendAction.code == 3) {
            if (n >= 135 && data.mid(131, 4) == QByteArray(4, char(0xFF))) {
                QByteArray frame;
                m_command.lanQuery(frame);
                frame.append(QByteArray::fromHex("054004"));
                m_tcpServer.sendData(frame, num, 1, nullptr);
            } else {
                emit commandResult(0, tr("Please initialize the controller manually before performing this operation"));
            }
        } else if (m_pendingReadType >= 0) {
            pendingReadAnswered(num, data);
        }
    } else if (quint8(data.at(7)) == 0x9F) {
        controllerInfo();
    } else {
        pendingReadUnreadable(num);
    }
}
