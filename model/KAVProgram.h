#pragma once

#include <QObject>
#include <QString>

#include <array>

#include "model/KAVPublicTools.h"

class KAVRect;

// One program of a screen: how it is played, its border and background, and up to eight
// areas in fixed slots (the slot number is the area's index everywhere).
class KAVProgram : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxRects = 8;

    explicit KAVProgram(QObject *parent = nullptr);
    ~KAVProgram() override;

    int playMode = 0;
    QString playModePara;
    QString lacePara;
    QString bkPara = QStringLiteral("0-0-0");
    std::array<KAVRect *, kMaxRects> rects{};
    int LayoutIndex = 0;
    bool Selected = true;
    QString name;

    int maxRectCount() const { return kMaxRects; }
    int rectCount() const;
    KAVRect *firstRect() const;
    // Slot of the first area; -1 without areas.
    int firstSlot() const;
    KAVRect *rect(int slot) const { return slot >= 0 && slot < kMaxRects ? rects[slot] : nullptr; }
    // Puts the area into the lowest empty slot and takes it over; −1 (the area stays
    // with the caller) when all slots are taken.
    int addRect(KAVRect *rect);
    void deleteRect(int slot);
    void clearRects();
    bool hasDateRect() const;

    // play mode H play-mode parameter H lace H background
    QString paraString() const;
    void setParaString(const QString &text);
    void copyFrom(const KAVProgram &other);
    QString contentText() const;
};
