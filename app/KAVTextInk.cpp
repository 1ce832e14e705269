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

qreal KAVTextInk::centreShift(const QString &text, const QFont &font, qreal pixelSize) const
{
    if (text.trimmed().isEmpty())
        return 0;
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

    qreal shift = 0;
    if (line.isValid()) {
        QRectF ink;
        const auto runs = layout.glyphRuns();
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
        // never less than the font's own capital-to-descender band, so that labels in one
        // script share a baseline whether or not their letters reach below it
        const QFontMetricsF own(f);
        const qreal baseline = line.y() + line.ascent();
        const QRectF band(ink.isNull() ? 0 : ink.left(), baseline - own.capHeight(), 1, own.capHeight() + own.descent());
        ink = ink.isNull() ? band : ink.united(band);
        shift = ink.center().y() - (line.y() + line.height() / 2);
    }
    if (m_cache.size() > 2000)
        m_cache.clear();
    m_cache.insert(key, shift);
    return shift;
}
