#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "support/RenderSupport.h"

// The sensor panel's arithmetic (qml/SensorPara.js) run as the panel runs it: the level-row
// verdicts against an independent peer, and the read-back rule of parameters.
class TestSensorPara : public QObject
{
    Q_OBJECT
    QJSEngine m_js;

    QJSValue call(const char *name, const QJSValueList &args)
    {
        const QJSValue r = m_js.globalObject().property(QLatin1String(name)).call(args);
        if (r.isError())
            qWarning("%s: %s", name, qPrintable(r.toString()));
        return r;
    }
    QJSValue row(const QJsonObject &o)
    {
        QJSValue r = m_js.newObject();
        r.setProperty(QStringLiteral("minc"), o.value(QLatin1String("minc")).toBool());
        r.setProperty(QStringLiteral("min"), o.value(QLatin1String("min")).toString());
        r.setProperty(QStringLiteral("maxc"), o.value(QLatin1String("maxc")).toBool());
        r.setProperty(QStringLiteral("max"), o.value(QLatin1String("max")).toString());
        r.setProperty(QStringLiteral("text"), QStringLiteral("t"));
        return r;
    }

private slots:
    void initTestCase()
    {
        QFile file(QStringLiteral(":/SensorPara.js"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        text.replace(QStringLiteral(".pragma library"), QString());
        // the translation marker is the engine's own inside QML; here it only hands back the key
        m_js.evaluate(QStringLiteral("function QT_TRANSLATE_NOOP(c, k) { return k }"));
        const QJSValue r = m_js.evaluate(text, file.fileName());
        QVERIFY2(!r.isError(), qPrintable(r.toString()));
    }

    // A few thousand generated cases, among them bounds that are not numbers, equal bounds
    // with equal and different include flags, and rows only the second or third of which overlaps.
    void levelVerdictsMatchThePeer()
    {
        bool ok = false;
        const QByteArray out = testsupport::runPillowPeer(QStringLiteral("sensor_levels.py"),
                                                          {QStringLiteral("23"), QStringLiteral("5000")},
                                                          QByteArray(), &ok);
        QVERIFY(ok);
        const QJsonArray cases = QJsonDocument::fromJson(out).object().value(QLatin1String("cases")).toArray();
        QVERIFY(cases.size() > 5000);
        QMap<QString, int> seen;
        for (const QJsonValue &v : cases) {
            const QJsonObject c = v.toObject();
            const QJsonArray rows = c.value(QLatin1String("rows")).toArray();
            QJSValue existing = m_js.newArray(uint(rows.size()));
            for (int i = 0; i < rows.size(); ++i)
                existing.setProperty(quint32(i), row(rows.at(i).toObject()));
            const QString got = call("levelRefusal", {existing, row(c.value(QLatin1String("row")).toObject())}).toString();
            const QString want = c.value(QLatin1String("verdict")).toString();
            QVERIFY2(got == want, qPrintable(QString::fromUtf8(QJsonDocument(c).toJson(QJsonDocument::Compact))
                                             + QStringLiteral(" got ") + got));
            ++seen[want];
        }
        // every verdict is reached often enough to mean something
        for (const char *key : {"", "pleaseInputNum", "maxMustAboveMin", "rangeIsOverOther", "minInExistRange",
                                "maxInExistRange"})
            QVERIFY2(seen.value(QLatin1String(key)) >= 20, key);
    }

    // Rows read from the item and written back keep their values; rows without five values go.
    void levelRowsRoundTrip()
    {
        const QString rowSep = QStringLiteral("-K)S(V-"), valSep = QStringLiteral("-K)d(V-");
        const QString text = QStringLiteral("1-K)d(V-0-K)d(V-0-K)d(V-22.5-K)d(V-  N-K)S(V-1-K)d(V-9-K)S(V-"
                                            "0-K)d(V-22.5-K)d(V-1-K)d(V-67.5-K)d(V-NE");
        const QJSValue rows = call("levelRows", {text, rowSep, valSep});
        QCOMPARE(rows.property(QStringLiteral("length")).toInt(), 2);
        QCOMPARE(rows.property(1).property(QStringLiteral("minc")).toBool(), false);
        QCOMPARE(rows.property(1).property(QStringLiteral("max")).toString(), QStringLiteral("67.5"));
        QCOMPARE(call("levelText", {rows, rowSep, valSep}).toString(),
                 QStringLiteral("1-K)d(V-0-K)d(V-0-K)d(V-22.5-K)d(V-  N-K)S(V-0-K)d(V-22.5-K)d(V-1-K)d(V-67.5-K)d(V-NE"));
        QCOMPARE(call("levelRows", {QString(), rowSep, valSep}).property(QStringLiteral("length")).toInt(), 0);
    }

    // Parameters are read back only when their count fits the kind.
    void readBackCounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("fitting");
        QTest::newRow("thermo-hygrometer") << 0 << QList<int>{15};
        QTest::newRow("counter") << 1 << QList<int>{13};
        QTest::newRow("stopwatch") << 2 << QList<int>{14, 15, 16};
        QTest::newRow("Modbus") << 3 << QList<int>{12};
        QTest::newRow("eight-in-one") << 4 << QList<int>{9, 10, 16};
        QTest::newRow("Modbus slave") << 5 << QList<int>{9, 11, 16};
        QTest::newRow("unknown kind") << 7 << QList<int>{4};
    }
    void readBackCounts()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, fitting);
        for (int n = 0; n <= 16; ++n)
            QCOMPARE(call("fits", {kind, n}).toBool(), fitting.contains(n) || (fitting.last() == 16 && n >= fitting.first()));
    }
};

QTEST_GUILESS_MAIN(TestSensorPara)
#include "tst_sensorpara.moc"
