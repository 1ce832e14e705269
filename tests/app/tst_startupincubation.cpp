#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include "app/KAVStartupIncubation.h"
#include "support/TestSupport.h"

// The pacing of what the start-up loader builds behind the splash: at full pace in slices,
// with the window's events between them, and handed to the main window's own pacing after.
class TestStartupIncubation : public QObject
{
    Q_OBJECT

    // a document of many objects with bindings, that takes several slices to build
    static QByteArray manyObjects(int n)
    {
        return "import QtQuick 2.15\nItem {\n  property int built: column.children.length\n"
               "  Column { id: column\n    Repeater { model: "
               + QByteArray::number(n) + "; Rectangle { width: index % 7; height: width + 1 } }\n  }\n}\n";
    }

private slots:
    void buildsInSlicesWithEventsBetween()
    {
        QQmlEngine engine;
        KAVStartupIncubation pacing(1);
        pacing.install(&engine);
        QCOMPARE(engine.incubationController(), &pacing);

        QQmlComponent component(&engine);
        component.setData(manyObjects(4000), QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QVERIFY(incubator.isLoading());

        // the window's events keep coming while the document is built
        int turns = 0;
        QTimer events;
        events.setInterval(0);
        connect(&events, &QTimer::timeout, [&] {
            if (incubator.isLoading())
                ++turns;
        });
        events.start();
        QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 20000);
        events.stop();

        std::unique_ptr<QObject> built(incubator.object());
        QCOMPARE(built->property("built").toInt(), 4001); // the rectangles and the repeater
        QVERIFY2(pacing.slices() > 1, qPrintable(QString::number(pacing.slices())));
        QVERIFY2(turns > 0, "no event came between the slices");
        QCOMPARE(pacing.incubatingObjectCount(), 0);
    }

    void buildsWithoutWaitingForFrames()
    {
        // no window draws: the building does not wait for frames that never come
        QQmlEngine engine;
        KAVStartupIncubation pacing;
        pacing.install(&engine);
        QQmlComponent component(&engine);
        component.setData(manyObjects(200), QUrl());
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 20000);
        delete incubator.object();
        // a small document is built in the slice it was asked in
        QCOMPARE(pacing.slices(), 1);
    }

    void handsOverToTheWindowOnceBuilt()
    {
        QQmlEngine engine;
        KAVStartupIncubation pacing;
        pacing.install(&engine);
        QQuickWindow window;
        KAVStartupIncubation::handOver(&engine, &window);
        QCOMPARE(engine.incubationController(), window.incubationController());
        // nothing to hand to
        KAVStartupIncubation::handOver(&engine, nullptr);
        QCOMPARE(engine.incubationController(), window.incubationController());
    }

    void keepsWhatIsBeingBuilt()
    {
        QQmlEngine engine;
        KAVStartupIncubation pacing(1);
        pacing.install(&engine);
        QQmlComponent component(&engine);
        component.setData(manyObjects(2000), QUrl());
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QVERIFY(incubator.isLoading());
        QQuickWindow window;
        KAVStartupIncubation::handOver(&engine, &window);
        QCOMPARE(engine.incubationController(), &pacing);
        incubator.forceCompletion();
        delete incubator.object();
    }

    // The end of the start: a window that makes the rest of its parts later has them made
    // at once by the first key or click, and the engine goes to the window's pacing once
    // they stand (and nothing else is being built).
    void finishesOnTheFirstInputOrWhenMade_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("asked");
        QTest::newRow("a key") << "key" << 1;
        QTest::newRow("a click") << "click" << 1;
        QTest::newRow("made by the window itself") << "made" << 0;
    }
    void finishesOnTheFirstInputOrWhenMade()
    {
        QFETCH(QString, how);
        QFETCH(int, asked);
        QQmlEngine engine;
        KAVStartupIncubation pacing;
        pacing.install(&engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                          "Window { width: 120; height: 80\n"
                          "  property bool popupsMade: false\n  property int asked: 0\n"
                          "  function makePopupsNow() { asked += 1; popupsMade = true } }\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        KAVStartupIncubation::finishStart(&engine, window);
        QCOMPARE(engine.incubationController(), &pacing);
        if (how == QLatin1String("key"))
            QTest::keyClick(window, Qt::Key_Tab);
        else if (how == QLatin1String("click"))
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        else
            window->setProperty("popupsMade", true);
        QVERIFY(window->property("popupsMade").toBool());
        QCOMPARE(window->property("asked").toInt(), asked);
        QTRY_COMPARE(engine.incubationController(), window->incubationController());
        // later keys ask nothing more
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->property("asked").toInt(), asked);
    }

    void finishesAfterWhatIsStillBuilt()
    {
        QQmlEngine engine;
        KAVStartupIncubation pacing(1);
        pacing.install(&engine);
        QQmlComponent windowComponent(&engine);
        windowComponent.setData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                "Window { property bool popupsMade: false }\n",
                                QUrl());
        std::unique_ptr<QObject> object(windowComponent.create());
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY(window);
        KAVStartupIncubation::finishStart(&engine, window);

        // a page being built at the start's pacing when the parts stand
        QQmlComponent component(&engine);
        component.setData(manyObjects(3000), QUrl());
        QQmlIncubator incubator(QQmlIncubator::Asynchronous);
        component.create(incubator);
        QVERIFY(incubator.isLoading());
        window->setProperty("popupsMade", true);
        QCOMPARE(engine.incubationController(), &pacing);
        QTRY_VERIFY_WITH_TIMEOUT(incubator.isReady(), 20000);
        QTRY_COMPARE(engine.incubationController(), window->incubationController());
        delete incubator.object();
    }
};

SORVANE_TEST_MAIN(TestStartupIncubation)
#include "tst_startupincubation.moc"
