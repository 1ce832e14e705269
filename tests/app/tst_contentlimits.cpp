#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QSignalSpy>

#include "app/LEDManager.h"
#include "editors/DocumentHandler.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVRichTextBudget.h"
#include "support/ManagerFixture.h"
#include "support/TestSupport.h"

// Content a project brings that the program cannot draw or keep whole: the project opens
// at once, the item keeps what it holds, and the operator is told what and why.

namespace {

QString stored(const QString &html)
{
    return QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

// The first item of a type in the current program.
KAVInfo *firstOfType(LEDManager *m, int type)
{
    for (const KAVRect *rect : m->currentProgram()->rects)
        for (KAVInfo *item : rect ? rect->infos : QList<KAVInfo *>())
            if (item->type() == type)
                return item;
    return nullptr;
}

QStringList messages(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << call.value(1).toString();
    return out;
}

} // namespace

class TestContentLimits : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine engine;
    std::unique_ptr<LEDManager> m;

private slots:
    void init() { m = testsupport::freshManager(&engine); }
    void cleanup() { m.reset(); }

    // A rich text the layout cannot take in time, in the second program of a project: opening
    // the project says which text it is (project, program counted from 0, area by its
    // place), and so does the editor's preview, which draws nothing; the editor's text area
    // gets nothing; the item keeps what it holds.
    void richTextBeyondTheLayoutsBounds_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("reason");
        QTest::newRow("tables 14 deep") << QStringLiteral("<table><tr><td>").repeated(14) + QStringLiteral("x")
                                        << QStringLiteral("its tables are nested more than 8 levels deep.");
        QTest::newRow("a word of 100 000 letters")
            << QString(100000, QLatin1Char('x'))
            << QStringLiteral("it holds more tables, cells and text than can be laid out in time.");
        QTest::newRow("elements 200 deep") << QStringLiteral("<ul><li>").repeated(200)
                                           << QStringLiteral("its elements are nested more than 128 levels deep.");
    }
    void richTextBeyondTheLayoutsBounds()
    {
        QFETCH(QString, html);
        QFETCH(QString, reason);
        const QString said = QStringLiteral("The rich text of the area at 16, 8 in program 1 of project “shop %2” "
                                            "cannot be shown: ")
                             + reason;
        m->addProgram();
        m->clearRect();
        QVERIFY(m->addRect(KAVInfo::RichText));
        m->setRectRect(16, 8, 64, 32);
        m->setInfoContent(stored(html));
        QCOMPARE(m->currentInfo()->content(), html);
        m->saveToFile(QStringLiteral("shop %2"));

        QSignalSpy result(m.get(), &LEDManager::commandResult);
        QElapsedTimer clock;
        clock.start();
        m->openProjectFile(QStringLiteral("shop %2"));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(messages(result), QStringList{said});
        m->showNextProgram(true);
        m->setShowRectIndex(1); // the rich text's area, after the caption a program starts with
        QCOMPARE(m->currentInfo(), firstOfType(m.get(), KAVInfo::RichText));
        QCOMPARE(firstOfType(m.get(), KAVInfo::RichText)->content(), html); // kept as it was

        QSignalSpy shown(m.get(), &LEDManager::showMsgCalled);
        QCOMPARE(m->printRichText(stored(html)), QString());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().value(0).toString(), said);

        // The text editor edits the current area's text: its message needs no place.
        DocumentHandler handler;
        QSignalSpy error(&handler, &DocumentHandler::error);
        QCOMPARE(handler.safeHtml(html), QString());
        QCOMPARE(error.count(), 1);
        const QString refusal = QStringLiteral("A rich text cannot be shown: ") + reason
                                + QStringLiteral(" The editor does not open it, and the area keeps its text as it "
                                                 "is stored.");
        QCOMPARE(error.first().value(0).toString(), refusal);
        QCOMPARE(handler.refusal(), refusal);
    }

    // A table inside a table cell opens without a word.
    void tableInACellOpensQuietly()
    {
        m->clearRect();
        QVERIFY(m->addRect(KAVInfo::RichText));
        m->setInfoContent(stored(QStringLiteral("<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>")));
        m->saveToFile(QStringLiteral("shallow"));
        QSignalSpy quiet(m.get(), &LEDManager::commandResult);
        m->openProjectFile(QStringLiteral("shallow"));
        QVERIFY(firstOfType(m.get(), KAVInfo::RichText));
        QVERIFY(quiet.isEmpty());
    }
};

SORVANE_TEST_MAIN(TestContentLimits)
#include "tst_contentlimits.moc"
