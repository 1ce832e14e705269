#pragma once

#include "comm/KAVCrypto.h"
#include "model/KAVPublicTools.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

// Lays out the bytes of every controller command. Each builder clears the array it is
// given and fills it; a builder that returns bool leaves the array empty and returns
// false when the frame cannot carry its input (a length byte would wrap), which the
// caller reports as a failed send. Builders keep no state: only the encrypt flag lasts.
class KAVCommand : public QObject
{
    Q_OBJECT
public:
    explicit KAVCommand(QObject *parent = nullptr);

    // The end every accepted reply has before its command code.
    const QByteArray &replyTail() const { return m_replyTail; }
    // 1 selects the enciphered Wi-Fi and password frames (and the password answer).
    void setEncrypt(int value) { m_encrypt = value; }
    int encrypt() const { return m_encrypt; }
    KAVCrypto &crypto() { return m_crypto; }

    // --- controller commands: AA 55 AA 55 00 00, command, payload, 04 ---------------
    void probe(QByteArray &out) const;
    void setBright(QByteArray &out, int level) const;
    void brightening(QByteArray &out, int type) const;
    void setFrequency(QByteArray &out, int value) const;
    // The clock frame with the time of the clock seam, or with the given moment.
    void correctTime(QByteArray &out) const;
    void correctTime(QByteArray &out, const QDateTime &moment) const;
    void powerOn(QByteArray &out) const;
    void powerOff(QByteArray &out) const;
    void timerPowerOn(QByteArray &out) const;
    void timerPowerOff(QByteArray &out) const;
    void timerPower(QByteArray &out, const QString &schedule) const;
    void timerBright(QByteArray &out, const QString &schedule) const;
    void closeWiFi(QByteArray &out, int value, bool direct) const;
    void initialization(QByteArray &out, int type) const;
    void initCard(QByteArray &out) const;
    void readProgramHeader(QByteArray &out) const;
    void readProgramSetting(QByteArray &out) const;
    void readSetting(QByteArray &out) const;
    void readVersion(QByteArray &out) const;
    void readParams(QByteArray &out) const;
    void readMemory13(QByteArray &out) const;
    void readMemory33(QByteArray &out) const;
    // No terminator; bytes 15..18 of the block (bytes past its end read as 0).
    void dataCheck(QByteArray &out, const QByteArray &block) const;
    // No terminator; the first four bytes of the buffer (past its end read as 0).
    void upgrade(QByteArray &out, const QByteArray &head, int type) const;
    void setScanPara(QByteArray &out, const QString &values) const;
    void testScan(QByteArray &out, const QByteArray &bytes) const;
    void testPattern(QByteArray &out, int kind) const;
    void tracingPoint(QByteArray &out, int type) const;
    void testWeiTiao(QByteArray &out, int type) const;
    void testSetWeiTiao(QByteArray &out, int value) const;
    // False when an item or the item block passes its 16-bit length.
    bool programmerCommand(QByteArray &out, const QString &items) const;

    // --- Wi-Fi and password frames (plain or enciphered by the encrypt flag) ---------
    bool changeWifiName(QByteArray &out, const QString &name) const;
    bool changeWifiPwd(QByteArray &out, const QString &password) const;
    bool setWiFiAccessPwd(QByteArray &out, const QString &password) const;
    // Replaces a received challenge frame with the enciphered answer. With the encrypt
    // flag at 0 the frame stays as received (true). False, frame emptied, when the frame
    // holds no enciphered challenge or the answer does not fit.
    bool answerChallenge(const QString &password, QByteArray &frame) const;

    // --- network-module commands: AA 55 AA 55 02, function, payload -----------------
    void search(QByteArray &out, int udpPort) const;
    // No terminator: the caller appends its query bytes and 04.
    void lanQuery(QByteArray &out) const;
    void readConfig(QByteArray &out, int code, int length) const;
    // No terminator: the caller appends the rest.
    void heartbeat(QByteArray &out) const;
    QByteArray heartbeat() const;
    void setClientIP(QByteArray &out, const QString &address, const QString &mask,
                     const QString &gateway, const QString &dns) const;
    void setServerIP(QByteArray &out, const QString &address, int port) const;
    void setAlias(QByteArray &out, const QString &alias) const;

    // The longest alias, in UTF-8 bytes, that the alias field takes.
    static constexpr int kAliasBytes = 49;
    // An accepted reply: A5 00 5A, a body, A5 00 A5 00 AC, the command code, 88, one free byte.
    static bool replyAccepted(const QByteArray &reply, int command);

private:
    void controller(QByteArray &out, const QByteArray &payload) const;
    bool textFrame(QByteArray &out, char plainCommand, char subCommand, const QByteArray &text,
                   bool enciphered) const;
    bool encipheredRecord(QByteArray &out, char subCommand, QByteArray record) const;

    QByteArray m_replyTail;
    int m_encrypt = 1;
    KAVCrypto m_crypto;
};
