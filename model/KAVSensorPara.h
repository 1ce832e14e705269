#pragma once

#include <QString>
#include <QStringList>

// The nested parameter of sensor items (field 3): the entries of each sensor kind, their
// defaults and repair, and the built-in level tables. Pure functions; KAVInfo stores the
// results. Separators come from the resource catalogue.
class KAVSensorPara
{
public:
    enum Kind { ThermoHygrometer = 0, Counter, Stopwatch, Modbus, EightInOne, ModbusSlave };
    static constexpr int kindCount = 6;
    // Eight-in-one: entry 0 and the eight measurement classes of seven items each.
    static constexpr int classItemCount = 7;
    static constexpr int readingValueCount = 10;

    static bool isKind(int kind) { return kind >= 0 && kind < kindCount; }
    // Kinds this version does not have are read as thermo-hygrometers.
    static int validKind(int kind) { return isKind(kind) ? kind : ThermoHygrometer; }
    static int minimumEntries(int kind);
    static int defaultEntryCount(int kind);
    static QStringList defaultEntries(int kind);

    enum Repair { Unchanged, Extended, Rebuilt };
    // Repairs entries read from an older text. Rebuilt: entries now hold the defaults
    // of validKind(kind).
    static Repair repair(int kind, QStringList &entries);
    // True when entries handed in by the editing layer have the shape of kind as it is
    // stored; a separator inside an entry shows as a wrong count.
    static bool isWellFormed(int kind, const QStringList &entries);

    // Rows of built-in level table 1, 2 or 3, values joined by ","; others give none.
    static QStringList levelTable(int table);
    // The rows as a self-defined level text (values joined by "d", rows by "S").
    static QString levelText(int table);

};
