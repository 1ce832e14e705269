/*
 * Holds one program's play settings and owns up to eight areas in fixed slots, so an area's slot
 * number stays its index while others are added or deleted. The four settings travel as one text
 * joined by the shared field separator, written by paraString and read by setParaString. Areas
 * added through addRect or built by copyFrom belong to the program and are deleted by deleteRect,
 * clearRects or the destructor. contentText turns the area types into a one-line summary.
 */
#include "model/KAVProgram.h"

#include "model/KAVInfo.h"
#include "model/KAVRect.h"

KAVProgram::KAVProgram(QObject *parent) : QObject(parent)
{
    const QString h = KAVPublicTools::fieldSeparator();
    // Only three fields are given: playMode 0, play-mode parameter "60" and lace "0-0-0-0", so
    // bkPara keeps its default "0-0-0".
    setParaString(QStringLiteral("0") + h + QStringLiteral("60") + h + QStringLiteral("0-0-0-0"));
}

KAVProgram::~KAVProgram()
{
    clearRects();
}

int KAVProgram::rectCount() const
{
    int n = 0;
    for (const KAVRect *r : rects)
        n += r ? 1 : 0;
    return n;
}

int KAVProgram::firstSlot() const
{
    for (int i = 0; i < kMaxRects; ++i)
        if (rects[i])
            return i;
    return -1;
}

KAVRect *KAVProgram::firstRect() const
{
    const int slot = firstSlot();
    return slot < 0 ? nullptr : rects[slot];
}

int KAVProgram::addRect(KAVRect *rect)
{
    if (!rect)
        return -1;
    for (int i = 0; i < kMaxRects; ++i) {
        if (!rects[i]) {
            rects[i] = rect;
            // From here the program owns the area, and deleteRect, clearRects and the destructor
            // delete it.
            rect->setParent(this);
            return i;
        }
    }
    return -1;
}

void KAVProgram::deleteRect(int slot)
{
    // Out-of-range and empty slots are ignored, which lets clearRects call this for every slot.
    if (slot < 0 || slot >= kMaxRects || !rects[slot])
        return;
    delete rects[slot]; // its items go with it
    rects[slot] = nullptr;
}

void KAVProgram::clearRects()
{
    for (int i = 0; i < kMaxRects; ++i)
        deleteRect(i);
}

bool KAVProgram::hasDateRect() const
{
    // Type 3 is the type contentText labels rcDate.
    for (const KAVRect *r : rects)
        if (r && r->type() == 3)
            return true;
    return false;
}

QString KAVProgram::paraString() const
{
    const QString h = KAVPublicTools::fieldSeparator();
    return QString::number(playMode) + h + playModePara + h + lacePara + h + bkPara;
}

void KAVProgram::setParaString(const QString &text)
{
    // Texts of fewer than four fields keep the members whose fields are missing.
    const QStringList fields = text.split(KAVPublicTools::fieldSeparator());
    // A first field that is not a number gives play mode 0, and fields past the fourth are
    // ignored.
    if (fields.size() >= 1)
        playMode = fields.at(0).toInt();
    if (fields.size() >= 2)
        playModePara = fields.at(1);
    if (fields.size() >= 3)
        lacePara = fields.at(2);
    if (fields.size() >= 4)
        bkPara = fields.at(3);
}

void KAVProgram::copyFrom(const KAVProgram &other)
{
    if (&other == this)
        return; // copying onto itself would delete what it copies
    // Existing areas are deleted first; name and Selected are not copied.
    clearRects();
    playMode = other.playMode;
    playModePara = other.playModePara;
    lacePara = other.lacePara;
    bkPara = other.bkPara;
    LayoutIndex = other.LayoutIndex;
    for (int i = 0; i < kMaxRects; ++i) {
        if (!other.rects[i])
            continue;
        // Each copy goes into the same slot as its source, so slot numbers match between the two
        // programs.
        auto *r = new KAVRect(320, 32, this);
        r->copyFrom(*other.rects[i]);
        rects[i] = r;
    }
}

QString KAVProgram::contentText() const
{
    QString text;
    for (const KAVRect *r : rects) {
        if (!r)
            continue;
        switch (r->type()) {
        case 0: {
            text += tr("rcCaption") + QLatin1Char(':');
            if (!r->infos.isEmpty()) {
                QString first = r->infos.first()->content();
                // "\r\n" is replaced before the single characters, so a CR-LF line break becomes
                // one space, not two.
                first.replace(QLatin1String("\r\n"), QLatin1String(" "));
                first.replace(QLatin1Char('\n'), QLatin1Char(' '));
                first.replace(QLatin1Char('\r'), QLatin1Char(' '));
                text += first;
            }
            text += QLatin1Char(' ');
            break;
        }
        case 1: text += tr("rcImage") + QLatin1Char(' '); break;
        case 2: text += tr("rcDial") + QLatin1Char(' '); break;
        case 3: text += tr("rcDate") + QLatin1Char(' '); break;
        case 4: text += tr("rcVideo") + QLatin1Char(' '); break;
        case 5: text += tr("rcTimer") + QLatin1Char(' '); break;
        case 6: text += tr("rcRichText") + QLatin1Char(' '); break;
        case 7: text += tr("rcAnimation") + QLatin1Char(' '); break;
        case 8: text += tr("rcLunar") + QLatin1Char(' '); break;
        case 9: text += tr("rcSheet") + QLatin1Char(' '); break;
        case 11: {
            // A sensor area without infos gets the generic rcSensor label.
            const int kind = r->infos.isEmpty() ? -1 : r->infos.first()->sensorType();
            switch (kind) {
            case 0: text += tr("Thermo-hygrometer"); break;
            case 1: text += tr("Counter"); break;
            case 2: text += tr("Stopwatch"); break;
            case 3: text += QStringLiteral("Modbus"); break;
            case 4: text += tr("8in1"); break;
            case 5: text += tr("ModbusSlave"); break;
            default: text += tr("rcSensor"); break;
            }
            text += QLatin1Char(' ');
            break;
        }
        // Other types, 10 among them, add nothing to the summary.
        default:
            break;
        }
    }
    // A program with no labelled areas shows the caption prompt instead of an empty text.
    if (text.isEmpty())
        text = tr("rcCaption") + QLatin1Char(':') + tr("PleaseInputMsg");
    return text;
}
