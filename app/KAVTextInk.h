#pragma once

#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>

// Where a one-line label's glyphs are drawn, for centring it in its box. Qt centres a line by
// the line box its fonts give; a fallback font whose line box is far taller than its glyphs
// (Tibetan) then leaves the text high, and scripts that hang below the line (Uyghur) sit low.
// QML reads this as the singleton TextInk (import tool.kav.textink 1.0).
class KAVTextInk : public QObject
{
    Q_OBJECT
public:
    explicit KAVTextInk(QObject *parent = nullptr);
    static void registerQmlType();

    // How far (pixels, downwards) the drawn glyphs' vertical centre lies from the centre of
    // the line box, for `text` in `font` (at `pixelSize` where that is above 0), with the
    // fallback fonts the text really uses. A label in Latin, Greek or Cyrillic letters is
    // centred on the font's capitals (one baseline for all such labels).
    Q_INVOKABLE qreal centreShift(const QString &text, const QFont &font, qreal pixelSize = 0) const;

    // How tall (pixels) the glyphs of `text` are drawn, at least the font's capitals, with
    // the fallback fonts the text really uses: what a label set smaller to fit its height
    // must fit, where its line box (far taller in Tibetan) would make it tiny.
    Q_INVOKABLE qreal inkHeight(const QString &text, const QFont &font, qreal pixelSize = 0) const;
    // Whether the text is written in Latin, Greek or Cyrillic letters (with digits and signs).
    Q_INVOKABLE bool casedAlphabet(const QString &text) const;

private:
    struct Ink
    {
        qreal shift = 0;  // centreShift
        qreal height = 0; // inkHeight
    };
    Ink measure(const QString &text, const QFont &font, qreal pixelSize) const;
    mutable QHash<QString, Ink> m_cache;
};
