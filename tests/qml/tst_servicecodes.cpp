#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// The service codes are settings: no document of the user interface holds one.
class TestServiceCodes : public QObject
{
    Q_OBJECT
private slots:
    void noDocumentHoldsACode()
    {
        const QRegularExpression code(QStringLiteral("(?<![0-9A-Fa-f#])(374|739)(?![0-9A-Fa-f])"));
        int documents = 0;
        QDirIterator it(QStringLiteral(":/"), {QStringLiteral("*.qml"), QStringLiteral("*.js")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(QLatin1String(":/qt-project.org/")))
                continue;
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            const auto m = code.match(text);
            QVERIFY2(!m.hasMatch(), qPrintable(path + QStringLiteral(": ") + m.captured(0)));
            ++documents;
        }
        // the pages that ask for the codes are among them
        QVERIFY(QFile::exists(QStringLiteral(":/Setting.qml")));
        QVERIFY(documents > 20);
    }
};

QTEST_GUILESS_MAIN(TestServiceCodes)
#include "tst_servicecodes.moc"
