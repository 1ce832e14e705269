/*
 * Builds and checks the entry lists of each sensor kind. defaultEntries assembles a fresh list
 * whose translated captions are stripped of separators. repair pads an older list up to the
 * current count, or replaces it with the defaults when it is too short or its classes are broken.
 * isWellFormed refuses lists whose count lies outside the minimum-to-default range or whose texts
 * hold a separator's core. The eight-in-one kind nests measurement classes inside its entries, and
 * levelText turns a built-in level table into the level text stored in such a class.
 */
#include "model/KAVSensorPara.h"

#include <QCoreApplication>

#include "model/KAVInfo.h"
#include "model/KAVResource.h"

namespace {

// Minimum and default entry counts, by kind.
constexpr int kMinimum[KAVSensorPara::kindCount] = {15, 11, 14, 9, 7, 8};
// Both tables are indexed by Kind, so their order must follow the enum; each lookup goes through
// isKind or validKind first.
constexpr int kDefault[KAVSensorPara::kindCount] = {15, 13, 15, 12, 9, 11};

// Texts of the item's own translation context; they end up inside texts joined at
// every nesting level, so no translation may carry any separator into them.
QString tr(const char *key)
{
    return KAVInfo::withoutSeparators(QCoreApplication::translate("KAVInfo", key),
                                      KAVInfo::allSeparatorTags());
}

// A unit name of the stopwatch units entry, which joins flag and name with "-" and the
// units with ",".
QString unitName(const char *key)
{
    QString name = tr(key);
    // Both characters are removed after translation, since either one inside a name would split
    // the units entry at the wrong place.
    name.remove(QLatin1Char('-'));
    name.remove(QLatin1Char(','));
    return name;
}

// The eight default measurement classes of the eight-in-one sensor.
QStringList eightInOneClasses()
{
    struct Class {
        const char *captionKey; // translated, then suffix appended
        const char *caption;    // used as it stands when captionKey is null
        const char *suffix;
        const char *shown;
        const char *reading;
        const char *displayType;
        int levelTable;
    };
    // Index i of this array becomes item 0 of its class. Only the first class is shown ("1"), and
    // only wind direction uses display type "1" and level table 2.
    static const Class classes[8] = {
        {QT_TRANSLATE_NOOP("KAVInfo", "Thermometer"), nullptr, ":", "1", "1,1,20,0,0,0,1,1,\u2103,0", "0", 0},
        {QT_TRANSLATE_NOOP("KAVInfo", "Humidity"), nullptr, ":  ", "0", "1,1,20,1,0,0,1,0,%,0", "0", 0},
        {nullptr, "PM1.0: ", "", "0", "2,0,20,2,0,0,1,0,ug,0", "0", 0},
        {nullptr, "PM2.5: ", "", "0", "2,0,20,3,0,0,1,0,ug,0", "0", 0},
        {nullptr, "PM10: ", "", "0", "2,0,20,4,0,0,1,0,ug,0", "0", 0},
        {QT_TRANSLATE_NOOP("KAVInfo", "noise"), nullptr, ": ", "0", "2,0,20,5,0,0,1,0,dB,0", "0", 0},
        {QT_TRANSLATE_NOOP("KAVInfo", "windPower"), nullptr, ":", "0", "1,1,21,0,0,0,1,0,m/s,0", "0", 0},
        {QT_TRANSLATE_NOOP("KAVInfo", "windDirection"), nullptr, ": ", "0", "1,0,22,0,0,0,1,0,,0", "1", 2},
    };
    const QString sep = KAVResource::instance()->sensorClassSeparator();
    QStringList out;
    for (int i = 0; i < 8; ++i) {
        const Class &c = classes[i];
        const QString caption =
            (c.captionKey ? tr(c.captionKey) : QString::fromUtf8(c.caption)) +
            QString::fromUtf8(c.suffix);
        // Seven items, matching classItemCount. Item 3 is the colour and item 4 the reading, whose
        // ten comma-separated values eightInOneClassesValid counts.
        const QStringList items{QString::number(i),
                                QString::fromLatin1(c.shown),
                                caption,
                                QStringLiteral("red"),
                                QString::fromUtf8(c.reading),
                                QString::fromLatin1(c.displayType),
                                KAVSensorPara::levelText(c.levelTable)};
        out << items.join(sep);
    }
    return out;
}

bool eightInOneClassesValid(const QStringList &entries)
{
    const QString sep = KAVResource::instance()->sensorClassSeparator();
    // Starts at 1 because entry 0 is a plain value, not a class; a list holding only entry 0
    // passes.
    for (int i = 1; i < entries.size(); ++i) {
        const QStringList items = entries.at(i).split(sep);
        if (items.size() != KAVSensorPara::classItemCount ||
            items.at(4).split(QLatin1Char(',')).size() != KAVSensorPara::readingValueCount)
            return false;
    }
    return true;
}

} // namespace

int KAVSensorPara::minimumEntries(int kind)
{
    return isKind(kind) ? kMinimum[kind] : 0;
}

int KAVSensorPara::defaultEntryCount(int kind)
{
    // Unlike minimumEntries, which gives 0, an unknown kind takes the thermo-hygrometer count,
    // matching what defaultEntries builds for it.
    return kDefault[validKind(kind)];
}

QStringList KAVSensorPara::defaultEntries(int kind)
{
    const QString red = QStringLiteral("#ff0000");
    // Each list below has exactly kDefault entries for its kind (Counter 13, Stopwatch 15, Modbus
    // 12, eight-in-one 9, Modbus slave 11, thermo-hygrometer 15), so isWellFormed accepts the
    // defaults themselves.
    switch (validKind(kind)) {
    case Counter:
        return {tr(QT_TRANSLATE_NOOP("KAVInfo", "Counter")), red, "0", "999", "1", "1", "2", "3", "0", "", "0", "0", "4"};
    case Stopwatch: {
        // Yields flag-name pairs such as "0-" plus the translated Day, then Hour, Minute and
        // Second, the last two flagged "1".
        const QString units = QStringLiteral("0-") + unitName(QT_TRANSLATE_NOOP("KAVInfo", "Day")) + QStringLiteral(",0-") +
                              unitName(QT_TRANSLATE_NOOP("KAVInfo", "Hour")) + QStringLiteral(",1-") + unitName(QT_TRANSLATE_NOOP("KAVInfo", "Minute")) +
                              QStringLiteral(",1-") + unitName(QT_TRANSLATE_NOOP("KAVInfo", "Second"));
        return {tr(QT_TRANSLATE_NOOP("KAVInfo", "Stopwatch")), red, "0", "1", "2", "3", "0", "4",
                "0", "90", "0", "1", units, "1", "0"};
    }
    case Modbus:
        return {"", red, "1", "1", "0", "0", "0", "1", "", "0", "0", ""};
    case EightInOne:
        return QStringList{QStringLiteral("1")} + eightInOneClasses();
    case ModbusSlave:
        return {"", "", "1", "0", "0", "0", "0", "0", "1", "0", ""};
    case ThermoHygrometer:
    default:
        return {"0", tr(QT_TRANSLATE_NOOP("KAVInfo", "Thermometer")), red, "0", "1", "1", tr(QT_TRANSLATE_NOOP("KAVInfo", "Humidity")), red,
                "%RH", "0", "0", "0", "1", "1", "1"};
    }
}

KAVSensorPara::Repair KAVSensorPara::repair(int kind, QStringList &entries)
{
    // A list below the minimum is replaced rather than padded; an unknown kind gets the
    // thermo-hygrometer defaults through validKind.
    if (!isKind(kind) || entries.size() < kMinimum[kind]) {
        entries = defaultEntries(kind);
        return Rebuilt;
    }
    const int before = entries.size();
    bool changed = false;
    switch (kind) {
    case Modbus:
        // A Modbus list of 10 is padded to 12 with empty texts, and then its empty entry 10
        // becomes "0".
        while (entries.size() < 12)
            entries << QString();
        // A list already at full size can still hold an empty entry 10; changed records that edit,
        // because the count alone would not show it.
        if (entries.at(10).isEmpty()) {
            entries[10] = QStringLiteral("0");
            changed = true;
        }
        break;
    case EightInOne:
        if (!eightInOneClassesValid(entries)) {
            entries = defaultEntries(kind);
            return Rebuilt;
        }
        break;
    case ModbusSlave:
        // An old list of 8 entries gains all three.
        if (entries.size() == 8)
            entries << QStringLiteral("1");
        // The checks run in sequence: a list of 9 gains the last two entries, one of 10 the last,
        // and one of 11 or more is left alone.
        if (entries.size() == 9)
            entries << QStringLiteral("0");
        if (entries.size() == 10)
            entries << QString();
        break;
    case Stopwatch:
        if (entries.size() == 14)
            entries << QStringLiteral("0");
        break;
    case Counter:
        // Counter lists of 11 or 12 entries are padded with "0" up to 13.
        while (entries.size() < 13)
            entries << QStringLiteral("0");
        break;
    default:
        break;
    }
    // Unchanged only when nothing was appended or edited.
    return changed || entries.size() != before ? Extended : Unchanged;
}

bool KAVSensorPara::isWellFormed(int kind, const QStringList &entries)
{
    // No kind stores more entries than its defaults, so a longer list is refused as well as a
    // shorter one.
    if (!isKind(kind) || entries.size() < kMinimum[kind] || entries.size() > kDefault[kind])
        return false;
    // An entry that ended in "-K)P(V" joins the separator after it and leaves its core
    // at the head of the next entry, with the count unchanged; likewise for classes.
    const KAVResource *resource = KAVResource::instance();
    // Dropping the separator's first and last characters leaves the core that stays inside an
    // entry when a neighbouring separator was split apart.
    const QString entryCore = resource->sensorParaSeparator().mid(1).chopped(1);
    const QString classCore = resource->sensorClassSeparator().mid(1).chopped(1);
    for (const QString &entry : entries) {
        if (entry.contains(entryCore))
            return false;
        if (kind == EightInOne) {
            // For eight-in-one, each entry is also split by the class separator, and a class item
            // that holds the class core means a class boundary was broken.
            for (const QString &item : entry.split(resource->sensorClassSeparator())) {
                if (item.contains(classCore))
                    return false;
            }
        }
    }
    return kind != EightInOne || eightInOneClassesValid(entries);
}

QStringList KAVSensorPara::levelTable(int table)
{
    switch (table) {
    case 1: // wind direction by degrees; north has two rows
        return {
            QStringLiteral("1,337.5,0,360,  北风"),
            QStringLiteral("1,0,0,22.5,  北风"),
            QStringLiteral("1,22.5,0,67.5,东北风"),
            QStringLiteral("1,67.5,0,112.5,  东风"),
            QStringLiteral("1,112.5,0,157.5,东南风"),
            QStringLiteral("1,157.5,0,202.5,  南风"),
            QStringLiteral("1,202.5,0,247.5,西南风"),
            QStringLiteral("1,247.5,0,292.5,  西风"),
            QStringLiteral("1,292.5,0,337.5,西北风"),
        };
    case 2: // wind direction by code 0..7
        return {
            QStringLiteral("1,0,1,0,  北风"),
            QStringLiteral("1,1,1,1,东北风"),
            QStringLiteral("1,2,1,2,  东风"),
            QStringLiteral("1,3,1,3,东南风"),
            QStringLiteral("1,4,1,4,  南风"),
            QStringLiteral("1,5,1,5,西南风"),
            QStringLiteral("1,6,1,6,  西风"),
            QStringLiteral("1,7,1,7,西北风"),
        };
    case 3: // wind force by speed in m/s, forces 0 to 17
        return {
            QStringLiteral("1,0.0,1,0.2,风级:  0级风"),
            QStringLiteral("1,0.3,1,1.5,风级:  1级风"),
            QStringLiteral("1,1.6,1,3.3,风级:  2级风"),
            QStringLiteral("1,3.4,1,5.4,风级:  3级风"),
            QStringLiteral("1,5.5,1,7.9,风级:  4级风"),
            QStringLiteral("1,8.0,1,10.7,风级:  5级风"),
            QStringLiteral("1,10.8,1,13.8,风级:  6级风"),
            QStringLiteral("1,13.9,1,17.1,风级:  7级风"),
            QStringLiteral("1,17.2,1,20.7,风级:  8级风"),
            QStringLiteral("1,20.8,1,24.4,风级:  9级风"),
            QStringLiteral("1,24.5,1,28.4,风级: 10级风"),
            QStringLiteral("1,28.5,1,32.6,风级: 11级风"),
            QStringLiteral("1,32.7,1,36.9,风级: 12级风"),
            QStringLiteral("1,37.0,1,41.4,风级: 13级风"),
            QStringLiteral("1,41.5,1,46.1,风级: 14级风"),
            QStringLiteral("1,46.2,1,50.9,风级: 15级风"),
            QStringLiteral("1,51.0,1,56.0,风级: 16级风"),
            QStringLiteral("1,56.1,1,61.2,风级: 17级风"),
        };
    default:
        // Table 0, which every eight-in-one class except wind direction uses, and any other number
        // give no rows, so levelText returns an empty text for them.
        return {};
    }
}

QString KAVSensorPara::levelText(int table)
{
    const KAVResource *r = KAVResource::instance();
    QStringList rows = levelTable(table);
    // Commas inside each row become the self-defined string separator first, and then the rows are
    // joined. A row of five values therefore keeps its five values under the stored separators.
    for (QString &row : rows)
        row.replace(QLatin1Char(','), r->sensorSelfDefinedStringSeparator());
    return rows.join(r->sensorSelfDefinedSeparator());
}
