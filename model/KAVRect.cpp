#include "model/KAVRect.h"

#include "model/KAVInfo.h"

#include <atomic>

namespace {

// Far beyond any screen (two bytes of width), yet far from where QRect's edge arithmetic
// overflows: numbers past it are clamped, so that the readers' repair rules still see a
// position or size that is too large as too large.
constexpr qint64 kGeometryLimit = 1 << 24;

int geometryNumber(const QString &text)
{
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (ok)
        return int(qBound(-kGeometryLimit, qint64(n), kGeometryLimit));
    // Digits too many for 64 bits still say which way they lie; other text reads as 0.
    const QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    const QString digits = negative || t.startsWith(QLatin1Char('+')) ? t.mid(1) : t;
    if (digits.isEmpty())
        return 0;
    for (const QChar c : digits) {
        if (!c.isDigit())
            return 0;
    }
    return int(negative ? -kGeometryLimit : kGeometryLimit);
}

quint64 nextSerial()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

KAVRect::KAVRect(int width, int height, QObject *parent)
    : QObject(parent), geometry(0, 0, width, height), m_serial(nextSerial())
{
    const QString h = KAVPublicTools::fieldSeparator();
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
    const QString h = KAVPublicTools::fieldSeparator();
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
    const QStringList fields = text.split(KAVPublicTools::fieldSeparator());
    if (fields.size() < 4)
        return;
    m_type = fields.at(0).toInt();
    // A geometry of fewer than four numbers keeps the missing ones.
    const QStringList g = fields.at(1).split(QLatin1Char(','));
    // Set as a whole from bounded numbers: moving or resizing the old rectangle edge by
    // edge could overflow on the way.
    int left = geometry.left(), top = geometry.top();
    int width = geometry.width(), height = geometry.height();
    if (g.size() >= 1)
        left = geometryNumber(g.at(0));
    if (g.size() >= 2)
        top = geometryNumber(g.at(1));
    if (g.size() >= 3)
        width = geometryNumber(g.at(2));
    if (g.size() >= 4)
        height = geometryNumber(g.at(3));
    geometry = QRect(left, top, width, height);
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
    for (const KAVInfo *item : other.infos)
        infos.append(item->clone(this, false));
}
