// LEDManager: finding controllers on the local network, the controller list and its LAN
// modes, the controllers' status reports, and the TCP server's place in the modes.
#include "app/LEDManager.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include "comm/KAVTimings.h"
#include "model/KAVClock.h"

namespace {
// The seconds come from KAVClock, so lastSeen and the silence check in checkOnline measure time on
// the same clock.
qint64 nowSeconds()
{
    return KAVClock::now().toSecsSinceEpoch();
}
QString ipv4Text(const QHostAddress &a)
{
    return QHostAddress(a.toIPv4Address()).toString();
}
// An index past the end reads as 0, so byte tests on short payloads simply do not match.
int byteAt(const QByteArray &b, int i)
{
    return i >= 0 && i < b.size() ? quint8(b.at(i)) : 0;
}
} // namespace

// Builds the controller list, the relay and the timers, and binds two UDP sockets to ports the
// system picks. The search socket takes answers to searches and the status socket takes status
// reports. Their ports are written into the outgoing datagrams, so controllers answer on them. The
// password poll timer is only set up here, not created.
void LEDManager::setUpControllerDiscovery()
{
    m_controllerList = std::make_unique<KAVControllerList>(m_tools);
    // The deleter defers destruction with deleteLater, so the relay goes away through its own
    // thread's event loop.
    m_relay = std::shared_ptr<KAVTaskRelay>(new KAVTaskRelay, [](KAVTaskRelay *r) { r->deleteLater(); });
    const KAVTimings t = KAVTimings::current();

    m_onlineCheckTimer = new QTimer;
    m_onlineCheckTimer->setInterval(t.onlineCheckMs);
    connect(m_onlineCheckTimer, &QTimer::timeout, this, &LEDManager::checkOnline);

    m_searchSocket = new QUdpSocket;
    m_searchSocket->bind(QHostAddress(QHostAddress::AnyIPv4), quint16(0));
    // Port 0 asks for a free port, and localPort reads back the one that was chosen.
    m_searchPort = m_searchSocket->localPort();
    connect(m_searchSocket, &QUdpSocket::readyRead, this, &LEDManager::readSearchReplies);

    m_secondSocket = new QUdpSocket; // the status socket
    m_secondSocket->bind(QHostAddress(QHostAddress::AnyIPv4), quint16(0));
    m_statusPort = m_secondSocket->localPort();
    connect(m_secondSocket, &QUdpSocket::readyRead, this, &LEDManager::readStatusReplies);

    m_searchRepeatTimer = new QTimer;
    m_searchRepeatTimer->setInterval(t.searchTickMs);
    connect(m_searchRepeatTimer, &QTimer::timeout, this, &LEDManager::searchTick);

    m_networkPasswordTimer->setInterval(t.pollMs);
    connect(m_networkPasswordTimer, &QTimer::timeout, this, &LEDManager::pollAddedControllers);

    connect(&m_tcpServer, &TCPServer::clientStateChanged, this, &LEDManager::forwardServerClientState);
    connect(&m_tcpServer, &TCPServer::serverStateChanged, this, [this](int state) {
        // Any state above 0 counts as running, and the signal folds the states down to 0 or 1.
        m_serverRunning = state > 0;
        emit serverStateChanged(state >= 1 ? 1 : 0);
        emit canSendDataChanged();
        emit btnFindCaptionChanged();
    });
    connect(&m_tcpServer, &TCPServer::clientReport, this, [this](QString num, int card, QString ver) {
        emit clientReport(num, cardNameText(card), ver);
    });
    connect(&m_tcpServer, &TCPServer::dataReceived, this, &LEDManager::onClientData);

    connect(m_relay.get(), &KAVTaskRelay::commandStatus, this,
            [this](QString num, QString status) { emit sendByNetStateChanged(num, status, -1); });
    connect(m_relay.get(), &KAVTaskRelay::commandReplied, this, &LEDManager::commandReplied);
    // the scan parameters pushed after a change of the screen: no row follows them, so a
    // failure is told in a message
    connect(m_relay.get(), &KAVTaskRelay::quietFrameFailed, this, [this](QString num, QString status) {
        const NetworkControllerInfo *c = m_controllerList->find(num);
        // The label is "name (num)" when the controller is known by a name, otherwise just the
        // number.
        const QString label = c && !c->name.isEmpty() ? c->name + QStringLiteral(" (") + num + QLatin1Char(')') : num;
        emit commandResult(0, tr("ScanParaNotSent").arg(label, status));
    });
}

// --- search and announcement ---------------------------------------------------------------

void LEDManager::findNetworkController(bool bBegin)
{
    // Starting begins the online check and a new series of search ticks. Stopping in LAN search
    // mode keeps the online check running. Any other stop halts it, but the search tick timer
    // keeps running until searchTick ends the series.
    m_searching = bBegin;
    if (bBegin) {
        if (m_onlineCheckTimer && !m_onlineCheckTimer->isActive())
            m_onlineCheckTimer->start();
        m_searchRepeatTimer->start();
        m_searchCount = 0;
        emit searchRunningChanged();
        return;
    }
    if (m_communicationMode == 1 && m_lanMode == 0)
        return;
    if (m_onlineCheckTimer)
        m_onlineCheckTimer->stop();
}

bool LEDManager::searchRunning() const
{
    return m_searchRepeatTimer && m_searchRepeatTimer->isActive();
}

void LEDManager::searchTick()
{
    // Counts 0 to 3 each send once, so a series sends four searches and stops on the fifth tick.
    if (m_searchCount > 3) {
        m_searchRepeatTimer->stop();
        emit searchRunningChanged();
        return;
    }
    sendUdpSearchCommand();
    ++m_searchCount;
}

void LEDManager::sendUdpSearchCommand()
{
    // The datagram carries the search socket's port, so answers arrive in readSearchReplies.
    const QByteArray datagram = KAVDiscovery::searchDatagram(m_searchPort);
    const auto locals = KAVDiscovery::usableLocalAddresses();
    for (const LocalInterfaceInfo &local : locals) {
        // A socket bound to each interface's address makes the broadcast leave through that
        // interface. It goes to both the general broadcast address and the subnet's own broadcast
        // address.
        QUdpSocket s;
        if (!s.bind(local.address, 0))
            continue;
        s.writeDatagram(datagram, QHostAddress::Broadcast, KAVDiscovery::kControllerUdpPort);
        s.writeDatagram(datagram, local.broadcast, KAVDiscovery::kControllerUdpPort);
        s.close();
    }
}

void LEDManager::sendBroadcast()
{
    // If the status socket lost its binding it is bound again, and the new port is taken before
    // the announcements are built.
    if (m_secondSocket && m_secondSocket->state() != QAbstractSocket::BoundState) {
        m_secondSocket->bind(QHostAddress(QHostAddress::AnyIPv4), quint16(0));
        m_statusPort = m_secondSocket->localPort();
    }
    const auto locals = KAVDiscovery::usableLocalAddresses();
    for (const LocalInterfaceInfo &local : locals) {
        const QByteArray datagram = KAVDiscovery::announcementDatagram(local, m_statusPort);
        if (datagram.isEmpty())
            continue; // no six-byte hardware address (a tunnel)
        QUdpSocket s;
        if (!s.bind(local.address, 0))
            continue;
        s.writeDatagram(datagram, QHostAddress::Broadcast, KAVDiscovery::kControllerUdpPort);
        s.writeDatagram(datagram, local.broadcast, KAVDiscovery::kControllerUdpPort);
        s.close();
    }
}

QStringList LEDManager::localIPAddress() const
{
    QStringList out;
    for (const LocalInterfaceInfo &local : KAVDiscovery::usableLocalAddresses())
        out << local.address.toString();
    return out;
}

void LEDManager::readSearchReplies()
{
    while (m_searchSocket && m_searchSocket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_searchSocket->receiveDatagram();
        // Datagrams from loopback are dropped, and one datagram can carry several frames.
        if (d.senderAddress().isLoopback())
            continue;
        const QString ipText = ipv4Text(d.senderAddress());
        for (const QByteArray &payload : KAVDiscovery::framePayloads(d.data())) {
            ControllerReport r;
            if (!KAVDiscovery::parseSearchReply(payload, &r))
                continue;
            // A controller is keyed by its number. A later answer overwrites its name, MAC and
            // address.
            NetworkControllerInfo *c = m_controllerList->ensure(r.num);
            c->name = r.name;
            c->mac = r.mac;
            c->ip = QHostAddress(ipText);
            emit clientSearched(r.num, r.name, r.mac, ipText);
        }
    }
}

void LEDManager::checkOnline()
{
    // The announcement goes out on every tick. While a search runs, no controller is marked
    // offline.
    sendBroadcast();
    if (m_searching)
        return;
    const QStringList silent = m_controllerList->markSilentOffline(nowSeconds());
    for (const QString &num : silent) {
        // Each controller that fell silent gets an offline row and a caption refresh.
        emit clientStateChanged(num, QString(), QString(), QString(), 0, QString(), QString(),
                                QString(), QString(), true);
        emit btnFindCaptionChanged();
    }
}

// These counts appear only in the server and cloud captions.
void LEDManager::refreshBtnCaption(int ol, int all)
{
    m_onlineCount = ol;
    m_listedCount = all;
    emit btnFindCaptionChanged();
}

QString LEDManager::btnFindCaption() const
{
    const QString counts = QStringLiteral("(%1/%2)").arg(m_onlineCount).arg(m_listedCount);
    switch (m_communicationMode) {
    case 0:
        return wifiName(false);
    case 1:
        return (m_lanMode == 1 ? tr("StaticIPMode") : QString()) + QLatin1Char(' ') + tr("onLine")
               + QLatin1Char(' ') + QString::number(m_controllerList->onlineCount());
    case 2:
        return (m_serverRunning ? tr("Running") : tr("ServerStop")) + counts + QStringLiteral(" IP:")
               + localIPAddress().join(QLatin1Char(' '));
    case 3:
        // The counts are appended only to LoginOK. Any status below 2 shows NotLogin alone.
        return cloudStatus() < 2 ? tr("NotLogin") : tr("LoginOK") + counts;
    default:
        return QString();
    }
}

// --- the controller list and the LAN modes -----------------------------------------------------

void LEDManager::setCommunicationMode(int mode)
{
    // Asking for the current mode again does nothing, so none of the resets below run.
    if (mode == m_communicationMode)
        return;
    m_searchCount = 0;
    m_onlineCount = m_listedCount = 0;
    m_cloudStatus = 0;
    // This is worked out before the mode is overwritten, so the cloud run is ended while still in
    // the cloud mode.
    const bool leavingCloud = m_communicationMode == 3 && mode != 3;
    // an upload under way through the cloud ends with the link
    if (leavingCloud && m_sendQueueWalking)
        endCloudRun(tr("SendFailed"));
    // The link's drop is reported in the mode it leaves for: the cloud login is not asked for.
    m_communicationMode = mode;
    // an upgrade through the server ends with the server's mode: no later request gets the image
    m_serverUpgrades.clear();
    // The firmware image is dropped together with the pending server upgrades.
    m_serverFirmware = QByteArray();
    if (mode != 3)
        disconnectCloud();
    m_tools.setIntValue(QStringLiteral("CommunicationMode"), mode);
    emit cloudStatusChanged();
    // Modes 1 to 3 start from an empty list and forget the direct version, while mode 0 keeps
    // both.
    if (mode == 1 || mode == 2 || mode == 3) {
        // what the direct link read belongs to the controller of that link
        m_direct.modelCode = m_direct.major = m_direct.minor = 0;
        m_controllerList->clear();
    }
    // The online check runs only in mode 1. Entering mode 2 starts the TCP server.
    if (mode == 1) {
        if (m_onlineCheckTimer)
            m_onlineCheckTimer->start();
    } else {
        if (m_onlineCheckTimer)
            m_onlineCheckTimer->stop();
        if (mode == 2)
            startTcpServer();
    }
    emit communicationModeChanged();
    emit canSendDataChanged();
    // The caption signal waits until the statement has been agreed to.
    if (m_tools.intValue(QStringLiteral("isAgreeStateMent")) == 1)
        emit btnFindCaptionChanged();
}

void LEDManager::setLanMode(int mode)
{
    // Every LAN mode change starts from an empty list, so the static entries are rebuilt from
    // storage below.
    m_controllerList->clear();
    m_lanMode = mode;
    emit lanModeChanged();
    if (mode == 0) {
        m_searching = false;
        if (m_communicationMode == 1 && m_onlineCheckTimer)
            m_onlineCheckTimer->start();
    } else if (m_communicationMode == 1) {
        if (m_onlineCheckTimer)
            m_onlineCheckTimer->stop();
        // Each stored address returns as an offline row, named by its record or by the address
        // itself, until the poll answers.
        for (const QString &p : m_controllerList->storedAddresses()) {
            QString name, para;
            if (!m_controllerList->storedRecord(p, &name, &para)) {
                name = p;
                para.clear();
            } else if (name.isEmpty()) {
                name = p;
            }
            NetworkControllerInfo *c = m_controllerList->ensure(p);
            m_controllerList->markAdded(p);
            c->ip = QHostAddress(p);
            c->name = name;
            c->para = para;
            emit clientStateChanged(p, p, name, para, 0, QString(), QString(), QString(), QString(), true);
        }
        // The poll timer runs only in static mode under mode 1, and other non-zero modes stop it.
        m_networkPasswordTimer->start(KAVTimings::current().pollMs);
    } else {
        m_networkPasswordTimer->stop();
    }
    m_tools.setIntValue(QStringLiteral("comm_lanMode"), mode);
    emit btnFindCaptionChanged();
}

void LEDManager::addNetworkController(QString ip, int screenIndex)
{
    // An address already added is ignored. The stored address lets setLanMode restore it later.
    if (m_controllerList->isAdded(ip))
        return;
    m_controllerList->appendStoredAddress(ip);
    setCloudCardUsedScreenIndex(ip, screenIndex);
    NetworkControllerInfo *c = m_controllerList->ensure(ip);
    m_controllerList->markAdded(ip);
    c->name = ip;
    c->ip = QHostAddress(ip);
    // The new controller uses its address as number, address and name, and starts offline.
    emit clientStateChanged(ip, ip, ip, QString(), 0, QString(), QString(), QString(), QString(), true);
}

void LEDManager::delNetworkController(QString ip)
{
    // Only added controllers can be removed. The list and the stored addresses both drop it, and
    // no row signal is sent.
    if (!m_controllerList->isAdded(ip))
        return;
    m_controllerList->remove(ip);
    m_controllerList->removeStoredAddress(ip);
}

void LEDManager::setShowClientByGroup(bool value)
{
    if (value == m_showClientByGroup)
        return;
    m_showClientByGroup = value;
    emit showClientByGroupChanged(value);
}

void LEDManager::setNetClientPara(QString num, QString para)
{
    // An unknown number is ignored.
    if (NetworkControllerInfo *c = m_controllerList->find(num))
        c->para = para;
}

void LEDManager::forwardServerClientState(QString num, QString ip, QString name, QString para, int state)
{
    emit clientStateChanged(num, ip, name, para, state, QString(), QString(), QString(), QString(), true);
}

// --- status reports, probes and the added controllers' poll ------------------------------------

void LEDManager::readStatusReplies()
{
    // Reports are read only in LAN search mode or while IP settings are being listened for.
    // Otherwise the queue is drained and the datagrams are dropped.
    const bool listening = (m_communicationMode == 1 && m_lanMode == 0) || m_ipSettingListen;
    while (m_secondSocket && m_secondSocket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_secondSocket->receiveDatagram();
        // Outside the search list a report is read and dropped: the list stays as it is.
        if (!listening || d.senderAddress().isLoopback())
            continue;
        // The sender is reduced to plain IPv4, so lookups by address match the rows.
        const QHostAddress sender(ipv4Text(d.senderAddress()));
        for (const QByteArray &payload : KAVDiscovery::framePayloads(d.data()))
            handleStatusPayload(payload, sender);
    }
}

void LEDManager::handleStatusPayload(const QByteArray &payload, const QHostAddress &sender)
{
    const QString ipText = sender.toString();
    ControllerReport r;
    if (KAVDiscovery::parseStatusReport(payload, &r)) {
        bool created = false;
        NetworkControllerInfo *c = m_controllerList->ensure(r.num, &created);
        c->name = r.name;
        // The check runs before the record is changed. A probe is due on the first sighting, or
        // while the parameters are still empty after fewer than three probes. Success resets
        // probeCount, so failures stop after three.
        const bool probeDue = created || (c->para.isEmpty() && c->probeCount < 3);
        c->cardPwd = r.cardPwd;
        c->mac = r.mac;
        c->lastSeen = nowSeconds();
        c->savedPwd = m_controllerList->savedPassword(r.num);
        c->ip = sender; // before the row goes out, so its first row has the address
        // While listening for IP settings, the report only feeds that signal. No row goes out and
        // no probe starts.
        if (m_ipSettingListen) {
            emit clientIPSettingGot(r.num, c->name, -1, ipText, QString(), QString(), QString(),
                                    QString(), QString(), c->mac);
            return;
        }
        // The online state shown is 1 in LAN mode and 2 in other modes.
        const int ol = m_communicationMode == 1 ? 1 : 2;
        if (probeDue) {
            ++c->probeCount;
            // Only copies are captured, and applyProbe looks the record up again because it may be
            // gone by then.
            const QString num = c->num, name = c->name;
            // in the background, on the controller's own path: never beside another exchange with it
            runExchange(cardKey(sender), num, QString(), KAVTimings::current().lanExchangeMs(4),
                        [this, num, ipText, name, ol]() -> KAVExchangeQueue::Done {
                            // The probe runs inside the exchange, and the returned closure applies
                            // its result afterwards.
                            const QString para = probeParaOf(num, ipText);
                            return [this, num, ipText, name, para, ol] { applyProbe(num, ipText, name, para, ol); };
                        });
        }
        emit clientStateChanged(c->num, ipText, c->name, c->para, ol, QString(), QString(),
                                c->cardPwd, c->savedPwd, true);
        c->olState = 1;
        c->interval = 10;
        emit btnFindCaptionChanged();
        return;
    }
    const int b4 = byteAt(payload, 4), b5 = byteAt(payload, 5);
    // In LAN mode, a frame with this byte pair gives the card code from byte 7 and the version
    // from bytes 8 and 9 of the controller at that address.
    if (b4 == 0x81 && b5 == 0x06 && m_communicationMode == 1) {
        if (NetworkControllerInfo *c = m_controllerList->findByAddress(sender)) {
            c->cardCode = byteAt(payload, 7);
            emit clientReport(c->num, cardNameText(c->cardCode), versionText(byteAt(payload, 8), byteAt(payload, 9)));
        }
    } else if (b4 == 0x04 && b5 == 0x20) {
        const QString text = QStringLiteral("%1.%2.%3.%4").arg(byteAt(payload, 15)).arg(byteAt(payload, 16))
                                 .arg(byteAt(payload, 17)).arg(byteAt(payload, 18));
        m_serverAddressText = QHostAddress(text).isNull() ? QString() : text;
    }
}

void LEDManager::applyProbe(QString num, QString ip, QString cardName, QString para, int olState)
{
    NetworkControllerInfo *c = m_controllerList->find(num);
    // An empty result leaves probeCount as it is, so a later report can probe again.
    if (para.isEmpty() || !c) // failed, or the record went meanwhile
        return;
    c->para = para;
    c->probeCount = 0;
    // The parameters are persisted only for added controllers, whose records are keyed by address.
    if (m_controllerList->isAdded(ip))
        m_controllerList->storeRecordPara(ip, para);
    emit clientStateChanged(num, ip, cardName, para, olState, QString(), QString(), c->cardPwd,
                            c->savedPwd, true);
}

void LEDManager::pollAddedControllers()
{
    // Each added address is polled through the queue of its own card.
    for (const QString &ip : m_controllerList->addedKeys()) {
        // a poll that has not ended yet is not asked again: switched-off controllers would
        // pile polls up without end
        if (m_addedPolls.contains(ip))
            continue;
        m_addedPolls.insert(ip);
        runExchange(
            cardKey(QHostAddress(ip)), ip, QString(), KAVTimings::current().lanExchangeMs(),
            [this, ip]() -> KAVExchangeQueue::Done {
                const AddedQuery q = queryAddress(ip);
                return [this, ip, q] {
                    // The address is cleared on completion here, and on the lapse callback below,
                    // so the next tick can poll it again.
                    m_addedPolls.remove(ip);
                    applyQuery(ip, q.connected, q.name, q.password);
                };
            },
            [this, ip] { m_addedPolls.remove(ip); });
    }
}

void LEDManager::applyQuery(QString ip, bool connected, QString name, QString password)
{
    NetworkControllerInfo *c = m_controllerList->find(ip);
    if (!c) // deleted, or the list was rebuilt, while the query ran
        return;
    c->olState = connected ? 1 : 0;
    // Added controllers use their address as their number.
    c->num = ip;
    c->ip = QHostAddress(ip);
    c->cardCode = 0;
    c->interval = 10;
    c->cardPwd = password;
    c->savedPwd = m_controllerList->savedPassword(ip);
    QString storedName, storedPara;
    // The stored parameters win over the cleared fields. A returned name replaces the stored name
    // only when it differs.
    const bool three = m_controllerList->storedRecord(ip, &storedName, &storedPara);
    if (three)
        c->para = storedPara;
    if (!name.isEmpty() && (!three || name != storedName))
        m_controllerList->storeRecordName(ip, name);
    // An empty answer shows the address and keeps the stored name unchanged.
    c->name = name.isEmpty() ? ip : name;
    emit clientStateChanged(ip, ip, c->name, c->para, c->olState, QString(), QString(), c->cardPwd,
                            c->savedPwd, true);
}

// --- network passwords -------------------------------------------------------------------------

void LEDManager::setNetworkPassword(QString pwd, QString num, bool bSave)
{
    // The numbers are comma separated, so "A,B" sends twice. Unknown numbers are skipped.
    for (const QString &n : num.split(QLatin1Char(',')))
        if (const NetworkControllerInfo *c = m_controllerList->find(n))
            sendNetworkPassword(c, pwd, bSave);
}

void LEDManager::setNetworkOneCardPwd(QString num, QString pwd, bool bSave)
{
    if (const NetworkControllerInfo *c = m_controllerList->find(num))
        sendNetworkPassword(c, pwd, bSave);
}

void LEDManager::setNetworkCardPwdToIni(QString num, QString pwd)
{
    // The password is only stored locally and nothing is sent.
    m_controllerList->storePassword(num, pwd);
}

void LEDManager::sendNetworkPassword(const NetworkControllerInfo *entry, QString pwd, bool bSave)
{
    // The password is stored before the frame is built, so it is kept even if the send fails.
    if (bSave)
        m_controllerList->storePassword(entry->num, pwd);
    // The frame is a fixed header, then the name and password block, then one trailing byte.
    QByteArray frame = QByteArray::fromHex("AA55AA5502330540")
                       + KAVDiscovery::namePasswordBlock(entry->name, pwd) + QByteArray(1, char(0x04));
    sendCommandToHost(entry->ip, frame, entry->num, 0, true);
}

// --- the TCP server ------------------------------------------------------------------------------

bool LEDManager::startTcpServer()
{
    // A failed start is reported as a used port. The running flag is also kept up to date by the
    // server's own state signal.
    if (!m_tcpServer.start()) {
        emit commandResult(0, tr("PortUsed"));
        return false;
    }
    m_serverRunning = true;
    emit serverStarted();
    emit btnFindCaptionChanged();
    return true;
}

void LEDManager::stopTcpServer()
{
    // The flag is cleared before the stop, so the caption already shows the server as stopped.
    m_serverRunning = false;
    m_tcpServer.stop();
    emit btnFindCaptionChanged();
}
