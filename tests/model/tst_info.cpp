/*
 * Checks KAVInfo, an item whose state is a list of text fields joined by the separator H. The
 * tests cover field counts and defaults per type, which field each accessor reads and writes, what
 * accessors return for fields a type lacks, the separator cleaning of operator text, round trips
 * through paraString, setParaString and clone, and the picture and video paths. The anonymous
 * namespace builds a table from accessor names to Accessor, so data rows can name any getter and
 * setter pair as text. The video tests install FrameReader or FakeReader through
 * KAVVideoToImageList::setFactory and reset it with an empty function before returning.
 */
#include <QDir>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include <functional>

#include "model/KAVInfo.h"
#include "render/KAVVideoToImageList.h"
#include "support/TestSupport.h"

namespace {

// A sheet's content is its table's document, as the table writes it.
const char kOneCellTable[] =
    "{\n    \"cells\": [\n        {\n            \"BColor\": \"#000000\",\n"
    "            \"FColor\": \"#ff0000\",\n            \"Font\": \"tlei,13,0,0,0\",\n"
    "            \"Text\": \"t\",\n            \"align\": 132\n        }\n    ],\n"
    "    \"colWidths\": \"40\",\n    \"gridColor\": \"#ff0000\",\n    \"merges\": [\n    ],\n"
    "    \"rowHeights\": \"14\"\n}\n";

using Field = KAVInfo::Field;
// The field separator. paraString joins fields with it, and tests join field lists with it to
// build the text of a stored document.
const QString H = QStringLiteral("-K)H(V-");
// Placeholder in expected values, replaced with the font family the test works out before
// comparing.
const QString kFont = QStringLiteral("{font}");

// Reads and writes one accessor through its text form, so that rows of one table can
// name accessors of any value type.
struct Accessor {
    // get reads through the getter and renders the result with toText. set parses the text with
    // the fromText for the setter's argument type, with references and const removed, so a setter
    // taking const QString & parses to QString.
    std::function<QString(const KAVInfo &)> get;
    std::function<void(KAVInfo &, const QString &)> set;
};

QString toText(int v) { return QString::number(v); }
// Booleans travel as "1" and "0", the form the field lists hold.
QString toText(bool v) { return v ? "1" : "0"; }
// QString::number keeps six significant digits here, so 1.25 reads as "1.25".
QString toText(double v) { return QString::number(v); }
QString toText(const QString &v) { return v; }

// Only declared. The four specialisations below are the only value types an accessor can parse,
// and any other type would fail to link.
template <class T> T fromText(const QString &v);
// toInt gives 0 for text that is not a number.
template <> int fromText<int>(const QString &v) { return v.toInt(); }
// Only "1" is true; any other text is false.
template <> bool fromText<bool>(const QString &v) { return v == "1"; }
template <> double fromText<double>(const QString &v) { return v.toDouble(); }
template <> QString fromText<QString>(const QString &v) { return v; }

// R is the getter's return type and A the setter's parameter type. SR, the setter's return type,
// is ignored, so setters that return a success flag, such as setTimerUnitCaption, fit as well.
template <class R, class SR, class A>
Accessor accessor(R (KAVInfo::*get)() const, SR (KAVInfo::*set)(A))
{
    // The member pointers are captured by value, so each Accessor stays usable as long as the
    // table lives.
    return {[get](const KAVInfo &i) { return toText((i.*get)()); },
            [set](KAVInfo &i, const QString &v) { (i.*set)(fromText<std::decay_t<A>>(v)); }};
}

const QHash<QString, Accessor> &accessors()
{
    // Built once, on the first call, by an immediately invoked lambda. C++ runs the initialisation
    // of a function-local static only once, even with concurrent callers.
    static const QHash<QString, Accessor> all = [] {
        QHash<QString, Accessor> a;
// #g turns the getter's name into the key, so data rows name accessors by their getter. A row
// naming an accessor that is not listed here fails the contains check in the test.
#define ACC(g, s) a.insert(#g, accessor(&KAVInfo::g, &KAVInfo::s));
        ACC(content, setContent) ACC(showStyle, setShowStyle) ACC(showSpeed, setShowSpeed)
        ACC(stop, setStop) ACC(color, setColor) ACC(fontFamily, setFontFamily)
        ACC(fontSize, setFontSize) ACC(fontBold, setFontBold) ACC(fontItalic, setFontItalic)
        ACC(fontUnderLine, setFontUnderLine) ACC(addY, setAddY) ACC(xAlign, setXAlign)
        ACC(yAlign, setYAlign) ACC(charSP, setCharSP) ACC(rowSP, setRowSP)
        ACC(mirror, setMirror) ACC(textReverse, setTextReverse) ACC(rotate, setRotate)
        ACC(heightAdjustment, setHeightAdjustment) ACC(outlineColor, setOutlineColor)
        ACC(textHeadCloseToTail, setTextHeadCloseToTail) ACC(stretchMode, setStretchMode)
        ACC(hslH, setHslH) ACC(hslL, setHslL) ACC(hslS, setHslS) ACC(gamma, setGamma)
        ACC(gifSpeed, setGifSpeed) ACC(cutPara, setCutPara) ACC(toGray, setToGray)
        ACC(imageDither, setImageDither) ACC(repeatCount, setRepeatCount)
        ACC(dialColor, setDialColor) ACC(hourColor, setHourColor)
        ACC(minuteColor, setMinuteColor) ACC(secondColor, setSecondColor)
        ACC(timeDifference, setTimeDifference) ACC(dialDateStyle, setDialDateStyle)
        ACC(dialDateFontFamily, setDialDateFontFamily) ACC(dialDateFontSize, setDialDateFontSize)
        ACC(dialDateColor, setDialDateColor) ACC(dialDateAddY, setDialDateAddY)
        ACC(dialWeekStyle, setDialWeekStyle) ACC(dialWeekFontFamily, setDialWeekFontFamily)
        ACC(dialWeekFontSize, setDialWeekFontSize) ACC(dialWeekColor, setDialWeekColor)
        ACC(dialWeekAddY, setDialWeekAddY) ACC(dial369Style, setDial369Style)
        ACC(dial369Color, setDial369Color) ACC(dialOtherStyle, setDialOtherStyle)
        ACC(dial369Size, setDial369Size) ACC(dialOtherColor, setDialOtherColor)
        ACC(dialOtherSize, setDialOtherSize) ACC(dateMultiLine, setDateMultiLine)
        ACC(showDate, setShowDate) ACC(showWeek, setShowWeek) ACC(showTime, setShowTime)
        ACC(formatDate, setFormatDate) ACC(formatWeek, setFormatWeek)
        ACC(formatTime, setFormatTime) ACC(dateColor, setDateColor)
        ACC(weekColor, setWeekColor) ACC(timeColor, setTimeColor)
        ACC(dateShowHeight, setDateShowHeight) ACC(dateIsMoveLeft, setDateIsMoveLeft)
        ACC(dateMoveLeftSpeed, setDateMoveLeftSpeed) ACC(captureStart, setCaptureStart)
        ACC(captureLength, setCaptureLength) ACC(timerTargetDate, setTimerTargetDate)
        ACC(timerTargetTime, setTimerTargetTime) ACC(timerMultiLine, setTimerMultiLine)
        ACC(timerShowUnit, setTimerShowUnit) ACC(timerUnitCaption, setTimerUnitCaption)
        ACC(timerFirstUnitHold, setTimerFirstUnitHold) ACC(timerType, setTimerType)
        ACC(timerAccmulation, setTimerAccmulation) ACC(sensorType, setSensorType)
        ACC(sensorPara, setSensorPara) ACC(sensorWarning, setSensorWarning)
#undef ACC
        return a;
    }();
    return all;
}

QString fieldAt(const KAVInfo &item, int i)
{
    // QList::value gives "<missing>" for an index out of range, so a wrong field index fails the
    // comparison instead of reading past the list.
    return item.fields().value(i, "<missing>");
}

} // namespace

// The item tables: field counts, default lists, which field each accessor reads and
// writes per type, and what accessors give for types that lack their field.
class TestInfo : public QObject
{
    Q_OBJECT

private slots:
    // Rows give the type code, minimumFieldCount and the whole default list, whose length must
    // equal fullFieldCount. Code 10 has no row, because it is turned into 11, as
    // oldSensorCodeNeverLeavesAnEmptyItem shows.
    void defaults_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QStringList>("expected");
        const QString red = "#ff0000";
        // Caption: 22 fields, of which at least 16 are required. Field 1 is the prompt's source
        // text, as read with no translator installed.
        QTest::newRow("caption") << 0 << 16
            << QStringList{"0", "PleaseInputMsg", "19", "1", "0", red, kFont, "0", "0", "0", "0",
                           "0", "1", "1", "0", "0", "0", "0", "0", "0", "random", "1"};
        // Reading the default text clears the crop of a picture without a reference.
        QTest::newRow("picture") << 1 << 14
            << QStringList{"1", "", "1", "2", "3", "0", "0", "0", "0", "0.7", "0", "0", "9", "",
                           "0", "0", "0"};
        QTest::newRow("dial") << 2 << 5
            << QStringList{"2", red, red, red, red, "0", "", kFont, "16", red, "0", "0", kFont,
                           "16", red, "0", "0", kFont, "16", red, "0", "0", red, "0", "0", red, "0"};
        QTest::newRow("date") << 3 << 14
            << QStringList{"3", kFont, "15", "1", "0", "0", "1", "yy.MM.dd", "0", "HH:mm", red, red,
                           red, "0", "0", "0", "3", "", red};
        QTest::newRow("video") << 4 << 8
            << QStringList{"4", "0", "0", "0", "0", "0", "0-0-0-0", "0.7", "10", "0", "0"};
        // Field 7 holds the four unit names joined by dashes, which timerUnitNamesMustBeFour reads
        // back as the default.
        QTest::newRow("timer") << 5 << 12
            << QStringList{"5", "", red, "", "00:00:00", "1", "1111", "天-时-分-秒", "1", "0", kFont,
                           "16", "1", "1"};
        QTest::newRow("rich text") << 6 << 5 << QStringList{"6", "", "17", "2", "0"};
        QTest::newRow("animation") << 7 << 16
            << QStringList{"7", "PleaseInputMsg", "0", "19", "0", red, kFont, "0", "0", "0", "0",
                           "0", "1", "1", "0", "0", "0", "0", "0"};
        QTest::newRow("lunar") << 8 << 4 << QStringList{"8", kFont, "16", red};
        QTest::newRow("sheet") << 9 << 7 << QStringList{"9", "1", "1", "17", "3", "0", ""};
        // Field 3 (the sensor parameter) is checked by the sensor tests.
        QTest::newRow("sensor") << 11 << 9
            << QStringList{"11", kFont, "16", "{para}", "0", "", "1", "1", red};
    }

    void defaults()
    {
        QFETCH(int, type);
        QFETCH(int, minimum);
        QFETCH(QStringList, expected);
        // Language index 2, the one fontFamilyFollowsLanguage lists as English.
        KAVInfo item(type, 2);
        QCOMPARE(item.type(), type);
        QCOMPARE(KAVInfo::minimumFieldCount(type), minimum);
        QCOMPARE(KAVInfo::fullFieldCount(type), expected.size());
        // Clock items start with the built-in family when the system's lacks the Chinese
        // units and names they show.
        const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        const bool clock = type == 2 || type == 5 || type == 8;
        const bool systemHasThem = QRawFont::fromFont(QFont(family)).supportsCharacter(QChar(0x65F6));
        // kFont becomes tlei only for the clock types 2, 5 and 8 when the system family lacks the
        // probed character; otherwise it becomes the system family.
        expected.replaceInStrings(kFont, clock && !systemHasThem ? QStringLiteral("tlei") : family);
        QStringList fields = item.fields();
        // Both sides carry {para} in field 3, so the sensor's parameter takes no part in the
        // check. paraString is not checked for the sensor, because its real field 3 would differ
        // from the placeholder.
        if (type == 11)
            fields[3] = "{para}";
        QCOMPARE(fields, expected);
        if (type != 11)
            QCOMPARE(item.paraString(), expected.join(H));
    }

    void oldSensorCodeNeverLeavesAnEmptyItem()
    {
        // Code 10 is read as sensor type 11 with nine fields, and resetting the defaults with 10
        // keeps the type at 11.
        KAVInfo item(10, 2);
        QCOMPARE(item.type(), 11);
        QCOMPARE(item.fields().size(), 9);
        item.setDefaultPara(10);
        QCOMPARE(item.type(), 11);
    }

    void fontFamilyFollowsLanguage_data()
    {
        // The language is the constructor's second argument: 12 and 13 select tlei, and the others
        // select the system's general font.
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("Arabic") << 0 << false;
        QTest::newRow("English") << 2 << false;
        QTest::newRow("Vietnamese") << 11 << false;
        QTest::newRow("zh_hans") << 12 << true;
        QTest::newRow("zh_hant") << 13 << true;
    }

    void fontFamilyFollowsLanguage()
    {
        QFETCH(int, language);
        QFETCH(bool, chinese);
        KAVInfo item(0, language);
        const QString expected =
            chinese ? "tlei" : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QCOMPARE(item.fontFamily(), expected);
        KAVInfo picture(1, language);
        QCOMPARE(picture.fontFamily(), expected); // the fallback of fonts
    }

    // Which field each accessor writes and reads, per type.
    // New items share the defaults made for the first of their kind: a language switched in
    // between still gives the next caption and animation the prompt of that language.
    void newItemsTakeThePromptOfTheLanguageNow()
    {
        // A translator with no file behind it. isEmpty answers false, and translate answers only
        // PleaseInputMsg, returning a null string for any other source.
        struct Prompt : QTranslator {
            bool isEmpty() const override { return false; }
            QString translate(const char *, const char *source, const char *, int) const override
            {
                return qstrcmp(source, "PleaseInputMsg") == 0 ? QStringLiteral("Bitte eingeben")
                                                                : QString();
            }
        };
        // The prompt before installing, kept so the test can show it returns after removal.
        const QString before = KAVInfo(0, 2).content();
        Prompt german;
        QCoreApplication::installTranslator(&german);
        QCOMPARE(KAVInfo(0, 2).content(), QStringLiteral("Bitte eingeben"));
        // Captions and animations both take the translated prompt, even though a caption was made
        // just before with the untranslated one.
        QCOMPARE(KAVInfo(7, 2).content(), QStringLiteral("Bitte eingeben"));
        QCoreApplication::removeTranslator(&german);
        // Once the translator is removed, items made afterwards get the source prompt again.
        QCOMPARE(KAVInfo(0, 2).content(), before);
    }

    void fieldOfAccessor_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        // Each row gives the type, the accessor name, the field index and a value that differs
        // from that type's default, so writing it shows up in the field.
        struct R { int type; const char *name; int field; const char *value; };
        // Some rows share a field: timer xAlign and timerFirstUnitHold both write field 8. The
        // animation type 7 has no mirror row, because its mirror appears in fallbacks_data. The
        // sheet's content is kOneCellTable, the exact text a sheet writes for its table, so it can
        // read back unchanged.
        const R rows[] = {
            {0, "content", 1, "hello"}, {0, "showStyle", 2, "5"}, {0, "showSpeed", 3, "5"},
            {0, "stop", 4, "5"}, {0, "color", 5, "#00ff00"}, {0, "fontFamily", 6, "Serif"},
            {0, "fontSize", 7, "5"}, {0, "fontBold", 8, "1"}, {0, "fontItalic", 9, "1"},
            {0, "fontUnderLine", 10, "1"}, {0, "addY", 11, "-5"}, {0, "xAlign", 12, "2"},
            {0, "yAlign", 13, "2"}, {0, "charSP", 14, "-1"}, {0, "rowSP", 15, "5"},
            {0, "mirror", 16, "1"}, {0, "textReverse", 17, "1"}, {0, "rotate", 18, "3"},
            {0, "heightAdjustment", 19, "5"}, {0, "outlineColor", 20, "#0000ff"},
            {0, "textHeadCloseToTail", 21, "0"},
            {7, "content", 1, "hello"}, {7, "showStyle", 2, "5"}, {7, "showSpeed", 3, "5"},
            {7, "stop", 4, "5"}, {7, "color", 5, "#00ff00"}, {7, "fontFamily", 6, "Serif"},
            {7, "fontSize", 7, "5"}, {7, "fontBold", 8, "1"}, {7, "fontItalic", 9, "1"},
            {7, "fontUnderLine", 10, "1"}, {7, "addY", 11, "5"}, {7, "xAlign", 12, "2"},
            {7, "yAlign", 13, "2"}, {7, "charSP", 14, "5"}, {7, "rowSP", 15, "5"},
            {7, "textReverse", 17, "1"}, {7, "rotate", 18, "2"},
            {1, "content", 1, "gif-3-0"}, {1, "showStyle", 2, "5"}, {1, "showSpeed", 3, "5"},
            {1, "stop", 4, "5"}, {1, "stretchMode", 5, "2"}, {1, "hslH", 6, "5"},
            {1, "hslL", 7, "5"}, {1, "hslS", 8, "5"}, {1, "gamma", 9, "1.25"},
            {1, "rotate", 10, "1"}, {1, "mirror", 11, "1"}, {1, "cutPara", 13, "1-2-3-4"},
            {1, "toGray", 14, "1"}, {1, "imageDither", 15, "1"}, {1, "repeatCount", 16, "5"},
            {2, "dialColor", 1, "#00ff00"}, {2, "hourColor", 2, "#00ff01"},
            {2, "minuteColor", 3, "#00ff02"}, {2, "secondColor", 4, "#00ff03"},
            {2, "timeDifference", 5, "7"}, {2, "content", 6, "dial text"},
            {2, "fontFamily", 7, "Serif"}, {2, "fontSize", 8, "5"}, {2, "color", 9, "#00ff04"},
            {2, "addY", 10, "5"}, {2, "dialDateStyle", 11, "2"},
            {2, "dialDateFontFamily", 12, "Serif"}, {2, "dialDateFontSize", 13, "5"},
            {2, "dialDateColor", 14, "#00ff05"}, {2, "dialDateAddY", 15, "5"},
            {2, "dialWeekStyle", 16, "2"}, {2, "dialWeekFontFamily", 17, "Serif"},
            {2, "dialWeekFontSize", 18, "5"}, {2, "dialWeekColor", 19, "#00ff06"},
            {2, "dialWeekAddY", 20, "5"}, {2, "dial369Style", 21, "2"},
            {2, "dial369Color", 22, "#00ff07"}, {2, "dialOtherStyle", 23, "2"},
            {2, "dial369Size", 24, "5"}, {2, "dialOtherColor", 25, "#00ff08"},
            {2, "dialOtherSize", 26, "5"},
            {3, "fontFamily", 1, "Serif"}, {3, "fontSize", 2, "5"}, {3, "dateMultiLine", 3, "0"},
            {3, "showDate", 4, "1"}, {3, "showWeek", 5, "1"}, {3, "showTime", 6, "0"},
            {3, "formatDate", 7, "yyyy-MM-dd"}, {3, "formatWeek", 8, "1"},
            {3, "formatTime", 9, "HH:mm:ss"}, {3, "dateColor", 10, "#00ff00"},
            {3, "weekColor", 11, "#00ff01"}, {3, "timeColor", 12, "#00ff02"},
            {3, "dateShowHeight", 13, "5"}, {3, "timeDifference", 14, "7"},
            {3, "dateIsMoveLeft", 15, "1"}, {3, "dateMoveLeftSpeed", 16, "5"},
            {3, "content", 17, "static"}, {3, "color", 18, "#00ff03"},
            {4, "captureStart", 2, "5"}, {4, "captureLength", 3, "5"}, {4, "rotate", 4, "1"},
            {4, "mirror", 5, "1"}, {4, "cutPara", 6, "1-2-3-4"}, {4, "gamma", 7, "1.5"},
            {4, "showSpeed", 8, "5"}, {4, "toGray", 9, "1"}, {4, "imageDither", 10, "1"},
            {5, "content", 1, "until"}, {5, "color", 2, "#00ff00"},
            {5, "timerTargetDate", 3, "2031-02-03"}, {5, "timerTargetTime", 4, "01:02:03"},
            {5, "timerMultiLine", 5, "0"}, {5, "timerShowUnit", 6, "1010"},
            {5, "timerUnitCaption", 7, "d-h-m-s"}, {5, "xAlign", 8, "2"},
            {5, "timerFirstUnitHold", 8, "0"}, {5, "fontFamily", 10, "Serif"},
            {5, "fontSize", 11, "5"}, {5, "timerType", 12, "0"}, {5, "timerAccmulation", 13, "0"},
            {6, "showStyle", 2, "5"}, {6, "showSpeed", 3, "5"}, {6, "stop", 4, "5"},
            {8, "fontFamily", 1, "Serif"}, {8, "fontSize", 2, "5"}, {8, "color", 3, "#00ff00"},
            {9, "yAlign", 1, "2"}, {9, "xAlign", 2, "2"}, {9, "showStyle", 3, "5"},
            {9, "showSpeed", 4, "5"}, {9, "stop", 5, "5"}, {9, "content", 6, kOneCellTable},
            {11, "fontFamily", 1, "Serif"}, {11, "fontSize", 2, "5"},
            {11, "sensorWarning", 5, "1,2;3,4"}, {11, "timerMultiLine", 6, "0"},
            {11, "xAlign", 7, "2"},
        };
        // Row names read as type/accessor, for example 1/gamma.
        for (const R &r : rows)
            QTest::addRow("%d/%s", r.type, r.name) << r.type << r.name << r.field << r.value;
    }

    void fieldOfAccessor()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(int, field);
        QFETCH(QString, value);
        // QVERIFY2 prints the name when the accessor table lacks it.
        QVERIFY2(accessors().contains(name), qPrintable(name));
        const Accessor &a = accessors()[name];
        KAVInfo item(type, 2);
        // The value must differ from the default beforehand, so a setter that writes nothing
        // cannot pass.
        QVERIFY(fieldAt(item, field) != value);
        a.set(item, value);
        // The setter must write exactly the listed field, and the getter must read back the same
        // text.
        QCOMPARE(fieldAt(item, field), value);
        QCOMPARE(a.get(item), value);
        // Writing must never grow or shrink the field list.
        QCOMPARE(item.fields().size(), KAVInfo::fullFieldCount(type));
    }

    // Accessors on items whose type lacks their field: the fallback, and no change.
    void fallbacks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        struct R { int type; const char *name; const char *expected; };
        // Colour fallbacks are #ff0000 and most numbers fall back to 0, except sensorType -1 and
        // gifSpeed 2. {font} is replaced with defaultFontFamily and {itemFont} with the item's own
        // family before comparing.
        const R rows[] = {
            {1, "color", "#ff0000"}, {4, "color", "#ff0000"}, {9, "color", "#ff0000"},
            {0, "sensorType", "-1"}, {0, "timerUnitCaption", "D-H-M-S"},
            {1, "gifSpeed", "2"}, {0, "gifSpeed", "2"}, {1, "fontFamily", "{font}"},
            {0, "formatDate", "2030-08-01"}, {0, "formatTime", "12:00:00"},
            {0, "dialColor", "#ff0000"}, {3, "hourColor", "#ff0000"},
            {0, "dateColor", "#ff0000"}, {2, "weekColor", "#ff0000"},
            {0, "dialDateFontFamily", "{font}"}, {3, "dialWeekFontFamily", "{font}"},
            {0, "gamma", "0"}, {0, "cutPara", ""}, {2, "stop", "0"}, {6, "rotate", "0"},
            {2, "showStyle", "0"}, {4, "showStyle", "0"}, {5, "showStyle", "0"},
            {8, "showStyle", "0"}, {2, "showSpeed", "0"}, {5, "showSpeed", "0"},
            {8, "showSpeed", "0"}, {1, "xAlign", "0"}, {2, "yAlign", "0"},
            {7, "mirror", "0"}, {7, "outlineColor", ""}, {7, "textHeadCloseToTail", "0"},
            {8, "content", "{itemFont}"}, {11, "content", ""}, {0, "timerMultiLine", "0"},
            {0, "captureStart", "0"}, {1, "timeDifference", "0"},
            {6, "heightAdjustment", "0"}, {0, "sensorPara", ""}, {0, "sensorWarning", ""},
            {9, "mirror", "0"}, {3, "toGray", "0"}, {0, "repeatCount", "0"},
        };
        for (const R &r : rows)
            QTest::addRow("%d/%s", r.type, r.name) << r.type << r.name << r.expected;
    }

    void fallbacks()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QVERIFY2(accessors().contains(name), qPrintable(name));
        const Accessor &a = accessors()[name];
        KAVInfo item(type, 2);
        expected.replace(kFont, item.defaultFontFamily());
        expected.replace(QStringLiteral("{itemFont}"), item.fontFamily());
        QCOMPARE(a.get(item), expected);
        const QStringList before = item.fields();
        // The setter gets a plausible value of its kind, #010203 for colour accessors and 1
        // otherwise, and must leave every field as it was.
        a.set(item, name.contains("Color") || name == "color" ? "#010203" : "1");
        QCOMPARE(item.fields(), before);
    }

    void specialRules()
    {
        KAVInfo caption(0, 2);
        caption.setRotate(3);
        QCOMPARE(fieldAt(caption, 18), QString("3"));
        // Quarter turns 0..3; anything else is stored as no turn.
        for (auto [turns, stored] : {std::pair{2, "2"}, {5, "0"}, {-1, "0"}, {-6, "0"}, {7, "0"}, {4, "0"}}) {
            caption.setRotate(turns);
            QCOMPARE(fieldAt(caption, 18), QString(stored));
        }

        caption.setHeightAdjustment(6);
        QCOMPARE(caption.heightAdjustment(), 6);
        caption.setRotate(1);
        // While the caption is turned, heightAdjustment reads 0, but field 19 keeps the 6 that was
        // set.
        QCOMPARE(caption.heightAdjustment(), 0);
        QCOMPARE(fieldAt(caption, 19), QString("6"));

        KAVInfo picture(1, 2);
        picture.setGamma(1.0 / 3.0);
        // Gamma is stored to six significant digits, so 1/3 becomes 0.333333.
        QCOMPARE(fieldAt(picture, 9), QString("0.333333"));

        // A date item reports its scrolling as effect and speed.
        KAVInfo date(3, 2);
        QCOMPARE(date.showStyle(), 2);
        QCOMPARE(date.showSpeed(), 0);
        date.setDateIsMoveLeft(true);
        date.setDateMoveLeftSpeed(7);
        // Moving left changes the reported effect from 2 to 1 and makes the speed the move-left
        // speed.
        QCOMPARE(date.showStyle(), 1);
        QCOMPARE(date.showSpeed(), 7);

        // The sensor's colour is read only for kinds other than 0; the setters of the
        // multi-line flag share the sensor's field 6.
        KAVInfo sensor(11, 2);
        sensor.setColor("#00ff00");
        QCOMPARE(fieldAt(sensor, 8), QString("#00ff00"));
        QCOMPARE(sensor.color(), QString("#ff0000"));
        // Sensor kind 1 makes the stored colour visible.
        sensor.setSensorType(1);
        QCOMPARE(sensor.color(), QString("#00ff00"));
        // setDateMultiLine writes the sensor's field 6 as well, and timerMultiLine reads that same
        // field.
        sensor.setDateMultiLine(false);
        QCOMPARE(fieldAt(sensor, 6), QString("0"));
        QCOMPARE(sensor.timerMultiLine(), false);
        sensor.setTimerMultiLine(true);
        QCOMPARE(fieldAt(sensor, 6), QString("1"));

        // Timer field 8 is both the alignment and the first-unit hold.
        KAVInfo timer(5, 2);
        timer.setTimerFirstUnitHold(0);
        QCOMPARE(timer.xAlign(), 0);
    }

    void richTextContentIsStoredAsUrlSafeBase64()
    {
        KAVInfo rich(6, 2);
        // Mixed UTF-8 text, so decoding must restore multi-byte characters; its encoding holds
        // URL-safe characters, as checked below.
        const QString html = QStringLiteral("<p>größer?>> 中文</p>");
        const QString stored = QString::fromLatin1(
            html.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
        QVERIFY(stored.contains('-') || stored.contains('_')); // the URL-safe alphabet is used
        rich.setContent(stored);
        // content() returns the decoded text, while field 1 and paraString keep the encoded form.
        QCOMPARE(rich.content(), html);
        QCOMPARE(fieldAt(rich, 1), stored);
        QVERIFY(rich.paraString().contains(stored));
    }

    // Operator texts are joined unescaped. Only the cores of the separators that a
    // plain field is joined with are taken out (field H, preview SP, summary HPHMSG);
    // everything else stays, and the stored text reads back into the same fields.
    void operatorTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const char *unchanged[] = {
            "PACK)Extra(Value", "ROCK)N(Volume", "yyyy K)MM(V dd", "K)", "(V", "(VK)",
            "a K) b (V c", "K)(V", "K)h(V", "K)HH(V", "K)XSP(V", "K)HPHMS(V", "K) H(V",
            "K)H (V", "-K)-H(V-", "x-K)P(V-y-K)C(V-z-K)S(V-w-K)d(V-v", "",
        };
        for (const char *t : unchanged)
            QTest::addRow("ordinary: %s", t) << QString::fromUtf8(t) << QString::fromUtf8(t);
        struct R { const char *name; const char *text; const char *stored; };
        const R rows[] = {
            {"field separator", "a-K)H(V-b", "a--b"},
            {"ending that joins the next separator", "a-K)H(V", "a-"},
            {"start that joins the previous separator", "K)H(V-b", "-b"},
            {"core only", "K)H(V", ""},
            {"inside a word", "PACK)H(Value", "PACalue"},
            {"preview separator", "x-K)SP(V-y", "x--y"},
            {"summary separator", "DuvUvizeDiz-K)HPHMSG(V-S", "DuvUvizeDiz--S"},
            {"nested", "K)K)H(VH(V", ""},
            {"nested with dashes", "-K)-K)H(V-H(V-", "-K)--H(V-"},
            {"nested across tags", "K)HK)SP(VPHMSG(V!", "!"},
            {"nested three deep", "aK)K)K)H(VH(VSP(Vb", "ab"},
            {"formed from ordinary pieces", "K)PACK)H(V", "K)PAC"},
            {"several", "1K)H(V2K)SP(V3K)HPHMSG(V4", "1234"},
        };
        for (const R &r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.text) << QString::fromUtf8(r.stored);
    }

    void operatorTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // withoutSeparators is the cleaner on its own, and the setters below must give the same
        // result.
        QCOMPARE(KAVInfo::withoutSeparators(text), stored);
        // fieldIndex gives -1 for a field the type lacks, and such fields are skipped in the loop.
        for (int type : {0, 2, 3, 5, 7, 9, 11}) {
            KAVInfo item(type, 2);
            // Colours a document read normalises are left out: they would not come back.
            item.setContent(text);
            item.setFontFamily(text);
            item.setOutlineColor(text);
            item.setSensorWarning(text);
            item.setFormatDate(text);
            item.setCutPara(text);
            for (Field f : {Field::content, Field::fontFamily, Field::outlineColor,
                            Field::sensorWarning, Field::formatDate, Field::cutPara}) {
                const int i = KAVInfo::fieldIndex(type, f);
                if (i >= 0 && !(type == 11 && f == Field::content))
                    QCOMPARE(fieldAt(item, i), stored);
            }
            QCOMPARE(item.fields().size(), KAVInfo::fullFieldCount(type));

            // Read back as a stored document, and as the drawer's item-and-area text
            // and the summary block split it.
            KAVInfo back(0, 2);
            // A caption reading the stored text with true takes over its type, as roundTrip also
            // shows.
            back.setParaString(item.paraString(true), true);
            QStringList written = item.fields();
            if (type == 9) // a sheet writes its table, and these texts are no table
                written[6] = item.content();
            QCOMPARE(back.fields(), written);
            // If a separator survived in any field, splitting the joined preview text would give
            // more than these two pieces.
            const QString sp = item.paraString(false) + "-K)SP(V-" + "1-K)H(V-0,0,64,32";
            QCOMPARE(sp.split("-K)SP(V-"),
                     (QStringList{item.paraString(false), "1-K)H(V-0,0,64,32"}));
            // Likewise, the summary must split into exactly its three blocks.
            const QString summary = "DuvUvizeDiz-K)HPHMSG(V-S-K)HPHMSG(V-" + item.paraString(true);
            QCOMPARE(summary.split("-K)HPHMSG(V-").size(), 3);
        }
    }

    // Cleaning is one pass: a hostile text of 100 kB is cleaned at once and correctly.
    void hostileTextsAreCleanedInOnePass()
    {
        // n = 100 × 1024 / 8 = 12800 repetitions of each piece.
        const int n = 100 * 1024 / 8;
        // Removing the innermost K)H(V brings the next K) and H(V together into a new core, so the
        // whole run of 2n pieces collapses and leaves <>.
        const QString cores = QString("K)").repeated(n) + QString("H(V").repeated(n);
        QCOMPARE(KAVInfo::withoutSeparators("<" + cores + ">"), QString("<>"));
        // Once the single core is gone, K)A meets A(V as K)AA(V, which is not a core, so
        // everything else stays.
        const QString letters = QString("K)A").repeated(n) + "K)H(V" + QString("A(V").repeated(n);
        KAVInfo caption(0, 2);
        caption.setContent(letters);
        QCOMPARE(caption.content(), QString("K)A").repeated(n) + QString("A(V").repeated(n));
        // For n = 1, K)HK)SP(VPHMSG(V loses K)SP(V and becomes K)HPHMSG(V, which is then removed
        // too. Larger n collapse the same way, pair by pair from the inside.
        const QString mixed = QString("K)HK)SP(V").repeated(n) + QString("PHMSG(V").repeated(n);
        caption.setContent("x" + mixed + "y");
        QCOMPARE(caption.content(), QString("xy"));
    }

    void timerUnitNamesMustBeFour()
    {
        KAVInfo timer(5, 2);
        // Three names, six names, and a comma inside a name are each refused, and the stored names
        // stay the defaults.
        QVERIFY(!timer.setTimerUnitCaption("Tag-Stunde-Min"));
        QVERIFY(!timer.setTimerUnitCaption("T-a-g-Stunde-Min-Sek")); // a "-" inside a name
        QVERIFY(!timer.setTimerUnitCaption("Tag-Stunde-Min,-Sek"));
        QCOMPARE(timer.timerUnitCaption(), QString("天-时-分-秒"));
        QVERIFY(timer.setTimerUnitCaption("Tag-Stunde-Min-Sek"));
        QCOMPARE(fieldAt(timer, 7), QString("Tag-Stunde-Min-Sek"));
        // A caption has no unit names, so the setter refuses even four of them.
        QVERIFY(!KAVInfo(0, 2).setTimerUnitCaption("a-b-c-d"));
    }

    void pagesAreNotPartOfTheText()
    {
        KAVInfo caption(0, 2);
        QCOMPARE(caption.pageCount(), 0);
        QCOMPARE(caption.currentPage(), 0);
        const QString text = caption.paraString();
        // Page count and current page are kept outside the fields, so paraString stays the same
        // text.
        caption.setPageCount(3);
        caption.setCurrentPage(2);
        QCOMPARE(caption.paraString(), text);
        QCOMPARE(caption.currentPage(), 2);
    }

    // Every type: made, written, read back into a new item, equal; a clone too.
    void roundTrip_data()
    {
        QTest::addColumn<int>("type");
        for (int t : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11})
            QTest::addRow("type %d", t) << t;
    }

    void roundTrip()
    {
        QFETCH(int, type);
        // Below, each type gets content it accepts: a catalogue reference for pictures, an encoded
        // text for rich text, a small JSON table for sheets, and plain x elsewhere. The other
        // setters run on every type.
        KAVInfo item(type, 2);
        // Some non-default state, where the type has it.
        item.setContent(type == 1   ? "gif-3-0"
                        : type == 6 ? "PGI-w6c8L2I-"
                        : type == 9 ? "{\"rows\":[[\"a\"]]}"
                                    : "x");
        item.setFontSize(21);
        item.setColor("#123456");
        item.setSensorType(2);
        const QString stored = item.paraString(true);
        KAVInfo back(0, 2);
        // A caption reading the stored text with true takes its type from it.
        back.setParaString(stored, true);
        QCOMPARE(back.type(), type);
        // The stored form must come back character for character, and the plain form must match
        // the original's.
        QCOMPARE(back.paraString(true), stored);
        QCOMPARE(back.paraString(false), item.paraString(false));
        std::unique_ptr<KAVInfo> copy(item.clone());
        QCOMPARE(copy->paraString(false), item.paraString(false));
        // The clone keeps the language index.
        QCOMPARE(copy->languageIndex(), 2);
    }

    void videoOpensOnlyExistingLocalFiles_data()
    {
        // {dir} becomes the temporary folder. Only the existing regular file given by absolute
        // path is expected to be opened under its own name.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("opened");
        QTest::newRow("local file") << "{dir}/a.mp4" << true;
        QTest::newRow("missing file") << "{dir}/missing.mp4" << false;
        QTest::newRow("folder") << "{dir}" << false;
        QTest::newRow("device") << "/dev/null" << false;
        QTest::newRow("relative") << "a.mp4" << false;
        QTest::newRow("url") << "http://127.0.0.1/a.mp4" << false;
        QTest::newRow("file url") << "file://{dir}/a.mp4" << false;
        QTest::newRow("protocol") << "concat:{dir}/a.mp4|{dir}/a.mp4" << false;
        QTest::newRow("default") << "0" << false;
    }

    void videoOpensOnlyExistingLocalFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, opened);
        QTemporaryDir dir;
        QFile f(dir.filePath("a.mp4"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a video");
        f.close();
        path.replace("{dir}", dir.path());

        // Cleared before and again after the item is made, so only the opens caused by the calls
        // below are recorded.
        FakeReader::opened.clear();
        KAVVideoToImageList::setFactory([] { return new FakeReader; });
        KAVInfo item(4, 2);
        QStringList fields = item.fields();
        fields[1] = path;
        FakeReader::opened.clear();
        // Field 1 of a video holds its file path.
        item.setParaString(fields.join(H), true); // as from a document
        QVERIFY(FakeReader::opened.isEmpty()); // the file is opened when first needed
        item.videoDuration();
        item.videoFPS();
        // Each case records exactly one open, shared by the duration and rate queries: the path
        // itself when it is accepted, otherwise an empty path.
        QCOMPARE(FakeReader::opened, QStringList{opened ? path : QString()});
        FakeReader::opened.clear();
        item.setContent(path); // as from the operator (the new file's rate is read at once)
        QCOMPARE(FakeReader::opened, QStringList{opened ? path : QString()});
        // a copy (a screen copied for a run) opens its file only where it is drawn
        FakeReader::opened.clear();
        std::unique_ptr<KAVInfo> copy(item.clone());
        QVERIFY(FakeReader::opened.isEmpty());
        QList<QImage> frames;
        // Drawing the copy, with dither -1 and 8 bits, is what makes it open its file.
        copy->decodeVideoImages(QSize(8, 8), &frames, -1, 8);
        QCOMPARE(FakeReader::opened, QStringList{opened ? path : QString()});
        // Resets the factory installed above.
        KAVVideoToImageList::setFactory({});
    }

    // A new file is used whole, in its own frames, whatever stretch the old one had; a
    // file without frames uses none.
    void newVideoIsUsedWhole()
    {
        QTemporaryDir dir;
        for (const char *name : {"a25.mp4", "b50.mp4", "c0.mp4", "d9000.mp4"}) {
            // Empty files: FakeReader reads only their names, but the item opens only files that
            // exist.
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        KAVVideoToImageList::setFactory([] { return new FakeReader; });
        KAVInfo item(4, 2);
        item.setContent(dir.filePath("a25.mp4"));
        // a25 gives a rate of 25 from its name and lasts 10 s, so all 250 frames are captured,
        // starting at 0.
        QCOMPARE(item.videoFPS(), 25);
        QCOMPARE(item.captureStart(), 0);
        QCOMPARE(item.captureLength(), 250);
        item.setCaptureStart(40);
        item.setCaptureLength(60);
        // b50 replaces the earlier start of 40 and length of 60 with start 0 and all 500 frames.
        item.setContent(dir.filePath("b50.mp4"));
        QCOMPARE(item.captureStart(), 0);
        QCOMPARE(item.captureLength(), 500);
        item.setContent(dir.filePath("c0.mp4"));
        // c0 has a rate of 0 and therefore no frames.
        QCOMPARE(item.videoFPS(), 0);
        QCOMPARE(item.captureLength(), 0);
        QCOMPARE(fieldAt(item, 6), QString()); // the crop belongs to the old file
        // A file longer than play data holds is used as far as it holds.
        item.setContent(dir.filePath("d9000.mp4"));
        QCOMPARE(item.videoDuration(), 90000);
        // d9000 lasts 90000 frames, more than kMaxPlayFrames, so the capture length stops at that
        // limit.
        QCOMPARE(item.captureLength(), KAVInfo::kMaxPlayFrames);
        KAVVideoToImageList::setFactory({});
    }

    void pictureFromTheCatalogue_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("gif");
        // Catalogue references map to built-in resources, and an index past the catalogue gives no
        // path and no GIF.
        QTest::newRow("animated") << "gif-3-0" << ":background/gif/b04.gif" << true;
        QTest::newRow("still") << "gif-148-0" << ":background/gif/m02.png" << false;
        QTest::newRow("past the end") << "gif-500-0" << "" << false;
    }
    void pictureFromTheCatalogue()
    {
        QFETCH(QString, reference);
        QFETCH(QString, path);
        QFETCH(bool, gif);
        KAVInfo item(1, 2);
        item.setContent(reference);
        QCOMPARE(item.picturePath(), path);
        QCOMPARE(item.isGif(), gif);
        if (!path.isEmpty())
            QVERIFY(QFile::exists(path));
    }

    // A GIF picture keeps its frame speed in field 12 and reports it as its speed; any
    // other picture uses field 3 and answers 2 for the frame speed.
    void gifSpeed_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("gif");
        QTest::newRow("animated") << "gif-3-0" << true;
        QTest::newRow("still") << "gif-148-0" << false;
        QTest::newRow("none") << "" << false;
    }

    void gifSpeed()
    {
        QFETCH(QString, reference);
        QFETCH(bool, gif);
        KAVInfo item(1, 2);
        item.setContent(reference);
        QCOMPARE(item.isGif(), gif);
        item.setShowSpeed(4);
        item.setGifSpeed(7);
        QCOMPARE(fieldAt(item, 3), QString("4"));
        // A still picture keeps field 12 at the default 9. gifSpeed then answers 2 even after
        // setGifSpeed(7), and showSpeed comes from field 3.
        QCOMPARE(fieldAt(item, 12), QString(gif ? "7" : "9"));
        QCOMPARE(item.gifSpeed(), gif ? 7 : 2);
        QCOMPARE(item.showSpeed(), gif ? 7 : 4);

        // The same from a document.
        QStringList fields = item.fields();
        fields[3] = "5";
        fields[12] = "11";
        KAVInfo read(0, 2);
        read.setParaString(fields.join(H), true);
        QCOMPARE(read.gifSpeed(), gif ? 11 : 2);
        QCOMPARE(read.showSpeed(), gif ? 11 : 5);
    }

    // The stretch of a video goes through the reader's adjustment with the item's
    // mirror, turn and gamma: pixels of an asymmetric frame show each of them.
    void decodeVideoImages_data()
    {
        QTest::addColumn<QString>("turn");   // field 4, as stored
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<QStringList>("rows"); // letters of the frame below; ' = gamma 0.5
        // The frame: A B C over D E F.
        QTest::newRow("as decoded") << "0" << false << 1.0 << QStringList{"ABC", "DEF"};
        QTest::newRow("mirror") << "0" << true << 1.0 << QStringList{"CBA", "FED"};
        QTest::newRow("one turn") << "1" << false << 1.0 << QStringList{"DA", "EB", "FC"};
        QTest::newRow("two turns") << "2" << false << 1.0 << QStringList{"FED", "CBA"};
        QTest::newRow("three turns") << "3" << false << 1.0 << QStringList{"CF", "BE", "AD"};
        QTest::newRow("turn, then mirror") << "1" << true << 1.0 << QStringList{"AD", "BE", "CF"};
        // Stored values 5 and -1 are read as no turn here, whereas transformImage treats them as 1
        // and 3 turns.
        QTest::newRow("five turns read as none") << "5" << false << 1.0 << QStringList{"ABC", "DEF"};
        QTest::newRow("minus one turn read as none")
            << "-1" << false << 1.0 << QStringList{"ABC", "DEF"};
        // The primed letters are FrameReader::pixel's colours after gamma 0.5.
        QTest::newRow("gamma") << "0" << false << 0.5 << QStringList{"A'B'C'", "D'E'F'"};
        QTest::newRow("gamma, turn and mirror")
            << "3" << true << 0.5 << QStringList{"F'C'", "E'B'", "D'A'"};
    }

    void decodeVideoImages()
    {
        QFETCH(QString, turn);
        QFETCH(bool, mirror);
        QFETCH(double, gamma);
        QFETCH(QStringList, rows);
        // The factory is set only while the item is made and reads its fields; the item keeps the
        // reader it got.
        KAVVideoToImageList::setFactory([] { return new FrameReader; });
        KAVInfo item(4, 2);
        QStringList fields = item.fields();
        fields[2] = "3";  // capture start
        fields[3] = "2";  // capture length
        fields[4] = turn;
        fields[5] = mirror ? "1" : "0";
        fields[7] = QString::number(gamma);
        item.setParaString(fields.join(H), true);
        KAVVideoToImageList::setFactory({});

        QList<QImage> frames;
        // The width counts the letters in the first row, so A'B'C' gives 3, and the height is the
        // number of rows.
        const QSize size(rows.first().count(QRegularExpression("[A-F]")), rows.size());
        item.decodeVideoImages(size, &frames, -1, 8);
        // The reader the factory made, cast back so the test can read what it was asked for.
        auto *reader = static_cast<FrameReader *>(item.videoReader());
        // Capture start 3 and length 2 reach the reader as one request for two frames.
        QCOMPARE(reader->asked, (QPair<int, int>(3, 2)));
        QCOMPARE(frames.size(), 2);
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(frames.at(k).size(), size);
            for (int y = 0; y < rows.size(); ++y) {
                // The lookahead split keeps each apostrophe with its letter, so A'B'C' gives A',
                // B' and C'.
                const QStringList cells = rows.at(y).split(QRegularExpression("(?=[A-F])"),
                                                           Qt::SkipEmptyParts);
                for (int x = 0; x < cells.size(); ++x) {
                    // Output frame k is source frame 3 + k, so alphas 203 and 204 tell the two
                    // apart.
                    const QRgb want = FrameReader::pixel(cells.at(x), 3 + k);
                    QCOMPARE(frames.at(k).pixel(x, y), want);
                }
            }
        }
    }

    void saveCaptureImage()
    {
        KAVVideoToImageList::setFactory([] { return new FrameReader; });
        KAVInfo video(4, 2);
        KAVVideoToImageList::setFactory({});
        // Start 6 makes the saved pixels carry alpha 206.
        video.setCaptureStart(6);
        video.setRotate(1); // the start image is saved as decoded
        QTemporaryDir dir;
        const QString path = dir.filePath("start.png");
        video.setCaptureImagePath(path);
        QVERIFY(video.saveCaptureImage());
        QCOMPARE(video.captureImagePath(), path);
        // A video's picture path stays empty, because the capture file is a separate path.
        QCOMPARE(video.picturePath(), QString());
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(3, 2));
        QCOMPARE(saved.pixel(0, 0), FrameReader::pixel("A", 6));
        QCOMPARE(saved.pixel(2, 1), FrameReader::pixel("F", 6));

        // No frame there: nothing written, the path forgotten.
        video.setCaptureStart(FrameReader::frameTotal);
        const QString other = dir.filePath("none.png");
        video.setCaptureImagePath(other);
        // Start 10 is past FrameReader's last frame, so decodeFrames reports NoFrame and saving
        // fails.
        QVERIFY(!video.saveCaptureImage());
        QVERIFY(!QFile::exists(other));
        QCOMPARE(video.captureImagePath(), QString());
        // The earlier file stays where it was.
        QVERIFY(QFile::exists(path));
    }

    // A picture's path comes from its content; the capture file is a path of its own.
    void picturePathAndCapturePathAreApart()
    {
        KAVInfo picture(1, 2);
        picture.setContent("gif-3-0");
        picture.setCaptureImagePath("/tmp/x_v.png");
        QCOMPARE(picture.picturePath(), QString(":background/gif/b04.gif"));
        KAVInfo video(4, 2);
        video.setCaptureImagePath("/tmp/x_v.png");
        QCOMPARE(video.picturePath(), QString());
        // The default reader has no frame for this video, so saving fails and the path is
        // forgotten.
        QVERIFY(!video.saveCaptureImage()); // no frame
        QCOMPARE(video.captureImagePath(), QString());
        QCOMPARE(picture.captureImagePath(), QString("/tmp/x_v.png"));
    }

    void nullVideoReader()
    {
        KAVInfo item(4, 2);
        // With no factory installed, a video still gets a reader, but one with no duration, size
        // or frames.
        QVERIFY(item.videoReader());
        QCOMPARE(item.videoDuration(), 0);
        QCOMPARE(item.videoSize(), QSize(0, 0));
        QImage frame;
        QVERIFY(!item.captureStartImage(&frame));
        item.setCaptureImagePath(QDir::temp().filePath("never.png"));
        QVERIFY(!item.saveCaptureImage());
        QCOMPARE(item.captureImagePath(), QString());
        QList<QImage> frames;
        item.decodeVideoImages(QSize(64, 32), &frames, 0, 7);
        QVERIFY(frames.isEmpty());
        KAVInfo caption(0, 2);
        // A caption has no reader; its skipping reads 1 and its rate 0.
        QCOMPARE(caption.videoSkipping(), 1);
        QCOMPARE(caption.videoFPS(), 0);
        QVERIFY(!caption.videoReader());
    }

private:
    // A decoder of frameTotal frames of 3 x 2 pixels, A B C over D E F, each of its own
    // colour; the alpha tells the frames apart.
    class FrameReader : public KAVVideoToImageList
    {
    public:
        static constexpr int frameTotal = 10;
        // Records only requests for more than one frame, so single-frame reads leave it untouched.
        QPair<int, int> asked{-1, -1};

        // "A" to "F", with "'" after gamma 0.5 (255 x (v / 255)^2, truncated).
        static QRgb pixel(const QString &cell, int frame)
        {
            // The primed colours are 255 x (v / 255)^2, truncated: 51 gives 10.2, so 10; 102 gives
            // 40; 153 gives 91; 204 gives 163. 0 and 255 stay as they are.
            static const QHash<QString, QRgb> colours{
                {"A", qRgb(51, 0, 0)},      {"B", qRgb(0, 102, 0)},     {"C", qRgb(0, 0, 153)},
                {"D", qRgb(204, 255, 0)},   {"E", qRgb(255, 51, 102)},  {"F", qRgb(153, 204, 255)},
                {"A'", qRgb(10, 0, 0)},     {"B'", qRgb(0, 40, 0)},     {"C'", qRgb(0, 0, 91)},
                {"D'", qRgb(163, 255, 0)},  {"E'", qRgb(255, 10, 40)},  {"F'", qRgb(91, 163, 255)},
            };
            const QRgb c = colours.value(cell);
            // A cell not in the table gives colour 0. Alpha 200 + frame stays within 255 for all
            // frameTotal frames.
            return qRgba(qRed(c), qGreen(c), qBlue(c), 200 + frame);
        }

    protected:
        // take receives each decoded frame in turn; setting error instead reports that no frame
        // could be decoded.
        void decodeFrames(int start, int count, QString &error,
                          const std::function<void(QImage &)> &take) override
        {
            if (count > 1)
                asked = {start, count};
            if (start >= frameTotal) {
                error = "NoFrame";
                return;
            }
            // No frames are produced past frameTotal, so a request reaching beyond the end gets
            // fewer frames.
            for (int k = start; k < std::min(start + count, frameTotal); ++k) {
                QImage frame(3, 2, QImage::Format_ARGB32);
                const char *letters = "ABCDEF";
                // i % 3 is the column and i / 3 the row, giving A B C on row 0 and D E F on row 1.
                for (int i = 0; i < 6; ++i)
                    frame.setPixel(i % 3, i / 3, pixel(QString(QChar(letters[i])), k));
                take(frame);
            }
        }
    };

    class FakeReader : public KAVVideoToImageList
    {
    public:
        // Every path passed to openVideo, in order; tests clear it before each step they check.
        static QStringList opened;
        void openVideo(const QString &path) override
        {
            opened << path;
            m_path = path;
            // The rate is written into the test file's name; every file lasts 10 s.
            const QString digits = QFileInfo(path).completeBaseName().mid(1);
            // completeBaseName drops the folder and extension, and mid(1) drops the first letter.
            // So b50.mp4 gives 50, while a.mp4 gives an empty text and therefore rate 0.
            m_frameRate = path.isEmpty() ? 0 : digits.toInt();
            // The frame count is ten seconds' worth at that rate.
            m_frameCount = m_frameRate * 10;
        }
    };
};

// Out-of-class definition of the static list that openVideo appends to.
QStringList TestInfo::FakeReader::opened;
constexpr int TestInfo::FrameReader::frameTotal;

SORVANE_TEST_MAIN(TestInfo)
#include "tst_info.moc"
