/*
 * Loads the screen-limit script into a bare JavaScript engine and calls its global functions the
 * way the page does, checking maxWidth, maxHeight, sizeList and choose. initTestCase must run
 * first, because call() finds the functions on the global object that evaluating the script fills.
 * One test compares the script with every case that the area_limit.py peer computes from
 * Configure.json, including the same limits with their pairs reversed. The data-driven tests pin
 * fixed cases: malformed limits, step handling and row choice.
 */
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "support/RenderSupport.h"

// The screen parameter page's arithmetic (qml/ScreenLimits.js), run as the page runs it,
// against an independent peer over the whole built-in catalogue, and against catalogue
// data of other forms that a download may bring.
class TestAreaLimit : public QObject
{
    Q_OBJECT
    QJSEngine m_js;

    // Looks the function up by name on the global object and calls it. A script error is logged as
    // a warning and still returned, so the caller compares whatever it converts to.
    QJSValue call(const char *name, const QJSValueList &args)
    {
        QJSValue fn = m_js.globalObject().property(QLatin1String(name));
        const QJSValue r = fn.call(args);
        if (r.isError())
            qWarning("%s: %s", name, qPrintable(r.toString()));
        return r;
    }
    // Builds the state object passed to the script, e.g. state(1, 0, 2, 5) is colour type 1, work
    // mode 0, colour count 2, card 5.
    QJSValue state(int colorType, int workMode, int colorCount, int card)
    {
        QJSValue s = m_js.newObject();
        s.setProperty(QStringLiteral("colorType"), colorType);
        s.setProperty(QStringLiteral("workMode"), workMode);
        s.setProperty(QStringLiteral("colorCount"), colorCount);
        s.setProperty(QStringLiteral("card"), card);
        return s;
    }
    // maxW takes a height and returns a width, maxH the reverse; by the tests below, -1 means no
    // limit applies and 0 means nothing fits.
    int maxW(const QString &area, const QJSValue &s, int h) { return call("maxWidth", {area, s, h}).toInt(); }
    int maxH(const QString &area, const QJSValue &s, int w) { return call("maxHeight", {area, s, w}).toInt(); }
    // Copies a JavaScript array by reading its length and indexing it; a value with no length
    // gives an empty list.
    QList<int> list(const QJSValue &v)
    {
        QList<int> out;
        const int n = v.property(QStringLiteral("length")).toInt();
        for (int i = 0; i < n; ++i)
            out << v.property(quint32(i)).toInt();
        return out;
    }

    // The same pairs listed from the other end.
    static QString reversedPairs(const QString &maxArea)
    {
        // Modes separated by ';' keep their order and only the '.'-separated pairs inside each
        // mode are reversed, e.g. "64*512.128*256;32*1024" becomes "128*256.64*512;32*1024".
        QStringList modes = maxArea.split(QLatin1Char(';'));
        for (QString &m : modes) {
            QStringList pairs = m.split(QLatin1Char('.'));
            std::reverse(pairs.begin(), pairs.end());
            m = pairs.join(QLatin1Char('.'));
        }
        return modes.join(QLatin1Char(';'));
    }

private slots:
    void initTestCase()
    {
        QFile file(QStringLiteral(":/ScreenLimits.js"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        text.replace(QStringLiteral(".pragma library"), QString());
        const QJSValue r = m_js.evaluate(text, file.fileName());
        QVERIFY2(!r.isError(), qPrintable(r.toString()));
    }

    // Every card of Configure.json, every work mode or colour count, many sides: the
    // page's numbers equal the peer's, also when a catalogue lists the pairs the other way.
    void matchesThePeerForTheBuiltInCatalogue()
    {
        bool ok = false;
        const QByteArray out = testsupport::runPillowPeer(
            QStringLiteral("area_limit.py"),
            {QStringLiteral(SORVANE_SOURCE_DIR "/resources/configure/Configure.json")}, QByteArray(), &ok);
        QVERIFY(ok);
        const QJsonArray cases = QJsonDocument::fromJson(out).object().value(QLatin1String("cases")).toArray();
        // Requiring many cases keeps an empty or cut-short peer output from passing with nothing
        // compared.
        QVERIFY(cases.size() > 1000);
        int checked = 0;
        for (const QJsonValue &v : cases) {
            const QJsonObject c = v.toObject();
            const QJSValue s = state(c["colorType"].toInt(), c["workMode"].toInt(), c["colorCount"].toInt(),
                                     c["card"].toInt());
            const QString area = c["maxArea"].toString();
            const int side = c["side"].toInt();
            // The case as compact JSON is the failure message, so a mismatch names its card, mode
            // and side.
            const QByteArray where = QJsonDocument(c).toJson(QJsonDocument::Compact);
            QVERIFY2(maxW(area, s, side) == c["maxW"].toInt(), where.constData());
            QVERIFY2(maxH(area, s, side) == c["maxH"].toInt(), where.constData());
            // Only colour type 1, the "a*b.c*d" pair form, has a positional reading and a pair
            // order to reverse.
            if (c["colorType"].toInt() == 1) {
                // the old positional reading agrees on the built-in order …
                QCOMPARE(c["posW"].toInt(), c["maxW"].toInt());
                QCOMPARE(c["posH"].toInt(), c["maxH"].toInt());
                // … and the page gives the same numbers for the pairs listed the other way
                QVERIFY2(maxW(reversedPairs(area), s, side) == c["maxW"].toInt(), where.constData());
                QVERIFY2(maxH(reversedPairs(area), s, side) == c["maxH"].toInt(), where.constData());
            }
            ++checked;
        }
        QCOMPARE(checked, cases.size());
    }

    // Catalogue texts a download may bring: no limit, never an exception.
    void malformedLimitsApplyNone_data()
    {
        // Colour type 1 rows use '*' pairs joined by '.', colour type 0 rows an "area,width" form;
        // every row must give -1 both ways.
        QTest::addColumn<int>("colorType");
        QTest::addColumn<QString>("maxArea");
        QTest::addColumn<int>("workMode");
        QTest::newRow("full: empty") << 1 << "" << 0;
        QTest::newRow("full: no entry for the work mode") << 1 << "64*512" << 3;
        QTest::newRow("full: pair without a star") << 1 << "64*512.128" << 0;
        QTest::newRow("full: three parts") << 1 << "64*512*3" << 0;
        QTest::newRow("full: not a number") << 1 << "64*wide" << 0;
        QTest::newRow("full: negative") << 1 << "-64*512" << 0;
        QTest::newRow("single: one number") << 0 << "1048576" << 0;
        QTest::newRow("single: zero area") << 0 << "0,8192" << 0;
        QTest::newRow("single: zero width") << 0 << "1048576,0" << 0;
        QTest::newRow("single: missing number") << 0 << "1048576," << 0;
        QTest::newRow("single: text") << 0 << "big,wide" << 0;
        QTest::newRow("single: full-colour form") << 0 << "64*512.32*1024" << 0;
    }
    void malformedLimitsApplyNone()
    {
        QFETCH(int, colorType);
        QFETCH(QString, maxArea);
        QFETCH(int, workMode);
        // Card 3 is used because card 0 is never checked, so -1 there would prove nothing.
        const QJSValue s = state(colorType, workMode, 0, 3);
        // Several sides from 1 to 8192, so a malformed text cannot pass on one lucky value.
        for (int side : {1, 16, 640, 8192}) {
            QCOMPARE(maxW(maxArea, s, side), -1);
            QCOMPARE(maxH(maxArea, s, side), -1);
        }
    }

    void fullColourLimitByMeaning()
    {
        // pairs in no order at all: width for h from the smallest height ≥ h,
        // height for w the largest height whose width is ≥ w
        const QString area = QStringLiteral("128*1024.512*256.64*2048.256*512");
        const QJSValue s = state(1, 0, 2, 5);
        // Pairs read as height*width, so sorted by height they are 64→2048, 128→1024, 256→512,
        // 512→256. For h = 129 the smallest height ≥ 129 is 256, giving 512. For w = 300 the
        // heights whose width is ≥ 300 are 64, 128 and 256, so the answer is 256.
        QCOMPARE(maxW(area, s, 100), 1024);
        QCOMPARE(maxW(area, s, 128), 1024);
        QCOMPARE(maxW(area, s, 129), 512);
        QCOMPARE(maxW(area, s, 600), 0); // no pair that high: nothing fits
        QCOMPARE(maxH(area, s, 300), 256);
        QCOMPARE(maxH(area, s, 2048), 64);
        QCOMPARE(maxH(area, s, 4096), 0);
        // card 0 is never checked
        QCOMPARE(maxW(area, state(1, 0, 2, 0), 600), -1);
    }

    // Each row gives step, bound and fallback, then the expected first value, last value and
    // count.
    void sizeLists_data()
    {
        QTest::addColumn<QJSValue>("step");
        QTest::addColumn<int>("bound");
        QTest::addColumn<int>("fallback");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("rows");
        QTest::newRow("widths of step 16") << QJSValue(16) << 8192 << 32 << 16 << 8192 << 512;
        QTest::newRow("heights of step 16") << QJSValue(16) << 640 << 16 << 16 << 640 << 40;
        // 48 × 13 = 624 and 48 × 14 = 672 exceeds 640, so the list stops at 624 with 13 rows.
        QTest::newRow("step that does not divide") << QJSValue(48) << 640 << 16 << 48 << 624 << 13;
        // Step 0, as well as negative, fractional-below-1 or non-numeric steps, uses the fallback:
        // 32 to 8192 is 256 rows.
        QTest::newRow("step 0 takes the fallback") << QJSValue(0) << 8192 << 32 << 32 << 8192 << 256;
        QTest::newRow("negative step") << QJSValue(-8) << 640 << 16 << 16 << 640 << 40;
        QTest::newRow("fractional step below 1") << QJSValue(0.5) << 640 << 16 << 16 << 640 << 40;
        QTest::newRow("not a number") << QJSValue(QStringLiteral("x")) << 640 << 16 << 16 << 640 << 40;
        QTest::newRow("step 1: one row per pixel") << QJSValue(1) << 640 << 16 << 1 << 640 << 640;
        // A step above the bound gives an empty list; first and last are then not compared.
        QTest::newRow("step above the bound") << QJSValue(1000) << 640 << 16 << 0 << 0 << 0;
    }
    void sizeLists()
    {
        QFETCH(QJSValue, step);
        QFETCH(int, bound);
        QFETCH(int, fallback);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, rows);
        const QList<int> l = list(call("sizeList", {step, bound, fallback}));
        QCOMPARE(l.size(), rows);
        if (rows > 0) {
            QCOMPARE(l.first(), first);
            QCOMPARE(l.last(), last);
        }
    }

    // The list here is sizeList(8, 640, 16), so row index i stands for size 8 × (i + 1), and "row"
    // is an index into it.
    void rowChoices_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("dateArea");
        QTest::addColumn<int>("expectedRow");
        QTest::addColumn<QString>("message");
        // rows 8, 16, 24 … 640
        QTest::newRow("within the limit") << 9 << 200 << false << 9 << "";
        QTest::newRow("no limit") << 70 << -1 << false << 70 << "";
        // Index 40 is 328, above 200. The first size above 200 is 208 (index 25), so the row
        // before it, index 24 (200), is chosen with AreaOutOfMax. Limit 203 picks the same row.
        QTest::newRow("above the limit: row before the first row above it") << 40 << 200 << false << 24 << "AreaOutOfMax";
        QTest::newRow("limit between rows") << 40 << 203 << false << 24 << "AreaOutOfMax";
        QTest::newRow("limit below the first row") << 5 << 4 << false << 0 << "AreaOutOfMax";
        QTest::newRow("limit 0: the smallest row") << 5 << 0 << false << 0 << "AreaOutOfMax";
        // Index 0 is 8, below 16. With a date area it moves to index 1 (16) with hasDateRect;
        // without one it stays. Index 1 is accepted without a message.
        QTest::newRow("below 16 with a date area") << 0 << -1 << true << 1 << "hasDateRect";
        QTest::newRow("below 16 without a date area") << 0 << -1 << false << 0 << "";
        QTest::newRow("16 with a date area") << 1 << -1 << true << 1 << "";
    }
    void rowChoices()
    {
        QFETCH(int, row);
        QFETCH(int, limit);
        QFETCH(bool, dateArea);
        QFETCH(int, expectedRow);
        QFETCH(QString, message);
        // The rows are passed to choose as the script's own array, as the page passes them.
        const QJSValue rows = call("sizeList", {8, 640, 16});
        const QJSValue r = call("choose", {rows, row, limit, dateArea});
        QCOMPARE(r.property(QStringLiteral("row")).toInt(), expectedRow);
        QCOMPARE(r.property(QStringLiteral("message")).toString(), message);
    }
};

// Only a JavaScript engine is used, so no GUI application is created.
QTEST_GUILESS_MAIN(TestAreaLimit)
#include "tst_arealimit.moc"
