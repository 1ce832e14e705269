/*
 * Tests the animated caption of LEDImageDrawer and the step functions of animationsteps. Each item
 * comes from animation() with spacing and vertical offset at zero, and render() draws it on a new
 * drawer into a Rendered record of still image, frames and count. For the styles that move whole
 * characters or rows, each data row's text image and character widths go as a JSON job into a
 * folder of a temporary directory; the peer script animation.py runs once per table, and each row
 * reads its count and frames back by data tag. Each such _data function must call newJobs, then
 * addJob for every row, then runJobs, before the test function calls peerCount.
 */
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "model/KAVInfo.h"
#include "render/LEDAnimationSteps.h"
#include "render/LEDImageDrawer.h"
#include "support/ImageCompare.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

using namespace animationsteps;

namespace {

// The same background argument goes to every drawAnimatedCaption call here, so images from
// separate calls can be compared pixel for pixel.
const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");

// Picks the first registered built-in family whose name contains "hei" in any case; with none it
// takes the first registered family, and with an empty list value(0) gives an empty string.
QString family()
{
    for (const QString &f : testsupport::registerBuiltInFonts())
        if (f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            return f;
    return testsupport::registerBuiltInFonts().value(0);
}

// Spacing and vertical offset are set to zero because writeJob always writes charSP 0 to the peer,
// so the renderer, records() and the peer all lay the text out the same way. The caller owns the
// returned item.
std::unique_ptr<KAVInfo> animation(const QString &text, int style, int fontSize = 9,
                                   int rotate = 0, const QString &colour = QStringLiteral("#ff0000"))
{
    std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::Animation));
    item->setContent(text);
    item->setShowStyle(style);
    item->setFontFamily(family());
    item->setFontSize(fontSize);
    item->setRotate(rotate);
    item->setCharSP(0);
    item->setAddY(0);
    item->setColor(colour);
    return item;
}

// frameCount stays -1 and ok stays false until render() fills them in.
struct Rendered
{
    QImage still;
    QList<QImage> frames;
    int frameCount = -1;
    bool ok = false;
};

// Send mode is the default because only a send render keeps frames; previewLeavesFrames shows a
// preview reports a count of 0.
Rendered render(KAVInfo *item, int w, int h, bool send = true, int colourType = 2)
{
    // A new drawer for each call, so no frames or counts can carry over from an earlier render.
    LEDImageDrawer drawer(send);
    drawer.colourType = colourType;
    Rendered r;
    r.ok = drawer.drawAnimatedCaption(QRect(0, 0, w, h), item, kNoBackground, &r.still);
    // The frame list and the reported count are read separately so that frameCounts can check they
    // agree.
    r.frames = drawer.frameImages;
    r.frameCount = drawer.frameCount();
    return r;
}

// The text image and records the renderer works from, made the same way.
TextImage records(KAVInfo *item, int w, int h)
{
    // The font is chosen for this area and style, then the characters are fitted to width w. Only
    // the fitted list reaches the text image, so text cut off at the edge gives fewer character
    // records and fewer widths in the job.
    const QFont font = animationFont(item, w, h, item->showStyle());
    const QStringList chars =
        fitCharacters(animationCharacters(item), font, item->rotate(), item->charSP(), w);
    return renderTextImage(chars, font, item->rotate(), item->charSP(), item->addY(),
                           LEDImageDrawer::textPen(item, 2), Qt::black, w, h);
}

// Reference image of a single colour, black by default: what an empty frame or a background-only
// result looks like.
QImage filled(int w, int h, const QColor &c = Qt::black)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// Writes the job for the peer; answers its path.
QString writeJob(const QString &folder, const TextImage &text, int w, int h, int style,
                 const QList<quint32> &random = {})
{
    // The job holds the area, an opaque black background, spacing 0, the style, the text image's
    // size, one width per character, the random numbers, and the paths of the saved text image and
    // of the folder for the frames.
    QJsonObject job;
    job[QStringLiteral("W")] = w;
    job[QStringLiteral("H")] = h;
    job[QStringLiteral("bg")] = QJsonArray{0, 0, 0, 255};
    job[QStringLiteral("charSP")] = 0;
    job[QStringLiteral("style")] = style;
    job[QStringLiteral("Tw")] = text.image.width();
    job[QStringLiteral("Th")] = text.image.height();
    QJsonArray widths;
    for (int x : text.widths)
        widths << x;
    job[QStringLiteral("widths")] = widths;
    QJsonArray numbers;
    // Numbers are stored as doubles because a JSON number has no unsigned 32-bit type. A double
    // holds every quint32 exactly.
    for (quint32 r : random)
        numbers << double(r);
    job[QStringLiteral("random")] = numbers;
    const QString png = folder + QStringLiteral("/text.png");
    text.image.save(png);
    job[QStringLiteral("text")] = png;
    job[QStringLiteral("out")] = folder + QStringLiteral("/frames");
    const QString path = folder + QStringLiteral("/job.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(job).toJson());
    return path;
}

// The random numbers of a row of the peer's moving styles: 29 for each character.
QList<quint32> seeds(const TextImage &text)
{
    // The same list is queued into QueuedRandom for the renderer and written to the job, so both
    // sides draw the same numbers in the same order. The product wraps modulo 2^32: i = 2 gives
    // 1013904226.
    QList<quint32> random;
    for (int i = 0; i < 29 * text.chars.size(); ++i)
        random << quint32(i * 2654435761u);
    return random;
}

} // namespace

// The animated caption: the still image, the frames of the 20 styles in send mode, their
// bounds, and the frames of the moving styles against a peer that composes them from the
// character records alone.
class TestAnimation : public QObject
{
    Q_OBJECT

    // The peer's frame counts (and frames) for a whole data table, from one start of the
    // peer: each row's job in a folder of its own.
    std::unique_ptr<QTemporaryDir> m_jobs;
    // Job tags in the order they were added. A tag's index in this list is also the name of its
    // folder.
    QStringList m_jobTags;
    // The peer's frame count for each tag, filled only when the run succeeded.
    QHash<QString, int> m_peerCounts;
    bool m_peerOk = false;

    // Replacing the temporary directory removes the folders of the previous table, so the jobs of
    // different tables never mix.
    void newJobs()
    {
        m_jobs = std::make_unique<QTemporaryDir>();
        m_jobTags.clear();
        m_peerCounts.clear();
        m_peerOk = false;
    }
    void addJob(const QString &tag, const TextImage &text, QSize area, int style, const QList<quint32> &random = {})
    {
        // The folder is named by the index the tag is about to get (the first job is "0"). It is
        // created here because writeJob does not create folders.
        QDir().mkpath(jobFolder(tag, m_jobTags.size()));
        writeJob(jobFolder(tag, m_jobTags.size()), text, area.width(), area.height(), style, random);
        m_jobTags << tag;
    }
    // Without an index the tag is looked up, so a repeated tag resolves to its first folder and an
    // unknown tag to folder "-1".
    QString jobFolder(const QString &tag, int index = -1) const
    {
        return m_jobs->filePath(QString::number(index < 0 ? m_jobTags.indexOf(tag) : index));
    }
    // Runs the peer once for the whole table: the mode first, then every job path in tag order.
    // The trimmed output is read as one count per line, in the same order.
    void runJobs(const QString &mode)
    {
        QStringList args{mode};
        for (int i = 0; i < m_jobTags.size(); ++i)
            args << jobFolder(m_jobTags.at(i), i) + QStringLiteral("/job.json");
        const QList<QByteArray> counts =
            testsupport::runPillowPeer(QStringLiteral("animation.py"), args, {}, &m_peerOk).trimmed().split('\n');
        // A line count that differs from the job count marks the run as failed, and then no counts
        // are stored.
        m_peerOk = m_peerOk && counts.size() == m_jobTags.size();
        for (int i = 0; m_peerOk && i < counts.size(); ++i)
            m_peerCounts.insert(m_jobTags.at(i), counts.at(i).toInt());
    }
    // Answers -1 when the current row has no stored count, which makes the comparison in the test
    // fail.
    int peerCount() const
    {
        return m_peerCounts.value(QString::fromUtf8(QTest::currentDataTag()), -1);
    }

private slots:
    void textPreparation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QString>("sameAs");
        QTest::newRow("prompt") << "DFCPT" << false << LEDImageDrawer::tr("PleaseInputMessage");
        QTest::newRow("line feeds") << "AB\nC%0AD" << false << "ABCD";
        QTest::newRow("prompt after breaks") << "DFC\nPT" << false << LEDImageDrawer::tr("PleaseInputMessage");
        QTest::newRow("reversed breaks") << "ab%0Acd" << true << "dcba";
        // Reversing A, 0, %, x gives x, %, 0, A. The reversed characters spell the line-break
        // marker, yet it stays in the text.
        QTest::newRow("reversed marker kept") << "A0%x" << true << "x%0A";
    }
    void textPreparation()
    {
        QFETCH(QString, text);
        QFETCH(bool, reverse);
        QFETCH(QString, sameAs);
        auto item = animation(text, 4, 3);
        item->setTextReverse(reverse);
        auto plain = animation(QStringLiteral("x"), 4, 3);
        // Content "x%0A" would lose its marker: compare with the characters instead.
        QCOMPARE(animationCharacters(item.get()).join(QString()), sameAs);
        // The image check is skipped when the expected text holds the marker, since setting it as
        // content would strip it.
        if (!sameAs.contains(QLatin1String("%0A"))) {
            plain->setContent(sameAs);
            SORVANE_COMPARE_IMAGES(render(item.get(), 400, 24).still,
                                   render(plain.get(), 400, 24).still, "still");
        }
    }

    // Cases of the renderer as a whole: the frame counts of the fixed styles, the first frame
    // of style 4, the single frame of styles 5 and 10, truncation.
    void frameCounts_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<int>("frames");
        // Every style runs under all four rotations, tagged as "style/rN". Style 20 and style -1
        // give no frames, yet drawing still succeeds.
        for (int rotate = 0; rotate < 4; ++rotate) {
            const QByteArray r = "/r" + QByteArray::number(rotate);
            QTest::newRow(("7" + r).constData()) << 7 << rotate << 28;
            QTest::newRow(("8" + r).constData()) << 8 << rotate << 30;
            QTest::newRow(("11" + r).constData()) << 11 << rotate << 25;
            QTest::newRow(("15" + r).constData()) << 15 << rotate << 9;
            QTest::newRow(("16" + r).constData()) << 16 << rotate << 28;
            QTest::newRow(("17" + r).constData()) << 17 << rotate << 20;
            QTest::newRow(("18" + r).constData()) << 18 << rotate << 20;
            QTest::newRow(("4" + r).constData()) << 4 << rotate << 6;
            QTest::newRow(("20" + r).constData()) << 20 << rotate << 0;
            QTest::newRow(("-1" + r).constData()) << -1 << rotate << 0;
        }
    }
    void frameCounts()
    {
        QFETCH(int, style);
        QFETCH(int, rotate);
        QFETCH(int, frames);
        auto item = animation(QStringLiteral("Sor5v"), style, 9, rotate);
        const Rendered r = render(item.get(), 160, 120);
        QVERIFY(r.ok);
        QCOMPARE(r.frameCount, frames);
        QCOMPARE(r.frames.size(), frames);
        // Every frame has the size of the whole area, not of the text.
        for (const QImage &f : r.frames)
            QCOMPARE(f.size(), QSize(160, 120));
        if (style == 4)
            SORVANE_COMPARE_IMAGES(r.frames.first(), filled(160, 120), "empty first frame");
    }

    void singleFrameWhenTextNotLower_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("5") << 5;
        QTest::newRow("10") << 10;
    }
    void singleFrameWhenTextNotLower()
    {
        QFETCH(int, style);
        // 8 rows: the font is capped at 8 pixels, whose line is taller than the area.
        auto item = animation(QStringLiteral("Wave"), style, 30);
        const TextImage text = records(item.get(), 40, 8);
        QVERIFY(text.image.height() >= 8);
        const Rendered r = render(item.get(), 40, 8);
        QCOMPARE(r.frameCount, 1);
        // The expected frame is the centred 40×8 crop of the text image. A text image 60 pixels
        // wide, for example, is cropped from x = 10.
        const int Tw = text.image.width(), Th = text.image.height();
        SORVANE_COMPARE_IMAGES(r.frames.first(), text.image.copy((Tw - 40) / 2, (Th - 8) / 2, 40, 8),
                               "centre");
    }

    void truncation_data()
    {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("charSP");
        QTest::newRow("even fits part") << 0 << 50 << 0;
        QTest::newRow("even narrower than a character") << 0 << 3 << 0;
        QTest::newRow("odd fits part") << 1 << 50 << 0;
        QTest::newRow("odd narrower than a character") << 3 << 3 << 0;
        // -999: minus the line height, the divisor of the stacked truncation 0.
        QTest::newRow("odd spacing cancels the height") << 1 << 50 << -999;
    }
    void truncation()
    {
        QFETCH(int, rotate);
        QFETCH(int, width);
        QFETCH(int, charSP);
        QFont font(family());
        font.setPixelSize(16);
        // The sentinel is replaced by minus the line height, so spacing and height add up to 0.
        if (charSP == -999)
            charSP = -QFontMetrics(font).height();
        font.setLetterSpacing(QFont::AbsoluteSpacing, charSP);
        const QFontMetrics m(font);
        auto item = animation(QStringLiteral("WWWWWWWWWWWW"), 4, 9, rotate);
        item->setCharSP(charSP);
        const Rendered r = render(item.get(), width, 40);
        // For style 4 the frame count is the number of characters plus one (the empty first
        // frame), so this gives the number of characters kept.
        const int kept = r.frameCount - 1;
        QVERIFY2(kept >= 1, "at least one character");
        if (rotate % 2 == 1) {
            // Odd rotations stack the characters, so each one takes a line height plus spacing.
            // The floor of 1 keeps the division defined when they cancel. With a 19-pixel line and
            // width 50, 50 / 19 keeps 2.
            const int per = std::max(m.height() + charSP, 1);
            QCOMPARE(kept, std::min(12, std::max(width / per, 1)));
        } else {
            // Even rotations lay the characters side by side. The count kept is the width over the
            // advance of 'W', held between 1 and the 12 characters.
            const int one = m.horizontalAdvance(QLatin1Char('W'));
            QCOMPARE(kept, std::max(1, std::min(12, width / one)));
        }
    }

    void randomColours()
    {
        // Dual colour: red, lime, yellow only; neighbours differ; the first is never red.
        testsupport::QueuedRandom seeded({0, 0, 3, 1, 1, 2, 5, 4, 4, 0, 2, 7, 8, 1});
        auto item = animation(QStringLiteral("ABCDEFGH"), 4, 9, 0, QStringLiteral("random"));
        // Colour type 1 with the queued numbers. Eight characters give nine frames, the first one
        // empty.
        const Rendered r = render(item.get(), 200, 30, true, 1);
        QCOMPARE(r.frameCount, 9);
        const QSet<QRgb> palette{QColor("red").rgba(), QColor("lime").rgba(), QColor("yellow").rgba()};
        // Starting from red lets the same inequality check that the first character is not red.
        QRgb previous = QColor("red").rgba();
        for (int k = 1; k < r.frames.size(); ++k) {
            // The pixels a character adds are that character's.
            QSet<QRgb> seen;
            const QImage &a = r.frames.at(k - 1), &b = r.frames.at(k);
            for (int y = 0; y < b.height(); ++y)
                for (int x = 0; x < b.width(); ++x)
                    if (a.pixel(x, y) != b.pixel(x, y) && qRgb(0, 0, 0) != (b.pixel(x, y) | 0xff000000u))
                        seen << b.pixel(x, y);
            // Exactly one new colour per step, so each character is drawn in one colour.
            QCOMPARE(seen.size(), 1);
            const QRgb colour = *seen.begin();
            QVERIFY(palette.contains(colour));
            QVERIFY2(colour != previous, qPrintable(QStringLiteral("character %1").arg(k - 1)));
            previous = colour;
        }
        // The renderer leaves the item's colour as "random" and does not store the colours it
        // drew.
        QCOMPARE(item->color(), QStringLiteral("random"));
    }

    void randomWithoutPalette_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("colourType");
        QTest::addColumn<QString>("stored");
        // Under colour type 0 "random" draws red and is stored as "red". Under type 5 it draws red
        // but stays "random". "random7" draws red under type 2 and is kept as it is.
        QTest::newRow("single colour") << "random" << 0 << "red";
        QTest::newRow("unknown type") << "random" << 5 << "random";
        QTest::newRow("random7") << "random7" << 2 << "random7";
    }
    void randomWithoutPalette()
    {
        QFETCH(QString, colour);
        QFETCH(int, colourType);
        QFETCH(QString, stored);
        auto item = animation(QStringLiteral("AB"), 4, 9, 0, colour);
        const Rendered r = render(item.get(), 60, 30, true, colourType);
        auto red = animation(QStringLiteral("AB"), 4, 9, 0, QStringLiteral("red"));
        SORVANE_COMPARE_IMAGES(r.still, render(red.get(), 60, 30).still, "red");
        QCOMPARE(item->color(), stored);
    }

    // A texture colours the text image from its own top left, wherever the text rests.
    void textureColours()
    {
        const int W = 64, H = 32;
        auto item = animation(QStringLiteral("WWW"), 4, 9, 0, QStringLiteral("JBZ3"));
        // First drawn with the texture colour, then in white so that the lit pixels can be
        // located.
        const QImage coloured = render(item.get(), W, H).still;
        item->setColor(QStringLiteral("white"));
        const TextImage text = records(item.get(), W, H);
        const QImage white = render(item.get(), W, H).still;
        // The text image is centred in the area. With a text image 40 wide, ox is 12, so area
        // column 12 reads texture column 0.
        const int ox = (W - text.image.width()) / 2, oy = (H - text.image.height()) / 2;
        // The texture is stretched to 128 by the area height. Columns wrap modulo 128 from the
        // text's left edge, and rows count from the text's top.
        const QImage texture = QImage(QStringLiteral(":/background/XCZ/3.png"))
                                   .scaled(128, H, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!texture.isNull());
        int lit = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Unlit pixels must match exactly: the texture colours only the text.
                if ((white.pixel(x, y) & 0xffffff) == 0) {
                    QCOMPARE(coloured.pixel(x, y), white.pixel(x, y));
                } else {
                    ++lit;
                    QCOMPARE(coloured.pixel(x, y) & 0xffffff,
                             texture.pixel((x - ox) % 128, y - oy) & 0xffffff);
                }
            }
        }
        QVERIFY(lit > 0);
    }

    // A preview keeps the frames that were already there, reports a count of 0, and sizes both the
    // output and the content to the rectangle.
    void previewLeavesFrames()
    {
        LEDImageDrawer drawer(false);
        drawer.colourType = 2;
        drawer.frameImages = {filled(3, 3), filled(3, 3)};
        auto item = animation(QStringLiteral("Preview"), 7);
        QImage out;
        QVERIFY(drawer.drawAnimatedCaption(QRect(0, 0, 100, 30), item.get(), kNoBackground, &out));
        QCOMPARE(drawer.frameImages.size(), 2);
        QCOMPARE(drawer.frameCount(), 0);
        QCOMPARE(out.size(), QSize(100, 30));
        QCOMPARE(QSize(drawer.contentWidth(), drawer.contentHeight()), QSize(100, 30));
        // A rectangle of zero width makes drawing fail.
        QVERIFY(!drawer.drawAnimatedCaption(QRect(0, 0, 0, 30), item.get(), kNoBackground, &out));
    }

    void emptyTextAfterAnimation_data()
    {
        QTest::addColumn<bool>("send");
        QTest::newRow("send") << true;
        QTest::newRow("preview") << false;
    }
    void emptyTextAfterAnimation()
    {
        QFETCH(bool, send);
        LEDImageDrawer drawer(send);
        drawer.colourType = 2;
        // The drawer's own background colour is what the empty result must be filled with.
        drawer.backgroundColour = QColor(0, 0, 90);
        auto item = animation(QStringLiteral("First"), 4);
        QImage out;
        QVERIFY(drawer.drawAnimatedCaption(QRect(0, 0, 80, 30), item.get(), kNoBackground, &out));
        QCOMPARE(drawer.frameCount(), send ? 6 : 0);
        // Content made only of line breaks is empty once prepared. In both modes the output
        // becomes the background, and the frames and count from the earlier render are cleared.
        item->setContent(QStringLiteral("\n%0A"));
        out = QImage();
        QVERIFY(drawer.drawAnimatedCaption(QRect(0, 0, 80, 30), item.get(), kNoBackground, &out));
        SORVANE_COMPARE_IMAGES(out, filled(80, 30, QColor(0, 0, 90)), "background");
        QCOMPARE(drawer.frameCount(), 0);
        QCOMPARE(drawer.frameImages.size(), 0);
    }

    void sequences()
    {
        // 28 shear angles: down to -30, back up to 30, then back to 0, with each extreme and the
        // final 0 held for two steps.
        QCOMPARE(shearAngles(), (QVector<int>{0, -5, -10, -15, -20, -25, -30, -30, -25, -20, -15,
                                              -10, -5, 0, 5, 10, 15, 20, 25, 30, 30, 25, 20, 15,
                                              10, 5, 0, 0}));
        QCOMPARE(pendulumAngles(), (QVector<int>{0, -15, -30, -15, 0, 15, 30, 15, 0}));
        const QVector<double> printed{1.0,  0.8,  0.6,  0.4,  0.2,  -0.2, -0.4, -0.6, -0.8, -1.0,
                                      -1.0, -0.8, -0.6, -0.4, -0.2, 0.2,  0.4,  0.6,  0.8,  1.0};
        const QVector<double> factors = cardFactors();
        QCOMPARE(factors.size(), printed.size());
        for (int i = 0; i < printed.size(); ++i)
            QVERIFY2(std::fabs(factors.at(i) - printed.at(i)) < 1e-9, qPrintable(QString::number(i)));
        const QVector<int> levels{0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6,
                                  6, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0};
        // Whatever the width, the track has 28 points with the same level pattern. The step is
        // max((w - 12) / 14, 4): 64 gives 52 / 14 = 3, raised to 4; 256 gives 17; 1000 gives 70.
        for (int w : {64, 256, 1000}) {
            int step = 0;
            const QVector<TrackPoint> points = track(w, 12, 16, 5, &step);
            QCOMPARE(points.size(), 28);
            QVector<int> got;
            for (const TrackPoint &p : points)
                got << trackLevel(p.scale);
            QCOMPARE(got, levels);
            QCOMPARE(step, std::max((w - 12) / 14, 4));
        }
        // g = min(h0 / step + 1, 5): 16 / 4 + 1 = 5.
        QCOMPARE(trackStarts(4, 28, 16, 0, 4), (QVector<int>{0, 23, 18, 13}));
        // 16 / 20 + 1 = 1, so each start after the first is one lower than the one before.
        QCOMPARE(trackStarts(9, 28, 16, 0, 20), (QVector<int>{0, 27, 26, 25, 24, 23, 22, 21, 20}));
        // 40 / 4 + 1 = 11 is capped at 5, so the starts fall 23, 18, 13, 8, 3 and then stay at 0.
        QCOMPARE(trackStarts(9, 28, 40, 0, 4), (QVector<int>{0, 23, 18, 13, 8, 3, 0, 0, 0}));
    }

    // Every frame of the styles that move whole characters or rows, against the peer.
    void framesAgainstPeer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QSize>("area");
        // Starts a fresh job set, so only this table's jobs reach the peer.
        newJobs();
        const QList<std::tuple<QString, int, QSize>> cases{
            {QStringLiteral("Sorvane"), 0, QSize(160, 40)},
            {QStringLiteral("LED 42"), 1, QSize(90, 33)},
            {QStringLiteral("Wg"), 2, QSize(64, 64)},
            {QStringLiteral("ab.c"), 3, QSize(57, 31)}};
        // Eight styles times four cases make 32 rows. Each job carries the random numbers for its
        // text.
        for (int style : {0, 1, 2, 3, 4, 5, 7, 8}) {
            for (const auto &c : cases) {
                const QString tag = QStringLiteral("%1/%2/r%3/%4x%5")
                                        .arg(style)
                                        .arg(std::get<0>(c))
                                        .arg(std::get<1>(c))
                                        .arg(std::get<2>(c).width())
                                        .arg(std::get<2>(c).height());
                QTest::newRow(qPrintable(tag))
                    << std::get<0>(c) << style << std::get<1>(c) << std::get<2>(c);
                auto item = animation(std::get<0>(c), style, 9, std::get<1>(c));
                const QSize area = std::get<2>(c);
                const TextImage text = records(item.get(), area.width(), area.height());
                addJob(tag, text, area, style, seeds(text));
            }
        }
        // The peer writes every job's frames into that job's folder and prints their counts.
        runJobs(QStringLiteral("frames"));
    }
    void framesAgainstPeer()
    {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(int, rotate);
        QFETCH(QSize, area);
        auto item = animation(text, style, 9, rotate);
        const TextImage records = ::records(item.get(), area.width(), area.height());
        Rendered r;
        {
            testsupport::QueuedRandom seeded(seeds(records));
            r = render(item.get(), area.width(), area.height());
        }
        QVERIFY(m_peerOk);
        const int count = peerCount();
        QCOMPARE(r.frameCount, count);
        QVERIFY(count > 0);
        const QDir dir(jobFolder(QString::fromUtf8(QTest::currentDataTag())));
        for (int k = 0; k < count; ++k) {
            // Frame files are numbered with four digits: k = 7 reads frames/frame_0007.png.
            const QImage expected(dir.filePath(QStringLiteral("frames/frame_%1.png").arg(k, 4, 10, QLatin1Char('0'))));
            SORVANE_COMPARE_IMAGES(r.frames.at(k), expected, QStringLiteral("frame%1").arg(k));
        }
    }

    // The other styles: counts against the peer's count of the loops, and the last frame at
    // rest for the styles that end with every character in place.
    void countsAgainstPeer_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<QSize>("area");
        newJobs();
        // 20 styles × 4 rotations × 3 areas make 240 jobs with no random numbers, in count mode
        // only.
        for (int style = 0; style < 20; ++style) {
            for (int rotate = 0; rotate < 4; ++rotate) {
                for (QSize area : {QSize(128, 48), QSize(300, 90), QSize(50, 200)}) {
                    const QString tag = QStringLiteral("%1/r%2/%3x%4").arg(style).arg(rotate)
                                            .arg(area.width()).arg(area.height());
                    QTest::newRow(qPrintable(tag)) << style << rotate << area;
                    auto item = animation(QStringLiteral("Sorvane 12"), style, 12, rotate);
                    addJob(tag, records(item.get(), area.width(), area.height()), area, style);
                }
            }
        }
        runJobs(QStringLiteral("count"));
    }
    void countsAgainstPeer()
    {
        QFETCH(int, style);
        QFETCH(int, rotate);
        QFETCH(QSize, area);
        auto item = animation(QStringLiteral("Sorvane 12"), style, 12, rotate);
        const Rendered r = render(item.get(), area.width(), area.height());
        QVERIFY(m_peerOk);
        QCOMPARE(r.frameCount, peerCount());
        // These styles end with every character in place, so their last frame must equal the still
        // image.
        static const QSet<int> endAtRest{9, 15, 17, 18, 19};
        if (endAtRest.contains(style))
            SORVANE_COMPARE_IMAGES(r.frames.last(), r.still, "last frame");
    }

    void bounds_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("fontSize");
        newJobs();
        const auto row = [this](const QString &tag, int style, QSize area, int fontSize) {
            QTest::newRow(qPrintable(tag)) << style << area << fontSize;
            auto item = animation(QStringLiteral("i.il"), style, fontSize);
            addJob(tag, records(item.get(), area.width(), area.height()), area, style);
        };
        // Five styles, each on five tiny areas at font size 1, all checked for an end below the
        // frame limit.
        for (int style : {6, 12, 13, 14, 19})
            for (QSize area : {QSize(1, 1), QSize(3, 2), QSize(7, 5), QSize(31, 7), QSize(5, 40)})
                row(QStringLiteral("%1/%2x%3").arg(style).arg(area.width()).arg(area.height()), style, area, 1);
        // Thin characters under a tall line: one at rest near the right edge lets the next go.
        row(QStringLiteral("19/thin under tall"), 19, QSize(14, 40), 20);
        runJobs(QStringLiteral("count"));
    }
    void bounds()
    {
        QFETCH(int, style);
        QFETCH(QSize, area);
        QFETCH(int, fontSize);
        auto item = animation(QStringLiteral("i.il"), style, fontSize);
        const Rendered r = render(item.get(), area.width(), area.height());
        QVERIFY(r.ok);
        QVERIFY(r.frameCount >= 1);
        // Ended by its own rule, not by the frame memory.
        QVERIFY(r.frameCount < frameLimit(area.width(), area.height()));
        QVERIFY(m_peerOk);
        QCOMPARE(r.frameCount, peerCount());
    }

    void zoomStopsAtFrameMemory()
    {
        auto item = animation(QStringLiteral("i"), 6, 3);
        // A single thin character on a large area, so style 6 runs until it reaches the frame
        // limit of 128. The frame list has the same length as the count.
        QVERIFY(records(item.get(), 2048, 256).image.width() < 20);
        const Rendered r = render(item.get(), 2048, 256);
        QCOMPARE(frameLimit(2048, 256), 128);
        QCOMPARE(r.frameCount, 128);
        QCOMPARE(r.frames.size(), 128);
    }
};

SORVANE_RENDER_TEST_MAIN(TestAnimation)
#include "tst_animation.moc"
