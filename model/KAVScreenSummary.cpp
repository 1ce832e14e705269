/*
 * Turns a controller's "|"-joined reply into a summary, refusing the whole reply when a field is
 * not an integer or a side or the rotation is out of range, and copies an accepted summary onto a
 * screen. shownSize gives the size the operator sees for either a screen or a summary.
 */
#include "model/KAVScreenSummary.h"

#include <QStringList>

#include "model/KAVScreen.h"

std::optional<KAVScreenSummary> KAVScreenSummary::parse(const QString &text)
{
    const QStringList f = text.split(QLatin1Char('|'));
    if (f.size() != kFieldCount)
        return std::nullopt;
    int n[kFieldCount] = {};
    for (int i = 0; i < kFieldCount; ++i) {
        // Field 5 is the colour order text, kept as it stands; its slot in n stays 0.
        if (i == 5)
            continue;
        bool ok = false;
        n[i] = f[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const auto inSize = [](int v) { return v > 0 && v <= kMaxSide; };
    // Only the sides and the rotation are range-checked; the other integers pass as parsed. A
    // width of 0 or 65536 refuses the reply.
    if (!inSize(n[3]) || !inSize(n[4]) || n[6] < 0 || n[6] > 3)
        return std::nullopt;
    KAVScreenSummary s;
    s.cardCode = n[0];
    s.scanNumber = n[1];
    s.workMode = n[2];
    s.width = n[3];
    s.height = n[4];
    s.colorOrder = f[5];
    s.rotation = n[6];
    s.settingLock = n[7];
    s.oe = n[8];
    s.dataPolarity = n[9];
    s.colorType = n[10];
    return s;
}

QSize KAVScreenSummary::shownSize(const KAVScreen *screen)
{
    QSize size(screen->width(), screen->height());
    // Odd rotation codes are quarter turns: a 128 x 64 screen at rotation 1 or 3 shows as 64 x
    // 128.
    if (screen->rotate() & 1)
        size.transpose();
    return size;
}

QSize KAVScreenSummary::shownSize() const
{
    return rotation & 1 ? QSize(height, width) : QSize(width, height);
}

void KAVScreenSummary::applyTo(KAVScreen *s) const
{
    s->setCardCode(cardCode);
    s->setScan(scanNumber, -1);
    s->setWorkMode(workMode);
    s->setWidth(width);
    s->setHeight(height);
    s->setColorOrder(colorOrder);
    s->setRotate(rotation);
    // Only the low four bits are kept: a reported 18 is stored as 2.
    s->setSettingLock(settingLock & 15);
    s->setOe(oe);
    s->setDataPolarity(dataPolarity);
}
