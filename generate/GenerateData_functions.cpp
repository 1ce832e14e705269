/*
 * Parses delimited parameter texts into groups of PairRec records, and turns an item's sensor
 * warning levels into PairRec records of its own. parseParaGroups hands each ';' piece to
 * parseParaGroup, which hands each '*' piece of its record part to parseParaRange. A piece that
 * fails is dropped, but the pieces beside it are kept. Numbers go through toNumber, so an
 * unreadable number becomes 0 rather than failing the parse.
 */
#include "generate/GenerateData.h"

#include "model/KAVDecimal.h"
#include "model/KAVInfo.h"
#include "model/KAVSensorPara.h"

namespace {

// Reads base 10 after trimming; empty or unreadable text gives 0, as QString::toInt does when it
// fails.
int toNumber(const QString &text)
{
    return text.trimmed().toInt(nullptr, 10);
}

} // namespace

// Returns false only for empty text. Pieces that fail are skipped and the result is still true,
// even if no group was added. Groups are appended, so block keeps what it already held.
bool GenerateData::parseParaGroups(const QString &text, CountRec &block)
{
    if (text.isEmpty())
        return false;
    for (const QString &piece : text.split(QLatin1Char(';'))) {
        RecordGroup group;
        if (parseParaGroup(piece, group))
            block.groups.append(group);
    }
    return true;
}

bool GenerateData::parseParaGroup(const QString &text, RecordGroup &group)
{
    if (text.isEmpty())
        return false;
    const QStringList parts = text.split(QLatin1Char('+'));
    // A piece without its records is not a group.
    if (parts.size() < 2)
        return false;
    // Only the first two '+' parts are read: the kind from the first, the records from the second.
    // The group counts as parsed once the kind is read, even when every record fails.
    group.kind = toNumber(parts.at(0));
    for (const QString &piece : parts.at(1).split(QLatin1Char('*'))) {
        PairRec record;
        if (parseParaRange(piece, record))
            group.records.append(record);
    }
    return true;
}

// Reads 'number-conditions.actions'. For example, '3-1,a#2.129,1,x:129,3,1' gives number 3, short
// entries {1,a} and {2,empty}, and long entries {129,1,x} and {129,3,1}. Only the text between the
// first and second '-' is read after the number.
bool GenerateData::parseParaRange(const QString &text, PairRec &record)
{
    if (text.isEmpty())
        return false;
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() < 2)
        return false;
    const QStringList halves = parts.at(1).split(QLatin1Char('.'));
    if (halves.size() != 2)
        return false;
    // Built in a local, so an action that fails leaves the caller's record unchanged.
    PairRec out;
    out.number = toNumber(parts.at(0));
    // An empty conditions half still yields one entry, {0, empty}, since splitting empty text
    // gives one empty piece.
    for (const QString &condition : halves.at(0).split(QLatin1Char('#'))) {
        // Split at the first comma only; the text part keeps any later commas.
        const int comma = condition.indexOf(QLatin1Char(','));
        out.shortEntries.append({toNumber(comma < 0 ? condition : condition.left(comma)),
                                 comma < 0 ? QString() : condition.mid(comma + 1)});
    }
    for (const QString &action : halves.at(1).split(QLatin1Char(':'))) {
        if (action.isEmpty())
            continue;
        // Fields past the third are ignored, so the template ends at its first comma.
        const QStringList fields = action.split(QLatin1Char(','));
        // An action needs its id, type and template; a shorter one spoils the record.
        if (fields.size() < 3)
            return false;
        out.longEntries.append({toNumber(fields.at(0)), toNumber(fields.at(1)), fields.at(2)});
    }
    record = out;
    return true;
}

// Appends to records without clearing them; a null info or empty warning text leaves them
// untouched.
void GenerateData::sensorWarningRecords(KAVInfo *info, QVector<PairRec> &records)
{
    if (!info)
        return;
    const QString text = info->sensorWarning();
    if (text.isEmpty())
        return;
    const bool thermo = info->sensorType() == KAVSensorPara::ThermoHygrometer;
    // A three-part thermo level names no field: it is a temperature level unless the item
    // shows humidity only.
    bool humidityOnly = false;
    if (thermo) {
        QStringList entries = info->sensorClassList();
        info->updateSensorPara(entries);
        humidityOnly = entries.value(0) == QLatin1String("1");
    }
    for (const QString &level : text.split(QLatin1Char(';'))) {
        const QStringList parts = level.split(QLatin1Char(','));
        if (parts.size() < 3)
            continue;
        const int c0 = toNumber(parts.at(0));
        qint64 v = toNumber(parts.at(1));
        int f1 = 0, f2 = 4;
        if (thermo) {
            // Thermo values go through KAVDecimal::scaled, and a value that does not read becomes
            // 0.
            v = KAVDecimal::scaled(parts.at(1), 1).value_or(0);
            const bool temperature =
                parts.size() > 3 ? parts.at(3) == QLatin1String("0") : !humidityOnly;
            if (temperature) {
                f1 = 4;
                f2 = 8;
            }
        }
        // qBound clamps the value into int range before it is put into the condition text.
        const QString condition = RecordTemplate::fragment(RecordTemplate::Fragment::Triple2)
                                      .arg(f1)
                                      .arg(f2)
                                      .arg(qBound<qint64>(INT_MIN, v, INT_MAX));
        const QString target = parts.at(2);
        // A target containing '-' becomes type 2, with '(2)' put in front of its text from the
        // third character on. Any other target stays type 1 as it is.
        const TypedTextRec action = target.contains(QLatin1Char('-'))
            ? TypedTextRec{129, 2, QStringLiteral("(2)") + target.mid(2)}
            : TypedTextRec{129, 1, target};
        // c0 picks the codes: below 0 or equal to 1 gives 5, 0 gives 5 and 4, 2 gives 4, 4 gives 3
        // and 4, and 3 or above 4 gives 3. Each code makes one record.
        QVector<int> codes;
        if (c0 <= 0) {
            codes << 5;
            if (c0 == 0)
                codes << 4;
        } else if (c0 == 1) {
            codes << 5;
        } else if (c0 == 2) {
            codes << 4;
        } else if (c0 == 4) {
            codes << 3 << 4;
        } else {
            codes << 3;
        }
        for (const int code : codes) {
            PairRec record;
            record.number = 1;
            record.longEntries << action << TypedTextRec{129, 3, QStringLiteral("1")};
            // Non-thermo indices are shifted by 3, so c0 = 0 yields indices 8 and 7 there, and 5
            // and 4 on a thermo-hygrometer.
            record.shortEntries << IndexTextRec{thermo ? code : code + 3, condition};
            records.append(record);
        }
    }
}
