/*
 * Detection traits, each a void_t specialisation that becomes true only when the probed call or
 * member expression compiles for D, drive if constexpr branches in thin wrappers, so each wrapper
 * compiles only the branch that fits the drawer at hand. make chooses between two constructor
 * forms. drawArea and drawPreview hand over the output image by pointer or by reference, as the
 * drawer takes it. setScreen, frameImages and frameCount skip, or give a default for, whatever the
 * drawer lacks.
 */
#pragma once

// Every use the PNG tool makes of the drawer, in one place. The entries are looked up at
// compile time, so the tool builds against a drawer that lacks some of them: it then
// reports "no send mode" and a frame count of -1 instead of failing to build.

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <type_traits>
#include <utility>

#include "render/LEDImageDrawer.h"

// The probes only need the pointer type, so a declaration is enough.
class KAVInfo;

namespace pngdrawer {

// True when drawArea takes its eight arguments with the image as a QImage pointer; the reference
// form is probed separately below, and hasSendMode accepts either.
template <class D, class = void>
struct AreaIntoPointer : std::false_type {};
template <class D>
struct AreaIntoPointer<D, std::void_t<decltype(std::declval<D &>().drawArea(
                              QRect(), static_cast<KAVInfo *>(nullptr), QString(), QString(),
                              QString(), 0, 0, static_cast<QImage *>(nullptr)))>>
    : std::true_type {};

template <class D, class = void>
struct AreaIntoReference : std::false_type {};
template <class D>
struct AreaIntoReference<D, std::void_t<decltype(std::declval<D &>().drawArea(
                                QRect(), static_cast<KAVInfo *>(nullptr), QString(), QString(),
                                QString(), 0, 0, std::declval<QImage &>()))>>
    : std::true_type {};

// When this is false, drawPreview below falls back to the reference call without probing for it,
// so a drawer with neither form does not compile there.
template <class D, class = void>
struct PreviewIntoPointer : std::false_type {};
template <class D>
struct PreviewIntoPointer<D, std::void_t<decltype(std::declval<D &>().drawPreview(
                                 QString(), static_cast<QImage *>(nullptr)))>>
    : std::true_type {};

// Probes a frameImages data member that can be iterated; frameImages below copies it into a QList.
template <class D, class = void>
struct HasFrameImages : std::false_type {};
template <class D>
struct HasFrameImages<D, std::void_t<decltype(std::declval<D &>().frameImages)>> : std::true_type {};

template <class D, class = void>
struct HasFrameCount : std::false_type {};
template <class D>
struct HasFrameCount<D, std::void_t<decltype(std::declval<const D &>().frameCount())>>
    : std::true_type {};

// The "+ 0" makes the expression valid only for an arithmetic data member, because a member
// function named without a call cannot be added to. This keeps it apart from HasFrameCount.
template <class D, class = void>
struct HasFrameCountMember : std::false_type {};
template <class D>
struct HasFrameCountMember<D, std::void_t<decltype(std::declval<const D &>().frameCount + 0)>>
    : std::true_type {};

// Probed by assignment, so the member must accept an int.
template <class D, class = void>
struct HasColourType : std::false_type {};
template <class D>
struct HasColourType<D, std::void_t<decltype(std::declval<D &>().colourType = 0)>> : std::true_type {};

template <class D, class = void>
struct HasGreyLevels : std::false_type {};
template <class D>
struct HasGreyLevels<D, std::void_t<decltype(std::declval<D &>().greyLevels = 0)>> : std::true_type {};

// Creates the drawer with no parent either way; the caller owns it through the unique_ptr.
template <class D = LEDImageDrawer>
std::unique_ptr<D> make(bool sendMode)
{
    // The (bool, QObject *) form takes the send flag directly. The other form takes a preview
    // flag, which is the opposite of the send flag.
    if constexpr (std::is_constructible_v<D, bool, QObject *>)
        return std::make_unique<D>(sendMode, nullptr);
    else
        return std::make_unique<D>(nullptr, !sendMode); // (screen, preview) drawers
}

// Without either drawArea form, the drawArea wrapper only returns false.
template <class D>
constexpr bool hasSendMode()
{
    return AreaIntoPointer<D>::value || AreaIntoReference<D>::value;
}

// What the play-data path copies from the screen before it draws an area.
template <class D>
void setScreen(D &drawer, int colourType, int height, int greyLevels)
{
    // screenHeight is assigned without a probe, so any drawer passed here must have it; only the
    // colour type and grey levels are optional.
    if constexpr (HasColourType<D>::value)
        drawer.colourType = colourType;
    drawer.screenHeight = height;
    if constexpr (HasGreyLevels<D>::value)
        drawer.greyLevels = greyLevels;
}

template <class D>
bool drawPreview(D &drawer, const QString &id, QImage &out)
{
    if constexpr (PreviewIntoPointer<D>::value)
        return drawer.drawPreview(id, &out);
    else
        return drawer.drawPreview(id, out);
}

template <class D>
bool drawArea(D &drawer, const QRect &rect, KAVInfo *info, const QString &areaBackground,
              const QString &lace, const QString &programBackground, int screenWidth,
              int screenHeight, QImage &out)
{
    // Checked in this order, so a drawer that has both forms uses the pointer form.
    if constexpr (AreaIntoPointer<D>::value)
        return drawer.drawArea(rect, info, areaBackground, lace, programBackground, screenWidth,
                               screenHeight, &out);
    else if constexpr (AreaIntoReference<D>::value)
        return drawer.drawArea(rect, info, areaBackground, lace, programBackground, screenWidth,
                               screenHeight, out);
    else
        return false;
}

template <class D>
QList<QImage> frameImages(const D &drawer)
{
    QList<QImage> frames;
    // An empty list when the drawer has no such member.
    if constexpr (HasFrameImages<D>::value) {
        for (const QImage &frame : drawer.frameImages)
            frames << frame;
    }
    return frames;
}

// -1 when the drawer does not say.
template <class D>
int frameCount(const D &drawer)
{
    // A frameCount() call is preferred over a plain frameCount member when both exist.
    if constexpr (HasFrameCount<D>::value)
        return drawer.frameCount();
    else if constexpr (HasFrameCountMember<D>::value)
        return drawer.frameCount;
    else
        return -1;
}

} // namespace pngdrawer
