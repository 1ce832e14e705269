#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QMetaProperty>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/KAVFontList.h"
#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "support/SignalRecorder.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"
#include "support/TextMeasure.h"

namespace {
const QString P = QStringLiteral("-K)P(V-");
}

// The fields of the current content item as the property panels edit them.
class TestItemEditing : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;

    // Makes the current area one of areaType holding one new item of type.
    KAVInfo *useItem(int type, int areaType = -1)
    {
        KAVRect *area = m->currentRect();
        area->setType(areaType < 0 ? type : areaType);
        area->clearInfos();
        area->infos << new KAVInfo(type, 2, area);
        m->setShowRectIndex(m->rectIndex());
        return m->currentInfo();
    }

    // A picture of three frames made by ImageMagick (a GIF, or the first frame only for
    // other formats), taken into the "gif" category; returns its position there (-1 when
    // it could not be made).
    int catalogueGif(const QString &name, bool makeFile = true)
    {
        KAVResource *resource = KAVResource::instance();
        if (makeFile) {
            const QByteArray bytes = madePicture(QFileInfo(name).suffix());
            QFile file(resource->downloadFolder() + name);
            if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                return -1;
        }
        return resource->appendResource(resource->backgroundTypeIndex("gif"), name, 2);
    }
    // A picture of 8 x 8 pixels made by ImageMagick, three frames for a GIF: made once per
    // run, as writing a GIF takes it seconds.
    static QByteArray madePicture(const QString &suffix)
    {
        static QHash<QString, QByteArray> made;
        if (!made.contains(suffix)) {
            QTemporaryDir dir;
            const QString path = dir.filePath("made." + suffix);
            QStringList frames{"xc:red"};
            if (suffix == "gif")
                frames << "xc:lime" << "xc:blue";
            QProcess convert;
            convert.start("convert", QStringList{"-delay", "10", "-size", "8x8"} + frames + QStringList{path});
            QFile file(path);
            if (!convert.waitForFinished(180000) || convert.exitCode() != 0 || !file.open(QIODevice::ReadOnly))
                return QByteArray();
            made.insert(suffix, file.readAll());
        }
        return made.value(suffix);
    }

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
        m->setLayoutMeasure(testsupport::textMeasure);
        m->setScreenWidth(256);
        m->setScreenHeight(128);
    }
    void cleanup() { m.reset(); }

    // Every property of the table, by its name: its value without an item, and on an
    // item of its type whether the setter announces, refreshes, compares first and
    // needs the item. An invalid value is worked out from the item (see below).
    void propertyTable_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("noItem");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("signal");
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("ifChanged");
        QTest::addColumn<bool>("needsItem");
        auto row = [](const char *name, int type, QVariant noItem, QVariant value, bool signal,
                      bool refresh, bool ifChanged, bool needsItem) {
            QTest::newRow(name) << QByteArray(name) << type << noItem << value << signal << refresh
                                << ifChanged << needsItem;
        };
        const QVariant none;
        //   name                       type  no item         value          sig    refr   cmp    item
        row("infoContent",              0, QString(),     QString("hi"),  false, true,  true,  true);
        row("infoShowStyle",            0, 1,             5,              true,  true,  false, true);
        row("infoShowSpeed",            0, 2,             5,              true, false, false, true);
        row("infoStop",                 0, 1,             5,              true, false, false, true);
        row("infoFontIndex",            0, 0,             1,              true, true,  true,  true);
        row("infoFontSize",             0, 0,             24,             true, true,  false, true);
        row("infoToGray",               1, false,         true,           true,  true,  false, true);
        row("infoImageDither",          1, false,         true,           true,  true,  true,  true);
        row("infoTextHeadCloseToTail",  0, false,         false,          true, false, true,  true);
        row("infoColor",                0, QString(),     QString("#00ff00"), true, true, true, true);
        row("infoFontBold",             0, false,         true,           true,  true,  false, false);
        row("infoFontItalic",           0, false,         true,           true,  true,  false, false);
        row("infoFontUnderLine",        0, false,         true,           true,  true,  false, false);
        row("infoAddY",                 0, 0,             3,              true,  true,  false, false);
        row("heightAdjustment",         0, 0,             3,              true,  true,  true,  false);
        row("infoXAlign",               0, 0,             2,              true,  true,  false, false);
        row("infoYAlign",               0, 0,             2,              true,  true,  false, false);
        row("infoCharSP",               0, 0,             2,              true, true,  false, false);
        row("infoRowSP",                0, 0,             2,              true, true,  false, false);
        row("infoTextReverse",          0, false,         true,           true,  true,  false, false);
        row("infoOutlineColor",         0, QString(),     QString("#00ff00"), true, true, true, false);
        row("infoStretchMode",          1, 0,             2,              true, true,  false, true);
        row("infoHSL_H",                1, 0,             10,             true, true,  false, false);
        row("infoHSL_S",                1, 0,             10,             true, true,  false, false);
        row("infoHSL_L",                1, 0,             10,             true, true,  false, false);
        row("infoGamma",                1, 0.5,           1.5,            true, true,  false, true);
        row("infoRotate",               0, 0,             2,              true,  true,  false, true);
        row("infoMirror",               1, false,         true,           true,  true,  false, true);
        row("infoGifSpeed",             1, 0,             100,            false, false, false, true);
        row("infoRepeatCount",          1, 0,             3,              true,  false, true,  true);
        row("infoSensorType",           11, -1,           1,              true,  true,  true,  true);
        row("infoSensorPara",           11, QString(),    none,           false, true,  true,  true);
        row("infoSensorWarning",        11, QString(),    QString("5"),   true, false, true,  true);
    }
    void propertyTable()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        QFETCH(QVariant, noItem);
        QFETCH(QVariant, value);
        QFETCH(bool, signal);
        QFETCH(bool, refresh);
        QFETCH(bool, ifChanged);
        QFETCH(bool, needsItem);
        const QMetaObject *mo = m->metaObject();
        const QMetaProperty p = mo->property(mo->indexOfProperty(name.constData()));
        QVERIFY2(p.isValid() && p.isWritable(), name.constData());
        const QByteArray notify = name + "Changed";
        QCOMPARE(QByteArray(p.notifySignal().name()), notify);

        useItem(type);
        if (!value.isValid()) // a sensor list of the same shape with another colour
            value = m->infoSensorPara().replace("#ff0000", "#00ff00");
        QVERIFY2(p.read(m.get()) != value, "the value must be a change");
        SignalRecorder rec(m.get());
        QVERIFY(p.write(m.get(), value));
        QCOMPARE(rec.count(notify) > 0, signal);
        QCOMPARE(rec.count("refreshImage") > 0, refresh);
        if (name != "infoGifSpeed") // stored only for GIF pictures
            QCOMPARE(p.read(m.get()), value);
        if (ifChanged) {
            rec.clear();
            p.write(m.get(), value);
            QCOMPARE(rec.names(), QStringList());
        }

        m->delRect(m->rectIndex());
        QVERIFY(!m->currentInfo());
        QCOMPARE(p.read(m.get()), noItem);
        if (needsItem) {
            rec.clear();
            p.write(m.get(), value);
            QCOMPARE(rec.names(), QStringList());
        }
    }

    void readOnlyProperties()
    {
        const QMetaObject *mo = m->metaObject();
        const QList<QPair<QByteArray, QString>> separators = {
            {"infoSensorClassSplitChar", "-K)C(V-"},
            {"infoSensorParaSplitChar", "-K)P(V-"},
            {"infoSensorSelfDefinedSplitChar", "-K)S(V-"},
            {"infoSensorSelfDefinedStringSplitChar", "-K)d(V-"}};
        for (const auto &s : separators) {
            const QMetaProperty p = mo->property(mo->indexOfProperty(s.first.constData()));
            QVERIFY(p.isValid() && !p.isWritable() && !p.hasNotifySignal());
            QCOMPARE(p.read(m.get()).toString(), s.second);
        }
        for (const QByteArray name : {"infoIsPicture", "infoImageFrameCount"}) {
            const QMetaProperty p = mo->property(mo->indexOfProperty(name.constData()));
            QVERIFY(p.isValid() && !p.isWritable());
            QCOMPARE(QByteArray(p.notifySignal().name()), name + "Changed");
        }
        useItem(KAVInfo::Picture);
        QVERIFY(m->infoIsPicture()); // no GIF: a still picture
        m->delRect(m->rectIndex());
        QVERIFY(!m->infoIsPicture());
        QCOMPARE(m->infoImageFrameCount(), 0);
    }

    void staticDisplayKeepsAPause()
    {
        KAVInfo *caption = useItem(KAVInfo::Caption);
        caption->setStop(0);
        SignalRecorder rec(m.get());
        m->setInfoShowStyle(1);
        QCOMPARE(caption->stop(), 1);
        QCOMPARE(rec.namesAmong({"infoStopChanged", "infoShowStyleChanged", "refreshImage"}),
                 (QStringList{"infoStopChanged", "infoShowStyleChanged", "refreshImage"}));
        rec.clear();
        m->setInfoStop(0);
        QCOMPARE(caption->stop(), 1);
        QCOMPARE(rec.names(), QStringList{"infoStopChanged"});
        m->setInfoShowStyle(5);
        m->setInfoStop(0);
        QCOMPARE(caption->stop(), 0);
    }

    void gifSpeedIsClamped_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("signal");
        QTest::newRow("0") << 0 << 1 << true;
        QTest::newRow("-5") << -5 << 1 << true;
        QTest::newRow("300") << 300 << 256 << true;
        QTest::newRow("256") << 256 << 256 << false;
        QTest::newRow("100") << 100 << 100 << false;
    }
    void gifSpeedIsClamped()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        QFETCH(bool, signal);
        const int pos = catalogueGif("speed.gif");
        QVERIFY(pos >= 0);
        KAVInfo *picture = useItem(KAVInfo::Picture);
        m->setInfoContent(QString("gif-%1-0").arg(pos));
        QVERIFY(picture->isGif());
        SignalRecorder rec(m.get());
        m->setInfoGifSpeed(value);
        QCOMPARE(m->infoGifSpeed(), stored);
        QCOMPARE(rec.names(), signal ? QStringList{"infoGifSpeedChanged"} : QStringList());
    }

    void gammaAndHslExcludeEachOther()
    {
        KAVInfo *picture = useItem(KAVInfo::Picture);
        m->setInfoHSL_H(10);
        m->setInfoHSL_S(20);
        m->setInfoHSL_L(30);
        QCOMPARE(picture->gamma(), 1.0);
        m->setInfoGamma(1.8);
        QCOMPARE(m->infoGamma(), 1.8);
        QCOMPARE(QList<int>({m->infoHSL_H(), m->infoHSL_S(), m->infoHSL_L()}), QList<int>({0, 0, 0}));
        m->setInfoHSL_S(5);
        QCOMPARE(m->infoGamma(), 1.0);
        QCOMPARE(m->infoHSL_S(), 5);
    }

    // The last entry of the font list shows the system fonts, and hides them again; when
    // they go, the item takes the system's general font.
    void fontToggle()
    {
        KAVInfo *caption = useItem(KAVInfo::Caption);
        m->setInfoFontIndex(1);
        const QString family = caption->fontFamily();
        const int n = m->fontList()->fontFamilies().size();
        QVERIFY(!m->currentScreen()->showSystemFonts);

        SignalRecorder rec(m.get());
        m->setInfoFontIndex(n); // "Load System Font"
        QVERIFY(m->currentScreen()->showSystemFonts);
        QVERIFY(m->fontList()->systemFontFamilies().size() > 0);
        QCOMPARE(caption->fontFamily(), family);
        QCOMPARE(m->infoFontIndex(), 1);
        QCOMPARE(rec.namesAmong({"allFontsChanged", "infoFontIndexChanged", "refreshImage"}),
                 (QStringList{"allFontsChanged", "infoFontIndexChanged"}));

        const int toggle = n + m->fontList()->systemFontFamilies().size();
        rec.clear();
        m->setInfoFontIndex(toggle); // "Hide system fonts"
        QVERIFY(!m->currentScreen()->showSystemFonts);
        QCOMPARE(caption->fontFamily(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QCOMPARE(m->fontName(m->infoFontIndex()), caption->fontFamily());
        QCOMPARE(rec.namesAmong({"allFontsChanged", "infoFontIndexChanged", "refreshImage"}),
                 (QStringList{"allFontsChanged", "infoFontIndexChanged"}));
    }

    void fontOutsideTheListsReadsAsEntryThree()
    {
        KAVInfo *caption = useItem(KAVInfo::Caption);
        caption->setFontFamily("no such family");
        QCOMPARE(m->infoFontIndex(), 3);
    }

    // In the simple view one colour goes to the whole program: dials and dates too.
    void simpleViewColourSpread_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("spread");
        QTest::newRow("simple, green") << 1 << "#00ff00" << true;
        QTest::newRow("simple, random") << 1 << "random" << false;
        QTest::newRow("simple, texture") << 1 << "JBZ3" << false;
        QTest::newRow("simple, texture lower case") << 1 << "jbz3" << false;
        QTest::newRow("professional, green") << 2 << "#00ff00" << false;
    }
    void simpleViewColourSpread()
    {
        QFETCH(int, edition);
        QFETCH(QString, colour);
        QFETCH(bool, spread);
        m->currentScreen()->mainViewEdition = edition;
        KAVProgram *program = m->currentProgram();
        program->clearRects();
        auto addArea = [&](int slot, int type, QRect g) {
            auto *area = new KAVRect(256, 128, program);
            area->setType(type);
            area->geometry = g;
            area->infos << new KAVInfo(type, 2, area);
            program->rects[slot] = area;
            return area->infos.first();
        };
        addArea(0, KAVInfo::Caption, QRect(0, 0, 64, 32));
        KAVInfo *dial = addArea(1, KAVInfo::Dial, QRect(64, 0, 64, 64));
        KAVInfo *date = addArea(2, KAVInfo::Date, QRect(128, 0, 64, 32));
        KAVInfo *dial2 = addArea(3, KAVInfo::Dial, QRect(192, 0, 64, 64));
        m->setShowRectIndex(0);
        const QString red = "#ff0000";
        SignalRecorder rec(m.get());
        m->setInfoColor(colour);
        QCOMPARE(m->infoColor(), colour);
        const QString expected = spread ? colour : red;
        for (KAVInfo *d : {dial, dial2})
            QCOMPARE(QStringList({d->dialColor(), d->hourColor(), d->minuteColor(), d->secondColor()}),
                     QStringList({expected, expected, expected, expected}));
        QCOMPARE(QStringList({date->dateColor(), date->weekColor(), date->timeColor()}), QStringList({expected, expected, expected}));
        // the simple view re-announces the whole program, the professional view the item
        QCOMPARE(rec.count("programIndexChanged") > 0, edition == 1);
        QVERIFY(rec.count("refreshImage") > 0);
    }

    // Values the item refuses store nothing; the panel is told to show the kept value.
    void refusedValuesAreShownAgain_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("caption text with a separator") << QByteArray("infoContent") << 0 << "a-K)H(Vb";
        QTest::newRow("outline colour with a separator") << QByteArray("infoOutlineColor") << 0 << "#fff-K)SP(V-";
        QTest::newRow("colour with a separator") << QByteArray("infoColor") << 0 << "-K)H(V-";
        QTest::newRow("sensor list too short") << QByteArray("infoSensorPara") << 11 << "0" + P + "x";
        QTest::newRow("sensor warning with a separator") << QByteArray("infoSensorWarning") << 11 << "1-K)H(V-2";
    }
    void refusedValuesAreShownAgain()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, type);
        QFETCH(QString, value);
        KAVInfo *item = useItem(type);
        const QString before = item->paraString();
        const QMetaObject *mo = m->metaObject();
        const QMetaProperty p = mo->property(mo->indexOfProperty(name.constData()));
        const QVariant kept = p.read(m.get());
        SignalRecorder rec(m.get());
        p.write(m.get(), value);
        QCOMPARE(item->paraString(), before);
        QCOMPARE(p.read(m.get()), kept);
        QCOMPARE(rec.names(), QStringList{QString::fromLatin1(name + "Changed")});
    }

    // Rich text is read as HTML and written as URL-safe Base64 of its UTF-8 text; a text
    // that is not that leaves the item readable as it was.
    void richTextContent_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("stored");
        const QString html = "<p>Grüße</p>";
        QTest::newRow("Base64 of UTF-8") << QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding)) << true;
        QTest::newRow("plain HTML") << html << false;
        QTest::newRow("standard alphabet") << QString::fromLatin1(QByteArray("\xff\xfe>?").toBase64()) << false;
        QTest::newRow("unpadded") << QString::fromLatin1(QByteArray("ab").toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) << false;
        QTest::newRow("not UTF-8") << QString::fromLatin1(QByteArray("\xff\xfe\xfd").toBase64(QByteArray::Base64UrlEncoding)) << false;
        QTest::newRow("a separator") << QString::fromLatin1(QByteArray("a-K)H(V-b").toBase64(QByteArray::Base64UrlEncoding)) << true;
    }
    void richTextContent()
    {
        QFETCH(QString, written);
        QFETCH(bool, stored);
        KAVInfo *rich = useItem(KAVInfo::RichText);
        const QString original = "<b>kept</b>";
        rich->setContent(QString::fromLatin1(original.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
        QCOMPARE(m->infoContent(), original);
        SignalRecorder rec(m.get());
        m->setInfoContent(written);
        if (stored) {
            QCOMPARE(rich->fields().value(1), written);
            QCOMPARE(m->infoContent().toUtf8().toBase64(QByteArray::Base64UrlEncoding), written.toLatin1());
            QVERIFY(rec.count("refreshImage") > 0);
        } else {
            QCOMPARE(m->infoContent(), original);
            QCOMPARE(rec.names(), QStringList{"infoContentChanged"});
        }
    }

    void pictureAndVideoFollowUps_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("GIF") << "anim.gif"
                             << QStringList{"infoIsPictureChanged", "infoGifSpeedChanged", "refreshImage"};
        QTest::newRow("still picture") << "still.png" << QStringList{"infoIsPictureChanged", "refreshImage"};
    }
    void pictureAndVideoFollowUps()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        const int pos = catalogueGif(file);
        QVERIFY(pos >= 0);
        useItem(KAVInfo::Picture);
        SignalRecorder rec(m.get());
        m->setInfoContent(QString("gif-%1-0").arg(pos));
        QCOMPARE(rec.namesAmong({"infoIsPictureChanged", "infoGifSpeedChanged", "refreshImage"}), expected);
        QCOMPARE(m->infoIsPicture(), !file.endsWith(".gif"));

        useItem(KAVInfo::Video);
        rec.clear();
        m->setInfoContent("/no/such/video.mp4");
        QCOMPARE(rec.namesAmong({"videoDurationChanged", "captureLengthChanged", "refreshImage"}),
                 (QStringList{"videoDurationChanged", "captureLengthChanged", "refreshImage"}));
    }

    // The frame count is read from a file of the catalogue only.
    void imageFrameCount_data()
    {
        QTest::addColumn<QString>("content"); // %1: the GIF's position, %2: a missing file's
        QTest::addColumn<int>("frames");
        QTest::newRow("catalogue GIF") << "gif-%1-0" << 3;
        QTest::newRow("no picture") << "0-0-0" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("missing file") << "gif-%2-0" << 0;
        QTest::newRow("past the category") << "gif-9999-0" << 0;
        QTest::newRow("unknown category") << "nosuch-0-0" << 0;
        QTest::newRow("one field") << "gif" << 0;
        QTest::newRow("a path, not a position") << "gif-../frames.gif-0" << 0;
        QTest::newRow("two positions") << "gif-%1,%1-0" << 0;
    }
    void imageFrameCount()
    {
        QFETCH(QString, content);
        QFETCH(int, frames);
        const int gif = catalogueGif("frames.gif");
        QVERIFY(gif >= 0);
        const int missing = catalogueGif("missing.gif", false);
        QVERIFY(missing >= 0);
        KAVInfo *picture = useItem(KAVInfo::Picture);
        picture->setContent(content.replace("%1", QString::number(gif)).replace("%2", QString::number(missing)));
        QCOMPARE(m->infoImageFrameCount(), frames);
    }

    // Fit guards, with a screen of 64 × 32 and text 8 pixels a character, 16 a line.
    void timerTextMustFit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("eight characters") << "ABCDEFGH" << true;
        QTest::newRow("ten characters") << "ABCDEFGHIJ" << false;
    }
    void timerTextMustFit()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        m->setScreenWidth(64);
        m->setScreenHeight(32);
        KAVInfo *timer = useItem(KAVInfo::Timer);
        timer->setTimerMultiLine(true);
        timer->setTimerShowUnit("1111");
        m->setInfoContent("ABC");
        QCOMPARE(timer->content(), QString("ABC"));
        const QRect before = m->currentRect()->geometry;
        SignalRecorder rec(m.get());
        m->setInfoContent(text);
        const QStringList watched{"infoOutofArea", "rectMinWidthChanged", "rectMinHeightChanged",
                                  "infoContentChanged", "refreshImage"};
        if (fits) {
            QCOMPARE(timer->content(), text);
            QCOMPARE(m->currentRect()->geometry.size(), QSize(64, 32));
            QCOMPARE(rec.namesAmong(watched),
                     (QStringList{"rectMinWidthChanged", "rectMinHeightChanged", "infoContentChanged",
                                  "refreshImage"}));
        } else {
            QCOMPARE(timer->content(), QString("ABC"));
            QCOMPARE(m->currentRect()->geometry, before);
            QCOMPARE(rec.namesAmong(watched).mid(0, 2), (QStringList{"infoOutofArea", "refreshImage"}));
            QVERIFY(rec.count("rectMinWidthChanged") == 0);
        }
    }

    void sensorKindMustFit()
    {
        m->setScreenWidth(64);
        m->setScreenHeight(32);
        KAVInfo *sensor = useItem(KAVInfo::Sensor);
        const QString para = sensor->sensorPara();
        SignalRecorder rec(m.get());
        m->setInfoSensorType(4); // eight lines do not fit 32 pixels
        QCOMPARE(sensor->sensorType(), 0);
        QCOMPARE(sensor->sensorPara(), para);
        QCOMPARE(rec.names(), (QStringList{"infoOutofArea", "infoSensorParaChanged"}));

        rec.clear();
        m->setInfoSensorType(1);
        QCOMPARE(sensor->sensorType(), 1);
        const QStringList names = rec.names();
        // the area took the new kind's size: the fields and the canvas are told at once
        QCOMPARE(names.mid(0, 7), (QStringList{"rectWidthChanged", "rectHeightChanged", "refreshRect",
                                               "infoSensorTypeChanged", "infoSensorParaChanged",
                                               "infoContentChanged", "refreshImage"}));

        rec.clear();
        for (int kind : {-1, 6, 42})
            m->setInfoSensorType(kind);
        QCOMPARE(sensor->sensorType(), 1);
        QCOMPARE(rec.names(), QStringList());
    }

    void sensorListMustFitAndKeepsItsShape()
    {
        KAVInfo *sensor = useItem(KAVInfo::Sensor);
        const QString para = sensor->sensorPara();
        const QString green = QString(para).replace("#ff0000", "#00ff00");
        SignalRecorder rec(m.get());
        m->setInfoSensorPara(green);
        QCOMPARE(sensor->sensorPara(), green);
        // what the fit changed is announced, the rest of the geometry stays unannounced
        QCOMPARE(rec.names(), (QStringList{"rectWidthChanged", "rectHeightChanged", "rectMinHeightChanged",
                                           "rectMinWidthChanged", "refreshImage"}));
        m->setInfoSensorWarning("30");
        QCOMPARE(m->infoSensorWarning(), QString("30"));
        // a caption has no sensor fields to set
        useItem(KAVInfo::Caption);
        rec.clear();
        m->setInfoSensorType(2);
        m->setInfoSensorPara(green);
        m->setInfoSensorWarning("1");
        QCOMPARE(rec.names(), QStringList());
        QCOMPARE(m->infoSensorType(), -1);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestItemEditing)
#include "tst_itemediting.moc"
