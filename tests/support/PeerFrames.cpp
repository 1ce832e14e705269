#include "support/PeerFrames.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "support/TestSupport.h"

namespace testsupport {

QString compareFrames(const QJsonArray &decoded, const QImage &expected, int channels, int grey)
{
    const int mask = (0xFF << (8 - grey)) & 0xFF;
    int y0 = 0;
    for (const QJsonValue &frame : decoded) {
        const QJsonArray rows = frame.toArray();
        for (int y = 0; y < rows.size(); ++y) {
            const QJsonArray row = rows.at(y).toArray();
            if (row.size() != expected.width())
                return QStringLiteral("row of %1 pixels, expected %2").arg(row.size()).arg(expected.width());
            for (int x = 0; x < row.size(); ++x) {
                const QJsonArray px = row.at(x).toArray();
                const QRgb e = expected.pixel(x, y0 + y);
                const int want[3] = {qRed(e) & mask, channels > 1 ? qGreen(e) & mask : 0,
                                     channels > 2 ? qBlue(e) & mask : 0};
                for (int c = 0; c < 3; ++c)
                    if (px.at(c).toInt() != want[c])
                        return QStringLiteral("pixel %1,%2 channel %3: %4, expected %5")
                            .arg(x).arg(y0 + y).arg(c).arg(px.at(c).toInt()).arg(want[c]);
            }
        }
        y0 += rows.size();
    }
    if (y0 != expected.height())
        return QStringLiteral("%1 rows decoded, %2 expected").arg(y0).arg(expected.height());
    return QString();
}

QJsonObject readPlayData(const QByteArray &image, const QStringList &extra, bool *ok)
{
    bool read = false;
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("image.bin")));
    if (dir.isValid() && f.open(QIODevice::WriteOnly) && f.write(image) == image.size()) {
        f.close();
        const QByteArray out = runPeer(QStringLiteral("playdata.py"),
                                       QStringList{QStringLiteral("read"), f.fileName()} + extra,
                                       QByteArray(), &read);
        if (read) {
            const QJsonDocument doc = QJsonDocument::fromJson(out);
            read = doc.isObject();
            if (ok)
                *ok = read;
            return read ? doc.object() : QJsonObject();
        }
    }
    if (ok)
        *ok = false;
    return QJsonObject();
}

} // namespace testsupport
