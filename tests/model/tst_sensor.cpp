/*
 * Tests how a sensor item keeps its kind in field 4 and its entry list in field 3, joined by P,
 * and how KAVInfo builds, repairs, checks and edits that list. The helpers build the expected
 * default entries of each kind, a whole nine-field item text joined by H, and the entry list read
 * back from field 3. Each test makes an item, changes it through the sensor calls and compares
 * fields, entry lists or a round trip through paraString and setParaString. Level texts are rows
 * whose commas become D, joined by S, and eight-in-one classes join their items by C.
 */
#include "model/KAVInfo.h"
#include "support/TestSupport.h"

namespace {

// These are the separators the item text uses: H between fields, P between entries, C between the
// items of an eight-in-one class, S between level rows, and D in place of each comma inside a row.
const QString H = QStringLiteral("-K)H(V-");
const QString P = QStringLiteral("-K)P(V-");
const QString C = QStringLiteral("-K)C(V-");
const QString S = QStringLiteral("-K)S(V-");
const QString D = QStringLiteral("-K)d(V-");

// Eight level rows of five comma-separated values each. levelTable with table 2 yields exactly
// this list, and the eight-in-one wind-direction class holds it as its level text.
const QStringList kWindByCode{"1,0,1,0,  北风", "1,1,1,1,东北风", "1,2,1,2,  东风",
                              "1,3,1,3,东南风", "1,4,1,4,  南风", "1,5,1,5,西南风",
                              "1,6,1,6,  西风", "1,7,1,7,西北风"};

// Turns level rows into one level text. Commas inside each row become D, then the rows are joined
// by S, so the result holds no comma; for example {"a,b","c"} gives "a" + D + "b" + S + "c".
QString levels(QStringList rows)
{
    rows.replaceInStrings(",", D);
    return rows.join(S);
}

// The default entries of every kind, as the sensor page and the controller expect them.
QStringList defaultEntries(int kind)
{
    // Kinds 0 to 5 have 15, 13, 15, 12, 9 and 11 entries, the counts setSensorType_data expects.
    // Any other kind gives an empty list.
    switch (kind) {
    case 0:
        return {"0", "Thermometer", "#ff0000", "0", "1", "1", "Humidity", "#ff0000", "%RH", "0",
                "0", "0", "1", "1", "1"};
    case 1:
        return {"Counter", "#ff0000", "0", "999", "1", "1", "2", "3", "0", "", "0", "0", "4"};
    case 2:
        return {"Stopwatch", "#ff0000", "0", "1", "2", "3", "0", "4", "0", "90", "0", "1",
                "0-Day,0-Hour,1-Minute,1-Second", "1", "0"};
    case 3:
        return {"", "#ff0000", "1", "1", "0", "0", "0", "1", "", "0", "0", ""};
    case 4: {
        // Each class has seven items: index, a second item, caption, colour, ten comma-separated
        // values, self-defined display type and level text. Only the last class starts with
        // display type 1 and the kWindByCode levels.
        const QStringList classes[8] = {
            {"0", "1", "Thermometer:", "red", "1,1,20,0,0,0,1,1,℃,0", "0", ""},
            {"1", "0", "Humidity:  ", "red", "1,1,20,1,0,0,1,0,%,0", "0", ""},
            {"2", "0", "PM1.0: ", "red", "2,0,20,2,0,0,1,0,ug,0", "0", ""},
            {"3", "0", "PM2.5: ", "red", "2,0,20,3,0,0,1,0,ug,0", "0", ""},
            {"4", "0", "PM10: ", "red", "2,0,20,4,0,0,1,0,ug,0", "0", ""},
            {"5", "0", "noise: ", "red", "2,0,20,5,0,0,1,0,dB,0", "0", ""},
            {"6", "0", "windPower:", "red", "1,1,21,0,0,0,1,0,m/s,0", "0", ""},
            {"7", "0", "windDirection: ", "red", "1,0,22,0,0,0,1,0,,0", "1", levels(kWindByCode)},
        };
        // The leading "1" is entry 0, so class i ends up at entry i + 1. The self-defined tests
        // rely on that: class 2 is entry 3 and class 7 is entry 8.
        QStringList out{"1"};
        for (const QStringList &c : classes)
            out << c.join(C);
        return out;
    }
    case 5:
        return {"", "", "1", "0", "0", "0", "0", "0", "1", "0", ""};
    }
    return {};
}

// A sensor text of kind with the given entries, as an older version stored it.
QString sensorText(int kind, const QStringList &entries)
{
    // Field 0 is the type 11, field 3 the entries joined by P and field 4 the kind. The other
    // fields are fixed so that tests can check repair leaves them alone, for example field 1
    // "Serif".
    return QStringList{"11", "Serif", "16", entries.join(P), QString::number(kind), "", "1", "1",
                       "#00ff00"}
        .join(H);
}

QStringList entriesOf(const KAVInfo &item)
{
    // A missing field 3 reads as an empty string, which splits into one empty entry.
    return item.fields().value(3).split(P);
}

} // namespace

// Sensor items: kinds, default entries, repair of older parameters, self-defined levels.
class TestSensor : public QObject
{
    Q_OBJECT

private slots:
    // A fresh KAVInfo(11, 2) is a kind-0 sensor with the kind-0 defaults and field 6 set to "1".
    // Its sensorPara is those defaults joined by P, while a type-0 item has no class list at all.
    void newSensorIsAThermoHygrometer()
    {
        KAVInfo sensor(11, 2);
        QCOMPARE(sensor.fields().value(0), QString("11"));
        QCOMPARE(sensor.fields().value(4), QString("0"));
        QCOMPARE(sensor.fields().value(6), QString("1"));
        QCOMPARE(sensor.sensorType(), 0);
        QCOMPARE(sensor.sensorClassList(), defaultEntries(0));
        QCOMPARE(sensor.sensorPara(), defaultEntries(0).join(P));
        QCOMPARE(KAVInfo(0, 2).sensorClassList(), QStringList());
    }

    // Each row gives the kind passed, the kind stored in field 4, the entry count, and fields 6
    // and 7. Only Modbus sets field 6 to 0, only eight-in-one sets field 7 to 2, and kind 9 falls
    // back to kind 0.
    void setSensorType_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("field6");
        QTest::addColumn<QString>("field7");
        QTest::newRow("thermo-hygrometer") << 0 << 0 << 15 << "1" << "1";
        QTest::newRow("counter") << 1 << 1 << 13 << "1" << "1";
        QTest::newRow("stopwatch") << 2 << 2 << 15 << "1" << "1";
        QTest::newRow("Modbus") << 3 << 3 << 12 << "0" << "1";
        QTest::newRow("eight-in-one") << 4 << 4 << 9 << "1" << "2";
        QTest::newRow("Modbus slave") << 5 << 5 << 11 << "1" << "1";
        QTest::newRow("unknown kind") << 9 << 0 << 15 << "1" << "1";
    }

    void setSensorType()
    {
        QFETCH(int, kind);
        QFETCH(int, stored);
        QFETCH(int, entries);
        QFETCH(QString, field6);
        QFETCH(QString, field7);
        KAVInfo sensor(11, 2);
        sensor.setSensorType(kind);
        QCOMPARE(sensor.fields().value(4), QString::number(stored));
        QCOMPARE(sensor.sensorClassList().size(), entries);
        QCOMPARE(sensor.sensorClassList(), defaultEntries(stored));
        QCOMPARE(sensor.fields().value(6), field6);
        QCOMPARE(sensor.fields().value(7), field7);
        // Whatever the kind, the item keeps nine fields, as many as sensorText builds.
        QCOMPARE(sensor.fields().size(), 9);

        // Stored and read back, the parameter is kept as it is.
        KAVInfo back(0, 2);
        // The text from paraString(true) is read into a type-0 item, which takes its type from the
        // text. Its paraString must then equal the original's.
        back.setParaString(sensor.paraString(true), true);
        QCOMPARE(back.paraString(), sensor.paraString());
    }

    // Lists lacking only trailing entries gain defaults: stopwatch 14 to 15, counter 11 to 13,
    // Modbus slave 8 or 10 to 11, and Modbus 9 to 12. Shorter or malformed lists get the kind's
    // defaults, and unknown or negative kinds become kind 0 with kind-0 defaults.
    void repair_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("storedKind");
        QTest::addColumn<QStringList>("expected");

        const QStringList stopwatch = defaultEntries(2);
        QTest::newRow("stopwatch of 14 gains a 15th")
            << 2 << QStringList(stopwatch.mid(0, 14)) << 2 << (QStringList(stopwatch.mid(0, 14)) << "0");
        QTest::newRow("stopwatch of 13 is rebuilt")
            << 2 << QStringList(stopwatch.mid(0, 13)).replaceInStrings("Stopwatch", "Old") << 2
            << stopwatch;
        QStringList counter = defaultEntries(1).mid(0, 11);
        // Entry 3 set to 50 tells a kept list (it gains two entries) from a rebuilt one (entry 3
        // back to 999).
        counter[3] = "50";
        QTest::newRow("counter of 11 gains two") << 1 << counter << 1 << (QStringList(counter) << "0" << "0");
        QTest::newRow("counter of 10 is rebuilt") << 1 << QStringList(counter.mid(0, 10)) << 1 << defaultEntries(1);
        QStringList slave = defaultEntries(5).mid(0, 8);
        // A changed entry 0 shows whether the list was kept or replaced by defaults.
        slave[0] = "Level";
        QTest::newRow("Modbus slave of 8 gains three")
            << 5 << slave << 5 << (QStringList(slave) << "1" << "0" << "");
        QTest::newRow("Modbus slave of 10 gains one")
            << 5 << (QStringList(slave) << "0" << "1") << 5 << (QStringList(slave) << "0" << "1" << "");
        QStringList modbus = defaultEntries(3).mid(0, 9);
        modbus[0] = "Flow";
        QTest::newRow("Modbus of 9 gains three, display type 0")
            << 3 << modbus << 3 << (QStringList(modbus) << "" << "0" << "");
        QStringList modbusEmptyType = defaultEntries(3);
        // Entry 10 is the Modbus display type, and leaving it empty sends the whole list back to
        // the defaults.
        modbusEmptyType[10] = "";
        QTest::newRow("Modbus with empty display type") << 3 << modbusEmptyType << 3 << defaultEntries(3);
        QStringList eight = defaultEntries(4);
        // Class 2 sits at entry 3. Cutting its settings item to nine values makes the repair
        // rebuild every entry.
        QStringList badClass = eight.at(3).split(C);
        badClass[4] = "2,0,20,2,0,0,1,0,ug"; // nine values
        eight[3] = badClass.join(C);
        QTest::newRow("eight-in-one class of nine values is rebuilt") << 4 << eight << 4
            << defaultEntries(4);
        QStringList sixItems = defaultEntries(4);
        // Entry 8, the wind-direction class, is cut to its first six items. A class with fewer
        // than seven items also causes a rebuild.
        sixItems[8] = sixItems.at(8).split(C).mid(0, 6).join(C);
        QTest::newRow("eight-in-one class of six items is rebuilt") << 4 << sixItems << 4
            << defaultEntries(4);
        QStringList fewClasses = defaultEntries(4).mid(0, 7);
        // Seven entries with entry 0 set to 2 are kept as they are, so having fewer classes alone
        // does not trigger a rebuild.
        fewClasses[0] = "2";
        QTest::newRow("eight-in-one of 7 entries is kept") << 4 << fewClasses << 4 << fewClasses;
        QTest::newRow("thermo-hygrometer of 14 is rebuilt") << 0 << QStringList(defaultEntries(0).mid(0, 14)) << 0
            << defaultEntries(0);
        QTest::newRow("unknown kind becomes a thermo-hygrometer") << 7 << defaultEntries(1) << 0
            << defaultEntries(0);
        QTest::newRow("negative kind") << -1 << defaultEntries(1) << 0 << defaultEntries(0);
        // An empty field 3 reads back as one empty entry and is rebuilt to the counter defaults.
        QTest::newRow("empty parameter") << 1 << QStringList{""} << 1 << defaultEntries(1);
    }

    void repair()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, entries);
        QFETCH(int, storedKind);
        QFETCH(QStringList, expected);
        // A type-0 item reading this text must become type 11 with the repaired kind and entries.
        KAVInfo sensor(0, 2);
        sensor.setParaString(sensorText(kind, entries), true);
        QCOMPARE(sensor.type(), 11);
        QCOMPARE(sensor.fields().value(4), QString::number(storedKind));
        QCOMPARE(entriesOf(sensor), expected);
        QCOMPARE(sensor.fields().value(1), QString("Serif")); // the rest of the item stays

        // updateSensorPara hands the repaired list back and stores it.
        KAVInfo direct(11, 2);
        // setSensorType gives the item all nine fields. Field 4 is then overwritten with the row's
        // raw kind, since setSensorType would store 7 or -1 as 0.
        direct.setSensorType(kind);
        QStringList list = entries;
        QStringList fields = direct.fields();
        fields[4] = QString::number(kind);
        direct.setParaString(fields.join(H)); // now a valid item of that kind
        // updateSensorPara rewrites the list it is given in place. The result must match the one
        // reached through setParaString.
        direct.updateSensorPara(list);
        QCOMPARE(list, expected);
        if (list != entries) // a changed list is stored as well
            QCOMPARE(entriesOf(direct), expected);
    }

    // Entries handed in by the editing layer must have the shape of the kind: an entry
    // holding a separator would shift every entry after it when read back.
    void setSensorParaChecksTheShape()
    {
        KAVInfo sensor(11, 2);
        sensor.setSensorType(1);
        QStringList entries = defaultEntries(1);
        entries[0] = "Visitors";
        // setSensorPara returns true and stores the entries only when the text splits back into
        // the kind's entry count, 13 for a counter.
        QVERIFY(sensor.setSensorPara(entries.join(P)));
        QCOMPARE(sensor.sensorClassList(), entries);

        QStringList shifted = entries;
        shifted[0] = "Visit" + P + "ors";
        // A P inside entry 0 makes 14 entries and ten entries are too few. Both are refused, and
        // the stored list stays as it was.
        QVERIFY(!sensor.setSensorPara(shifted.join(P)));
        QVERIFY(!sensor.setSensorPara(entries.mid(0, 10).join(P)));
        QCOMPARE(sensor.sensorClassList(), entries);

        // An H inside an entry is accepted, but the part between its outer dashes is removed,
        // leaving "pcs--x". The item therefore still has nine fields.
        entries[9] = "pcs" + H + "x";
        QVERIFY(sensor.setSensorPara(entries.join(P)));
        QCOMPARE(sensor.sensorClassList().value(9), QString("pcs--x"));
        QCOMPARE(sensor.fields().size(), 9);

        sensor.setSensorType(4);
        QStringList eight = defaultEntries(4);
        // A C inside the caption gives class 1 an eighth item, so the list is refused.
        eight[2] = QString(eight.at(2)).replace("Humidity", "Hum" + C + "idity");
        QVERIFY(!sensor.setSensorPara(eight.join(P)));
        // A caption ending in a separator head keeps the count of items but not the items.
        eight = defaultEntries(4);
        eight[2] = QString(eight.at(2)).replace("Humidity:  ", "Humidity-K)C(V");
        // Split by C, this caption reads "Humidity" and the colour becomes "K)C(V-red", still
        // seven items in all.
        QCOMPARE(eight.at(2).split(C).size(), 7);
        QVERIFY(!sensor.setSensorPara(eight.join(P)));
        QVERIFY(sensor.setSensorPara(defaultEntries(4).join(P)));
        // An item that is not a sensor refuses any parameter.
        QVERIFY(!KAVInfo(0, 2).setSensorPara(entries.join(P)));
    }

    // classIndex -1 addresses the item's single level text. typeEntry and paraEntry are the
    // entries holding display type and level text, and inside a class the text is the item after
    // the display type.
    void selfDefinedValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("classIndex");
        QTest::addColumn<int>("typeEntry");
        QTest::addColumn<int>("paraEntry");
        QTest::addColumn<int>("item"); // -1: the entry itself
        QTest::newRow("Modbus") << 3 << -1 << 10 << 11 << -1;
        QTest::newRow("Modbus slave") << 5 << -1 << 9 << 10 << -1;
        QTest::newRow("eight-in-one class 2") << 4 << 2 << 3 << 3 << 5;
        QTest::newRow("eight-in-one class 7") << 4 << 7 << 8 << 8 << 5;
    }

    void selfDefinedValues()
    {
        QFETCH(int, kind);
        QFETCH(int, classIndex);
        QFETCH(int, typeEntry);
        QFETCH(int, paraEntry);
        QFETCH(int, item);
        KAVInfo sensor(11, 2);
        sensor.setSensorType(kind);
        // Two level rows in the form levels() builds: S between rows, D for commas.
        const QString text = levels({"0,10,1,20,low", "1,20,1,30,high"});
        sensor.setSelfDefinedType(2, classIndex);
        sensor.setSelfDefinedPara(text, classIndex);
        QCOMPARE(sensor.selfDefinedType(classIndex), 2);
        QCOMPARE(sensor.selfDefinedPara(classIndex), text);
        const QStringList entries = sensor.sensorClassList();
        // Setting a display type and a text must not add or remove entries.
        QCOMPARE(entries.size(), defaultEntries(kind).size());
        if (item < 0) {
            QCOMPARE(entries.at(typeEntry), QString("2"));
            QCOMPARE(entries.at(paraEntry), text);
        } else {
            QCOMPARE(entries.at(typeEntry).split(C).value(item), QString("2"));
            QCOMPARE(entries.at(paraEntry).split(C).value(item + 1), text);
            // The class keeps its seven items after both values are written into it.
            QCOMPARE(entries.at(typeEntry).split(C).size(), 7);
        }
        // A level text never carries the separators of the levels around it.
        sensor.setSelfDefinedPara("a" + P + "b" + C + "c" + H + "d", classIndex);
        // P, C and H each lose their middle and leave "--", so the text can shift neither entries
        // nor class items.
        QCOMPARE(sensor.selfDefinedPara(classIndex), QString("a--b--c--d"));
        QCOMPARE(sensor.sensorClassList().size(), defaultEntries(kind).size());
    }

    // Texts inside the sensor parameter lose only the cores of the separators around
    // their own level; ordinary texts and the levels inside them stay.
    void textsInsideTheParameter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("entry"); // as a counter's unit entry
        QTest::addColumn<QString>("level"); // as a Modbus level text
        // This text holds no full separator of this file, so every path keeps it unchanged.
        const QString ordinary = "PACK)Extra(Value ROCK)N(Volume yyyy K)MM(V dd";
        QTest::newRow("ordinary") << ordinary << ordinary << ordinary;
        QTest::newRow("level separators") << "a" + S + "b" + D + "c" << "a" + S + "b" + D + "c"
                                          << "a" + S + "b" + D + "c";
        QTest::newRow("field separator") << "a" + H + "b" << "a--b" << "a--b";
        // Separators of the same dash-wrapped shape lose their middle both in an entry and in a
        // level text.
        QTest::newRow("preview separator") << "a-K)SP(V-b" << "a--b" << "a--b";
        QTest::newRow("summary separator") << "a-K)HPHMSG(V-b" << "a--b" << "a--b";
        // C is kept in a counter entry but stripped from a level text.
        QTest::newRow("class separator") << "a" + C + "b" << "a" + C + "b" << "a--b";
        // As an entry, the trailing head and the P that joins it to the next entry form a second
        // P, shifting the list, so it is refused. As a level text, only the dangling head is cut,
        // leaving "a-".
        QTest::newRow("head joining the next entry") << "a-K)P(V" << "-" << "a-";
        // Removing the inner "K)H(V" leaves "K)SP(V", which is removed as well, so neither layer
        // remains.
        QTest::newRow("nested") << "<K)K)H(VSP(V>" << "<>" << "<>";
        // With P's core nested the same way, the counter entry is refused like the "-" rows, and
        // the level text loses both layers.
        QTest::newRow("nested entry separator") << "<K)K)P(VP(V>" << "-" << "<>";
    }

    void textsInsideTheParameter()
    {
        QFETCH(QString, text);
        QFETCH(QString, entry);
        QFETCH(QString, level);
        KAVInfo sensor(11, 2);
        sensor.setSensorType(1);
        QStringList entries = defaultEntries(1);
        entries[9] = text;
        // "-": an entry separator shifts the entries, and the text is refused.
        QCOMPARE(sensor.setSensorPara(entries.join(P)), entry != "-");
        // After a refusal the counter keeps its default entry 9, which is empty.
        QCOMPARE(sensor.sensorClassList().value(9), entry == "-" ? QString() : entry);

        KAVInfo modbus(11, 2);
        modbus.setSensorType(3);
        modbus.setSelfDefinedPara(text);
        QCOMPARE(modbus.selfDefinedPara(), level);
        // Both items must survive a write through paraString(true) and a read with every field
        // unchanged.
        for (KAVInfo *item : {&sensor, &modbus}) {
            KAVInfo back(0, 2);
            back.setParaString(item->paraString(true), true);
            QCOMPARE(back.fields(), item->fields());
        }
    }

    void selfDefinedValuesOfOtherKinds()
    {
        // Kinds 0, 1 and 2 hold no self-defined values. The setters change nothing, and the
        // getters give 0 and an empty text.
        for (int kind : {0, 1, 2}) {
            KAVInfo sensor(11, 2);
            sensor.setSensorType(kind);
            const QString before = sensor.paraString();
            sensor.setSelfDefinedType(2, -1);
            sensor.setSelfDefinedLevels(2, -1);
            QCOMPARE(sensor.paraString(), before);
            QCOMPARE(sensor.selfDefinedType(-1), 0);
            QCOMPARE(sensor.selfDefinedPara(-1), QString());
        }
        KAVInfo eight(11, 2);
        eight.setSensorType(4);
        const QString before = eight.paraString();
        // For eight-in-one, index 8 and index -1 name no class, so neither call changes the
        // parameter.
        eight.setSelfDefinedType(1, 8); // no class 8
        eight.setSelfDefinedType(1, -1);
        QCOMPARE(eight.paraString(), before);
        QCOMPARE(eight.selfDefinedPara(8), QString());
        KAVInfo caption(0, 2);
        // A caption item ignores the call and keeps its default fields.
        caption.setSelfDefinedLevels(1, -1);
        QCOMPARE(caption.selfDefinedType(-1), 0);
        QCOMPARE(caption.fields(), KAVInfo(0, 2).fields());
    }

    void setSelfDefinedLevelsStoresABuiltInTable()
    {
        KAVInfo sensor(11, 2);
        sensor.setSensorType(4);
        sensor.setSelfDefinedPara(QString(), 7);
        QCOMPARE(sensor.selfDefinedPara(7), QString());
        // setSelfDefinedLevels writes the rows of the given levelTable table as a level text.
        // Table 2 for class 7 puts the kWindByCode levels into item 6 of entry 8.
        sensor.setSelfDefinedLevels(2, 7);
        QCOMPARE(sensor.sensorClassList().value(8).split(C).value(6), levels(kWindByCode));

        KAVInfo modbus(11, 2);
        modbus.setSensorType(3);
        modbus.setSelfDefinedLevels(3, -1);
        // Table 3 gives its 18 rows, joined by S, as the Modbus level text.
        QCOMPARE(modbus.selfDefinedPara(-1).split(S).size(), 18);
        modbus.setSelfDefinedLevels(0, -1); // no table: no levels
        QCOMPARE(modbus.selfDefinedPara(-1), QString());
    }

    void levelTables()
    {
        QStringList rows;
        // Table 1 gives nine rows of degree ranges, the first covering 337.5 to 360 ahead of 0 to
        // 22.5. Rows are appended to what the list already holds.
        KAVInfo::levelTable(rows, 1);
        QCOMPARE(rows, (QStringList{"1,337.5,0,360,  北风", "1,0,0,22.5,  北风",
                                    "1,22.5,0,67.5,东北风", "1,67.5,0,112.5,  东风",
                                    "1,112.5,0,157.5,东南风", "1,157.5,0,202.5,  南风",
                                    "1,202.5,0,247.5,西南风", "1,247.5,0,292.5,  西风",
                                    "1,292.5,0,337.5,西北风"}));
        rows.clear();
        KAVInfo::levelTable(rows, 2);
        QCOMPARE(rows, kWindByCode);

        rows = QStringList{"kept"};
        KAVInfo::levelTable(rows, 3);
        QCOMPARE(rows.size(), 19); // appended
        rows.removeFirst();
        QCOMPARE(rows.first(), QString("1,0.0,1,0.2,风级:  0级风"));
        QCOMPARE(rows.at(10), QString("1,24.5,1,28.4,风级: 10级风"));
        QCOMPARE(rows.last(), QString("1,56.1,1,61.2,风级: 17级风"));
        // These are the lower bounds of the 18 rows of table 3, in order.
        const double lows[] = {0.0, 0.3, 1.6, 3.4, 5.5, 8.0, 10.8, 13.9, 17.2,
                               20.8, 24.5, 28.5, 32.7, 37.0, 41.5, 46.2, 51.0, 56.1};
        for (int force = 0; force < 18; ++force) {
            const QStringList v = rows.at(force).split(',');
            QCOMPARE(v.size(), 5);
            QCOMPARE(v.at(0), QString("1"));
            QCOMPARE(v.at(2), QString("1"));
            QCOMPARE(v.at(1).toDouble(), lows[force]);
            QCOMPARE(v.at(1), QString::number(lows[force], 'f', 1));
            // The force number is right-aligned in three characters, so 0 gets two spaces and 10
            // gets one.
            QCOMPARE(v.at(4), QString("风级:%1级风").arg(force, 3));
            if (force > 0) // ranges touch without overlapping at one decimal
                QCOMPARE(qRound((v.at(1).toDouble() -
                                 rows.at(force - 1).split(',').at(3).toDouble()) * 10), 1);
        }

        // Tables 0, 4 and -1 add no rows to the list.
        for (int table : {0, 4, -1}) {
            QStringList none;
            KAVInfo::levelTable(none, table);
            QVERIFY(none.isEmpty());
        }
    }

    void showStyleAndSpeedFollowTheEntries()
    {
        KAVInfo stopwatch(11, 2);
        stopwatch.setSensorType(2);
        // Defaults give style 2 for stopwatch, counter and Modbus, speed 4 for the counter and 0
        // for Modbus.
        QCOMPARE(stopwatch.showStyle(), 2);
        QStringList e = stopwatch.sensorClassList();
        e[6] = "1";
        e[7] = "6";
        // Stopwatch entries 6 and 7 set to 1 and 6 give style 1 and speed 6.
        QVERIFY(stopwatch.setSensorPara(e.join(P)));
        QCOMPARE(stopwatch.showStyle(), 1);
        QCOMPARE(stopwatch.showSpeed(), 6);

        KAVInfo counter(11, 2);
        counter.setSensorType(1);
        QCOMPARE(counter.showStyle(), 2);
        QCOMPARE(counter.showSpeed(), 4);
        e = counter.sensorClassList();
        // Counter entry 11 set to 1 gives style 1.
        e[11] = "1";
        QVERIFY(counter.setSensorPara(e.join(P)));
        QCOMPARE(counter.showStyle(), 1);

        // An old counter of 11 entries reads its speed from the repaired list.
        KAVInfo old(0, 2);
        // Even with false as the second argument the 11 entries are repaired, and entry 12 comes
        // out 0. The speed is therefore 0 rather than the default 4.
        old.setParaString(sensorText(1, defaultEntries(1).mid(0, 11)), false);
        QCOMPARE(old.showSpeed(), 0);

        KAVInfo modbus(11, 2);
        modbus.setSensorType(3);
        QCOMPARE(modbus.showStyle(), 2);
        QCOMPARE(modbus.showSpeed(), 0);
    }
};

SORVANE_TEST_MAIN(TestSensor)
#include "tst_sensor.moc"
