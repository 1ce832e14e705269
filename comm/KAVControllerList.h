#pragma once

#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class KAVPublicTools;

// One controller of the controller list.
struct NetworkControllerInfo
{
    QString num;            // the key: controller number, or address text when added by address
    QString name;
    QHostAddress ip;
    int interval = 10;      // seconds between status reports
    qint64 lastSeen = 0;    // seconds since the epoch of the last status report
    int cardCode = 0;
    int olState = 0;        // 0 off-line, 1 on-line
    QString para;           // "<full colour>-<scan>-<width>-<height>"
    int probeCount = 0;     // parameter probes started since the last success
    QString mac;
    QString cardPwd;        // the password the controller reports
    QString savedPwd;       // the operator's password for it ("ntpwd" + num)
};

// The controller list: the one owner of the records (in key order), the keys of the
// controllers added by address, their stored list and records, and the off-line rule.
// It knows nothing of sockets or QML.
class KAVControllerList
{
public:
    explicit KAVControllerList(KAVPublicTools &settings) : m_settings(settings) {}

    NetworkControllerInfo *find(const QString &key) const;
    bool contains(const QString &key) const { return m_records.count(key) > 0; }
    // The record under key, created with the defaults (num = key) when absent.
    NetworkControllerInfo *ensure(const QString &key, bool *created = nullptr);
    // The record whose address is ip, or null.
    NetworkControllerInfo *findByAddress(const QHostAddress &ip) const;
    QStringList keys() const;
    int size() const { return int(m_records.size()); }
    int onlineCount() const;
    // Empties the records and the added keys together.
    void clear();
    // Forgets one record and its added mark.
    void remove(const QString &key);

    // Controllers added by address.
    bool isAdded(const QString &key) const { return m_added.contains(key); }
    QStringList addedKeys() const;
    void markAdded(const QString &key) { m_added.insert(key); }
    void clearAdded() { m_added.clear(); }

    // The stored list "addedNetworkController" (addresses joined by "|", empties skipped).
    QStringList storedAddresses() const;
    void appendStoredAddress(const QString &ip);
    void removeStoredAddress(const QString &ip);
    // The stored record "field0|name|para" of an added controller; false when the record is
    // not three fields.
    bool storedRecord(const QString &ip, QString *name, QString *para) const;
    // Writers keep the record three fields whatever shape it had.
    void storeRecordName(const QString &ip, const QString &name);
    void storeRecordPara(const QString &ip, const QString &para);
    QString savedPassword(const QString &num) const;
    void storePassword(const QString &num, const QString &pwd);

    // Marks off-line every searched controller silent for more than three intervals; returns
    // their keys in key order. Entries keyed by an address (three dots) are never marked.
    QStringList markSilentOffline(qint64 nowSeconds);

private:
    QStringList storedFields(const QString &ip) const;
    void storeFields(const QString &ip, QStringList fields);

    KAVPublicTools &m_settings;
    std::map<QString, std::unique_ptr<NetworkControllerInfo>> m_records;
    QSet<QString> m_added;
};
