#pragma once

#include "model/KAVClock.h"

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class KAVInfo;
class KAVProgram;
class KAVRect;
class KAVScreen;

// Where the areas of a program go: a new area's place, moving and resizing inside the
// screen and the program's border, sizing clock-like areas to their content, the layout
// templates of the simple view, the split window of the professional view and turning
// every area with the screen. It works on screens, programs and areas and plain sizes;
// border heights and the content layout are asked of the services it is given, so it
// needs neither the editing object nor the drawer.
class KAVAreaLayout
{
public:
    static constexpr int kTemplateCount = 14;
    // Side of an area whose drag or value gives none.
    static constexpr int kDefaultSide = 16;
    // Smallest rectangle the split window may give an area.
    static constexpr int kSplitMinWidth = 16;
    static constexpr int kSplitMinHeight = 14;

    // What the drawer reports for an item laid out in an area of a size inside a border:
    // the size the item needs and the size of its content, the border not included.
    struct Layout
    {
        QSize needed;
        QSize content;
    };

    struct Services
    {
        // Height in pixels of the border image a border parameter names; 0 for none.
        std::function<int(const QString &lace)> laceHeight;
        // The drawer's layout of a clock-like item (area width, height, border height).
        std::function<Layout(KAVInfo *item, int width, int height, int lace)> measure;
        // Type of the current area; an area whose type is -1 counts as that type.
        std::function<int()> currentAreaType;
        QStringList dateFormats; // the editing layer's date formats, in its order
        QStringList timeFormats; // and its time formats
    };

    // Makes a new area of a type (with its item) in the first free slot of the program
    // and returns it; nullptr when it cannot (the program is full, the content does not
    // fit the screen).
    using AreaFactory = std::function<KAVRect *(KAVProgram *program, int type)>;

    enum class AddResult { Added, Full, TooSmall };
    // What a refused clock-like area needed (its content with its border) and what the
    // screen inside the program's border offers.
    struct Room
    {
        QSize needed;
        QSize available;
    };

    struct Cell
    {
        int type;
        QRect rect;
    };

    enum class SplitResult { Applied, NotParsed, TooSmall };

    explicit KAVAreaLayout(Services services);

    const Services &services() const { return m_services; }
    // Another layout engine (a test's); an empty one means the drawer-less default.
    void setMeasure(std::function<Layout(KAVInfo *, int, int, int)> measure)
    {
        settleNaturalSizes();
        m_services.measure = std::move(measure);
    }

    // ---- types and plain rectangles ---------------------------------------------------
    static bool isClockLike(int type);
    int effectiveType(const KAVRect *rect) const;
    bool isClockLike(const KAVRect *rect) const;
    // The screen inside the border: (lace, lace, width - 2 lace, height - 2 lace).
    static QRect innerRect(QSize screen, int lace);

    // A new area before its content is fitted: the first area of a program fills the
    // inner screen, later ones are a square of the screen height (80 wide for a date).
    static QRect newAreaRect(QSize screen, int lace, bool first, int type);
    // Moved so that its right edge is the last column inside the border.
    static QRect atRightEdge(QRect rect, int screenWidth, int lace);
    // Where a new area of rect's size goes among the program's areas: the highest free place
    // inside the border, the rightmost of its row (new areas appear at the right); at the
    // right edge, over the others, when no place is free.
    static QRect freePlace(const KAVProgram *program, QRect rect, QSize screen, int lace);
    // A left (or top) value for an area of the given width (or height): moved back so
    // that the area ends inside the border, never before the border.
    static int movedOnAxis(int value, int size, int screenSize, int lace);
    // A width (or height) value for an area starting at pos: none gives the default
    // side, a clock-like area keeps its minimum, and the area ends inside the border.
    static int resizedOnAxis(int value, int pos, int screenSize, int lace, int minimum = 0);
    // The geometry dragged on the canvas, kept inside the border; minimum is the size a
    // clock-like area keeps (an empty size for other areas).
    static QRect placed(const QRect &wanted, QSize screen, int lace, QSize minimum = QSize());
    // Moved, not resized, so that the area ends inside the border.
    static QRect clamped(QRect rect, QSize screen, int lace);
    // The area in slot grown (0), moved left (1), up (2), down (3), right (4), stretched
    // horizontally (5) or vertically (6) up to its neighbours and the border; a null
    // rectangle for an empty slot or another type.
    static QRect expanded(const KAVProgram *program, int slot, int type, QSize screen, int lace);
    // True when the area lies wholly inside the border.
    static bool isInside(const QRect &rect, QSize screen, int lace);

    // ---- new areas ----------------------------------------------------------------------
    // The one way areas are added, by the editor and by the templates: a new area of type
    // at the right edge of the inner screen in the first free slot, with a new item of
    // its type (none for pictures) in the language. A date shows what its size allows, a
    // timer counts the days to tomorrow, a sensor is of kind subType (3 for -1), a caption
    // asks for text, and a clock-like area is sized to its content. nullptr, the program
    // unchanged, when the program is full (Full) or the content cannot fit the screen
    // inside the program's border (TooSmall; room then tells the sizes).
    KAVRect *addArea(const KAVScreen *screen, KAVProgram *program, int type, int subType,
                     int languageIndex, AddResult *result = nullptr,
                     const QDate &today = KAVClock::now().date(), Room *room = nullptr) const;

    // ---- clock-like areas ---------------------------------------------------------------
    // The drawer's layout with the border added on every side.
    Layout measure(KAVInfo *item, int width, int height, int lace) const;
    // Sizes the area to its item: false, nothing changed, when the content cannot fit the
    // inner screen. Empty lace texts stand for the area's and the program's own.
    bool fitToContent(const KAVScreen *screen, const KAVProgram *program, KAVRect *rect,
                      KAVInfo *item, const QString &rectLace = QString(),
                      const QString &programLace = QString()) const;
    // The minimum size of a clock-like area from its first item, as a stored document
    // is read.
    void updateMinimumSize(KAVRect *rect) const;
    // True when every clock-like area of the program fits inside a border of that height.
    bool clockAreasFit(const KAVProgram *program, QSize screen, int lace) const;
    // Chooses what a new date item shows for an area of a size: date, week and time as
    // many lines and as wide as fit, the time at least.
    void fitDateItemToArea(KAVInfo *item, int lace, QSize size,
                           const QDateTime &now = KAVClock::now()) const;
    // Resets a clock-like item to the defaults of its type, keeping a sensor's kind; a
    // timer counts the days to tomorrow.
    static void resetClockItem(KAVInfo *item, const QDate &today = KAVClock::now().date());

    // Natural widths of a default date, timer and lunar item; measured once the drawer
    // is there.
    void measureNaturalSizes(int languageIndex);
    // The same measure, taken when a width is first asked for (only turning the screen
    // asks): it searches the fonts for the items' characters, which the start of the
    // program need not wait for. A new measure or an explicit width takes it first, with
    // the measure and the language it was asked with.
    void measureNaturalSizesOnNeed(int languageIndex);
    // Takes a measure asked for on need now, if it is still to be taken.
    void settleNaturalSizes() const;
    void setNaturalWidth(int type, int width);
    int naturalWidth(int type) const;

    // ---- templates ------------------------------------------------------------------------
    // The cells of a template in an inner screen of width by height, relative to its top
    // left corner; date is the size a date area needs. Templates 10 and 12 fall back to 0
    // when the date does not fit. Empty for an index outside 0..13.
    static QVector<Cell> templateCells(int index, int width, int height, QSize date);
    // Arranges the program's caption, picture, dial and date areas by template index
    // (negative: 0); other areas keep their geometry. Areas the template has no place
    // for are deleted (counted in removed); missing ones come from newArea. False,
    // nothing changed, for an index of 14 or more.
    bool applyTemplate(const KAVScreen *screen, KAVProgram *program, int index,
                       int languageIndex, const AreaFactory &newArea,
                       int *removed = nullptr) const;

    // ---- after a change of the screen size ----------------------------------------------
    // Keeps the program's areas inside the border; dx > 0 moves them right with a grown
    // screen. The simple view re-applies the program's template. Returns the number of
    // areas deleted (content that no longer fits, or no place in the template).
    int relayoutProgram(const KAVScreen *screen, KAVProgram *program, int dx,
                        int languageIndex, const AreaFactory &newArea) const;
    int relayoutAllPrograms(const KAVScreen *screen, int dx, int languageIndex,
                            const AreaFactory &newArea) const;

    // ---- rotation -------------------------------------------------------------------------
    bool canRotate(const KAVScreen *screen, int code) const;
    // Turns every area back to rotation 0 and stores the unrotated size.
    void unrotateScreen(KAVScreen *screen) const;
    // Stores code and turns every area of the unturned screen by code quarter turns;
    // codes outside 1..3 change nothing. Returns the number of date, timer and lunar
    // areas removed because the turned screen is too narrow for them.
    int rotateScreen(KAVScreen *screen, int code) const;
    // Keeps an area inside a screen of width by height with a border of lace.
    void fitToScreenSize(KAVRect *rect, int lace, int width, int height) const;

    // ---- split window ---------------------------------------------------------------------
    bool canSplitProgram(const KAVProgram *program) const;
    // "width-height-lace-" and the areas in slot order (see KAVRectSplit).
    QString splitDescription(const KAVScreen *screen, const KAVProgram *program) const;
    // Gives each area the rectangle of split variant index for its type.
    SplitResult applySplit(const KAVScreen *screen, KAVProgram *program, int index) const;
    // The split variants, those that keep more of the areas' present order (left to right,
    // then top to bottom) first; variants that keep as much stay in their own order.
    QList<int> splitVariantOrder(const KAVScreen *screen, const KAVProgram *program) const;

private:
    int laceOf(const QString &lace) const;
    void finishTurn(KAVScreen *screen, int code, int W, int H) const;
    bool isStopwatchBar(const KAVInfo *item) const;

    Services m_services;
    // (filled on need by the const accessors)
    mutable int m_naturalDate = 0;
    mutable int m_naturalTimer = 0;
    mutable int m_naturalLunar = 0;
    // the language of a measure still to be taken; -1: none
    mutable int m_naturalLanguage = -1;
};
