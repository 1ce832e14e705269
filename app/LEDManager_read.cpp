// Reading values back from a controller: the settings the dialogs edit, the screen
// parameters the controller holds, its version, and the checks before the Wi-Fi dialogs.
#include <QTcpSocket>
#include <QThread>

#include "LEDManager.h"
#include "comm/KAVBlockRead.h"
#include "comm/KAVNetworkSettings.h"
#include "comm/KAVSettingsReply.h"
#include "comm/KAVTimings.h"

namespace {

// The LAN query of a read type, or empty for the parameter-read types.
QByteArray lanQueryItems(int type)
{
    switch (type) {
    case 4: return QByteArray::fromHex("0111020604");
    case 5: return QByteArray::fromHex("030104");
    case 8: return QByteArray::fromHex("0111020670247124a3189e119d0804");
    case 9: return QByteArray::fromHex("9f0304");
    default: return QByteArray();
    }
}

} // namespace

QString LEDManager::cardVersion() const
{
    if (m_direct.modelCode <= 0)
        return QString();
    const QString name = m_curScreen ? m_curScreen->cardName(m_direct.modelCode) : QString::number(m_direct.modelCode);
    // One pass: the catalogue's name may hold "%2".
    return QStringLiteral("%1(v%2.%3%4)")
        .arg(name, QString::number(m_direct.major), QString::number(m_direct.minor >> 4),
             QString::number(m_direct.minor & 0x0F));
}

QString LEDManager::wifiName(bool withVersion) const
{
    QString text = m_wifiName;
    if (withVersion && m_direct.modelCode > 0)
        text += QLatin1Char(' ') + cardVersion();
    text = text.trimmed();
    return text.isEmpty() ? tr("Find") : text;
}

QString LEDManager::screenReadbackPara() const
{
    return m_curScreen ? KAVSettingsReply::parameterText(m_curScreen->paraBytes()) : QString();
}

void LEDManager::parseSettingReply(QByteArray reply, int type)
{
    if (reply.isEmpty())
        return;
    const bool direct = m_communicationMode == 0;
    // a reply that ends before what the type reads would show defaults as the controller's
    // values, which OK would then send back
    if (reply.size() < KAVSettingsReply::neededLength(type, direct)) {
        emit commandResult(0, tr("settingsReplyTooShort"));
        return;
    }
    QString text;
    if (type == 4 || type == 8)
        text = KAVNetworkSettings::decode(reply).join(QLatin1Char('|'));
    else
        text = KAVSettingsReply::text(reply, type, direct);
    emit getCmdSetting(type, text);
}

void LEDManager::cmd_readSetting()
{
    // the stored screen settings are read over the controller's hotspot only
    if (m_communicationMode != 0 && m_communicationMode != 4) {
        emit commandResult(0, tr("ReadSettingsNeedsDirect"));
        return;
    }
    const KAVTimings t = KAVTimings::current();
    QTcpSocket socket;
    int attempts = 0;
    int r;
    while ((r = connectDirect(&socket, m_direct.password, t.connectMs, true)) == KAVDirectLink::NotConnected) {
        socket.abort();
        if (++attempts >= 6) {
            reportCommandResult(KAVDirectLink::NotConnected, 0);
            return;
        }
        // A plain pause: no event may start another exchange on this link meanwhile.
        QThread::msleep(ulong(t.retryPauseMs));
    }
    if (r != KAVDirectLink::Connected) {
        socket.abort();
        if (r != KAVDirectLink::Wait)
            reportCommandResult(r, 0);
        return;
    }
    QByteArray f;
    m_command.readVersion(f);
    if (requestReply(&socket, f, t.replyMs, -1) == 3) {
        m_direct.modelCode = quint8(f.at(0));
        m_direct.major = int(quint8(f.at(1))) - 16;
        m_direct.minor = quint8(f.at(2));
        emit btnFindCaptionChanged();
    }
    if (m_inSettingView) {
        socket.abort();
        return;
    }
    enum { Success, Silent, SendFailed } outcome = SendFailed;
    QString text;
    m_command.readProgramHeader(f);
    if (requestReply(&socket, f, t.replyMs, -1) > 0 && KAVBlockRead::readModeAnswer(f, 0x01)) {
        m_command.readSetting(f);
        if (requestReply(&socket, f, t.replyMs, -2) > 0) {
            text = KAVSettingsReply::storedScreenText(f);
            outcome = text.isEmpty() ? Silent : Success;
        }
    }
    m_command.readProgramSetting(f);
    if (requestReply(&socket, f, t.replyMs, -1) > 0 && !KAVBlockRead::readModeAnswer(f, 0x02))
        outcome = SendFailed;
    if (!text.isEmpty() && outcome == Success)
        emit commandResult(0x82, text);
    else if (outcome == SendFailed)
        reportCommandResult(KAVDirectLink::Failed, 0);
    socket.disconnectFromHost();
    socket.abort();
}

void LEDManager::readCmdSetting(int type)
{
    m_postSendAction = PostSendAction();
    if (type == 10 || type < 0 || type > 10)
        return;
    const KAVTimings t = KAVTimings::current();
    QByteArray frame;
    const QByteArray items = lanQueryItems(type);
    if (items.isEmpty()) {
        m_command.readParams(frame);
    } else {
        m_command.lanQuery(frame);
        frame.append(items);
    }
    if (type == 9) {
        if (m_communicationMode == 4) {
            m_pendingReadType = 9;
            return;
        }
        if (m_communicationMode != 0)
            return;
        cmd_readVersion(true);
        QByteArray answer = frame;
        QTcpSocket socket;
        if (connectDirect(&socket, m_direct.password, t.connectMs, true) != KAVDirectLink::Connected
            || requestReply(&socket, answer, t.replyMs, -1) <= 0)
            answer.clear();
        socket.abort();
        QString text = wifiName(true);
        if (answer.size() > 11 && KAVNetworkSettings::isSettingsReply(answer)) {
            text += QLatin1Char(' ') + tr("product_ver") + QLatin1Char(':')
                    + versionText(quint8(answer.at(10)), quint8(answer.at(11)));
            text.replace(QLatin1Char(' '), QLatin1Char('\n'));
        }
        emit getCmdSetting(9, text);
        return;
    }
    const char flag = (type == 4 || type == 5) ? 0 : 1;
    switch (m_communicationMode) {
    case 0: {
        QTcpSocket socket;
        const int r = connectDirect(&socket, m_direct.password, t.connectMs, true);
        if (r != KAVDirectLink::Connected) {
            reportCommandResult(r, 0);
            frame.clear();
        } else if (requestReply(&socket, frame, t.replyMs, -1) <= 0) {
            reportCommandResult(KAVDirectLink::Failed, 0);
            frame.clear();
        }
        socket.abort();
        parseSettingReply(frame, type);
        break;
    }
    case 1: {
        // The popup the read opens shows one controller's values, and what the operator sets
        // there goes to every selected controller: the first of them that answers is read.
        bool listed = false;
        for (const QString &num : selectedControllers()) {
            const NetworkControllerInfo *entry = m_controllerList->find(num);
            if (!entry)
                continue;
            listed = true;
            QByteArray answer = frame;
            QString status;
            commandToHost(entry->ip, answer, num, flag, true, &status);
            if (answer.isEmpty()) {
                const bool failed = !status.isEmpty() && status != tr("SendSuccess");
                emit sendByNetStateChanged(num, failed ? status : tr("SendFailed"), -1);
                continue;
            }
            parseSettingReply(answer, type);
            return;
        }
        if (!listed)
            emit commandResult(0, tr("CannotFindController"));
        break;
    }
    case 2:
    case 3: {
        // the answer opens the popup: one controller is asked, the first selected
        const QString num = selectedControllers().value(0);
        m_pendingReadType = type;
        if (m_communicationMode == 2)
            m_tcpServer.sendData(frame, num, flag, nullptr);
        else
            sendToCloud(frame, num, flag);
        break;
    }
    case 4:
        m_pendingReadType = type;
        break;
    default:
        break;
    }
}

void LEDManager::showChangeWiFiNameView()
{
    if (m_communicationMode != 0)
        return;
    const int r = checkPwd(m_direct.password);
    if (r == 0)
        emit canChangeWiFiName();
    else
        reportCommandResult(r, 0);
}

void LEDManager::showChangeWiFiPwdView()
{
    if (m_communicationMode != 0)
        return;
    const int r = checkPwd(m_direct.password);
    if (r == 0)
        emit canChangeWiFiPwd(m_direct.password);
    else
        reportCommandResult(r, 0);
}
