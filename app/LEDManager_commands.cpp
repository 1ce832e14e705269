// Commands to controllers that need no state of their own: each builds its frame and
// leaves by one of the two routes.
#include "LEDManager.h"

#include "comm/KAVNetworkSettings.h"

#include <QTcpSocket>
#include <QTimer>

#include "comm/KAVTimings.h"

// The route depends only on m_communicationMode. Mode 0 goes over the direct link with all three
// flags true. Mode 4 drops the frame and reports nothing. Every other mode hands it to
// sendFrameToTargets with 1, true and -1.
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
    // Only mode 0 differs from sendCommandWithReply: its first two flags are false. Every other
    // mode falls through to sendCommandWithReply, so in mode 4 the frame is still dropped.
    if (m_communicationMode == 0)
        sendDirectCommand(frame, false, false, true);
    else
        sendCommandWithReply(frame);
}

void LEDManager::cmd_setBright(uchar val)
{
    // Each simple command here follows one pattern: m_command fills an empty frame, and one of the
    // two routing methods above chooses how it leaves, based on the current mode.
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
    // Closing WiFi is done only over the direct link. In other modes the call returns with no
    // signal. Because the mode is 0 from here on, sendCommandWithReply always takes its direct
    // branch.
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
    // Leaving test mode sends the same frame that cmd_powerOn(false) builds, not a test-pattern
    // frame.
    m_command.timerPowerOn(f);
    sendCommandWriteOnly(f);
}

// --- commands with their own delivery ---------------------------------------------------------

namespace {

// What a LAN reply awaited by controller number is for.



bool writeAll(QTcpSocket &socket, const QByteArray &frame, int waitMs)
{
    // The write fails on an empty frame, or when the socket accepts fewer bytes than the frame
    // holds.
    if (frame.isEmpty() || socket.write(frame) != frame.size())
        return false;
    // The loop waits until the socket's buffer is drained. Each wait is bounded by waitMs, and a
    // single timed-out wait fails the whole write.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(waitMs))
            return false;
    }
    return true;
}

} // namespace

void LEDManager::writeDirect(const QByteArray &frame, DirectDone done)
{
    // Only a write is made and no reply is read. The call is marked Failed only when writeAll
    // fails, and done receives the resulting DirectCall.
    directExchange(m_direct.password, true,
                   [frame](QTcpSocket &socket, KAVCommand &, DirectCall &call) {
                       if (!writeAll(socket, frame, KAVTimings::current().writeMs))
                           call.code = KAVDirectLink::Failed;
                   },
                   std::move(done));
}

void LEDManager::askDirect(const QByteArray &frame, std::function<void(const DirectCall &, const QByteArray &)> done)
{
    // The work lambda and the completion lambda hold separate captures, so the reply buffer is
    // shared through a pointer: whatever the work stores there is what done receives.
    auto reply = std::make_shared<QByteArray>();
    directExchange(m_direct.password, true,
                   [frame, reply](QTcpSocket &socket, KAVCommand &, DirectCall &call) {
                       *reply = frame;
                       // The buffer is loaded with the frame, and afterwards it is used as the
                       // reply. A result of zero or less counts as no answer, so done gets an
                       // empty array, a Failed code and noAnswer set.
                       if (KAVDirectLink::requestReply(&socket, *reply, KAVTimings::current().replyMs, -1) <= 0) {
                           reply->clear();
                           call.code = KAVDirectLink::Failed;
                           call.noAnswer = true;
                       }
                   },
                   [reply, done](const DirectCall &call) { done(call, *reply); });
}

void LEDManager::awaitLanReply(const QString &num, int kind)
{
    // UniqueConnection keeps repeated calls from connecting the handlers twice. Each wait is keyed
    // by controller number, so a second wait for the same number replaces the first kind.
    connect(this, &LEDManager::commandReplied, this, &LEDManager::onLanReply, Qt::UniqueConnection);
    connect(m_relay.get(), &KAVTaskRelay::commandStatus, this, &LEDManager::onLanStatus, Qt::UniqueConnection);
    m_lanReplyKinds.insert(num, kind);
}

void LEDManager::onLanReply(QString num, QByteArray payload)
{
    // take removes the entry, so whichever of onLanReply or onLanStatus runs first for a number
    // consumes the wait. A number with no entry yields QHash's default int.
    const int kind = m_lanReplyKinds.take(num);
    if (kind == TestScanStep) {
        testScanStepShown();
    } else if (kind == FineAdjustRead && payload.size() == 4) {
        // For example, payload 01 2C 00 0A gives a = 300 and b = 10, which is emitted as "300|10"
        // under code 0x87. This matches the direct-link path in cmd_test_WeiTiao.
        const int a = quint8(payload.at(0)) * 256 + quint8(payload.at(1));
        const int b = quint8(payload.at(2)) * 256 + quint8(payload.at(3));
        emit commandResult(0x87, QStringLiteral("%1|%2").arg(a).arg(b));
    } else if (kind == ConfigRead && KAVNetworkSettings::isSettingsReply(payload)) {
        QStringList list;
        parseControllerInfo(payload, list);
        // If no record yields an entry, neither the success state nor the result is emitted.
        if (!list.isEmpty()) {
            emit sendByNetStateChanged(num, tr("SendSuccess"), -1);
            emit commandResult(0xFD, list.join(QLatin1Char('|')));
        }
    }
}

void LEDManager::onLanStatus(QString num, QString status)
{
    const int kind = m_lanReplyKinds.take(num);
    // A test-scan step whose status is anything but the success text stops the scan timer if there
    // is one, keeps the shown scan and reports the scan as stopped. A successful status advances
    // the scan just as a reply does.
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
    // The change signal fires only on a real change of value.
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
    // Two frames are built and always sent in this order: first the clock correction, then the
    // schedule.
    QByteArray clock, schedule;
    m_command.correctTime(clock);
    m_command.timerPower(schedule, para);
    switch (m_communicationMode) {
    case 0:
        // The direct path passes an empty password and true. Because || short-circuits, the
        // schedule is not sent when the clock frame gets no answer.
        directExchange(QString(), true,
                       [clock, schedule](QTcpSocket &socket, KAVCommand &, DirectCall &call) {
                           const int replyMs = KAVTimings::current().replyMs;
                           // Working copies are needed because the captures of this non-mutable
                           // lambda are const, while requestReply reuses its buffer for the reply.
                           QByteArray c = clock, p = schedule;
                           if (KAVDirectLink::requestReply(&socket, c, replyMs, -1) <= 0
                               || KAVDirectLink::requestReply(&socket, p, replyMs, -1) <= 0) {
                               call.code = KAVDirectLink::Failed;
                               call.noAnswer = true;
                           }
                       },
                       [this](const DirectCall &call) {
                           if (call.code == KAVDirectLink::Connected)
                               emit commandResult(0, tr("SendSuccess"));
                           else
                               reportDirectFailure(call);
                       });
        break;
    case 1: {
        // The number is copied because the job and the lapse callback run later and must not see a
        // changed m_clientNum.
        const QString num = m_clientNum;
        const NetworkControllerInfo *c = m_controllerList->find(num);
        if (!c) {
            emit sendByNetStateChanged(num, tr("SendFailed"), -1);
            break;
        }
        const QHostAddress ip = c->ip;
        const QString ok = tr("SendSuccess"), failed = tr("SendFailed");
        emit sendByNetStateChanged(num, tr("Sending..."), -1);
        // The bound is twice one LAN exchange because two frames are exchanged in turn. The same
        // bound goes to runExchange and to the lapse callback.
        const int bound = 2 * KAVTimings::current().lanExchangeMs();
        runExchange(
            cardKey(ip), num, lanWhom(num), bound,
            [this, ip, num, clock, schedule, ok, failed]() -> KAVExchangeQueue::Done {
                // Each step succeeds with an acknowledgement or any other reply.
                auto step = [&](QByteArray frame) {
                    QString status;
                    commandToHost(ip, frame, num, 1, true, &status);
                    // An empty status or the success text counts as success. With &&, a failed
                    // clock step means the schedule is never sent.
                    return status.isEmpty() || status == ok;
                };
                const QString status = step(clock) && step(schedule) ? ok : failed;
                // The job returns a closure, and the final status goes out through m_relay's
                // commandStatus signal.
                return [this, num, status] { emit m_relay->commandStatus(num, status); };
            },
            [this, num, bound] { lanLapsed(num, bound); });
        break;
    }
    case 2:
    case 3:
        // Only the clock frame is sent here. The code 1, the schedule text and the list of waiting
        // controller numbers are left in m_postSendAction, and nothing in this method sends the
        // schedule.
        m_postSendAction.code = 1;
        m_postSendAction.schedule = para;
        // m_clientNum may list several numbers separated by commas, and empty pieces are skipped:
        // "12,,34" gives "12" and "34".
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
    // If the frame cannot be built, a failure is reported with 0 and nothing is sent.
    if (!m_command.changeWifiName(f, name)) {
        reportCommandResult(KAVDirectLink::Failed, 0);
        return;
    }
    writeDirect(f, [this](const DirectCall &call) {
        if (call.code == KAVDirectLink::Connected)
            emit commandResult(0x80, QString());
        else
            reportDirectFailure(call);
    });
}

// Returns 0 outside the direct mode, Failed when the frame cannot be built, and otherwise -1,
// meaning the outcome is still pending.
int LEDManager::cmd_changeWifiPwd(QString pwd, bool bNeedReturn)
{
    if (m_communicationMode != 0)
        return 0;
    // Short passwords are padded with '~' to eight characters, so "abc" becomes "abc~~~~~".
    // Passwords of eight or more characters are left unchanged.
    if (pwd.size() < 8)
        pwd = (pwd + QStringLiteral("~~~~~~~~")).left(8);
    QByteArray f;
    if (!m_command.changeWifiPwd(f, pwd)) {
        reportCommandResult(KAVDirectLink::Failed, 0);
        emit wifiPasswordSet(KAVDirectLink::Failed);
        return KAVDirectLink::Failed;
    }
    // whether the new password is told is decided now: a send may be waiting for it
    const bool tell = bNeedReturn && !m_needToSendDataAfterOperator;
    // the frame is built again on the pool thread, enciphered as the connection decides
    directExchange(m_direct.password, true,
                   [pwd](QTcpSocket &socket, KAVCommand &command, DirectCall &call) {
                       QByteArray frame;
                       if (!command.changeWifiPwd(frame, pwd)
                           || !writeAll(socket, frame, KAVTimings::current().writeMs))
                           call.code = KAVDirectLink::Failed;
                   },
                   [this, pwd, tell](const DirectCall &call) {
                       if (call.code != KAVDirectLink::Connected) {
                           reportDirectFailure(call);
                           emit wifiPasswordSet(call.code);
                           return;
                       }
                       // The stored password changes only after the controller has taken the new
                       // one, so a failed write leaves the old password in use.
                       setPassword(pwd);
                       if (tell)
                           emit commandResult(0x77, pwd);
                       emit wifiPasswordSet(0);
                   });
    // the answer comes with wifiPasswordSet
    return -1;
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
    case 0:
        // Type 0 is a read: a four-byte reply becomes two 16-bit values, and a reply of any other
        // length emits nothing. Other types expect the single byte 0x88, and any other reply is
        // reported as "send_failed".
        askDirect(f, [this, type](const DirectCall &call, const QByteArray &reply) {
            if (call.code != KAVDirectLink::Connected) {
                reportDirectFailure(call);
            } else if (type == 0 && reply.size() == 4) {
                const int a = quint8(reply.at(0)) * 256 + quint8(reply.at(1));
                const int b = quint8(reply.at(2)) * 256 + quint8(reply.at(3));
                emit commandResult(0x87, QStringLiteral("%1|%2").arg(a).arg(b));
            } else if (type != 0 && reply != QByteArray(1, char(0x88))) {
                emit commandResult(0, QStringLiteral("send_failed"));
            }
        });
        break;
    case 1:
        // If the current number is not in the controller list, nothing is sent and nothing is
        // reported. Only a type 0 read registers a reply wait.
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
        // The cloud route registers no reply wait, so a read sent this way gives no 0x87 result
        // here.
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
    // The frame is built before the mode check, and mode 4 then returns with nothing sent or
    // reported.
    if (m_communicationMode == 4)
        return;
    if (m_communicationMode != 0) {
        sendFrameToTargets(f, 1, true, -1);
        return;
    }
    // Type 0 uses the usual direct command. Any other type uses a bare connection with an empty
    // password and false.
    if (type == 0) {
        sendDirectCommand(f, true, true, true);
        return;
    }
    // Right after a reset the controller takes no login: a bare connection, no password.
    const QHostAddress local = m_direct.localAddress();
    // A null local address means there is no direct connection, which is reported without trying
    // one.
    if (local.isNull()) {
        emit commandResult(0, QStringLiteral("NoConnectedMsg"));
        return;
    }
    auto reply = std::make_shared<QByteArray>();
    directExchange(QString(), false,
                   [f, reply](QTcpSocket &socket, KAVCommand &, DirectCall &call) {
                       *reply = f;
                       if (KAVDirectLink::requestReply(&socket, *reply, KAVTimings::current().replyMs, -1) <= 0) {
                           call.code = KAVDirectLink::Failed;
                           call.noAnswer = true;
                       }
                   },
                   [this, reply](const DirectCall &call) {
                       // After an answered exchange, a single byte 0x88 gives "initSuccessOn8" and
                       // any other reply gives "initMustIn1Min".
                       if (call.code == KAVDirectLink::NotConnected)
                           emit commandResult(0, QStringLiteral("NoConnectedMsg"));
                       else if (call.code != KAVDirectLink::Connected)
                           reportDirectFailure(call);
                       else
                           emit commandResult(0, QLatin1String(*reply == QByteArray(1, char(0x88)) ? "initSuccessOn8"
                                                                                                  : "initMustIn1Min"));
                   });
}

void LEDManager::cmd_setHeratBeat(QString v)
{
    QByteArray f = m_command.heartbeat();
    // Four bytes are added: 03, 01, the low byte of the value, and 04. "300" gives 300 & 0xFF = 44
    // (0x2C), and a non-numeric text gives 0.
    f.append('\x03').append('\x01').append(char(v.toInt() & 0xFF)).append('\x04');
    // Modes 3 and above send to the cloud once for each listed number, so here, unlike the other
    // commands, mode 4 still sends.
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
        writeDirect(f, nullptr);
        break;
    case 1:
    case 2: {
        // The parameters are those of the screen in the editor: a controller the last send
        // chose for another screen must not take them. An entry without a screen is the
        // controller made current by hand.
        QString target;
        // Entries are tried in order and the first match wins. For example, with m_curGroupIndex
        // 3, "12@3" matches, "12" matches at once, and "12@x" or "12@5" are passed over.
        for (const QString &entry : m_clientNum.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int at = entry.indexOf(QLatin1Char('@'));
            bool isNumber = false;
            const int screen = at < 0 ? -1 : entry.mid(at + 1).toInt(&isNumber);
            if (at < 0 || (isNumber && screen == m_curGroupIndex)) {
                target = entry;
                break;
            }
        }
        // If no entry matches, nothing is sent, but the screen-name signal below is still emitted.
        if (target.isEmpty())
            break;
        // m_clientNum is narrowed to the chosen entry, so the other numbers are dropped after this
        // send.
        m_clientNum = target;
        sendFrameToTargets(f, 1, true, -1, true);
        break;
    }
    default:
        break;
    }
    // This is emitted in every mode, whether or not a frame was sent.
    emit currentScreenNameChanged();
}

void LEDManager::cmd_readConfig(QString num, int cmd, int len)
{
    // The number is stored before sending, in every mode.
    m_readConfigNum = num;
    QByteArray f;
    m_command.readConfig(f, cmd, len);
    // Only mode 1 registers a reply wait. A number missing from the controller list is reported as
    // SendFailed.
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
    // All other modes, including 0 and 4, pass the frame to sendFrameToTargets with false.
    sendFrameToTargets(f, 1, false, -1);
}

void LEDManager::sendProgramerCommand(QString para)
{
    QByteArray f;
    // This command always goes over the direct link, whatever the mode. The reply is ignored, and
    // only failures are reported.
    if (!m_command.programmerCommand(f, para)) {
        reportCommandResult(KAVDirectLink::Failed, 0);
        return;
    }
    askDirect(f, [this](const DirectCall &call, const QByteArray &) {
        if (call.code != KAVDirectLink::Connected)
            reportDirectFailure(call);
    });
}

// Records start at offset 7. Each one is a tag byte, a length byte n, then n value bytes. For
// example, A0 01 05 at p = 7 adds "model_type:5" and moves p to 10.
void LEDManager::parseControllerInfo(const QByteArray &reply, QStringList &list) const
{
    // Reads four bytes big-endian at an absolute offset into reply.
    auto be32 = [&reply](int i) { return QString::number(KAVPublicTools::readBigEndian(reply.constData() + i, 4)); };
    // Texts end at their padding.
    auto utf8 = [](const QByteArray &v) {
        const int end = v.indexOf('\0');
        return QString::fromUtf8(end < 0 ? v : v.left(end));
    };
    const int size = reply.size();
    int p = 7;
    // The walk stops when fewer than three bytes remain from p.
    while (p < size - 2) {
        const quint8 tag = quint8(reply.at(p));
        const int n = quint8(reply.at(p + 1));
        // A record that runs past the end stops the walk, and entries already parsed are kept.
        if (p + 2 + n > size)
            break;
        const int v = p + 2;
        const QByteArray value = reply.mid(v, n);
        QString label, text;
        switch (tag) {
        case 0x9F:
            label = tr("product_ver");
            // A record shorter than its fields need keeps its label but gets empty text, for
            // example "model_type:".
            if (n >= 3)
                text = cardNameText(quint8(value.at(0))) + QLatin1Char(' ')
                       + versionText(quint8(value.at(1)), quint8(value.at(2)));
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
        // An unknown tag adds no label, so its text is appended to the previous entry, or dropped
        // if the list is still empty.
        default:
            text = utf8(value);
            break;
        }
        if (!label.isEmpty())
            list << label;
        if (!list.isEmpty()) {
            // A first value byte of 0xFF replaces the text with "Nothing", whatever the tag.
            if (n >= 1 && quint8(value.at(0)) == 0xFF)
                list.last() += QLatin1Char(':') + tr("Nothing");
            else
                list.last() += QLatin1Char(':') + text;
        }
        p += 2 + n;
    }
}
