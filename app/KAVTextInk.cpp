#include "app/KAVTextInk.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QQmlEngine>
#include <QRawFont>
#include <QTextLayout>

KAVTextInk::KAVTextInk(QObject *parent) : QObject(parent) {}

void KAVTextInk::registerQmlType()
{
    qmlRegisterSingletonType<KAVTextInk>("tool.kav.textink", 1, 0, "TextInk",
                                         [](QQmlEngine *, QJSEngine *) -> QObject * { return new KAVTextInk; });
}

namespace {
// Latin, Greek and Cyrillic letters with digits, signs and spaces: a label in these sits on
// its baseline with only descenders below it
bool casedAlphabetOnly(const QString &text)
{
    for (const QChar c : text) {
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            break;
        default:
            return false;
        }
    }
    return true;
}
} // namespace

bool KAVTextInk::casedAlphabet(const QString &text) const
{
    return casedAlphabetOnly(text);
}

qreal KAVTextInk::centreShift(const QString &text, const QFont &font, qreal pixelSize) const
{
    return measure(text, font, pixelSize).shift;
}

qreal KAVTextInk::inkHeight(const QString &text, const QFont &font, qreal pixelSize) const
{
    return measure(text, font, pixelSize).height;
}

KAVTextInk::Ink KAVTextInk::measure(const QString &text, const QFont &font, qreal pixelSize) const
{
    if (text.trimmed().isEmpty())
        return Ink();
    QFont f(font);
    if (pixelSize > 0)
        f.setPixelSize(qMax(1, qRound(pixelSize)));
    const QString key = f.key() + QLatin1Char('\n') + text;
    const auto cached = m_cache.constFind(key);
    if (cached != m_cache.constEnd())
        return cached.value();

    // laid out as a Text item lays out one line
    QTextLayout layout(text, f);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6);
    layout.endLayout();

    Ink result;
    if (line.isValid()) {
        // a cased-alphabet label is centred on its capitals alone: its outlines are not needed
        const bool cased = casedAlphabetOnly(text);
        QRectF ink;
        const auto runs = cased ? QList<QGlyphRun>() : layout.glyphRuns();
        for (const QGlyphRun &run : runs) {
            const QRawFont raw = run.rawFont();
            const QVector<quint32> glyphs = run.glyphIndexes();
            const QVector<QPointF> positions = run.positions();
            for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                // the outline's bounds: the glyph's metrics box can reach past its ink
                const QRectF box = raw.pathForGlyph(glyphs.at(i)).boundingRect();
                if (!box.isEmpty())
                    ink |= box.translated(positions.at(i));
            }
        }
        // never less than the font's capitals: labels of one script keep one baseline. In the
        // cased alphabets a label is centred on its capitals and descenders hang out as usual;
        // other scripts are centred on what they draw, below the baseline too (Uyghur, Tibetan).
        const QFontMetricsF own(f);
        const qreal baseline = line.y() + line.ascent();
        const QRectF capitals(ink.isNull() ? 0 : ink.left(), baseline - own.capHeight(), 1, own.capHeight());
        if (cased || ink.isNull())
            ink = capitals;
        else
            ink = ink.united(capitals);
        result.shift = ink.center().y() - (line.y() + line.height() / 2);
        result.height = ink.height();
    }
    if (m_cache.size() > 2000)
        m_cache.clear();
    m_cache.insert(key, result);
    return result;
}
