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

    // Tables nested 14 deep in a rich text: opening the project that holds it says so, the
    // editor's preview says so and draws nothing, the editor's text area gets nothing.
    void richTextBeyondTheLayoutsBounds()
    {
        const QString deep = QStringLiteral("<table><tr><td>").repeated(14) + QStringLiteral("x");
        const QString said = KAVRichTextBudget::message(KAVRichTextBudget::Verdict::TablesTooDeep);
        m->clearRect();
        QVERIFY(m->addRect(KAVInfo::RichText));
        m->setInfoContent(stored(deep));
        QCOMPARE(m->currentInfo()->content(), deep);
        m->saveToFile(QStringLiteral("deep"));

        QSignalSpy result(m.get(), &LEDManager::commandResult);
        QElapsedTimer clock;
        clock.start();
        m->openProjectFile(QStringLiteral("deep"));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(messages(result), QStringList{said});
        QVERIFY(firstOfType(m.get(), KAVInfo::RichText));
        QCOMPARE(firstOfType(m.get(), KAVInfo::RichText)->content(), deep); // kept as it was

        QSignalSpy shown(m.get(), &LEDManager::showMsgCalled);
        QCOMPARE(m->printRichText(stored(deep)), QString());
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().value(0).toString(), said);

        DocumentHandler handler;
        QSignalSpy error(&handler, &DocumentHandler::error);
        QCOMPARE(handler.safeHtml(deep), QString());
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().value(0).toString(), said);

        // A table inside a table cell opens without a word.
        m = testsupport::freshManager(&engine);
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
