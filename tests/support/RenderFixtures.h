#pragma once

// Builders for render tests: a screen of a chosen size, colour type and grey level, its
// programs, areas and items of every type. Items use language index 12 so that their
// default font does not depend on the machine. Everything built hangs off the screen
// (programs, areas and items are parented), so deleting the screen frees it all.

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVScreen.h"
#include "model/KAVSettings.h"

namespace renderfixtures {

constexpr int kLanguage = 12;

// The card and scan catalogue screens read; one per process.
inline KAVSettings *settingsCatalogue()
{
    static KAVSettings *catalogue = new KAVSettings(QString());
    return catalogue;
}

// colourType: 0 single, 1 dual, 2 full colour; greyLevel 0..7.
inline KAVScreen *screen(int width, int height, int colourType = 2, int greyLevel = 7,
                         QObject *parent = nullptr)
{
    auto *s = new KAVScreen(settingsCatalogue(), 2, colourType == 2, -1, width, height, parent);
    QStringList para = s->paraString(false).split(QLatin1Char(','));
    if (para.size() > KAVScreen::IdxColorType) {
        para[KAVScreen::IdxColorType] = QString::number(colourType);
        para[KAVScreen::IdxGrayLevel] = QString::number(greyLevel);
        s->setParaString(para.join(QLatin1Char(',')));
    }
    return s;
}

inline KAVProgram *program(KAVScreen *s, const QString &background = QStringLiteral("0-0-0"),
                           const QString &lace = QStringLiteral("0-0-0"))
{
    auto *p = new KAVProgram(s);
    p->bkPara = background;
    p->lacePara = lace;
    s->programs.append(p);
    return p;
}

// An area of that type in the program's first free slot (not added when all are taken).
inline KAVRect *area(KAVProgram *p, int type, const QRect &geometry,
                     const QString &background = QStringLiteral("0-0-0"),
                     const QString &texture = QStringLiteral("0"),
                     const QString &lace = QStringLiteral("0-01001004.bmp-1-2"))
{
    auto *r = new KAVRect(geometry.width(), geometry.height(), p);
    r->setType(type);
    r->geometry = geometry;
    r->bkPara = background;
    r->xczPara = texture;
    r->lacePara = lace;
    p->addRect(r);
    return r;
}

// An item of that type with its default fields, then the given fields replaced (by field
// index, through the item's own text form so that it repairs them as a document would).
inline KAVInfo *item(int type, const QMap<int, QString> &fields = {})
{
    auto *i = new KAVInfo(type, kLanguage);
    if (!fields.isEmpty()) {
        QStringList f = i->fields();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            while (f.size() <= it.key())
                f << QString();
            f[it.key()] = it.value();
        }
        i->setParaString(f.join(QStringLiteral("-K)H(V-")));
    }
    return i;
}

// Appends the item to the area (which then owns it) and returns it.
inline KAVInfo *add(KAVRect *r, KAVInfo *i)
{
    i->setParent(r);
    r->infos.append(i);
    return i;
}

// Items of each type with some content of their own (a video item needs a file: give
// its content with item()).
inline KAVInfo *caption(const QString &text, const QString &colour = QStringLiteral("#ff0000"),
                        int fontSize = 12)
{
    KAVInfo *i = item(KAVInfo::Caption);
    i->setContent(text);
    i->setColor(colour);
    i->setFontSize(fontSize);
    return i;
}

inline KAVInfo *picture(const QString &reference = QStringLiteral("gif-0-0"))
{
    KAVInfo *i = item(KAVInfo::Picture);
    i->setContent(reference);
    return i;
}

// Every area type a screen can hold, video included.
inline const QList<int> &allTypes()
{
    static const QList<int> types{KAVInfo::Caption, KAVInfo::Picture, KAVInfo::Dial,
                                  KAVInfo::Date,    KAVInfo::Video,   KAVInfo::Timer,
                                  KAVInfo::RichText, KAVInfo::Animation, KAVInfo::Lunar,
                                  KAVInfo::Sheet,   KAVInfo::Sensor};
    return types;
}

// A screen with one program holding one area of that type with one default item.
inline KAVScreen *screenWithItem(int type, const QSize &screenSize, const QRect &areaRect,
                                 int colourType = 2, int greyLevel = 7)
{
    KAVScreen *s = screen(screenSize.width(), screenSize.height(), colourType, greyLevel);
    KAVRect *r = area(program(s), type, areaRect);
    add(r, item(type));
    return s;
}

} // namespace renderfixtures
