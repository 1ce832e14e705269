/*
 * Tests how KAVInfo reads and writes its item texts: fields joined by the separator H, read back
 * with setParaString and written with paraString. The upgrade rows feed old type codes, short or
 * long field lists, timer dates, picture names, turn values and colour forms, then check the type,
 * the field count and chosen fields, and read the result back once more. The sheet tests pair type
 * 9 items with KAVTableModel and an outside peer script that packs, unpacks and writes the JSON
 * table, covering the size prefix, separator cleaning and cell text. The last test checks that
 * setDefaultPara resets a whole item and builds its helper objects.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "editors/KAVTableModel.h"
#include "model/KAVInfo.h"
#include "support/TestSupport.h"

namespace {

// Separator between the fields of an item text; every test joins and splits whole texts with it.
const QString H = QStringLiteral("-K)H(V-");
// Separator between the entries packed inside a single field; the old sensor row joins
// thermoEntries with it into field 3.
const QString P = QStringLiteral("-K)P(V-");

// Fifteen entries that the old sensor row packs into one field with P.
QStringList thermoEntries()
{
    return {"0", "Thermometer", "#ff0000", "0", "1", "1", "Humidity", "#ff0000",
            "%RH", "0", "0", "0", "1", "1", "1"};
}

// The default fields of a type with some of them replaced.
QStringList defaultsWith(int type, const QMap<int, QString> &changes)
{
    // Starts from the fields of a new item of the type, so each key in changes must be an index
    // below that type's default field count.
    QStringList f = KAVInfo(type, 2).fields();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        f[it.key()] = it.value();
    return f;
}

// Pads head with fill up to count, for example repeated({"0", "Hi"}, 15, "7") gives "0", "Hi" and
// thirteen "7"s; a head already count long or longer comes back unchanged.
QStringList repeated(const QStringList &head, int count, const QString &fill)
{
    QStringList f = head;
    while (f.size() < count)
        f << fill;
    return f;
}

} // namespace

// Reading item texts: old codes, short lists, colour forms and the packed sheet table.
class TestInfoText : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a raw field list joined with H, the type and field count expected after reading,
    // and field checks.
    void upgrade_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("checks"); // "field=value"; {font}: default family

        // Code 10 is expected to read as type 11 with 9 fields, keeping the family in field 1.
        QTest::newRow("old sensor code")
            << QStringList{"10", "Serif", "16", thermoEntries().join(P), "0", "", "1", "1", "#ff0000"}
            << 11 << 9 << QStringList{"0=11", "1=Serif", "4=0", "6=1"};
        // An unknown type 12 with four fields, like -1 and a non-number below, is expected to fall
        // back to a type 0 item with its defaults.
        QTest::newRow("type 12, short") << QStringList{"12", "a", "b", "c", "d"} << 0 << 22
            << QStringList{"0=0", "1=PleaseInputMsg", "2=19", "20=#000000", "21=1"};
        QTest::newRow("type -1, full") << repeated({"-1"}, 22, "x") << 0 << 22
            << QStringList{"0=0", "1=PleaseInputMsg", "20=random"};
        QTest::newRow("type not a number") << QStringList{"abc", "x"} << 0 << 22
            << QStringList{"0=0", "1=PleaseInputMsg"};
        // A text with no separator at all is a lone type field: type 5 gets 14 fields with field 3
        // empty and fields 12 and 13 at 1.
        QTest::newRow("no separator") << QStringList{"5"} << 5 << 14
            << QStringList{"3=", "12=1", "13=1"};
        // A 16-field caption keeps its own values and gets "0" in fields 16 to 19 plus fixed
        // values for 20 and 21, while the 15-field caption below falls back to the defaults.
        QTest::newRow("caption of 16")
            << QStringList{"0", "Hi", "3", "2", "1", "#00ff00", "Serif", "12", "1", "0", "1", "2",
                           "0", "0", "1", "1"}
            << 0 << 22
            << QStringList{"1=Hi", "5=#00ff00", "6=Serif", "15=1", "16=0", "17=0", "18=0", "19=0",
                           "20=#000000", "21=0"};
        QTest::newRow("caption of 15") << repeated({"0", "Hi"}, 15, "7") << 0 << 22
            << QStringList{"1=PleaseInputMsg", "2=19", "7=0", "20=#000000", "21=1"};
        QTest::newRow("animation of 16") << repeated({"7", "Hi"}, 16, "1") << 7 << 19
            << QStringList{"1=Hi", "15=1", "16=0", "17=0", "18=0"};
        // Field 2 holds the name blue and is expected as #0000ff; field 3 copies that value, and
        // fields from 6 on take the type's defaults with the family of a new item.
        QTest::newRow("dial of 10")
            << QStringList{"2", "#00ff00", "blue", "#0000ff", "#010101", "5", "txt", "Serif", "30",
                           "#00ffff"}
            << 2 << 27
            << QStringList{"1=#00ff00", "2=#0000ff", "3=#0000ff", "4=#010101", "5=5", "6=",
                           "7={font}", "8=16", "9=#ff0000", "10=0", "11=0", "12={font}", "13=16",
                           "14=#ff0000", "15=0", "16=0", "17={font}", "18=16", "19=#ff0000",
                           "20=0", "21=0", "22=#ff0000", "23=0", "24=0", "25=#ff0000", "26=0"};
        QTest::newRow("date of 14")
            << QStringList{"3", "Serif", "15", "1", "0", "0", "1", "yy.MM.dd", "0", "HH:mm", "blue",
                           "#ff0000", "#00ff00", "0"}
            << 3 << 19
            << QStringList{"10=#0000ff", "12=#00ff00", "14=0", "15=0", "16=3", "18=#ff0000"};
        // Twelve timer fields with the target date in field 3; field 12 is expected as 0 for a
        // past date and 1 for a future one.
        const QStringList timer12{"5", "T", "#00ff00", "2020-01-01", "00:00:00", "1", "1111",
                                  "D-H-M-S", "1", "0", "Serif", "16"};
        QTest::newRow("timer in the past") << timer12 << 5 << 14
            << QStringList{"12=0", "13=1", "3=2020-01-01"};
        QStringList future = timer12;
        future[3] = "2999-12-31";
        QTest::newRow("timer in the future") << future << 5 << 14 << QStringList{"12=1", "13=1"};
        // A target that is no moment keeps the default kind, count-down.
        QStringList noDate = timer12;
        noDate[3] = "";
        QTest::newRow("timer without target date") << noDate << 5 << 14 << QStringList{"12=1", "13=1"};
        // Only the kind is checked here; the unreadable date text itself is left unchecked.
        QStringList badDate = timer12;
        badDate[3] = "tomorrow";
        QTest::newRow("timer with unreadable date") << badDate << 5 << 14 << QStringList{"12=1"};
        // A 13-field timer with a future date, expected to read like the 12-field one.
        QStringList timer13 = timer12;
        timer13 << "0";
        timer13[3] = "2999-12-31";
        QTest::newRow("timer of 13") << timer13 << 5 << 14 << QStringList{"12=1", "13=1"};
        // A full 14-field timer keeps its kind in field 12 even though its date is past.
        QTest::newRow("full timer keeps its kind")
            << defaultsWith(5, {{3, "2020-01-01"}, {12, "1"}, {13, "0"}}) << 5 << 14
            << QStringList{"12=1", "13=0"};
        // A picture name with one dash-separated part clears both field 1 and field 13; the
        // three-part name below keeps both.
        QTest::newRow("picture of one part") << defaultsWith(1, {{1, "abc"}, {13, "1-2-3-4"}}) << 1
            << 17 << QStringList{"1=", "13="};
        QTest::newRow("picture of three parts") << defaultsWith(1, {{1, "gif-3-0"}, {13, "1-2-3-4"}})
            << 1 << 17 << QStringList{"1=gif-3-0", "13=1-2-3-4"};
        // A sensor without a packed level field is expected to get the family of a new item, an
        // empty field 5 and field 6 at 0.
        QTest::newRow("short sensor") << QStringList{"11", "Serif", "16"} << 11 << 9
            << QStringList{"1={font}", "4=0", "5=", "6=0", "7=1"};
        QTest::newRow("short lunar") << QStringList{"8", "Serif", "16"} << 8 << 4
            << QStringList{"1={font}", "3=#ff0000"};
        // A rich text item already 7 fields long keeps them, so field 6 is still z.
        QTest::newRow("longer text keeps its fields") << repeated({"6", "", "17", "2", "0"}, 7, "z")
            << 6 << 7 << QStringList{"6=z"};

        // Turns are quarter turns 0..3, as setRotate stores them; anything else is no turn.
        struct T { int type; int field; const char *in; const char *out; };
        // Each row names type, field, stored turn and expected turn; for example type 7 field 18
        // keeps 2 but reads 7 as 0.
        const T turns[] = {{0, 18, "5", "0"}, {0, 18, "4", "0"}, {0, 18, "-1", "0"},
                           {7, 18, "7", "0"}, {7, 18, "2", "2"}, {1, 10, "6", "0"},
                           {1, 10, "1", "1"}, {1, 10, "-4", "0"}, {4, 4, "-2", "0"},
                           {4, 4, "3", "3"}};
        for (const T &t : turns) {
            // The row name joins type, field and input so the table rows stay distinct; the count
            // comes from fullFieldCount for the type.
            QTest::addRow("turn %d/%d %s", t.type, t.field, t.in)
                << defaultsWith(t.type, {{t.field, t.in}}) << t.type
                << KAVInfo::fullFieldCount(t.type)
                << QStringList{QString("%1=%2").arg(t.field).arg(t.out)};
        }

        // Colour forms.
        struct C { int type; int field; const char *in; const char *out; };
        // Colour names become hex and random1 and random2 become random in most fields, while
        // unknown names and empty give #000000. Fields 2/9, 3/18, 11/8 and 0/20 keep the name red
        // as text; random in type 2 field 1 and JBZ1 in type 3 field 11 become #000000.
        const C colours[] = {
            {0, 5, "random2", "random"}, {0, 5, "random1", "random"}, {0, 5, "random", "random"},
            {0, 5, "red", "#ff0000"}, {0, 5, "JBZ3", "JBZ3"}, {0, 5, "#00ff00", "#00ff00"},
            {0, 5, "", "#000000"}, {0, 5, "nonsense", "#000000"}, {7, 5, "random2", "random"},
            {5, 2, "blue", "#0000ff"}, {5, 2, "random", "random"}, {8, 3, "green", "#008000"},
            {2, 1, "random", "#000000"}, {2, 4, "red", "#ff0000"}, {3, 11, "JBZ1", "#000000"},
            {3, 12, "#abcdef", "#abcdef"}, {2, 9, "red", "red"}, {3, 18, "red", "red"},
            {11, 8, "red", "red"}, {0, 20, "red", "red"},
        };
        for (const C &c : colours) {
            QTest::addRow("colour %d/%d %s", c.type, c.field, c.in)
                << defaultsWith(c.type, {{c.field, c.in}}) << c.type
                << KAVInfo::fullFieldCount(c.type)
                << QStringList{QString("%1=%2").arg(c.field).arg(c.out)};
        }
    }

    // Reads the row into an item that starts as type 0, so the type checked is the one the text
    // gives.
    void upgrade()
    {
        QFETCH(QStringList, input);
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(QStringList, checks);
        KAVInfo item(0, 2);
        item.setParaString(input.join(H), true);
        QCOMPARE(item.type(), type);
        QCOMPARE(item.fields().size(), count);
        // check is copied so that replacing {font} leaves the row data alone.
        for (QString check : checks) {
            // The family a new item of the type starts with.
            check.replace("{font}", KAVInfo(type, 2).fontFamily());
            const int eq = check.indexOf('=');
            // The index is the text before '='; fields().value gives an empty string past the end,
            // so a check such as "3=" also holds if the field is missing.
            const int field = check.left(eq).toInt();
            QCOMPARE(QString("%1=%2").arg(field).arg(item.fields().value(field)), check);
        }
        // What was read is complete: it reads back unchanged.
        KAVInfo again(0, 2);
        // Writes with paraString(true) and reads back with the same flag, so a stable read must
        // come back field for field.
        again.setParaString(item.paraString(true), true);
        if (type != 5) // an old timer's kind depends on the clock; the rest is stable
            QCOMPARE(again.fields(), item.fields());
    }

    // A complete text reads as its parts, whether they hold the defaults, other values,
    // empty parts or runs of separators; items read from one text stay apart.
    void completeTextsReadAsTheirParts_data()
    {
        // Each row is one text whose fields must come back exactly as split by H, empty parts
        // kept.
        QTest::addColumn<QString>("text");
        const QString caption = KAVInfo(0, 2).paraString();
        QTest::newRow("caption defaults") << caption;
        QTest::newRow("caption of others")
            << defaultsWith(0, {{1, "Hi"}, {2, "3"}, {5, "#00ff00"}, {6, "Serif"}, {21, "0"}}).join(H);
        // Extra fields beyond the caption's count, one of them empty, must survive the read.
        QTest::newRow("longer caption") << caption + H + "x" + H + H + "0";
        QTest::newRow("empty parts") << defaultsWith(0, {{1, ""}, {20, ""}, {21, ""}}).join(H);
        // Field 1 ends in the head of the separator, and one more head follows the last field, so
        // the text holds runs that only a strict split by H keeps apart.
        QTest::newRow("runs of separators") << defaultsWith(0, {{1, "a-K)H(V"}}).join(H) + "-K)H(V-";
        QTest::newRow("picture") << defaultsWith(1, {{1, "gif-3-0"}}).join(H);
        QTest::newRow("sheet") << KAVInfo(9, 2).paraString();
        QTest::newRow("rich text, longer") << repeated({"6", "", "17", "2", "0"}, 7, "0").join(H);
    }

    void completeTextsReadAsTheirParts()
    {
        QFETCH(QString, text);
        // Two items read the same text; changing the first must not reach the second, and the
        // second's stop must stay the type's default.
        KAVInfo first(0, 2), second(0, 2);
        first.setParaString(text, true);
        second.setParaString(text, true);
        QCOMPARE(first.fields(), text.split(H, Qt::KeepEmptyParts));
        first.setStop(9);
        first.setContent("changed");
        QCOMPARE(second.fields(), text.split(H, Qt::KeepEmptyParts));
        QCOMPARE(KAVInfo(first.type(), 2).stop(), second.stop());
    }

    // The peer packs the JSON; the item must hold the plain JSON as its content and in the
    // unpacked text, and write the packed field byte for byte as the peer did.
    void sheetPackedByPeer()
    {
        QFile f(testsupport::dataFile("info/sheet.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray json = f.readAll();
        bool ok = false;
        const QByteArray packed = testsupport::runPeer("sheetpack.py", {"pack"}, json, &ok);
        QVERIFY(ok);

        KAVInfo sheet(9, 2);
        // Six leading fields, then the packed table as field 6, read with the packed flag true.
        sheet.setParaString(QStringList{"9", "2", "0", "18", "4", "1", QString::fromLatin1(packed)}
                                .join(H), true);
        QCOMPARE(sheet.type(), 9);
        QCOMPARE(sheet.content(), QString::fromUtf8(json));
        QCOMPARE(KAVTableModel::of(&sheet)->documentData(), json);
        QCOMPARE(sheet.paraString(false).split(H).value(6), QString::fromUtf8(json));
        // Field 3 of the text, 18 here, is expected back as the show style.
        QCOMPARE(sheet.showStyle(), 18);

        const QStringList stored = sheet.paraString(true).split(H);
        QCOMPARE(stored.size(), 7);
        QCOMPARE(stored.mid(0, 6), (QStringList{"9", "2", "0", "18", "4", "1"}));
        QCOMPARE(stored.at(6), QString::fromLatin1(packed)); // same zlib, same bytes
        const QByteArray back =
            testsupport::runPeer("sheetpack.py", {"unpack"}, stored.at(6).toLatin1(), &ok);
        QVERIFY(ok);
        QCOMPARE(back, json);
    }

    // Read with the flag false, field 6 is plain JSON; writing with true must pack it so that the
    // peer unpacks the same bytes.
    void sheetFromTheEditingLayerIsPackedOnWrite()
    {
        QFile f(testsupport::dataFile("info/sheet.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray json = f.readAll();
        KAVInfo sheet(9, 2);
        sheet.setParaString(QStringList{"9", "1", "1", "17", "3", "0", QString::fromUtf8(json)}
                                .join(H), false);
        QCOMPARE(sheet.content(), QString::fromUtf8(json));
        QCOMPARE(KAVTableModel::of(&sheet)->rowCount(), 2);
        bool ok = false;
        const QByteArray back = testsupport::runPeer(
            "sheetpack.py", {"unpack"}, sheet.paraString(true).split(H).value(6).toLatin1(), &ok);
        QVERIFY(ok);
        QCOMPARE(back, json);
    }

    // The size in front of a packed table is checked before anything is inflated, and
    // the stream must give exactly that size; anything else is an empty table.
    void sheetPackedSize_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("read");
        QFile f(testsupport::dataFile("info/sheet.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray json = f.readAll();
        bool ok = false;
        // Decoded from Base64 so that the size prefix can be rebuilt around the raw stream.
        const QByteArray packed = QByteArray::fromBase64(
            testsupport::runPeer("sheetpack.py", {"pack"}, json, &ok));
        QVERIFY(ok);
        const quint32 size = quint32(json.size());
        // Writes the declared size as four big-endian bytes before the stream, then Base64; for
        // example 256 gives bytes 00 00 01 00.
        auto withSize = [&](quint32 declared, const QByteArray &stream) {
            QByteArray b;
            for (int shift : {24, 16, 8, 0})
                b.append(char((declared >> shift) & 0xFF));
            return QString::fromLatin1((b + stream).toBase64());
        };
        // Drops the four size bytes of the peer's output, leaving only the compressed stream that
        // withSize prefixes again.
        const QByteArray stream = packed.mid(4);
        const quint32 limit = KAVTableModel::maxDocumentBytes;
        QTest::newRow("as packed") << withSize(size, stream) << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not Base64") << "%%%" << false;
        // Declares 16 bytes, but what follows is not a zlib stream.
        QTest::newRow("not zlib")
            << QString::fromLatin1(QByteArray("\0\0\0\x10garbage!", 11).toBase64()) << false;
        QTest::newRow("size only") << "AAAAAA==" << false;
        QTest::newRow("a colour (2 GB declared)") << "#ff0000" << false;
        QTest::newRow("above the limit") << withSize(limit + 1, stream) << false;
        QTest::newRow("4 GB") << withSize(0xFFFFFFFFu, stream) << false;
        // The declared size must match the inflated data exactly, so one byte less or more both
        // fail.
        QTest::newRow("less than the data") << withSize(size - 1, stream) << false;
        QTest::newRow("more than the data") << withSize(size + 1, stream) << false;
        QTest::newRow("zero") << withSize(0, stream) << false;
        QTest::newRow("stream cut short")
            << withSize(size, stream.left(stream.size() - 6)) << false;
    }

    // Each row's text is field 6 of a sheet; the item keeps 7 fields even when the table cannot be
    // read.
    void sheetPackedSize()
    {
        QFETCH(QString, field);
        QFETCH(bool, read);
        QFile f(testsupport::dataFile("info/sheet.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray json = f.readAll();
        KAVInfo sheet(9, 2);
        sheet.setParaString(QStringList{"9", "1", "1", "17", "3", "0", field}.join(H), true);
        QCOMPARE(sheet.fields().size(), 7);
        // A field that cannot be read gives an empty table.
        QCOMPARE(sheet.content(), read ? QString::fromUtf8(json) : QString());
        // An unreadable table must equal the document of a new, empty KAVTableModel.
        QCOMPARE(KAVTableModel::of(&sheet)->documentData(), read ? json : KAVTableModel().documentData());
        QCOMPARE(KAVTableModel::of(&sheet)->rowCount(), read ? 2 : 0);
    }

    // Tables from documents go through the same cleaning as every operator text: only
    // the cores of the field, preview and summary separators go.
    void sheetTextsFromDocuments_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("stored");
        // Text that only resembles separators must pass through unchanged.
        QTest::newRow("ordinary") << "PACK)Extra(Value ROCK)N(Volume yyyy K)MM(V dd"
                                  << "PACK)Extra(Value ROCK)N(Volume yyyy K)MM(V dd";
        QTest::newRow("sensor levels") << "a-K)P(V-b-K)d(V-c" << "a-K)P(V-b-K)d(V-c";
        QTest::newRow("field separator") << "a-K)H(V-b" << "a--b";
        QTest::newRow("ending in a separator head") << "a-K)H(V" << "a-";
        QTest::newRow("preview separator") << "x-K)SP(V-y" << "x--y";
        QTest::newRow("summary separator") << "x-K)HPHMSG(V-y" << "x--y";
        // Removing the inner core leaves another core, which must go too, so only the brackets
        // remain.
        QTest::newRow("nested") << "<K)K)H(VH(V>" << "<>";
    }

    void sheetTextsFromDocuments()
    {
        QFETCH(QString, cell);
        QFETCH(QString, stored);
        // Builds a one-cell table holding text and has the peer write it as a document; an empty
        // array if the peer fails.
        auto document = [](const QString &text) {
            const QJsonObject c{{"Font", "tlei,13,0,0,0"}, {"Text", text}, {"FColor", "#ff0000"},
                                {"align", 132}, {"BColor", "#000000"}};
            const QJsonObject table{{"colWidths", QJsonArray{40}}, {"rowHeights", QJsonArray{14}},
                                    {"gridColor", "#ff0000"}, {"cells", QJsonArray{QJsonArray{c}}},
                                    {"merges", QJsonArray()}};
            bool ok = false;
            const QByteArray doc = testsupport::runPeer("tabledoc.py", {"write"}, QJsonDocument(table).toJson(), &ok);
            return ok ? doc : QByteArray();
        };
        const QByteArray json = document(cell);
        bool ok = false;
        const QByteArray packed = testsupport::runPeer("sheetpack.py", {"pack"}, json, &ok);
        QVERIFY(ok);
        KAVInfo sheet(9, 2);
        sheet.setParaString(QStringList{"9", "1", "1", "17", "3", "0", QString::fromLatin1(packed)}
                                .join(H), true);
        // The expected document is written by the same peer from the cleaned text, so the only
        // difference lies in the cell.
        const QByteArray expected = document(stored);
        QCOMPARE(sheet.content(), QString::fromUtf8(expected));
        QCOMPARE(KAVTableModel::of(&sheet)->documentData(), expected);
        QCOMPARE(sheet.paraString(false).split(H).size(), 7);
        KAVInfo back(0, 2);
        // An item starting as type 0 must read the packed text back to the same fields.
        back.setParaString(sheet.paraString(true), true);
        QCOMPARE(back.fields(), sheet.fields());
    }

    // A separator typed into a cell does not split the item's unpacked text form.
    void separatorsTypedIntoCells()
    {
        KAVInfo sheet(9, 2);
        // The width is set before the cell is written, then the typed separator must not add
        // fields to the unpacked text.
        KAVTableModel::of(&sheet)->setRectWidth(100);
        KAVTableModel::of(&sheet)->setData(KAVTableModel::of(&sheet)->index(0, 0), "a-K)H(V-b");
        const QString text = sheet.paraString(false);
        QCOMPARE(text.split(H).size(), 7);
        KAVInfo copy(9, 2);
        copy.setParaString(text, false);
        // The copy read from the unpacked text must give the typed cell text back unchanged.
        QCOMPARE(KAVTableModel::of(&copy)->data(KAVTableModel::of(&copy)->index(0, 0)).toString(), QString("a-K)H(V-b"));
        QCOMPARE(KAVTableModel::of(&copy)->documentData(), KAVTableModel::of(&sheet)->documentData());
    }

    // Each call must replace type and fields together; code 10 leaves the item alone and an
    // unknown code gives type 0 defaults.
    void setDefaultParaReplacesTheWholeItem()
    {
        KAVInfo item(0, 2);
        item.setDefaultPara(3);
        QCOMPARE(item.type(), 3);
        QCOMPARE(item.fields(), KAVInfo(3, 2).fields());
        item.setDefaultPara(10); // the old sensor code changes nothing
        QCOMPARE(item.type(), 3);
        item.setDefaultPara(42);
        QCOMPARE(item.fields(), KAVInfo(0, 2).fields());
        item.setDefaultPara(4);
        // Type 4 must come with a video reader and type 9 with a table model.
        QVERIFY(item.videoReader());
        item.setDefaultPara(9);
        QVERIFY(KAVTableModel::of(&item));
    }
};

// Q_OBJECT in a .cpp needs its moc output included in this same file.
SORVANE_TEST_MAIN(TestInfoText)
#include "tst_infotext.moc"
