/*
 * Holds controller records in a std::map keyed by number or address text, so every listing comes
 * out in key order, plus a set marking the keys added by address. The settings object keeps the
 * added addresses as one "|"-joined string and, under each address, a three-field record. The
 * records in memory and the stored text are handled by separate methods, and none of them writes
 * one from the other.
 */
#include "comm/KAVControllerList.h"

#include "model/KAVPublicTools.h"

namespace {
const QString kAddedKey = QStringLiteral("addedNetworkController");
}

NetworkControllerInfo *KAVControllerList::find(const QString &key) const
{
    const auto it = m_records.find(key);
    // The pointer is owned by the map and lives until remove() or clear() drops the entry.
    return it == m_records.end() ? nullptr : it->second.get();
}

NetworkControllerInfo *KAVControllerList::ensure(const QString &key, bool *created)
{
    // operator[] inserts an empty slot for a new key, so created is read before the slot is
    // filled.
    auto &slot = m_records[key];
    if (created)
        *created = !slot;
    if (!slot) {
        slot = std::make_unique<NetworkControllerInfo>();
        slot->num = key;
    }
    return slot.get();
}

NetworkControllerInfo *KAVControllerList::findByAddress(const QHostAddress &ip) const
{
    // Scans in key order and returns the first match.
    for (const auto &r : m_records)
        if (r.second->ip == ip)
            return r.second.get();
    return nullptr;
}

QStringList KAVControllerList::keys() const
{
    QStringList out;
    for (const auto &r : m_records)
        out << r.first;
    return out;
}

int KAVControllerList::onlineCount() const
{
    int n = 0;
    for (const auto &r : m_records)
        n += r.second->olState == 1;
    return n;
}

void KAVControllerList::clear()
{
    m_records.clear();
    m_added.clear();
}

void KAVControllerList::remove(const QString &key)
{
    m_records.erase(key);
    m_added.remove(key);
}

QStringList KAVControllerList::addedKeys() const
{
    QStringList out;
    // Added keys without a record are left out, and the order is the record key order.
    for (const auto &r : m_records)
        if (m_added.contains(r.first))
            out << r.first;
    return out;
}

QStringList KAVControllerList::storedAddresses() const
{
    QStringList out;
    for (const QString &p : m_settings.stringValue(kAddedKey).split(QLatin1Char('|')))
        if (!p.isEmpty())
            out << p;
    return out;
}

void KAVControllerList::appendStoredAddress(const QString &ip)
{
    const QString text = m_settings.stringValue(kAddedKey);
    // Splitting an empty string would give one empty part, so the list starts empty instead; an
    // address already present is not added twice.
    QStringList parts = text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
    if (!parts.contains(ip))
        parts << ip;
    m_settings.setStringValue(kAddedKey, parts.join(QLatin1Char('|')));
}

void KAVControllerList::removeStoredAddress(const QString &ip)
{
    QStringList parts = m_settings.stringValue(kAddedKey).split(QLatin1Char('|'));
    // Only the first occurrence is removed.
    parts.removeOne(ip);
    m_settings.setStringValue(kAddedKey, parts.join(QLatin1Char('|')));
}

QStringList KAVControllerList::storedFields(const QString &ip) const
{
    const QString text = m_settings.stringValue(ip);
    QStringList fields = text.split(QLatin1Char('|'));
    // No stored text means no fields, not one empty field.
    if (text.isEmpty())
        fields.clear();
    return fields;
}

void KAVControllerList::storeFields(const QString &ip, QStringList fields)
{
    // Fills to three fields and drops any beyond, so "a" is stored as "a||".
    while (fields.size() < 3)
        fields << QString();
    m_settings.setStringValue(ip, fields.mid(0, 3).join(QLatin1Char('|')));
}

bool KAVControllerList::storedRecord(const QString &ip, QString *name, QString *para) const
{
    const QStringList f = storedFields(ip);
    if (f.size() != 3)
        return false;
    *name = f.at(1);
    *para = f.at(2);
    return true;
}

void KAVControllerList::storeRecordName(const QString &ip, const QString &name)
{
    QStringList f = storedFields(ip);
    if (f.size() != 3) // any other shape: old field 0, the name, no para
        f = QStringList{f.value(0), QString(), QString()};
    f[1] = name;
    storeFields(ip, f);
}

void KAVControllerList::storeRecordPara(const QString &ip, const QString &para)
{
    QStringList f = storedFields(ip);
    if (f.size() != 3)
        f = QStringList{f.value(0), QString(), QString()};
    f[2] = para;
    storeFields(ip, f);
}

QString KAVControllerList::savedPassword(const QString &num) const
{
    return m_settings.stringValue(QStringLiteral("ntpwd") + num);
}

void KAVControllerList::storePassword(const QString &num, const QString &pwd)
{
    m_settings.setStringValue(QStringLiteral("ntpwd") + num, pwd);
}

QStringList KAVControllerList::markSilentOffline(qint64 nowSeconds)
{
    QStringList out;
    for (const auto &r : m_records) {
        NetworkControllerInfo &c = *r.second;
        // Three dots mark an address key.
        if (c.num.count(QLatin1Char('.')) == 3)
            continue;
        // Silent for more than three intervals: with interval 10 and the last report at 100, time
        // 131 marks the record off-line and 130 does not; records already off-line are marked and
        // listed again.
        if (nowSeconds - c.lastSeen > 3 * qint64(c.interval)) {
            c.olState = 0;
            out << r.first;
        }
    }
    return out;
}
