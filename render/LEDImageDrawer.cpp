#include "render/LEDImageDrawer.h"

LEDImageDrawer::LEDImageDrawer(KAVScreen *screen, bool preview, QObject *parent)
    : QObject(parent), m_screen(screen), m_preview(preview)
{
}

QSize LEDImageDrawer::calculateLayout(KAVInfo *item, int width, int height, int laceHeight)
{
    Q_UNUSED(item)
    Q_UNUSED(laceHeight)
    // No layout engine yet: a clock-like item needs a small fixed area.
    const QSize natural(64, 16);
    m_content = (width <= 1 && height <= 1) ? natural : natural.boundedTo(QSize(width, height));
    return m_content;
}

bool LEDImageDrawer::drawPreview(const QString &id, QImage &out)
{
    Q_UNUSED(id)
    Q_UNUSED(out)
    return false;
}
