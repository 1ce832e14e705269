/*
 * Works out which extended-input pins and optional functions of a card are still free. usage
 * collects the pin keys named by the function entries of the sensor kinds already placed.
 * ioEnabledPara flags each pin against those keys, and supportedFunctionsPara re-decides the other
 * pin-using functions from them. The two storable checks refuse text that holds the separators
 * these parsers split on.
 */
#include "app/KAVExtendedIO.h"

namespace {
// The keys of an entry that occupies pins ("." after its first character): everything
// after its first ".", else none.
QStringList entryKeys(const QString &entry, bool *occupies)
{
    *occupies = entry.indexOf(QLatin1Char('.'), 1) >= 1;
    if (!*occupies)
        return {};
    return entry.mid(entry.indexOf(QLatin1Char('.')) + 1).split(QLatin1Char('.'));
}
} // namespace

KAVExtendedIO::Usage KAVExtendedIO::usage(const QString &functions, const QList<int> &sensorKinds)
{
    Usage u;
    const QStringList entries = functions.split(QLatin1Char(','));
    for (int k : sensorKinds) {
        // Kinds outside the function list are ignored, and a kind placed twice adds its keys
        // twice.
        if (k < 0 || k >= entries.size())
            continue;
        bool occupies = false;
        const QStringList keys = entryKeys(entries.at(k), &occupies);
        if (!occupies)
            continue;
        u.kinds.insert(k);
        u.keys << keys;
    }
    return u;
}

QString KAVExtendedIO::pinNames(const QString &pins)
{
    if (pins.isEmpty())
        return QString();
    QStringList names;
    for (const QString &entry : pins.split(QLatin1Char(',')))
        names << entry.section(QLatin1Char('.'), 0, 0);
    return names.join(QLatin1Char(','));
}

QString KAVExtendedIO::ioEnabledPara(const QString &pins, const QString &functions,
                                     const QList<int> &sensorKinds)
{
    if (pins.isEmpty() || functions.isEmpty())
        return QStringLiteral(";");
    const Usage u = usage(functions, sensorKinds);
    QStringList names, flags;
    for (const QString &entry : pins.split(QLatin1Char(','))) {
        const int dot = entry.indexOf(QLatin1Char('.'));
        names << (dot < 0 ? entry : entry.left(dot));
        const QString key = dot < 0 ? QString() : entry.mid(dot + 1);
        // Pins "P1.a,P2.b" with functions "1,1.a" and placed kind 1 give "P1,P2;0,1".
        flags << (u.keys.contains(key) ? QStringLiteral("0") : QStringLiteral("1"));
    }
    return names.join(QLatin1Char(',')) + QLatin1Char(';') + flags.join(QLatin1Char(','));
}

QString KAVExtendedIO::supportedFunctionsPara(const QString &functions, const QList<int> &sensorKinds)
{
    if (functions.isEmpty())
        return QStringLiteral("0,0,0,0,0");
    const Usage u = usage(functions, sensorKinds);
    QStringList entries = functions.split(QLatin1Char(','));
    for (int j = 0; j < entries.size(); ++j) {
        bool occupies = false;
        const QStringList keys = entryKeys(entries.at(j), &occupies);
        // Placed kinds and entries without pins keep their text unchanged.
        if (!occupies || u.kinds.contains(j))
            continue;
        bool taken = false;
        for (const QString &key : keys)
            taken = taken || u.keys.contains(key);
        // Functions "1,1.a,1.a.b" with placed kind 1 give "1,1.a,0", since a is taken.
        entries[j] = taken ? QStringLiteral("0") : QStringLiteral("1");
    }
    return entries.join(QLatin1Char(','));
}

static bool hasSeparator(const QString &text)
{
    return text.contains(QLatin1String("-K)")) || text.contains(QLatin1String("(V-"));
}

bool KAVExtendedIO::isStorableKey(const QString &key)
{
    // A key must be non-empty; a value may be empty.
    return !key.isEmpty() && !key.contains(QLatin1Char(',')) && !key.contains(QLatin1Char(';'))
           && !key.contains(QLatin1Char('.')) && !hasSeparator(key);
}

bool KAVExtendedIO::isStorableValue(const QString &value)
{
    return !value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char(';'))
           && !value.contains(QLatin1Char('.')) && !hasSeparator(value);
}
