// Exchanges with controllers, all on one path: each runs on a worker of the exchange queue,
// one at a time per controller and side by side across controllers, while the window names
// whom it waits for; the outcome comes back to the window's thread, where the state changes
// and the messages go out.
#include "LEDManager.h"

#include <QTcpSocket>

#include "comm/KAVDeadline.h"
#include "comm/KAVTimings.h"

namespace {
// The wait bar names this many exchanges; more are summed up by an ellipsis.
constexpr int kNamedWaits = 3;
} // namespace

bool LEDManager::controllerWaiting() const
{
    // False when no exchange queue exists.
    return m_exchanges && m_exchanges->waiting();
}

QString LEDManager::controllerWaitText() const
{
    if (!controllerWaiting())
        return QString();
    // Up to kNamedWaits exchanges are named before an ellipsis. For example, five shown exchanges
    // give three phrases and then "…", all joined by two spaces.
    const QVector<KAVExchangeQueue::Shown> shown = m_exchanges->shown();
    QStringList texts;
    for (const KAVExchangeQueue::Shown &s : shown) {
        // The count is checked before appending, so the ellipsis appears only when a fourth entry
        // exists.
        if (texts.size() == kNamedWaits) {
            texts << QStringLiteral("…");
            break;
        }
        texts << tr("waitingForController").arg(s.whom).arg(s.secondsLeft);
    }
    return texts.join(QStringLiteral("  "));
}

QString LEDManager::directWhom() const
{
    return tr("theControllerAt").arg(m_direct.controllerAddress);
}

QString LEDManager::directKey() const
{
    // The key is built the same way as keys for addresses seen on the network, so the direct
    // controller and those entries match.
    return cardKey(QHostAddress(m_direct.controllerAddress));
}

QString LEDManager::lanWhom(const QString &num) const
{
    // Falls back to the bare number when there is no list, the number is unknown, or the name is
    // empty or equals the number. Otherwise the result is "name (num)".
    const NetworkControllerInfo *entry = m_controllerList ? m_controllerList->find(num) : nullptr;
    if (!entry || entry->name.isEmpty() || entry->name == num)
        return num;
    return entry->name + QStringLiteral(" (") + num + QLatin1Char(')');
}

QString LEDManager::lapsedText(const QString &whom, int boundMs) const
{
    // Rounds up to whole seconds: 1500 ms gives 2, 1000 gives 1, and 1 gives 1.
    return tr("noAnswerWithin").arg(whom).arg((boundMs + 999) / 1000);
}

void LEDManager::lanLapsed(const QString &num, int boundMs)
{
    emit sendByNetStateChanged(num, lapsedText(lanWhom(num), boundMs), -1);
}

void LEDManager::awaitAnswer(const QString &num, int boundMs)
{
    m_exchanges->await(num, lanWhom(num), boundMs, [this, num, boundMs] { lanLapsed(num, boundMs); });
}

bool LEDManager::runningStatus(const QString &status) const
{
    // An empty status also counts as running, as does any progress text ending in "%", such as
    // "45.00%".
    return status.isEmpty() || status == tr("Sending...") || status == tr("Uploading")
           || status.endsWith(QLatin1Char('%'));
}

bool LEDManager::pendingReadUnreadable(const QString &num)
{
    // Only a pending read (a type of 0 or more) for this same controller is reported. Clearing the
    // number makes the report happen once.
    if (m_pendingReadType < 0 || m_pendingReadNum.isEmpty() || num != m_pendingReadNum)
        return false;
    m_pendingReadNum.clear();
    emit sendByNetStateChanged(num, tr("settingsReplyTooShort"), -1);
    emit commandResult(0, tr("settingsReplyTooShort"));
    return true;
}

void LEDManager::pendingReadAnswered(const QString &num, const QByteArray &reply)
{
    const bool asked = !m_pendingReadNum.isEmpty() && num == m_pendingReadNum;
    if (asked)
        m_pendingReadNum.clear();
    // The reply is parsed even when this controller was not the one asked. Only a successful parse
    // marks the exchange answered, and a failed parse is reported only to the controller that was
    // asked.
    if (parseSettingReply(reply, m_pendingReadType, false)) {
        // the popup the answer opens is its result
        m_exchanges->answered(num);
        return;
    }
    if (asked)
        emit sendByNetStateChanged(num, tr("settingsReplyTooShort"), -1);
}

QString LEDManager::cardKey(const QHostAddress &address)
{
    return QHostAddress(address.toIPv4Address()).toString();
}

void LEDManager::runExchange(const QString &key, const QString &num, const QString &whom, int boundMs,
                             KAVExchangeQueue::Work work, KAVExchangeQueue::Done lapsed, bool first)
{
    // With no lapse handler and a non-empty name, the default handler reports "noAnswerWithin" as
    // a command result. An empty name leaves the exchange without one.
    if (!lapsed && !whom.isEmpty())
        lapsed = [this, whom, boundMs] { emit commandResult(0, lapsedText(whom, boundMs)); };
    KAVExchangeQueue::Exchange e;
    e.key = key;
    e.num = num;
    e.whom = whom;
    e.boundMs = boundMs;
    e.work = std::move(work);
    e.lapsed = std::move(lapsed);
    e.first = first;
    m_exchanges->run(std::move(e));
}

LEDManager::DirectCall LEDManager::prepareDirectCall(const QString &password, bool withPassword)
{
    DirectCall call;
    if (withPassword)
        buildPasswordCandidates(password);
    call.link = m_direct;
    call.link.knownLocal = m_direct.localAddress();
    // onHotspot is set whenever the link reports a local address. reportDirectFailure relies on it
    // to name the silent address.
    call.onHotspot = !call.link.knownLocal.isNull();
    call.encrypt = m_command.encrypt();
    call.defaultPassword = defaultControllerPassword();
    return call;
}

void LEDManager::directExchange(const QString &password, bool withPassword, DirectBody body, DirectDone done,
                                int steps, int tries)
{
    // The call is shared because both the worker lambda and the closure it returns use it after
    // this function has returned.
    auto call = std::make_shared<DirectCall>(prepareDirectCall(password, withPassword));
    const KAVTimings timings = KAVTimings::current();
    // Candidate passwords lengthen the bound only when a password is sent.
    const int bound = timings.directExchangeMs(withPassword ? call->link.candidates.size() : 0, steps, tries);
    runExchange(directKey(), directKey(), directWhom(), bound, [this, call, withPassword, body, done, tries]() -> KAVExchangeQueue::Done {
        const KAVTimings t = KAVTimings::current();
        QTcpSocket socket;
        KAVCommand command;
        command.setEncrypt(call->encrypt);
        // Retries only while the result is NotConnected, for at most tries attempts and only
        // before the deadline, aborting and pausing in between. A tries value of 1 or less allows
        // a single attempt.
        for (int attempt = 1;; ++attempt) {
            call->code = call->link.connect(&socket, t.connectMs, withPassword, command, call->defaultPassword);
            if (call->code != KAVDirectLink::NotConnected || attempt >= tries || KAVDeadline::over())
                break;
            socket.abort();
            KAVDeadline::pause(t.retryPauseMs);
        }
        // Keeps the encryption the command settled on during the connection.
        call->encrypt = command.encrypt();
        if (call->code == KAVDirectLink::Connected && body)
            body(socket, command, *call);
        // a graceful close: a reset could make the controller drop a frame it has not read yet
        socket.disconnectFromHost();
        KAVDeadline::waitForDisconnected(socket, t.writeMs);
        socket.abort();
        // The returned closure runs back on the window's thread: the link state is learned first,
        // then done is called.
        return [this, call, done] {
            learnDirect(*call);
            if (done)
                done(*call);
        };
    });
}

void LEDManager::learnDirect(const DirectCall &call)
{
    m_direct.encryptState = call.link.encryptState;
    // A negative state leaves the command's encryption setting unchanged.
    if (call.link.encryptState >= 0)
        m_command.setEncrypt(call.link.encryptState);
    if (call.code == KAVDirectLink::Connected && !call.link.acceptedPassword.isEmpty())
        recordPasswordUsage(call.link.acceptedPassword);
}

void LEDManager::reportDirectFailure(const DirectCall &call)
{
    // connected and then unanswered, or on the controller's network and no connection: the
    // address that did not answer is named
    if ((call.code == KAVDirectLink::Failed && (call.link.silent || call.noAnswer))
        || (call.code == KAVDirectLink::NotConnected && call.onHotspot))
        emit commandResult(0, tr("didNotAnswer").arg(directWhom()));
    else
        reportCommandResult(call.code, 0);
}

QString LEDManager::cannotFindText(const QString &num) const
{
    // An empty number means no controller was ticked.
    return num.isEmpty() ? tr("CannotFindControllerNoneTicked") : tr("CannotFindControllerNamed").arg(num);
}
