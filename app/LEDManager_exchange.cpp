// Exchanges with controllers, held away from the window's thread: each runs on the global
// thread pool through the exchange queue, one at a time, while the window names whom it
// waits for; the outcome comes back to the window's thread, where the state changes and the
// messages go out.
#include "LEDManager.h"

#include <QTcpSocket>

#include "comm/KAVTimings.h"

bool LEDManager::controllerWaiting() const
{
    return m_exchanges && m_exchanges->waiting();
}

QString LEDManager::controllerWaitText() const
{
    if (!controllerWaiting())
        return QString();
    return tr("waitingForController").arg(m_exchanges->whom()).arg(m_exchanges->secondsLeft());
}

QString LEDManager::directWhom() const
{
    return tr("theControllerAt").arg(m_direct.controllerAddress);
}

QString LEDManager::lanWhom(const QString &num) const
{
    const NetworkControllerInfo *entry = m_controllerList ? m_controllerList->find(num) : nullptr;
    if (!entry || entry->name.isEmpty() || entry->name == num)
        return num;
    return entry->name + QStringLiteral(" (") + num + QLatin1Char(')');
}

QString LEDManager::lapsedText(const QString &whom) const
{
    return tr("noAnswerWithin").arg(whom).arg((KAVTimings::current().exchangeBoundMs + 999) / 1000);
}

void LEDManager::runExchange(const QString &whom, KAVExchangeQueue::Work work, KAVExchangeQueue::Done lapsed,
                             bool first)
{
    if (!lapsed)
        lapsed = [this, whom] { emit commandResult(0, lapsedText(whom)); };
    m_exchanges->run(whom, KAVTimings::current().exchangeBoundMs, std::move(work), std::move(lapsed), first);
}

void LEDManager::directExchange(const QString &password, bool withPassword, DirectBody body, DirectDone done)
{
    auto call = std::make_shared<DirectCall>();
    if (withPassword)
        buildPasswordCandidates(password);
    call->link = m_direct;
    call->link.knownLocal = m_direct.localAddress();
    call->encrypt = m_command.encrypt();
    call->defaultPassword = defaultControllerPassword();
    runExchange(directWhom(), [this, call, withPassword, body, done]() -> KAVExchangeQueue::Done {
        const KAVTimings t = KAVTimings::current();
        QTcpSocket socket;
        KAVCommand command;
        command.setEncrypt(call->encrypt);
        call->code = call->link.connect(&socket, t.connectMs, withPassword, command, call->defaultPassword);
        call->encrypt = command.encrypt();
        if (call->code == KAVDirectLink::Connected && body)
            body(socket, command, *call);
        // a graceful close: a reset could make the controller drop a frame it has not read yet
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(t.writeMs);
        socket.abort();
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
    if (call.link.encryptState >= 0)
        m_command.setEncrypt(call.link.encryptState);
    if (call.code == KAVDirectLink::Connected && !call.link.acceptedPassword.isEmpty())
        recordPasswordUsage(call.link.acceptedPassword);
}

void LEDManager::reportDirectFailure(const DirectCall &call)
{
    if (call.code == KAVDirectLink::Failed && (call.link.silent || call.noAnswer))
        emit commandResult(0, tr("didNotAnswer").arg(directWhom()));
    else
        reportCommandResult(call.code, 0);
}

QString LEDManager::cannotFindText(const QString &num) const
{
    return num.isEmpty() ? tr("CannotFindControllerNoneTicked") : tr("CannotFindControllerNamed").arg(num);
}
