#include "model/KAVInfo.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <type_traits>
#include <utility>

#include "model/KAVClock.h"
#include "model/KAVPublicTools.h"
#include "model/KAVResource.h"
#include "model/KAVSensorPara.h"
#include "model/KAVSheetTable.h"
#include "model/KAVVideoSource.h"

#include <quazip5/quaziodevice.h>

namespace {

using Field = KAVInfo::Field;
constexpr int kFieldCount = int(Field::Count);

// How a default value is made: as it stands, or from the item at that moment.
enum class Default { Literal, FontFamily, DefaultColour, Prompt, SensorEntries, None };

struct Row {
    Field field;     // Field::Count: a field no accessor reads
    int index;
    Default kind;
    const char *value = nullptr;
};

struct TypeTable {
    int minimum;
    int full;
    std::vector<Row> rows;
};

constexpr Field kUnread = Field::Count;

Row lit(Field f, int i, const char *v) { return {f, i, Default::Literal, v}; }
Row font(Field f, int i) { return {f, i, Default::FontFamily}; }
Row defColour(Field f, int i) { return {f, i, Default::DefaultColour}; }
// A second accessor of a field already listed, or a field beyond the full count.
Row alias(Field f, int i) { return {f, i, Default::None}; }

// The field tables of every item type: accessor, field index and default value.
const std::array<TypeTable, KAVInfo::typeCount> &typeTables()
{
    static const char *red = "#ff0000";
    static const std::array<TypeTable, KAVInfo::typeCount> tables = {{
        // 0 caption text
        {16, 22, {{Field::content, 1, Default::Prompt}, lit(Field::showStyle, 2, "19"),
                  lit(Field::showSpeed, 3, "1"), lit(Field::stop, 4, "0"),
                  lit(Field::color, 5, red), font(Field::fontFamily, 6),
                  lit(Field::fontSize, 7, "0"), lit(Field::fontBold, 8, "0"),
                  lit(Field::fontItalic, 9, "0"), lit(Field::fontUnderLine, 10, "0"),
                  lit(Field::addY, 11, "0"), lit(Field::xAlign, 12, "1"),
                  lit(Field::yAlign, 13, "1"), lit(Field::charSP, 14, "0"),
                  lit(Field::rowSP, 15, "0"), lit(Field::mirror, 16, "0"),
                  lit(Field::textReverse, 17, "0"), lit(Field::rotate, 18, "0"),
                  lit(Field::heightAdjustment, 19, "0"), lit(Field::outlineColor, 20, "random"),
                  lit(Field::textHeadCloseToTail, 21, "1")}},
        // 1 picture
        {14, 17, {lit(Field::content, 1, ""), lit(Field::showStyle, 2, "1"),
                  lit(Field::showSpeed, 3, "2"), lit(Field::stop, 4, "3"),
                  lit(Field::stretchMode, 5, "0"), lit(Field::hslH, 6, "0"),
                  lit(Field::hslL, 7, "0"), lit(Field::hslS, 8, "0"), lit(Field::gamma, 9, "0.7"),
                  lit(Field::rotate, 10, "0"), lit(Field::mirror, 11, "0"),
                  lit(Field::gifSpeed, 12, "9"), lit(Field::cutPara, 13, "0-0-0-0"),
                  lit(Field::toGray, 14, "0"), lit(Field::imageDither, 15, "0"),
                  lit(Field::repeatCount, 16, "0")}},
        // 2 dial clock
        {5, 27, {lit(Field::dialColor, 1, red), lit(Field::hourColor, 2, red),
                 lit(Field::minuteColor, 3, red), lit(Field::secondColor, 4, red),
                 lit(Field::timeDifference, 5, "0"), lit(Field::content, 6, ""),
                 font(Field::fontFamily, 7), lit(Field::fontSize, 8, "16"),
                 lit(Field::color, 9, red), lit(Field::addY, 10, "0"),
                 lit(Field::dialDateStyle, 11, "0"), font(Field::dialDateFontFamily, 12),
                 lit(Field::dialDateFontSize, 13, "16"), lit(Field::dialDateColor, 14, red),
                 lit(Field::dialDateAddY, 15, "0"), lit(Field::dialWeekStyle, 16, "0"),
                 font(Field::dialWeekFontFamily, 17), lit(Field::dialWeekFontSize, 18, "16"),
                 defColour(Field::dialWeekColor, 19), lit(Field::dialWeekAddY, 20, "0"),
                 lit(Field::dial369Style, 21, "0"), defColour(Field::dial369Color, 22),
                 lit(Field::dialOtherStyle, 23, "0"), lit(Field::dial369Size, 24, "0"),
                 defColour(Field::dialOtherColor, 25), lit(Field::dialOtherSize, 26, "0")}},
        // 3 date and time
        {14, 19, {font(Field::fontFamily, 1), lit(Field::fontSize, 2, "15"),
                  lit(Field::dateMultiLine, 3, "1"), lit(Field::showDate, 4, "0"),
                  lit(Field::showWeek, 5, "0"), lit(Field::showTime, 6, "1"),
                  lit(Field::formatDate, 7, "yy.MM.dd"), lit(Field::formatWeek, 8, "0"),
                  lit(Field::formatTime, 9, "HH:mm"), lit(Field::dateColor, 10, red),
                  lit(Field::weekColor, 11, red), lit(Field::timeColor, 12, red),
                  lit(Field::dateShowHeight, 13, "0"), lit(Field::timeDifference, 14, "0"),
                  lit(Field::dateIsMoveLeft, 15, "0"), lit(Field::dateMoveLeftSpeed, 16, "3"),
                  lit(Field::content, 17, ""), lit(Field::color, 18, red)}},
        // 4 video
        {8, 11, {lit(Field::content, 1, "0"), lit(Field::captureStart, 2, "0"),
                 lit(Field::captureLength, 3, "0"), lit(Field::rotate, 4, "0"),
                 lit(Field::mirror, 5, "0"), lit(Field::cutPara, 6, "0-0-0-0"),
                 lit(Field::gamma, 7, "0.7"), lit(Field::showSpeed, 8, "10"),
                 lit(Field::toGray, 9, "0"), lit(Field::imageDither, 10, "0")}},
        // 5 timer
        {12, 14, {lit(Field::content, 1, ""), lit(Field::color, 2, red),
                  lit(Field::timerTargetDate, 3, ""), lit(Field::timerTargetTime, 4, "00:00:00"),
                  lit(Field::timerMultiLine, 5, "1"), lit(Field::timerShowUnit, 6, "1111"),
                  lit(Field::timerUnitCaption, 7, "天-时-分-秒"), lit(Field::xAlign, 8, "1"),
                  alias(Field::timerFirstUnitHold, 8), lit(kUnread, 9, "0"),
                  font(Field::fontFamily, 10), lit(Field::fontSize, 11, "16"),
                  lit(Field::timerType, 12, "1"), lit(Field::timerAccmulation, 13, "1")}},
        // 6 rich text
        {5, 5, {lit(Field::content, 1, ""), lit(Field::showStyle, 2, "17"),
                lit(Field::showSpeed, 3, "2"), lit(Field::stop, 4, "0")}},
        // 7 animation: the caption's first fields; mirror (16) is not read
        {16, 19, {{Field::content, 1, Default::Prompt}, lit(Field::showStyle, 2, "0"),
                  lit(Field::showSpeed, 3, "19"), lit(Field::stop, 4, "0"),
                  lit(Field::color, 5, red), font(Field::fontFamily, 6),
                  lit(Field::fontSize, 7, "0"), lit(Field::fontBold, 8, "0"),
                  lit(Field::fontItalic, 9, "0"), lit(Field::fontUnderLine, 10, "0"),
                  lit(Field::addY, 11, "0"), lit(Field::xAlign, 12, "1"),
                  lit(Field::yAlign, 13, "1"), lit(Field::charSP, 14, "0"),
                  lit(Field::rowSP, 15, "0"), lit(kUnread, 16, "0"),
                  lit(Field::textReverse, 17, "0"), lit(Field::rotate, 18, "0"),
                  alias(Field::heightAdjustment, 19)}},
        // 8 lunar calendar
        {4, 4, {font(Field::fontFamily, 1), lit(Field::fontSize, 2, "16"),
                lit(Field::color, 3, red)}},
        // 9 sheet
        {7, 7, {lit(Field::yAlign, 1, "1"), lit(Field::xAlign, 2, "1"),
                lit(Field::showStyle, 3, "17"), lit(Field::showSpeed, 4, "3"),
                lit(Field::stop, 5, "0"), lit(Field::content, 6, "")}},
        // 10 old sensor code, read as 11
        {0, 0, {}},
        // 11 sensor
        {9, 9, {font(Field::fontFamily, 1), lit(Field::fontSize, 2, "16"),
                {Field::sensorPara, 3, Default::SensorEntries}, lit(Field::sensorType, 4, "0"),
                lit(Field::sensorWarning, 5, ""), lit(Field::timerMultiLine, 6, "1"),
                alias(Field::dateMultiLine, 6), lit(Field::xAlign, 7, "1"),
                lit(Field::color, 8, red)}},
    }};
    return tables;
}

// Field index by accessor and type, built once from the tables.
using IndexMatrix = std::array<std::array<qint8, KAVInfo::typeCount>, kFieldCount>;
const IndexMatrix &indexMatrix()
{
    static const IndexMatrix matrix = [] {
        IndexMatrix m;
        for (auto &row : m)
            row.fill(-1);
        const auto &tables = typeTables();
        for (int t = 0; t < KAVInfo::typeCount; ++t) {
            for (const Row &r : tables[t].rows) {
                if (r.field != kUnread)
                    m[int(r.field)][t] = qint8(r.index);
            }
        }
        return m;
    }();
    return matrix;
}

QString separator()
{
    return KAVPublicTools::fieldSeparator();
}

QString normalisedColour(const QString &colour)
{
    return QColor(colour).name();
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes)
{
    for (const char *p : prefixes) {
        if (text.startsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

// The table document of a packed sheet field: Base64 of a 4-byte big-endian size and
// the zlib stream. The declared size is checked before anything is inflated and the
// stream must give exactly that many bytes, so a field can neither reserve nor inflate
// more than the table limit; anything else gives the empty text.
QByteArray unpackedTable(const QString &field)
{
    QByteArray packed = QByteArray::fromBase64(field.toUtf8());
    if (packed.size() <= 4)
        return QByteArray();
    const quint32 declared = KAVPublicTools::readBigEndian(packed.constData(), 4);
    if (declared == 0 || declared > quint32(KAVSheetTable::maxDocumentBytes))
        return QByteArray();
    packed.remove(0, 4);
    QBuffer source(&packed);
    QuaZIODevice zlib(&source);
    if (!source.open(QIODevice::ReadOnly) || !zlib.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray out;
    constexpr qint64 chunk = 64 * 1024;
    while (true) {
        // One byte past the declared size shows a stream that is longer than it says.
        const qint64 room = qint64(declared) + 1 - out.size();
        const int before = out.size();
        out.resize(before + int(std::min(chunk, room)));
        const qint64 n = zlib.read(out.data() + before, out.size() - before);
        if (n < 0)
            return QByteArray();
        out.resize(before + int(n));
        if (n == 0 || out.size() > qint64(declared))
            break;
    }
    if (out.size() != qint64(declared) || !zlib.atEnd())
        return QByteArray();
    return out;
}

// Characters a new item of a type shows or offers from the start besides its fields: the
// digits of clocks, the week names and date units of a dial's lines, the lunar names and
// the temperature units.
QString tableCharacters(int type)
{
    static const QString digits = QStringLiteral("0123456789");
    static const QString week = QStringLiteral("星期一二三四五六日");
    static const QString units = QStringLiteral("年月日时分秒:.-/");
    switch (type) {
    case KAVInfo::Dial:
        return digits + units + week;
    case KAVInfo::Date:
        // A new date area shows the time alone; its units and week names are chosen later.
        return digits + QStringLiteral(":.-/");
    case KAVInfo::Timer:
        return digits;
    case KAVInfo::Lunar:
        return QStringLiteral("正二三四五六七八九十冬腊月初廿一");
    case KAVInfo::Sensor:
        return digits + QStringLiteral(".-℃℉");
    default:
        return QString();
    }
}

// How many of the characters the family's font lacks.
int missingIn(const QString &family, const QVector<uint> &characters)
{
    QFont font(family);
    font.setPixelSize(16);
    QRawFont raw = QRawFont::fromFont(font);
    // The built-in family is read from its own file until the program has registered it.
    if (family == QLatin1String("tlei") && !QFontDatabase().hasFamily(family)) {
        QFile file(QStringLiteral(":/fonts/bs.ttf"));
        raw = QRawFont(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), 16);
    }
    if (!raw.isValid())
        return int(characters.size());
    int missing = 0;
    for (const uint c : characters)
        missing += raw.supportsCharacter(c) ? 0 : 1;
    return missing;
}

// The family a new item's text fields start with: the language's own when it has every
// character of the item's first texts, otherwise the built-in "tlei", otherwise the first
// installed family that has them all; when none has them all, the one that lacks fewest.
// Fallback fonts would draw the rest, but with other metrics than the text was measured
// with, and as boxes where no font has them.
QString coveringFamily(const QString &preferred, const QString &text)
{
    QVector<uint> characters;
    for (const uint c : text.toUcs4()) {
        if (c > 0x20 && !characters.contains(c))
            characters << c;
    }
    if (characters.isEmpty())
        return preferred;
    static QMutex lock;
    static QHash<QString, QString> known;
    const QString key = preferred + QChar(0) + text;
    QMutexLocker hold(&lock);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    QString family = preferred;
    int fewest = missingIn(preferred, characters);
    if (fewest > 0) {
        QStringList candidates{QStringLiteral("tlei")};
        candidates << QFontDatabase().families();
        for (const QString &candidate : qAsConst(candidates)) {
            if (candidate == preferred)
                continue;
            const int missing = missingIn(candidate, characters);
            if (missing < fewest) {
                family = candidate;
                fewest = missing;
                if (missing == 0)
                    break;
            }
        }
    }
    known.insert(key, family);
    return family;
}

} // namespace

// ---- construction ---------------------------------------------------------------

KAVInfo::KAVInfo(int type, int languageIndex, QObject *parent)
    : KAVInfo(Blank{}, languageIndex, parent)
{
    // 10 is only an old code of the sensor; an item is never left without fields.
    setDefaultPara(type == OldSensor ? Sensor : type);
}

KAVInfo::KAVInfo(Blank, int languageIndex, QObject *parent)
    : QObject(parent), m_languageIndex(languageIndex), m_resource(KAVResource::instance())
{
    m_defaultFontFamily = languageIndex >= 12 ? QStringLiteral("tlei") : generalFontFamily();
}

QString KAVInfo::generalFontFamily()
{
    // Without a GUI application there is no platform font yet: nothing is kept then.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    static const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
}

KAVInfo::~KAVInfo() = default;

KAVInfo *KAVInfo::clone(QObject *parent, bool packSheet) const
{
    auto *copy = new KAVInfo(Blank{}, m_languageIndex, parent);
    // Fields hold no separator, so they are what their text reads back as; only a sheet's
    // table has a stored form to go through.
    if (type() == Sheet)
        copy->setParaString(paraString(packSheet), packSheet);
    else
        copy->setParaFields(m_fields, false);
    return copy;
}

// ---- tables ---------------------------------------------------------------------

int KAVInfo::minimumFieldCount(int type)
{
    return type >= 0 && type < typeCount ? typeTables()[type].minimum : 0;
}

int KAVInfo::fullFieldCount(int type)
{
    return type >= 0 && type < typeCount ? typeTables()[type].full : 0;
}

int KAVInfo::fieldIndex(int type, Field field)
{
    if (type < 0 || type >= typeCount || field == Field::Count)
        return -1;
    return indexMatrix()[int(field)][type];
}

// A new item takes its default fields as they were made for the first item of its type,
// language family and texts in the current language: building them (the literals, the
// translated texts, the family that covers them) costs far more than sharing them, and
// areas hold thousands of items.
QStringList KAVInfo::defaultFields(int type) const
{
    struct Made {
        int type;
        QString family;
        QString colour;
        QString translated;
        QStringList fields;
    };
    static QMutex lock;
    static std::vector<Made> made;
    // What the defaults of the type take from the current language.
    QString translated;
    if (type == Caption || type == Animation)
        translated = tr("PleaseInputMsg");
    else if (type == Sensor)
        translated = KAVSensorPara::defaultEntries(KAVSensorPara::ThermoHygrometer).join(QChar(0));
    QMutexLocker hold(&lock);
    for (const Made &m : made) {
        if (m.type == type && m.family == m_defaultFontFamily && m.colour == m_defaultColor &&
            m.translated == translated)
            return m.fields;
    }
    // The fields as the default text reads back: joined and split once, here.
    const QString sep = separator();
    QStringList fields = buildDefaultFields(type).join(sep).split(sep, Qt::KeepEmptyParts);
    made.push_back({type, m_defaultFontFamily, m_defaultColor, translated, fields});
    return fields;
}

QStringList KAVInfo::buildDefaultFields(int type) const
{
    const TypeTable &table = typeTables()[type];
    QStringList out;
    out.reserve(table.full);
    out << QString::number(type);
    int fontField = -1;
    for (int i = 1; i < table.full; ++i)
        out << QString();
    for (const Row &r : table.rows) {
        if (r.index >= table.full)
            continue;
        switch (r.kind) {
        case Default::Literal:
            out[r.index] = QString::fromUtf8(r.value);
            break;
        case Default::FontFamily:
            out[r.index] = m_defaultFontFamily;
            fontField = r.index;
            break;
        case Default::DefaultColour:
            out[r.index] = m_defaultColor;
            break;
        case Default::Prompt:
            out[r.index] = withoutSeparators(tr("PleaseInputMsg"));
            break;
        case Default::SensorEntries:
            out[r.index] = KAVSensorPara::defaultEntries(KAVSensorPara::ThermoHygrometer)
                               .join(m_resource->sensorParaSeparator());
            break;
        case Default::None:
            break;
        }
    }
    if (fontField >= 0) {
        QString text = tableCharacters(type);
        for (const Row &r : table.rows) {
            if (r.index >= table.full)
                continue;
            if (r.field == Field::content || r.field == Field::timerUnitCaption)
                text += out.at(r.index);
            else if (r.kind == Default::SensorEntries)
                text += out.at(r.index).split(m_resource->sensorParaSeparator()).join(QString());
        }
        const QString family = coveringFamily(m_defaultFontFamily, text);
        for (const Row &r : table.rows) {
            if (r.kind == Default::FontFamily && r.index < table.full)
                out[r.index] = family;
        }
    }
    return out;
}

const QStringList &KAVInfo::fieldSeparatorTags()
{
    static const QStringList tags{QStringLiteral("H"), QStringLiteral("SP"),
                                  QStringLiteral("HPHMSG")};
    return tags;
}

const QStringList &KAVInfo::allSeparatorTags()
{
    static const QStringList tags = fieldSeparatorTags() +
                                    QStringList{QStringLiteral("P"), QStringLiteral("C"),
                                                QStringLiteral("S"), QStringLiteral("d")};
    return tags;
}

QString KAVInfo::withoutSeparators(const QString &text, const QStringList &tags)
{
    QStringList cores;
    for (const QString &t : tags)
        cores << QStringLiteral("K)") + t + QStringLiteral("(V");
    // The output is a stack: a core is dropped as soon as its last character arrives,
    // so the output never holds one, and a core that a removal closes up is dropped
    // when its own last character comes. Each character is handled once.
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        out.append(c);
        if (c != QLatin1Char('V') || out.size() < 5 || out.at(out.size() - 2) != QLatin1Char('('))
            continue;
        for (const QString &core : cores) {
            if (out.endsWith(core)) {
                out.chop(core.size());
                break;
            }
        }
    }
    return out;
}

// ---- generic field access -------------------------------------------------------

int KAVInfo::type() const
{
    return m_fields.value(0).toInt(nullptr, 10);
}

int KAVInfo::index(Field field) const
{
    return fieldIndex(type(), field);
}

bool KAVInfo::setRawField(int i, const QString &value)
{
    if (i < 0 || i >= m_fields.size())
        return false;
    m_fields[i] = value;
    return true;
}

int KAVInfo::numberField(Field field) const
{
    return rawField(index(field)).toInt(nullptr, 10);
}

void KAVInfo::setNumberField(Field field, int value)
{
    setRawField(index(field), QString::number(value, 10));
}

bool KAVInfo::flagField(Field field) const
{
    return rawField(index(field)) == QLatin1String("1");
}

void KAVInfo::setFlagField(Field field, bool value)
{
    setRawField(index(field), value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString KAVInfo::textField(Field field, const QString &fallback) const
{
    const int i = index(field);
    return i >= 0 && i < m_fields.size() ? m_fields.at(i) : fallback;
}

void KAVInfo::setTextField(Field field, const QString &value)
{
    setRawField(index(field), withoutSeparators(value));
}

// ---- text form ------------------------------------------------------------------

QString KAVInfo::paraString(bool packSheet) const
{
    if (type() == Sheet && m_tableModel && m_fields.size() >= 7) {
        QStringList fields = m_fields;
        fields[6] = packSheet ? QString::fromLatin1(qCompress(sheetBytes(), 9).toBase64())
                              : sheetDocument();
        return fields.join(separator());
    }
    return m_fields.join(separator());
}

// A text that is no table document leaves the sheet with an empty table, never with the
// table it had before.
void KAVInfo::loadSheet(const QString &document)
{
    if (!m_tableModel)
        return;
    const quint64 before = m_tableModel->changeCount();
    m_tableModel->setDocumentData(document);
    if (m_tableModel->changeCount() == before)
        m_tableModel->setDocumentData(QStringLiteral("{\"gridColor\":\"#ff0000\"}"));
}

// The sheet's table as its model holds it now, written again only after the model changed.
// A table without rows and columns is the empty text, which reads back as that table.
QByteArray KAVInfo::sheetBytes() const
{
    if (m_tableSeen != m_tableModel->changeCount() || !m_tableWritten) {
        m_tableBytes = m_tableModel->hasCells() ? m_tableModel->documentData() : QByteArray();
        m_tableSeen = m_tableModel->changeCount();
        m_tableWritten = true;
    }
    return m_tableBytes;
}

// The table text of the unpacked form. A separator inside a cell text is written with its
// first character escaped, which JSON reads back as the same text, so the document never
// splits the item's fields.
QString KAVInfo::sheetDocument() const
{
    QString text = QString::fromUtf8(sheetBytes());
    const QString sep = separator();
    if (text.contains(sep))
        text.replace(sep, QStringLiteral("\\u%1").arg(sep.at(0).unicode(), 4, 16, QLatin1Char('0')) + sep.mid(1));
    return text;
}

void KAVInfo::setDefaultPara(int type)
{
    if (type == OldSensor)
        return;
    const int t = type >= Picture && type <= Sensor ? type : Caption;
    setParaFields(defaultFields(t), false);
    if (t == Video && !m_videoReader)
        m_videoReader.reset(KAVVideoSource::make());
    if (t == Sensor)
        initSensorPara(KAVSensorPara::ThermoHygrometer);
}

void KAVInfo::setParaString(const QString &text, bool unpackSheet)
{
    setParaFields(splitFields(text), unpackSheet);
}

// The text split on the field separator as QString::split keeps empty parts. A field that
// holds what the same field of its type's defaults holds shares that text instead of a copy
// of its own: most fields of a stored item hold their default, and an area may hold many
// thousands of items.
QStringList KAVInfo::splitFields(const QString &text) const
{
    const QString sep = separator();
    QStringList fields;
    QStringList defaults;
    int start = 0;
    while (true) {
        const int end = text.indexOf(sep, start);
        const QStringRef part = text.midRef(start, (end < 0 ? text.size() : end) - start);
        if (fields.isEmpty()) {
            // A text of the program's own holds the full number of fields of its type.
            const int t = part.toInt(nullptr, 10);
            fields.reserve(qMax(1, fullFieldCount(t)));
            if (t >= 0 && t < typeCount && t != OldSensor)
                defaults = defaultFields(t);
        }
        const int i = fields.size();
        if (i < defaults.size() && part == defaults.at(i))
            fields << defaults.at(i);
        else
            fields << part.toString();
        if (end < 0)
            break;
        start = end + sep.size();
    }
    return fields;
}

void KAVInfo::setParaFields(QStringList fields, bool unpackSheet)
{
    m_fields = std::move(fields);
    int t = m_fields.at(0).toInt(nullptr, 10);
    const int count = m_fields.size();

    if (t == OldSensor) {
        t = Sensor;
        m_fields[0] = QString::number(Sensor);
    } else if (t < 0 || t >= typeCount) {
        setDefaultPara(Caption);
        t = Caption;
    }

    if (t == Sensor && m_fields.size() >= fullFieldCount(Sensor)) {
        QStringList entries = sensorClassList();
        updateSensorPara(entries);
    }

    if (count < minimumFieldCount(t))
        setDefaultPara(t);

    if (count < fullFieldCount(t)) {
        while (m_fields.size() < fullFieldCount(t))
            m_fields << QStringLiteral("0");
        switch (t) {
        case Caption:
            m_fields[20] = QStringLiteral("#000000");
            break;
        case Dial: {
            m_fields[6].clear();
            // The fonts a new dial starts with.
            const QString family = defaultFields(Dial).value(7);
            for (int i : {7, 12, 17})
                m_fields[i] = family;
            for (int i : {8, 13, 18})
                m_fields[i] = QStringLiteral("16");
            for (int i : {9, 14, 19, 22, 25})
                m_fields[i] = m_defaultColor;
            break;
        }
        case Date:
            m_fields[16] = QStringLiteral("3");
            m_fields[18] = QStringLiteral("#ff0000");
            break;
        case Timer: {
            const QDateTime target = QDateTime::fromString(
                m_fields.at(3) + QLatin1Char(' ') + m_fields.at(4),
                QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            // A target that does not read as a moment keeps the default, count-down.
            const bool past = target.isValid() && target < KAVClock::now();
            m_fields[12] = past ? QStringLiteral("0") : QStringLiteral("1");
            if (m_fields.at(13) == QLatin1String("0"))
                m_fields[13] = QStringLiteral("1");
            break;
        }
        case Sensor:
            m_fields[5].clear();
            m_fields[6] = QStringLiteral("0");
            m_fields[7] = QStringLiteral("1");
            break;
        default:
            break;
        }
    }

    if ((t == Caption || t == Animation) &&
        (m_fields.at(5) == QLatin1String("random1") || m_fields.at(5) == QLatin1String("random2")))
        m_fields[5] = QStringLiteral("random");

    switch (t) {
    case Video:
        if (!m_videoReader)
            m_videoReader.reset(KAVVideoSource::make());
        m_videoFileUnread = true;
        break;
    case Sheet:
        if (!m_tableModel)
            m_tableModel = KAVSheetTable::make(this);
        // The table text goes through setContent, which keeps separators out of it.
        if (unpackSheet)
            m_fields[6] = withoutSeparators(QString::fromUtf8(unpackedTable(m_fields.at(6))));
        loadSheet(m_fields.at(6));
        break;
    case Picture:
        m_picturePath.clear();
        if (m_fields.at(1).split(QLatin1Char('-')).size() == 3)
            m_picturePath = resolvePicturePath(m_fields.at(1));
        else
            setContent(QString());
        break;
    default:
        break;
    }

    auto normalise = [this](int i, bool allowSpecial) {
        const QString &c = m_fields.at(i);
        if (allowSpecial ? !startsWithAny(c, {"#", "random", "JBZ"}) : !c.startsWith(QLatin1Char('#')))
            m_fields[i] = normalisedColour(c);
    };
    switch (t) {
    case Caption:
    case Animation:
        normalise(5, true);
        break;
    case Timer:
        normalise(2, true);
        break;
    case Lunar:
        normalise(3, true);
        break;
    case Dial:
        for (int i : {1, 2, 3, 4})
            normalise(i, false);
        break;
    case Date:
        for (int i : {10, 11, 12})
            normalise(i, false);
        break;
    default:
        break;
    }

    // A turn read from a document gets the same reading as one set by the operator.
    const int turn = index(Field::rotate);
    if (turn >= 0) {
        const int value = m_fields.at(turn).toInt(nullptr, 10);
        if (value != quarterTurns(value))
            m_fields[turn] = QString::number(quarterTurns(value));
    }
}

// ---- accessors with rules of their own -------------------------------------------

QString KAVInfo::content() const
{
    switch (type()) {
    case RichText:
        return QString::fromUtf8(
            QByteArray::fromBase64(rawField(1).toUtf8(), QByteArray::Base64UrlEncoding));
    case Lunar:
        return rawField(1);
    case Sensor: // sensors have no content field
        return QString();
    case Sheet:
        if (m_tableModel)
            return sheetDocument();
        return textField(Field::content, QString());
    default:
        return textField(Field::content, QString());
    }
}

void KAVInfo::setContent(const QString &text)
{
    const int t = type();
    if (t == Sensor || t == Lunar)
        return;
    if (!setRawField(index(Field::content), withoutSeparators(text)))
        return;
    switch (t) {
    case Picture:
        setRawField(13, QString());
        m_picturePath = resolvePicturePath(rawField(1));
        break;
    case Video: {
        setRawField(6, QString());
        // A new video is used whole, from its first frame to its last (counted in the
        // file's own frames, so that the panel's length is the clip's), or as much of it
        // as play data holds; the operator narrows it from there. Nothing read, nothing used.
        m_videoFileUnread = true;
        setRawField(2, QStringLiteral("0"));
        setRawField(3, QString::number(std::min(videoDuration(), kMaxPlayFrames)));
        break;
    }
    case Sheet:
        if (m_tableModel)
            loadSheet(rawField(6));
        break;
    default:
        break;
    }
}

QString KAVInfo::color() const
{
    if (type() == Sensor && sensorType() == KAVSensorPara::ThermoHygrometer)
        return m_defaultColor;
    return textField(Field::color, m_defaultColor);
}

void KAVInfo::setColor(const QString &value)
{
    setTextField(Field::color, value);
}

int KAVInfo::showStyle() const
{
    switch (type()) {
    case Date:
        return dateIsMoveLeft() ? 1 : 2;
    case Sensor: {
        const QStringList entries = repairedSensorEntries();
        const int kind = sensorType();
        if (kind == KAVSensorPara::Counter)
            return entries.value(11).toInt() > 0 ? 1 : 2;
        if (kind == KAVSensorPara::Stopwatch)
            return entries.value(6).toInt() > 0 ? 1 : 2;
        return 2;
    }
    default:
        return numberField(Field::showStyle);
    }
}

void KAVInfo::setShowStyle(int value)
{
    setNumberField(Field::showStyle, value);
}

QStringList KAVInfo::repairedSensorEntries() const
{
    QStringList entries = sensorClassList();
    KAVSensorPara::repair(sensorType(), entries);
    return entries;
}

int KAVInfo::showSpeed() const
{
    switch (type()) {
    case Picture:
        return isGif() ? gifSpeed() : numberField(Field::showSpeed);
    case Date:
        return dateIsMoveLeft() ? dateMoveLeftSpeed() : 0;
    case Sensor: {
        const QStringList entries = repairedSensorEntries();
        const int kind = sensorType();
        if (kind == KAVSensorPara::Counter)
            return entries.value(12).toInt();
        if (kind == KAVSensorPara::Stopwatch)
            return entries.value(7).toInt();
        return 0;
    }
    default:
        return numberField(Field::showSpeed);
    }
}

void KAVInfo::setShowSpeed(int value)
{
    setNumberField(Field::showSpeed, value);
}

int KAVInfo::heightAdjustment() const
{
    if (m_fields.size() < 20 || rotate() != 0)
        return 0;
    return numberField(Field::heightAdjustment);
}

void KAVInfo::setHeightAdjustment(int value)
{
    setNumberField(Field::heightAdjustment, value);
}

int KAVInfo::rotate() const
{
    return numberField(Field::rotate);
}

int KAVInfo::quarterTurns(int value)
{
    return value >= 0 && value <= 3 ? value : 0;
}

void KAVInfo::setRotate(int value)
{
    setNumberField(Field::rotate, quarterTurns(value));
}

double KAVInfo::gamma() const
{
    return rawField(index(Field::gamma)).toDouble();
}

void KAVInfo::setGamma(double value)
{
    setRawField(index(Field::gamma), QString::number(value, 'g', 6));
}

bool KAVInfo::isGif() const
{
    return type() == Picture && m_picturePath.endsWith(QLatin1String("GIF"), Qt::CaseInsensitive);
}

int KAVInfo::gifSpeed() const
{
    return isGif() ? numberField(Field::gifSpeed) : 2;
}

void KAVInfo::setGifSpeed(int value)
{
    if (isGif())
        setNumberField(Field::gifSpeed, value);
}

bool KAVInfo::dateMultiLine() const
{
    return type() == Date && flagField(Field::dateMultiLine);
}

void KAVInfo::setDateMultiLine(bool value)
{
    setFlagField(Field::dateMultiLine, value);
}

QString KAVInfo::timerUnitCaption() const
{
    return textField(Field::timerUnitCaption, QStringLiteral("D-H-M-S"));
}

bool KAVInfo::setTimerUnitCaption(const QString &value)
{
    // The renderers split this field on "-": a name holding "-" would shift the units, and
    // the panel keeps "," out of the names as well.
    const QString clean = withoutSeparators(value);
    if (clean.split(QLatin1Char('-')).size() != 4 || clean.contains(QLatin1Char(',')))
        return false;
    return setRawField(index(Field::timerUnitCaption), clean);
}

QString KAVInfo::resolvePicturePath(const QString &content) const
{
    const QStringList parts = content.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return QString();
    // Mode 1: a path for the program's own file access.
    return m_resource->resourcePaths(parts.at(0), 1, parts.at(1));
}

// ---- video ------------------------------------------------------------------------

KAVVideoSource *KAVInfo::videoReader() const
{
    if (m_videoFileUnread) {
        m_videoFileUnread = false;
        openVideoFile();
    }
    return m_videoReader.get();
}

void KAVInfo::openVideoFile() const
{
    if (!m_videoReader)
        return;
    // Paths come from documents too (projects, read-back, cloud): only an existing local
    // file reaches the decoder, by its absolute path, never a URL or protocol text.
    const QString path = rawField(1);
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isAbsolute() && info.isFile())
        m_videoReader->openVideo(info.absoluteFilePath());
    else
        m_videoReader->openVideo(QString());
}

int KAVInfo::videoFPS() const
{
    return type() == Video && videoReader() ? videoReader()->frameRate() : 0;
}

int KAVInfo::videoDuration() const
{
    return type() == Video && videoReader() ? videoReader()->frameCount() : 0;
}

QSize KAVInfo::videoSize() const
{
    return type() == Video && videoReader() ? videoReader()->frameSize() : QSize(0, 0);
}

int KAVInfo::videoSkipping() const
{
    return type() == Video && videoReader() ? videoReader()->frameStep() : 1;
}

bool KAVInfo::captureStartImage(QImage *out) const
{
    if (type() != Video || !videoReader())
        return false;
    return videoReader()->imageAt(out, captureStart());
}

bool KAVInfo::saveCaptureImage()
{
    QImage frame;
    if (!m_captureImagePath.isEmpty() && captureStartImage(&frame) && !frame.isNull() &&
        frame.save(m_captureImagePath))
        return true;
    m_captureImagePath.clear();
    return false;
}

void KAVInfo::decodeVideoImages(QSize size, QList<QImage> *frames, int ditherColourType,
                                int greyLevels) const
{
    if (type() != Video || !videoReader() || !frames)
        return;
    QString error;
    videoReader()->decodeImages(captureStart(), captureLength(), *frames, error, cutPara(),
                                mirror() ? 1 : 0, rotate(), stretchMode(), gamma(), size.width(),
                                size.height(), imageDither() ? ditherColourType : -1, greyLevels);
}

// ---- sensor -------------------------------------------------------------------------

int KAVInfo::sensorType() const
{
    const int i = index(Field::sensorType);
    return i >= 0 ? rawField(i).toInt(nullptr, 10) : -1;
}

void KAVInfo::setSensorType(int kind)
{
    if (type() != Sensor)
        return;
    const int k = KAVSensorPara::validKind(kind);
    initSensorPara(k);
    setRawField(4, QString::number(k));
    if (k == KAVSensorPara::EightInOne)
        setRawField(7, QStringLiteral("2"));
}

QString KAVInfo::sensorPara() const
{
    return textField(Field::sensorPara, QString());
}

bool KAVInfo::setSensorPara(const QString &text)
{
    if (type() != Sensor)
        return false;
    // The nested separators are the structure of this field; the outer ones never are.
    const QString clean = withoutSeparators(text, fieldSeparatorTags());
    if (!KAVSensorPara::isWellFormed(sensorType(),
                                     clean.split(m_resource->sensorParaSeparator())))
        return false;
    return setRawField(3, clean);
}

QStringList KAVInfo::sensorClassList() const
{
    if (type() != Sensor)
        return {};
    return rawField(3).split(m_resource->sensorParaSeparator());
}

void KAVInfo::storeSensorEntries(const QStringList &entries)
{
    if (type() == Sensor)
        setRawField(3, entries.join(m_resource->sensorParaSeparator()));
}

void KAVInfo::updateSensorPara(QStringList &entries)
{
    if (type() != Sensor)
        return;
    const int kind = sensorType();
    switch (KAVSensorPara::repair(kind, entries)) {
    case KAVSensorPara::Rebuilt:
        initSensorPara(KAVSensorPara::validKind(kind));
        entries = sensorClassList();
        break;
    case KAVSensorPara::Extended:
        storeSensorEntries(entries);
        break;
    case KAVSensorPara::Unchanged:
        break;
    }
}

void KAVInfo::initSensorPara(int kind)
{
    if (type() != Sensor || m_fields.size() < fullFieldCount(Sensor))
        return;
    const int k = KAVSensorPara::validKind(kind);
    if (k == KAVSensorPara::Modbus)
        m_fields[6] = QStringLiteral("0");
    m_fields[3] = KAVSensorPara::defaultEntries(k).join(m_resource->sensorParaSeparator());
    m_fields[0] = QString::number(Sensor);
    m_fields[4] = QString::number(k);
}

bool KAVInfo::selfDefinedPosition(const QStringList &entries, int classIndex, bool typeValue,
                                  int *entry, int *item) const
{
    *item = -1;
    switch (sensorType()) {
    case KAVSensorPara::Modbus:
        *entry = typeValue ? 10 : 11;
        break;
    case KAVSensorPara::ModbusSlave:
        *entry = typeValue ? 9 : 10;
        break;
    case KAVSensorPara::EightInOne:
        if (classIndex < 0)
            return false;
        *entry = classIndex + 1;
        *item = typeValue ? 5 : 6;
        break;
    default:
        return false;
    }
    return *entry < entries.size();
}

int KAVInfo::selfDefinedType(int classIndex) const
{
    QStringList entries = repairedSensorEntries();
    int entry = 0, item = 0;
    if (type() != Sensor || !selfDefinedPosition(entries, classIndex, true, &entry, &item))
        return 0;
    const QString value = item < 0 ? entries.at(entry)
                                   : entries.at(entry).split(m_resource->sensorClassSeparator()).value(item);
    return value.toInt(nullptr, 10);
}

QString KAVInfo::selfDefinedPara(int classIndex) const
{
    QStringList entries = repairedSensorEntries();
    int entry = 0, item = 0;
    if (type() != Sensor || !selfDefinedPosition(entries, classIndex, false, &entry, &item))
        return QString();
    return item < 0 ? entries.at(entry)
                    : entries.at(entry).split(m_resource->sensorClassSeparator()).value(item);
}

void KAVInfo::setSelfDefinedType(int type, int classIndex)
{
    if (this->type() != Sensor)
        return;
    QStringList entries = sensorClassList();
    updateSensorPara(entries);
    int entry = 0, item = 0;
    if (!selfDefinedPosition(entries, classIndex, true, &entry, &item))
        return;
    const QString value = QString::number(type, 10);
    if (item < 0) {
        entries[entry] = value;
    } else {
        QStringList items = entries.at(entry).split(m_resource->sensorClassSeparator());
        if (item >= items.size())
            return;
        items[item] = value;
        entries[entry] = items.join(m_resource->sensorClassSeparator());
    }
    storeSensorEntries(entries);
}

void KAVInfo::setSelfDefinedPara(const QString &text, int classIndex)
{
    if (type() != Sensor)
        return;
    QStringList entries = sensorClassList();
    updateSensorPara(entries);
    int entry = 0, item = 0;
    if (!selfDefinedPosition(entries, classIndex, false, &entry, &item))
        return;
    // Rows and values keep their own separators; the enclosing levels may not appear.
    const QString value = withoutSeparators(
        text, fieldSeparatorTags() + QStringList{QStringLiteral("P"), QStringLiteral("C")});
    if (item < 0) {
        entries[entry] = value;
    } else {
        QStringList items = entries.at(entry).split(m_resource->sensorClassSeparator());
        if (item >= items.size())
            return;
        items[item] = value;
        entries[entry] = items.join(m_resource->sensorClassSeparator());
    }
    storeSensorEntries(entries);
}

void KAVInfo::levelTable(QStringList &rows, int table)
{
    rows << KAVSensorPara::levelTable(table);
}

void KAVInfo::setSelfDefinedLevels(int table, int classIndex)
{
    setSelfDefinedPara(KAVSensorPara::levelText(table), classIndex);
}
