// LEDManager: verification codes texted to a phone number before a cloud account is
// registered (the work is KAVSmsVerification's).
#include "app/LEDManager.h"

#include "comm/KAVTimings.h"

void LEDManager::setUpSmsVerification()
{
    m_sms = new KAVSmsVerification(this);
    connect(m_sms, &KAVSmsVerification::answered, this,
            [this](const QString &text) { emit commandResult(0xFC, text); });
    connect(m_sms, &KAVSmsVerification::failed, this, [this](const QString &error) {
        QString text = tr("GetVerificationCodeFailed");
        if (!error.isEmpty())
            text += QStringLiteral(" error=") + error;
        emit commandResult(0xFC, text);
    });
    connect(m_sms, &KAVSmsVerification::notTexted, this, [this](const QString &code) {
        emit commandResult(0xFC, code.isEmpty() ? tr("smsNotTexted") : tr("smsNotTextedCode").arg(code));
    });
    connect(m_sms, &KAVSmsVerification::unanswered, this, [this](int waitedMs) {
        emit commandResult(0xFC, tr("smsServiceSilent").arg((waitedMs + 999) / 1000));
    });
    connect(m_sms, &KAVSmsVerification::closedUnanswered, this,
            [this] { emit commandResult(0xFC, tr("smsServiceClosed")); });
}

void LEDManager::sendVerificationCode(QString num)
{
    // a request still out answers for this one too: it ends within its wait
    if (m_sms->send(num, KAVTimings::current().smsAnswerMs) == KAVSmsVerification::Start::Unconfigured)
        emit commandResult(0xFC, tr("GetVerificationCodeFailed"));
}

int LEDManager::isVerificationCode(QString num, int v)
{
    return m_sms->check(num, v);
}
