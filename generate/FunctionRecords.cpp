/*
 * Builds the controller's function records for a screen as CountRec blocks. It writes one block
 * for the external-input pins and one for the power-on choice, then one for each sensor area of
 * each selected program, up to 255 programs. Each record is text made of RecordTemplate fragments
 * followed by decimal numbers. Running counters carry across areas: m_position hands out display
 * positions through digit, sign and the piece loops, m_counter and m_stopwatch number the counter
 * and stopwatch variables, and m_request numbers Modbus requests. build must be the entry point,
 * since it sets m_screen, m_weights and m_requestsLeft before any area method reads them.
 */
#include "generate/FunctionRecords.h"

#include <QMap>

#include <climits>

#include "model/KAVDecimal.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVSensorPara.h"
#include "render/LEDImageDrawer.h"

using Fragment = RecordTemplate::Fragment;
using RecordTemplate::fragment;
using CountRec = GenerateData::CountRec;
using RecordGroup = GenerateData::RecordGroup;
using PairRec = GenerateData::PairRec;
using IndexTextRec = GenerateData::IndexTextRec;
using TypedTextRec = GenerateData::TypedTextRec;

namespace {

// The area type whose rects get sensor records; only the first info of such a rect is read.
constexpr int kSensorArea = 11;
// Programs past this many are not written, so their areas get no records either.
constexpr int kMaxPrograms = 255;
// Widest value a 4-byte divisor can name and most digits a value may show.
constexpr int kMaxExponent = 9;
constexpr int kMaxDigits = 10;
// Position counts and record counts are single bytes.
constexpr int kMaxPositions = 255;
const QString kMax = QStringLiteral("2147483647");

// Reads base 10 after trimming, and text that does not read gives 0: " 12 " is 12 and "abc" is 0.
int number(const QString &text)
{
    return text.trimmed().toInt(nullptr, 10);
}

// An index past the end of the list reads as an empty string, and so as 0.
int numberAt(const QStringList &p, int index)
{
    return number(p.value(index));
}

QString text(qint64 value)
{
    return QString::number(value);
}

// Keeps sums inside int range: 2147483647 + 320 stays 2147483647.
qint64 clamp32(qint64 value)
{
    return qBound<qint64>(INT_MIN, value, INT_MAX);
}

// A decimal text times 10^decimals, truncated toward zero; 0 when it does not read.
qint64 scaled(const QString &value, int decimals)
{
    return clamp32(KAVDecimal::scaled(value, decimals).value_or(0));
}

// The exponent is held to 0..9: power10(3) is 1000, power10(-1) is 1 and power10(12) is 10^9.
qint64 power10(int exponent)
{
    qint64 v = 1;
    for (int i = 0; i < qBound(0, exponent, kMaxExponent); ++i)
        v *= 10;
    return v;
}

QString field2(qint64 v) { return fragment(Fragment::Field2) + text(v); }
QString field4(qint64 v) { return fragment(Fragment::Field4) + text(v); }

// Builds a PairRec from a number and its short and long entries.
PairRec record(int number, const QVector<IndexTextRec> &shorts, const QVector<TypedTextRec> &longs)
{
    PairRec r;
    r.number = number;
    r.shortEntries = shorts;
    r.longEntries = longs;
    return r;
}

// A short entry with code 1 and empty text, used as the only short entry of setup, power-on and
// display records.
const IndexTextRec kAlways{1, QString()};

// The eight-in-one classes' fields, shown classes only, in class order.
QVector<QStringList> shownClasses(const QStringList &p)
{
    // Entry 0 is not a class and is skipped. A class is kept only when its field 1 is exactly "1".
    const QString sep = KAVResource::instance()->sensorClassSeparator();
    QVector<QStringList> out;
    for (int i = 1; i < p.size(); ++i) {
        const QStringList fields = p.at(i).split(sep);
        if (fields.value(1) == QLatin1String("1"))
            out.append(fields);
    }
    return out;
}

// The parameter list a sensor area's records read: repaired for the kinds this version
// knows; other kinds keep their own list (repair would put thermometer defaults in it).
QStringList parameters(KAVInfo *info)
{
    QStringList p = info->sensorClassList();
    if (KAVSensorPara::isKind(info->sensorType()))
        info->updateSensorPara(p);
    return p;
}

} // namespace

FunctionRecords::FunctionRecords(LEDImageDrawer *drawer) : m_drawer(drawer) {}

// Appends one digit entry made of the divisor text and the next position number. It consumes that
// number, so each call moves every later area's positions on by one.
QString FunctionRecords::digit(qint64 divisor)
{
    return fragment(Fragment::Byte0Field4) + text(divisor) + fragment(Fragment::TenZeroField2)
         + text(m_position++);
}

// Takes one position, like digit, for the minus sign.
QString FunctionRecords::sign()
{
    return fragment(Fragment::Byte1OneTen) + text(m_position++);
}

// Writes the pin group (kind 32) and the power-on group (kind 129), each as its own block with
// program and slot -1, so sensorBlock never returns them for a program.
void FunctionRecords::screenRecords(const QMap<QString, QString> &extendedInputs,
                                    const QString &powerOn, const QStringList &weights,
                                    QVector<CountRec> &blocks)
{
    RecordGroup pins;
    pins.kind = 32;
    for (auto it = extendedInputs.cbegin(); it != extendedInputs.cend(); ++it) {
        const QString key = it.key();
        const QString value = it.value();
        // A value beginning with '0' sets no action for its key.
        if (value.startsWith(QLatin1Char('0')))
            continue;
        QString mask;
        // A '+' key is a pattern: each '1' found at offset i after the '+' ORs in weights[i]. With
        // weights 1, 2 and 4, key "+101" gives mask 5. A '1' beyond the weights drops the whole
        // key.
        if (key.startsWith(QLatin1Char('+'))) {
            qint64 bits = 0;
            bool inside = true;
            for (int i = 0; i + 1 < key.size(); ++i) {
                if (key.at(i + 1) != QLatin1Char('1'))
                    continue;
                if (i >= weights.size()) {
                    inside = false;
                    break;
                }
                bits |= weights.at(i).toLongLong();
            }
            if (!inside)
                continue;
            mask = text(bits);
        } else {
            // Any other key names one pin, used as an index into weights; pins out of range are
            // skipped.
            bool ok = false;
            const int pin = key.trimmed().toInt(&ok, 10);
            // Keys that do not read are pin 0, as every other number of a document.
            const int index = ok ? pin : 0;
            if (index < 0 || index >= weights.size())
                continue;
            mask = weights.at(index);
        }
        // The value is a code character, one skipped character, then program numbers split by '_':
        // "1-3_5" gives code '1' and programs 3 and 5.
        const QStringList programs = value.mid(2).split(QLatin1Char('_'));
        const QChar code = value.isEmpty() ? QChar() : value.at(0);
        TypedTextRec action{129, 2, field2(0)};
        action.text = QStringLiteral("(2)") + value.mid(2);
        if (code == QLatin1Char('1'))
            action.text = QStringLiteral("(2)") + programs.value(0);
        else if (code == QLatin1Char('2') || code == QLatin1Char('7'))
            action = {129, 1, QStringLiteral("0")};
        else if (code == QLatin1Char('3') || code == QLatin1Char('6'))
            action = {129, 1, QStringLiteral("1")};
        // A code that is not a digit counts as 0, so its lock entry is "1", the same as for codes
        // up to 4.
        const int digitValue = code.isDigit() ? code.digitValue() : 0;
        const TypedTextRec lock{129, 3, digitValue <= 4 ? QStringLiteral("1") : QStringLiteral("0")};
        pins.records.append(record(1, {{2, QStringLiteral("(4)") + mask + fragment(Fragment::Zero4)}},
                                   {action, lock}));
        // Code '1' adds a second record, with the mask pattern doubled, that carries the second
        // program number.
        if (code == QLatin1Char('1')) {
            const TypedTextRec other{129, 2, QStringLiteral("(2)") + programs.value(1)};
            pins.records.append(record(
                1, {{2, QStringLiteral("(4)") + mask + QStringLiteral("_(4)") + mask}}, {other, lock}));
        }
    }
    if (!pins.records.isEmpty()) {
        CountRec block{-1, -1, 0, 0, {pins}};
        blocks.append(block);
    }

    if (powerOn.isEmpty())
        return;
    // powerOn reads "choice-program". "1-4" records program 4 with entry 3 set to 1, and "2-x"
    // records only entry 4 set to 0. Text that is not exactly two parts is ignored.
    const QStringList parts = powerOn.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return;
    const int choice = number(parts.at(0));
    // 0 plays in order (nothing to record); other choices are not the operator's.
    if (choice != 1 && choice != 2)
        return;
    RecordGroup start;
    start.kind = 129;
    QVector<TypedTextRec> actions;
    if (choice == 1)
        actions << TypedTextRec{129, 2, QStringLiteral("(2)") + parts.at(1)}
                << TypedTextRec{129, 3, QStringLiteral("1")};
    else
        actions << TypedTextRec{129, 4, QStringLiteral("0")};
    start.records.append(record(1, {kAlways}, actions));
    blocks.append(CountRec{-1, -1, 0, 0, {start}});
}

// Turns the shown eight-in-one classes into one Modbus read request for each slave. The first pass
// reads each class's slave, register, register count and interval, and hands out positions from
// *position in this order: sign, whole digits, decimals, self-defined piece. The second pass
// widens each slave's request to cover all of its classes and gives each value its byte offset in
// the response.
QVector<FunctionRecords::Request> FunctionRecords::eightInOneRequests(const QStringList &p,
                                                                       int *position)
{
    struct Described
    {
        int slave, reg, registers;
        qint64 interval;
        Value value;
    };
    QVector<Described> described;
    for (const QStringList &fields : shownClasses(p)) {
        const QStringList part = fields.value(4).split(QLatin1Char(','));
        Described d;
        d.slave = qBound(0, numberAt(part, 2), 255);
        d.reg = qBound(0, numberAt(part, 3), 65535);
        d.registers = qBound(1, numberAt(part, 4) + 1, 65535);
        // The interval text is multiplied by 1000 and truncated, so "0.5" gives 500.
        d.interval = scaled(part.value(6), 3);
        // whole is field 0 plus one, held to 1..10, and decimals take at most the digits left
        // over: field 0 = 2 and field 1 = 9 give 3 whole digits and 7 decimals.
        const int whole = qBound(1, numberAt(part, 0) + 1, kMaxDigits);
        const int decimals = qBound(0, numberAt(part, 1), kMaxDigits - whole);
        d.value.registers = d.registers;
        d.value.decimals = decimals;
        d.value.correction = scaled(part.value(5), decimals);
        const QString selfType = fields.value(5);
        const bool dark = part.value(9) == QLatin1String("1");
        // Self type "1" shows only the self-defined piece, "0" only the figures, and any other
        // value shows both.
        if (selfType != QLatin1String("1")) {
            if (part.value(7) == QLatin1String("1"))
                d.value.pieces.append({2, QString(), (*position)++, false});
            // When field 9 is "1", every whole digit except the last is marked dark.
            for (int i = 0; i < whole; ++i)
                d.value.pieces.append({1, QString(), (*position)++, dark && i < whole - 1});
            for (int i = 0; i < decimals; ++i)
                d.value.pieces.append({1, QString(), (*position)++, false});
        }
        if (selfType != QLatin1String("0"))
            d.value.pieces.append({3, fields.value(6), (*position)++, false});
        described.append(d);
    }
    QMap<int, Request> bySlave;
    QMap<int, int> lastCount;
    for (const Described &d : described) {
        auto it = bySlave.find(d.slave);
        if (it == bySlave.end()) {
            Request r;
            r.slave = d.slave;
            r.start = d.reg;
            r.count = d.reg; // the last register until the count is known
            r.interval = 100000;
            it = bySlave.insert(d.slave, r);
            lastCount.insert(d.slave, d.registers);
        }
        Request &r = it.value();
        r.start = qMin(r.start, d.reg);
        // r.count tracks the highest register so far. lastCount keeps that register's count, or
        // the larger count when two classes share the register.
        if (d.reg > r.count) {
            r.count = d.reg;
            lastCount[d.slave] = d.registers;
        } else if (d.reg == r.count) {
            lastCount[d.slave] = qMax(lastCount.value(d.slave), d.registers);
        }
        r.interval = qMin(r.interval, d.interval);
    }
    for (const Described &d : described) {
        Value v = d.value;
        // Offsets are in bytes, two per register: register 10 with start 4 sits at byte 12.
        v.offset = (d.reg - bySlave.value(d.slave).start) * 2;
        bySlave[d.slave].values.append(v);
    }
    QVector<Request> out;
    for (auto it = bySlave.begin(); it != bySlave.end(); ++it) {
        Request r = it.value();
        // The span runs from the lowest register to the end of the highest one. Classes at
        // register 10 (2 registers) and register 4 (1 register) give start 4 and count 10 - 4 + 2
        // = 8, capped at 65535.
        r.count = qMin(65535, r.count - r.start + lastCount.value(it.key()));
        // The interval is the smallest among the slave's classes and no more than 100000, raised
        // here to at least 100.
        r.interval = qMax<qint64>(100, r.interval);
        out.append(r);
    }
    return out;
}

// Walks the same programs and areas as build, so the total matches the requests modbusMaster will
// write: one for each Modbus area and one for each slave of an eight-in-one area. A local position
// counter leaves m_position untouched.
int FunctionRecords::modbusRequestCount(KAVScreen *screen)
{
    int total = 0;
    int programIndex = 0;
    for (KAVProgram *program : screen->programs) {
        if (!program || !program->Selected)
            continue;
        // The post-increment makes the 256th selected program and every later one end the walk, as
        // build does.
        if (programIndex++ >= kMaxPrograms)
            break;
        for (int s = 0; s < program->maxRectCount(); ++s) {
            KAVRect *rect = program->rect(s);
            if (!rect || rect->type() != kSensorArea || rect->infos.isEmpty())
                continue;
            KAVInfo *info = rect->infos.first();
            const int kind = info->sensorType();
            if (kind == KAVSensorPara::Modbus) {
                ++total;
            } else if (kind == KAVSensorPara::EightInOne) {
                int unused = 0;
                total += eightInOneRequests(parameters(info), &unused).size();
            }
        }
    }
    return total;
}

void FunctionRecords::build(KAVScreen *screen, QVector<CountRec> &blocks)
{
    // The area methods read these three members, so they are set before any area is visited.
    // m_requestsLeft lets the last request link back to the first.
    m_screen = screen;
    m_weights = GenerateData::pinWeights(screen->extIOPins);
    screenRecords(screen->extIOMap, screen->extIOText, m_weights, blocks);
    m_requestsLeft = modbusRequestCount(screen);
    int programIndex = 0;
    for (KAVProgram *program : screen->programs) {
        if (!program || !program->Selected)
            continue;
        if (programIndex >= kMaxPrograms)
            break;
        // Only selected programs advance programIndex, while the slot passed on is the raw rect
        // index s.
        for (int s = 0; s < program->maxRectCount(); ++s) {
            KAVRect *rect = program->rect(s);
            if (rect && rect->type() == kSensorArea)
                sensorArea(rect, programIndex, s, blocks);
        }
        ++programIndex;
    }
}

void FunctionRecords::sensorArea(KAVRect *rect, int programIndex, int slot,
                                 QVector<CountRec> &blocks)
{
    if (rect->infos.isEmpty())
        return;
    KAVInfo *info = rect->infos.first();
    const int kind = info->sensorType();
    // A counter or stopwatch past its last variable number gets no block and sets cut.
    if ((kind == KAVSensorPara::Counter && m_counter > kLastCounter)
        || (kind == KAVSensorPara::Stopwatch && m_stopwatch > kLastStopwatch)) {
        cut = true;
        return;
    }
    const QStringList p = parameters(info);
    m_margin = GenerateData::laceHeight(rect->lacePara);
    // The block records the program, the slot and the first position this area uses. Its d field
    // becomes the number of positions the area takes.
    CountRec block{programIndex, slot, m_position, 0, {}};
    int count = 0;
    switch (kind) {
    case KAVSensorPara::ThermoHygrometer:
        thermo(info, p, block, count);
        break;
    case KAVSensorPara::Counter:
        counter(info, p, block, count);
        break;
    case KAVSensorPara::Stopwatch:
        stopwatch(info, p, block, count);
        break;
    case KAVSensorPara::ModbusSlave:
        // modbusSlave and modbusMaster read m_drawer->sensorPieces after this layout of the area.
        m_drawer->calculateLayout(info, rect->geometry.width(), rect->geometry.height(), m_margin);
        modbusSlave(info, p, block, count);
        break;
    case KAVSensorPara::Modbus:
    case KAVSensorPara::EightInOne:
        m_drawer->calculateLayout(info, rect->geometry.width(), rect->geometry.height(), m_margin);
        modbusMaster(info, p, kind == KAVSensorPara::EightInOne, block, count);
        break;
    default:
        // Other kinds take their groups from parameter 3. When those do not parse, the area gets
        // no block.
        if (!GenerateData::parseParaGroups(p.value(3), block))
            return;
        break;
    }
    block.d = count;
    blocks.append(block);
}

// Parameter 0 picks the readings: "1" leaves out temperature, "0" leaves out humidity, and any
// other value writes both, temperature first.
void FunctionRecords::thermo(KAVInfo *info, const QStringList &p, CountRec &block, int &count)
{
    // The sensor reports tenths: one decimal is the most a reading has.
    const int tDecimals = qBound(0, numberAt(p, 5), 1);
    const int hDecimals = qBound(0, numberAt(p, 13), 1);
    const int tWhole = qBound(0, numberAt(p, 4), kMaxExponent - 1);
    const int hWhole = qBound(0, numberAt(p, 12), kMaxExponent - 1);
    const bool minus = p.value(14) == QLatin1String("1");
    PairRec rec;
    rec.number = 1;
    rec.shortEntries << kAlways;
    if (p.value(0) != QLatin1String("1")) {
        // With a sign, 2 whole digits and 1 decimal, count is 1 + 1 + 2 + 1 = 5 positions: the
        // sign, divisors 1000, 100 and 10, then 1.
        count = (minus ? 1 : 0) + tDecimals + tWhole + 1;
        // The correction from parameter 10 is scaled to the shown decimals. The second fragment
        // stores it plus 320.
        const qint64 k = scaled(p.value(10), tDecimals);
        QString t = p.value(3) == QLatin1String("0")
            ? fragment(Fragment::FourEightOneOne) + text(k)
            : fragment(Fragment::FourEightEighteen) + text(clamp32(k + 320));
        t += fragment(Fragment::Zero4Open) + text(count);
        if (minus)
            t += sign();
        for (int e = tWhole + 1; e >= 1; --e)
            t += digit(power10(e));
        if (tDecimals == 1)
            t += digit(1);
        rec.longEntries << TypedTextRec{130, 1, t};
    }
    if (p.value(0) != QLatin1String("0")) {
        count += hDecimals + hWhole + 1;
        QString t = fragment(Fragment::ZeroFourOneOne) + text(scaled(p.value(11), hDecimals))
                  + fragment(Fragment::Zero4Open) + text(count);
        for (int e = hWhole + 1; e >= 1; --e)
            t += digit(power10(e));
        if (hDecimals == 1)
            t += digit(1);
        rec.longEntries << TypedTextRec{130, 1, t};
    }
    RecordGroup group;
    group.kind = 131;
    group.records << rec;
    // Warning records go into the same kind-131 group, after the reading record.
    GenerateData::sensorWarningRecords(info, group.records);
    block.groups << group;
}

// Makes one pin record for each button. The input number is 1-based into m_weights, and the entry
// writes templates[i] with that button's code into the variable.
GenerateData::RecordGroup FunctionRecords::buttonGroup(const QVector<QPair<int, int>> &buttons,
                                                      int variable,
                                                      const QVector<QString> &templates) const
{
    RecordGroup group;
    group.kind = 32;
    for (int i = 0; i < buttons.size(); ++i) {
        const int input = buttons.at(i).first;
        // 0 is "not set"; an input the card does not have does nothing.
        if (input <= 0 || input > m_weights.size())
            continue;
        group.records.append(record(
            1, {{2, QStringLiteral("(4)") + m_weights.at(input - 1) + fragment(Fragment::Zero4)}},
            {{variable, buttons.at(i).second, templates.at(i)}}));
    }
    return group;
}

void FunctionRecords::counter(KAVInfo *info, const QStringList &p, CountRec &block, int &count)
{
    // Takes this area's counter variable; m_counter moves on only at the end.
    const int v = m_counter;
    const int decimals = qBound(0, numberAt(p, 8), kMaxExponent);
    const qint64 a = KAVDecimal::scaled(p.value(2), decimals).value_or(0);
    const qint64 b = KAVDecimal::scaled(p.value(3), decimals).value_or(0);
    const qint64 step = clamp32(KAVDecimal::scaled(p.value(4), decimals).value_or(0));
    const qint64 limit = 999999999;
    // Both bounds stay within nine digits. Equal bounds a = b = 5 give hi 5 and lo 4.
    const qint64 hi = qBound(-limit, qMax(a, b), limit);
    qint64 lo = qBound(-limit, qMin(a, b), limit);
    if (lo >= hi)
        lo = hi - 1;
    // Parameter 10 "0" starts the counter at the lower bound, and any other value at the upper
    // one.
    const qint64 start = p.value(10) == QLatin1String("0") ? lo : hi;

    RecordGroup setup;
    setup.kind = 129;
    setup.records << record(1, {kAlways}, {{v, 3, field4(start)}});
    block.groups << setup;

    // Inputs from parameters 5, 6 and 7 get codes 1, 3 and 2. Codes 1 and 2 carry the step and
    // code 3 carries the start value.
    const RecordGroup buttons = buttonGroup(
        {{numberAt(p, 5), 1}, {numberAt(p, 6), 3}, {numberAt(p, 7), 2}}, v,
        {field4(step), field4(start), field4(step)});
    if (!buttons.records.isEmpty())
        block.groups << buttons;

    // The digit count comes from the longer text of the two bounds: lo -50 and hi 120 give n 3,
    // and count 4 with the sign.
    const int n = qMax(1, int(text(qMax(qAbs(lo), qAbs(hi))).size()));
    count = n + (lo < 0 ? 1 : 0);
    QString t = fragment(Fragment::MultiAdd) + text(count);
    if (lo < 0)
        t += sign();
    for (int e = n - 1; e >= 0; --e)
        t += digit(power10(e));
    const QString L = text(lo);
    const QString H = text(hi);
    const QString cmp = fragment(Fragment::ZeroFourField4);
    // Fills the multi and add placeholders of the shared digit text.
    const auto shown = [&t](int multi, const QString &add) {
        return TypedTextRec{130, 1,
                            RecordTemplate::fill(RecordTemplate::fill(t, QStringLiteral("multi"), multi),
                                                 QStringLiteral("add"), add.toInt())};
    };
    const TypedTextRec same = shown(1, QStringLiteral("0"));
    RecordGroup display;
    display.kind = v;
    // The first three records show the value as it is. The last two write the bound back into the
    // variable and show that bound, with multi 0 and add set to the bound.
    display.records << record(1, {{6, cmp + H}, {8, cmp + L}}, {same})
                    << record(1, {{7, cmp + H}}, {same})
                    << record(1, {{7, cmp + L}}, {same})
                    << record(1, {{6, cmp + L}}, {{v, 3, field4(lo)}, shown(0, L)})
                    << record(1, {{8, cmp + H}}, {{v, 3, field4(hi)}, shown(0, H)});
    GenerateData::sensorWarningRecords(info, display.records);
    block.groups << display;
    ++m_counter;
}

void FunctionRecords::stopwatch(KAVInfo *info, const QStringList &p, CountRec &block, int &count)
{
    const int w = m_stopwatch;
    const bool fromTime = p.value(8) == QLatin1String("1");
    // Without a start time the setup holds 2147483646. With one, minutes and seconds become
    // milliseconds, so 2 min 5 s gives 125000.
    qint64 t = 2147483646;
    if (fromTime) {
        const qint64 minutes = numberAt(p, 9);
        const qint64 seconds = numberAt(p, 10);
        t = qBound<qint64>(0, (minutes * 60 + seconds) * 1000, 2147483646);
    }
    RecordGroup setup;
    setup.kind = 129;
    setup.records << record(1, {kAlways},
                            {{w, 1, text(numberAt(p, 8)) + QLatin1Char('_') + text(numberAt(p, 14))
                                        + fragment(Fragment::ThreeField4) + text(t)}});
    block.groups << setup;

    // Inputs from parameters 3, 4 and 5 get codes 3, 4 and 2, with no text.
    const RecordGroup buttons = buttonGroup(
        {{numberAt(p, 3), 3}, {numberAt(p, 4), 4}, {numberAt(p, 5), 2}}, w,
        {QString(), QString(), QString()});
    if (!buttons.records.isEmpty())
        block.groups << buttons;

    m_drawer->timerTexts(info);
    QString positions;
    int records = 0;
    // Reads m_drawer->timerUnits after timerTexts. Hidden or empty units take no positions.
    for (const LEDTimerUnit &unit : m_drawer->timerUnits) {
        if (!unit.shown || unit.text.isEmpty())
            continue;
        for (int k = 0; k < unit.text.size(); ++k) {
            // The record count is one byte: two records a character.
            if (records + 2 > kMaxPositions) {
                // The break leaves only this unit; the check runs again for each later unit.
                cut = true;
                break;
            }
            // Millisecond units use divisors 100, 10 and 1 for their three characters. Other units
            // count down from digits - 1, and a negative exponent writes 0.
            const int e = unit.unitMs == 1 ? 2 - k : unit.digits - k - 1;
            const int g = m_position++;
            positions += fragment(Fragment::Byte0Field4) + text(unit.unitMs)
                       + QStringLiteral("_(4)") + text(unit.range) + fragment(Fragment::ZeroField2)
                       + text(g);
            positions += fragment(Fragment::Byte2Field4) + text(e < 0 ? 0 : power10(e))
                       + fragment(Fragment::TenZeroField2) + text(g);
            records += 2;
            ++count;
        }
    }
    RecordGroup display;
    display.kind = w;
    // The len placeholder holds the number of position entries, two for each character.
    display.records << record(2, {kAlways},
                              {{130, 1,
                                RecordTemplate::fill(fragment(Fragment::WithLen),
                                                     QStringLiteral("len"), records)
                                    + positions}});
    block.groups << display;
    ++m_stopwatch;
}

// Each non-empty level holds a lower-inclusive flag, a lower bound, an upper-inclusive flag and an
// upper bound. Bounds are scaled to decimals and shifted by correction, so "1.5" with 1 decimal
// and correction 3 compares at 18. The shown entry writes the level's index into position.
void FunctionRecords::levelRecords(const QString &levels, const QString &pair, int decimals,
                                   qint64 correction, int number, int position,
                                   QVector<PairRec> &records) const
{
    KAVResource *res = KAVResource::instance();
    int i = 0;
    for (const QString &level : levels.split(res->sensorSelfDefinedSeparator())) {
        if (level.isEmpty())
            continue;
        const int index = i++;
        const QStringList parts = level.split(res->sensorSelfDefinedStringSeparator());
        // A level without both bounds compares with nothing; its number stays taken so
        // the later levels keep their images.
        if (parts.size() < 4)
            continue;
        const QString lo = text(clamp32(KAVDecimal::scaled(parts.at(1), decimals).value_or(0)
                                        + correction));
        const QString hi = text(clamp32(KAVDecimal::scaled(parts.at(3), decimals).value_or(0)
                                        + correction));
        const TypedTextRec shown{130, 1,
                                 pair + fragment(Fragment::Byte2ZeroOne) + text(index)
                                     + fragment(Fragment::Zero4One)
                                     + fragment(Fragment::Byte0OneMax) + text(position)};
        const QString at = QStringLiteral("_(4)");
        // Equal bounds give one record with code 7. Otherwise there is one record with both
        // bounds, plus a code 7 record for each bound whose flag is "1".
        if (lo == hi) {
            records << record(number, {{7, pair + at + lo}}, {shown});
            continue;
        }
        records << record(number, {{8, pair + at + lo}, {6, pair + at + hi}}, {shown});
        if (parts.at(0) == QLatin1String("1"))
            records << record(number, {{7, pair + at + lo}}, {shown});
        if (parts.at(2) == QLatin1String("1"))
            records << record(number, {{7, pair + at + hi}}, {shown});
    }
}

void FunctionRecords::modbusSlave(KAVInfo *info, const QStringList &p, CountRec &block,
                                  int &count)
{
    // The slave setup holds the baud rate, the address held to 0..255 and the response time.
    RecordGroup setup;
    setup.kind = 129;
    setup.records << record(
        1, {kAlways},
        {{134, 1, field4(number(m_screen->modbusBaudRate))},
         {134, 2, text(qBound(0, m_screen->modbusSlaveAddress, 255))},
         {134, 3, field2(number(m_screen->modbusSlaveResponseTime))}});
    block.groups << setup;

    const int whole = qBound(1, numberAt(p, 2) + 1, kMaxDigits);
    const int decimals = qBound(0, numberAt(p, 3), kMaxDigits - whole);
    // Register 5 from parameter 6 becomes (5 * 2) | 0x8000 = 32778. The index is held to 0..0x3FFF
    // so the doubled value fits below the high bit.
    const int reg = (qBound(0, numberAt(p, 6), 0x3FFF) * 2) | 0x8000;
    static const int orders[] = {0xFF01, 0xFF10, 0x0123, 0x3210, 0x2301, 0x1032};
    // Parameter 7, held to 0..5, picks the byte order code.
    const int order = orders[qBound(0, numberAt(p, 7), 5)];
    const qint64 correction = scaled(p.value(4), decimals);
    const bool withSign = p.value(5) == QLatin1String("1");
    const int selfType = info->selfDefinedType();
    const QString pair = fragment(Fragment::Pair2).arg(reg).arg(order);

    PairRec rec;
    rec.number = 1;
    rec.shortEntries << kAlways;
    // selfType 1 shows only level images, 0 only the figures, and any other value shows both.
    if (selfType != 1) {
        const int digits = whole + decimals;
        QString t = field2(reg) + QStringLiteral("_(2)") + text(order)
                  + fragment(Fragment::Byte2OneOne) + text(correction)
                  + fragment(Fragment::Zero4Open) + text(digits + (withSign ? 1 : 0));
        if (withSign) {
            t += sign();
            ++count;
        }
        // places keeps each digit's position so the leading whole - 1 digits can be listed in the
        // dark entry, which is written when parameter 8 is "1"; whole 3 lists two.
        QVector<int> places;
        for (int e = digits - 1; e >= 0; --e) {
            places << m_position;
            t += digit(power10(e));
        }
        count += digits;
        rec.longEntries << TypedTextRec{130, 1, t};
        const int leading = whole - 1;
        if (leading > 0 && p.value(8) == QLatin1String("1")) {
            QString dark = fragment(Fragment::ByteZero5).arg(leading);
            for (int i = 0; i < leading; ++i)
                dark += fragment(Fragment::ValueZeroTen).arg(places.at(i));
            rec.longEntries << TypedTextRec{130, 2, dark};
        }
    }
    RecordGroup display;
    display.kind = 134;
    display.records << rec;
    if (selfType != 0) {
        // Each piece of code 3 in the drawer's layout takes one position and its own set of level
        // records over the same register pair.
        for (const LEDTextPiece &piece : m_drawer->sensorPieces) {
            if (piece.pieceCode != 3)
                continue;
            ++count;
            levelRecords(info->selfDefinedPara(), pair, decimals, correction, 1, m_position++,
                         display.records);
        }
    }
    block.groups << display;
}

void FunctionRecords::modbusMaster(KAVInfo *info, const QStringList &p, bool eightInOne,
                                   CountRec &block, int &count)
{
    QVector<Request> requests;
    if (eightInOne) {
        // eightInOneRequests moves m_position on by itself.
        requests = eightInOneRequests(p, &m_position);
    } else {
        Request r;
        // The slave is parameter 4 plus one and the register count is parameter 6 plus one. The
        // interval from parameter 7 is in thousandths, so "1.5" gives 1500, and it is at least
        // 100.
        r.slave = qBound(0, numberAt(p, 4) + 1, 255);
        r.start = qBound(0, numberAt(p, 5), 65535);
        r.count = qBound(1, numberAt(p, 6) + 1, 65535);
        const qint64 ms = scaled(p.value(7), 3);
        r.interval = ms < 100 ? 100 : ms;
        Value v;
        v.registers = r.count;
        v.decimals = qBound(0, numberAt(p, 3), kMaxExponent);
        v.correction = scaled(p.value(9), v.decimals);
        // Pieces of codes 1..3 from the drawer each take a position; only code 3 carries the
        // self-defined levels.
        for (const LEDTextPiece &piece : m_drawer->sensorPieces) {
            if (piece.pieceCode < 1 || piece.pieceCode > 3)
                continue;
            v.pieces.append({piece.pieceCode,
                             piece.pieceCode == 3 ? info->selfDefinedPara() : QString(),
                             m_position++, false});
        }
        r.values << v;
        requests << r;
    }
    if (requests.isEmpty())
        return;

    RecordGroup modbus;
    modbus.kind = 133;
    for (const Request &r : requests) {
        const int q = m_request++;
        // The CRC covers the six request bytes: the slave, function 3 (read holding registers),
        // then the start and the count, high byte first.
        const QString crc = RecordTemplate::modbusCrcText(
            {r.slave & 0xFF, 3, (r.start >> 8) & 0xFF, r.start & 0xFF, (r.count >> 8) & 0xFF,
             r.count & 0xFF});
        const QString request = fragment(Fragment::Eight2Open) + text(r.slave)
                              + fragment(Fragment::ThreeField2) + text(r.start)
                              + QStringLiteral("_(2)") + text(r.count) + QLatin1Char('_') + crc;
        // Only the screen's first request also writes the setup entries.
        if (q == kFirstRequest) {
            RecordGroup setup;
            setup.kind = 129;
            setup.records << record(1, {kAlways},
                                    {{133, 1, field4(number(m_screen->modbusBaudRate))},
                                     {133, 2, request},
                                     {133, 3, fragment(Fragment::Thousand256)}});
            block.groups << setup;
        }
        // Requests form a ring: each one names the next, and the screen's last request names
        // kFirstRequest again. This relies on m_requestsLeft matching what modbusRequestCount
        // counted.
        const int next = m_requestsLeft > 1 ? q + 1 : kFirstRequest;
        --m_requestsLeft;
        modbus.records << record(q, {kAlways},
                                 {{133, 3, field4(clamp32(r.interval)) + QStringLiteral("_(2)")
                                               + text(next)}})
                       << record(q, {kAlways}, {{133, 2, request}});
        PairRec shown = record(next, {kAlways}, {});
        QVector<PairRec> levels;
        for (const Value &v : r.values) {
            // s and f bound the value's bytes in the response, past its 3-byte header: offset 12
            // with 2 registers gives 15 and 19.
            const int s = v.offset + 3;
            const int f = v.offset + 2 * v.registers + 3;
            QVector<Piece> figures;
            for (const Piece &piece : v.pieces)
                if (piece.kind == 1 || piece.kind == 2)
                    figures << piece;
            // The position count is one byte, so figures past 255 are dropped and cut is set.
            if (figures.size() > kMaxPositions) {
                figures.resize(kMaxPositions);
                cut = true;
            }
            const int n = figures.size();
            if (n > 0) {
                count += n;
                QString t = field2(s) + QStringLiteral("_(2)") + text(f)
                          + fragment(Fragment::CastType) + text(v.correction)
                          + fragment(Fragment::Zero4Open) + text(n);
                bool signed_ = false;
                QVector<int> dark;
                for (int j = 0; j < n; ++j) {
                    const Piece &piece = figures.at(j);
                    if (piece.kind == 2) {
                        signed_ = true;
                        t += fragment(Fragment::Byte1OneTen) + text(piece.position);
                    } else {
                        // The divisor counts every figure after this one, the sign included: a
                        // sign plus three digits gives 100, 10 and 1.
                        t += fragment(Fragment::Byte0Field4) + text(power10(n - 1 - j))
                           + fragment(Fragment::TenZeroField2) + text(piece.position);
                    }
                    if (piece.dark)
                        dark << piece.position;
                }
                // castType is 1 when a sign piece is present, and 2 otherwise.
                shown.longEntries << TypedTextRec{
                    130, 1, RecordTemplate::fill(t, QStringLiteral("castType"), signed_ ? 1 : 2)};
                if (!dark.isEmpty()) {
                    QString d = fragment(Fragment::ByteZero5).arg(dark.size());
                    for (int g : dark)
                        d += fragment(Fragment::ValueZeroTen).arg(g);
                    shown.longEntries << TypedTextRec{130, 2, d};
                }
            }
            for (const Piece &piece : v.pieces) {
                if (piece.kind != 3)
                    continue;
                ++count;
                levelRecords(piece.text, fragment(Fragment::Pair2).arg(s).arg(f), v.decimals,
                             v.correction, next, piece.position, levels);
            }
        }
        modbus.records << shown << levels;
    }
    block.groups << modbus;
}

// Returns the first block for that program and raw slot, or null. The pointer stays valid only
// while blocks is unchanged.
const GenerateData::CountRec *FunctionRecords::sensorBlock(const QVector<CountRec> &blocks,
                                                           int programIndex, int slot)
{
    for (const CountRec &block : blocks)
        if (block.a == programIndex && block.b == slot)
            return &block;
    return nullptr;
}

// Counts the short and long entries, across all blocks, whose text fails RecordTemplate's checks.
int FunctionRecords::invalidEntries(const QVector<CountRec> &blocks)
{
    int invalid = 0;
    for (const CountRec &block : blocks)
        for (const RecordGroup &group : block.groups)
            for (const PairRec &rec : group.records) {
                for (const IndexTextRec &s : rec.shortEntries)
                    invalid += RecordTemplate::isValidShort(s.text) ? 0 : 1;
                for (const TypedTextRec &l : rec.longEntries)
                    invalid += RecordTemplate::isValidLong(l.text) ? 0 : 1;
            }
    return invalid;
}
