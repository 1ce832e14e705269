// LEDManager: the link to the cloud server, the requests sent over it, the answers of the
// server and of the devices behind it, and the small state of the cloud account.
#include "app/LEDManager.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "cloud/KAVCloudProtocol.h"
#include "cloud/KAVCloudWaits.h"
#include "model/KAVProgram.h"
#include "comm/KAVTimings.h"
#include "comm/TCPClient.h"

namespace {

using P = KAVCloudProtocol;

// Message keys of the server's command codes 0–22, for failure texts.
const char *const kCodeKeys[] = {
    QT_TRANSLATE_NOOP("LEDManager", "Login"),
    QT_TRANSLATE_NOOP("LEDManager", "AddUser"),
    QT_TRANSLATE_NOOP("LEDManager", "AddController"),
    QT_TRANSLATE_NOOP("LEDManager", "AddU_C"),
    QT_TRANSLATE_NOOP("LEDManager", "DelU_C"),
    QT_TRANSLATE_NOOP("LEDManager", "SetU_C"),
    QT_TRANSLATE_NOOP("LEDManager", "GetSubUser"),
    QT_TRANSLATE_NOOP("LEDManager", "GetDevice"),
    QT_TRANSLATE_NOOP("LEDManager", "ModifyPwd"),
    QT_TRANSLATE_NOOP("LEDManager", "ModifyName"),
    QT_TRANSLATE_NOOP("LEDManager", "SetUserStatus"),
    QT_TRANSLATE_NOOP("LEDManager", "SetControllerStatus"),
    QT_TRANSLATE_NOOP("LEDManager", "SetControllerPara"),
    QT_TRANSLATE_NOOP("LEDManager", "SetUserpermission"),
    QT_TRANSLATE_NOOP("LEDManager", "GetProgramFile"),
    QT_TRANSLATE_NOOP("LEDManager", "UploadData"),
    QT_TRANSLATE_NOOP("LEDManager", "DelProgramFile"),
    QT_TRANSLATE_NOOP("LEDManager", "SetUserAvailableDays"),
    QT_TRANSLATE_NOOP("LEDManager", "Register"),
    QT_TRANSLATE_NOOP("LEDManager", "ControllerStatusChange"),
    QT_TRANSLATE_NOOP("LEDManager", "TestOLStatus"),
    QT_TRANSLATE_NOOP("LEDManager", "DeleteController"),
    QT_TRANSLATE_NOOP("LEDManager", "UpdateUserProfile"),
};

// Bytes are read most significant first: 01 02 with width 2 gives 258. Callers check the size
// first; login needs 7 bytes for the four read at offset 3.
quint32 bigEndian(const QByteArray &a, int at, int width)
{
    quint32 v = 0;
    for (int k = 0; k < width; ++k)
        v = (v << 8) | quint8(a.at(at + k));
    return v;
}

} // namespace

// --- the connection ------------------------------------------------------------------------------

// The link is made while the window goes on: the connection's answer, its failure or the end of
// its wait comes back as an event. Login and registration asked for meanwhile go out once the
// link stands.
bool LEDManager::connectCloudServer()
{
    // a new connection every time; the previous one (or the attempt under way) goes first
    abandonCloudConnect();
    // The old connection is detached from this object before it is aborted, so its disconnection
    // never reaches cloudDisconnected and is not reported as a lost link.
    if (TCPClient *old = m_cloudConnection) {
        m_cloudConnection = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    // Waits belonging to the old link are cleared, since their answers can no longer come.
    cloudWaits()->clear();
    // The address typed by the operator wins; CloudDefaultServer is used only when that text is
    // empty after trimming.
    QString text = m_tools.stringValue(QStringLiteral("CloudServerIP")).trimmed();
    if (text.isEmpty())
        text = m_tools.stringValue(QStringLiteral("CloudDefaultServer")).trimmed();
    QString host;
    quint16 port = 0;
    // An address that does not parse ends the attempt at once. Requests queued for this connection
    // are dropped and the waiting indicator is updated.
    if (!P::serverAddress(text, &host, &port)) {
        m_cloudAfterConnect.clear();
        noteCloudWaiting();
        emit commandResult(0, tr("CloudConnectFailed"));
        return false;
    }
    // This host:port text appears in every connect, wait and failure message.
    m_cloudServerText = host + QLatin1Char(':') + QString::number(port);
    auto *client = new TCPClient(true, this);
    m_cloudConnecting = client;
    client->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    // Each handler checks that the client is still the attempt under way, so late signals from an
    // abandoned client do nothing.
    connect(client, &QAbstractSocket::connected, this, [this, client] {
        if (m_cloudConnecting == client)
            cloudConnected(client);
    });
    connect(client, &QAbstractSocket::errorOccurred, this, [this, client](QAbstractSocket::SocketError e) {
        if (m_cloudConnecting != client)
            return;
        cloudConnectFailed(e == QAbstractSocket::ConnectionRefusedError
                               ? tr("cloudConnectRefused").arg(m_cloudServerText)
                               : tr("cloudConnectError").arg(m_cloudServerText, client->errorString()));
    });
    // The timeout timer is created once and reused. Its timeout acts only while an attempt is
    // pending.
    if (!m_cloudConnectTimer) {
        m_cloudConnectTimer = new QTimer(this);
        m_cloudConnectTimer->setSingleShot(true);
        connect(m_cloudConnectTimer, &QTimer::timeout, this, [this] {
            if (m_cloudConnecting)
                cloudConnectFailed(tr("cloudConnectTimedOut").arg(m_cloudServerText, secondsText(m_cloudConnectMs)));
        });
    }
    // The bound is kept so the timeout message can state it in seconds.
    m_cloudConnectMs = KAVTimings::current().connectMs;
    m_cloudConnectTimer->start(m_cloudConnectMs);
    noteCloudWaiting();
    client->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    return true;
}

void LEDManager::cloudConnected(TCPClient *client)
{
    // The attempt state is cleared and the timer stopped before the client becomes the connection,
    // so a late timeout finds no attempt.
    m_cloudConnecting = nullptr;
    m_cloudConnectTimer->stop();
    m_cloudConnection = client;
    m_cloudDropAsked = false;
    cloudWaits()->clear();
    emit btnFindCaptionChanged();
    client->initialize();
    KAVCloudWaits *waits = cloudWaits();
    connect(client, &TCPClient::sentUpTo, waits, &KAVCloudWaits::sent);
    connect(client, &TCPClient::clientDisconnected, this, [this, client] {
        if (m_cloudConnection == client)
            cloudDisconnected();
    });
    connect(client, &TCPClient::clientDataReceived, this, &LEDManager::cloud_DataReceived);
    // Status 1 means connected but not logged in. A successful login answer sets 2.
    m_cloudStatus = 1;
    emit cloudStatusChanged();
    // what was asked for while the link was being made
    const QList<CloudRequest> asked = m_cloudAfterConnect;
    m_cloudAfterConnect.clear();
    for (const CloudRequest &r : asked) {
        if (!m_cloudConnection)
            break;
        if (r.login) {
            m_cloudPassword = r.password;
            m_cloudId = 0;
        }
        sendToCloud(r.payload, QString(), 0);
    }
    noteCloudWaiting();
}

void LEDManager::cloudConnectFailed(const QString &reason)
{
    // Abandoning also drops the queued requests, so a failed attempt sends nothing later.
    abandonCloudConnect();
    emit commandResult(0, tr("CloudConnectFailed") + QLatin1Char('\n') + reason);
}

void LEDManager::abandonCloudConnect()
{
    // This does nothing when no attempt is pending. Otherwise the client is detached, aborted and
    // deleted later, and its queued requests are dropped.
    TCPClient *client = m_cloudConnecting;
    if (!client)
        return;
    m_cloudConnecting = nullptr;
    m_cloudConnectTimer->stop();
    m_cloudAfterConnect.clear();
    client->disconnect(this);
    client->abort();
    client->deleteLater();
    noteCloudWaiting();
}

void LEDManager::askCloud(const QByteArray &request, bool login, const QString &password)
{
    // A request goes out at once only when a link is up (status not 0 and a connection present). A
    // login request also resets the password and account id.
    if (m_cloudStatus != 0 && m_cloudConnection) {
        if (login) {
            m_cloudPassword = password;
            m_cloudId = 0;
        }
        sendToCloud(request, QString(), 0);
        return;
    }
    // a second click while the link is being made asks once more, on the same attempt
    m_cloudAfterConnect.append(CloudRequest{request, login, password});
    // Only one attempt runs at a time. Requests queued meanwhile all wait for it.
    if (!m_cloudConnecting)
        connectCloudServer();
}

void LEDManager::cloudDisconnected()
{
    // the client deletes itself once its disconnection is reported
    const bool asked = m_cloudDropAsked;
    m_cloudDropAsked = false;
    m_cloudConnection = nullptr;
    m_cloudStatus = 0;
    m_cloudId = 0;
    cloudWaits()->clear();
    // what was being uploaded will not be answered any more
    if (m_sendQueueWalking && m_communicationMode == 3)
        endCloudRun(tr("SendFailed"));
    if (!asked)
        emit commandResult(0, tr("CloudConnectionLost"));
    emit btnFindCaptionChanged();
    emit cloudStatusChanged();
}

void LEDManager::disconnectCloud()
{
    // disconnectFromHost lets queued data be written before the link closes. dropSilentCloud
    // aborts instead.
    abandonCloudConnect();
    if (!m_cloudConnection)
        return;
    m_cloudDropAsked = true;
    m_cloudConnection->disconnectFromHost();
}

void LEDManager::endCloudRun(const QString &status)
{
    // The reporting starts at the current job's key and runs to the end of the queue, so every
    // screen not yet sent is reported with status. Then the send position is cleared.
    for (auto it = m_sendQueue.find(m_sendKey); it != m_sendQueue.end(); ++it)
        if (it.value())
            reportToTargets(it.value()->targets, status);
    setSendPosition(QString());
}

KAVCloudWaits *LEDManager::cloudWaits()
{
    // The waits object is created on first use, and its two signals are hooked only then.
    if (!m_cloudWaits) {
        m_cloudWaits = new KAVCloudWaits(this);
        connect(m_cloudWaits, &KAVCloudWaits::waitingChanged, this, &LEDManager::noteCloudWaiting);
        connect(m_cloudWaits, &KAVCloudWaits::expired, this, &LEDManager::cloudAnswerMissing);
    }
    return m_cloudWaits;
}

// Something counts as waiting while a connect attempt is pending or any request still waits for
// its answer.
bool LEDManager::cloudWaiting() const
{
    return m_cloudConnecting || (m_cloudWaits && m_cloudWaits->waiting());
}

QString LEDManager::cloudWaitText() const
{
    if (m_cloudConnecting) {
        // Seconds are rounded up: 1500 ms left shows as 2.
        const int left = m_cloudConnectTimer->isActive() ? m_cloudConnectTimer->remainingTime() : 0;
        return tr("cloudConnectingTo").arg(m_cloudServerText, QString::number((left + 999) / 1000));
    }
    if (!m_cloudWaits || !m_cloudWaits->waiting())
        return QString();
    QStringList names;
    for (int code : m_cloudWaits->codes()) {
        // Codes 0 to 22 get their translated name; any other code is shown as its number. Each
        // name is listed once.
        const QString name = code >= 0 && code <= 22 ? tr(kCodeKeys[code]) : QString::number(code);
        if (!names.contains(name))
            names << name;
    }
    return tr("cloudWaitingFor")
        .arg(m_cloudServerText, names.join(QStringLiteral(", ")),
             QString::number((m_cloudWaits->remainingMs() + 999) / 1000));
}

// The wait shown counts down each second while something waits.
void LEDManager::noteCloudWaiting()
{
    // The one-second ticker makes the shown countdown move. cloudWaitingChanged is emitted only
    // when the waiting state flips, while the text signal is emitted on every call.
    const bool now = cloudWaiting();
    if (!m_cloudWaitTicker) {
        m_cloudWaitTicker = new QTimer(this);
        m_cloudWaitTicker->setInterval(1000);
        connect(m_cloudWaitTicker, &QTimer::timeout, this, &LEDManager::cloudWaitTextChanged);
    }
    if (now && !m_cloudWaitTicker->isActive())
        m_cloudWaitTicker->start();
    else if (!now)
        m_cloudWaitTicker->stop();
    if (now != m_cloudWasWaiting) {
        m_cloudWasWaiting = now;
        emit cloudWaitingChanged();
    }
    emit cloudWaitTextChanged();
}

QString LEDManager::secondsText(int ms)
{
    // Three significant digits are used: 2500 ms gives "2.5" and 10000 ms gives "10".
    return QString::number(ms / 1000.0, 'g', 3);
}

// The server left a request unanswered within its bound: each waiting request fails, saying
// whom it waited for and how long, and the link that no longer answers is dropped.
void LEDManager::cloudAnswerMissing()
{
    // The codes are copied before the waits are cleared, so each one can still be failed.
    const QList<int> codes = cloudWaits()->codes();
    cloudWaits()->clear();
    const QString reason = tr("CloudNoAnswerWithin").arg(m_cloudServerText, secondsText(KAVTimings::current().cloudAnswerMs));
    for (int code : codes)
        cloudRequestFailed(code, reason);
    dropSilentCloud();
}

// A link whose server stopped answering may also have stopped reading: what is still
// unwritten is thrown away, so the drop does not wait for it.
void LEDManager::dropSilentCloud()
{
    abandonCloudConnect();
    if (!m_cloudConnection)
        return;
    // The drop is marked as asked, so the disconnection that follows is not reported again as a
    // lost link.
    m_cloudDropAsked = true;
    m_cloudConnection->abort();
}

void LEDManager::cloudRequestFailed(int code, const QString &reason)
{
    // The message is built from the code's key, and each case below chooses the signal and code
    // that carry it.
    const QString msg = tr(kCodeKeys[code]) + QLatin1Char(' ') + tr("Failed") + QLatin1Char('\n') + tr("Reason")
                        + QLatin1Char(':') + reason;
    switch (code) {
    case P::Login:
    case P::GetDevice:
        emit commandResult(0, msg);
        return;
    case P::ModifyPwd:
        // A failed password change puts back the password held before it, since cloud_Operate had
        // already stored the new one.
        m_cloudPassword = m_cloudPasswordBefore;
        emit cloudOperate(8, msg);
        return;
    case P::GetProgramFile:
        emit cloudOperate(14, tr("CannotReadBackProgram") + QLatin1Char('\n') + tr("Reason") + QLatin1Char(':') + reason);
        return;
    case P::UploadData:
        if (m_sendQueueWalking && m_communicationMode == 3)
            endCloudRun(tr("SendFailed"));
        return;
    case P::TestOLStatus:
        // nothing was learnt: the list keeps the states it showed
        m_cloudRefreshed.clear();
        emit commandResult(uchar(code), msg + QLatin1Char('\n') + tr("lastKnownStatesKept"));
        return;
    default:
        emit commandResult(uchar(code), msg);
        return;
    }
}

void LEDManager::sendToCloud(QByteArray payload, QString receiver, int type, const QByteArray &body)
{
    // Without a link the request is dropped, and only the status is re-announced so the page shows
    // it.
    if (!m_cloudConnection) {
        emit cloudStatusChanged();
        return;
    }
    quint32 to = 0;
    // a frame for a device needs a device number; nothing is relayed to the server itself
    if ((!receiver.isEmpty() || type == 1) && !P::deviceNumber(receiver, &to))
        return;
    // Every frame goes through the connection's own queue: one written while an upload's
    // data is still going out follows it instead of landing in the middle of it.
    bool written = false;
    if (body.isEmpty()) {
        written = m_cloudConnection->send(P::envelope(payload, m_cloudId, to, quint8(type)));
    } else {
        const QByteArray head = P::envelopeHead(payload, body, m_cloudId, to, quint8(type));
        // An empty head means the request could not be built, and the write counts as failed. The
        // head and payload go first, and the body is queued after them.
        written = !head.isEmpty() && m_cloudConnection->send(head + payload, body);
    }
    if (!written) {
        emit commandResult(0, tr("SendFailed"));
    } else if (receiver.isEmpty() && type == 0 && payload.size() >= 2) {
        // the requests someone waits on; a large upload is answered as an upload
        const int code = quint8(payload.at(1)) == P::UploadLarge ? int(P::UploadData) : quint8(payload.at(1));
        if (code == P::Login || code == P::AddController || code == P::DelDevice || code == P::GetDevice
            || code == P::ModifyPwd || code == P::GetProgramFile || code == P::UploadData
            || code == P::Register || code == P::TestOLStatus) {
            cloudWaits()->add(code, m_cloudConnection->queuedBytes(), KAVTimings::current().cloudAnswerMs);
            noteCloudWaiting();
        }
    }
    emit sendByNetStateChanged(receiver, tr("Sending..."), -1);
}

// --- requests ------------------------------------------------------------------------------------

void LEDManager::cloud_Login(QString code, QString pwd)
{
    // The server gets an md5Code of the password. The plain password goes to askCloud so it can be
    // kept as m_cloudPassword.
    const QByteArray request = P::login(code, md5Code(pwd.toUtf8(), false));
    if (request.isEmpty()) {
        emit commandResult(0, tr("paraError"));
        return;
    }
    // Login goes through askCloud, which connects first when no link is up.
    askCloud(request, true, pwd);
}

void LEDManager::cloud_Register(QString code, QString name, QString pwd, QString phoneNum)
{
    const QByteArray request = P::registration(code, md5Code(pwd.toUtf8(), false), name, phoneNum);
    if (request.isEmpty()) {
        emit commandResult(0, tr("paraError"));
        return;
    }
    // Registration also connects if needed, but does not touch the kept password or account id.
    askCloud(request, false);
}

void LEDManager::cloud_GetDevices()
{
    // The device list is requested only over a link already up; without one, sendToCloud sends
    // nothing.
    sendToCloud(P::bare(P::GetDevice), QString(), 0);
}

void LEDManager::cloud_AddDevice(QString num, QString name, int screenIndex)
{
    if (num.isEmpty()) {
        emit commandResult(0, tr("pleaseInputNumber"));
        return;
    }
    // The name defaults to the number. The number and screen group are kept so the server's answer
    // can place the device in that group.
    const QByteArray request = P::addController(num, name.isEmpty() ? num : name);
    if (request.isEmpty()) {
        emit commandResult(0, tr("paraError"));
        return;
    }
    m_pendingCloudDevice = num;
    m_pendingCloudGroup = screenIndex;
    sendToCloud(request, QString(), 0);
}

void LEDManager::cloud_DelDevice(QString num)
{
    quint32 n = 0;
    // A number that does not parse sends nothing and reports nothing.
    if (P::deviceNumber(num, &n))
        sendToCloud(P::numberRequest(P::DelDevice, n), QString(), 0);
}

void LEDManager::cloud_GetProgramFile(QString num)
{
    quint32 n = 0;
    if (P::deviceNumber(num, &n))
        sendToCloud(P::numberRequest(P::GetProgramFile, n), QString(), 0);
}

void LEDManager::cloud_Refresh()
{
    // The devices asked about turn off line when the answer comes and does not list them:
    // until then (and when none comes) they keep the state last known.
    m_cloudRefreshed = P::deviceNumbers(m_clientNum);
    sendToCloud(P::testOnline(m_cloudRefreshed), QString(), 0);
}

void LEDManager::cloud_Operate(int type, QString para)
{
    if (type == 0) {
        // Type 0 expects para as the old and new password joined by the system separator. The new
        // one is stored right away, and the previous one is kept to restore on failure.
        const QStringList parts = para.split(systemSeparator());
        if (parts.size() != 2) {
            emit cloudOperate(8, tr("paraError"));
            return;
        }
        const QByteArray request =
            P::modifyPassword(md5Code(parts.at(0).toUtf8(), false), md5Code(parts.at(1).toUtf8(), false));
        m_cloudPasswordBefore = m_cloudPassword;
        m_cloudPassword = parts.at(1);
        sendToCloud(request, QString(), 0);
    } else if (type == 2) {
        disconnectCloud();
    }
}

void LEDManager::cloud_Upload(QString devId, QString path, int type)
{
    QByteArray json, data;
    QString name, description;
    if (type == 0) {
        // Type 0 uploads the screen of the job now being sent. Without a walking queue or a queued
        // screen it fails.
        const std::shared_ptr<SendJob> job = m_sendQueueWalking ? m_sendQueue.value(m_sendKey) : nullptr;
        KAVScreen *screen = job ? queuedScreen(m_sendKey) : nullptr;
        if (!screen) {
            emit commandResult(0, tr("SendFailed"));
            return;
        }
        json = QJsonDocument(writeScreenJson(screen)).toJson(QJsonDocument::Indented);
        // The name is the first program's content text, and stays empty for a screen without
        // programs.
        if (!screen->programs.isEmpty())
            name = screen->programs.first()->contentText();
        description = screen->cloudScreenPara();
        data = job->data;
    } else {
        name = tr("Upgrade");
        QFile file(path);
        if (path.isEmpty() || !file.exists()) {
            emit sendByNetStateChanged(devId, tr("cannotFindUpgradeFile"), -1);
            return;
        }
        // the description needs the 4th, 3rd and 2nd bytes from the end of what remains
        if (!file.open(QIODevice::ReadOnly) || file.size() < 8) {
            emit commandResult(0, tr("readUpgradeFileError"));
            return;
        }
        // Upgrade data skips the first four bytes of the file. A 1000-byte file uploads 996 bytes,
        // and files under 8 bytes are refused.
        file.seek(4);
        data = file.readAll();
        description = P::firmwareDescription(data);
    }
    const QList<quint32> numbers = P::deviceNumbers(devId);
    // the data (megabytes) is written from where it is, after the request's head
    const QByteArray head = P::uploadHead(type, numbers, json, name, description, data.size());
    if (head.isEmpty()) {
        emit commandResult(0, tr("SendFailed"));
        return;
    }
    sendToCloud(head, QString(), 0, data);
    // Each target device is shown as uploading once the request is queued.
    for (quint32 n : numbers)
        emit sendByNetStateChanged(QString::number(n), tr("Uploading"), -1);
}

void LEDManager::cloud_SendData(QString devId, int type, QString para)
{
    KAVCommand command;
    QByteArray frame;
    // Types 1 to 6 each build one command frame. It is relayed to every device number in devId as
    // type 1.
    switch (type) {
    case 1: command.timerPowerOn(frame); break;
    case 2: command.timerPowerOff(frame); break;
    case 3: command.correctTime(frame); break;
    case 4: command.setBright(frame, para.toInt()); break;
    case 5: command.timerPower(frame, para); break;
    case 6: command.timerBright(frame, para); break;
    default: break;
    }
    for (quint32 n : P::deviceNumbers(devId))
        sendToCloud(frame, QString::number(n), 1);
}

QString LEDManager::cloud_ScreenScanPara(int index)
{
    // An index outside the screen groups, or a group without a current screen, gives an empty
    // text.
    if (index < 0 || index >= m_screenGroups.size())
        return QString();
    const KAVScreen *screen = m_screenGroups.at(index)->currentScreen();
    return screen ? screen->cloudScreenPara() : QString();
}

// --- replies -------------------------------------------------------------------------------------

void LEDManager::cloud_DataReceived(qintptr handle, QString src, QString dst, int nSender, QByteArray data)
{
    Q_UNUSED(handle)
    Q_UNUSED(dst)
    Q_UNUSED(nSender)
    if (src == QLatin1String("0"))
        cloudServerReply(data);
    else
        cloudDeviceReply(src, data);
}

void LEDManager::cloudServerReply(const QByteArray &data)
{
    // A server answer needs at least the code byte (1) and result byte (2).
    if (data.size() < 3)
        return;
    const int code = quint8(data.at(1));
    const int result = quint8(data.at(2));
    // The wait for this code is settled before the answer is handled, so even a failure clears the
    // countdown.
    if (cloudWaits()->answered(code))
        noteCloudWaiting();
    // Every device asked about is first marked offline, then those the answer lists are marked
    // online. A device missing from the answer ends offline.
    if (code == P::TestOLStatus) { // no result byte: the count stands there
        for (quint32 n : qAsConst(m_cloudRefreshed))
            emit cloudOLStateChanged(QString::number(n), false);
        m_cloudRefreshed.clear();
        for (quint32 n : P::onlineNumbers(data))
            emit cloudOLStateChanged(QString::number(n), true);
        return;
    }
    if (result != 1) {
        cloudServerFailure(code, result, data);
        return;
    }
    // a device that reported no card says 0, which is no model
    auto cloudCardOf = [](int cardCode) { return cardCode != 0 ? cardCode & 0xFF : -1; };
    // the byte is the model code, 0x00 to 0xFF, read as a signed byte
    auto cardNameOf = [this](int cardCode) {
        // Without a current screen, the model code is shown as its number.
        return m_curScreen ? m_curScreen->cardName(cardCode & 0xFF) : QString::number(cardCode & 0xFF);
    };
    switch (code) {
    case P::Login:
        // A login answer needs 7 bytes to hold the account id at bytes 3 to 6.
        if (data.size() < 7) { // a success that names no account is none
            cloudRequestFailed(P::Login, tr("CloudNoValidAnswer"));
            // nobody is logged in on this link: it is closed, and the login comes back
            disconnectCloud();
            return;
        }
        m_cloudStatus = 2;
        setSendPosition(QString());
        m_cloudId = bigEndian(data, 3, 4);
        // In automatic sending, login goes straight on to fetching devices, and the page's login
        // signals are not emitted.
        if (m_autoSend) {
            cloud_GetDevices();
            return;
        }
        emit cloudStatusChanged();
        emit cloudOperate(0, QStringLiteral("1"));
        emit btnFindCaptionChanged();
        return;
    case P::AddController: {
        P::Device d;
        if (!P::addedDevice(data, &d))
            return;
        const QString num = QString::number(d.number);
        m_cloudCards.insert(num, cloudCardOf(d.cardCode));
        // The pending group is applied only when the added device's second text equals the number
        // that was asked for. It is then cleared.
        if (!m_pendingCloudDevice.isEmpty() && d.text2 == m_pendingCloudDevice) {
            setCloudCardUsedScreenIndex(num, m_pendingCloudGroup);
            m_pendingCloudDevice.clear();
            m_pendingCloudGroup = -1;
        }
        emit clientStateChanged(num, d.text1, d.text2, d.text3, d.online, cardNameOf(d.cardCode),
                                versionText(d.version0, d.version1), QString(), QString(), true);
        emit cloudOperate(2, QStringLiteral("1"));
        return;
    }
    case P::GetDevice: {
        QStringList collected;
        for (const P::Device &d : P::deviceList(data)) {
            const QString num = QString::number(d.number);
            m_cloudCards.insert(num, cloudCardOf(d.cardCode));
            // By hand, each device is announced to the page. In automatic sending, the numbers are
            // only collected, each once.
            if (!m_autoSend)
                emit clientStateChanged(num, d.text1, d.text2, d.text3, d.online, cardNameOf(d.cardCode),
                                        versionText(d.version0, d.version1), QString(), QString(), d.isLast);
            else if (!collected.contains(num))
                collected << num;
        }
        // A Renewal request follows every device list. Its answer names the devices that need
        // payment.
        sendToCloud(P::bare(P::Renewal), QString(), 0);
        if (m_autoSend) {
            QStringList entries;
            // Each target becomes number@group, for example "1001@0,1002@1". It replaces
            // m_clientNum only when no queue is being walked.
            for (const QString &num : collected)
                entries << num + QLatin1Char('@') + QString::number(cloudCardUsedScreenIndex(num));
            if (!m_sendQueueWalking)
                m_clientNum = entries.join(QLatin1Char(','));
            sendData(0);
        }
        return;
    }
    case P::ModifyPwd:
        // The new password is saved only when the account saves passwords.
        if (cloudSavePwd())
            m_tools.setStringValue(QStringLiteral("CloudPwd"), m_cloudPassword);
        emit cloudOperate(8, tr("ChangePwdSuccess"));
        return;
    case P::GetProgramFile: {
        // When the editor blocks reading back, the program is ignored.
        if (readBackBlockedByEditor(QString()))
            return;
        QByteArray json;
        QJsonParseError error;
        QJsonDocument doc;
        if (P::programFile(data, &json))
            doc = QJsonDocument::fromJson(json, &error);
        bool placed = false;
        if (doc.isObject() && !m_screenGroups.isEmpty()) {
            bool unknownArea = false;
            KAVScreen *screen = readScreenJson(doc.object(), &unknownArea);
            // A screen that fails isConfigValid is deleted here. placeReadScreen receives only
            // valid screens.
            if (screen && screen->isConfigValid()) {
                placeReadScreen(screen);
                placed = true;
            } else {
                delete screen;
            }
        }
        if (placed) {
            emit cloudOperate(14, tr("SuccessReadProgram"));
            emit currentScreenNameChanged();
        } else {
            emit cloudOperate(14, tr("CannotReadBackProgram"));
        }
        return;
    }
    case P::UploadData: {
        const std::shared_ptr<SendJob> job = m_sendQueueWalking ? m_sendQueue.value(m_sendKey) : nullptr;
        QStringList targets;
        // Without a current job, the targets come from the comma list in m_clientNum, skipping
        // empty entries.
        if (job) {
            targets = job->targets;
        } else {
            for (const QString &t : m_clientNum.split(QLatin1Char(',')))
                if (!t.isEmpty())
                    targets << t;
        }
        const KAVScreen *screen = job ? queuedScreen(m_sendKey) : nullptr;
        for (const QString &num : targets) {
            emit sendByNetStateChanged(num, tr("UploadSuccess"), -1);
            if (job)
                emit net_ScreenParaChanged(num, screen ? screen->cloudScreenPara() : QString());
        }
        // A success moves the queue to the next screen.
        sendNextScreen();
        return;
    }
    case P::Register:
        emit cloudOperate(18, QString());
        return;
    case P::Renewal:
        // A Renewal answer with more than 3 bytes lists device numbers. They are reported together
        // as needing payment.
        if (data.size() > 3) {
            QStringList ids;
            for (quint32 n : P::shortNumbers(data))
                ids << QString::number(n);
            emit clientPaymentIsRequired(ids.join(QLatin1Char(',')));
        }
        return;
    default:
        return;
    }
}

void LEDManager::cloudServerFailure(int code, int result, const QByteArray &data)
{
    if (code == P::UploadData) {
        // the refusal ends this screen's run; the queue goes on with the next screen
        QStringList busy;
        // The numbers in a refusal are devices still busy sending. Each one is shown as such.
        for (quint32 n : P::shortNumbers(data)) {
            busy << QString::number(n);
            emit sendByNetStateChanged(busy.last(), tr("controllerIsSending"), -1);
        }
        if (!m_sendQueueWalking)
            return;
        // the server took the upload for none of the screen's devices
        if (const std::shared_ptr<SendJob> job = m_sendQueue.value(m_sendKey))
            for (const QString &t : job->targets)
                if (!busy.contains(t))
                    emit sendByNetStateChanged(t, tr("SendFailed"), -1);
        sendNextScreen();
        return;
    }
    // Codes above 22 have no key and are shown as numbers.
    QString msg = (code > 22 ? QString::number(code) : tr(kCodeKeys[code])) + QLatin1Char(' ') + tr("Failed");
    const QString reason = QLatin1Char('\n') + tr("Reason") + QLatin1Char(':');
    switch (code) {
    case P::Register:
        emit commandResult(18, msg + reason + tr("UserExist"));
        return;
    case P::Login:
        msg += reason;
        // By result: 0 wrong password, 2 unknown user, 5 disabled user (replacing the whole
        // message). 3 only re-announces the status. 4 drops the link and says another login took
        // it.
        switch (result) {
        case 0: msg += tr("PwdWrong"); break;
        case 2: msg += tr("UserNotExit"); break;
        case 3:
            emit cloudStatusChanged();
            return;
        case 4:
            disconnectCloud();
            emit commandResult(0, tr("anotherLogin"));
            return;
        case 5: msg = tr("UserDisabled"); break;
        default: break;
        }
        emit commandResult(0, msg);
        return;
    case P::ModifyPwd:
        // the password held before the change stays the current one
        m_cloudPassword = m_cloudPasswordBefore;
        emit cloudOperate(8, msg + reason + tr("PwdWrong"));
        return;
    case P::AddController:
        emit commandResult(2, tr("CannotAddTheController"));
        return;
    default:
        emit commandResult(uchar(code), msg);
        return;
    }
}

void LEDManager::cloudDeviceReply(const QString &src, const QByteArray &data)
{
    // Device replies are told apart by their length first, then by their leading bytes.
    const int n = data.size();
    if (n == 0)
        return;
    const quint8 b0 = quint8(data.at(0));
    auto status = [this, &src](const QString &text) { emit sendByNetStateChanged(src, text, 1); };
    if (n == 1) {
        if (b0 == 0x88) {
            // 0x88 counts as SendSuccess only when sendFollowUp has nothing more to send to this
            // device.
            if (!sendFollowUp(src))
                status(tr("SendSuccess"));
        } else if (b0 == 0xFE) {
            status(tr("cannotUpgradeNetController"));
        } else if ((b0 & 0xF0) == 0xF0) {
            status(tr("dataError"));
        } else if (b0 == 0x10) {
            // The capacity text uses the data size of the first queued job that targets this
            // device, or 0 when none does.
            qint64 size = 0;
            for (const std::shared_ptr<SendJob> &job : qAsConst(m_sendQueue)) {
                if (job && job->targets.contains(src)) {
                    size = job->data.size();
                    break;
                }
            }
            status(KAVTransferTask::capacityText(size));
        } else if (b0 == 0x89) {
            emit cloudOLStateChanged(src, true);
        }
        return;
    }
    if (n == 3) {
        status(tr("SendSuccess"));
        // A three-byte reply is a model byte and two version bytes. The model is read as a signed
        // byte here, while cardNameOf masks it to 0..255.
        emit commandResult(0, (m_curScreen ? m_curScreen->cardName(qint8(b0)) : QString::number(qint8(b0)))
                                  + QLatin1Char(' ') + versionText(quint8(data.at(1)), quint8(data.at(2))));
        return;
    }
    if (n == 4) {
        if (m_pendingReadType == 4)
            emit commandResult(0x87, QStringLiteral("%1|%2").arg(bigEndian(data, 0, 2)).arg(bigEndian(data, 2, 2)));
        return;
    }
    if (n <= 8)
        return;
    // Frames beginning with AA55AA55 are told apart by bytes 4 onward. Any other frame longer than
    // 8 bytes must pass checkReplyFrame.
    if (data.startsWith(QByteArray::fromHex("AA55AA55"))) {
        if (quint8(data.at(4)) == 0xFF && quint8(data.at(5)) == 0x05) {
            quint32 done = 0, total = 0;
            // Progress is shown only while unfinished and with a known total. For example, 50 of
            // 200 shows "50/200 25.00%".
            if (P::progress(data, &done, &total) && total > 0 && done < total)
                status(QStringLiteral("%1/%2 %3%").arg(done).arg(total).arg(done * 100.0 / total, 0, 'f', 2));
            return;
        }
        if (data.mid(4, 3) != QByteArray::fromHex("F00232"))
            return;
        const quint8 b7 = quint8(data.at(7));
        // A settings reply is accepted only at the length its kind byte requires: 36 bytes for
        // 0x01, 12 for 0x03.
        if ((b7 == 0x01 && n == 36) || (b7 == 0x03 && n == 12)) {
            if (m_pendingReadType >= 0)
                parseSettingReply(data, m_pendingReadType);
        } else if (b7 == 0x9F) {
            QStringList list;
            parseControllerInfo(data, list);
            status(tr("SendSuccess"));
            emit commandResult(0xFD, list.join(QLatin1Char('|')));
        }
        return;
    }
    if (checkReplyFrame(data, 2) && m_pendingReadType >= 0)
        parseSettingReply(data, m_pendingReadType);
}

// --- the account ---------------------------------------------------------------------------------

QString LEDManager::cloudServerIP() const
{
    return m_tools.stringValue(QStringLiteral("CloudServerIP"));
}

void LEDManager::setCloudServerIP(QString address)
{
    m_tools.setStringValue(QStringLiteral("CloudServerIP"), address);
    // Changing the address drops the current link or attempt, so the next request connects to the
    // new one.
    if (m_cloudStatus != 0 || m_cloudConnecting)
        disconnectCloud();
    emit cloudServerIPChanged();
}

QString LEDManager::cloudUser() const
{
    return m_tools.stringValue(QStringLiteral("CloudUser"));
}

void LEDManager::setCloudUser(QString code)
{
    m_tools.setStringValue(QStringLiteral("CloudUser"), code);
}

QString LEDManager::cloudPwd(int type) const
{
    // Type 0 gives the stored password; any other type gives the one held for this session.
    return type == 0 ? m_tools.stringValue(QStringLiteral("CloudPwd")) : m_cloudPassword;
}

void LEDManager::setCloudPwd(QString pwd)
{
    m_tools.setStringValue(QStringLiteral("CloudPwd"), pwd);
    // Setting the password updates both the stored copy and the session copy.
    m_cloudPassword = pwd;
}

bool LEDManager::cloudSavePwd() const
{
    // Only a stored value of exactly 1 counts as saving the password.
    return m_tools.intValue(QStringLiteral("CloudSavePwd")) == 1;
}

void LEDManager::setCloudSavePwd(bool b)
{
    m_tools.setIntValue(QStringLiteral("CloudSavePwd"), b ? 1 : 0);
}

QString LEDManager::openid(bool bMakeRndPwd) const
{
    // The flag is ignored; the stored openid is returned as it is.
    Q_UNUSED(bMakeRndPwd)
    return m_tools.stringValue(QStringLiteral("openid"));
}

int LEDManager::cloudCardUsedScreenIndex(QString num) const
{
    // The first group whose list holds the number wins. A number in no group counts as group 0.
    for (int i = 0; i < m_screenGroups.size(); ++i) {
        if (m_screenGroups.at(i)->usedControllerNum.contains(num))
            return i;
    }
    return 0;
}

void LEDManager::setCloudCardUsedScreenIndex(QString num, int index)
{
    // An index outside the groups changes nothing. Otherwise the number is removed from the first
    // group holding it and appended to the chosen one, so it stays in at most one group (in a
    // group already holding it, it moves to the end).
    if (index < 0 || index >= m_screenGroups.size())
        return;
    for (ScreenGroup *group : qAsConst(m_screenGroups)) {
        const int at = group->usedControllerNum.indexOf(num);
        if (at >= 0) {
            group->usedControllerNum.removeAt(at);
            break;
        }
    }
    m_screenGroups.at(index)->usedControllerNum.append(num);
}
