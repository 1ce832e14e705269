/*
 * Exercises KAVSettings, the catalogue of cards, scans and work modes kept per colour class,
 * against small hand-written JSON documents and the built-in catalogue. Most tests go through
 * Catalogue, which constructs the settings on an empty temporary directory and then loads one
 * fixture with load(), so every query sees exactly that fixture's tables. The reading tests pin
 * how the constructor treats a local Configure.json, and how load() either takes a document or
 * leaves all earlier state in place. The later groups pin each query's result, including the
 * fallback it returns for unknown cards, scans, indexes or classes.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>

#include "model/KAVSettings.h"
#include "support/TestSupport.h"

namespace {

// Resolves a fixture name inside the catalogue folder of the test data; for example "small.json"
// becomes the data file "catalogue/small.json".
QString fixture(const QString &name)
{
    return testsupport::dataFile(QStringLiteral("catalogue/") + name);
}

// A catalogue holding only the hand-written fixture.
struct Catalogue
{
    // Declared before settings because members are built in declaration order and settings needs
    // this path. The directory never holds a Configure.json, so construction starts without a
    // local copy.
    QTemporaryDir empty;
    KAVSettings settings{empty.path() + QLatin1Char('/')};
    Catalogue(const QString &name = QStringLiteral("small.json"))
    {
        // load() returns 0 on success. Any other result stops the whole run rather than one test,
        // since every later expectation assumes the fixture's tables.
        if (settings.load(fixture(name)) != 0)
            qFatal("fixture %s does not load", qPrintable(name));
    }
};

// Builds the captions the fixtures give work modes, one per index; for example names("F", 3, 2)
// yields F0-2, F1-2, F2-2.
QStringList names(const QString &prefix, int count, int language)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("%1%2-%3").arg(prefix).arg(i).arg(language);
    return list;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    // ---- reading ---------------------------------------------------------------------

    void localCopy_data()
    {
        // Each row copies a fixture in as the local Configure.json, or nothing for an empty name.
        // It then gives the version the constructed settings must report and whether construction
        // warns.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("warns");
        // Without a copy the version is 79, and every rejected copy below reports the same, so a
        // rejected copy changes nothing.
        QTest::newRow("none") << QString() << 79 << false;
        QTest::newRow("complete") << "small.json" << 5 << false;
        QTest::newRow("does not parse") << "broken.json" << 79 << true;
        QTest::newRow("not an object") << "not_object.json" << 79 << true;
        // load() takes this same document (see partialDocumentReplacesOnlyItsTables), but as a
        // local copy it is rejected because the copy has to be complete.
        QTest::newRow("lacks tables") << "partial_cardF.json" << 79 << true;
        QTest::newRow("empty tables") << "empty_tables.json" << 79 << true;
        QTest::newRow("a table that is no array") << "complete_but_cardF_object.json" << 79 << true;
    }
    void localCopy()
    {
        QFETCH(QString, file);
        QFETCH(int, version);
        QFETCH(bool, warns);
        QTemporaryDir dir;
        if (!file.isEmpty())
            QVERIFY(QFile::copy(fixture(file), dir.filePath("Configure.json")));
        // Registered before construction because the warning is emitted inside the constructor; a
        // registered message that never arrives fails the row.
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a complete catalogue"));
        // The constructor reads Configure.json from this directory, and the trailing separator is
        // part of the path it is given.
        KAVSettings settings(dir.path() + QLatin1Char('/'));
        QCOMPARE(settings.version(), version);
        // Whatever the local copy, the catalogue is never left without cards.
        QVERIFY(!settings.cards(0).isEmpty());
        QVERIFY(!settings.cards(1).isEmpty());
    }

    void failedLoadKeepsEverything_data()
    {
        // Each row names a document load() must refuse and the code it must return.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("result");
        QTest::newRow("missing") << "no_such_file.json" << int(KAVSettings::Unreadable);
        QTest::newRow("not an object") << "not_object.json" << int(KAVSettings::NotAnObject);
        QTest::newRow("parse error") << "broken.json" << -99; // any positive parser code
        // A named table must be an array; otherwise nothing of the document is taken.
        QTest::newRow("table is an object") << "table_object.json" << int(KAVSettings::MalformedTable);
        QTest::newRow("table is null") << "table_null.json" << int(KAVSettings::MalformedTable);
        QTest::newRow("table is a text") << "table_text.json" << int(KAVSettings::MalformedTable);
    }
    void failedLoadKeepsEverything()
    {
        QFETCH(QString, file);
        QFETCH(int, result);
        // Catalogue has already loaded small.json. The raw text and class-0 names are captured so
        // the refused load can be shown to leave them untouched.
        Catalogue c;
        const QString raw = c.settings.rawText();
        const QStringList sd = c.settings.cardNames(0);
        const int got = c.settings.load(fixture(file));
        // -99 is only the data table's marker for the parse-error row. For that row any result
        // above zero passes, and the printed value shows what came back.
        if (result == -99)
            QVERIFY2(got > 0, qPrintable(QString::number(got)));
        else
            QCOMPARE(got, result);
        // These counts are small.json's: version 5, four class-0 and two class-1 scans, two
        // class-0 and six class-1 work modes, and two class-1 cards. Any partial take from the
        // refused document would change one of them.
        QCOMPARE(c.settings.version(), 5);
        QCOMPARE(c.settings.rawText(), raw);
        QCOMPARE(c.settings.cardNames(0), sd);
        QCOMPARE(c.settings.scans(0).size(), 4);
        QCOMPARE(c.settings.workModes(1).size(), 6);
        QCOMPARE(c.settings.workModes(0).size(), 2);
        QCOMPARE(c.settings.scans(1).size(), 2);
        QCOMPARE(c.settings.cards(1).size(), 2);
    }

    void partialDocumentReplacesOnlyItsTables()
    {
        // The document holds only a class-1 card table. After load(), class 1 has the single card
        // "Only F", while the class-0 cards, both scan tables, both work-mode tables and version 5
        // stay as small.json left them.
        Catalogue c;
        QCOMPARE(c.settings.load(fixture("partial_cardF.json")), 0);
        QCOMPARE(c.settings.cardNames(1), QStringList{"Only F"});
        QCOMPARE(c.settings.cardNames(0).size(), 7);
        QCOMPARE(c.settings.scans(0).size(), 4);
        QCOMPARE(c.settings.scans(1).size(), 2);
        QCOMPARE(c.settings.workModes(0).size(), 2);
        QCOMPARE(c.settings.workModes(1).size(), 6);
        QCOMPARE(c.settings.version(), 5); // no "ver" in the document
    }

    void rowsAreConverted()
    {
        // Reads typed fields back from the fixture's rows: the second class-0 scan and the fifth
        // class-0 card.
        Catalogue c;
        const KAVSettings::ScanRecord &s = c.settings.scans(0).at(1);
        QCOMPARE(s.code, 5);
        QCOMPARE(s.type, QStringLiteral("1/8"));
        QCOMPARE(s.normal, false);
        // Scan 5 has no width in the fixture, so the record holds 0, while scanPerWidth reports 32
        // for it (see scanSteps).
        QCOMPARE(s.perWidth, 0);
        // Captions are kept as a list in fixture order; scanDescriptions picks one entry by
        // language.
        QCOMPARE(s.caption, (QStringList{"B5 en", "B5 简", "B5 繁"}));
        const KAVSettings::CardRecord &card = c.settings.cards(0).at(4);
        QCOMPARE(card.num, 8);
        QCOMPARE(card.romSize, 0);
        QCOMPARE(card.extType, 1);
        // The first class-1 card has no work mode and reads back as a null string.
        QCOMPARE(c.settings.cards(1).at(0).workMode, QString());
    }

    // ---- supported scans ---------------------------------------------------------------

    void scanNumbers_data()
    {
        // Columns are colour class, card code, filter, and the supported scan codes as text. The
        // filter is "all", "normal" or one scan type. In the fixture, scans 2 and 7 are normal and
        // of type 1/16, scan 5 is 1/8, and scan 9 is 1/4.
        QTest::addColumn<int>("colorClass");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // Card code 0 supports every class-0 scan, in table order.
        QTest::newRow("auto, all") << 0 << 0 << "all" << QStringList{"2", "5", "7", "9"};
        QTest::newRow("auto, normal") << 0 << 0 << "normal" << QStringList{"2", "7"};
        QTest::newRow("auto, by type") << 0 << 0 << "1/16" << QStringList{"2", "7"};
        // Card 3's list names one scan twice; that scan is dropped, leaving 2 and 9.
        QTest::newRow("listed twice is not supported") << 0 << 3 << "all" << QStringList{"2", "9"};
        // Card 8 lists its scans in another order, but the result follows the scan table.
        QTest::newRow("table order, not list order") << 0 << 8 << "all" << QStringList{"2", "9"};
        // More than one row has code 10, and the first row with a list decides.
        QTest::newRow("first card with a list") << 0 << 10 << "all" << QStringList{"5"};
        // An empty list means no scans, not every scan.
        QTest::newRow("empty list") << 0 << 6 << "all" << QStringList();
        QTest::newRow("unknown card") << 0 << 99 << "all" << QStringList();
        QTest::newRow("full colour") << 1 << 0 << "all" << QStringList{"41", "43"};
        QTest::newRow("full colour twice") << 1 << 64 << "all" << QStringList{"43"};
        // Class 2 is out of range and yields an empty list rather than failing.
        QTest::newRow("no such class") << 2 << 0 << "all" << QStringList();
    }
    void scanNumbers()
    {
        QFETCH(int, colorClass);
        QFETCH(int, code);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        Catalogue c;
        QCOMPARE(c.settings.scanNumbers(colorClass, code, filter), expected);
        // scanDescriptions must give one caption per scan number, so the two lists stay parallel.
        QCOMPARE(c.settings.scanDescriptions(colorClass, code, filter, 2).size(), expected.size());
    }

    void scanDescriptions_data()
    {
        // Language indexes follow the translator list in scanDescriptionsInEveryLanguage.
        // Languages 0, 2 and 11 take the first caption, while 12 and 13 take the second and third;
        // a missing entry gives an empty caption, with no fallback to English.
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected");
        const QStringList english{"A2 en", "B5 en", "C7 en", "D9 en"};
        QTest::newRow("Arabic") << 0 << english;
        QTest::newRow("English") << 2 << english;
        QTest::newRow("Vietnamese") << 11 << english;
        // Scan 7 carries one caption only.
        QTest::newRow("simplified") << 12 << QStringList{"A2 简", "B5 简", "", "D9 简"};
        QTest::newRow("traditional") << 13 << QStringList{"A2 繁", "B5 繁", "", "D9 繁"};
        // Past the last language each scan still yields an empty caption, so the count keeps
        // matching scanNumbers.
        QTest::newRow("past the list") << 20 << QStringList{"", "", "", ""};
    }
    void scanDescriptions()
    {
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        Catalogue c;
        QCOMPARE(c.settings.scanDescriptions(0, 0, "all", language), expected);
    }

    // The built-in catalogue writes scan captions in English and Chinese: the other languages
    // show them translated phrase by phrase, English and Chinese as the catalogue has them.
    void scanDescriptionsInEveryLanguage_data()
    {
        // Each row loads the translation for its language and the built-in catalogue. Rows with an
        // expected first caption pin it; the others only go through the generic checks.
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("first");
        QTest::newRow("German") << 1 << "1/8-Scan, 32x32-Einheit, einfarbig, gerade, 5958-Decoder";
        QTest::newRow("English") << 2 << "1/8 scan, 32x32 unit, single colour, straight, 5958 decoder";
        QTest::newRow("Russian") << 7 << "развёртка 1/8, блок 32x32, одноцветный, прямой, дешифратор 5958";
        QTest::newRow("Vietnamese") << 11 << "quét 1/8, đơn vị 32x32, đơn sắc, thẳng, bộ giải mã 5958";
        QTest::newRow("simplified") << 12 << "1/8扫描, 32x32单元, 单色, 直行, 5958译码";
        for (int language : {0, 3, 4, 5, 6, 8, 9, 10})
            QTest::newRow(qPrintable(QStringLiteral("language %1").arg(language))) << language << QString();
    }
    void scanDescriptionsInEveryLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, first);
        // Indexed by language number, so the order must stay in step with the data rows: 1 German,
        // 2 en_US, 7 Russian, 11 Vietnamese, 12 zh_hans.
        static const char *const names[] = {"Arabic", "German", "en_US", "French", "Japanese", "Korean",
                                            "Portuguese", "Russian", "Spanish", "Tibetan", "Uyghur",
                                            "Vietnamese", "zh_hans", "zh_hant"};
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/%1.qm").arg(QLatin1String(names[language]))));
        // Installed across both load() and scanDescriptions(), so whichever of them translates
        // sees it.
        QCoreApplication::installTranslator(&translator);
        QTemporaryDir empty;
        KAVSettings settings(empty.path() + QLatin1Char('/'));
        // SORVANE_SOURCE_DIR is a string literal joined to the rest at compile time, so the
        // built-in catalogue is read straight from the source tree.
        QCOMPARE(settings.load(QStringLiteral(SORVANE_SOURCE_DIR "/resources/configure/Configure.json")), 0);
        const QStringList all = settings.scanDescriptions(0, 0, QStringLiteral("all"), language);
        // Removed before any check: a failing QVERIFY returns early, and the translator is a local
        // that must not stay installed after it is destroyed.
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(all.size() > 10);
        if (!first.isEmpty())
            QCOMPARE(all.first(), first);
        // English captions consist of the English words themselves, so the word check below only
        // applies to the other languages.
        if (language == 2)
            return;
        // Any whole English word left in a caption means a phrase went untranslated, and the
        // Chinese rows are checked too. Unicode properties let \b find word edges next to
        // non-Latin letters.
        static const QRegularExpression english(
            QStringLiteral("\\b(scan|unit|colour|straight|shaped|reverse|decoder|rows)\\b"),
            QRegularExpression::UseUnicodePropertiesOption);
        for (const QString &caption : all)
            QVERIFY2(!english.match(caption).hasMatch(), qPrintable(caption));
    }

    void scanTypes()
    {
        // A card's types are "all" and "normal", followed by the distinct types of its supported
        // scans in table order. Card 0 supports 2 (1/16), 5 (1/8), 7 (1/16) and 9 (1/4), giving
        // 1/16, 1/8, 1/4.
        Catalogue c;
        QCOMPARE(c.settings.scanTypes(0, 0), (QStringList{"all", "normal", "1/16", "1/8", "1/4"}));
        QCOMPARE(c.settings.scanTypes(0, 3), (QStringList{"all", "normal", "1/16", "1/4"}));
        // An unknown card still gets the two fixed entries.
        QCOMPARE(c.settings.scanTypes(0, 99), (QStringList{"all", "normal"}));
    }

    void isConfigValid_data()
    {
        // Rows check class 0 with the given card code, scan and filter. Scan 2 is of type 1/16,
        // yet filter 1/4 is valid for card 0 because 1/4 is among card 0's types. Card 3 has no
        // 1/8 scan, so 1/8 is refused there.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("scan");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all") << 0 << 2 << "all" << true;
        QTest::newRow("normal") << 3 << 5 << "normal" << true;
        QTest::newRow("type of the card") << 0 << 2 << "1/4" << true;
        QTest::newRow("type of another card only") << 3 << 2 << "1/8" << false;
        QTest::newRow("unknown type") << 0 << 2 << "1/32" << false;
        QTest::newRow("unknown card") << 99 << 2 << "all" << false;
        QTest::newRow("unknown scan") << 0 << 1234 << "all" << false;
    }
    void isConfigValid()
    {
        QFETCH(int, code);
        QFETCH(int, scan);
        QFETCH(QString, filter);
        QFETCH(bool, valid);
        Catalogue c;
        QCOMPARE(c.settings.isConfigValid(0, code, scan, filter, 0), valid);
    }

    // ---- work modes ------------------------------------------------------------------

    void workModeNames_data()
    {
        QTest::addColumn<int>("colorClass");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("expected");
        // A class-1 card without a list offers every class-1 work mode, in table order.
        QStringList full = names("F", 6, 2);
        QTest::newRow("F card without a list: all six") << 1 << 0 << 2 << full;
        // Work-mode captions are indexed straight by language number, unlike scan captions. F5 has
        // only three names, so language 12 gives it an empty caption while the other five give
        // their -12 names.
        full = names("F", 6, 12);
        full[5] = QString(); // its caption list has three names
        QTest::newRow("short caption list") << 1 << 64 << 12 << full;
        // Card 3 lists work mode 0 alone.
        QTest::newRow("work mode 0 only") << 0 << 3 << 2 << QStringList{"SD0-2"};
        // Card 6 lists its indexes in its own order. Entries that name no work mode are skipped,
        // leaving 1 then 0.
        QTest::newRow("list order, bad indexes dropped") << 0 << 6 << 7
                                                         << QStringList{"SD1-7", "SD0-7"};
        // Of the rows with code 10, the first decides, giving work mode 1.
        QTest::newRow("first row, support ignored") << 0 << 10 << 2 << QStringList{"SD1-2"};
        QTest::newRow("unknown card") << 0 << 99 << 2 << QStringList();
    }
    void workModeNames()
    {
        QFETCH(int, colorClass);
        QFETCH(int, code);
        QFETCH(int, language);
        QFETCH(QStringList, expected);
        Catalogue c;
        QCOMPARE(c.settings.workModeNames(colorClass, code, language), expected);
    }

    // ---- single lookups and their fallbacks ---------------------------------------------

    void lookups()
    {
        Catalogue c;
        const KAVSettings &s = c.settings;
        QCOMPARE(s.cardNames(0).first(), QStringLiteral("Auto"));
        // cardCode reads the code at an index: index 4 holds code 8. Index 7, past the seven
        // cards, and -1 both give 0.
        QCOMPARE(s.cardCode(0, 4), 8);
        QCOMPARE(s.cardCode(0, 7), 0);
        QCOMPARE(s.cardCode(0, -1), 0);
        // cardIndex finds the index of a code: code 3 sits at index 1. An unknown code gives index
        // 0, the same as the first card.
        QCOMPARE(s.cardIndex(0, 8), 4);
        QCOMPARE(s.cardIndex(0, 3), 1);
        QCOMPARE(s.cardIndex(0, 99), 0);
        // cardName looks a code up across classes, so 64 is found in class 1; an unknown code
        // gives an empty string.
        QCOMPARE(s.cardName(3), QStringLiteral("Three"));
        QCOMPARE(s.cardName(64), QStringLiteral("SixtyFour")); // only in class 1
        QCOMPARE(s.cardName(99), QString());
        // cardExtInfo returns a pair. Where the card carries none, or the argument matches no
        // card, both strings are empty.
        QCOMPARE(s.cardExtInfo(0, 4), (QStringList{"S1.3,S2.2", "1,1,1,1,1,1"}));
        QCOMPARE(s.cardExtInfo(0, 0), (QStringList{"", ""}));
        QCOMPARE(s.cardExtInfo(0, 7), (QStringList{"", ""}));
        // An unknown card falls back to "65536,2048" for maxArea and 8 for romSize, while a card
        // row lacking the rom key reads 0.
        QCOMPARE(s.maxArea(0, 3), QStringLiteral("32768,1024"));
        QCOMPARE(s.maxArea(0, 99), QStringLiteral("65536,2048"));
        QCOMPARE(s.romSize(0, 3), 4);
        QCOMPARE(s.romSize(0, 6), 0); // a card without the key
        QCOMPARE(s.romSize(0, 99), 8);
        // scanPara gives the row of a listed scan. -1 or an unlisted scan fall back to scan 2's
        // row, the first in the class-0 table; in class 1 they fall back to its first scan, 41.
        QCOMPARE(s.scanPara(0, 5), QStringLiteral("0,0,1,0,5,0,64,0,32"));
        QCOMPARE(s.scanPara(0, -1), QStringLiteral("0,0,1,0,2,0,64,0,32"));
        QCOMPARE(s.scanPara(0, 1234), QStringLiteral("0,0,1,0,2,0,64,0,32"));
        QCOMPARE(s.scanPara(1, -1), QStringLiteral("0,0,2,0,41"));
        // workModePara out of range (6 in class 1, -1 in class 0) still gives a non-empty string,
        // while canBoth gives 0 there.
        QCOMPARE(s.workModePara(1, 3), QStringLiteral("0,3,1,0,8"));
        QCOMPARE(s.workModePara(1, 6), QStringLiteral("0,0,0,1,0"));
        QCOMPARE(s.workModePara(0, -1), QStringLiteral("0,0,0,2,0"));
        QCOMPARE(s.canBoth(1, 1), 1);
        QCOMPARE(s.canBoth(1, 0), 0);
        QCOMPARE(s.canBoth(1, 6), 0);
    }

    void scanSteps_data()
    {
        // A scan width that is missing or not positive falls back to 32, and a zero height falls
        // back to 16. An unlisted scan gets 32 by 16, and scan 9 keeps its height 8 though its
        // width is replaced.
        QTest::addColumn<int>("scan");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("listed") << 7 << 64 << 32;
        QTest::newRow("own width") << 2 << 48 << 16;
        QTest::newRow("missing width, zero height") << 5 << 32 << 16;
        QTest::newRow("negative width") << 9 << 32 << 8;
        QTest::newRow("unlisted scan") << 1234 << 32 << 16;
    }
    void scanSteps()
    {
        QFETCH(int, scan);
        QFETCH(int, width);
        QFETCH(int, height);
        Catalogue c;
        QCOMPARE(c.settings.scanPerWidth(0, scan), width);
        QCOMPARE(c.settings.scanPerHeight(0, scan), height);
    }

    void emptyTablesGiveNeutralDefaults()
    {
        // empty_tables.json has every table present but empty. Each query runs for both real
        // classes and for the out-of-range classes 2 and -1. The fallbacks 8, 32 and 16 and the
        // two fixed scan types still appear, while names, maxArea and the para strings come back
        // empty.
        Catalogue c(QStringLiteral("empty_tables.json"));
        const KAVSettings &s = c.settings;
        for (int cls : {0, 1, 2, -1}) {
            QCOMPARE(s.cardNames(cls), QStringList());
            QCOMPARE(s.cardCode(cls, 0), 0);
            QCOMPARE(s.cardIndex(cls, 0), 0);
            QCOMPARE(s.cardExtInfo(cls, 0), (QStringList{"", ""}));
            QCOMPARE(s.maxArea(cls, 0), QString());
            QCOMPARE(s.romSize(cls, 0), 8);
            QCOMPARE(s.scanPara(cls, -1), QString());
            QCOMPARE(s.scanPerWidth(cls, 2), 32);
            QCOMPARE(s.scanPerHeight(cls, 2), 16);
            QCOMPARE(s.scanNumbers(cls, 0, "all"), QStringList());
            QCOMPARE(s.scanTypes(cls, 0), (QStringList{"all", "normal"}));
            QCOMPARE(s.workModeNames(cls, 0, 2), QStringList());
            QCOMPARE(s.workModePara(cls, 0), QString());
            QCOMPARE(s.canBoth(cls, 0), 0);
            // With no cards or scans, no configuration is valid.
            QVERIFY(!s.isConfigValid(cls, 0, 2, "all", 0));
        }
        QCOMPARE(s.cardName(0), QString());
    }
};

SORVANE_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
