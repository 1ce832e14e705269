#include "model/KAVRect.h"

#include "model/KAVInfo.h"

KAVRect::KAVRect(int width, int height, QObject *parent)
    : QObject(parent), geometry(0, 0, width, height)
{
    const QString h = m_tools.separator();
    setParaString(QStringLiteral("0") + h + QStringLiteral("0,0,%1,%2").arg(width).arg(height) + h
                  + QStringLiteral("0-01001004.bmp-1-2") + h + QStringLiteral("0-0-0") + h
                  + QStringLiteral("0"));
}

KAVRect::~KAVRect()
{
    clearInfos();
}

void KAVRect::clearInfos()
{
    qDeleteAll(infos);
    infos.clear();
}

QString KAVRect::paraString() const
{
    const QString h = m_tools.separator();
    return QString::number(m_type) + h
           + QStringLiteral("%1,%2,%3,%4")
                 .arg(geometry.left())
                 .arg(geometry.top())
                 .arg(geometry.width())
                 .arg(geometry.height())
           + h + lacePara + h + bkPara + h + xczPara;
}

void KAVRect::setParaString(const QString &text)
{
    const QStringList fields = text.split(m_tools.separator());
    if (fields.size() < 4)
        return;
    m_type = fields.at(0).toInt();
    // A geometry of fewer than four numbers keeps the missing ones.
    const QStringList g = fields.at(1).split(QLatin1Char(','));
    if (g.size() >= 1)
        geometry.moveLeft(g.at(0).toInt());
    if (g.size() >= 2)
        geometry.moveTop(g.at(1).toInt());
    if (g.size() >= 3)
        geometry.setWidth(g.at(2).toInt());
    if (g.size() >= 4)
        geometry.setHeight(g.at(3).toInt());
    lacePara = fields.at(2);
    bkPara = fields.at(3);
    if (fields.size() == 5)
        xczPara = fields.at(4);
}

void KAVRect::copyFrom(const KAVRect &other)
{
    if (&other == this)
        return; // copying onto itself would delete what it copies
    clearInfos();
    lacePara = other.lacePara;
    bkPara = other.bkPara;
    xczPara = other.xczPara;
    minSize = other.minSize;
    m_type = other.m_type;
    geometry = other.geometry;
    for (const KAVInfo *item : other.infos) {
        auto *copy = new KAVInfo(item->type(), item->languageIndex(), this);
        copy->setParaString(item->paraString(false), false);
        infos.append(copy);
    }
}
