#include <QGlyphRun>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTextLayout>
#include <QTranslator>

#include "app/KAVLanguages.h"
#include "i18n/I18nCatalogue.h"
#include "support/TestSupport.h"

// What the operator sees of a translation: the texts render with real glyphs from the
// installed fonts, and a qsTr label follows a language switch.
// With SORVANE_I18N_SHOTS set to a folder, a picture of the test page is kept there per
// language (lang_<name>.png) for a look by eye.
class TestRendering : public QObject
{
    Q_OBJECT

    QVector<i18ncat::Entry> m_entries;

    // A page as the main window's pages are made: qsTr resolves in the document's own
    // context ("MainInterface"), qsTranslate in the program's.
    static QByteArray page()
    {
        return R"QML(
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
Window {
    width: 640; height: 280; visible: true; color: "#1f2329"
    Column {
        anchors.fill: parent; anchors.margins: 12; spacing: 8
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
        Label { objectName: "title"; anchors.left: parent.left; text: qsTr("Change Password"); color: "#e8eaed"; font.pixelSize: 24 }
        Label { objectName: "rect"; anchors.left: parent.left; text: qsTranslate("KAVProgram", "rcDial") + "  " + qsTranslate("KAVProgram", "Thermo-hygrometer"); color: "#e8eaed"; font.pixelSize: 18 }
        Label { width: parent.width; wrapMode: Text.WordWrap; text: qsTranslate("LEDManager", "CloudConnectFailed"); color: "#e8eaed"; font.pixelSize: 18 }
        Label { width: parent.width; wrapMode: Text.WordWrap; text: qsTranslate("LEDManager", "hasARectOutOfArea"); color: "#e8eaed"; font.pixelSize: 18 }
    }
}
)QML";
    }

private slots:
    void initTestCase()
    {
        QString error;
        m_entries = i18ncat::load(&error);
        QVERIFY2(!m_entries.isEmpty(), qPrintable(error));
    }

    // A text shaped with the interface font (and its fallbacks) uses glyph 0, the empty
    // box, only when no installed font has the character.
    void everyTextHasGlyphs_data()
    {
        QTest::addColumn<QString>("lang");
        for (const QString &lang : KAVLanguages::languageNames())
            QTest::newRow(qPrintable(lang)) << lang;
    }
    void everyTextHasGlyphs()
    {
        QFETCH(QString, lang);
        QStringList problems;
        const QFont font = QGuiApplication::font();
        for (const auto &e : qAsConst(m_entries)) {
            const QString text = e.texts.value(lang);
            QTextLayout layout(text, font);
            layout.beginLayout();
            while (layout.createLine().isValid()) {
            }
            layout.endLayout();
            bool box = false;
            const auto runs = layout.glyphRuns();
            for (const QGlyphRun &run : runs)
                box = box || run.glyphIndexes().contains(0);
            if (box)
                problems << e.context + QStringLiteral(" / ") + e.key + QStringLiteral(": ") + text;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Switching the translator and asking the engine to re-translate changes the labels in
    // place, from English to the chosen language and back; the page mirrors for Arabic.
    void labelFollowsLanguageSwitch()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(page(), QUrl(QStringLiteral("qrc:/MainInterface.qml")));
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.data());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject *title = root->findChild<QObject *>(QStringLiteral("title"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Change Password"));

        const QString shots = qEnvironmentVariable("SORVANE_I18N_SHOTS");
        for (int index : {0, 9, 13, 10, 12, 2}) {
            QTranslator tr;
            QVERIFY(tr.load(KAVLanguages::translationFile(index)));
            QCoreApplication::installTranslator(&tr);
            engine.retranslate();
            const QString expected = tr.translate("MainInterface", "Change Password");
            QCOMPARE(title->property("text").toString(), expected);
            QCOMPARE(root->findChild<QObject *>(QStringLiteral("rect"))->property("text").toString(),
                     tr.translate("KAVProgram", "rcDial") + QStringLiteral("  ")
                         + tr.translate("KAVProgram", "Thermo-hygrometer"));
            auto *titleItem = qobject_cast<QQuickItem *>(title);
            const bool rtl = index == 0 || index == 10;
            // Right-to-left text aligns right, and the mirrored column puts it on the right.
            QCOMPARE(titleItem->property("effectiveHorizontalAlignment").toInt(),
                     int(rtl ? Qt::AlignRight : Qt::AlignLeft));
            QTRY_COMPARE(titleItem->x() > 0, rtl);
            if (!shots.isEmpty()) {
                QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
                window->update();
                QVERIFY(swapped.wait());
                // The offscreen platform's backing store gives no image to grabWindow().
                const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
                QVERIFY(!shot.isNull());
                QVERIFY(shot.save(shots + QStringLiteral("/lang_")
                                  + KAVLanguages::languageNames().at(index) + QStringLiteral(".png")));
            }
            QCoreApplication::removeTranslator(&tr);
        }
    }
};

SORVANE_TEST_MAIN(TestRendering)
#include "tst_rendering.moc"
