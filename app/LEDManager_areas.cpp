// LEDManager: the areas of the current program. The geometry is KAVAreaLayout's; these
// members apply it to the current selection and tell QML.
#include "app/LEDManager.h"

#include <QCoreApplication>

#include <algorithm>

#include "model/KAVAreaLayout.h"
#include "model/KAVInfo.h"
#include "model/KAVProgram.h"
#include "model/KAVSendCheck.h"
#include "model/KAVRect.h"
#include "model/KAVRectSplit.h"
#include "model/KAVScreen.h"

namespace {

// The refusal of an area whose content cannot fit: what the content needs against what the
// screen offers, so the operator sees which side is short.
QString tooSmallText(const KAVAreaLayout::Room &room)
{
    // The translation context is "LEDManager", the same one LEDManager's own tr calls use, so
    // these keys translate like the rest of the class's messages.
    const auto tr = [](const char *key) { return QCoreApplication::translate("LEDManager", key); };
    // A size reads width first, so a need of 96 by 32 is written "96 × 32".
    const auto size = [](QSize s) { return QStringLiteral("%1 × %2").arg(s.width()).arg(s.height()); };
    // The refusal comes first on a line of its own, then the needed and available sizes on one
    // line, separated by a semicolon.
    return tr("ScreenIsToolSmallToShow") + QLatin1Char('\n') + tr("SizeNeeded") + QStringLiteral(": ")
           + size(room.needed) + QStringLiteral("; ") + tr("SizeAvailable") + QStringLiteral(": ")
           + size(room.available);
}

// The overlapping pairs of now that were not among had.
QVector<QPair<int, int>> madeSince(const QVector<QPair<int, int>> &had, const QVector<QPair<int, int>> &now)
{
    // Pairs are compared exactly and kept in the order of now. With had {(0,1)} and now
    // {(0,1),(1,3)}, the result is {(1,3)}. An empty had returns all of now.
    QVector<QPair<int, int>> made;
    for (const QPair<int, int> &o : now)
        if (!had.contains(o))
            made << o;
    return made;
}

} // namespace

// Returns 0 without a current program. Every geometry helper below takes this lace value along
// with the screen size.
int LEDManager::programLace() const
{
    return m_curProgram ? laceHeight(m_curProgram->lacePara) : 0;
}

// Does nothing without a current program. Otherwise it re-points the selection after a layout
// change that may have moved or removed the current area or item.
void LEDManager::ensureSelectionValid()
{
    if (!m_curProgram)
        return;
    bool areaAlive = false;
    // Every slot is scanned so that m_rectIndex follows the current area if it now sits in another
    // slot.
    for (int slot = 0; slot < KAVProgram::kMaxRects; ++slot)
        if (m_curProgram->rects[slot] && m_curProgram->rects[slot] == m_curRect) {
            areaAlive = true;
            m_rectIndex = slot;
        }
    // If the area is gone, the selection falls back to the first slot KAVProgram reports and to
    // that area's first item.
    if (!areaAlive) {
        m_rectIndex = m_curProgram->firstSlot();
        m_curRect = m_curProgram->rect(m_rectIndex);
        m_curInfo = firstItemOf(m_curRect);
        m_infoIndex = 0;
        return;
    }
    // The placeholder item is never in infos, so it is kept as it is. Any other item must still
    // belong to the area, or the selection moves to the area's first item.
    if (m_curInfo != m_placeholder && !m_curRect->infos.contains(m_curInfo)) {
        m_curInfo = firstItemOf(m_curRect);
        m_infoIndex = 0;
    }
}

// --- properties ------------------------------------------------------------------------

int LEDManager::rectCount() const { return m_curProgram ? m_curProgram->rectCount() : 0; }
// Like rectCount above, each getter returns 0 or an empty string without a current area, so QML
// bindings read defaults.
int LEDManager::rectType() const { return m_curRect ? m_curRect->type() : 0; }
int LEDManager::rectPosLeft() const { return m_curRect ? m_curRect->geometry.left() : 0; }
int LEDManager::rectPosTop() const { return m_curRect ? m_curRect->geometry.top() : 0; }
int LEDManager::rectWidth() const { return m_curRect ? m_curRect->geometry.width() : 0; }
int LEDManager::rectHeight() const { return m_curRect ? m_curRect->geometry.height() : 0; }
QString LEDManager::rectLacePara() const { return m_curRect ? m_curRect->lacePara : QString(); }
QString LEDManager::rectBKPara() const { return m_curRect ? m_curRect->bkPara : QString(); }
QString LEDManager::rectXCZPara() const { return m_curRect ? m_curRect->xczPara : QString(); }
int LEDManager::rectMinWidth() const { return m_curRect ? m_curRect->minSize.width() : 0; }
int LEDManager::rectMinHeight() const { return m_curRect ? m_curRect->minSize.height() : 0; }

// Ignores a missing area or screen and an unchanged value. The watch lives to the end of the call,
// so its destructor reports any overlap the move made. The stored left comes from movedOnAxis and
// may differ from v, and the signal lets QML read back the real value.
void LEDManager::setRectPosLeft(int v)
{
    if (!m_curRect || !m_curScreen || v == rectPosLeft())
        return;
    const OverlapWatch watch(this);
    m_curRect->geometry.moveLeft(KAVAreaLayout::movedOnAxis(v, m_curRect->geometry.width(),
                                                           m_curScreen->width(), programLace()));
    emit rectPosLeftChanged();
}

// Same as setRectPosLeft, on the vertical axis with the area height and screen height.
void LEDManager::setRectPosTop(int v)
{
    if (!m_curRect || !m_curScreen || v == rectPosTop())
        return;
    const OverlapWatch watch(this);
    m_curRect->geometry.moveTop(KAVAreaLayout::movedOnAxis(v, m_curRect->geometry.height(),
                                                          m_curScreen->height(), programLace()));
    emit rectPosTopChanged();
}

// Only clock-like areas have a minimum, their minSize width; any other area passes 0. With a
// minSize width of 96, a request of 80 queues the size note in the open watch, and resizedOnAxis
// receives 96 as its minimum. The note and any new overlap then reach the operator in one message.
void LEDManager::setRectWidth(int v)
{
    if (!m_curRect || !m_curScreen || v == rectWidth())
        return;
    const OverlapWatch watch(this);
    const int minimum = m_layout->isClockLike(m_curRect) ? m_curRect->minSize.width() : 0;
    if (v < minimum)
        noteContentSize();
    m_curRect->geometry.setWidth(KAVAreaLayout::resizedOnAxis(
        v, m_curRect->geometry.left(), m_curScreen->width(), programLace(), minimum));
    emit rectWidthChanged();
    refreshAreaState(true);
}

// Same as setRectWidth, using the minSize height, the area top and the screen height.
void LEDManager::setRectHeight(int v)
{
    if (!m_curRect || !m_curScreen || v == rectHeight())
        return;
    const OverlapWatch watch(this);
    const int minimum = m_layout->isClockLike(m_curRect) ? m_curRect->minSize.height() : 0;
    if (v < minimum)
        noteContentSize();
    m_curRect->geometry.setHeight(KAVAreaLayout::resizedOnAxis(
        v, m_curRect->geometry.top(), m_curScreen->height(), programLace(), minimum));
    emit rectHeightChanged();
    refreshAreaState(true);
}

// For clock-like areas the content is refitted to the new lace before the lace is stored. The
// empty second argument is the program lace passed to fitRectToContent.
void LEDManager::setRectLacePara(const QString &v)
{
    if (!m_curRect)
        return;
    const OverlapWatch watch(this);
    if (m_layout->isClockLike(m_curRect)) {
        // On a failed fit the old lace stays. rectLaceParaChanged still fires so QML reads back
        // the stored value in place of what was typed.
        if (!fitRectToContent(v, QString())) {
            emit infoOutofArea();
            emit rectLaceParaChanged();
            return;
        }
        // -1 is passed through to refreshRect unchanged; only -2 stands for the current slot.
        clampRectToScreen(-1);
        emit rectMinWidthChanged();
        emit rectMinHeightChanged();
    }
    // Reached only when the area is not clock-like or its fit succeeded.
    m_curRect->lacePara = v;
    refreshAreaState(true);
}

void LEDManager::setRectBKPara(const QString &v)
{
    if (!m_curRect)
        return;
    m_curRect->bkPara = v;
    // Any area background other than "0-0-0" sets the program background to "0-0-0", and only then
    // do the program's signals fire.
    if (v != QLatin1String("0-0-0") && m_curProgram) {
        m_curProgram->bkPara = QStringLiteral("0-0-0");
        emit programBKParaChanged();
        emit programResourceTypeStringChanged();
    }
    emit rectBKParaChanged();
    refreshNow();
    emit resourceTypeStringChanged();
}

void LEDManager::setRectXCZPara(const QString &v)
{
    if (!m_curRect)
        return;
    m_curRect->xczPara = v;
    emit rectXCZParaChanged();
    // A value other than "0" also sets the program background to "0-0-0", unless the screen
    // reports useBKXCZ.
    if (!(m_curScreen && m_curScreen->useBKXCZ()) && v != QLatin1String("0") && m_curProgram) {
        m_curProgram->bkPara = QStringLiteral("0-0-0");
        emit programBKParaChanged();
    }
    refreshNow();
}

// --- adding and removing ---------------------------------------------------------------------

KAVRect *LEDManager::newAreaIn(KAVProgram *program, int type)
{
    // Template areas are added as the operator adds them, so their content is fitted too.
    KAVAreaLayout::AddResult result = KAVAreaLayout::AddResult::Added;
    // Passes -1 as the subtype. A TooSmall result is reported, yet whatever addArea returned is
    // still handed back to the caller.
    KAVAreaLayout::Room room;
    KAVRect *area = m_layout->addArea(m_curScreen, program, type, -1, m_languageIndex, &result,
                                      KAVClock::now().date(), &room);
    if (result == KAVAreaLayout::AddResult::TooSmall)
        emit commandResult(0, tooSmallText(room));
    return area;
}

bool LEDManager::addRect(int type, int subType)
{
    if (!m_curProgram || !m_curScreen)
        return false;
    // Accepts types 0 to 11 except 10.
    if (type < 0 || type > 11 || type == 10)
        return false; // not an area kind QML offers
    // The area count may not reach KAVProgram::kMaxRects.
    if (m_curProgram->rectCount() >= KAVProgram::kMaxRects) {
        emit commandResult(0, tr("maxRectCountIs8"));
        return false;
    }
    // Taken before the add, so that only the overlaps the new area makes are reported.
    const auto before = overlapsNow();
    KAVAreaLayout::AddResult result = KAVAreaLayout::AddResult::Added;
    KAVAreaLayout::Room room;
    KAVRect *area = m_layout->addArea(m_curScreen, m_curProgram, type, subType, m_languageIndex, &result,
                                      KAVClock::now().date(), &room);
    if (!area) {
        // A refused area changes nothing: the area the operator was on stays current, so
        // the tab bar, the canvas and the position fields go on naming the same area.
        emit commandResult(0, tooSmallText(room));
        return false;
    }
    // Adding a type 6 area also fires showColorsChanged.
    if (type == 6)
        emit showColorsChanged();
    // addArea returns only the pointer, so the slot it took is found by scanning.
    int slot = 0;
    while (m_curProgram->rect(slot) != area)
        ++slot;
    m_curRect = area;
    m_curInfo = firstItemOf(area);
    m_rectIndex = slot;
    m_infoIndex = 0;
    emit rectCountChanged();
    emit rectIndexChanged(slot);
    emit refreshRect(slot);
    refreshAreaState(true);
    // Clears any overlap text left from an earlier split offer.
    m_overlapAfterSplitOffer.clear();
    // In main view edition 2, with more than one area and a possible split, the split window is
    // offered. The overlaps the add made are stored for tellOverlapsLeftBySplitOffer rather than
    // said now.
    if (m_curScreen->mainViewEdition == 2 && m_curProgram->rectCount() > 1 && canSplitProgram()) {
        // the offer answers first; declined, the overlap it would have mended is said
        const auto now = KAVSendCheck::overlaps(m_curProgram);
        const auto had = before.value(m_curProgram);
        if (!madeSince(had, now).isEmpty())
            m_overlapAfterSplitOffer = overlapText(m_curProgram, m_programIndex, madeSince(had, now));
        const QString d = splitDescription();
        emit showSplitWindow(KAVRectSplit::cellCount(d), d);
    } else {
        // Otherwise the new overlaps are reported at once.
        tellNewOverlaps(before);
    }
    return true;
}

void LEDManager::delRect(int index)
{
    // The index is checked only against the slot range; deleteRect is called for any slot in it.
    if (!m_curProgram || index < 0 || index >= KAVProgram::kMaxRects)
        return;
    m_curProgram->deleteRect(index);
    // After a delete the selection always moves to the first occupied slot, not to a neighbour of
    // the deleted one.
    m_rectIndex = m_curProgram->firstSlot();
    m_curRect = m_curProgram->rect(m_rectIndex);
    // An area without items shows the placeholder, as everywhere else; no area, no item.
    m_curInfo = m_curRect ? firstItemOf(m_curRect) : nullptr;
    m_infoIndex = 0;
    emit rectCountChanged();
}

void LEDManager::clearRect()
{
    if (!m_curProgram)
        return;
    // The selection is dropped before the areas are cleared. One type 0 area is then added through
    // addRect, which selects it and reports as usual. If addRect refuses, the program has no area
    // and no selection.
    m_curRect = nullptr;
    m_curInfo = nullptr;
    m_curProgram->clearRects();
    addRect(0);
}

// --- placing ------------------------------------------------------------------------------

void LEDManager::setRectRect(int l, int t, int w, int h)
{
    if (!m_curRect || !m_curScreen)
        return;
    const OverlapWatch watch(this);
    // Non-clock areas pass a null QSize as their minimum.
    const QSize minimum = m_layout->isClockLike(m_curRect) ? m_curRect->minSize : QSize();
    m_curRect->geometry = KAVAreaLayout::placed(QRect(l, t, w, h),
                                                QSize(m_curScreen->width(), m_curScreen->height()),
                                                programLace(), minimum);
    // All four signals fire, even for sides that did not change, unlike announceAreaGeometry.
    emit rectPosLeftChanged();
    emit rectPosTopChanged();
    emit rectWidthChanged();
    emit rectHeightChanged();
    refreshAreaState(true);
}

void LEDManager::rectExpand(int type)
{
    if (!m_curRect || !m_curScreen || !m_curProgram)
        return;
    const OverlapWatch watch(this);
    // The expand type is passed through unchanged.
    const QRect r = KAVAreaLayout::expanded(m_curProgram, m_rectIndex, type,
                                            QSize(m_curScreen->width(), m_curScreen->height()),
                                            programLace());
    // A null rectangle from expanded means nothing to expand, and nothing is changed or signalled.
    if (r.isNull())
        return;
    m_curRect->geometry = r;
    emit refreshRect(m_rectIndex);
    refreshNow();
}

bool LEDManager::fitRectToContent(const QString &rectLace, const QString &programLace)
{
    // Returns false without an area, screen or program.
    if (!m_curRect || !m_curScreen || !m_curProgram)
        return false;
    // content that grows takes room its neighbours may hold
    const OverlapWatch watch(this);
    const QRect before = m_curRect->geometry;
    const bool fitted =
        m_layout->fitToContent(m_curScreen, m_curProgram, m_curRect, m_curInfo, rectLace, programLace);
    // Only the sides the fit changed are signalled.
    if (fitted)
        announceAreaGeometry(before);
    return fitted;
}

void LEDManager::clampRectToScreen(int index)
{
    if (!m_curRect || !m_curScreen)
        return;
    const OverlapWatch watch(this);
    const QRect before = m_curRect->geometry;
    m_curRect->geometry = KAVAreaLayout::clamped(m_curRect->geometry,
                                                 QSize(m_curScreen->width(), m_curScreen->height()),
                                                 programLace());
    // -2 names the current slot. Any other index, -1 included, goes to refreshRect as given.
    emit refreshRect(index == -2 ? m_rectIndex : index);
    announceAreaGeometry(before);
}

// With a before of (0,0,64,32) and a geometry now of (0,0,96,32), only rectWidthChanged fires.
void LEDManager::announceAreaGeometry(const QRect &before)
{
    if (!m_curRect || m_curRect->geometry == before)
        return;
    const QRect now = m_curRect->geometry;
    if (now.left() != before.left())
        emit rectPosLeftChanged();
    if (now.top() != before.top())
        emit rectPosTopChanged();
    if (now.width() != before.width())
        emit rectWidthChanged();
    if (now.height() != before.height())
        emit rectHeightChanged();
}

void LEDManager::noteContentSize()
{
    if (!m_curRect)
        return;
    // Names the area and its minSize. Inside an open watch the text waits to be joined with the
    // overlap report.
    noteForOverlapWatch(tr("areaNeedsSize")
                            .arg(nameOfArea(m_curRect))
                            .arg(m_curRect->minSize.width())
                            .arg(m_curRect->minSize.height()));
}

// --- templates, relayout, rotation ----------------------------------------------------------

void LEDManager::reLayoutRect(int index, KAVProgram *p)
{
    if (!m_curScreen)
        return;
    KAVProgram *program = p ? p : m_curProgram;
    // Only the upper bound of the template index is checked.
    if (!program || index >= KAVAreaLayout::kTemplateCount)
        return; // a template QML should not have offered
    const OverlapWatch watch(this);
    // Areas a template adds go through newAreaIn, so a content that cannot fit is reported as when
    // the operator adds an area.
    m_layout->applyTemplate(m_curScreen, program, index, m_languageIndex,
                            [this](KAVProgram *target, int type) { return newAreaIn(target, type); });
    ensureSelectionValid();
    // With a given program the view is not refreshed; only the current program's own relayout
    // refreshes it.
    if (!p)
        refreshProgram();
}

QHash<const KAVProgram *, QVector<QPair<int, int>>> LEDManager::overlapsNow() const
{
    // Keyed by program pointer, with one entry per program of the current screen. Empty without a
    // screen.
    QHash<const KAVProgram *, QVector<QPair<int, int>>> found;
    if (m_curScreen)
        for (const KAVProgram *p : qAsConst(m_curScreen->programs))
            found.insert(p, KAVSendCheck::overlaps(p));
    return found;
}

QString LEDManager::overlapText(const KAVProgram *program, int programIndex,
                               const QVector<QPair<int, int>> &pairs) const
{
    QString text = tr("RectIntersetcts");
    // [Num] takes programIndex exactly as the caller passes it.
    text.replace(QLatin1String("[Num]"), QString::number(programIndex));
    // Without a program or pairs, only the header is returned.
    if (!program || pairs.isEmpty())
        return text;
    // each area as its tab names it; a name that several areas share takes their place
    // among them, counted as the tabs are, from the left
    auto name = [program](int slot) {
        const QString own = nameOfArea(program->rects[slot]);
        int same = 0, place = 0;
        for (int s = 0; s < KAVProgram::kMaxRects; ++s) {
            if (!program->rects[s] || nameOfArea(program->rects[s]) != own)
                continue;
            ++same;
            if (s == slot)
                place = same;
        }
        // With three areas named "Text" in slots 1, 4 and 6, slot 4 is written "Text 2". A name no
        // other area shares stays bare.
        return same > 1 ? QStringLiteral("%1 %2").arg(own).arg(place) : own;
    };
    QStringList lines;
    for (const QPair<int, int> &pair : pairs)
        lines << tr("areaOverlapsArea").arg(name(pair.first), name(pair.second));
    return tr("overlappingAreasOf").arg(text, lines.join(QStringLiteral("; ")));
}

void LEDManager::tellOverlapsLeftBySplitOffer()
{
    // The text is cleared first, so it is said at most once. It is said only if the current
    // program still has any overlap, and the stored text is used rather than a fresh one.
    const QString text = m_overlapAfterSplitOffer;
    m_overlapAfterSplitOffer.clear();
    if (!text.isEmpty() && m_curProgram && !KAVSendCheck::overlaps(m_curProgram).isEmpty())
        emit commandResult(0, text);
}

void LEDManager::tellNewOverlaps(const QHash<const KAVProgram *, QVector<QPair<int, int>>> &before)
{
    // Stays silent while a watch is open; the watch's destructor reports at its end instead.
    if (!m_curScreen || m_overlapWatchDepth > 0)
        return;
    for (int i = 0; i < m_curScreen->programs.size(); ++i) {
        const KAVProgram *p = m_curScreen->programs.at(i);
        const QVector<QPair<int, int>> made = madeSince(before.value(p), KAVSendCheck::overlaps(p));
        // said once for the action, for the first program it left with a new overlap
        if (!made.isEmpty()) {
            emit commandResult(0, overlapText(p, i, made));
            return;
        }
    }
}

// Watches nest, for example setRectLacePara, fitRectToContent and clampRectToScreen. Only the
// outermost takes the snapshot and clears the note, so one action is reported once.
LEDManager::OverlapWatch::OverlapWatch(LEDManager *manager) : m_manager(manager)
{
    if (m_manager->m_overlapWatchDepth++ > 0)
        return;
    m_manager->m_overlapsBeforeWatch = m_manager->overlapsNow();
    m_manager->m_overlapWatchNote.clear();
}

LEDManager::OverlapWatch::~OverlapWatch()
{
    LEDManager *m = m_manager;
    // Inner watches only lower the depth.
    if (--m->m_overlapWatchDepth > 0)
        return;
    // The queued note comes first, then the overlaps of the first program with new ones, joined by
    // line breaks into a single message.
    QStringList lines;
    if (!m->m_overlapWatchNote.isEmpty())
        lines << m->m_overlapWatchNote;
    m->m_overlapWatchNote.clear();
    // Moved out and cleared so the next outermost watch starts from an empty snapshot.
    const auto before = std::move(m->m_overlapsBeforeWatch);
    m->m_overlapsBeforeWatch.clear();
    if (m->m_curScreen) {
        for (int i = 0; i < m->m_curScreen->programs.size(); ++i) {
            const KAVProgram *p = m->m_curScreen->programs.at(i);
            const QVector<QPair<int, int>> made = madeSince(before.value(p), KAVSendCheck::overlaps(p));
            if (!made.isEmpty()) {
                lines << m->overlapText(p, i, made);
                break;
            }
        }
    }
    if (!lines.isEmpty())
        emit m->commandResult(0, lines.join(QLatin1Char('\n')));
}

// Only one note is kept per watch; a later note replaces an earlier one.
void LEDManager::noteForOverlapWatch(const QString &text)
{
    if (m_overlapWatchDepth > 0)
        m_overlapWatchNote = text;
    else
        emit commandResult(0, text);
}

void LEDManager::relayoutProgram(KAVProgram *program, int dx)
{
    if (!m_curScreen || !program)
        return;
    // Uses its own snapshot rather than a watch. If a watch is already open, tellNewOverlaps
    // leaves the report to it.
    const auto before = overlapsNow();
    m_layout->relayoutProgram(m_curScreen, program, dx, m_languageIndex,
                              [this](KAVProgram *target, int type) { return newAreaIn(target, type); });
    ensureSelectionValid();
    tellNewOverlaps(before);
}

// Same as relayoutEveryProgram, and also refreshes the program view.
void LEDManager::relayoutAllPrograms(int dx)
{
    if (!m_curScreen)
        return;
    relayoutEveryProgram(dx);
    refreshProgram();
}

void LEDManager::relayoutEveryProgram(int dx)
{
    if (!m_curScreen)
        return;
    const auto before = overlapsNow();
    m_layout->relayoutAllPrograms(m_curScreen, dx, m_languageIndex,
                                  [this](KAVProgram *target, int type) { return newAreaIn(target, type); });
    ensureSelectionValid();
    tellNewOverlaps(before);
}

bool LEDManager::canRotate(int type) const
{
    // False without a current screen.
    return m_curScreen && m_layout->canRotate(m_curScreen, type);
}

void LEDManager::unrotateScreen()
{
    if (!m_curScreen)
        return;
    // The width and height signals fire only when the rotation being undone is odd.
    const bool odd = m_curScreen->rotate() & 1;
    m_layout->unrotateScreen(m_curScreen);
    if (odd) {
        emit screenWidthChanged();
        emit screenHeightChanged();
    }
}

void LEDManager::rotateScreen(int code)
{
    // A code of 0 or below is ignored.
    if (!m_curScreen || code <= 0)
        return;
    const int removed = m_layout->rotateScreen(m_curScreen, code);
    // A positive count of removed areas revalidates the selection and the area count.
    if (removed > 0) {
        ensureSelectionValid();
        emit rectCountChanged();
    }
    // Only odd codes fire the width and height signals.
    if (code & 1) {
        emit screenWidthChanged();
        emit screenHeightChanged();
    }
}

// --- split window ---------------------------------------------------------------------------

bool LEDManager::canSplitProgram() const
{
    return m_curProgram && m_layout->canSplitProgram(m_curProgram);
}

QString LEDManager::splitDescription() const
{
    // Empty without a current screen and program.
    return m_curScreen && m_curProgram ? m_layout->splitDescription(m_curScreen, m_curProgram) : QString();
}

QVariantList LEDManager::splitVariantOrder() const
{
    QVariantList order;
    if (m_curScreen && m_curProgram) {
        // The ints are wrapped as QVariants for QML.
        for (int v : m_layout->splitVariantOrder(m_curScreen, m_curProgram))
            order << v;
    }
    return order;
}

// With showMsg false, a refusal is silent, so callers can offer the window only where it applies.
void LEDManager::splitRect(bool showMsg)
{
    if (canSplitProgram()) {
        const QString d = splitDescription();
        emit showSplitWindow(KAVRectSplit::cellCount(d), d);
    } else if (showMsg) {
        emit commandResult(0, tr("cannotShowSplitWindow"));
    }
}

void LEDManager::setRectSplit(int index)
{
    if (!m_curScreen || !m_curProgram)
        return;
    // TooSmall reports and leaves the view as it is. NotParsed refreshes without rectSplitChanged,
    // and only Applied fires it.
    switch (m_layout->applySplit(m_curScreen, m_curProgram, index)) {
    case KAVAreaLayout::SplitResult::TooSmall:
        emit commandResult(0, tr("areaSizeLessThan16"));
        return;
    case KAVAreaLayout::SplitResult::NotParsed:
        refreshProgram();
        return;
    case KAVAreaLayout::SplitResult::Applied:
        refreshProgram();
        emit rectSplitChanged();
        return;
    }
}
