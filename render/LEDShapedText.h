#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPainter;
class QTextLayout;

// One line of text cut into the slots that a caption draws one at a time: in a colour of its
// own, turned, or in a window of a strip. Text that needs no shaping keeps one slot per
// character, each as wide as its own advance, side by side, as the LED has always drawn it.
// Text that does (joining and right-to-left scripts, marks, clusters of several characters)
// is laid out whole by the text layout in its paragraph's direction; its slots are its
// grapheme clusters (joined where they share a glyph) with the glyphs the layout gave them,
// so that all slots drawn in place are the whole line exactly.
class LEDShapedText
{
public:
    // direction: the paragraph's (LeftToRight, RightToLeft, or Auto from the text itself).
    // advances: single-character advances kept between lines of one font (may be null).
    LEDShapedText(const QFont &font, const QString &text,
                  Qt::LayoutDirection direction = Qt::LayoutDirectionAuto,
                  QHash<QString, int> *advances = nullptr);
    ~LEDShapedText();
    LEDShapedText(const LEDShapedText &) = delete;
    LEDShapedText &operator=(const LEDShapedText &) = delete;

    // Whether a text has to be laid out whole to be drawn right.
    static bool needsShaping(const QString &text);
    // Whether a text has letters with marks (accents, vowel signs, stacks) or needs shaping:
    // such text may set ink outside the font's box.
    static bool hasMarks(const QString &text);
    // The grapheme clusters of a text: a character stays with its marks.
    static QStringList clusters(const QString &text);
    // A text cut where a line may break (after spaces, after a Tibetan tsheg, between
    // ideographs, ...): each piece keeps the spaces that follow it.
    static QStringList lineBreakPieces(const QString &text);
    // The direction a paragraph reads in: that of its first strong character.
    static Qt::LayoutDirection direction(const QString &text);

    bool shaped() const { return m_shaped; }
    const QString &text() const { return m_text; }
    int count() const { return int(m_slots.size()); }
    // A slot's characters, in the text's order.
    QString text(int slot) const;
    // Where a slot stands along the line, from the line's left end, and its width.
    int left(int slot) const { return m_slots.at(slot).left; }
    int width(int slot) const { return m_slots.at(slot).width; }
    // The advance of the whole line.
    int length() const { return m_length; }
    // The slots from left to right.
    QVector<int> visualOrder() const;

    // Draws one slot in the painter's pen with the line's left end at x and its baseline at y.
    void draw(QPainter *painter, int slot, int x, int y) const;
    // Draws one slot with its own left edge at x.
    void drawAlone(QPainter *painter, int slot, int x, int y) const
    {
        draw(painter, slot, x - left(slot), y);
    }

    // The rows that hold ink, from the baseline (negative above it), over every slot:
    // [*top, *bottom). Both 0 for a line without ink.
    void inkRows(int *top, int *bottom) const;
    // The same for one slot.
    void inkRows(int slot, int *top, int *bottom) const;

private:
    struct Slot
    {
        int from = 0;
        int size = 0;
        int left = 0;
        int width = 0;
        QList<QGlyphRun> runs;
    };
    QString signature(int slot) const;
    // The inked rows of what the font has drawn, shared by every text of the font.
    struct Ink;
    Ink &ink() const;

    QFont m_font;
    QString m_fontKey;
    QString m_text;
    bool m_shaped = false;
    int m_length = 0;
    qreal m_layoutAscent = 0;
    int m_tall = 1;
    QVector<Slot> m_slots;
    std::unique_ptr<QTextLayout> m_layout;
    mutable std::shared_ptr<Ink> m_ink;
};
