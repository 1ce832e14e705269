// The direct link to a controller (its hotspot network): connecting and logging in, the
// passwords around it, the version read, and the one-shot direct command with its report.
#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpSocket>

#include "LEDManager.h"
#include "comm/KAVTimings.h"

QString LEDManager::directControllerName() const
{
    return m_wifiName.isEmpty() ? tr("Find") : m_wifiName;
}

bool LEDManager::isOnControllerHotspot() const
{
    return !m_direct.localAddress().isNull();
}

// Gathers at most two saved passwords, first the one under the current controller name and then
// the one under wifiName(true) when that key differs. It passes them to m_direct.buildCandidates
// along with the typed and the default password.
void LEDManager::buildPasswordCandidates(QString password)
{
    QStringList saved;
    const QString key = directControllerName();
    if (m_tools.contains(key))
        saved << m_tools.stringValue(key);
    // older installations saved it under the name with the version suffix
    const QString versioned = wifiName(true);
    if (versioned != key && m_tools.contains(versioned))
        saved << m_tools.stringValue(versioned);
    m_direct.buildCandidates(password, defaultControllerPassword(), saved);
}

// Refuses at once with NotConnected when a password login is asked for off the hotspot, before the
// socket or the candidates are touched. Without a password the candidates are not rebuilt and
// m_direct keeps its earlier list. Only a Connected result with a non-empty accepted password is
// recorded, so a login that needed no password leaves the history alone.
int LEDManager::connectDirect(QTcpSocket *socket, QString password, int timeoutMs, bool withPassword)
{
    if (withPassword && !isOnControllerHotspot())
        return KAVDirectLink::NotConnected;
    if (withPassword)
        buildPasswordCandidates(password);
    const int result = m_direct.connect(socket, timeoutMs, withPassword, m_command, defaultControllerPassword());
    if (result == KAVDirectLink::Connected && !m_direct.acceptedPassword.isEmpty())
        recordPasswordUsage(m_direct.acceptedPassword);
    return result;
}

// An empty or default password only resets m_direct.password to the default, so it never enters
// the history or the saved store. Any other password is put at the head of the history once,
// unless it repeats m_lastPassword. It is saved under the controller name only when it differs
// from m_direct.password.
void LEDManager::recordPasswordUsage(QString password)
{
    password = password.trimmed();
    const QString def = defaultControllerPassword();
    if (password.isEmpty() || password == def) {
        m_direct.password = def;
        return;
    }
    if (password != m_lastPassword) {
        m_lastPassword = password;
        // Walking backwards lets removeAt drop every older copy without skipping the element that
        // slides into the freed index.
        for (int i = m_pwdHistory.size() - 1; i >= 0; --i) {
            if (m_pwdHistory.at(i).password == password)
                m_pwdHistory.removeAt(i);
        }
        // Prepending keeps the history newest first, and allPwdUsageRecord lists it in that order.
        m_pwdHistory.prepend(
            {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), password});
        KAVPasswordHistory::save(m_pwdFolder, m_pwdHistory);
        emit allPwdUsageRecordChanged();
    }
    // setPassword assigns m_direct.password before calling here, so on that path this branch is
    // skipped and the name is not stored twice.
    if (password != m_direct.password) {
        m_tools.setStringValue(directControllerName(), password);
        m_direct.password = password;
    }
}

QStringList LEDManager::allPwdUsageRecord() const
{
    QStringList out;
    for (const PwdUsageRecord &r : m_pwdHistory)
        out << r.time + QLatin1Char('\n') + r.password;
    return out;
}

// An empty input switches back to the default without saving. A short input is padded with '~' to
// eight characters, so "abc" becomes "abc~~~~~", while longer inputs are kept as they are.
void LEDManager::setPassword(QString pwd)
{
    if (pwd.isEmpty()) {
        m_direct.password = defaultControllerPassword();
        return;
    }
    if (pwd.size() < 8)
        pwd = (pwd + QStringLiteral("~~~~~~~~")).left(8);
    m_direct.password = pwd;
    m_tools.setStringValue(directControllerName(), pwd);
    recordPasswordUsage(pwd);
}

int LEDManager::checkPwd(QString pwd)
{
    // Only the direct mode can check a password. Elsewhere 0 is returned and no signal follows,
    // while -1 means the check is pending.
    if (m_communicationMode != 0)
        return 0;
    // the answer comes with passwordChecked
    checkDirect(pwd, [this](const DirectCall &call) { emit passwordChecked(call.code); });
    return -1;
}

void LEDManager::checkDirect(const QString &password, DirectDone done)
{
    // The state is reset to -1 before the exchange. The learned handler in the direct send applies
    // only states of 0 or more.
    m_direct.encryptState = -1;
    // The null step makes the exchange a connect and login only, and its code is what the check
    // reports.
    directExchange(password, true, nullptr, std::move(done));
}

int LEDManager::cmd_readVersion(bool bShowMsg)
{
    QByteArray frame;
    m_command.readVersion(frame);
    switch (m_communicationMode) {
    case 0: {
        // The reply is shared because the step fills it on the exchange's side and the done
        // callback reads it later.
        auto reply = std::make_shared<QByteArray>();
        directExchange(m_direct.password, true,
                       [frame, reply](QTcpSocket &socket, KAVCommand &, DirectCall &call) {
                           *reply = frame;
                           // requestReply overwrites the buffer with the answer. A result of 0 or
                           // less counts as no answer at all.
                           if (KAVDirectLink::requestReply(&socket, *reply, KAVTimings::current().replyMs, -1) <= 0) {
                               call.code = KAVDirectLink::Failed;
                               call.noAnswer = true;
                           }
                       },
                       [this, reply, bShowMsg](const DirectCall &call) {
                           int result = call.code;
                           // A successful exchange still fails unless exactly three bytes came
                           // back.
                           if (result == 0 && reply->size() != 3)
                               result = KAVDirectLink::Failed;
                           if (result != 0) {
                               if (result == KAVDirectLink::WrongPassword) {
                                   emit commandResult(0, QStringLiteral("error_PasswordWrong"));
                               } else if (result != KAVDirectLink::NotConnected) {
                                   // connected: what did not come, or what came wrong, is said
                                   DirectCall failed = call;
                                   failed.code = result;
                                   reportDirectFailure(failed);
                               }
                               // Zeroing the version keeps the caption from showing the version of
                               // an earlier controller.
                               m_direct.modelCode = m_direct.major = m_direct.minor = 0;
                               emit btnFindCaptionChanged();
                               emit directVersionRead(result);
                               return;
                           }
                           m_direct.modelCode = uchar(reply->at(0));
                           // The major byte carries an offset of 16. Bytes 0x05 0x13 0x02 give
                           // model 5, major 3 and minor 2.
                           m_direct.major = int(uchar(reply->at(1))) - 16;
                           m_direct.minor = uchar(reply->at(2));
                           const QString key = directControllerName();
                           const QString pwd = m_direct.password;
                           // The password is stored only when nothing is stored yet under this
                           // name and it is not the default.
                           if (!m_tools.contains(key) && !pwd.isEmpty() && pwd != defaultControllerPassword())
                               m_tools.setStringValue(key, pwd);
                           emit btnFindCaptionChanged();
                           if (bShowMsg)
                               emit commandResult(0, btnFindCaption());
                           emit directVersionRead(0);
                       });
        // the answer comes with directVersionRead
        return -1;
    }
    // Mode 4 sends nothing and reports success.
    case 4:
        return 0;
    default:
        // Every other mode hands the frame to sendFrameToTargets, and any answer arrives by that
        // route.
        sendFrameToTargets(frame, 1, true, -1);
        return 0;
    }
}

QString LEDManager::generateRandomPassword() const
{
    // The last two characters of the text never occur (mod 34), as controllers expect.
    static const QString chars = QStringLiteral("0123456789ABCDEFJHIJKLMNOPQRSTUVWXYZ");
    QString out;
    // The result is always twelve characters drawn by the system generator.
    for (int i = 0; i < 12; ++i)
        out.append(chars.at(int(QRandomGenerator::system()->generate() % 34)));
    return out;
}

QString LEDManager::ranomPwd() const
{
    QString out;
    const int size = m_substitutionAlphabet.size();
    // An empty alphabet stops the loop at once and gives an empty string.
    for (int i = 0; i < 12 && size > 0; ++i)
        out.append(m_substitutionAlphabet.at(int(QRandomGenerator::system()->generate() % uint(size))));
    return out;
}

bool LEDManager::ignoreSimplePassword(QString code)
{
    const QString key = QStringLiteral("DealerCode");
    // Without a stored DealerCode the built-in fallback is compared, and an empty code never
    // matches.
    const QString dealer = m_tools.contains(key) ? m_tools.stringValue(key) : QStringLiteral("374");
    if (code.isEmpty() || code != dealer)
        return false;
    // The flag is persisted only on a change, but the change signal goes out on every match.
    if (!m_ignoreSimplePassword) {
        m_ignoreSimplePassword = true;
        m_tools.setIntValue(QStringLiteral("IgnoreSimplePassword"), 1);
    }
    emit isIgnoreSimplePasswordChanged();
    return true;
}

void LEDManager::setIsIgnoreSimplePassword(bool v)
{
    // The setting is written only when it changes, while the signal is emitted on every call.
    if (v != m_ignoreSimplePassword) {
        m_ignoreSimplePassword = v;
        m_tools.setIntValue(QStringLiteral("IgnoreSimplePassword"), v ? 1 : 0);
    }
    emit isIgnoreSimplePasswordChanged();
}

int LEDManager::requestReply(QTcpSocket *socket, QByteArray &frame, int timeoutMs, int expected)
{
    return KAVDirectLink::requestReply(socket, frame, timeoutMs, expected);
}

void LEDManager::reportCommandResult(int code, uchar cmd)
{
    QString text;
    // Codes other than 0, 1, 3 and 4 fall to send_failed. Only some of the texts go through tr(),
    // and the others are sent as raw keys.
    switch (code) {
    case 0: text = tr("SendSuccess"); break;
    case 1: text = QStringLiteral("error_PasswordWrong"); break;
    case 3: text = tr("wait10Second"); break;
    case 4: text = QStringLiteral("NoConnectedMsg"); break;
    default: text = QStringLiteral("send_failed"); break;
    }
    emit commandResult(cmd, text);
}

void LEDManager::sendDirectCommand(const QByteArray &frame, bool waitReply, bool reportSuccess, bool reportFailure)
{
    directExchange(m_direct.password, true,
                   [frame, waitReply](QTcpSocket &socket, KAVCommand &, DirectCall &call) {
                       const KAVTimings t = KAVTimings::current();
                       QByteArray f = frame;
                       // The code starts as Failed and only a full success sets Connected, so an
                       // empty frame without waitReply reports failure.
                       call.code = KAVDirectLink::Failed;
                       if (waitReply) {
                           // When a reply is awaited, it is read into a local copy and then
                           // dropped. Only its arrival counts.
                           if (KAVDirectLink::requestReply(&socket, f, t.replyMs, -1) > 0)
                               call.code = KAVDirectLink::Connected;
                           else
                               call.noAnswer = true;
                       } else if (!f.isEmpty() && socket.write(f) == f.size()) {
                           bool written = true;
                           // waitForBytesWritten may flush only part of the buffer, so the loop
                           // repeats until nothing is left or one wait runs out.
                           while (written && socket.bytesToWrite() > 0)
                               written = socket.waitForBytesWritten(t.writeMs);
                           if (written)
                               call.code = KAVDirectLink::Connected;
                       }
                   },
                   [this, reportSuccess, reportFailure](const DirectCall &call) {
                       if (call.code == KAVDirectLink::Connected) {
                           if (reportSuccess)
                               emit commandResult(0, tr("SendSuccess"));
                       } else if (reportFailure) {
                           // A failure is reported only when asked for, and a success only when
                           // reportSuccess is set.
                           reportDirectFailure(call);
                       }
                   });
}
