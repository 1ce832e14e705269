#include "model/KAVParaTransform.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

#include "model/KAVResource.h"

namespace {

const QString &none()
{
    static const QString text = QStringLiteral("0-0-0");
    return text;
}

// An operator's file path inside a "-"-joined parameter has its "-" escaped.
QString unescapePath(QString path)
{
    return path.replace(QLatin1String(")KBAKV("), QLatin1String("-"));
}

// Older numbered forms: 1 pattern template, 3 catalogue or built-in picture, 4 a file.
// An empty result means "not convertible".
QString convertNumbered(const KAVResource &resource, int form, const QStringList &f)
{
    const QChar dash = QLatin1Char('-');
    switch (form) {
    case 1: {
        // Needs the template number, six colour flags, units per row and rows.
        if (f.size() < 5)
            return QString();
        const int n = f.at(1).toInt();
        if (n < 1)
            return QString();
        static const char *const colourNames[] = {"red", "lime", "yellow", "blue", "cyan", "magenta"};
        QStringList colours;
        for (int i = 0; i < 6; ++i) {
            if (i < f.at(2).size() && f.at(2).at(i) == QLatin1Char('1'))
                colours << QLatin1String(colourNames[i]);
        }
        if (colours.isEmpty())
            colours << QStringLiteral("red");
        return QStringList{QStringLiteral("simple"), QString::number(n - 1),
                           colours.join(QLatin1Char(',')), f.at(3), f.at(4)}
            .join(dash);
    }
    case 3: {
        const QString &name = f.at(1);
        if (name.startsWith(QLatin1Char('a')) || name.startsWith(QLatin1Char('m'))) {
            const int m = name.mid(1, 2).toInt();
            if (m < 1)
                return QString();
            const QString type = name.startsWith(QLatin1Char('a')) ? QStringLiteral("color")
                                                                   : QStringLiteral("picture");
            return QStringList{type, QString::number(m - 1), f.at(2)}.join(dash);
        }
        const int position = resource.resourceImages(QStringLiteral("gif"), KAVResource::BareName)
                                 .indexOf(name);
        if (position < 0)
            return QString();
        return QStringList{QStringLiteral("gif"), QString::number(position), f.at(2)}.join(dash);
    }
    case 4: {
        // The stored path keeps its escape; the file itself is looked up unescaped, so
        // that a path holding "-" is still found.
        const QString path = unescapePath(f.at(1));
        if (!QFileInfo(path).isFile())
            return QString();
        QImageReader reader(path);
        const QString type = reader.imageCount() > 1 ? QStringLiteral("gif") : QStringLiteral("picture");
        return QStringList{type, f.at(1), f.at(2)}.join(dash);
    }
    default:
        return QString();
    }
}

} // namespace

QString KAVParaTransform::transformBKPara(const KAVResource &resource, const QString &para, bool *lost)
{
    if (lost)
        *lost = false;
    if (para == none())
        return para;
    const QStringList fields = para.split(QLatin1Char('-'));
    bool ok = false;
    const int form = fields.at(0).toInt(&ok);
    QString text = para;
    if (fields.size() >= 3 && ok && form > 0) {
        text = convertNumbered(resource, form, fields);
        if (text.isEmpty()) {
            if (lost)
                *lost = true;
            return none();
        }
    } else if (text.startsWith(QLatin1Char('5'))) {
        text = QStringLiteral("bkclr") + text.mid(1);
    }
    const QString valid = resource.validatePara(text);
    // A text that names no picture ("0", "0-0", …) is no background, and nothing is lost.
    if (lost && valid != text && !fields.at(0).isEmpty() && fields.at(0) != QLatin1String("0"))
        *lost = true;
    return valid;
}

QString KAVParaTransform::transformLacePara(const KAVResource &resource, const QString &para, bool *lost)
{
    if (lost)
        *lost = false;
    QString text = para;
    if (text.startsWith(QLatin1Char('1')))
        text = QStringLiteral("lace-lace/") + text.mid(2);
    const QStringList fields = text.split(QLatin1Char('-'));
    // Any other first field is no border, whatever follows ("0-0-0-0" of a new program, or
    // the "0-<picture>-…" of a border switched off): kept as written.
    if (fields.at(0) != QLatin1String("lace"))
        return text;
    // A border names a built-in image the program has, or positions in the catalogue.
    QString result = none();
    if (fields.size() >= 2 && KAVResource::isBuiltInBorderName(fields.at(1))) {
        if (QFileInfo::exists(QStringLiteral(":/") + fields.at(1)))
            result = text;
    } else if (fields.size() >= 2 && KAVResource::isIndexList(fields.at(1))) {
        result = resource.validatePara(text);
    }
    if (lost && result != text)
        *lost = true;
    return result;
}
