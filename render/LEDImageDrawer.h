#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class KAVInfo;
class KAVScreen;

// Draws area contents and lays out the texts of clock-like items. Until the renderer is
// written, layouts answer a fixed natural size and nothing is drawn.
class LEDImageDrawer : public QObject
{
    Q_OBJECT
public:
    explicit LEDImageDrawer(KAVScreen *screen = nullptr, bool preview = false,
                            QObject *parent = nullptr);

    // The height of the screen being edited; layouts depend on it.
    int screenHeight = 0;

    // Lays out a dial, date, timer, lunar or sensor item for an area of w × h inside a
    // border of laceHeight and answers the size it needs (1 × 1 or 0 × 0: natural size).
    QSize calculateLayout(KAVInfo *item, int width, int height, int laceHeight);
    int contentWidth() const { return m_content.width(); }
    int contentHeight() const { return m_content.height(); }

    // Draws the item a preview id names into out. No screen resolves yet, so there is
    // never anything to draw: false, out untouched.
    bool drawPreview(const QString &id, QImage &out);

private:
    KAVScreen *m_screen;
    bool m_preview;
    QSize m_content;
};
