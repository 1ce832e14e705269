#pragma once

// Screens for the screen-document, project and benchmark programs. Items use language
// index 12 so that their default font ("tlei") does not depend on the machine.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"

namespace fixtures {

constexpr int kLanguage = 12;

inline QString sep() { return QStringLiteral("-K)H(V-"); }

// A table document of `rows` rows (2 to 7), written by tests/peers/tabledoc.py.
inline QString sheetJson(int rows)
{
#ifdef SORVANE_TEST_DATA_DIR
    const QString folder = QStringLiteral(SORVANE_TEST_DATA_DIR);
#else // the seed maker of the fuzz build, beside tests/support
    const QString folder = QString::fromUtf8(__FILE__).section(QLatin1Char('/'), 0, -3) + QStringLiteral("/data");
#endif
    QFile f(folder + QStringLiteral("/info/sheet%1.json").arg(rows));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Turns area into a picture area whose one picture (png, written here) repeats more often
// than an area can count: the play data of it has to be cut.
inline void pictureRepeatedTooOften(KAVRect *area, const QString &png)
{
    QImage image(12, 10, QImage::Format_ARGB32);
    image.fill(QColor(200, 100, 50));
    image.save(png);
    area->setType(KAVInfo::Picture);
    area->clearInfos();
    auto *item = new KAVInfo(KAVInfo::Picture, kLanguage, area);
    item->setContent(png);
    item->setRepeatCount(300);
    area->infos << item;
}

// An item of the given type with some content of its own.
inline KAVInfo *makeItem(int type, int variant)
{
    auto *item = new KAVInfo(type, kLanguage);
    switch (type) {
    case KAVInfo::Caption:
    case KAVInfo::Animation:
        item->setContent(QStringLiteral("欢迎光临 Welcome %1\n第二行 \"quoted\" \\ tab\t").arg(variant));
        item->setFontSize(12 + variant % 20);
        break;
    case KAVInfo::Picture:
        item->setContent(QStringLiteral("gif-%1-0").arg(variant % 40));
        break;
    case KAVInfo::RichText: {
        QStringList f = item->fields();
        const QString html = QStringLiteral("<p>富文本 <b>bold %1</b> &amp; more</p>").arg(variant);
        f[1] = QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
        item->setParaString(f.join(sep()));
        break;
    }
    case KAVInfo::Sheet: {
        QStringList f = item->fields();
        f[6] = sheetJson(2 + variant % 6);
        item->setParaString(f.join(sep()));
        break;
    }
    case KAVInfo::Sensor:
        item->setSensorType(variant % 6);
        break;
    default:
        break;
    }
    return item;
}

// An area of the given type at slot position, with count items.
inline KAVRect *makeRect(int type, int slot, int count, int variant)
{
    auto *rect = new KAVRect(64, 32);
    rect->setType(type);
    rect->geometry = QRect(slot * 8, slot % 2 * 16, 64 + variant % 32, 16 + variant % 16);
    rect->lacePara = variant % 3 == 0 ? QStringLiteral("lace-lace/02002001.bmp-1-2")
                                      : QStringLiteral("0-01001004.bmp-1-2");
    rect->bkPara = variant % 4 == 0 ? QStringLiteral("gif-%1-0").arg(variant % 50)
                                    : QStringLiteral("0-0-0");
    rect->xczPara = variant % 5 == 0 ? QString::number(1 + variant % 22) : QStringLiteral("0");
    for (int i = 0; i < count; ++i) {
        KAVInfo *item = makeItem(type, variant + i);
        item->setParent(rect);
        rect->infos.append(item);
    }
    return rect;
}

// Area types a screen can hold (video needs a file, so it is left out).
inline const QList<int> &areaTypes()
{
    static const QList<int> types{0, 1, 2, 3, 5, 6, 7, 8, 9, 11};
    return types;
}

// programs x areas, area types cycling through every kind; seed varies the details.
inline KAVScreen *makeScreen(KAVSettings *settings, int edition, bool fullColor, int programs,
                             int areas, quint32 seed)
{
    QRandomGenerator random(seed);
    auto *screen = new KAVScreen(settings, edition, fullColor, -1, 128 + 32 * (seed % 4), 64);
    screen->showSystemFonts = seed % 2;
    screen->ScanType = seed % 3 ? QStringLiteral("all") : QStringLiteral("normal");
    screen->modbusSlaveAddress = 1 + seed % 7;
    for (int p = 0; p < programs; ++p) {
        auto *program = new KAVProgram(screen);
        program->playMode = random.bounded(2);
        program->playModePara = QString::number(10 + random.bounded(100));
        program->lacePara = p % 2 ? QStringLiteral("0-0-0") : QStringLiteral("lace-lace/03003002.bmp-0-4");
        program->bkPara = p % 3 ? QStringLiteral("0-0-0") : QStringLiteral("simple-2-lime,cyan-4-2");
        program->LayoutIndex = p % 15 - 1;
        program->Selected = p % 4 != 3;
        for (int a = 0; a < areas; ++a) {
            const int type = areaTypes().at((p * areas + a + int(seed)) % areaTypes().size());
            const int count = type == KAVInfo::Sensor || type == KAVInfo::Sheet ? 1 : 1 + random.bounded(3);
            program->addRect(makeRect(type, a, count, int(random.bounded(1000))));
        }
        screen->programs.append(program);
    }
    return screen;
}

} // namespace fixtures
