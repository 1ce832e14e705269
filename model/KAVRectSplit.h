#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <array>

// Divides the inside of a screen among the areas of one program for the split window:
// how many ways a description offers, and the rectangles of one chosen way, filed by
// area type.
//
// Description: "width-height-lace-items", items being the area types in slot order
// joined by ","; a clock-like area (2, 3, 5, 8, 11) is written "type.width.height" with
// the size its content needs, and keeps that width as a full-height strip at the left
// or right edge.
class KAVRectSplit : public QObject
{
    Q_OBJECT
public:
    enum { TypeCount = 12 };

    explicit KAVRectSplit(QObject *parent = nullptr);

    // Number of variants of a "width-height-lace-items" description; 0 when it has no
    // areas, more than four, or is not such a description.
    static int cellCount(const QString &description);

    // "split-" + description + "-" + variant + "-" + anything. On true the lists hold the
    // rectangles of the areas of each type in the order those areas are listed. A text
    // without exactly seven fields leaves the lists as they were; any other refusal
    // leaves them empty.
    bool parse(const QString &description);

    // The rectangles of area type 0..11 (empty for any other type).
    QList<QRect> rects(int type) const;
    // Moves the first remaining rectangle of a type into rect; false when none is left.
    bool takeRect(int type, QRect *rect);

private:
    std::array<QList<QRect>, TypeCount> m_rects;
};
