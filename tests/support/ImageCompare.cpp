/*
 * Compares images for tests and, on a mismatch, leaves actual, expected and diff pictures in a
 * per-test artefact folder. compareImages walks the union of both sizes and builds the diff as it
 * goes. It then writes the three files under a stem made from the current test function, data tag
 * and name, and reports through message. The macro in the header turns a false result into a test
 * failure.
 */
#include "support/ImageCompare.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace testsupport {

QString artefactFolder()
{
    const QString test = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // An unset or empty SORVANE_TEST_ARTEFACTS falls back to the folder beside the program; either
    // way, the program's base name is the last part of the path.
    const QString root = qEnvironmentVariableIsEmpty("SORVANE_TEST_ARTEFACTS")
                             ? QCoreApplication::applicationDirPath() + QStringLiteral("/artefacts")
                             : qEnvironmentVariable("SORVANE_TEST_ARTEFACTS");
    return root + QLatin1Char('/') + test;
}

static QString fileStem(const QString &name)
{
    QStringList parts;
    if (QTest::currentTestFunction())
        parts << QString::fromUtf8(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        parts << QString::fromUtf8(QTest::currentDataTag());
    parts << name;
    QString stem = parts.join(QLatin1Char('-'));
    // Each run of other characters becomes one underscore: function paint, tag "row 1" and name
    // "big caption" give paint-row_1-big_caption.
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    return stem;
}

bool compareImages(const QImage &actualIn, const QImage &expectedIn, const QString &name,
                   QString *message)
{
    const QImage actual = actualIn.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = expectedIn.convertToFormat(QImage::Format_ARGB32);
    const int w = qMax(actual.width(), expected.width());
    const int h = qMax(actual.height(), expected.height());
    // The diff is at least 1 x 1, so two empty images still give a picture to save.
    QImage diff(qMax(1, w), qMax(1, h), QImage::Format_ARGB32);
    diff.fill(Qt::black);
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inA = actual.rect().contains(x, y);
            const bool inE = expected.rect().contains(x, y);
            // A pixel that lies in only one of the images counts as differing.
            const QRgb a = inA ? actual.pixel(x, y) : 0;
            const QRgb e = inE ? expected.pixel(x, y) : 0;
            if (inA && inE && a == e) {
                // Equal pixels are kept at a quarter of their brightness, so (200, 100, 40)
                // becomes (50, 25, 10).
                diff.setPixel(x, y, qRgb(qRed(e) / 4, qGreen(e) / 4, qBlue(e) / 4));
                continue;
            }
            if (differing++ == 0)
                first = QPoint(x, y);
            diff.setPixel(x, y, qRgb(255, 0, 255));
        }
    }
    if (differing == 0 && actual.size() == expected.size())
        return true;

    QString text;
    // A size difference is reported instead of pixel counts, even when the overlapping part
    // matches.
    if (actual.size() != expected.size())
        text = QStringLiteral("%1: size %2 x %3, expected %4 x %5")
                   .arg(name)
                   .arg(actual.width())
                   .arg(actual.height())
                   .arg(expected.width())
                   .arg(expected.height());
    else
        text = QStringLiteral("%1: %2 pixels differ, first at (%3, %4): #%5, expected #%6")
                   .arg(name)
                   .arg(differing)
                   .arg(first.x())
                   .arg(first.y())
                   .arg(actual.pixel(first), 8, 16, QLatin1Char('0'))
                   .arg(expected.pixel(first), 8, 16, QLatin1Char('0'));

    const QString folder = artefactFolder();
    QDir().mkpath(folder);
    const QString stem = folder + QLatin1Char('/') + fileStem(name);
    const QString files[3] = {stem + QStringLiteral("-actual.png"), stem + QStringLiteral("-expected.png"),
                              stem + QStringLiteral("-diff.png")};
    actual.save(files[0]);
    expected.save(files[1]);
    diff.save(files[2]);
    for (const QString &f : files)
        qInfo("image written: %s", qPrintable(f));
    if (message)
        *message = text + QStringLiteral(" (images in %1)").arg(folder);
    return false;
}

} // namespace testsupport
