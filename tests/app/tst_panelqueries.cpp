/*
 * Exercises the LEDManager members that the property panels read and call, on a manager made fresh
 * in init and dropped in cleanup. The helpers set the screen's colour type and rebuild the current
 * area with a chosen type and item count, so every case starts from a known layout. A
 * SignalRecorder attached to the manager then checks which signals fire, in what order and with
 * which arguments. The video cases install a factory that returns FakeVideo, so an existing empty
 * file reports 240 frames at 24 a second; cleanup removes that factory again. Each data-driven
 * slot pairs a _data table with a body that fetches the columns by name.
 */
#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>

#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSensorPara.h"
#include "render/KAVVideoToImageList.h"
#include "support/SignalRecorder.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// The full-colour list of the pickers, copied by hand; the program keeps its own copy.
static const char *const kFullColours =
    "#ff0000,#00ff00,#ffff00,#0000ff,#00ffff,#ff00ff,#ffffff,none,more,#ff2000,#ff6000,#ff9f00,"
    "#ffdf00,#dfff00,#9fff00,#60ff00,#20bf00,#00ff20,#00ff60,#00ff9f,#00ffdf,#00dfff,#009fff,"
    "#0060ff,#0020bf,#2000ff,#6000ff,#9f00ff,#df00ff,#ff00df,#ff009f,#ff0060,#bf0020,#bf5040,"
    "#bf8f40,#afbf40,#70bf40,#40bf50,#40bf8f,#40afbf,#4070bf,#5040bf,#8f40bf,#bf40af,#bf4070,"
    "#c8c8c8,#9f9f9f,#606060";

// A video of 240 frames at 24 frames a second for any file it is given.
class FakeVideo : public KAVVideoToImageList
{
public:
    // Sets the base class's frame fields directly and decodes nothing. An empty path gives 0
    // frames and rate 0, any other path 240 and 24, and the step is 3 either way; videoRows reads
    // that step back through videoSkipping.
    void openVideo(const QString &path) override
    {
        m_path = path;
        m_frameCount = path.isEmpty() ? 0 : 240;
        m_frameRate = path.isEmpty() ? 0 : 24;
        m_frameStep = 3;
    }
};

// The item invokables of the current area and the smaller members the property panels
// use: video range, pages, palette, picker requests and questions about the program.
class TestPanelQueries : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    // Replaced in every init and reset in cleanup, so no state carries over between test functions
    // or data rows. It is declared after engine, so it is destroyed first.
    std::unique_ptr<LEDManager> m;

    // Looked up through the manager on each call rather than cached, because init replaces the
    // manager for every test.
    KAVScreen *screen() const { return m->currentScreen(); }

    // Reads a property by name, as QML does; a name the manager lacks gives an invalid QVariant,
    // which converts to 0, false or an empty list.
    QVariant prop(const char *name) const { return m->property(name); }

    // The screen's colour type (0 single, 1 dual, 2 full) as its parameter text holds it.
    void setColourType(int type)
    {
        // paraString(false) is split on commas and only the IdxColorType field is replaced, so
        // every other screen parameter is written back as it was.
        QStringList fields = screen()->paraString(false).split(',');
        fields[KAVScreen::IdxColorType] = QString::number(type);
        // QVERIFY and QCOMPARE inside this helper only return from the helper; the test is marked
        // failed, but the caller goes on. colorCount must then equal the type number, e.g. 2 for
        // full colour.
        QVERIFY(screen()->setParaString(fields.join(',')));
        QCOMPARE(screen()->colorCount(), type);
    }

    // The current area becomes one of the type with count new items; the first is current.
    KAVRect *makeArea(int type, int count = 1)
    {
        // Reuses the manager's current area instead of adding one, so the area keeps the slot and
        // index the fresh manager gave it.
        KAVRect *area = m->currentRect();
        area->setType(type);
        // The tests below rely on the area holding just the new items after this clear, e.g.
        // infos.size() equal to count.
        area->clearInfos();
        for (int i = 0; i < count; ++i)
            area->infos << new KAVInfo(type, 2, area);
        // Selecting the already-current index again makes the manager re-read the area after its
        // items were replaced. Later property reads then see the new type.
        m->setShowRectIndex(m->rectIndex());
        return area;
    }

    // Item contents in list order, so an area can be compared with an expected QStringList in one
    // QCOMPARE.
    static QStringList contents(const KAVRect *area)
    {
        QStringList out;
        for (const KAVInfo *item : area->infos)
            out << item->content();
        return out;
    }

private slots:
    void init()
    {
        // One manager per test function and per data row, bound to the shared engine. makeArea
        // needs the current area that the next line verifies.
        m = testsupport::freshManager(&engine);
        QVERIFY(m->currentRect());
    }
    void cleanup()
    {
        m.reset();
        // Removes any FakeVideo factory a video test installed, so no later test gets FakeVideo by
        // accident.
        KAVVideoToImageList::setFactory({});
    }

    // ---- palette -----------------------------------------------------------------------

    void palette_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("areaType");
        QTest::addColumn<QString>("userColours");
        QTest::addColumn<QStringList>("expected");

        // The hand-copied list splits into 48 entries, and the expected palettes below are built
        // on it.
        const QStringList builtIn = QString(kFullColours).split(',');
        QStringList textFull = builtIn;
        // Entry 7 is "none"; the text areas' palette has "random" in that place.
        textFull[7] = "random";
        // The first three entries of the full list, the whole palette of a dual-colour screen.
        const QStringList dual{"#ff0000", "#00ff00", "#ffff00"};

        // A single-colour screen ignores the user colour that is written: only one colour is
        // expected.
        QTest::newRow("single") << 0 << 0 << "#123456" << QStringList{"#ff0000"};
        QTest::newRow("dual picture: 3") << 1 << 1 << "" << dual;
        QTest::newRow("dual caption: 4, last random") << 1 << 0 << "" << (QStringList(dual) << "random");
        // 48 built-in entries with entry 7 replaced, then the one user colour and the trailing
        // "+": 48 + 1 + 1 = 50.
        QTest::newRow("full caption, one user colour: 50")
            << 2 << 0 << "#123456" << (QStringList(textFull) << "#123456" << "+");
        // Picture areas keep "none" at 7 and get "#000000" before the user colours: 48 + 1 + 1 + 1
        // = 51.
        QTest::newRow("full picture, one user colour: 51")
            << 2 << 1 << "#123456" << (QStringList(builtIn) << "#000000" << "#123456" << "+");
        // Animation (type 7) takes the text palette like a caption; with no user colours only "+"
        // follows the 48 entries.
        QTest::newRow("full animation, no user colour")
            << 2 << 7 << "" << (QStringList(textFull) << "+");
        // Two colours in one comma-separated setting come out as two entries, in the order stored,
        // between "#000000" and "+".
        QTest::newRow("full date, two user colours")
            << 2 << 3 << "#123456,#abcdef" << (QStringList(builtIn) << "#000000" << "#123456" << "#abcdef" << "+");
    }
    void palette()
    {
        QFETCH(int, colourType);
        QFETCH(int, areaType);
        QFETCH(QString, userColours);
        QFETCH(QStringList, expected);
        setColourType(colourType);
        // Rows without user colours skip the write, so they rely on the setting holding no colours
        // already.
        if (!userColours.isEmpty())
            QSettings().setValue("userColors", userColours);
        // Colour type and setting are in place before the area is rebuilt and showColors is read.
        makeArea(areaType);
        QCOMPARE(prop("showColors").toStringList(), expected);
    }

    // The texture switch: text areas of a full-colour screen; a write changes nothing.
    void textureSwitch_data()
    {
        QTest::addColumn<int>("colourType");
        QTest::addColumn<int>("areaType");
        QTest::addColumn<bool>("shown");
        QTest::newRow("full caption") << 2 << 0 << true;
        QTest::newRow("full animation") << 2 << 7 << true;
        QTest::newRow("full picture") << 2 << 1 << false;
        QTest::newRow("full date") << 2 << 3 << false;
        QTest::newRow("dual caption") << 1 << 0 << false;
        QTest::newRow("single animation") << 0 << 7 << false;
    }
    void textureSwitch()
    {
        QFETCH(int, colourType);
        QFETCH(int, areaType);
        QFETCH(bool, shown);
        setColourType(colourType);
        makeArea(areaType);
        // setProperty returns true only for a declared property with a WRITE accessor. So a setter
        // exists, yet the value read back stays as computed.
        QCOMPARE(prop("showJBS").toBool(), shown);
        QVERIFY(m->setProperty("showJBS", !shown));
        QCOMPARE(prop("showJBS").toBool(), shown);
    }

    // Only picker types with a field to write to open a picker.
    void colourPickerTypes_data()
    {
        QTest::addColumn<int>("areaType");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("opens");
        QTest::newRow("text colour") << 0 << 0 << true;
        QTest::newRow("outline colour") << 0 << 8 << true;
        QTest::newRow("static text colour") << 3 << 13 << true;
        // For these area types the property picker codes run from 0 to 13; 14 and -1 fall outside.
        QTest::newRow("past the properties") << 0 << 14 << false;
        QTest::newRow("negative") << 0 << -1 << false;
        // Sensor codes need the EightInOne classes set below: 100 opens nothing, 101 to 108 are
        // entries and 200 to 207 are classes.
        QTest::newRow("100") << 11 << 100 << false;
        QTest::newRow("sensor entry") << 11 << 101 << true;
        QTest::newRow("last sensor entry") << 11 << 108 << true;
        QTest::newRow("past the sensor entries") << 11 << 109 << false;
        QTest::newRow("first sensor class") << 11 << 200 << true;
        QTest::newRow("last sensor class") << 11 << 207 << true;
        QTest::newRow("past the sensor classes") << 11 << 208 << false;
        // A sensor code on a caption area (type 0) opens nothing, even though 101 is valid on a
        // sensor area.
        QTest::newRow("sensor code on a caption") << 0 << 101 << false;
    }
    void colourPickerTypes()
    {
        QFETCH(int, areaType);
        QFETCH(int, type);
        QFETCH(bool, opens);
        KAVRect *area = makeArea(areaType);
        // Only sensor areas get the EightInOne type, whose class list bounds the sensor codes that
        // open a picker.
        if (areaType == 11) {
            area->infos.first()->setSensorType(KAVSensorPara::EightInOne);
            QCOMPARE(area->infos.first()->sensorClassList().size(), 9); // entry 0 and 8 classes
        }
        // Recording starts after the area is built, so only signals caused by showColorPicker are
        // seen.
        SignalRecorder rec(m.get());
        m->showColorPicker(type, "#00ff00");
        if (opens) {
            QCOMPARE(rec.names(), QStringList{"showColorPickerCalled"});
            // The type and colour text reach the signal unchanged, as its two arguments.
            QCOMPARE(rec.entries().first().args, (QVariantList{type, QString("#00ff00")}));
        } else {
            QVERIFY(rec.names().isEmpty());
        }
    }

    // ---- video range -----------------------------------------------------------------

    void videoRows()
    {
        // Installed before the area is built and its content set, so any video the item opens is a
        // FakeVideo.
        KAVVideoToImageList::setFactory([] { return new FakeVideo; });
        QTemporaryDir dir;
        // An empty file just gives an existing path; FakeVideo never reads it, and QTemporaryDir
        // deletes the folder when the test returns.
        QFile file(dir.filePath("clip.mp4"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Type 4 is the area type whose item carries a video in these tests.
        KAVRect *area = makeArea(4);
        area->infos.first()->setContent(file.fileName());
        QCOMPARE(prop("videoDuration").toInt(), 240);
        QCOMPARE(prop("videoFPS").toInt(), 24);
        // FakeVideo's frame step of 3 comes back unchanged.
        QCOMPARE(m->videoSkipping(), 3);
        QCOMPARE(prop("captureStart").toInt(), 0);
        QCOMPARE(prop("captureLength").toInt(), 240); // a new video is used whole

        // other items have no video
        makeArea(1);
        // After the switch to a picture area the counts drop to 0 and the step falls back to 1,
        // not 0.
        QCOMPARE(prop("videoDuration").toInt(), 0);
        QCOMPARE(prop("videoFPS").toInt(), 0);
        QCOMPARE(m->videoSkipping(), 1);
    }

    // The used stretch from QML: never negative, and inside an open video; without one
    // (a missing file) the range stays as given.
    void captureRange_data()
    {
        QTest::addColumn<bool>("videoOpen");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expectedStart");
        QTest::addColumn<int>("expectedLength");

        // Video rows run on FakeVideo's 240 frames.
        QTest::newRow("start inside") << true << 0 << 100 << "captureStart" << 50 << 50 << 100;
        QTest::newRow("start negative") << true << 10 << 100 << "captureStart" << -5 << 0 << 100;
        // Start 100 leaves 240 - 100 = 140 frames, so the old length of 208 is cut to 140.
        QTest::newRow("start shortens the length") << true << 0 << 208 << "captureStart" << 100 << 100 << 140;
        // Start 240 and start 300 both end at start 240 with nothing left to use.
        QTest::newRow("start at the end") << true << 0 << 100 << "captureStart" << 240 << 240 << 0;
        QTest::newRow("start past the end") << true << 0 << 100 << "captureStart" << 300 << 240 << 0;
        QTest::newRow("length inside") << true << 40 << 0 << "captureLength" << 200 << 40 << 200;
        // Start 200 plus length 100 would pass frame 240, so the length is cut to 240 - 200 = 40.
        QTest::newRow("length past the end") << true << 200 << 10 << "captureLength" << 100 << 200 << 40;
        // From start 0 a length of 500 is cut to the whole video, 240.
        QTest::newRow("length past the end from 0") << true << 0 << 10 << "captureLength" << 500 << 0 << 240;
        // A negative length becomes 0, with or without a video.
        QTest::newRow("length negative") << true << 0 << 10 << "captureLength" << -1 << 0 << 0;
        // Without an open video only the lower bound of 0 applies, so 300 is kept even though it
        // is past any end.
        QTest::newRow("no video: start kept") << false << 0 << 100 << "captureStart" << 300 << 300 << 100;
        QTest::newRow("no video: length kept") << false << 300 << 0 << "captureLength" << 1000 << 300 << 1000;
        QTest::newRow("no video: start negative") << false << 5 << 7 << "captureStart" << -3 << 0 << 7;
        QTest::newRow("no video: length negative") << false << 5 << 7 << "captureLength" << -3 << 5 << 0;
    }
    void captureRange()
    {
        QFETCH(bool, videoOpen);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(int, expectedStart);
        QFETCH(int, expectedLength);

        // As in videoRows, the factory must be in place before the item's content is set.
        KAVVideoToImageList::setFactory([] { return new FakeVideo; });
        QTemporaryDir dir;
        QFile file(dir.filePath("clip.mp4"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        KAVInfo *item = makeArea(4)->infos.first();
        // missing.mp4 is never created, so the item has no open video and its duration is 0, as
        // checked next.
        item->setContent(videoOpen ? file.fileName() : dir.filePath("missing.mp4"));
        QCOMPARE(item->videoDuration(), videoOpen ? 240 : 0);
        // Start and length go straight onto the item before recording begins, so only the effect
        // of the setProperty write is observed.
        item->setCaptureStart(start);
        item->setCaptureLength(length);

        SignalRecorder rec(m.get());
        // toLatin1 turns the column into the char* name setProperty needs. The write takes the
        // same property path QML uses.
        QVERIFY(m->setProperty(property.toLatin1().constData(), value));
        QCOMPARE(prop("captureStart").toInt(), expectedStart);
        QCOMPARE(prop("captureLength").toInt(), expectedLength);
        // Only the written property's signal is counted. A start that also shortens the length
        // passes whatever the length signal does.
        QVERIFY(rec.count(property + "Changed") == 1);
        // only a new start changes the preview's frame
        QCOMPARE(rec.count("refreshImage"), property == "captureStart" ? 1 : 0);
    }

    // ---- pages of a text preview -----------------------------------------------------

    void pages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("pageAfter");
        QTest::addColumn<QVariantList>("rowsAfter"); // frameCount, curFrame, canPrev, canNext

        // currentPage counts from 0 but curFrame from 1: page 1 of 3 reads curFrame 2, with both
        // arrows on.
        QTest::newRow("caption forward") << 0 << 3 << 0 << true << 1 << QVariantList{3, 2, true, true};
        QTest::newRow("caption to the last") << 0 << 3 << 1 << true << 2 << QVariantList{3, 3, true, false};
        // Paging stops at either end instead of wrapping: forward from the last page or back from
        // the first leaves the page as it was.
        QTest::newRow("caption stays on the last") << 0 << 3 << 2 << true << 2 << QVariantList{3, 3, true, false};
        QTest::newRow("caption back to the first") << 0 << 3 << 1 << false << 0 << QVariantList{3, 1, false, true};
        QTest::newRow("caption stays on the first") << 0 << 3 << 0 << false << 0 << QVariantList{3, 1, false, true};
        QTest::newRow("caption one page") << 0 << 1 << 0 << true << 0 << QVariantList{1, 1, false, false};
        // A page count of 0 still reads curFrame 1, with both arrows off.
        QTest::newRow("caption not laid out") << 0 << 0 << 0 << true << 0 << QVariantList{0, 1, false, false};
        // Rich text (6) and sheets (9) page like captions; on page 1 of 2 only the back arrow is
        // on.
        QTest::newRow("rich text forward") << 6 << 2 << 0 << true << 1 << QVariantList{2, 2, true, false};
        QTest::newRow("sheet back") << 9 << 4 << 3 << false << 2 << QVariantList{4, 3, true, true};
        // Pictures and animations ignore the call: the page stays as set and the four rows read 0
        // or false.
        QTest::newRow("picture has no pages") << 1 << 3 << 1 << true << 1 << QVariantList{0, 0, false, false};
        QTest::newRow("animation has no pages") << 7 << 3 << 0 << true << 0 << QVariantList{0, 0, false, false};
    }
    void pages()
    {
        QFETCH(int, type);
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(bool, next);
        QFETCH(int, pageAfter);
        QFETCH(QVariantList, rowsAfter);

        KAVInfo *item = makeArea(type)->infos.first();
        // Page count and page are written on the item directly, so the test controls paging
        // without laying out any text.
        item->setPageCount(count);
        item->setCurrentPage(page);
        SignalRecorder rec(m.get());
        // true steps forward and false back.
        m->showNextFrame(next);
        QCOMPARE(item->currentPage(), pageAfter);
        QCOMPARE((QVariantList{prop("frameCount"), prop("curFrame"), prop("canPrevFrame"), prop("canNextFrame")}),
                 rowsAfter);
        // the preview is redrawn and the frame rows re-read, whether the page moved or not
        const QStringList names = rec.names();
        // Only the first name and the last three are fixed; signals recorded between them may
        // vary.
        QCOMPARE(names.first(), QString("refreshImage"));
        QCOMPARE(names.mid(names.size() - 3),
                 (QStringList{"canNextFrameChanged", "canPrevFrameChanged", "curFrameChanged"}));
    }

    // ---- items of the current area ---------------------------------------------------

    void addCaptionMakesTheNewItemCurrent()
    {
        // Two captions exist before the call, so the new item lands at index 2.
        KAVRect *area = makeArea(0, 2);
        SignalRecorder rec(m.get());
        m->addCaption("third");
        QCOMPARE(area->infos.size(), 3);
        QCOMPARE(m->currentInfo(), area->infos.last());
        QCOMPARE(area->infos.last()->type(), 0);
        QCOMPARE(area->infos.last()->content(), QString("third"));
        // the preview id must name the item that is shown
        QCOMPARE(m->infoIndex(), 2);
        // The first recorded signal carries the preview id as its first argument. It is compared
        // with the manager's id after the new item became current.
        QCOMPARE(rec.entries().first().args.value(0).toString(), m->previewId());
        // infoContentChanged must fire exactly once for the addition.
        QVERIFY(rec.count("infoContentChanged") == 1);
        QCOMPARE(m->rectInfoCount(), 3);

        // an animation area gets an animation item; other areas none
        area = makeArea(7);
        // In an animation area the new item takes type 7, the area's own type.
        m->addCaption("moving");
        QCOMPARE(area->infos.last()->type(), 7);
        area = makeArea(1);
        // In a picture area (type 1) nothing is added, and the single picture item stays.
        m->addCaption("text");
        QCOMPARE(area->infos.size(), 1);
        QCOMPARE(area->infos.first()->type(), 1);
    }

    void clearCaptionLeavesOneNewItem()
    {
        KAVRect *area = makeArea(0, 3);
        // A QPointer turns null once its QObject is deleted. That shows the old item was
        // destroyed, not just taken out of the list.
        QPointer<KAVInfo> old = area->infos.at(1);
        m->setShowInfoIndex(1);
        // The current item is edited first, so the check below shows the edited text is not
        // carried into the new item.
        area->infos.at(1)->setContent("kept?");
        m->clearCaption();
        QCOMPARE(area->infos.size(), 1);
        QVERIFY(old.isNull());
        QCOMPARE(m->currentInfo(), area->infos.first());
        QCOMPARE(m->infoIndex(), 0);
        // The one remaining item holds the translated PleaseInputMsg text from the LEDManager
        // context.
        QCOMPARE(area->infos.first()->content(), QCoreApplication::translate("LEDManager", "PleaseInputMsg"));
    }

    void deleteCaption_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("countAfter");
        QTest::addColumn<bool>("announced");
        // Deleting the only item leaves the area empty, with a placeholder item as current.
        QTest::newRow("the only item: placeholder") << 1 << 0 << 0 << 0 << true;
        QTest::newRow("the current one") << 3 << 2 << 2 << 2 << true;
        QTest::newRow("another one") << 3 << 2 << 0 << 2 << true;
        // Index 3 equals the count, one past the end: nothing is deleted and no signal fires, the
        // same as for -1.
        QTest::newRow("the count") << 3 << 1 << 3 << 3 << false;
        QTest::newRow("negative") << 3 << 1 << -1 << 3 << false;
    }
    void deleteCaption()
    {
        QFETCH(int, count);
        QFETCH(int, current);
        QFETCH(int, index);
        QFETCH(int, countAfter);
        QFETCH(bool, announced);
        KAVRect *area = makeArea(0, count);
        m->setShowInfoIndex(current);
        KAVInfo *before = m->currentInfo();
        // QList::value returns nullptr for an index out of range instead of asserting, so the
        // invalid rows can build a QPointer too.
        QPointer<KAVInfo> removed = area->infos.value(index);
        SignalRecorder rec(m.get());
        m->deleteCaption(index);
        QCOMPARE(area->infos.size(), countAfter);
        QCOMPARE(m->rectInfoCount(), countAfter);
        if (!announced) {
            QVERIFY(rec.names().isEmpty());
            QCOMPARE(m->currentInfo(), before);
            QCOMPARE(m->infoIndex(), current);
            return;
        }
        QVERIFY(removed.isNull());
        // After any real deletion the first position is current, even when an item other than the
        // current one was removed.
        QCOMPARE(m->infoIndex(), 0);
        QVERIFY(m->currentInfo());
        if (countAfter == 0) {
            QVERIFY(!area->infos.contains(m->currentInfo())); // the placeholder, in no area
            // The placeholder is a type 1 item, although the area held captions.
            QCOMPARE(m->currentInfo()->type(), 1);
        } else {
            QCOMPARE(m->currentInfo(), area->infos.first());
        }
        // refreshImage is the first signal of a deletion.
        QCOMPARE(rec.names().first(), QString("refreshImage"));
    }

    void showInfoIndexPastTheListChangesNothing()
    {
        KAVRect *area = makeArea(0, 3);
        m->setShowInfoIndex(1);
        SignalRecorder rec(m.get());
        // infos.size() is one past the last index: the selection and the current item must stay,
        // and no signal may fire.
        m->setShowInfoIndex(area->infos.size());
        QCOMPARE(m->currentInfo(), area->infos.at(1));
        QCOMPARE(m->infoIndex(), 1);
        QVERIFY(rec.names().isEmpty());
    }

    // A picture area's items replaced: the first new one is current, the old ones are gone.
    void resetImageRectReplacesTheCurrentItem()
    {
        KAVRect *area = makeArea(1, 2);
        m->setShowInfoIndex(1);
        QPointer<KAVInfo> old0 = area->infos.at(0), old1 = area->infos.at(1);
        SignalRecorder rec(m.get());
        // Three comma-separated parts give three new picture items in place of the two old ones.
        m->resetImageRect("0-0-0,0-0-0,0-0-0");
        QCOMPARE(area->infos.size(), 3);
        QVERIFY(old0.isNull() && old1.isNull());
        QCOMPARE(m->currentInfo(), area->infos.first());
        QCOMPARE(m->infoIndex(), 0);
        for (const KAVInfo *item : area->infos)
            QCOMPARE(item->type(), 1);
        QCOMPARE(rec.count("refreshImage"), 1);
        // The same rule as for addCaption: the first signal names the item now current.
        QCOMPARE(rec.entries().first().args.value(0).toString(), m->previewId());

        // the parts in order, as contents
        m->resetImageRect("gif-2-0,gif-0-1");
        // The parts become the items' contents in the order written.
        QCOMPARE(contents(area), (QStringList{"gif-2-0", "gif-0-1"}));
        QCOMPARE(m->currentInfo(), area->infos.first());

        // only picture areas
        area = makeArea(0, 2);
        // In a caption area the call is ignored, and both caption items keep their type.
        m->resetImageRect("gif-2-0");
        QCOMPARE(area->infos.size(), 2);
        QCOMPARE(area->infos.first()->type(), 0);
    }

    void showNextProgramWrapsAround_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("to");
        QTest::newRow("next") << 0 << true << 1;
        QTest::newRow("after the last") << 2 << true << 0;
        // Going back from index 0 wraps to the last index, 2, and forward from 2 wraps to 0.
        QTest::newRow("before the first") << 0 << false << 2;
        QTest::newRow("previous") << 2 << false << 1;
    }
    void showNextProgramWrapsAround()
    {
        QFETCH(int, from);
        QFETCH(bool, next);
        QFETCH(int, to);
        // The fresh manager's one program plus two added ones make three, with indices 0 to 2.
        m->addProgram();
        m->addProgram();
        QCOMPARE(m->programCount(), 3);
        m->setShowProgramIndex(from);
        m->showNextProgram(next);
        QCOMPARE(m->programIndex(), to);
        // The screen's program at that index must be the current one, not merely the index
        // changed.
        QCOMPARE(m->currentProgram(), screen()->programs.at(to));
    }

    // A built-in level table offered to the dialog of one class: the item is not touched.
    void levelTableForAClass_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("classIndex");
        QTest::addColumn<bool>("offered");
        QTest::newRow("table 1, class 2") << 1 << 2 << true;
        QTest::newRow("table 2, class 2") << 2 << 2 << true;
        QTest::newRow("table 3, class 0") << 3 << 0 << true;
        // Only tables 1 to 3 are offered; 0, 4 and -1 give nothing, whether a class or the whole
        // item (-1) is asked for.
        QTest::newRow("table 0") << 0 << 2 << false;
        QTest::newRow("table 4") << 4 << 2 << false;
        QTest::newRow("table -1") << -1 << 2 << false;
        QTest::newRow("table 4, whole item") << 4 << -1 << false;
        QTest::newRow("table 0, whole item") << 0 << -1 << false;
    }
    void levelTableForAClass()
    {
        QFETCH(int, table);
        QFETCH(int, classIndex);
        QFETCH(bool, offered);
        KAVInfo *item = makeArea(11)->infos.first();
        // EightInOne gives the item classes that classIndex can address.
        item->setSensorType(KAVSensorPara::EightInOne);
        // The item's parameter text is taken before the call and compared after it: offering a
        // table to one class stores nothing.
        const QString before = item->paraString();
        SignalRecorder rec(m.get());
        m->setSensorSelfDefinedModel(table, classIndex);
        QCOMPARE(item->paraString(), before);
        if (!offered) {
            QVERIFY(rec.names().isEmpty());
            return;
        }
        // The expected text is built from the levelTable rows: commas in each row are replaced by
        // one separator string, and the rows are joined with another.
        QStringList rows = KAVSensorPara::levelTable(table);
        QVERIFY(!rows.isEmpty());
        for (QString &row : rows)
            row.replace(",", "-K)d(V-");
        QCOMPARE(rec.names(), QStringList{"infoSensorSelfDefinedChanged"});
        // The signal's arguments are 0, the joined table and the class index that was passed.
        QCOMPARE(rec.entries().first().args, (QVariantList{0, rows.join("-K)S(V-"), classIndex}));
    }

    // The whole item's levels from a table: stored and announced with the item's values.
    void levelTableForTheItem()
    {
        KAVInfo *item = makeArea(11)->infos.first();
        // Called with the table only; the -1 in the signal's last argument shows the whole item
        // was addressed.
        item->setSensorType(KAVSensorPara::Modbus);
        SignalRecorder rec(m.get());
        m->setSensorSelfDefinedModel(2);
        // indexOf finds the signal anywhere in the recording, since other signals may come before
        // it.
        const int at = rec.indexOf("infoSensorSelfDefinedChanged");
        QVERIFY(at >= 0);
        // The expected arguments are read from the item after the call, so the signal has to match
        // what the item now holds.
        QCOMPARE(rec.entries().at(at).args,
                 (QVariantList{item->selfDefinedType(-1), item->selfDefinedPara(-1), -1}));
        // kept when it fits, else the empty table: never some other text
        const QString para = item->selfDefinedPara(-1);
        QVERIFY(para == KAVSensorPara::levelText(2) || para == KAVSensorPara::levelText(0));
        // Searching from at means refreshImage must be recorded after the levels signal.
        QVERIFY(rec.indexOf("refreshImage", at) > at);

        // not a sensor: nothing
        makeArea(0);
        // Cleared after makeArea, so only the call's own signals count.
        rec.clear();
        m->setSensorSelfDefinedModel(2, 1);
        QVERIFY(rec.names().isEmpty());
    }

    // ---- questions about the program and screen --------------------------------------------

    void backgrounds_data()
    {
        QTest::addColumn<QString>("programBk");
        QTest::addColumn<QString>("areaBk");
        QTest::addColumn<QString>("areaXcz");
        QTest::addColumn<bool>("textureSet");
        QTest::addColumn<bool>("program");
        QTest::addColumn<bool>("areas");
        QTest::newRow("none") << "0-0-0" << "0-0-0" << "0" << false << false << false;
        QTest::newRow("program picture") << "gif-1-0" << "0-0-0" << "0" << false << true << false;
        // With the texture setting on, a program picture and an area texture no longer count, but
        // an area picture still does.
        QTest::newRow("program picture, texture set") << "gif-1-0" << "0-0-0" << "0" << true << false << false;
        QTest::newRow("area picture") << "0-0-0" << "gif-1-0" << "0" << false << false << true;
        QTest::newRow("area picture, texture set") << "0-0-0" << "gif-1-0" << "0" << true << false << true;
        QTest::newRow("area texture") << "0-0-0" << "0-0-0" << "XC-1" << false << false << true;
        QTest::newRow("area texture, texture set") << "0-0-0" << "0-0-0" << "XC-1" << true << false << false;
    }
    void backgrounds()
    {
        QFETCH(QString, programBk);
        QFETCH(QString, areaBk);
        QFETCH(QString, areaXcz);
        QFETCH(bool, textureSet);
        QFETCH(bool, program);
        QFETCH(bool, areas);
        // Every row runs on a full-colour screen.
        setColourType(2);
        screen()->setUseBKXCZ(textureSet);
        QCOMPARE(screen()->useBKXCZ(), textureSet);
        m->currentProgram()->bkPara = programBk;
        // Every area's values are reset, so only the current area's values set below decide the
        // areas' answer; null slots are skipped.
        for (KAVRect *area : m->currentProgram()->rects) {
            if (area) {
                area->bkPara = "0-0-0";
                area->xczPara = "0";
            }
        }
        m->currentRect()->bkPara = areaBk;
        m->currentRect()->xczPara = areaXcz;
        // With no argument the answer equals that for 0, the program; arguments 1 and 7 both give
        // the areas' answer in these rows.
        QCOMPARE(m->hasBackground(), program);
        QCOMPARE(m->hasBackground(0), program);
        QCOMPARE(m->hasBackground(1), areas);
        QCOMPARE(m->hasBackground(7), areas);
    }

    // Any program of the screen counts, not only the current one.
    void dateAreas()
    {
        QVERIFY(!m->hasDateRect());
        m->addProgram();
        // The new program is current here, so the date area (type 3) lands in program 1, not in
        // program 0.
        QVERIFY(m->addRect(3));
        QVERIFY(m->hasDateRect());
        m->setShowProgramIndex(0);
        QVERIFY(!m->currentProgram()->hasDateRect());
        QVERIFY(m->hasDateRect());
        // Deleting program 1 removes the only date area, so the screen-wide answer turns false.
        m->delProgram(1);
        QVERIFY(!m->hasDateRect());
    }

    // Requests to the main window and re-reads of the panels.
    void requestsAndReReads_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("signalNames");
        QTest::newRow("sheet selector") << "sheets" << QStringList{"showSheets"};
        QTest::newRow("background re-read") << "bk0" << QStringList{"rectBKParaChanged"};
        QTest::newRow("texture re-read") << "bk1" << QStringList{"rectXCZParaChanged"};
        // 0 re-reads the background, while 1 and 5 both re-read the texture.
        QTest::newRow("texture re-read, other type") << "bk5" << QStringList{"rectXCZParaChanged"};
        QTest::newRow("catalogue lists")
            << "settings"
            << QStringList{"allCardChanged", "allScanDescChanged", "allScanNumsChanged", "allWorkModeChanged"};
        QTest::newRow("privacy") << "privacy" << QStringList{"showPrivacyView"};
        QTest::newRow("back") << "back" << QStringList{"backPressed"};
    }
    void requestsAndReReads()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, signalNames);
        SignalRecorder rec(m.get());
        // "bk" followed by a number passes that number to changeBKXCZPara; the other names each
        // pick one call.
        if (call == "sheets")
            m->showSheetsDialog("Sheet2");
        else if (call.startsWith("bk"))
            m->changeBKXCZPara(call.mid(2).toInt());
        else if (call == "settings")
            m->updateSettings(true);
        else if (call == "privacy")
            m->showPrivacyToView();
        else if (call == "back")
            m->viewBack();
        // The whole list of names is compared, so any extra, missing or reordered signal fails the
        // row.
        QCOMPARE(rec.names(), signalNames);
        if (call == "sheets")
            QCOMPARE(rec.entries().first().args, QVariantList{QString("Sheet2")});
    }

    void smallQueries()
    {
        // an index past the slots names the current area
        KAVRect *area = makeArea(5);
        Q_UNUSED(area);
        // Both 8 and -1 give the translated rcTimer name for the current area's type 5.
        QCOMPARE(m->areaName(8), QCoreApplication::translate("LEDManager", "rcTimer"));
        QCOMPARE(m->areaName(-1), QCoreApplication::translate("LEDManager", "rcTimer"));
        // the old border form carries no image
        QCOMPARE(m->laceHeight("0-01001004.bmp-1-2"), 0);
        // An empty text gives 0 as well.
        QCOMPARE(m->laceHeight(""), 0);
        // the guide stays off on the desktop; turning it off is remembered
        QSignalSpy guide(m.get(), SIGNAL(showGuideViewChanged()));
        QVERIFY(m->setProperty("showGuideView", false));
        // The stored showGuide value is the inverse of the property: false is saved as 1, and the
        // true written below as 0.
        QCOMPARE(QSettings().value("showGuide").toInt(), 1);
        // The write to false sends exactly one change signal, and the property then reads false.
        QCOMPARE(guide.count(), 1);
        QCOMPARE(prop("showGuideView").toBool(), false);
        QVERIFY(m->setProperty("showGuideView", true));
        QCOMPARE(QSettings().value("showGuide").toInt(), 0);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestPanelQueries)
#include "tst_panelqueries.moc"
