#pragma once

#include <QSize>
#include <QString>

#include <optional>

class KAVScreen;

// The screen summary a controller reports back: 11 fields joined by "|" (card code,
// scan number, work mode, width, height, colour order "a,b,c", rotation, setting lock,
// OE, data polarity, colour type). It comes from outside: a summary with a size or
// rotation the screen cannot take is refused as a whole, so that a bad reply cannot
// squeeze the operator's areas away.
class KAVScreenSummary
{
public:
    static constexpr int kFieldCount = 11;
    static constexpr int kMaxSide = 0xFFFF; // the parameter holds 16 bits

    // Empty unless there are 11 fields, every field but the colour order is a decimal
    // integer, both sides are 1..65535 and the rotation 0..3.
    static std::optional<KAVScreenSummary> parse(const QString &text);

    // The size the operator sees: width by height, swapped for an odd rotation.
    static QSize shownSize(const KAVScreen *screen);
    QSize shownSize() const;
    bool fullColor() const { return colorType == 2; }

    // Card, scan, work mode, size, colour order, rotation code, setting lock (its low
    // four bits), OE and data polarity, in that order. The areas are not turned here.
    void applyTo(KAVScreen *screen) const;

    int cardCode = 0;
    int scanNumber = 0;
    int workMode = 0;
    int width = 0;
    int height = 0;
    QString colorOrder;
    int rotation = 0;
    int settingLock = 0;
    int oe = 0;
    int dataPolarity = 0;
    int colorType = 0;
};
