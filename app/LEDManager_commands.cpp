// Commands to controllers that need no state of their own: each builds its frame and
// leaves by one of the two routes.
#include "LEDManager.h"

#include "comm/KAVNetworkSettings.h"

#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include "comm/KAVTimings.h"

void LEDManager::sendCommandWithReply(QByteArray frame)
{
    switch (m_communicationMode) {
    case 0:
        sendDirectCommand(frame, true, true, true);
        break;
    case 4:
        break;
    default:
        sendFrameToTargets(frame, 1, true, -1);
        break;
    }
}

void LEDManager::sendCommandWriteOnly(QByteArray frame)
{
    if (m_communicationMode == 0)
        sendDirectCommand(frame, false, false, true);
    else
        sendCommandWithReply(frame);
}

void LEDManager::cmd_setBright(uchar val)
{
    QByteArray f;
    m_command.setBright(f, val);
    sendCommandWithReply(f);
}

void LEDManager::cmd_setFrequency(uchar val)
{
    QByteArray f;
    m_command.setFrequency(f, val);
    sendCommandWithReply(f);
}

void LEDManager::cmd_Brightening(int type)
{
    QByteArray f;
    m_command.brightening(f, type);
    sendCommandWithReply(f);
}

void LEDManager::cmd_setCloseWiFi(int para)
{
    if (m_communicationMode != 0)
        return;
    QByteArray f;
    m_command.closeWiFi(f, para, true);
    sendCommandWithReply(f);
}

void LEDManager::cmd_test_AllBright()
{
    QByteArray f;
    m_command.testPattern(f, 2);
    sendCommandWriteOnly(f);
}

void LEDManager::cmd_test_Left()
{
    QByteArray f;
    m_command.testPattern(f, 0);
    sendCommandWriteOnly(f);
}

void LEDManager::cmd_test_Right()
{
    QByteArray f;
    m_command.testPattern(f, 1);
    sendCommandWriteOnly(f);
}

void LEDManager::cmd_test_exit()
{
    QByteArray f;
    m_command.timerPowerOn(f);
    sendCommandWriteOnly(f);
}

// --- commands with their own delivery ---------------------------------------------------------

namespace {

// What a LAN reply awaited by controller number is for.


// Closes a direct connection gracefully: a reset could drop a frame not read yet.
void closeGracefully(QTcpSocket &socket, int waitMs)
{
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(waitMs);
}

bool writeAll(QTcpSocket &socket, const QByteArray &frame, int waitMs)
{
    if (frame.isEmpty() || socket.write(frame) != frame.size())
        return false;
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(waitMs))
            return false;
    }
    return true;
}

} // namespace

int LEDManager::writeDirect(const QByteArray &frame)
{
    const KAVTimings t = KAVTimings::current();
    QTcpSocket socket;
    int code = connectDirect(&socket, m_direct.password, t.connectMs, true);
    if (code == 0 && !writeAll(socket, frame, t.writeMs))
        code = KAVDirectLink::Failed;
    closeGracefully(socket, t.writeMs);
    return code;
}

int LEDManager::askDirect(QByteArray &frame)
{
    const KAVTimings t = KAVTimings::current();
    QTcpSocket socket;
    int code = connectDirect(&socket, m_direct.password, t.connectMs, true);
    if (code == 0 && requestReply(&socket, frame, t.replyMs, -1) <= 0)
        code = KAVDirectLink::Failed;
    closeGracefully(socket, t.writeMs);
    return code;
}

void LEDManager::awaitLanReply(const QString &num, int kind)
{
    connect(this, &LEDManager::commandReplied, this, &LEDManager::onLanReply, Qt::UniqueConnection);
    connect(m_relay.get(), &KAVTaskRelay::commandStatus, this, &LEDManager::onLanStatus, Qt::UniqueConnection);
    m_lanReplyKinds.insert(num, kind);
}

void LEDManager::onLanReply(QString num, QByteArray payload)
{
    const int kind = m_lanReplyKinds.take(num);
    if (kind == TestScanStep) {
        testScanStepShown();
    } else if (kind == FineAdjustRead && payload.size() == 4) {
        const int a = quint8(payload.at(0)) * 256 + quint8(payload.at(1));
        const int b = quint8(payload.at(2)) * 256 + quint8(payload.at(3));
        emit commandResult(0x87, QStringLiteral("%1|%2").arg(a).arg(b));
    } else if (kind == ConfigRead && KAVNetworkSettings::isSettingsReply(payload)) {
        QStringList list;
        parseControllerInfo(payload, list);
        if (!list.isEmpty()) {
            emit sendByNetStateChanged(num, tr("SendSuccess"), -1);
            emit commandResult(0xFD, list.join(QLatin1Char('|')));
        }
    }
}

void LEDManager::onLanStatus(QString num, QString status)
{
    const int kind = m_lanReplyKinds.take(num);
    if (kind == TestScanStep && status != tr("SendSuccess")) {
        if (m_testScanTimer)
            m_testScanTimer->stop();
        keepShownTestScan();
        emit scanStateChanged(false);
    } else if (kind == TestScanStep) {
        testScanStepShown();
    }
}

void LEDManager::setNeedToSendDataAfterOperator(bool v)
{
    if (v == m_needToSendDataAfterOperator)
        return;
    m_needToSendDataAfterOperator = v;
    emit needToSendDataAfterOperatorChanged();
}

void LEDManager::cmd_TracingPoint(int type)
{
    QByteArray f;
    m_command.tracingPoint(f, type);
    sendCommandWithReply(f);
}

void LEDManager::cmd_correctiontime()
{
    QByteArray f;
    m_command.correctTime(f);
    sendCommandWithReply(f);
}

void LEDManager::cmd_powerOn(bool bImmediately)
{
    QByteArray f;
    if (bImmediately)
        m_command.powerOn(f);
    else
        m_command.timerPowerOn(f);
    sendCommandWithReply(f);
}

void LEDManager::cmd_powerDown(bool bImmediately)
{
    QByteArray f;
    if (bImmediately)
        m_command.powerOff(f);
    else
        m_command.timerPowerOff(f);
    sendCommandWithReply(f);
}

void LEDManager::cmd_timerBright(QString para)
{
    QByteArray f;
    m_command.timerBright(f, para);
    sendCommandWithReply(f);
}

void LEDManager::cmd_timerPower(QString para)
{
    QByteArray clock, schedule;
    m_command.correctTime(clock);
    m_command.timerPower(schedule, para);
    switch (m_communicationMode) {
    case 0: {
        const KAVTimings t = KAVTimings::current();
        QTcpSocket socket;
        int code = connectDirect(&socket, QString(), t.connectMs, true);
        if (code == 0 && (requestReply(&socket, clock, t.replyMs, -1) <= 0
                          || requestReply(&socket, schedule, t.replyMs, -1) <= 0))
            code = KAVDirectLink::Failed;
        closeGracefully(socket, t.writeMs);
        if (code == 0)
            emit commandResult(0, tr("SendSuccess"));
        else
            reportCommandResult(code, 0);
        break;
    }
    case 1: {
        const QString num = m_clientNum;
        const NetworkControllerInfo *c = m_controllerList->find(num);
        if (!c) {
            emit sendByNetStateChanged(num, tr("SendFailed"), -1);
            break;
        }
        std::shared_ptr<KAVTaskRelay> relay = m_relay;
        const QHostAddress ip = c->ip;
        const QString ok = tr("SendSuccess"), failed = tr("SendFailed");
        emit sendByNetStateChanged(num, tr("Sending..."), -1);
        QThreadPool::globalInstance()->start([relay, ip, num, clock, schedule, ok, failed] {
            // Each step succeeds with an acknowledgement or any other reply.
            auto step = [&](QByteArray frame) {
                QString status;
                commandToHost(ip, frame, num, 1, true, &status);
                return status.isEmpty() || status == ok;
            };
            emit relay->commandStatus(num, step(clock) && step(schedule) ? ok : failed);
        });
        break;
    }
    case 2:
    case 3:
        m_postSendAction.code = 1;
        m_postSendAction.schedule = para;
        m_postSendAction.waiting = m_clientNum.split(QLatin1Char(','), Qt::SkipEmptyParts);
        sendFrameToTargets(clock, 1, true, -1);
        break;
    default:
        break;
    }
}

void LEDManager::cmd_changeWifiName(QString name)
{
    if (m_communicationMode != 0)
        return;
    QByteArray f;
    if (!m_command.changeWifiName(f, name)) {
        reportCommandResult(KAVDirectLink::Failed, 0);
        return;
    }
    const int code = writeDirect(f);
    if (code == 0)
        emit commandResult(0x80, QString());
    else
        reportCommandResult(code, 0);
}

int LEDManager::cmd_changeWifiPwd(QString pwd, bool bNeedReturn)
{
    if (m_communicationMode != 0)
        return 0;
    const KAVTimings t = KAVTimings::current();
    QTcpSocket socket;
    const int code = connectDirect(&socket, m_direct.password, t.connectMs, true);
    if (code != 0) {
        reportCommandResult(code, 0);
        return code;
    }
    if (pwd.size() < 8)
        pwd = (pwd + QStringLiteral("~~~~~~~~")).left(8);
    QByteArray f;
    const bool written = m_command.changeWifiPwd(f, pwd) && writeAll(socket, f, t.writeMs);
    closeGracefully(socket, t.writeMs);
    if (!written) {
        reportCommandResult(KAVDirectLink::Failed, 0);
        return KAVDirectLink::Failed;
    }
    setPassword(pwd);
    if (bNeedReturn && !m_needToSendDataAfterOperator)
        emit commandResult(0x77, pwd);
    return 0;
}

void LEDManager::cmd_test_SetWeiTiao(int val)
{
    QByteArray f;
    m_command.testSetWeiTiao(f, val);
    sendCommandWriteOnly(f);
}

void LEDManager::cmd_test_WeiTiao(int type)
{
    QByteArray f;
    m_command.testWeiTiao(f, type);
    switch (m_communicationMode) {
    case 0: {
        const int code = askDirect(f);
        if (code != 0) {
            reportCommandResult(code, 0);
        } else if (type == 0 && f.size() == 4) {
            const int a = quint8(f.at(0)) * 256 + quint8(f.at(1));
            const int b = quint8(f.at(2)) * 256 + quint8(f.at(3));
            emit commandResult(0x87, QStringLiteral("%1|%2").arg(a).arg(b));
        } else if (type != 0 && f != QByteArray(1, char(0x88))) {
            emit commandResult(0, QStringLiteral("send_failed"));
        }
        break;
    }
    case 1:
        if (const NetworkControllerInfo *c = m_controllerList->find(m_clientNum)) {
            if (type == 0)
                awaitLanReply(m_clientNum, FineAdjustRead);
            sendCommandToHost(c->ip, f, m_clientNum, 1, true);
        }
        break;
    case 2:
        // the four value bytes come back through the server's client data
        if (type == 0)
            m_lanReplyKinds.insert(m_clientNum, FineAdjustRead);
        m_tcpServer.sendData(f, m_clientNum, 1, nullptr);
        break;
    case 3:
        sendToCloud(f, m_clientNum, 1);
        break;
    default:
        break;
    }
}

void LEDManager::cmd_test_InitCard(int type)
{
    QByteArray f;
    m_command.initCard(f);
    if (m_communicationMode == 4)
        return;
    if (m_communicationMode != 0) {
        sendFrameToTargets(f, 1, true, -1);
        return;
    }
    if (type == 0) {
        sendDirectCommand(f, true, true, true);
        return;
    }
    // Right after a reset the controller takes no login: a bare connection, no password.
    const QHostAddress local = m_direct.localAddress();
    if (local.isNull()) {
        emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        return;
    }
    const KAVTimings t = KAVTimings::current();
    QTcpSocket socket;
    socket.bind(local);
    socket.connectToHost(QHostAddress(m_direct.controllerAddress), KAVDirectLink::port);
    if (!socket.waitForConnected(t.connectMs)) {
        socket.abort();
        emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        return;
    }
    const int n = requestReply(&socket, f, t.replyMs, -1);
    closeGracefully(socket, t.writeMs);
    if (n <= 0)
        reportCommandResult(KAVDirectLink::Failed, 0);
    else
        emit commandResult(0, QLatin1String(f == QByteArray(1, char(0x88)) ? "initSuccessOn8" : "initMustIn1Min"));
}

void LEDManager::cmd_setHeratBeat(QString v)
{
    QByteArray f = m_command.heartbeat();
    f.append('\x03').append('\x01').append(char(v.toInt() & 0xFF)).append('\x04');
    if (m_communicationMode >= 3) {
        for (const QString &num : m_clientNum.split(QLatin1Char(','), Qt::SkipEmptyParts))
            sendToCloud(f, num, 1);
        return;
    }
    sendFrameToTargets(f, 1, false, -1);
}

void LEDManager::cmd_setScanPara(QString para)
{
    QByteArray f;
    m_command.setScanPara(f, para);
    switch (m_communicationMode) {
    case 0:
        writeDirect(f);
        break;
    case 1:
    case 2: {
        // The parameters are those of the screen in the editor: a controller the last send
        // chose for another screen must not take them. An entry without a screen is the
        // controller made current by hand.
        QString target;
        for (const QString &entry : m_clientNum.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int at = entry.indexOf(QLatin1Char('@'));
            bool isNumber = false;
            const int screen = at < 0 ? -1 : entry.mid(at + 1).toInt(&isNumber);
            if (at < 0 || (isNumber && screen == m_curGroupIndex)) {
                target = entry;
                break;
            }
        }
        if (target.isEmpty())
            break;
        m_clientNum = target;
        sendFrameToTargets(f, 1, true, -1, true);
        break;
    }
    default:
        break;
    }
    emit currentScreenNameChanged();
}

void LEDManager::cmd_readConfig(QString num, int cmd, int len)
{
    m_readConfigNum = num;
    QByteArray f;
    m_command.readConfig(f, cmd, len);
    if (m_communicationMode == 1) {
        const NetworkControllerInfo *c = m_controllerList->find(num);
        if (!c) {
            emit sendByNetStateChanged(num, tr("SendFailed"), -1);
            return;
        }
        awaitLanReply(num, ConfigRead);
        sendCommandToHost(c->ip, f, num, 1, true);
        return;
    }
    sendFrameToTargets(f, 1, false, -1);
}

void LEDManager::sendProgramerCommand(QString para)
{
    QByteArray f;
    const int code = m_command.programmerCommand(f, para) ? askDirect(f) : int(KAVDirectLink::Failed);
    if (code != 0)
        reportCommandResult(code, 0);
}

void LEDManager::parseControllerInfo(const QByteArray &reply, QStringList &list) const
{
    auto be32 = [&reply](int i) { return QString::number(KAVPublicTools::readBigEndian(reply.constData() + i, 4)); };
    // Texts end at their padding.
    auto utf8 = [](const QByteArray &v) {
        const int end = v.indexOf('\0');
        return QString::fromUtf8(end < 0 ? v : v.left(end));
    };
    const int size = reply.size();
    int p = 7;
    while (p < size - 2) {
        const quint8 tag = quint8(reply.at(p));
        const int n = quint8(reply.at(p + 1));
        if (p + 2 + n > size)
            break;
        const int v = p + 2;
        const QByteArray value = reply.mid(v, n);
        QString label, text;
        switch (tag) {
        case 0x9F:
            label = tr("product_ver");
            if (n >= 3)
                text = (m_curScreen ? m_curScreen->cardName(quint8(value.at(0))) : QString::number(quint8(value.at(0))))
                       + QLatin1Char(' ')
                       + (value.at(1) ? versionText(quint8(value.at(1)), quint8(value.at(2))) : QString());
            break;
        case 0xA0: label = tr("model_type"); text = n >= 1 ? QString::number(quint8(value.at(0))) : QString(); break;
        case 0xA1: label = tr("model_ver"); text = utf8(value); break;
        case 0xA2: label = tr("model_signal"); if (n >= 8) text = be32(v) + QLatin1Char(',') + be32(v + 4); break;
        case 0xA3: label = tr("model_imei"); text = utf8(value); break;
        case 0xA4: label = tr("model_iccid"); text = utf8(value); break;
        case 0xA5: label = tr("model_imsi"); text = utf8(value); break;
        case 0xA6: label = tr("model_number"); text = utf8(value); break;
        case 0xA7: label = tr("model_service"); if (n >= 4) text = be32(v); break;
        case 0xA8:
            label = tr("model_location");
            if (n >= 12)
                text = be32(v) + QLatin1Char(',') + be32(v + 4) + QLatin1Char(',') + be32(v + 8);
            break;
        default:
            text = utf8(value);
            break;
        }
        if (!label.isEmpty())
            list << label;
        if (!list.isEmpty()) {
            if (n >= 1 && quint8(value.at(0)) == 0xFF)
                list.last() += QLatin1Char(':') + tr("Nothing");
            else
                list.last() += QLatin1Char(':') + text;
        }
        p += 2 + n;
    }
}
