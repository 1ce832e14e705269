// LEDManager: the print preview of the current sheet area.
#include "app/LEDManager.h"

#include <QImage>

#include "editors/KAVTableModel.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVRandom.h"
#include "model/KAVRect.h"

// The table is drawn inside the area's border but cut to the area's full width; the
// preview files form a pool of 34 names that are overwritten in turn.
QString LEDManager::printSheet(QString)
{
    if (!m_curRect || !m_curInfo || m_curInfo->type() != KAVInfo::Sheet || !KAVTableModel::of(m_curInfo))
        return QString();
    const int border = laceHeight(m_curRect->lacePara);
    const QRect area = m_curRect->geometry;
    QImage image;
    int height = area.height() - 2 * border;
    KAVTableModel::of(m_curInfo)->drawTable(image, area.width() - 2 * border, height, m_curInfo->showStyle(),
                                       m_curInfo->currentPage());
    image = image.copy(0, 0, area.width(), image.height());
    const QString path = KAVPaths::applicationFolder() + QStringLiteral("stPreview") +
                         QString::number(KAVRandom::next() % 34) + QStringLiteral(".png");
    image.save(path, "PNG");
    return path;
}
