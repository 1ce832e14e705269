#include <QQmlApplicationEngine>
#include <QSignalSpy>

#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSendCheck.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// What an action of the editor leaves behind: a refused "Add area" changes nothing, and an
// action that makes areas overlap says so at once, with the message a send would give.
class TestEditorActions : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;

    // The operator's own area, put where the test says (the editor's drag does the same).
    KAVRect *place(int type, QRect geometry)
    {
        if (!m->addRect(type))
            return nullptr;
        KAVRect *area = m->currentRect();
        area->geometry = geometry;
        return area;
    }
    // A program holding only its first caption, put where the test says.
    KAVRect *firstCaption(QRect geometry)
    {
        m->clearRect(); // one caption over the whole screen is left
        KAVRect *area = m->currentRect();
        if (area)
            area->geometry = geometry;
        return area;
    }
    QStringList messages(const QSignalSpy &spy) const
    {
        QStringList texts;
        for (const QList<QVariant> &args : spy)
            texts << args.at(1).toString();
        return texts;
    }
    // What the operator reads: the program, then each new pair of areas by their tab names.
    QString overlapMessage(int program, const QStringList &pairs) const
    {
        using testsupport::managerText;
        QStringList lines;
        for (const QString &pair : pairs) {
            const QStringList names = pair.split('|');
            lines << managerText("areaOverlapsArea").arg(areaText(names.at(0)), areaText(names.at(1)));
        }
        return managerText("overlappingAreasOf")
            .arg(managerText("RectIntersetcts").replace("[Num]", QString::number(program)), lines.join("; "));
    }
    // "rcDate" or "rcCaption 2": the kind's name, and its place among the areas of that kind
    QString areaText(const QString &name) const
    {
        const QStringList parts = name.split(' ');
        const QString kind = testsupport::managerText(parts.at(0).toLatin1().constData());
        return parts.size() > 1 ? kind + ' ' + parts.at(1) : kind;
    }

private slots:
    void init()
    {
        m = testsupport::freshManager(&engine);
        m->setLanguageIndex(2); // the English texts, as the operator reads them
        m->setMainViewEdition(2);
        m->setScreenWidth(320);
        m->setScreenHeight(32);
    }
    void cleanup() { m.reset(); }

    // 320 x 32: a caption 140 wide, a thermo-hygrometer chosen; a counter needs more height
    // than the screen has and is refused. The thermo-hygrometer stays the current area, so
    // the fields that show its values go on naming it.
    void refusedAreaLeavesTheCurrentAreaAsItWas()
    {
        KAVRect *caption = firstCaption(QRect(0, 0, 140, 32));
        QVERIFY(caption);
        QVERIFY(m->addRect(KAVInfo::Sensor, 0));
        KAVRect *thermo = m->currentRect();
        QVERIFY(thermo != caption);
        const int slot = m->rectIndex();
        const QString key = m->currentAreaKey();
        const QRect captionBefore = caption->geometry, thermoBefore = thermo->geometry;

        QSignalSpy chosen(m.get(), &LEDManager::rectIndexChanged);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QVERIFY(!m->addRect(KAVInfo::Sensor, 1));
        QCOMPARE(results.count(), 1); // the refusal says why
        QCOMPARE(m->currentRect(), thermo);
        QCOMPARE(m->rectIndex(), slot);
        QCOMPARE(m->currentAreaKey(), key);
        QCOMPARE(chosen.count(), 0);
        // what the fields show is the current area's, and writing it back changes nothing
        m->setRectWidth(m->rectWidth());
        m->setRectPosLeft(m->rectPosLeft());
        QCOMPARE(caption->geometry, captionBefore);
        QCOMPARE(thermo->geometry, thermoBefore);
    }

    // The key names one area: another area, or none, reads another key.
    void areaKeyNamesTheCurrentArea()
    {
        KAVRect *first = firstCaption(QRect(0, 0, 100, 32));
        QVERIFY(first);
        const QString firstKey = m->currentAreaKey();
        QVERIFY(!firstKey.isEmpty());
        QVERIFY(place(KAVInfo::Caption, QRect(100, 0, 100, 32)));
        QVERIFY(m->currentAreaKey() != firstKey);
        m->setShowRectIndex(0);
        QCOMPARE(m->currentAreaKey(), firstKey);
    }

    // An area made where a deleted one lay in memory is another area: the deleted one's key
    // does not name it, so a field still showing the deleted area's value writes nowhere.
    void areaKeyIsNotTakenOverByAnAreaAtTheSameAddress()
    {
        QVERIFY(firstCaption(QRect(0, 0, 100, 32)));
        for (int attempt = 0; attempt < 64; ++attempt) {
            const KAVRect *gone = place(KAVInfo::Caption, QRect(100, 0, 100, 32));
            QVERIFY(gone);
            const QString goneKey = m->currentAreaKey();
            m->delRect(m->rectIndex());
            QVERIFY(place(KAVInfo::Caption, QRect(100, 0, 100, 32)));
            if (m->currentRect() == gone) {
                QVERIFY2(m->currentAreaKey() != goneKey, "the new area reads the deleted area's key");
                return;
            }
            m->delRect(m->rectIndex());
        }
        QSKIP("no new area was made at a deleted one's address");
    }

    // The program border moves the areas 1 px inward: areas that touched now overlap, and
    // the operator reads it at once. Areas that stay apart give no message.
    void borderThatMakesOverlapsSaysSo_data()
    {
        QTest::addColumn<QRect>("left");
        QTest::addColumn<QRect>("right");
        QTest::addColumn<bool>("told");
        QTest::newRow("touching areas") << QRect(0, 0, 160, 32) << QRect(160, 0, 160, 32) << true;
        QTest::newRow("areas with room between") << QRect(1, 1, 150, 30) << QRect(170, 1, 149, 30) << false;
    }
    void borderThatMakesOverlapsSaysSo()
    {
        QFETCH(QRect, left);
        QFETCH(QRect, right);
        QFETCH(bool, told);
        QVERIFY(firstCaption(left));
        QVERIFY(place(KAVInfo::Caption, right));
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        m->setProgramLacePara("lace-lace/01001004.bmp-1-2");
        QCOMPARE(m->programLacePara(), QString("lace-lace/01001004.bmp-1-2"));
        QCOMPARE(messages(results),
                 told ? QStringList{overlapMessage(0, {"rcCaption 1|rcCaption 2"})} : QStringList());
        // what the operator was told is what a send refuses
        QCOMPARE(m->checkScreenBeforeSend(m->currentScreen()).isEmpty(), !told);
    }

    // A new clock-like area with no free place left is put over the others: said at once,
    // or, where a division of the program is offered, as soon as the offer is left without
    // one. Where a free place is found, nothing is said; overlaps that were there before the
    // action are not said again.
    void newAreaOverOthersSaysSo_data()
    {
        QTest::addColumn<int>("edition");
        QTest::newRow("simple view") << 1;
        QTest::newRow("full view") << 2;
    }
    void newAreaOverOthersSaysSo()
    {
        QFETCH(int, edition);
        m->setMainViewEdition(edition);
        QVERIFY(firstCaption(QRect(0, 0, 320, 32)));
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        QSignalSpy offers(m.get(), &LEDManager::showSplitWindow);
        QVERIFY(m->addRect(KAVInfo::Sensor, 3));
        if (!offers.isEmpty()) {
            QCOMPARE(messages(results), QStringList()); // the offer is not hidden under a message
            m->tellOverlapsLeftBySplitOffer();
        }
        QCOMPARE(messages(results), QStringList{overlapMessage(0, {"rcCaption|Modbus"})});
        m->tellOverlapsLeftBySplitOffer(); // said once
        QCOMPARE(results.count(), 1);
        if (edition == 1)
            return; // the simple view places its areas by its layouts

        // a screen with room: the new area finds its free place, unsaid
        QVERIFY(firstCaption(QRect(0, 0, 100, 32)));
        results.clear();
        QVERIFY(m->addRect(KAVInfo::Sensor, 3));
        QCOMPARE(messages(results), QStringList());
        QVERIFY(!m->currentRect()->geometry.intersects(QRect(0, 0, 100, 32)));

        // an overlap the operator made stays unsaid when an action adds none
        m->currentRect()->geometry = QRect(50, 0, 100, 32);
        results.clear();
        m->setScreenWidth(330);
        QCOMPARE(messages(results), QStringList());
    }

    // Every action that moves, sizes or grows an area says at once, as a new area does, which
    // areas it made overlap; what a send then refuses is the same text. 320 x 64: captions
    // A (0, 0, 100, 32), B to its right and C under it, A current, each side touching.
    void editThatMakesOverlapsSaysSo_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second"); // the same overlaps made again
        QTest::addColumn<QStringList>("pairs");
        const QString ab = "rcCaption 1|rcCaption 2", ac = "rcCaption 1|rcCaption 3";
        QTest::newRow("typed X") << "x" << 50 << 51 << QStringList{ab};
        QTest::newRow("typed Y") << "y" << 16 << 17 << QStringList{ac};
        QTest::newRow("typed W") << "w" << 150 << 149 << QStringList{ab};
        QTest::newRow("typed H") << "h" << 48 << 47 << QStringList{ac};
        QTest::newRow("dragged on the canvas") << "drag" << 60 << 61 << QStringList{ab};
        // B and C off A's rows and columns bound nothing: A spreads over both
        QTest::newRow("expanded") << "expand" << 0 << 0 << QStringList{ab, ac};
        QTest::newRow("typed W, room left") << "w" << 99 << 98 << QStringList();
        QTest::newRow("typed Y, room left") << "y" << 0 << 0 << QStringList();
    }
    void editThatMakesOverlapsSaysSo()
    {
        QFETCH(QString, action);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(QStringList, pairs);
        m->setScreenHeight(64);
        KAVRect *a = firstCaption(QRect(0, 0, 100, 32));
        QVERIFY(a);
        KAVRect *b = place(KAVInfo::Caption, QRect(100, 0, 100, 32));
        KAVRect *c = place(KAVInfo::Caption, QRect(0, 32, 100, 32));
        QVERIFY(b && c);
        if (action == "expand") {
            a->geometry = QRect(0, 0, 50, 20);
            b->geometry = QRect(60, 30, 40, 20);
            c->geometry = QRect(200, 40, 100, 24);
        }
        if (pairs.isEmpty() && action == "y")
            a->geometry.moveTop(8); // typed back to where it touches nothing
        m->setShowRectIndex(0);
        QCOMPARE(m->currentRect(), a);
        QSignalSpy results(m.get(), &LEDManager::commandResult);
        const QStringList told = pairs.isEmpty() ? QStringList() : QStringList{overlapMessage(0, pairs)};
        for (int value : {first, second}) {
            if (action == "x") m->setRectPosLeft(value);
            else if (action == "y") m->setRectPosTop(value);
            else if (action == "w") m->setRectWidth(value);
            else if (action == "h") m->setRectHeight(value);
            else if (action == "drag") m->setRectRect(value, 0, 100, 32);
            else m->rectExpand(value);
            // said once: the same overlaps made again say nothing more
            QCOMPARE(messages(results), told);
        }
        const QString refusal = m->checkScreenBeforeSend(m->currentScreen());
        QCOMPARE(refusal, pairs.isEmpty() ? QString() : "RIT|" + overlapMessage(0, pairs));
    }

    // A clock-like area that grows with its content (a bigger font, a longer format) says
    // whom it now covers; a size typed below what the content needs says what it needs.
    // The date stands at the right edge with a caption touching it on its left.
    void contentThatGrowsSaysSo()
    {
        m->setScreenWidth(320);
        m->setScreenHeight(64);
        KAVRect *caption = firstCaption(QRect(0, 0, 100, 64));
        QVERIFY(caption);
        QVERIFY(m->addRect(KAVInfo::Date));
        KAVRect *date = m->currentRect();
        QVERIFY(date->type() == KAVInfo::Date);
        const QRect fitted = date->geometry;
        caption->geometry = QRect(0, 0, fitted.left(), 64);
        QCOMPARE(KAVSendCheck::overlaps(m->currentProgram()).size(), 0);
        QSignalSpy results(m.get(), &LEDManager::commandResult);

        m->setInfoFontSize(m->infoFontSize() + 4);
        QVERIFY2(date->geometry.width() > fitted.width(), "the date grew with its font");
        QCOMPARE(messages(results), QStringList{overlapMessage(0, {"rcCaption|rcDate"})});

        results.clear();
        m->setRectWidth(10);
        QCOMPARE(date->geometry.width(), date->minSize.width());
        QCOMPARE(messages(results), QStringList{testsupport::managerText("areaNeedsSize")
                                                    .arg(testsupport::managerText("rcDate"))
                                                    .arg(date->minSize.width())
                                                    .arg(date->minSize.height())});
    }
};

SORVANE_NETWORK_TEST_MAIN(TestEditorActions)
#include "tst_editoractions.moc"
