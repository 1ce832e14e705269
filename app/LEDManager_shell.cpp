// The members the main window's own paths need: automatic sending and its log, the
// account and first-run agreement, and the seams of the controller side.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "KAVLanguages.h"
#include "LEDManager.h"

void LEDManager::setAutoSend(bool on)
{
    // Returning on an unchanged value keeps a running timer from being restarted, and the setting
    // and signal from being written again.
    if (on == m_autoSend)
        return;
    if (on)
        startAutoSendTimer();
    else if (m_autoSendTimer)
        m_autoSendTimer->stop();
    m_autoSend = on;
    m_tools.setIntValue(QStringLiteral("AutoSend"), on ? 1 : 0);
    emit autoSendChanged();
}

void LEDManager::writeLog(QString str)
{
    QFile file(QDir(m_appFolder).filePath(QStringLiteral("AutoSend.log")));
    // The file is opened with Truncate, so it holds only the line of the latest call; if it cannot
    // be opened, the line is dropped.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd HH:mm:ss"))
                         + QLatin1Char(' ') + str + QLatin1Char('\n');
    file.write(line.toUtf8());
}

QString LEDManager::account() const
{
    return m_tools.stringValue(QStringLiteral("UserPhoneNum"));
}

void LEDManager::setAccount(QString account)
{
    // Setting an account also marks the agreement as accepted.
    m_tools.setIntValue(QStringLiteral("isAgreeStateMent"), 1);
    m_tools.setStringValue(QStringLiteral("UserPhoneNum"), account);
    emit accountChanged();
}

QString LEDManager::md5Code(const QByteArray &text, bool flag) const
{
    if (text.isEmpty())
        return QString();
    const QByteArray hex = QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    if (!flag)
        return QString::fromLatin1(hex);
    QString out;
    const int size = m_substitutionAlphabet.size();
    // With flag set, twelve characters come from the first 24 hex digits. The two character codes
    // of each pair form one number; for example, "a3" gives 0x61·256+0x33 = 24883, which picks a
    // character modulo the alphabet's size. An empty alphabet gives an empty string.
    for (int i = 0; i + 1 < 24 && size > 0; i += 2) {
        const int v = (uchar(hex.at(i)) << 8) | uchar(hex.at(i + 1));
        out.append(m_substitutionAlphabet.at(v % size));
    }
    return out;
}

bool LEDManager::agreeStatement(QString phoneNum)
{
    m_tools.setIntValue(QStringLiteral("isAgreeStateMent"), 1);
    if (!phoneNum.isEmpty()) {
        setAccount(QStringLiteral("手机号码:") + phoneNum);
        // The openid is the substituted digest of the bare number, not of the prefixed account.
        m_tools.setStringValue(QStringLiteral("openid"), md5Code(phoneNum.toUtf8(), true));
    }
    // The stored communication and LAN modes are applied again once the agreement is given.
    setCommunicationMode(m_tools.intValue(QStringLiteral("CommunicationMode")));
    setLanMode(m_tools.intValue(QStringLiteral("comm_lanMode")));
    return true;
}

int LEDManager::needLogin()
{
    // A country set in m_systemCountry wins; AnyCountry falls back to the system locale, and only
    // China gives 1.
    const QLocale::Country country =
        m_systemCountry == QLocale::AnyCountry ? QLocale::system().country() : m_systemCountry;
    m_needLogin = country == QLocale::China ? 1 : 0;
    return m_needLogin;
}

namespace {
// What the controller side reports when no controller answers, after the call returned.
void answerNoController(LEDManager *manager)
{
    QTimer::singleShot(0, manager, [manager] { emit manager->commandResult(0, QStringLiteral("NoConnectedMsg")); });
}
} // namespace

QStringList LEDManager::languageShownNames() const
{
    return KAVLanguages::nativeNames();
}
