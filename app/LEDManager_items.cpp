// LEDManager: the fields of the current content item as the property panels edit them.
// Every field's stored form is a row of one table (KAVItemSetter); the rows of dial
// clocks, dates and timers are in LEDManager_clockitems.cpp.
#include "app/LEDManager.h"

#include <QMetaProperty>
#include <QMovie>
#include <QTextCodec>

#include "app/KAVFontList.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVSensorPara.h"

using Form = KAVItemSetter::Form;
using Reannounce = KAVItemSetter::Reannounce;
using GuardWhen = KAVItemSetter::GuardWhen;

namespace {
// Builds an accessor with only a getter; its other members stay default-constructed, so the row
// has nothing of its own to store, keep or put back.
KAVItemSetter::Accessor readOnly(std::function<QVariant(const KAVInfo *)> get)
{
    KAVItemSetter::Accessor a;
    a.get = std::move(get);
    return a;
}

// An accessor whose setter also resets the fields coupled to it.
template <typename G, typename S>
KAVItemSetter::Accessor coupled(G getter, S setter, std::function<void(KAVInfo *)> after)
{
    // Starts from the ordinary field accessor and then wraps its setter, so getting a value works
    // exactly as for a plain field.
    KAVItemSetter::Accessor a = KAVItemSetter::field(getter, setter);
    auto store = a.set;
    // The wrapper stores the value, then runs the coupled reset, and reports true whatever store
    // returned; for example, setting infoHSL_H to 30 stores 30 and then puts gamma to 1.0.
    a.set = [store, after](KAVInfo *item, const QVariant &v) {
        store(item, v);
        after(item);
        return true;
    };
    return a;
}

// Rich text arrives as URL-safe, padded Base64 of its UTF-8 HTML; anything else would
// leave a stored form that no reader can open.
bool decodeRichText(const QString &text, QString *html)
{
    // Base64 text is plain ASCII: a character outside Latin-1 turns into '?' in toLatin1, so the
    // round trip back differs from the input and the text is refused.
    const QByteArray ascii = text.toLatin1();
    if (QString::fromLatin1(ascii) != text)
        return false;
    // fromBase64 skips characters outside the alphabet and accepts missing padding, so the result
    // is encoded again and compared; "aGk" decodes to "hi" but encodes back as "aGk=", so only the
    // exact padded form passes.
    const QByteArray bytes = QByteArray::fromBase64(ascii, QByteArray::Base64UrlEncoding);
    if (bytes.toBase64(QByteArray::Base64UrlEncoding) != ascii)
        return false;
    // The converter state counts malformed sequences in invalidChars and a sequence cut off at the
    // end in remainingChars; either one refuses the text.
    QTextCodec::ConverterState state;
    const QString decoded =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return false;
    *html = decoded;
    return true;
}

QString generalFontFamily()
{
    return KAVInfo::generalFontFamily();
}
} // namespace

// --- the table ------------------------------------------------------------------------------

QVector<KAVItemSetter::Row> LEDManager::itemRows() const
{
    using I = KAVInfo;
    // A generic shorthand, so each row below can pass a getter and setter pair of any value type.
    auto f = [](auto g, auto s) { return KAVItemSetter::field(g, s); };
    // A font index names a family of the font list; the previous family itself is what
    // an undone change puts back.
    KAVItemSetter::Accessor font;
    // The panel sees a position in the font list, while the item stores a family name; get and set
    // translate through m_fonts each time they are called, so they follow the list as it stands at
    // that moment.
    font.get = [this](const KAVInfo *i) { return QVariant(m_fonts->fontIndex(i->fontFamily())); };
    font.set = [this](KAVInfo *i, const QVariant &v) {
        i->setFontFamily(m_fonts->fontName(v.toInt()));
        return true;
    };
    // A position is not stable, because showing or hiding the system fonts changes the list's
    // length, so what is kept and restored is the family name.
    font.keep = [](const KAVInfo *i) { return QVariant(i->fontFamily()); };
    font.putBack = [](KAVInfo *i, const QVariant &v) { i->setFontFamily(v.toString()); };

    // plain and storeOnly are base forms; each row chains its own options onto one of them.
    const Form plain = Form::plain();
    const Form storeOnly = Form::storeOnly();
    return {
        // property, No item, accessor, form
        {"infoContent", QString(), f(&I::content, &I::setContent),
         Form::guarded(Reannounce::Item).noSignal().noRefresh()}, // timers and sensors; written out
        {"infoShowStyle", 1, f(&I::showStyle, &I::setShowStyle), plain.item()}, // written out
        {"infoShowSpeed", 2, f(&I::showSpeed, &I::setShowSpeed), storeOnly.item()},
        {"infoStop", 1, f(&I::stop, &I::setStop), storeOnly.item()}, // written out
        {"infoFontIndex", 0, font,
         Form::guarded(Reannounce::Item).onlyIn(GuardWhen::ClockAreas).noSignal().changed()},
        {"infoFontSize", 0, f(&I::fontSize, &I::setFontSize),
         Form::guarded(Reannounce::Item).onlyIn(GuardWhen::ClockAreas).noSignal()},
        {"infoToGray", false, f(&I::toGray, &I::setToGray), plain.item().thenSignal()},
        {"infoImageDither", false, f(&I::imageDither, &I::setImageDither), plain.item().changed()},
        {"infoTextHeadCloseToTail", false,
         f(&I::textHeadCloseToTail, &I::setTextHeadCloseToTail), storeOnly.changed()},
        {"infoColor", QString(), f(&I::color, &I::setColor), plain.changed()}, // written out
        {"infoFontBold", false, f(&I::fontBold, &I::setFontBold), plain},
        {"infoFontItalic", false, f(&I::fontItalic, &I::setFontItalic), plain},
        {"infoFontUnderLine", false, f(&I::fontUnderLine, &I::setFontUnderLine), plain},
        {"infoAddY", 0, f(&I::addY, &I::setAddY), plain},
        {"heightAdjustment", 0, f(&I::heightAdjustment, &I::setHeightAdjustment),
         plain.changed().thenSignal()},
        {"infoXAlign", 0, f(&I::xAlign, &I::setXAlign), plain},
        {"infoYAlign", 0, f(&I::yAlign, &I::setYAlign), plain},
        {"infoCharSP", 0, f(&I::charSP, &I::setCharSP), plain.noSignal()},
        {"infoRowSP", 0, f(&I::rowSP, &I::setRowSP), plain.noSignal()},
        {"infoTextReverse", false, f(&I::textReverse, &I::setTextReverse), plain},
        {"infoOutlineColor", QString(), f(&I::outlineColor, &I::setOutlineColor), plain.changed()},
        {"infoStretchMode", 0, f(&I::stretchMode, &I::setStretchMode), plain.item().noSignal()},
        // a colour correction is either the HSL components or gamma, never both
        {"infoHSL_H", 0, coupled(&I::hslH, &I::setHslH, [](I *i) { i->setGamma(1.0); }),
         plain.noSignal()},
        {"infoHSL_S", 0, coupled(&I::hslS, &I::setHslS, [](I *i) { i->setGamma(1.0); }),
         plain.noSignal()},
        {"infoHSL_L", 0, coupled(&I::hslL, &I::setHslL, [](I *i) { i->setGamma(1.0); }),
         plain.noSignal()},
        {"infoGamma", 0.5,
         coupled(&I::gamma, &I::setGamma,
                 [](I *i) {
                     // Setting gamma clears all three HSL components, while setting any HSL
                     // component only puts gamma back to 1.0 and leaves the other two components
                     // as they are.
                     i->setHslH(0);
                     i->setHslS(0);
                     i->setHslL(0);
                 }),
         plain.item().noSignal()},
        {"infoRotate", 0, f(&I::rotate, &I::setRotate), plain.item()},
        {"infoIsPicture", false, readOnly([](const I *i) { return QVariant(!i->isGif()); }), plain},
        {"infoMirror", false, f(&I::mirror, &I::setMirror), plain.item()},
        {"infoGifSpeed", 0, f(&I::gifSpeed, &I::setGifSpeed), storeOnly.item()}, // written out
        {"infoImageFrameCount", 0, readOnly([](const I *) { return QVariant(0); }), plain}, // written out
        {"infoRepeatCount", 0, f(&I::repeatCount, &I::setRepeatCount),
         plain.item().changed().noRefresh()},
        {"infoSensorType", -1, f(&I::sensorType, &I::setSensorType), plain}, // written out
        {"infoSensorPara", QString(), f(&I::sensorPara, &I::setSensorPara), plain}, // written out
        {"infoSensorWarning", QString(), f(&I::sensorWarning, &I::setSensorWarning),
         storeOnly.item().changed()}, // sensors only
    };
}

// The setter is built lazily on the first call and then reused; this is why a const method fills
// the cache.
const KAVItemSetter &LEDManager::itemSetter() const
{
    if (!m_itemSetter) {
        // The steps call non-const members of the manager, so they capture a non-const pointer to
        // this object.
        auto *self = const_cast<LEDManager *>(this);
        KAVItemSetter::Steps steps;
        steps.fit = [self] { return self->fitRectToContent(); };
        steps.clamp = [self] { self->clampRectToScreen(); };
        // A minimum-size change is announced for both width and height together.
        steps.minimumChanged = [self] {
            emit self->rectMinWidthChanged();
            emit self->rectMinHeightChanged();
        };
        steps.refresh = [self] { self->refreshNow(); };
        steps.outOfArea = [self] { emit self->infoOutofArea(); };
        steps.reannounceItem = [self] { self->emitItemSignals(true); };
        steps.reannounceArea = [self] { self->refreshAreaState(true); };
        steps.notify = [self](const QByteArray &p) { self->notifyProperty(p); };
        // Without a current area the answer is false, so no row guarded only in clock areas is
        // guarded then.
        steps.inClockArea = [self] { return self->m_curRect && self->m_layout->isClockLike(self->m_curRect); };
        // The clock rows are appended after the item rows, so a single setter answers every
        // property name of both tables; the rows are taken only once, at this first call.
        m_itemSetter = std::make_unique<KAVItemSetter>(itemRows() + clockItemRows(), steps);
    }
    return *m_itemSetter;
}

QVariant LEDManager::itemValue(const char *property) const
{
    // m_curInfo may be null here; the table's get receives it as it is.
    return itemSetter().get(property, m_curInfo);
}

void LEDManager::setItemValue(const char *property, const QVariant &value)
{
    // a font, a size or a format can make a clock-like area grow over its neighbours
    const OverlapWatch watch(this);
    itemSetter().set(property, m_curInfo, value);
}

// Resolves the property's notify signal through the meta-object, so a table step can announce a
// property by name alone.
void LEDManager::notifyProperty(const QByteArray &property)
{
    const QMetaObject *mo = metaObject();
    // An unknown name gives index -1 and an invalid property, whose notify signal is invalid too;
    // the method then returns at the check below and does nothing.
    const QMetaProperty p = mo->property(mo->indexOfProperty(property.constData()));
    const QMetaMethod signal = p.notifySignal();
    if (!signal.isValid())
        return;
    // A signal without parameters is invoked directly; a signal with parameters receives the
    // property's current value, read through the property itself, as its only argument.
    if (signal.parameterCount() == 0) {
        signal.invoke(this, Qt::DirectConnection);
        return;
    }
    const QVariant value = p.read(this);
    signal.invoke(this, Qt::DirectConnection, QGenericArgument(value.typeName(), value.constData()));
}

void LEDManager::setLayoutMeasure(std::function<KAVAreaLayout::Layout(KAVInfo *, int, int, int)> measure)
{
    // The measure is handed to the area layout, which owns it from here on.
    m_layout->setMeasure(std::move(measure));
}

// --- getters and setters of the table -----------------------------------------------------

QString LEDManager::infoContent() const { return itemValue("infoContent").toString(); }
// Each table-backed getter and setter passes its own property name, which must match a row of
// itemRows or clockItemRows.
int LEDManager::infoShowStyle() const { return itemValue("infoShowStyle").toInt(); }
int LEDManager::infoShowSpeed() const { return itemValue("infoShowSpeed").toInt(); }
void LEDManager::setInfoShowSpeed(int v) { setItemValue("infoShowSpeed", v); }
int LEDManager::infoStop() const { return itemValue("infoStop").toInt(); }
int LEDManager::infoFontIndex() const { return itemValue("infoFontIndex").toInt(); }
// The font index goes through setFontIndexOf, because one position past the end of the list
// toggles the system fonts instead of naming a family.
void LEDManager::setInfoFontIndex(int v) { setFontIndexOf("infoFontIndex", v, &KAVInfo::setFontFamily); }
int LEDManager::infoFontSize() const { return itemValue("infoFontSize").toInt(); }
void LEDManager::setInfoFontSize(int v) { setItemValue("infoFontSize", v); }
bool LEDManager::infoToGray() const { return itemValue("infoToGray").toBool(); }
void LEDManager::setInfoToGray(bool v) { setItemValue("infoToGray", v); }
bool LEDManager::infoImageDither() const { return itemValue("infoImageDither").toBool(); }
void LEDManager::setInfoImageDither(bool v) { setItemValue("infoImageDither", v); }
bool LEDManager::infoTextHeadCloseToTail() const { return itemValue("infoTextHeadCloseToTail").toBool(); }
void LEDManager::setInfoTextHeadCloseToTail(bool v) { setItemValue("infoTextHeadCloseToTail", v); }
QString LEDManager::infoColor() const { return itemValue("infoColor").toString(); }
bool LEDManager::infoFontBold() const { return itemValue("infoFontBold").toBool(); }
void LEDManager::setInfoFontBold(bool v) { setItemValue("infoFontBold", v); }
bool LEDManager::infoFontItalic() const { return itemValue("infoFontItalic").toBool(); }
void LEDManager::setInfoFontItalic(bool v) { setItemValue("infoFontItalic", v); }
bool LEDManager::infoFontUnderLine() const { return itemValue("infoFontUnderLine").toBool(); }
void LEDManager::setInfoFontUnderLine(bool v) { setItemValue("infoFontUnderLine", v); }
int LEDManager::infoAddY() const { return itemValue("infoAddY").toInt(); }
void LEDManager::setInfoAddY(int v) { setItemValue("infoAddY", v); }
int LEDManager::heightAdjustment() const { return itemValue("heightAdjustment").toInt(); }
void LEDManager::setHeightAdjustment(int v) { setItemValue("heightAdjustment", v); }
// Without a current screen this getter answers 0 and does not consult the table.
int LEDManager::infoXAlign() const { return m_curScreen ? itemValue("infoXAlign").toInt() : 0; }
void LEDManager::setInfoXAlign(int v) { setItemValue("infoXAlign", v); }
int LEDManager::infoYAlign() const { return itemValue("infoYAlign").toInt(); }
void LEDManager::setInfoYAlign(int v) { setItemValue("infoYAlign", v); }
int LEDManager::infoCharSP() const { return itemValue("infoCharSP").toInt(); }
void LEDManager::setInfoCharSP(int v) { setItemValue("infoCharSP", v); }
int LEDManager::infoRowSP() const { return itemValue("infoRowSP").toInt(); }
void LEDManager::setInfoRowSP(int v) { setItemValue("infoRowSP", v); }
bool LEDManager::infoTextReverse() const { return itemValue("infoTextReverse").toBool(); }
void LEDManager::setInfoTextReverse(bool v) { setItemValue("infoTextReverse", v); }
QString LEDManager::infoOutlineColor() const { return itemValue("infoOutlineColor").toString(); }
void LEDManager::setInfoOutlineColor(QString v) { setItemValue("infoOutlineColor", v); }
int LEDManager::infoStretchMode() const { return itemValue("infoStretchMode").toInt(); }
void LEDManager::setInfoStretchMode(int v) { setItemValue("infoStretchMode", v); }
int LEDManager::infoHSL_H() const { return itemValue("infoHSL_H").toInt(); }
void LEDManager::setInfoHSL_H(int v) { setItemValue("infoHSL_H", v); }
int LEDManager::infoHSL_S() const { return itemValue("infoHSL_S").toInt(); }
void LEDManager::setInfoHSL_S(int v) { setItemValue("infoHSL_S", v); }
int LEDManager::infoHSL_L() const { return itemValue("infoHSL_L").toInt(); }
void LEDManager::setInfoHSL_L(int v) { setItemValue("infoHSL_L", v); }
double LEDManager::infoGamma() const { return itemValue("infoGamma").toDouble(); }
void LEDManager::setInfoGamma(double v) { setItemValue("infoGamma", v); }
int LEDManager::infoRotate() const { return itemValue("infoRotate").toInt(); }
void LEDManager::setInfoRotate(int v) { setItemValue("infoRotate", v); }
bool LEDManager::infoIsPicture() const { return itemValue("infoIsPicture").toBool(); }
bool LEDManager::infoMirror() const { return itemValue("infoMirror").toBool(); }
void LEDManager::setInfoMirror(bool v) { setItemValue("infoMirror", v); }
int LEDManager::infoGifSpeed() const { return itemValue("infoGifSpeed").toInt(); }
int LEDManager::infoRepeatCount() const { return itemValue("infoRepeatCount").toInt(); }
void LEDManager::setInfoRepeatCount(int v) { setItemValue("infoRepeatCount", v); }
int LEDManager::infoSensorType() const { return itemValue("infoSensorType").toInt(); }
QString LEDManager::infoSensorPara() const { return itemValue("infoSensorPara").toString(); }
QString LEDManager::infoSensorWarning() const { return itemValue("infoSensorWarning").toString(); }
// The four separators come from the resource and not from the item, so they are the same for every
// sensor.
QString LEDManager::infoSensorClassSplitChar() const { return m_resource->sensorClassSeparator(); }
QString LEDManager::infoSensorParaSplitChar() const { return m_resource->sensorParaSeparator(); }
QString LEDManager::infoSensorSelfDefinedSplitChar() const { return m_resource->sensorSelfDefinedSeparator(); }
QString LEDManager::infoSensorSelfDefinedStringSplitChar() const { return m_resource->sensorSelfDefinedStringSeparator(); }

// --- the setters with rules of their own ------------------------------------------------------

void LEDManager::setInfoContent(QString s)
{
    KAVInfo *item = m_curInfo;
    // Without a current item nothing changes and no signal is sent.
    if (!item)
        return;
    const int type = item->type();
    QString shown = s; // what content() will read afterwards
    // Rich text that does not decode is not stored; the change signal is sent so the panel reads
    // back the content the item still holds.
    if (type == KAVInfo::RichText && !decodeRichText(s, &shown)) {
        emit infoContentChanged();
        return;
    }
    // The comparison uses the decoded form, so rich text is compared by its HTML and not by its
    // encoding; an unchanged value returns quietly.
    if (shown == item->content())
        return;
    if (KAVItemSetter::refusedText(s)) {
        emit infoContentChanged();
        return;
    }
    // Only timer and sensor content goes through the guarded table row; any outcome other than
    // Stored ends here, before the list refresh and the repaint.
    if (type == KAVInfo::Timer || type == KAVInfo::Sensor) {
        if (itemSetter().set("infoContent", item, s) != KAVItemSetter::Outcome::Stored)
            return;
    } else {
        // Other types are stored directly, and this path sends no infoContentChanged.
        item->setContent(s);
    }
    const int areaType = m_curRect ? m_curRect->type() : -1;
    // The info list is refreshed only in main view edition 1, and only for areas of type 0 or 1;
    // with no current area the type is -1, so it is skipped.
    if (m_curScreen && m_curScreen->mainViewEdition == 1 && (areaType == 0 || areaType == 1))
        emit refreshInfoList(s, areaType);
    if (type == KAVInfo::Picture) {
        emit infoIsPictureChanged();
        // infoIsPicture depends on isGif, so new picture content can change it, and a GIF also
        // needs its speed read again.
        if (item->isGif())
            emit infoGifSpeedChanged();
    } else if (type == KAVInfo::Video) {
        // the panel counts its times and the one-second least length in the clip's frames
        emit videoFPSChanged();
        emit videoDurationChanged();
        emit captureStartChanged();
        emit captureLengthChanged();
    }
    refreshNow();
}

void LEDManager::setInfoShowStyle(int v)
{
    if (!m_curInfo)
        return;
    m_curInfo->setShowStyle(v);
    // A static display needs a pause, or the next page follows at once.
    if (v == 1 && m_curInfo->stop() == 0) {
        m_curInfo->setStop(1);
        emit infoStopChanged();
    }
    emit infoShowStyleChanged();
    refreshNow();
}

void LEDManager::setInfoStop(int v)
{
    if (!m_curInfo)
        return;
    const int before = m_curInfo->stop();
    m_curInfo->setStop(v);
    // With style 1, a pause of 0 is raised to 1; for example, before 3 and v 0 store 1, which
    // differs from 3, so the change is announced.
    if (m_curInfo->showStyle() == 1 && v == 0)
        m_curInfo->setStop(1);
    // the change is announced, so a list bound to the pause shows what the item holds
    if (m_curInfo->stop() != before || v != m_curInfo->stop())
        emit infoStopChanged();
}

void LEDManager::setFontIndexOf(const char *property, int v, void (KAVInfo::*setFamily)(const QString &))
{
    // An unchanged index returns early only when there is an item to compare against.
    if (m_curInfo && v == itemValue(property).toInt())
        return;
    // The toggle sits one past the last family: with 10 own and 5 system families it is 15.
    const int toggle = m_fonts->fontFamilies().size() + m_fonts->systemFontFamilies().size();
    if (v != toggle) {
        setItemValue(property, v);
        return;
    }
    if (!m_curScreen)
        return;
    // The toggle flips the screen's setting, after which the list has a new length.
    showSystemFonts(!m_curScreen->showSystemFonts);
    const int size = m_fonts->fontFamilies().size() + m_fonts->systemFontFamilies().size();
    // The system fonts went away under the item: it takes the system's general font,
    // whichever position that has in the list.
    if (m_curInfo && v >= size)
        (m_curInfo->*setFamily)(generalFontFamily());
    // The property is announced either way, so the panel reads back the index of the family the
    // item now holds.
    notifyProperty(property);
}

void LEDManager::setInfoColor(QString c)
{
    // An unchanged colour returns quietly; a refused one sends the signal below so the panel shows
    // the stored colour again.
    if (!m_curInfo || c == m_curInfo->color())
        return;
    if (KAVItemSetter::refusedText(c)) {
        emit infoColorChanged();
        return;
    }
    m_curInfo->setColor(c);
    emit infoColorChanged();
    // Without a screen, or in edition 2, only a repaint follows; in any edition other than 1 and 2
    // the method returns without repainting.
    if (!m_curScreen || m_curScreen->mainViewEdition == 2) {
        refreshNow();
        return;
    }
    if (m_curScreen->mainViewEdition != 1)
        return;
    // The simple view has one colour for the whole program; the per-character colours
    // and textures are caption colours only.
    if (!c.toUpper().startsWith(QLatin1String("JBZ")) && !c.startsWith(QLatin1String("random")) && m_curProgram) {
        for (KAVRect *area : m_curProgram->rects) {
            if (!area || area->infos.isEmpty())
                continue;
            // Only the first item of each dial or date area receives the colour, on every one of
            // its hands or parts.
            KAVInfo *first = area->infos.first();
            if (area->type() == KAVInfo::Dial) {
                first->setDialColor(c);
                first->setHourColor(c);
                first->setMinuteColor(c);
                first->setSecondColor(c);
            } else if (area->type() == KAVInfo::Date) {
                first->setDateColor(c);
                first->setWeekColor(c);
                first->setTimeColor(c);
            }
        }
    }
    // The whole program is repainted, because areas other than the current one may have changed
    // colour.
    refreshProgram();
}

void LEDManager::setInfoGifSpeed(int v)
{
    if (!m_curInfo)
        return;
    // The speed is clamped to the range 1 to 256; for example 0 stores 1 and 300 stores 256.
    const int speed = qBound(1, v, 256);
    m_curInfo->setGifSpeed(speed);
    // The signal is sent only when the clamp changed the value, so the panel shows what was
    // stored.
    if (speed != v)
        emit infoGifSpeedChanged();
}

int LEDManager::infoImageFrameCount() const
{
    if (!m_curInfo || m_curInfo->type() != KAVInfo::Picture)
        return 0;
    const QString content = m_curInfo->content();
    // The content is read as "category-index"; empty content or "0-0-0" means there is no image.
    if (content.isEmpty() || content == QLatin1String("0-0-0"))
        return 0;
    // The content may come from a document: only a file of the catalogue is opened.
    const QStringList parts = content.split(QLatin1Char('-'));
    // The second part must be a single index: an index list that contains a comma names more than
    // one file and gives 0.
    if (parts.size() < 2 || !KAVResource::isIndexList(parts.at(1)) || parts.at(1).contains(QLatin1Char(',')))
        return 0;
    // An unknown category, shown by an index below 0, or an index that does not parse gives 0.
    const int category = m_resource->backgroundTypeIndex(parts.at(0));
    bool ok = false;
    const int index = parts.at(1).toInt(&ok, 10);
    if (category < 0 || !ok)
        return 0;
    const QString path = m_resource->backgroundPath(category, KAVResource::FilePath, index);
    if (path.isEmpty())
        return 0;
    QMovie movie(path);
    // A file QMovie cannot read gives 0, and qMax keeps the result from going negative.
    return movie.isValid() ? qMax(0, movie.frameCount()) : 0;
}

// --- sensors -----------------------------------------------------------------------------------

void LEDManager::setInfoSensorType(int kind)
{
    KAVInfo *item = m_curInfo;
    // Only a sensor item is changed, and only to a new kind that KAVSensorPara accepts.
    if (!item || item->type() != KAVInfo::Sensor || kind == item->sensorType()
        || !KAVSensorPara::isKind(kind))
        return; // a kind the panel does not offer names nothing
    // The previous kind is kept so it can be put back if the area cannot hold the new content.
    const int previous = item->sensorType();
    item->setSensorType(kind);
    // A failed fit restores the old kind, warns about the area, and has the panel read the
    // parameters again.
    if (!fitRectToContent()) {
        item->setSensorType(previous);
        emit infoOutofArea();
        emit infoSensorParaChanged();
        return;
    }
    // On success the area and every dependent property are announced again, because the kind also
    // changes the parameters and the content.
    emit refreshRect(m_rectIndex);
    emit infoSensorTypeChanged();
    emit infoSensorParaChanged();
    emit infoContentChanged();
    emitItemSignals(true);
}

void LEDManager::setInfoSensorPara(QString text)
{
    KAVInfo *item = m_curInfo;
    if (!item || item->type() != KAVInfo::Sensor || text == item->sensorPara())
        return;
    const QString previous = item->sensorPara();
    // setSensorPara reports refusal itself; in that case nothing else changes.
    if (!item->setSensorPara(text)) {
        emit infoSensorParaChanged(); // refused: the panel shows the kept list again
        return;
    }
    // a fit announces the geometry it changed
    if (!fitRectToContent()) {
        item->setSensorPara(previous);
        emit infoOutofArea();
        emit infoSensorParaChanged();
    }
    emit rectMinHeightChanged();
    emit rectMinWidthChanged();
    refreshNow();
}

void LEDManager::setInfoSensorWarning(QString text)
{
    // Warnings are stored only for sensor items; for any other item, or without one, the call does
    // nothing.
    if (m_curInfo && m_curInfo->type() == KAVInfo::Sensor)
        setItemValue("infoSensorWarning", text);
}
