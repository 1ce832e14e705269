#pragma once

#include <QBitArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

#include "model/KAVPublicTools.h"
#include "render/LEDBackground.h"

class KAVInfo;
class KAVProgram;
class KAVRect;
class KAVResource;
class KAVScreen;
class LEDPreviewWork;
class QFontMetrics;
class QTextDocument;
struct CaptionLayouts;

// One laid-out text piece: what to draw, in which colour and font, where in the area.
struct LEDTextPiece
{
    LEDTextPiece() = default;
    LEDTextPiece(const QString &text, const QString &colour, const QRect &rect, int pieceCode)
        : text(text), colour(colour), rect(rect), pieceCode(pieceCode)
    {
    }

    QString text;
    QString colour = QStringLiteral("#ff0000");
    QRect rect;
    // Sensor pieces: 0 fixed text, 1 a digit position, 2 a sign position, 3 a self-defined
    // text; 0 for every other piece.
    int pieceCode = 0;
    int secondNumber = 0;
    QFont font;
};

// One line or column of a caption as laid out: its text, its extent across the text
// direction and along it, in pixels, and whether its paragraph reads right to left.
struct LEDTextRun
{
    QString text;
    int thickness = 0;
    int length = 0;
    bool rightToLeft = false;
};

// How the characters of a text item are coloured: all in one colour, each in its own
// colour from the screen's palette (never the colour of the one before), or drawn white and
// coloured by a texture picture once the text is drawn.
struct LEDTextPen
{
    enum Mode { Fixed, Random, Texture };
    Mode mode = Fixed;
    QColor colour = QColor(Qt::red);
    QStringList palette;
    // The resource path of the texture (Texture mode).
    QString texture;
    // The palette index of the character drawn last; 0 before the first of a strip or page,
    // so that the first character never takes the palette's first colour.
    int previous = 0;

    void restart() { previous = 0; }
    // The colour of the next character (the fixed colour unless Random).
    QColor next();
};

// One unit of a stopwatch sensor: its length, the modulus of its count, caption, digits,
// whether it is shown and the text it starts with.
struct LEDTimerUnit
{
    int unitMs = 0;
    int range = 0;
    QString caption;
    int digits = 2;
    bool shown = false;
    QString text;
};

// Draws one content item of one area exactly as the screen shows it: area previews for
// the editor (preview mode) and the frames the play data encodes (send mode). After each
// drawArea the frame count, content size, frames and layout lists describe the result.
class LEDImageDrawer : public QObject
{
    Q_OBJECT
public:
    explicit LEDImageDrawer(bool sendMode, QObject *parent = nullptr);
    // Reads backgrounds and borders from that catalogue (the process-wide one when null).
    LEDImageDrawer(bool sendMode, QObject *parent, KAVResource *resource);
    ~LEDImageDrawer() override;

    // Frames of the last send-mode video or animated-caption render.
    QList<QImage> frameImages;
    // The layout engine's texts with their colours and rectangles (parallel lists).
    QStringList layoutTexts;
    QStringList layoutColours;
    QVector<QRect> layoutRects;
    const bool sendMode;
    // The font of the last text drawn.
    QFont textFont;
    // Copied from the screen before drawing: 0 single, 1 dual, 2 full colour.
    int colourType = 0;
    // The screen height in pixels; previews copy it, LEDManager sets it for layouts.
    int screenHeight = 0;
    // The screen's grey-level parameter plus 1.
    int greyLevels = 8;
    // The pieces of the last sensor layout, in drawing order.
    QVector<LEDTextPiece> sensorPieces;
    // Fill of rendered text images: black, or the area's "bkclr-" colour.
    QColor backgroundColour = QColor(Qt::black);
    // The numbers of the last timer layout joined by "|".
    QString timerDigits;
    // The dial's date and week lines of the last dial layout: measured sizes and texts.
    QSize dialDateSize;
    QSize dialWeekSize;
    QString dialDateText;
    QString dialWeekText;
    // The units of the last stopwatch sensor read by timerTexts.
    QVector<LEDTimerUnit> timerUnits;

    int frameCount() const { return m_frameCount; }
    int contentWidth() const { return m_contentWidth; }
    int contentHeight() const { return m_contentHeight; }
    KAVResource *resource() const { return m_resource; }
    LEDBackground &background() { return m_background; }

    // Renders info, an item of the area at rect (screen pixels), into out: the part of the
    // area a screen of screenW x screenH shows (see shownPart). areaBackground is the area's
    // background parameter, "-K)H(V-" and its texture index; the program background is used
    // by previews only. False, out untouched, when nothing is drawn.
    bool drawArea(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                  const QString &lace, const QString &programBackground, int screenW, int screenH,
                  QImage *out);
    // The preview of "screen-K)SP(V-program-K)SP(V-area-K)SP(V-item-K)SP(V-nonce"; an item
    // index equal to the number of items gives the outlined, transparent placeholder.
    // Large pictures are drawn by work when one is given (their previews come at once, as
    // the last drawing or the outline); without it every preview is drawn on the spot.
    bool drawPreview(const QString &id, QImage *out);
    void setPreviewWork(LEDPreviewWork *work);
    // An area's outline on a transparent picture of that size; null for an empty size.
    static QImage areaOutline(const QSize &size);
    // The part of an area (screen pixels) that a screen of screenW x screenH shows, empty
    // when it shows none; the whole area when a side of the screen is 0 or less. The editor
    // keeps areas on their screen; one reaching far past it (a hand-made or damaged
    // document) would ask for pictures of gigabytes that nobody sees.
    static QRect shownPart(const QRect &area, int screenW, int screenH);

    // Composes a background into image in place and hands the result to out: a texture
    // colours every non-black pixel, then a picture fills the black ("XC" pictures colour
    // the non-black instead). width and height are not used.
    static void applyBackground(QImage &image, LEDBackground *background, QImage *out, int width,
                                int height);
    // Every pixel grey by its channels, (5 R + 16 G + 11 B) >> 5; alpha unchanged.
    static void toGray(QImage *image);
    // The source turned a quarter counter-clockwise, a quarter clockwise and a half turn
    // (new images start opaque black); false with the outputs untouched for a null source.
    static bool rotatedCopies(const QImage &source, QImage &out270, QImage &out90, QImage &out180);

    // Lays out a dial, date, timer, lunar or sensor item for an area of w × h less margin on
    // every side and answers the size it needs: the larger of the content and the area in
    // each dimension (0 × 0 for other items). Fills the layout members and content size.
    QSize calculateLayout(KAVInfo *item, int width, int height, int margin);
    // Sum of the advances of the text's characters, each measured alone (no kerning).
    static int charAdvanceSum(const QFontMetrics &metrics, const QString &text);
    static int listAdvanceSum(const QFontMetrics &metrics, const QStringList &texts);
    // A timer's count stands character by character in slots this wide (a space takes a
    // digit's room); the count is as wide as its slots together.
    static int timerSlotWidth(const QFontMetrics &metrics, QChar c);
    static int timerCountWidth(const QFontMetrics &metrics, const QString &count);
    // One character of a timer's count on a transparent image of that size, as the
    // controller shows it in its slot: a digit from the left edge, anything else centred,
    // both on the font's base line; a glyph whose ink reaches past the image's sides is
    // moved just far enough to keep it whole (centred when it is wider than the image).
    static QImage timerGlyph(const QSize &size, QChar c, const QString &colour, const QFont &font);
    // A sensor reading as a fixed-width text: (value + 25) scaled by 10^decimals on the
    // exact decimal value, its last width + decimals digits, an optional sign.
    static QString fixedWidthNumber(int width, int decimals, const QString &value, bool showSign,
                                    bool padWithSpaces);
    // The sensor branch of calculateLayout: fills sensorPieces and the content size for an
    // area of areaW × areaH (margin already taken off) and answers the size it needs.
    QSize sensorLayout(KAVInfo *item, int areaW, int areaH, const QFontMetrics &metrics);
    // The eight-in-one readings of a sensor's class list laid out in their grid.
    QSize eightInOneLayout(const QStringList &entries, int align, int areaW, int areaH,
                           const QFontMetrics &metrics);
    // Texts in their colours, centred on one line in their rectangles, on an image of size
    // filled with backgroundColour; false for an empty size.
    bool drawPieces(const QSize &size, const QVector<LEDTextPiece> &pieces, QImage *image) const;
    // The pages of a rich-text rendering cut at its blank rows for an area areaHeight rows
    // high: the first and last row of each page (a page of row -1 is one blank row).
    static QVector<QPair<int, int>> richTextPages(const QImage &rendering, int areaHeight);
    // The same, from which rows of the rendering are blank.
    static QVector<QPair<int, int>> richTextPages(const QBitArray &blankRows, int areaHeight);
    // The last rich-text drawings are kept for a draw of the same text; a project read lets
    // them go with the previews.
    static void forgetKeptRichTexts();
    static int keptRichTexts();
    // Draws a rich-text document into clip; text without a colour of its own is drawn in
    // textColour (the item's foreground), not the palette's black.
    static void paintRichText(QPainter *painter, QTextDocument *document, const QRectF &clip,
                              const QColor &textColour);
    // Rebuilds timerUnits from a stopwatch sensor item.
    void timerTexts(KAVInfo *item);
    // The moment a clock-like item shows: local time for time-zone index 0, else UTC plus
    // the offset of that entry of the time-zone table (UTC past the table).
    QDateTime clockTime(int timeDifference) const;
    // The face of a dial: marks or numerals on the circle of radius, the centre text.
    void drawDialFace(QImage *face, int radius, KAVInfo *info);
    // The smallest area a dial needs: its content, and a face large enough that its date and
    // week lines stand clear of the hands' tails below the centre and inside the ring of
    // its marks. Square; the content size alone for a dial without lines.
    QSize dialMinimumSize(KAVInfo *info);
    // The hand bitmaps of a dial of that radius: 2 pixels wide, 0.6 and 0.8 of it long.
    static void hourHandImage(int length, const QString &colour, QImage *out);
    static void minuteHandImage(int length, const QString &colour, QImage *out);

    // The steps of drawArea, each usable on its own.
    // The drawing rectangle: rect shrunk on every side by the border's image height.
    static QRect drawingRect(const QRect &rect, const QString &lace,
                             const KAVResource *resource = nullptr);
    // Sets backgroundColour from the area's options ("bkclr-<colour>" gives that colour,
    // anything else black) and answers whether the area's preview is outlined.
    bool readAreaOptions(const QString &areaBackground);
    // Preview finish of a rendered item of that type: the program background fills the
    // content's black pixels (pictures and videos excepted), then the outline when asked
    // for. Ends without outline when the program background gives no picture.
    void finishPreview(int type, const QRect &rect, bool outlined, const QString &programBackground,
                       int screenW, int screenH, QImage *out);
    // The part of the program background tiled over the screen that lies under rect fills
    // the pixels of out whose colour is black, pixel by pixel over their overlap. False
    // when the background gives no picture there.
    static bool composeProgramBackground(QImage *out, LEDBackground *background,
                                         const QString &programBackground, const QRect &rect,
                                         int screenW, int screenH);
    // The white dotted outline along the image's edges (every third pixel of each edge).
    static void drawOutline(QImage *out);
    // The area background of a text render in a full-colour preview (no-op otherwise):
    // composed at the content size (the drawer's, unless given).
    void applyAreaBackground(const QString &areaBackground, QImage *image,
                             const QSize &contentSize = QSize()) const;

    // Caption text as drawn: the prompt for a text not yet entered, reversal, trailing
    // spaces and line feeds trimmed (line feeds and "%0A" dropped for a horizontal strip),
    // line feeds written as "%0A".
    static QString captionText(const KAVInfo *item, bool horizontalStrip);
    // The paragraphs of a prepared text: one for a horizontal strip, else split at "%0A"
    // with every empty paragraph a single space.
    static QStringList captionParagraphs(const QString &text, bool horizontalStrip);
    // The colours "random" picks from on a screen of that colour type; empty when none.
    static QStringList randomPalette(int colourType);
    // The pen of a text item's colour value on a screen of that colour type. "random" on a
    // single-colour screen sets the item to "red"; one without a palette draws red.
    static LEDTextPen textPen(KAVInfo *item, int colourType);
    // Colours every non-black pixel of image from the texture, scaled to
    // max(128, min(width, height)) x height and tiled from the top left over background.
    // Nothing when the texture does not load.
    static void colourByTexture(QImage *image, const QString &texture, int width, int height,
                                const QColor &background);
    // The text eight times in colour around (x, y), one pixel off in every direction, the
    // outline the caller then draws the text over; nothing for "random" and "0".
    static void drawOutline(QPainter *painter, int x, int y, const QString &colour,
                            const QString &text);

    // Renderers, one per area type; false (out untouched) until each is written.
    bool drawCaption(const QRect &rect, KAVInfo *info, const QString &areaBackground, QImage *out);
    bool drawPicture(const QRect &rect, KAVInfo *info, QImage *out);
    // Whether the picture a picture item shows takes long to decode (KAVPictureReader::readsLong).
    bool pictureReadsLong(const KAVInfo *info) const;
    bool drawDial(const QRect &rect, KAVInfo *info, const QString &areaBackground, QImage *out);
    bool drawDate(const QRect &rect, KAVInfo *info, const QString &areaBackground, QImage *out);
    bool drawVideo(const QRect &rect, KAVInfo *info, QImage *out);
    bool drawTimer(const QRect &rect, KAVInfo *info, const QString &areaBackground, QImage *out);
    bool drawRichText(const QRect &rect, KAVInfo *info, const QString &areaBackground, QImage *out);
    bool drawAnimatedCaption(const QRect &rect, KAVInfo *info, const QString &areaBackground,
                             QImage *out);
    bool drawSheet(const QRect &rect, KAVInfo *info, const QString &areaBackground, QImage *out);
    bool drawSensor(const QRect &rect, KAVInfo *info, const QString &areaBackground, QImage *out);
    // Every frame of a GIF picture item for the play data: para is the item's text form,
    // "-K)SP(V-" and the area's; frames are adjusted to the area inside its border.
    void renderGifFrames(const QString &para, QVector<QImage> *frames);

private:
    // What a preview id names in the project; no area when it names nothing.
    struct PreviewTarget
    {
        QString id; // without the nonce
        KAVScreen *screen = nullptr; // set as soon as the id names one
        const KAVProgram *program = nullptr;
        KAVRect *area = nullptr;
        KAVInfo *item = nullptr; // null: the empty slot past the last item
    };
    PreviewTarget previewTarget(const QString &id) const;
    // Copies the parameters of the target's screen that drawing reads.
    void takeScreenOf(const PreviewTarget &target);
    bool drawTarget(const PreviewTarget &target, QImage *out);

    int m_frameCount = 0;
    int m_contentWidth = 0;
    int m_contentHeight = 0;
    // Working images of the renderers.
    QImage m_scratch[12];
    QImage m_scratchA;
    QImage m_scratchB;
    // The first adjusts pictures; the second supplies the field separator.
    KAVPublicTools m_adjustTools;
    KAVPublicTools m_tools;
    LEDBackground m_background;
    KAVResource *m_resource;
    QPointer<LEDPreviewWork> m_previewWork;
    // The captions laid out last, kept for the next preview of the same text.
    std::shared_ptr<CaptionLayouts> m_captionLayouts;
};
