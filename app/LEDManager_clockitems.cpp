// LEDManager: the fields of dial clocks, dates and timers. Most of them change the room
// the item needs, so they are stored fit-guarded; a timer's target is also checked
// against the present moment, which comes from the program's clock.
#include "app/LEDManager.h"

#include "app/KAVFontList.h"
#include "model/KAVClock.h"
#include "model/KAVInfo.h"

using Form = KAVItemSetter::Form;
using Reannounce = KAVItemSetter::Reannounce;
using GuardWhen = KAVItemSetter::GuardWhen;

namespace {
// These two formats are shared by targetOf, the realness checks and setTimerType, so a target is
// stored and read in exactly one form.
const QString kTargetDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTargetTimeFormat = QStringLiteral("hh:mm:ss");

// The target moment of a timer; invalid when either part is not a real date or time.
QDateTime targetOf(const QString &date, const QString &time)
{
    // The result is invalid when either part fails its format. setTimerTarget and setTimerType
    // treat such a target as one that cannot contradict the timer type, or as past.
    return QDateTime::fromString(date + QLatin1Char(' ') + time,
                                 kTargetDateFormat + QLatin1Char(' ') + kTargetTimeFormat);
}

// A date or time that exists, written exactly in its stored form.
bool isRealDate(const QString &text)
{
    const QDate d = QDate::fromString(text, kTargetDateFormat);
    // The text must parse and also read back identically. A day that does not exist in its month
    // fails isValid, and any text that does not match the stored form exactly is refused.
    return d.isValid() && d.toString(kTargetDateFormat) == text;
}

bool isRealTime(const QString &text)
{
    // The time check has the same rule: "25:00:00" is invalid, and only text that round-trips
    // through hh:mm:ss passes.
    const QTime t = QTime::fromString(text, kTargetTimeFormat);
    return t.isValid() && t.toString(kTargetTimeFormat) == text;
}

// A format field holds a text of the format list; the list position is what the panel
// shows, the previous text is what an undone change puts back.
KAVItemSetter::Accessor formatIndex(const QStringList &list, QString (KAVInfo::*get)() const,
                                    void (KAVInfo::*set)(const QString &))
{
    // Four things are built here. get shows the list position of the stored text, or -1 when the
    // text is not in the list. set stores the text at an index. keep and putBack work on the text
    // itself. For example, with list [A, B] and stored B, get gives 1, setting 0 stores A, and
    // undo puts B back even if B has left the list since.
    KAVItemSetter::Accessor a;
    a.get = [list, get](const KAVInfo *i) { return QVariant(int(list.indexOf((i->*get)()))); };
    a.set = [list, set](KAVInfo *i, const QVariant &v) {
        (i->*set)(list.value(v.toInt()));
        return true;
    };
    a.keep = [get](const KAVInfo *i) { return QVariant((i->*get)()); };
    a.putBack = [set](KAVInfo *i, const QVariant &v) { (i->*set)(v.toString()); };
    const int size = list.size();
    // accepts limits indexes to 0..size-1, so set never stores the empty text that list.value
    // gives out of range.
    a.accepts = [size](const QVariant &v) { return v.toInt() >= 0 && v.toInt() < size; };
    return a;
}
} // namespace

// Each row names a property, the value shown when no item is selected, an accessor and a form.
// itemValue and setItemValue look rows up by that name.
QVector<KAVItemSetter::Row> LEDManager::clockItemRows() const
{
    using I = KAVInfo;
    auto f = [](auto g, auto s) { return KAVItemSetter::field(g, s); };
    // The date text of a dial keeps its own font; its index follows the font index rule.
    KAVItemSetter::Accessor dateFont;
    // The panel works in font indexes while the item stores family names. keep and putBack use the
    // family name, so an undo restores the exact family even if the font list moved.
    dateFont.get = [this](const I *i) { return QVariant(m_fonts->fontIndex(i->dialDateFontFamily())); };
    dateFont.set = [this](I *i, const QVariant &v) {
        i->setDialDateFontFamily(m_fonts->fontName(v.toInt()));
        return true;
    };
    dateFont.keep = [](const I *i) { return QVariant(i->dialDateFontFamily()); };
    dateFont.putBack = [](I *i, const QVariant &v) { i->setDialDateFontFamily(v.toString()); };
    KAVItemSetter::Accessor weekFont;
    // The week font maps between index and family the same way as the date font's get and set.
    weekFont.get = [this](const I *i) { return QVariant(m_fonts->fontIndex(i->dialWeekFontFamily())); };
    weekFont.set = [this](I *i, const QVariant &v) {
        i->setDialWeekFontFamily(m_fonts->fontName(v.toInt()));
        return true;
    };
    // Unticking every unit would show nothing: the day stays.
    KAVItemSetter::Accessor units = f(&I::timerShowUnit, &I::setTimerShowUnit);
    units.set = [](I *i, const QVariant &v) {
        const QString u = v.toString();
        i->setTimerShowUnit(u == QLatin1String("0000") ? QStringLiteral("1000") : u);
        return true;
    };
    // putBack writes the kept text raw, bypassing the "0000" rule, so an undo restores exactly
    // what was there.
    units.putBack = [](I *i, const QVariant &v) { i->setTimerShowUnit(v.toString()); };
    KAVItemSetter::Accessor timerKind = f(&I::timerType, &I::setTimerType);
    // Only 0 and 1 are accepted as timer types. setTimerType applies the same limit.
    timerKind.accepts = [](const QVariant &v) { return v.toInt() == 0 || v.toInt() == 1; };

    // Without an item these setters do nothing at all. Everything that changes how large a
    // dial's face must be (its lines, their fonts, its marks) refits the area.
    const Form plain = Form::plain().item();
    // The guarded forms differ in what is announced again after the fit: the item or the whole
    // area. The date forms apply the guard only for date items and send no signal. The timer form
    // guards the area and is marked as a timer change.
    const Form fitItem = Form::guarded(Reannounce::Item).item();
    const Form fitArea = Form::guarded(Reannounce::Area).item();
    const Form dateFitItem = fitItem.onlyIn(GuardWhen::DateItems).noSignal();
    const Form dateFitArea = fitArea.onlyIn(GuardWhen::DateItems).noSignal();
    const Form timerFit = fitArea.timer().changed();
    // The dial date and week font rows restrict their guard to clock areas; the other dial rows
    // use fitItem unrestricted.
    return {
        // property, No item, accessor, form
        {"infoDialColor", QString(), f(&I::dialColor, &I::setDialColor), plain},
        {"infoHourColor", QString(), f(&I::hourColor, &I::setHourColor), plain},
        {"infoMinuteColor", QString(), f(&I::minuteColor, &I::setMinuteColor), plain},
        {"infoSecondColor", QString(), f(&I::secondColor, &I::setSecondColor), plain},
        {"infoTimeDifference", 0, f(&I::timeDifference, &I::setTimeDifference), plain.changed()},
        {"infoDialDateStyle", 0, f(&I::dialDateStyle, &I::setDialDateStyle),
         fitItem.changed().noSignal()},
        {"infoDialDateFontIndex", 0, dateFont,
         fitItem.onlyIn(GuardWhen::ClockAreas).changed().noSignal()},
        {"infoDialDateFontSize", 0, f(&I::dialDateFontSize, &I::setDialDateFontSize),
         fitItem.changed().noSignal()},
        {"infoDialDateColor", QString(), f(&I::dialDateColor, &I::setDialDateColor), plain.changed()},
        {"infoDialDateAddY", 0, f(&I::dialDateAddY, &I::setDialDateAddY), plain.changed()},
        {"infoDial369Style", 0, f(&I::dial369Style, &I::setDial369Style), fitItem.changed().noSignal()},
        {"infoDial369Color", QString(), f(&I::dial369Color, &I::setDial369Color),
         plain.changed().thenSignal()},
        {"infoDial369Size", 0, f(&I::dial369Size, &I::setDial369Size), fitItem.changed().noSignal()},
        {"infoDialOtherStyle", 0, f(&I::dialOtherStyle, &I::setDialOtherStyle), fitItem.changed().noSignal()},
        {"infoDialOtherColor", QString(), f(&I::dialOtherColor, &I::setDialOtherColor), plain.changed()},
        {"infoDialOtherSize", 0, f(&I::dialOtherSize, &I::setDialOtherSize), fitItem.changed().noSignal()},
        {"infoDialWeekStyle", 0, f(&I::dialWeekStyle, &I::setDialWeekStyle), fitItem.changed().noSignal()},
        {"infoDialWeekFontIndex", 0, weekFont, fitItem.onlyIn(GuardWhen::ClockAreas).changed().noSignal()},
        {"infoDialWeekFontSize", 0, f(&I::dialWeekFontSize, &I::setDialWeekFontSize),
         fitItem.changed().noSignal()},
        {"infoDialWeekColor", QString(), f(&I::dialWeekColor, &I::setDialWeekColor), plain.changed()},
        {"infoDialWeekAddY", 0, f(&I::dialWeekAddY, &I::setDialWeekAddY), plain.changed()},

        {"infoShowDate", false, f(&I::showDate, &I::setShowDate), dateFitItem.whole()},
        {"infoShowWeek", false, f(&I::showWeek, &I::setShowWeek), dateFitItem},
        {"infoShowTime", false, f(&I::showTime, &I::setShowTime), dateFitItem},
        {"infoFormatDate", 0, formatIndex(m_dateFormats, &I::formatDate, &I::setFormatDate), dateFitItem},
        {"infoFormatTime", 0, formatIndex(m_timeFormats, &I::formatTime, &I::setFormatTime), dateFitArea},
        {"infoFormatWeek", 0, f(&I::formatWeek, &I::setFormatWeek), dateFitArea},
        {"infoDateColor", QString(), f(&I::dateColor, &I::setDateColor), plain},
        {"infoWeekColor", QString(), f(&I::weekColor, &I::setWeekColor), plain},
        {"infoTimeColor", QString(), f(&I::timeColor, &I::setTimeColor), plain},
        {"infoDateMultiLine", false, f(&I::dateMultiLine, &I::setDateMultiLine), dateFitArea},
        {"infoDateShowHeight", 0, f(&I::dateShowHeight, &I::setDateShowHeight),
         plain.noSignal().noRefresh()},
        {"infoDateIsMoveLeft", false, f(&I::dateIsMoveLeft, &I::setDateIsMoveLeft),
         plain.changed().noRefresh()},
        {"infoDateMoveLeftSpeed", 0, f(&I::dateMoveLeftSpeed, &I::setDateMoveLeftSpeed),
         plain.changed().noRefresh()},
        {"infoDateStaticText", QString(), f(&I::content, &I::setContent),
         fitItem.whole().changed().noSignal()},
        {"infoDateStaticTextColor", QString(), f(&I::color, &I::setColor), plain.changed()},

        {"timerTargetDate", QString(), f(&I::timerTargetDate, &I::setTimerTargetDate), timerFit}, // checked first
        {"timerTargetTime", QString(), f(&I::timerTargetTime, &I::setTimerTargetTime), timerFit}, // checked first
        {"timerMultiLine", false, f(&I::timerMultiLine, &I::setTimerMultiLine), timerFit},
        {"timerShowUnit", QString(), units, timerFit},
        {"timerUnitCaption", QString(), f(&I::timerUnitCaption, &I::setTimerUnitCaption), timerFit},
        {"timerFirstUnitHold", 0, f(&I::timerFirstUnitHold, &I::setTimerFirstUnitHold), timerFit},
        {"timerType", 0, timerKind, plain.changed()}, // written out
        {"timerAccmulation", false, f(&I::timerAccmulation, &I::setTimerAccmulation),
         plain.changed()}, // written out
    };
}

// --- getters and setters of the table -----------------------------------------------------

QString LEDManager::infoDialColor() const { return itemValue("infoDialColor").toString(); }
// Each accessor pair passes its property name to itemValue or setItemValue, so the name must match
// a row of clockItemRows exactly or the value is not found.
void LEDManager::setInfoDialColor(QString v) { setItemValue("infoDialColor", v); }
QString LEDManager::infoHourColor() const { return itemValue("infoHourColor").toString(); }
void LEDManager::setInfoHourColor(QString v) { setItemValue("infoHourColor", v); }
QString LEDManager::infoMinuteColor() const { return itemValue("infoMinuteColor").toString(); }
void LEDManager::setInfoMinuteColor(QString v) { setItemValue("infoMinuteColor", v); }
QString LEDManager::infoSecondColor() const { return itemValue("infoSecondColor").toString(); }
void LEDManager::setInfoSecondColor(QString v) { setItemValue("infoSecondColor", v); }
int LEDManager::infoTimeDifference() const { return itemValue("infoTimeDifference").toInt(); }
void LEDManager::setInfoTimeDifference(int v) { setItemValue("infoTimeDifference", v); }
int LEDManager::infoDialDateStyle() const { return itemValue("infoDialDateStyle").toInt(); }
void LEDManager::setInfoDialDateStyle(int v) { setItemValue("infoDialDateStyle", v); }
int LEDManager::infoDialDateFontIndex() const { return itemValue("infoDialDateFontIndex").toInt(); }
// The date font index goes through setFontIndexOf with the item setter, while the week font index
// uses its table row through setItemValue.
void LEDManager::setInfoDialDateFontIndex(int v) { setFontIndexOf("infoDialDateFontIndex", v, &KAVInfo::setDialDateFontFamily); }
int LEDManager::infoDialDateFontSize() const { return itemValue("infoDialDateFontSize").toInt(); }
void LEDManager::setInfoDialDateFontSize(int v) { setItemValue("infoDialDateFontSize", v); }
QString LEDManager::infoDialDateColor() const { return itemValue("infoDialDateColor").toString(); }
void LEDManager::setInfoDialDateColor(QString v) { setItemValue("infoDialDateColor", v); }
int LEDManager::infoDialDateAddY() const { return itemValue("infoDialDateAddY").toInt(); }
void LEDManager::setInfoDialDateAddY(int v) { setItemValue("infoDialDateAddY", v); }
int LEDManager::infoDial369Style() const { return itemValue("infoDial369Style").toInt(); }
void LEDManager::setInfoDial369Style(int v) { setItemValue("infoDial369Style", v); }
QString LEDManager::infoDial369Color() const { return itemValue("infoDial369Color").toString(); }
void LEDManager::setInfoDial369Color(QString v) { setItemValue("infoDial369Color", v); }
int LEDManager::infoDial369Size() const { return itemValue("infoDial369Size").toInt(); }
void LEDManager::setInfoDial369Size(int v) { setItemValue("infoDial369Size", v); }
int LEDManager::infoDialOtherStyle() const { return itemValue("infoDialOtherStyle").toInt(); }
void LEDManager::setInfoDialOtherStyle(int v) { setItemValue("infoDialOtherStyle", v); }
QString LEDManager::infoDialOtherColor() const { return itemValue("infoDialOtherColor").toString(); }
void LEDManager::setInfoDialOtherColor(QString v) { setItemValue("infoDialOtherColor", v); }
int LEDManager::infoDialOtherSize() const { return itemValue("infoDialOtherSize").toInt(); }
void LEDManager::setInfoDialOtherSize(int v) { setItemValue("infoDialOtherSize", v); }
int LEDManager::infoDialWeekStyle() const { return itemValue("infoDialWeekStyle").toInt(); }
void LEDManager::setInfoDialWeekStyle(int v) { setItemValue("infoDialWeekStyle", v); }
int LEDManager::infoDialWeekFontIndex() const { return itemValue("infoDialWeekFontIndex").toInt(); }
void LEDManager::setInfoDialWeekFontIndex(int v) { setItemValue("infoDialWeekFontIndex", v); }
int LEDManager::infoDialWeekFontSize() const { return itemValue("infoDialWeekFontSize").toInt(); }
void LEDManager::setInfoDialWeekFontSize(int v) { setItemValue("infoDialWeekFontSize", v); }
QString LEDManager::infoDialWeekColor() const { return itemValue("infoDialWeekColor").toString(); }
void LEDManager::setInfoDialWeekColor(QString v) { setItemValue("infoDialWeekColor", v); }
int LEDManager::infoDialWeekAddY() const { return itemValue("infoDialWeekAddY").toInt(); }
void LEDManager::setInfoDialWeekAddY(int v) { setItemValue("infoDialWeekAddY", v); }

bool LEDManager::infoShowDate() const { return itemValue("infoShowDate").toBool(); }
void LEDManager::setInfoShowDate(bool v) { setItemValue("infoShowDate", v); }
bool LEDManager::infoShowWeek() const { return itemValue("infoShowWeek").toBool(); }
void LEDManager::setInfoShowWeek(bool v) { setItemValue("infoShowWeek", v); }
bool LEDManager::infoShowTime() const { return itemValue("infoShowTime").toBool(); }
void LEDManager::setInfoShowTime(bool v) { setItemValue("infoShowTime", v); }
int LEDManager::infoFormatDate() const { return itemValue("infoFormatDate").toInt(); }
void LEDManager::setInfoFormatDate(int v) { setItemValue("infoFormatDate", v); }
int LEDManager::infoFormatTime() const { return itemValue("infoFormatTime").toInt(); }
void LEDManager::setInfoFormatTime(int v) { setItemValue("infoFormatTime", v); }
int LEDManager::infoFormatWeek() const { return itemValue("infoFormatWeek").toInt(); }
void LEDManager::setInfoFormatWeek(int v) { setItemValue("infoFormatWeek", v); }
QString LEDManager::infoDateColor() const { return itemValue("infoDateColor").toString(); }
void LEDManager::setInfoDateColor(QString v) { setItemValue("infoDateColor", v); }
QString LEDManager::infoWeekColor() const { return itemValue("infoWeekColor").toString(); }
void LEDManager::setInfoWeekColor(QString v) { setItemValue("infoWeekColor", v); }
QString LEDManager::infoTimeColor() const { return itemValue("infoTimeColor").toString(); }
void LEDManager::setInfoTimeColor(QString v) { setItemValue("infoTimeColor", v); }
bool LEDManager::infoDateMultiLine() const { return itemValue("infoDateMultiLine").toBool(); }
void LEDManager::setInfoDateMultiLine(bool v) { setItemValue("infoDateMultiLine", v); }
int LEDManager::infoDateShowHeight() const { return itemValue("infoDateShowHeight").toInt(); }
void LEDManager::setInfoDateShowHeight(int v) { setItemValue("infoDateShowHeight", v); }
bool LEDManager::infoDateIsMoveLeft() const { return itemValue("infoDateIsMoveLeft").toBool(); }
void LEDManager::setInfoDateIsMoveLeft(bool v) { setItemValue("infoDateIsMoveLeft", v); }
int LEDManager::infoDateMoveLeftSpeed() const { return itemValue("infoDateMoveLeftSpeed").toInt(); }
void LEDManager::setInfoDateMoveLeftSpeed(int v) { setItemValue("infoDateMoveLeftSpeed", v); }
QString LEDManager::infoDateStaticText() const { return itemValue("infoDateStaticText").toString(); }
void LEDManager::setInfoDateStaticText(QString v) { setItemValue("infoDateStaticText", v); }
QString LEDManager::infoDateStaticTextColor() const { return itemValue("infoDateStaticTextColor").toString(); }
void LEDManager::setInfoDateStaticTextColor(QString v) { setItemValue("infoDateStaticTextColor", v); }

QString LEDManager::timerTargetDate() const { return itemValue("timerTargetDate").toString(); }
// Both target setters pass through setTimerTarget, which checks the text and the timer type before
// storing; the bool says which half is being set.
void LEDManager::setTimerTargetDate(QString v) { setTimerTarget("timerTargetDate", v, true); }
QString LEDManager::timerTargetTime() const { return itemValue("timerTargetTime").toString(); }
void LEDManager::setTimerTargetTime(QString v) { setTimerTarget("timerTargetTime", v, false); }
bool LEDManager::timerMultiLine() const { return itemValue("timerMultiLine").toBool(); }
void LEDManager::setTimerMultiLine(bool v) { setItemValue("timerMultiLine", v); }
QString LEDManager::timerShowUnit() const { return itemValue("timerShowUnit").toString(); }
void LEDManager::setTimerShowUnit(QString v) { setItemValue("timerShowUnit", v); }
QString LEDManager::timerUnitCaption() const { return itemValue("timerUnitCaption").toString(); }
void LEDManager::setTimerUnitCaption(QString v) { setItemValue("timerUnitCaption", v); }
int LEDManager::timerFirstUnitHold() const { return itemValue("timerFirstUnitHold").toInt(); }
void LEDManager::setTimerFirstUnitHold(int v) { setItemValue("timerFirstUnitHold", v); }
// timerType and timerAccmulation have only getters here. Their setters, below, apply rules the
// table does not.
int LEDManager::timerType() const { return itemValue("timerType").toInt(); }
bool LEDManager::timerAccmulation() const { return itemValue("timerAccmulation").toBool(); }

// --- the setters with rules of their own ------------------------------------------------------

void LEDManager::setTimerTarget(const char *property, const QString &v, bool isDate)
{
    KAVInfo *item = m_curInfo;
    // Only timer items are checked. A value equal to the stored one returns at once, with no
    // message and no re-notification.
    if (!item || item->type() != KAVInfo::Timer || v == itemValue(property).toString())
        return;
    QString message;
    // A half that is not a real date or time is refused before any comparison with now.
    if (!(isDate ? isRealDate(v) : isRealTime(v))) {
        message = tr("targetDateNotReal");
    } else {
        // An unreadable other part (an old document) cannot contradict anything: the
        // operator repairs one part at a time.
        const QDateTime target = isDate ? targetOf(v, item->timerTargetTime())
                                        : targetOf(item->timerTargetDate(), v);
        // With type 1, a target before now is refused; with type 0, one after now is refused. For
        // example, a type 1 timer given a date that makes the target an hour ago gets
        // targetDateCannotLessNow.
        const QDateTime now = KAVClock::now();
        if (target.isValid() && target < now && item->timerType() == 1)
            message = tr("targetDateCannotLessNow");
        else if (target.isValid() && now < target && item->timerType() == 0)
            message = tr("targetDateCannotOverNow");
    }
    // On refusal the item is left unchanged. Re-notifying the property makes the panel drop the
    // refused text.
    if (!message.isEmpty()) {
        emit commandResult(0, message);
        notifyProperty(property); // the panel shows the kept value again
        return;
    }
    setItemValue(property, v);
}

void LEDManager::setTimerType(int v)
{
    KAVInfo *item = m_curInfo;
    // Only a real change between 0 and 1 on a timer item goes on. The new type is stored before
    // the target is examined.
    if (!item || item->type() != KAVInfo::Timer || v == item->timerType() || (v != 0 && v != 1))
        return;
    item->setTimerType(v);
    const QDateTime target = targetOf(item->timerTargetDate(), item->timerTargetTime());
    const QDateTime now = KAVClock::now();
    // A target that does not read as a moment counts as past: a count-down gets tomorrow.
    const bool past = !target.isValid() || target < now;
    QDateTime candidate = now;
    if (v == 1 && past)
        candidate = now.addDays(1);
    else if (v == 0 && target.isValid() && now < target)
        candidate = now.addDays(-1);
    // candidate differs from now only when one of the two cases above applied, and only then is
    // the date written and announced.
    if (candidate != now) {
        item->setTimerTargetDate(candidate.date().toString(kTargetDateFormat));
        emit timerTargetDateChanged();
    }
    // The type change is announced and the view refreshed even when the date stayed.
    emit timerTypeChanged();
    refreshNow();
}

void LEDManager::setTimerAccmulation(bool v)
{
    KAVInfo *item = m_curInfo;
    if (!item || v == item->timerAccmulation())
        return;
    // The new flag is set first so that fitRectToContent measures the item with it.
    const bool previous = item->timerAccmulation();
    item->setTimerAccmulation(v);
    // If the content no longer fits, the previous flag is restored and the change is announced, so
    // the panel shows the kept value. There is no refresh in that case.
    if (!fitRectToContent()) {
        item->setTimerAccmulation(previous);
        emit timerAccmulationChanged();
        return;
    }
    refreshNow();
}

void LEDManager::resetDateFormat()
{
    // Only date items are reset, to the defaults setDefaultPara gives for Date, and the area state
    // is refreshed afterwards.
    if (!m_curInfo || m_curInfo->type() != KAVInfo::Date)
        return;
    m_curInfo->setDefaultPara(KAVInfo::Date);
    refreshAreaState(true);
}
