// Recovering and protecting controller passwords: the LAN password reset, the hotspot
// password, the account password on the hotspot, the saved password history, the
// initialisation command and the secondary-validation switch of LAN password operations.
#include <QDir>
#include <QFile>
#include <QTcpSocket>

#include "LEDManager.h"
#include "comm/KAVDeadline.h"
#include "comm/KAVRpacRead.h"
#include "comm/KAVTimings.h"

namespace {

// Name of the usage record kept among the history files; it is left out of history lists and
// cannot be opened as a history.
const QString kUsageFile = QStringLiteral("AllUsagePwd");

bool writeAll(QTcpSocket &s, const QByteArray &frame, int writeMs)
{
    // A short write fails at once. After that the loop waits, writeMs at a time, until nothing is
    // left to write, and any wait that times out fails the whole write.
    if (s.write(frame) != frame.size())
        return false;
    while (s.bytesToWrite() > 0)
        if (!KAVDeadline::waitForBytesWritten(s, writeMs))
            return false;
    return true;
}


// A history file's name: a plain name inside the folder, never the usage record.
bool plainHistoryName(const QString &name)
{
    // Empty names, . and .., any name containing .., either slash and the usage record are
    // refused, so the path stays a file directly inside the password folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QLatin1String("..")) && name != kUsageFile;
}

} // namespace

bool LEDManager::checkResetAllowed(QTcpSocket *socket, QString num)
{
    return resetAllowed(socket, num, m_command);
}

bool LEDManager::resetAllowed(QTcpSocket *socket, const QString &num, const KAVCommand &command)
{
    const KAVTimings t = KAVTimings::current();
    QByteArray frame;
    command.readParams(frame);
    // The parameter read is packed for num and written; a failed pack or write denies the reset.
    if (!KAVPublicTools::packRpac(frame, QString(), num, 1, 4) || !writeAll(*socket, frame, t.writeMs))
        return false;
    QByteArray answer;
    // The payload must reach 0x87 bytes so that bytes 0x83 to 0x86 exist, and the reset is allowed
    // only when all four are 0xFF.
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
    // Only on the local network (mode 1), and only for a controller in the list.
    if (m_communicationMode != 1)
        return false;
    const NetworkControllerInfo *entry = m_controllerList->find(num);
    if (!entry)
        return false;
    const QHostAddress address = entry->ip;
    // The frame is built on the calling side from m_command, while the worker checks permission
    // with its own KAVCommand.
    QByteArray frame = m_command.heartbeat();
    frame.append('\x05').append('\x40');
    frame.append(KAVDiscovery::namePasswordBlock(entry->name, pwd));
    frame.append('\x04');
    enum { NotAllowed, Done, Failed };
    runExchange(cardKey(address), num, lanWhom(num), KAVTimings::current().lanExchangeMs(2), [this, address, num, frame]() -> KAVExchangeQueue::Done {
        const KAVTimings t = KAVTimings::current();
        KAVCommand command;
        QTcpSocket s;
        int outcome = NotAllowed;
        if (KAVDeadline::connect(s, address, KAVDiscovery::kControllerTcpPort, t.connectMs)
            && resetAllowed(&s, num, command)) {
            QByteArray f = frame;
            bool ok = KAVPublicTools::packRpac(f, num, QString(), 0, 4) && writeAll(s, f, t.writeMs);
            if (ok) {
                QByteArray answer;
                // The reset counts as done only when the last byte of the reply payload is 0x88.
                ok = KAVRpacRead::payload(KAVRpacRead::wholeFrame(&s, t.replyMs), &answer) && !answer.isEmpty()
                     && quint8(answer.at(answer.size() - 1)) == 0x88;
            }
            outcome = ok ? Done : Failed;
        }
        s.abort();
        return [this, outcome] {
            if (outcome == NotAllowed)
                emit commandResult(0, tr("Please initialize the controller manually before performing this operation"));
            else
                emit commandResult(0, outcome == Done ? tr("Password reset succeeded")
                                                      : tr("Password reset failed,please try again"));
        };
    });
    // true means the exchange was queued; the outcome arrives later as a commandResult.
    return true;
}

void LEDManager::setWiFiAccessPwd(QString pwd)
{
    QByteArray frame;
    // The frame is built here only to check the password; the worker builds it again with the
    // command of its own connection.
    if (!m_command.setWiFiAccessPwd(frame, pwd))
        return;
    directExchange(m_direct.password, true,
                   [pwd](QTcpSocket &s, KAVCommand &command, DirectCall &call) {
                       QByteArray f;
                       // A frame that cannot be built or written marks the call Failed, so the
                       // closure reports a failure.
                       if (!command.setWiFiAccessPwd(f, pwd) || !writeAll(s, f, KAVTimings::current().writeMs))
                           call.code = KAVDirectLink::Failed;
                   },
                   [this](const DirectCall &call) {
                       if (call.code == KAVDirectLink::Connected)
                           emit commandResult(0, tr("Successfully set WiFi hotspot password"));
                       else
                           reportDirectFailure(call);
                   });
}

void LEDManager::changeWiFiPwdByOpId()
{
    const QString pwd = m_tools.stringValue(QStringLiteral("openid"));
    // In mode 4 the change is only recorded as post-send action 5, carrying the password, and
    // nothing is sent now.
    if (m_communicationMode == 4) {
        m_postSendAction.code = 5;
        m_postSendAction.schedule = pwd;
        return;
    }
    if (m_communicationMode != 0)
        return;
    directExchange(QString(), true,
                   [pwd](QTcpSocket &s, KAVCommand &command, DirectCall &call) {
                       QByteArray frame;
                       if (!command.changeWifiPwd(frame, pwd) || !writeAll(s, frame, KAVTimings::current().writeMs))
                           call.code = KAVDirectLink::Failed;
                   },
                   [this, pwd](const DirectCall &call) {
                       if (call.code != KAVDirectLink::Connected) {
                           reportDirectFailure(call);
                           return;
                       }
                       // The password is recorded as used only after the change has been written,
                       // and it is then passed on with code 0x77.
                       recordPasswordUsage(pwd);
                       emit commandResult(0x77, pwd);
                   });
}

void LEDManager::showCardPwdHis(QString name)
{
    const QDir folder(m_pwdFolder);
    // A given name reads that history file, and a name that is not plain is treated like a missing
    // file.
    if (!name.isEmpty()) {
        QFile file(folder.filePath(name));
        if (!plainHistoryName(name) || !file.open(QIODevice::ReadOnly)) {
            emit commandResult(0, tr("UnsavedPassword"));
            return;
        }
        QString text = QString::fromUtf8(file.readAll());
        // The stored entries end in '|', so the trailing one is removed before display.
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
    // Only names without a dot that are not the usage record are listed; if none is left, nothing
    // is emitted.
    for (const QString &f : files)
        if (!f.contains(QLatin1Char('.')) && f != kUsageFile)
            names << f;
    if (!names.isEmpty())
        emit savedCardWiFiNameChanged(names.join(QLatin1Char('|')));
}

void LEDManager::initialization(int type)
{
    if (m_communicationMode == 4) {
        // In mode 4 the initialisation is kept as post-send action type + 6, so type 0 becomes 6.
        m_postSendAction.code = type + 6;
        return;
    }
    if (m_communicationMode != 0)
        return;
    QByteArray frame;
    m_command.initialization(frame, type);
    auto reply = std::make_shared<QByteArray>();
    // The initialisation connects with an empty password.
    directExchange(QString(), false,
                   [frame, reply](QTcpSocket &s, KAVCommand &, DirectCall &) {
                       const KAVTimings t = KAVTimings::current();
                       if (writeAll(s, frame, t.writeMs) && KAVDeadline::waitForReadyRead(s, t.replyMs)) {
                           *reply = s.readAll();
                           // A second byte may follow in its own segment; it changes the verdict.
                           if (KAVDeadline::waitForReadyRead(s, qMin(200, t.replyMs)))
                               *reply += s.readAll();
                       }
                   },
                   [this, reply, type](const DirectCall &call) { initializationEnded(call, *reply, type); });
}

void LEDManager::initializationEnded(const DirectCall &call, const QByteArray &answer, int type)
{
    if (call.code != KAVDirectLink::Connected) {
        emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        return;
    }
    // Only a reply of exactly one 0x88 byte counts as success. Any other reply, including none,
    // gives 0xF5 for type 0 and the not-supported text for other types.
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
    // Validation is on only when the key is stored with value 1; a missing key means off.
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
    // The password is stored as Base64 of its UTF-8 bytes and decoded the same way; a missing key
    // gives an empty string.
    return QString::fromUtf8(QByteArray::fromBase64(m_tools.stringValue(key).toLatin1()));
}

void LEDManager::setNetworkSecondaryValidationPwd(QString pwd)
{
    m_tools.setStringValue(QStringLiteral("NSVP"), QString::fromLatin1(pwd.toUtf8().toBase64()));
}
