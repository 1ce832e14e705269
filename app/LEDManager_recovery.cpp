// Recovering and protecting controller passwords: the LAN password reset, the hotspot
// password, the account password on the hotspot, the saved password history, the
// initialisation command and the secondary-validation switch of LAN password operations.
#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include "LEDManager.h"
#include "comm/KAVRpacRead.h"
#include "comm/KAVTimings.h"

namespace {

const QString kUsageFile = QStringLiteral("AllUsagePwd");

bool writeAll(QTcpSocket &s, const QByteArray &frame, int writeMs)
{
    if (s.write(frame) != frame.size())
        return false;
    while (s.bytesToWrite() > 0)
        if (!s.waitForBytesWritten(writeMs))
            return false;
    return true;
}

// A graceful close, so the controller reads the last frame before the connection ends.
void closeGracefully(QTcpSocket &s, int waitMs)
{
    s.disconnectFromHost();
    if (s.state() != QAbstractSocket::UnconnectedState)
        s.waitForDisconnected(waitMs);
    s.abort();
}

// A history file's name: a plain name inside the folder, never the usage record.
bool plainHistoryName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && name != kUsageFile;
}

} // namespace

bool LEDManager::checkResetAllowed(QTcpSocket *socket, QString num)
{
    const KAVTimings t = KAVTimings::current();
    QByteArray frame;
    m_command.readParams(frame);
    if (!KAVPublicTools::packRpac(frame, QString(), num, 1, 4) || !writeAll(*socket, frame, t.writeMs))
        return false;
    QByteArray answer;
    if (!KAVRpacRead::payload(KAVRpacRead::wholeFrame(socket, t.replyMs), &answer) || answer.size() < 0x87)
        return false;
    for (int i = 0x83; i <= 0x86; ++i)
        if (quint8(answer.at(i)) != 0xFF)
            return false;
    return true;
}

bool LEDManager::resetControllerNetworkPassword(QString num)
{
    return resetControllerNetworkPassword(num, QString());
}

bool LEDManager::resetControllerNetworkPassword(QString num, QString pwd)
{
    if (m_communicationMode != 1)
        return false;
    const NetworkControllerInfo *entry = m_controllerList->find(num);
    if (!entry)
        return false;
    const KAVTimings t = KAVTimings::current();
    QTcpSocket s;
    s.connectToHost(entry->ip, KAVDiscovery::kControllerTcpPort);
    if (!s.waitForConnected(t.connectMs) || !checkResetAllowed(&s, num)) {
        s.abort();
        emit commandResult(0, tr("Please initialize the controller manually before performing this operation"));
        return false;
    }
    QByteArray frame = m_command.heartbeat();
    frame.append('\x05').append('\x40');
    frame.append(KAVDiscovery::namePasswordBlock(entry->name, pwd));
    frame.append('\x04');
    bool ok = KAVPublicTools::packRpac(frame, num, QString(), 0, 4) && writeAll(s, frame, t.writeMs);
    if (ok) {
        QByteArray answer;
        ok = KAVRpacRead::payload(KAVRpacRead::wholeFrame(&s, t.replyMs), &answer) && !answer.isEmpty()
             && quint8(answer.at(answer.size() - 1)) == 0x88;
    }
    s.abort();
    emit commandResult(0, ok ? tr("Password reset succeeded") : tr("Password reset failed,please try again"));
    return true;
}

void LEDManager::setWiFiAccessPwd(QString pwd)
{
    QByteArray frame;
    if (!m_command.setWiFiAccessPwd(frame, pwd))
        return;
    const KAVTimings t = KAVTimings::current();
    QTcpSocket s;
    if (connectDirect(&s, m_direct.password, t.connectMs, true) == KAVDirectLink::Connected
        && writeAll(s, frame, t.writeMs))
        emit commandResult(0, tr("Successfully set WiFi hotspot password"));
    closeGracefully(s, t.writeMs);
}

void LEDManager::changeWiFiPwdByOpId()
{
    const QString pwd = m_tools.stringValue(QStringLiteral("openid"));
    if (m_communicationMode == 4) {
        m_postSendAction.code = 5;
        m_postSendAction.schedule = pwd;
        return;
    }
    if (m_communicationMode != 0)
        return;
    const KAVTimings t = KAVTimings::current();
    QTcpSocket s;
    const int r = connectDirect(&s, QString(), t.connectMs, true);
    if (r != KAVDirectLink::Connected) {
        s.abort();
        reportCommandResult(r, 0);
        return;
    }
    QByteArray frame;
    const bool written = m_command.changeWifiPwd(frame, pwd) && writeAll(s, frame, t.writeMs);
    closeGracefully(s, t.writeMs);
    if (!written) {
        reportCommandResult(KAVDirectLink::Failed, 0);
        return;
    }
    recordPasswordUsage(pwd);
    emit commandResult(0x77, pwd);
}

void LEDManager::showCardPwdHis(QString name)
{
    const QDir folder(m_pwdFolder);
    if (!name.isEmpty()) {
        QFile file(folder.filePath(name));
        if (!plainHistoryName(name) || !file.open(QIODevice::ReadOnly)) {
            emit commandResult(0, tr("UnsavedPassword"));
            return;
        }
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(QLatin1Char('|')))
            text.chop(1);
        emit savedCardWiFiPwdHisChanged(text);
        return;
    }
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        emit commandResult(0, tr("UnsavedPassword"));
        return;
    }
    QStringList names;
    for (const QString &f : files)
        if (!f.contains(QLatin1Char('.')) && f != kUsageFile)
            names << f;
    if (!names.isEmpty())
        emit savedCardWiFiNameChanged(names.join(QLatin1Char('|')));
}

void LEDManager::initialization(int type)
{
    if (m_communicationMode == 4) {
        m_postSendAction.code = type + 6;
        return;
    }
    if (m_communicationMode != 0)
        return;
    const KAVTimings t = KAVTimings::current();
    QByteArray frame;
    m_command.initialization(frame, type);
    QTcpSocket s;
    s.bind(m_direct.localAddress());
    s.connectToHost(QHostAddress(m_direct.controllerAddress), KAVDirectLink::port);
    if (!s.waitForConnected(t.connectMs)) {
        s.abort();
        emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        return;
    }
    QByteArray answer;
    if (writeAll(s, frame, t.writeMs) && s.waitForReadyRead(t.replyMs)) {
        answer = s.readAll();
        // A second byte may follow in its own segment; it changes the verdict.
        if (s.waitForReadyRead(qMin(200, t.replyMs)))
            answer += s.readAll();
    }
    s.abort();
    if (answer == QByteArray(1, char(0x88)))
        emit commandResult(0xF4, tr("The initialization command has been sent successfully. Please power off and "
                                    "restart the display screen within 3 minutes, otherwise this command is invalid"));
    else if (type == 0)
        emit commandResult(0xF5, QString());
    else
        emit commandResult(0, tr("The current controller does not support this command"));
}

bool LEDManager::networkNeedSecondaryValidation() const
{
    const QString key = QStringLiteral("NSV");
    return m_tools.contains(key) && m_tools.intValue(key) == 1;
}

void LEDManager::setNetworkNeedSecondaryValidation(bool on)
{
    m_tools.setIntValue(QStringLiteral("NSV"), on ? 1 : 0);
    emit networkNeedSecondaryValidationChanged();
}

QString LEDManager::networkSecondaryValidationPwd() const
{
    const QString key = QStringLiteral("NSVP");
    if (!m_tools.contains(key))
        return QString();
    return QString::fromUtf8(QByteArray::fromBase64(m_tools.stringValue(key).toLatin1()));
}

void LEDManager::setNetworkSecondaryValidationPwd(QString pwd)
{
    m_tools.setStringValue(QStringLiteral("NSVP"), QString::fromLatin1(pwd.toUtf8().toBase64()));
}
