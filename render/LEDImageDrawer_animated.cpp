// The animated caption: one line of text at rest in the area (the still image), and in send
// mode every frame of its style, drawn on one canvas and copied out frame by frame.
#include "render/LEDImageDrawer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "model/KAVInfo.h"
#include "model/KAVRandom.h"
#include "render/LEDAnimationSteps.h"

using namespace animationsteps;

namespace {

constexpr double kPi = 3.141592653589793;

// One send-mode animation: the records, the canvas and the frames made so far.
class Animation
{
public:
    // Centres the text image in the area. For example, W=64 and Tw=40 give ox=12. The painter
    // stays open on the canvas until the destructor, so every step draws onto the same canvas. xs
    // holds each character's resting left edge, summed from ox: widths {10,12} give xs {12,22}.
    Animation(int w, int h, const TextImage &text, const QColor &background, int charSP,
              QList<QImage> *frames)
        : W(w), H(h), Tw(text.image.width()), Th(text.image.height()), ox((w - Tw) / 2),
          oy((h - Th) / 2), text(text), bg(background), charSP(charSP), frames(frames),
          limit(frameLimit(w, h)), canvas(w, h, QImage::Format_ARGB32)
    {
        canvas.fill(bg);
        painter.begin(&canvas);
        int x = ox;
        for (int w : text.widths) {
            xs << x;
            x += w;
        }
    }
    // Ends the painter once run has finished; the frames already hold their own copies of the
    // canvas.
    ~Animation() { painter.end(); }

    const int W, H, Tw, Th, ox, oy;
    // A reference only, so the TextImage passed in must outlive the Animation; drawAnimatedCaption
    // keeps it as a local across the whole run.
    const TextImage &text;
    const QColor bg;
    const int charSP;
    // Not owned: the frames are appended to the list the caller passes in.
    QList<QImage> *frames;
    const int limit;
    QImage canvas;
    QPainter painter;
    QVector<int> xs;

    int n() const { return text.chars.size(); }
    const QImage &c(int i) const { return text.chars.at(i); }
    int w(int i) const { return text.widths.at(i); }
    // Every character has the text image's full height, whatever its index.
    int h(int) const { return Th; }

    // Source composition replaces pixels, alpha included, with the background instead of blending
    // onto them. save and restore put back whatever composition mode was set before. A zero or
    // negative size draws nothing.
    void clear(int x, int y, int w, int h)
    {
        if (w <= 0 || h <= 0)
            return;
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(x, y, w, h), bg);
        painter.restore();
    }
    void clear() { clear(0, 0, W, H); }
    void draw(int x, int y, const QImage &image)
    {
        if (!image.isNull())
            painter.drawImage(x, y, image);
    }
    // Lighten keeps the brighter value of each channel, so the background corners of a transformed
    // character do not cover a neighbour's ink.
    void drawLighten(int x, int y, const QImage &image)
    {
        painter.setCompositionMode(QPainter::CompositionMode_Lighten);
        draw(x, y, image);
    }
    // Appends a copy of the canvas; false once the frame memory is full (the style ends).
    bool emitFrame()
    {
        frames->append(canvas.copy());
        // The frame that reaches the limit is still kept. With a limit of 3, the third append
        // returns false and the style stops there.
        return frames->size() < limit;
    }

    void run(int style);

private:
    // A non-positive size gives a null image, which draw skips, so a step at size zero leaves an
    // empty frame.
    static QImage scaled(const QImage &image, int w, int h)
    {
        if (w <= 0 || h <= 0)
            return QImage();
        return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }

    void slideFromRight();
    void slideFromLeft();
    void drop();
    void rise();
    void appear();
    void wave();
    void zoom();
    void shear();
    void shake();
    void grow();
    void shrink();
    void spin();
    void roll();
    void flip();
    void ripple();
    void pendulum();
    void cards(bool whole);
    void fly();

public:
    // Style 16 needs the text again at smaller sizes.
    QVector<TextImage> levels;
    void trackWithDepth();
};

// Any style number outside 0 to 19 emits no frame at all, so the caller's frame count stays 0.
void Animation::run(int style)
{
    switch (style) {
    case 0: slideFromRight(); break;
    case 1: slideFromLeft(); break;
    case 2: drop(); break;
    case 3: rise(); break;
    case 4: appear(); break;
    case 5: wave(); break;
    case 6: zoom(); break;
    case 7: shear(); break;
    case 8: shake(); break;
    case 9: grow(); break;
    case 10: shrink(); break;
    case 11: spin(); break;
    case 12: roll(); break;
    case 13: flip(); break;
    case 14: ripple(); break;
    case 15: pendulum(); break;
    case 16: trackWithDepth(); break;
    case 17: cards(false); break;
    case 18: cards(true); break;
    case 19: fly(); break;
    default: break;
    }
}

// Each character in turn enters from the right edge, s = W/8 pixels a frame. Its position is
// clamped to its rest place so the last frame lands exactly there. Clearing from q to the right
// edge erases the last position and leaves the characters already placed. Trace with W=64, s=8,
// xs[i]=20: q runs 56, 48, 40, 32, 24, 20, then p=12 ends the loop.
void Animation::slideFromRight()
{
    const int s = std::max(W / 8, 1);
    for (int i = 0; i < n(); ++i) {
        for (int p = W - s; p >= xs[i] - s + 1;) {
            const int q = std::max(p, xs[i]);
            clear(q, 0, W - q, H);
            draw(q, oy, c(i));
            if (!emitFrame())
                return;
            p = q - s;
        }
    }
}

// The characters come in from the left, last one first. X is where the slot for the next character
// ends, counted back from the text's right end, and each character's rest place e sits a width and
// a spacing before it.
void Animation::slideFromLeft()
{
    const int s = std::max(W / 8, 1);
    int X = ox + Tw + charSP;
    for (int i = n() - 1; i >= 0; --i) {
        const int e = X - w(i);
        for (int p = s - w(i); p <= e + s - 1;) {
            const int q = std::min(p, e);
            clear(0, 0, w(i) + q + charSP, H);
            draw(q, oy, c(i));
            if (!emitFrame())
                return;
            p = q + s;
        }
        X = e - charSP;
    }
}

// Each character falls from nearly above the area (y = 8 - Th) in steps of H/8, clamped to oy on
// its last frame. Only its own column is cleared, so the others stay put.
void Animation::drop()
{
    const int s = std::max(H / 8, 1);
    for (int i = 0; i < n(); ++i) {
        for (int y = 8 - Th; y <= oy + s - 1;) {
            const int q = std::min(y, oy);
            clear(xs[i], 0, w(i), H);
            draw(xs[i], q, c(i));
            if (!emitFrame())
                return;
            y = q + s;
        }
    }
}

// Same as drop, but the character rises from 8 pixels above the bottom edge.
void Animation::rise()
{
    const int s = std::max(H / 8, 1);
    for (int i = 0; i < n(); ++i) {
        for (int y = H - 8; y >= oy - s + 1;) {
            const int q = std::max(y, oy);
            clear(xs[i], 0, w(i), H);
            draw(xs[i], q, c(i));
            if (!emitFrame())
                return;
            y = q - s;
        }
    }
}

// One empty frame first, then one more character revealed per frame.
void Animation::appear()
{
    clear();
    if (!emitFrame())
        return;
    for (int i = 0; i < n(); ++i) {
        clear(xs[i], 0, w(i), H);
        draw(xs[i], oy, c(i));
        if (!emitFrame())
            return;
    }
}

// Y is a queue of heights. Y[0] moves a pixels per frame and reverses at oy ± 5a, and each frame
// every character takes its left neighbour's height, so a triangle wave runs along the text. The
// pre-roll spreads the wave over the characters before the first frame.
void Animation::wave()
{
    int a = std::max((H - Th) / 10, 1);
    const int top = oy - 5 * a;
    const int bottom = oy + 5 * a;
    QVector<int> Y(n(), oy);
    for (int pass = 0; pass < n() - 1; ++pass) {
        if (Y[0] == top || Y[0] == bottom)
            a = -a;
        for (int k = n() - 2; k >= 1; --k)
            Y[k] = Y[k - 1];
        Y[0] -= a;
    }
    // The style ends 18 frames after the last character first rises above its rest row.
    int counter = -1;
    for (;;) {
        clear();
        for (int i = 0; i < n(); ++i)
            draw(xs[i], Y[i], c(i));
        if (!emitFrame())
            return;
        if (counter == -1) {
            if (Y[n() - 1] < oy)
                counter = 0;
        } else if (++counter == 18) {
            return;
        }
        for (int k = n() - 1; k >= 1; --k)
            Y[k] = Y[k - 1];
        if (Y[0] == top || Y[0] == bottom)
            a = -a;
        Y[0] -= a;
    }
}

void Animation::zoom()
{
    // A text narrower or lower than ten pixels still grows by a pixel a step.
    const int sx = std::max(Tw / 10, 1);
    const int sy = std::max(Th / 10, 1);
    // The text grows one step a frame until it is wider than the area, then shrinks. The first
    // size below Tw is replaced by the text itself, and that frame is the last. Trace with Tw=40,
    // W=64, sx=4: k=17 gives 68 > 64 and the shrink starts; k=9 gives 36 < 40 and the style ends
    // at rest. The first frame, at k=0, is empty.
    enum { Grow, Shrink, Done } phase = Grow;
    for (int k = 0;;) {
        QImage S = scaled(text.image, sx * k, sy * k);
        const int sw = S.isNull() ? 0 : S.width();
        if (phase == Grow && sw > W)
            phase = Shrink;
        else if (phase == Shrink && sw < Tw) {
            phase = Done;
            S = text.image;
        }
        clear();
        draw((Tw - (S.isNull() ? 0 : S.width())) / 2 + ox, oy, S);
        if (!emitFrame() || phase == Done)
            return;
        k += phase == Grow ? 1 : -1;
    }
}

void Animation::shear()
{
    for (int a : shearAngles()) {
        clear();
        // Row r is shifted right by (Th - r) times tan(a), so the top leans furthest. With a=45
        // and Th=16, row 0 moves 16 pixels and row 14 moves 2.
        const double t = std::tan(a * kPi / 180.0);
        for (int r = 0; r < Th - 1; ++r)
            painter.drawImage(ox + int((Th - r) * t), oy + r, text.image, 0, r, Tw, 1);
        if (!emitFrame())
            return;
    }
}

void Animation::shake()
{
    // 29 frames move each character 5 pixels in one of four directions, picked by the low two bits
    // of a random number. The 30th frame shows the text at rest.
    for (int k = 0; k < 30; ++k) {
        clear();
        if (k < 29) {
            for (int i = 0; i < n(); ++i) {
                int x = xs[i];
                int y = oy;
                switch (KAVRandom::next() & 3) {
                case 0: x -= 5; break;
                case 1: y -= 5; break;
                case 2: x += 5; break;
                default: y += 5; break;
                }
                draw(x, y, c(i));
            }
        } else {
            draw(ox, oy, text.image);
        }
        if (!emitFrame())
            return;
    }
}

void Animation::grow()
{
    // Each character grows in 11 frames from nothing to full size, anchored to the bottom of the
    // text line.
    for (int i = 0; i < n(); ++i) {
        for (int k = 0; k <= 10; ++k) {
            clear(xs[i], 0, w(i), Th);
            const QImage S = scaled(c(i), int(w(i) / 10.0 * k), int(h(i) / 10.0 * k));
            draw(xs[i], h(i) + oy - S.height(), S);
            if (!emitFrame())
                return;
        }
    }
}

void Animation::shrink()
{
    for (int i = 0; i < n(); ++i) {
        // The factor starts where the character fills the area's height and falls by 0.1 down to
        // 1. The small tolerance lets the repeated subtraction still reach 1. With H=32 and Th=16
        // that is 2.0 down to 1.0, 11 frames. The characters already finished are redrawn at rest
        // because clear() wipes the whole canvas.
        for (double f = double(H) / h(i); f >= 1 - 0.0001; f -= 0.1) {
            clear();
            for (int j = 0; j < i; ++j)
                draw(xs[j], oy, c(j));
            clear(xs[i], 0, w(i), H);
            const QImage S = scaled(c(i), int(w(i) * f), int(h(i) * f));
            draw(xs[i], h(i) + oy - S.height(), S);
            if (!emitFrame())
                return;
        }
    }
}

void Animation::spin()
{
    // 25 frames, 0 to 360 degrees in steps of 15. The turned image is larger than the character,
    // so it is centred on the character's slot.
    for (int a = 0; a < 361; a += 15) {
        clear();
        for (int i = 0; i < n(); ++i) {
            QTransform t;
            t.translate(w(i) / 2, h(i) / 2);
            t.rotate(a);
            const QImage R = c(i).transformed(t, Qt::FastTransformation);
            drawLighten(xs[i] + (w(i) - R.width()) / 2, oy + (h(i) - R.height()) / 2, R);
        }
        if (!emitFrame())
            return;
    }
}

void Animation::roll()
{
    // Areas narrower than 32 pixels still roll a pixel a frame.
    const int s = std::max(W / 32, 1);
    // A is the angle added per frame so the text turns about 720 degrees while it travels from the
    // right edge to ox. With W=64 and ox=12: s=2, 52/2 = 26 steps, A = 720/26 = 27. t is declared
    // outside the loop, so the rotation accumulates from frame to frame.
    const int A = 720 / std::max((W - ox) / s, 1);
    QTransform t;
    for (int p = W - s; p >= ox - s + 1; p -= s) {
        clear();
        if (ox < p) {
            t.rotate(-A);
            painter.save();
            int x = p;
            for (int i = 0; i < n(); ++i) {
                const QImage R = c(i).transformed(t, Qt::FastTransformation);
                drawLighten(x, oy + (h(i) - R.height()) / 2, R);
                x += w(i);
            }
            painter.restore();
        } else {
            draw(ox, oy, text.image);
        }
        if (!emitFrame())
            return;
    }
}

void Animation::flip()
{
    // Areas lower than 8 pixels still fold a pixel a frame.
    int s = std::max(H / 8, 1);
    // Each character is turned upside down in place (mirrored both ways), so the characters keep
    // their order while appearing upside down.
    QImage turned(Tw, Th, QImage::Format_ARGB32);
    turned.fill(bg);
    {
        QPainter p(&turned);
        int x = 0;
        for (int i = 0; i < n(); ++i) {
            p.drawImage(x, 0, c(i).mirrored(true, true));
            x += w(i);
        }
    }
    const QImage *shown = &turned;
    // The upside-down text is squashed s rows a frame. Then the upright text grows back with the
    // step negated. Trace with Th=16, s=4: heights 16, 12, 8, 4, 0 (empty frame), 4, 8, 12, 16.
    // Reaching 20 = Th - s ends the style after the full-height frame.
    for (int h = Th;;) {
        clear();
        const QImage S = scaled(*shown, Tw, h);
        const int top = s > 0 ? oy + Th : oy + Th - S.height();
        draw(ox, top, S);
        if (!emitFrame())
            return;
        h -= s;
        if (h < 1) {
            shown = &text.image;
            h = -h;
            s = -s;
        }
        // An overshoot of less than one step is snapped to Th, so the last frame always shows the
        // text at full height.
        if (s < 0 && Th < h && h <= Th - s - 1)
            h = Th;
        if (s < 0 && h == Th - s)
            return;
    }
}

void Animation::ripple()
{
    // Hs is a queue of character heights, each drawn bottom-aligned. The first character squashes
    // by d a frame and its height passes to the right one character per frame. At zero, d turns
    // negative and the first character grows back, clamped at Th.
    QVector<int> Hs(n(), Th);
    // Texts lower than 16 pixels still squash by a pixel a frame.
    int d = std::max(Th / 16, 1);
    for (;;) {
        clear();
        for (int i = 0; i < n(); ++i) {
            const QImage S = scaled(c(i), w(i), Hs[i]);
            draw(xs[i], h(i) + oy - S.height(), S);
        }
        if (!emitFrame())
            return;
        if (Hs[0] < d && d > 0) {
            d = -d;
            Hs[0] = 0;
        }
        if (Hs[n() - 1] == Th && d < 0)
            return;
        for (int k = n() - 1; k >= 1; --k)
            Hs[k] = Hs[k - 1];
        Hs[0] -= d;
        if (d < 0 && Hs[0] >= Th)
            Hs[0] = Th;
    }
}

void Animation::pendulum()
{
    for (int a : pendulumAngles()) {
        clear();
        for (int i = 0; i < n(); ++i) {
            QTransform t;
            t.translate(0, h(i));
            t.rotate(a);
            const QImage R = c(i).transformed(t, Qt::FastTransformation);
            // For angles below one degree, the turned image is moved left by the lean Th times
            // tan(a). With a=-30 and Th=16 that is 9 pixels.
            const int dx = int(h(i) * std::tan(a * kPi / 180.0));
            draw(xs[i] - (a < 1 ? std::abs(dx) : 0), h(i) + oy - R.height(), R);
        }
        if (!emitFrame())
            return;
    }
}

void Animation::trackWithDepth()
{
    int step = 0;
    // Each frame places character i at track point index[i] and draws it at the size level that
    // point's scale selects. Every index then advances by one, wrapping at P, until the first
    // character's index comes back to 0. The levels must already be filled; drawAnimatedCaption
    // adds them for style 16.
    const QVector<TrackPoint> points = track(W, w(0), h(0), oy, &step);
    const int P = points.size();
    QVector<int> index = trackStarts(n(), P, h(0), charSP, step);
    do {
        clear();
        for (int i = 0; i < n(); ++i) {
            const TrackPoint &pt = points.at(index[i]);
            const int level = std::clamp(trackLevel(pt.scale), 0, int(levels.size()) - 1);
            const TextImage &records = levels.at(level);
            // A level's records are drawn only for the characters that level has.
            if (i < records.chars.size())
                drawLighten(pt.x, pt.y, records.chars.at(i));
        }
        if (!emitFrame())
            return;
        for (int &k : index)
            k = (k + 1) % P;
    } while (index[0] != 0);
}

void Animation::cards(bool whole)
{
    // Each factor sets the drawn width as a fraction of the full width. A negative factor mirrors
    // the image so the back shows, like a card turning. The image stays centred on the whole text
    // or on each character's slot.
    for (double f : cardFactors()) {
        clear();
        if (whole) {
            const int sw = int(Tw * std::fabs(f));
            QImage S = scaled(text.image, sw, Th);
            if (f < 0)
                S = S.mirrored(true, false);
            draw((Tw - sw) / 2 + ox, oy, S);
        } else {
            for (int i = 0; i < n(); ++i) {
                const int sw = int(w(i) * std::fabs(f));
                QImage S = scaled(c(i), sw, h(i));
                if (f < 0)
                    S = S.mirrored(true, false);
                draw(xs[i] + (w(i) - sw) / 2, oy, S);
            }
        }
        if (!emitFrame())
            return;
    }
}

void Animation::fly()
{
    struct Flight
    {
        double x, target, y, turn, xStep, yStep;
        QTransform transform;
    };
    QVector<Flight> flights;
    for (int i = 0; i < n(); ++i) {
        // Each character starts at the right edge (x=W, y=0) and covers the way to its rest place
        // in 16 steps, turning 22.5 degrees a step, one full turn. With W=64, xs[i]=12 and oy=8:
        // xStep = 3.25 and yStep = 0.5.
        Flight f{double(W), double(xs[i]), 0.0, 22.5, (W - xs[i]) * 0.0625, oy * 0.0625, {}};
        f.transform.translate(w(i) / 2, h(i) / 2);
        flights << f;
    }
    const int last = n() - 1;
    for (bool done = false; !done;) {
        clear();
        for (int i = 0; i < n(); ++i) {
            Flight &f = flights[i];
            QImage image;
            // A character is drawn unturned before it starts and after it lands; landing snaps it
            // exactly to its rest place.
            if (f.x <= f.target || std::fabs(f.x - W) < 0.1) {
                if (f.x <= f.target) {
                    f.x = f.target;
                    f.y = oy;
                }
                image = c(i);
            } else {
                image = c(i).transformed(f.transform, Qt::FastTransformation);
            }
            draw(int((w(i) - image.width()) / 2 + f.x), int(f.y) + (h(i) - image.height()) / 2,
                 image);
            // The frame in which the last character lands is still emitted before the loop ends.
            if (i == last && std::fabs(f.x - f.target) < 0.1) {
                done = true;
                break;
            }
            const bool flying = f.x > f.target;
            f.x -= f.xStep;
            f.y = std::min(f.y + f.yStep, double(oy));
            f.transform.rotate(f.turn);
            // The next character waits while this one is still outside the area; one at
            // rest lets it go, or a character resting near the right edge would hold the
            // rest back for ever.
            if (flying && Th + f.x > W && i != last)
                break;
        }
        if (!emitFrame())
            return;
    }
}

} // namespace

bool LEDImageDrawer::drawAnimatedCaption(const QRect &rect, KAVInfo *info,
                                         const QString &areaBackground, QImage *out)
{
    const int W = rect.width();
    const int H = rect.height();
    // An empty area or a missing item or output is refused without touching any state.
    if (W < 1 || H < 1 || !info || !out)
        return false;
    m_contentWidth = 0;
    m_contentHeight = 0;

    QStringList chars = animationCharacters(info);
    if (chars.isEmpty()) {
        // An empty text shows the empty area and plays no frame, never the frames of the
        // item rendered before it.
        *out = QImage(W, H, QImage::Format_ARGB32);
        out->fill(backgroundColour);
        if (sendMode) {
            frameImages.clear();
            m_frameCount = 0;
        }
        return true;
    }

    const int style = info->showStyle();
    // Brings any rotation into the range 0 to 3; -1 becomes 3.
    const int rotate = ((info->rotate() % 4) + 4) % 4;
    const int charSP = info->charSP();
    const QFont font = animationFont(info, W, H, style);
    textFont = font;
    chars = fitCharacters(chars, font, rotate, charSP, W);
    m_contentWidth = W;
    m_contentHeight = H;

    const LEDTextPen pen = textPen(info, colourType);
    const TextImage text =
        renderTextImage(chars, font, rotate, charSP, info->addY(), pen, backgroundColour, W, H);
    const int Tw = text.image.width();
    const int Th = text.image.height();

    QImage still(W, H, QImage::Format_ARGB32);
    still.fill(backgroundColour);
    {
        QPainter p(&still);
        p.drawImage((W - Tw) / 2, (H - Th) / 2, text.image);
    }
    *out = still;

    // The preview gets only the still image; the frames of an earlier send are left as they are.
    if (!sendMode) {
        applyAreaBackground(areaBackground, out);
        return true;
    }

    frameImages.clear();
    m_frameCount = 0;
    // For these two styles, text at least as tall as the area gives a single frame cut from the
    // middle of the text image.
    if ((style == 5 || style == 10) && Th >= H) {
        frameImages << text.image.copy((Tw - W) / 2, (Th - H) / 2, W, H);
        m_frameCount = 1;
        return true;
    }
    Animation animation(W, H, text, backgroundColour, charSP, &frameImages);
    if (style == 16) {
        animation.levels << text;
        // Levels 1 to 7 cut the pixel size by 10% each. A 20 px font gives 10 px at level 5.
        for (int level = 1; level <= 7; ++level) {
            const QFont smaller = scaledFont(font, int(font.pixelSize() * (1 - 0.1 * level)));
            animation.levels << renderTextImage(chars, smaller, rotate, charSP, info->addY(), pen,
                                                backgroundColour, W, H);
        }
    }
    animation.run(style);
    // The frame count is read only after the run, because each style decides how many frames it
    // emits.
    m_frameCount = frameImages.size();
    return true;
}
