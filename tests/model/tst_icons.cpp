#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/TestSupport.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    names.sort();
    return names;
}

// The icon script needs Pillow, which the system interpreter has (tools/install-deps.sh);
// the interpreter CMake found first may be another one.
QString pythonWithPillow()
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral(SORVANE_PYTHON)}) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import PIL")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

// "icon/…" picture names written in the QML documents and scripts, with the documents
// that name them. Names put together at run time cannot be checked here.
QMap<QString, QStringList> iconNamesInQml(int *documents)
{
    static const QRegularExpression name(
        QStringLiteral("(?:^|[\"'/])(icon/[A-Za-z0-9_.\\-/]+\\.(?:png|svg|gif|jpg|bmp))(?=[\"'])"));
    QMap<QString, QStringList> found;
    *documents = 0;
    QDirIterator it(QStringLiteral(SORVANE_SOURCE_DIR "/qml"), {QStringLiteral("*.qml"), QStringLiteral("*.js")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        ++*documents;
        const QString text = QString::fromUtf8(readAll(path));
        auto m = name.globalMatch(text);
        while (m.hasNext()) {
            const QString icon = m.next().captured(1);
            if (!found[icon].contains(QFileInfo(path).fileName()))
                found[icon] << QFileInfo(path).fileName();
        }
    }
    return found;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
private slots:
    // The documents are read when the test runs, so icons named by documents added
    // later are checked without a list here.
    void everyIconNamedInQmlIsInTheResources()
    {
        int documents = 0;
        const QMap<QString, QStringList> names = iconNamesInQml(&documents);
        QVERIFY2(documents > 0, "no QML documents found");
        QStringList missing;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            if (!QFile::exists(QStringLiteral(":/") + it.key()))
                missing << it.key() + QStringLiteral(" (") + it.value().join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the resources: ") + missing.join(QStringLiteral("; "))));
    }

    void everyIconIsATransparentPicture()
    {
        const QStringList names = filesIn(QStringLiteral(":/icon"));
        QVERIFY(!names.isEmpty());
        for (const QString &n : names) {
            const QImage img(QStringLiteral(":/icon/") + n);
            QVERIFY2(!img.isNull(), qPrintable(n));
            QVERIFY2(img.hasAlphaChannel(), qPrintable(n));
            // drawn at twice the size shown, so the halves are whole pixels
            QVERIFY2(img.width() % 2 == 0 && img.height() % 2 == 0, qPrintable(n));
            QVERIFY2(qAlpha(img.pixel(0, 0)) == 0, qPrintable(n + QStringLiteral(": the background is not clear")));
        }
    }

    // The committed icons are the script's output: regenerate and compare. Pixels are
    // compared, not bytes, so another PNG encoder version draws no false alarm.
    void scriptReproducesTheIcons()
    {
        const QString python = pythonWithPillow();
        QVERIFY2(!python.isEmpty(), "no Python with Pillow (python3-pil, tools/install-deps.sh)");
        QTemporaryDir out;
        QProcess p;
        p.start(python, {QStringLiteral(SORVANE_SOURCE_DIR "/tools/gen_icons.py"), QStringLiteral("--out"), out.path()});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, p.readAllStandardError().constData());

        const QString committed = QStringLiteral(SORVANE_SOURCE_DIR "/resources/icon");
        const QStringList generated = filesIn(out.path());
        QVERIFY(!generated.isEmpty());
        QCOMPARE(filesIn(committed), generated);
        QCOMPARE(filesIn(QStringLiteral(":/icon")), generated);
        for (const QString &n : generated) {
            const QImage fresh = QImage(out.filePath(n)).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(!fresh.isNull(), qPrintable(n));
            for (const QString &folder : {committed, QStringLiteral(":/icon")}) {
                const QImage kept = QImage(folder + QLatin1Char('/') + n).convertToFormat(QImage::Format_ARGB32);
                QVERIFY2(kept == fresh, qPrintable(folder + QLatin1Char('/') + n + QStringLiteral(" differs from the script's drawing")));
            }
        }
    }
};

SORVANE_TEST_MAIN(TestIcons)
#include "tst_icons.moc"
