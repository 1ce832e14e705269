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
    // Types 4, 5, 8 and 9 carry a fixed item list that goes after the LAN query header. Every
    // other type returns an empty array, and readCmdSetting takes that as the sign to send a
    // parameter read instead.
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
    // A model code of 0 or below means no version has been read yet, so no text is built.
    if (m_direct.modelCode <= 0)
        return QString();
    // the version where the controller tells one (its first byte is not 0)
    const QString name = cardNameText(m_direct.modelCode);
    // major is stored as the raw version byte minus 16, so adding 16 gives the byte back. For
    // example, a byte of 0x12 is stored as 2 and passed here as 18.
    const QString version = versionText(m_direct.major + 16, m_direct.minor);
    // An empty version text leaves the bare card name; otherwise the version follows the name in
    // brackets.
    return version.isEmpty() ? name : name + QLatin1Char('(') + version + QLatin1Char(')');
}

QString LEDManager::wifiName(bool withVersion) const
{
    QString text = m_wifiName;
    // The card version is added only once a model code is known. The trim afterwards removes the
    // leading space when m_wifiName is empty.
    if (withVersion && m_direct.modelCode > 0)
        text += QLatin1Char(' ') + cardVersion();
    text = text.trimmed();
    // An empty result, as before any name or version is known, shows the Find caption instead.
    return text.isEmpty() ? tr("Find") : text;
}

QString LEDManager::screenReadbackPara() const
{
    // With no current screen there are no parameters to show, and the text is empty.
    return m_curScreen ? KAVSettingsReply::parameterText(m_curScreen->paraBytes()) : QString();
}

void LEDManager::parseSettingReply(QByteArray reply, int type)
{
    if (reply.isEmpty())
        return;
    // How long a reply must be, and how it is decoded, depends on whether it came over the hotspot
    // (mode 0), so the mode is taken once for both steps.
    const bool direct = m_communicationMode == 0;
    // a reply that ends before what the type reads would show defaults as the controller's
    // values, which OK would then send back
    if (reply.size() < KAVSettingsReply::neededLength(type, direct)) {
        emit commandResult(0, tr("settingsReplyTooShort"));
        return;
    }
    QString text;
    // Types 4 and 8 are network settings: their decoded fields are joined with '|' into one string
    // for the dialog. The other types go through the general settings text.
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
    // What the settings page reads (the version alone) is decided now, not when the read ends.
    const bool versionOnly = m_inSettingView;
    struct Read
    {
        DirectCall call;
        QByteArray version;
        QString text;
        enum { Success, Unreadable, SendFailed } outcome = SendFailed;
    };
    // The Read is shared by the worker, which fills it, and by the closure that applies it, which
    // runs after the worker has returned.
    auto read = std::make_shared<Read>();
    buildPasswordCandidates(m_direct.password);
    read->call.link = m_direct;
    read->call.link.knownLocal = m_direct.localAddress();
    // The encryption state travels in the call: the worker starts from it and stores what the
    // login left, and learnDirect later receives that state.
    read->call.encrypt = m_command.encrypt();
    read->call.defaultPassword = defaultControllerPassword();
    runExchange(directWhom(), [this, read, versionOnly]() -> KAVExchangeQueue::Done {
        const KAVTimings t = KAVTimings::current();
        DirectCall &call = read->call;
        QTcpSocket socket;
        KAVCommand command;
        command.setEncrypt(call.encrypt);
        int attempts = 0;
        // Connecting is tried at most six times, with retryPauseMs between tries, and the socket
        // is aborted after each NotConnected so the next try starts clean. Any other code ends the
        // loop at once.
        while ((call.code = call.link.connect(&socket, t.connectMs, true, command, call.defaultPassword))
               == KAVDirectLink::NotConnected) {
            socket.abort();
            if (++attempts >= 6)
                break;
            QThread::msleep(ulong(t.retryPauseMs));
        }
        call.encrypt = command.encrypt();
        if (call.code == KAVDirectLink::Connected) {
            QByteArray f;
            command.readVersion(f);
            // The version is kept only when the exchange returns 3, and the finishing closure
            // unpacks it only if it holds exactly three bytes.
            if (KAVDirectLink::requestReply(&socket, f, t.replyMs, -1) == 3)
                read->version = f;
            if (!versionOnly) {
                // answered records whether the controller replied to anything at all, so a silent
                // controller can be told apart from one that answered badly; it becomes noAnswer.
                bool answered = !read->version.isEmpty();
                command.readProgramHeader(f);
                const int n = KAVDirectLink::requestReply(&socket, f, t.replyMs, -1);
                answered = answered || n > 0;
                // Stored settings are asked for only after the program-header request is answered
                // with the read-mode answer for 0x01.
                if (n > 0 && KAVBlockRead::readModeAnswer(f, 0x01)) {
                    command.readSetting(f);
                    // An empty stored-screen text means the answer could not be read, so the
                    // outcome is Unreadable rather than Success.
                    if (KAVDirectLink::requestReply(&socket, f, t.replyMs, -2) > 0) {
                        read->text = KAVSettingsReply::storedScreenText(f);
                        read->outcome = read->text.isEmpty() ? Read::Unreadable : Read::Success;
                    }
                }
                // The program-setting request is sent even when the settings read failed. Any
                // answer other than the 0x02 read-mode answer sets the outcome to SendFailed, even
                // after a successful settings read.
                command.readProgramSetting(f);
                const int m = KAVDirectLink::requestReply(&socket, f, t.replyMs, -1);
                answered = answered || m > 0;
                if (m > 0 && !KAVBlockRead::readModeAnswer(f, 0x02))
                    read->outcome = Read::SendFailed;
                call.noAnswer = !answered;
            }
            socket.disconnectFromHost();
        }
        socket.abort();
        // The returned closure applies the results to m_direct and the views; the worker itself
        // changes only the shared Read.
        return [this, read, versionOnly] {
            const DirectCall &call = read->call;
            // learnDirect runs first, whatever the outcome, so what the connection learnt is kept
            // even when the read fails.
            learnDirect(call);
            if (call.code != KAVDirectLink::Connected) {
                // "wait" too: a read that ends says why
                reportDirectFailure(call);
                return;
            }
            // The three version bytes are the model code, the major number stored as its byte
            // minus 16, and the minor number. The Find caption is refreshed from them.
            if (read->version.size() == 3) {
                m_direct.modelCode = quint8(read->version.at(0));
                m_direct.major = int(quint8(read->version.at(1))) - 16;
                m_direct.minor = quint8(read->version.at(2));
                emit btnFindCaptionChanged();
            }
            // With versionOnly, the settings page wanted only the version, so no result is
            // reported.
            if (versionOnly)
                return;
            if (read->outcome == Read::Success) {
                emit commandResult(0x82, read->text);
            } else if (read->outcome == Read::Unreadable) {
                // an answer too short or damaged: nothing changes, and the operator is told
                emit commandResult(0x82, QString());
            } else {
                // A connected call that did not read the settings is reported with its code
                // changed to Failed, so the text is that of a failed exchange rather than of a
                // failed connection.
                DirectCall failed = call;
                failed.code = KAVDirectLink::Failed;
                reportDirectFailure(failed);
            }
        };
    });
}

void LEDManager::readCmdSetting(int type)
{
    // Any action queued for after a send is dropped, so it cannot run after this read.
    m_postSendAction = PostSendAction();
    // Type 10 and types outside 0 to 10 are not read.
    if (type == 10 || type < 0 || type > 10)
        return;
    QByteArray frame;
    const QByteArray items = lanQueryItems(type);
    if (items.isEmpty()) {
        m_command.readParams(frame);
    } else {
        m_command.lanQuery(frame);
        frame.append(items);
    }
    // Type 9 is answered from the controller's name, its card version and the module's version,
    // not from a parameter read, and only over the hotspot. In mode 4 it is kept as pending.
    if (type == 9) {
        if (m_communicationMode == 4) {
            m_pendingReadType = 9;
            return;
        }
        if (m_communicationMode != 0)
            return;
        cmd_readVersion(true);
        // the module's version, asked when the controller's own has been read
        auto answer = std::make_shared<QByteArray>();
        directExchange(m_direct.password, true,
                       [frame, answer](QTcpSocket &socket, KAVCommand &, DirectCall &call) {
                           *answer = frame;
                           // A failed or empty exchange clears the answer, so only the stored name
                           // and card version can be shown.
                           if (KAVDirectLink::requestReply(&socket, *answer, KAVTimings::current().replyMs, -1) <= 0) {
                               answer->clear();
                               call.noAnswer = true;
                           }
                       },
                       [this, answer](const DirectCall &) {
                           // a line each: the controller's name, its card and version, the
                           // module's version; a line with nothing to tell is left out
                           QStringList lines;
                           if (!m_wifiName.trimmed().isEmpty())
                               lines << m_wifiName.trimmed();
                           if (m_direct.modelCode > 0)
                               lines << cardVersion();
                           // The module's version sits in bytes 10 and 11 of a settings reply, so
                           // at least twelve bytes are needed.
                           if (answer->size() > 11 && KAVNetworkSettings::isSettingsReply(*answer)) {
                               const QString module = versionText(quint8(answer->at(10)), quint8(answer->at(11)));
                               if (!module.isEmpty())
                                   lines << tr("product_ver") + QLatin1Char(':') + module;
                           }
                           // When there is no line at all, the Find caption is sent as the text.
                           emit getCmdSetting(9, lines.isEmpty() ? tr("Find") : lines.join(QLatin1Char('\n')));
                       });
        return;
    }
    // Types 4 and 5 are sent with flag 0, and every other type with flag 1.
    const char flag = (type == 4 || type == 5) ? 0 : 1;
    switch (m_communicationMode) {
    case 0: {
        auto answer = std::make_shared<QByteArray>();
        directExchange(m_direct.password, true,
                       [frame, answer](QTcpSocket &socket, KAVCommand &, DirectCall &call) {
                           *answer = frame;
                           // A failed exchange is marked Failed, so the closure reports it instead
                           // of parsing an empty answer.
                           if (KAVDirectLink::requestReply(&socket, *answer, KAVTimings::current().replyMs, -1) <= 0) {
                               answer->clear();
                               call.code = KAVDirectLink::Failed;
                               call.noAnswer = true;
                           }
                       },
                       [this, answer, type](const DirectCall &call) {
                           if (call.code != KAVDirectLink::Connected) {
                               reportDirectFailure(call);
                               return;
                           }
                           parseSettingReply(*answer, type);
                       });
        break;
    }
    case 1: {
        // The popup the read opens shows one controller's values, and what the operator sets
        // there goes to every selected controller: the first of them that answers is read.
        QStringList listed;
        // Selected numbers that are not in the controller list are dropped before anything is
        // sent.
        for (const QString &num : selectedControllers())
            if (m_controllerList->find(num))
                listed << num;
        // If none is left, the first selected number is named as not found.
        if (listed.isEmpty()) {
            emit commandResult(0, cannotFindText(selectedControllers().value(0)));
            break;
        }
        // readSettingFrom asks the listed controllers one at a time and stops at the first that
        // answers.
        readSettingFrom(listed, frame, flag, type, false);
        break;
    }
    case 2:
    case 3: {
        // the answer opens the popup: one controller is asked, the first selected
        const QString num = selectedControllers().value(0);
        // m_pendingReadType tells the reply handler which type an answer belongs to, since the
        // answer arrives through the server or the cloud rather than here.
        m_pendingReadType = type;
        if (m_communicationMode == 2)
            m_tcpServer.sendData(frame, num, flag, nullptr);
        else
            sendToCloud(frame, num, flag);
        break;
    }
    case 4:
        // In mode 4 nothing is sent now; only the type is kept as pending.
        m_pendingReadType = type;
        break;
    default:
        break;
    }
}

void LEDManager::readSettingFrom(QStringList numbers, const QByteArray &frame, char flag, int type, bool first)
{
    // numbers is a copy, and each call takes its head and passes the rest on, so the chain ends
    // when the list is empty. For example, with A, B and C where A is unknown, A is skipped at
    // once and B is asked; if B gives nothing, C is asked.
    const QString num = numbers.takeFirst();
    const NetworkControllerInfo *entry = m_controllerList->find(num);
    if (!entry) {
        if (!numbers.isEmpty())
            readSettingFrom(numbers, frame, flag, type, first);
        return;
    }
    const QHostAddress ip = entry->ip;
    // The status texts are translated on the calling side and captured, so the worker and the
    // closure compare against the same strings.
    const QString ok = tr("SendSuccess"), failed = tr("SendFailed"), silent = tr("readNotAnswered");
    runExchange(
        lanWhom(num),
        [this, ip, num, frame, flag, type, numbers, ok, failed, silent]() -> KAVExchangeQueue::Done {
            QByteArray answer = frame;
            QString status;
            // commandToHost replaces answer with the reply and writes its status text; an empty
            // answer means nothing usable came back.
            commandToHost(ip, answer, num, flag, true, &status);
            return [this, num, answer, status, frame, flag, type, numbers, ok, failed, silent] {
                // The first controller that answers is parsed and the chain stops there, so the
                // remaining numbers are not asked.
                if (!answer.isEmpty()) {
                    parseSettingReply(answer, type);
                    return;
                }
                // connected and asked, and nothing came back
                const bool unanswered = status == failed;
                // The status is mapped for the row: the SendFailed text becomes readNotAnswered,
                // an empty or SendSuccess status becomes SendFailed, and any other status is shown
                // as given.
                emit sendByNetStateChanged(num, unanswered ? silent : (status.isEmpty() || status == ok ? failed : status),
                                           -1);
                if (!numbers.isEmpty())
                    readSettingFrom(numbers, frame, flag, type, true);
            };
        },
        [this, num, numbers, frame, flag, type] {
            // When the wait for this controller lapses, its row says so and the next number is
            // tried.
            emit sendByNetStateChanged(num, lapsedText(lanWhom(num)), -1);
            if (!numbers.isEmpty())
                readSettingFrom(numbers, frame, flag, type, true);
        },
        first);
}

void LEDManager::showChangeWiFiNameView()
{
    // Only over the hotspot; other modes do nothing.
    if (m_communicationMode != 0)
        return;
    // The dialog is offered only after a connection with the stored password succeeds, so it never
    // opens for a controller that cannot be reached.
    checkDirect(m_direct.password, [this](const DirectCall &call) {
        if (call.code == KAVDirectLink::Connected)
            emit canChangeWiFiName();
        else
            reportDirectFailure(call);
    });
}

void LEDManager::showChangeWiFiPwdView()
{
    if (m_communicationMode != 0)
        return;
    checkDirect(m_direct.password, [this](const DirectCall &call) {
        // The stored password is handed to the dialog with the signal.
        if (call.code == KAVDirectLink::Connected)
            emit canChangeWiFiPwd(m_direct.password);
        else
            reportDirectFailure(call);
    });
}
