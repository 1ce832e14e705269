#include <QApplication>
#include <QImageWriter>
#include <QMap>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/LEDManager.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "render/LEDImageProvider.h"
#include "render/LEDPreviewWork.h"
#include "support/ManagerFixture.h"

// Work the window hands aside while the operator goes on: pictures read on the import's
// thread land in the area and program they were chosen for, under the rules of their own
// screen, and the canvas is told; previews drawn aside are kept by the area they show; a
// program shown anew answers at once and draws its areas afterwards.
class TestWorkAside : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;
    QTemporaryDir m_dir;

    QString src(const QString &name) const { return m_dir.filePath(name); }
    // The current area becomes an empty area of that type.
    KAVRect *emptyArea(int type) { return testsupport::emptyCurrentArea(m.get(), type); }
    static QImage ask(LEDImageProvider &provider, const QString &id)
    {
        QSize size;
        return provider.requestImage(id + "-K)SP(V-1", &size, QSize());
    }
    static bool isRed(QRgb p) { return qRed(p) > 180 && qBlue(p) < 80; }
    static bool isBlue(QRgb p) { return qBlue(p) > 180 && qRed(p) < 80; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Of more pixels than are decoded on the window's thread.
        for (const auto &[name, colour] : {std::pair<const char *, Qt::GlobalColor>{"red.jpg", Qt::red},
                                           {"blue.jpg", Qt::blue}}) {
            QImage photo(2000, 1200, QImage::Format_RGB32);
            photo.fill(colour);
            QVERIFY(QImageWriter(src(name), "jpeg").write(photo));
        }
    }
    void init()
    {
        m = testsupport::freshManager(&engine);
        m->setScreenWidth(256);
        m->setScreenHeight(128);
    }
    void cleanup() { m.reset(); }

    // A program background read aside while the operator adds another screen: the areas of
    // the program give their backgrounds up under the rule of the program's own screen,
    // which uses background and texture together, so their textures stay.
    void programBackgroundFollowsItsOwnScreen()
    {
        m->setColorType(1);
        QVERIFY(m->screenUseBKXCZ());
        KAVProgram *program = m->currentProgram();
        KAVRect *area = m->currentRect();
        area->bkPara = "simple-1-0";
        area->xczPara = "5";
        m->selectFileByDialog(5, src("red.jpg"));
        QVERIFY(m->busy());
        m->addScreen();
        QVERIFY(!m->currentScreen()->programs.contains(program));
        m->finishWorkAside();
        QVERIFY(program->bkPara.startsWith("gif-"));
        QCOMPARE(area->bkPara, QString("0-0-0"));
        QCOMPARE(area->xczPara, QString("5"));
    }

    // A picture or an area background read aside for an area the operator has left: the
    // area takes it and the canvas is told to draw that area again.
    void areaLeftIsDrawnAgain_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("areaType");
        QTest::newRow("picture") << 0 << 1;
        QTest::newRow("area background") << 1 << 0;
    }
    void areaLeftIsDrawnAgain()
    {
        QFETCH(int, kind);
        QFETCH(int, areaType);
        KAVRect *chosenFor = emptyArea(areaType);
        const int slot = m->rectIndex();
        const QString id = m->previewId();
        QVERIFY(m->addRect(0));
        const int other = m->rectIndex();
        QVERIFY(other != slot);
        m->setShowRectIndex(slot);
        m->selectFileByDialog(kind, src("red.jpg"));
        QVERIFY(m->busy());
        m->setShowRectIndex(other);
        QSignalSpy images(m.get(), &LEDManager::refreshImage);
        m->finishWorkAside();
        if (kind == 0)
            QCOMPARE(chosenFor->infos.size(), 1);
        else
            QVERIFY(chosenFor->bkPara.startsWith("gif-"));
        QStringList asked;
        for (const QList<QVariant> &signal : images)
            asked << signal.first().toString();
        QVERIFY2(asked.contains(id), qPrintable(asked.join(", ")));
    }

    // Previews drawn aside are kept by the area they show: once the first program is
    // deleted, the area that takes its place shows its own picture, never the drawing of
    // the area that held the place before.
    void previewsKeptByArea()
    {
        LEDImageProvider provider(m->previewWork());
        QList<QPointer<KAVRect>> areas;
        for (const char *file : {"red.jpg", "blue.jpg"}) {
            if (!areas.isEmpty()) {
                m->addProgram();
                m->setShowProgramIndex(m->programCount() - 1);
            }
            KAVRect *area = emptyArea(1);
            m->selectFileByDialog(0, src(file));
            m->finishWorkAside();
            QCOMPARE(area->infos.size(), 1);
            areas << area;
        }
        for (KAVRect *area : {areas.at(0).data(), areas.at(1).data()}) {
            const QString id = m->previewIdOf(area, 0);
            ask(provider, id);
            m->finishWorkAside();
            const QImage drawn = ask(provider, id);
            const QRgb centre = drawn.pixel(drawn.width() / 2, drawn.height() / 2);
            QVERIFY(area == areas.at(0) ? isRed(centre) : isBlue(centre));
        }

        m->delProgram(0);
        QVERIFY(areas.at(0).isNull());
        const QString id = m->previewIdOf(areas.at(1), 0);
        QCOMPARE(id.split("-K)SP(V-").at(1), QString("0")); // the place the red one had
        const QImage shown = ask(provider, id);
        QVERIFY(!isRed(shown.pixel(shown.width() / 2, shown.height() / 2)));
        QVERIFY(isBlue(shown.pixel(shown.width() / 2, shown.height() / 2)));
    }

    // Opening a project: the provider answers at once for an area not drawn yet (its
    // outline), the area is drawn afterwards, and the canvas is told to ask again, which
    // then gives the same picture as a drawing on the spot.
    void openAnswersAtOnceAndDrawsAfter()
    {
        LEDImageProvider provider(m->previewWork());
        LEDImageProvider onTheSpot;
        m->setInfoContent("Hello");
        QVERIFY(m->addRect(0));
        m->setInfoContent("World");
        QVERIFY(m->addRect(0));
        m->setInfoContent("Again");
        m->saveToFile("three captions");

        // the canvas asks for every area it is told of, at once; its last answer stands
        QMap<QString, QImage> answers;
        connect(m.get(), &LEDManager::refreshImage, this,
                [&](const QString &id) { answers.insert(id, ask(provider, id)); });
        QSignalSpy drawn(m.get(), &LEDManager::previewDrawn);
        m->openProjectFile("three captions");
        disconnect(m.get(), &LEDManager::refreshImage, this, nullptr);

        QStringList outlined;
        for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
            QVERIFY(!it->isNull());
            if (qAlpha(it->pixel(it->width() / 2, it->height() / 2)) == 0)
                outlined << it.key();
        }
        QVERIFY(outlined.size() >= 2);
        QTRY_COMPARE(drawn.count(), outlined.size());
        for (const QString &id : outlined) {
            bool told = false;
            for (const QList<QVariant> &signal : drawn)
                told = told || signal.first().toString() == id;
            QVERIFY2(told, qPrintable(id));
            const QImage shown = ask(provider, id);
            QCOMPARE(shown, ask(onTheSpot, id));
            QCOMPARE(qAlpha(shown.pixel(shown.width() / 2, shown.height() / 2)), 255);
        }
    }
};

QTEST_MAIN(TestWorkAside)
#include "tst_workaside.moc"
