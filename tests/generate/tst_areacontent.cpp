// Pictures, GIFs, videos, animations, rich text and sheets in the play data. The media are
// made at test time by the ffmpeg tool; every block is read back by the independent reader
// (tests/peers/playdata.py) and compared with what the drawer draws for the item.
#include "editors/KAVTableModel.h"
#include "generate/ClockAreaWriter.h"
#include "generate/FrameArrangement.h"
#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "model/KAVLace.h"
#include "model/KAVRandom.h"
#include "model/KAVResource.h"
#include "model/KAVScreenJson.h"
#include "render/LEDImageDrawer.h"
#include "support/RenderFixtures.h"
#include "support/PeerFrames.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace renderfixtures;

namespace {

using testsupport::compareFrames;

// Separator between the fields of an area text, and between the background and xcz parts handed to
// drawArea.
const QString kSep = QStringLiteral("-K)H(V-");
// Three-field placeholder passed for an area's unused text parts.
const QString kNone = QStringLiteral("0-0-0");

// Runs ffmpeg with no stdin, errors-only logging and overwrite, placing the output path last; the
// result is true only if it finishes within 60 s, exits 0 and the output file exists.
bool ffmpeg(const QStringList &args, const QString &out)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{"-nostdin", "-loglevel", "error", "-y"} + args + QStringList{out});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(out);
}

// Makes ffprobe decode the first video stream and print the number of frames it read; if nothing
// parsable is printed, toInt gives 0.
int ffprobeFrames(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=nb_read_frames", "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toInt();
}

// The peer's decoding of encoded frames (one band per frame): channel values per pixel.
QJsonArray peerPlanes(const QByteArray &data, int width, int height, int channels, int grey,
                      int band)
{
    // A single encode case for the peer's planes mode; the data travels as hex text, and G and C
    // carry the grey bits and channel count.
    QJsonObject c{{"kind", "encode"}, {"width", width}, {"height", height}, {"G", grey},
                  {"C", channels}, {"effect", 0}, {"band", band},
                  {"hex", QString::fromLatin1(data.toHex())}};
    QJsonObject request{{"cases", QJsonArray{c}}};
    bool ok = false;
    const QByteArray out = testsupport::runPeer(QStringLiteral("playdata.py"), {"planes"},
                                                QJsonDocument(request).toJson(), &ok);
    // If the peer fails, the result is an empty array, so callers' size checks fail rather than
    // read stale values.
    return ok ? QJsonDocument::fromJson(out).array().at(0).toArray() : QJsonArray();
}

// Where a frame of another size stands on the item's frame: centred (pictures) or at the
// top left (videos and animations).
QImage fitTo(const QImage &frame, const QSize &size, bool centred)
{
    // The black fill means any part a smaller frame leaves uncovered reads as black; a larger
    // frame gets a negative centred offset and is cut. For example, 24 x 12 centred on 32 x 16
    // lands at (4, 2).
    QImage out(size, QImage::Format_ARGB32);
    out.fill(QColor(0, 0, 0));
    QPainter p(&out);
    p.drawImage(centred ? QPoint((size.width() - frame.width()) / 2,
                                 (size.height() - frame.height()) / 2)
                        : QPoint(0, 0),
                frame);
    return out;
}

// Places the frames one below the other, taking the size from the first frame, so all frames are
// assumed to match it; three 64 x 32 frames give 64 x 96, and an empty list gives a null image.
QImage stacked(const QList<QImage> &frames)
{
    if (frames.isEmpty())
        return QImage();
    QImage out(frames.first().width(), frames.first().height() * frames.size(),
               QImage::Format_ARGB32);
    QPainter p(&out);
    for (int i = 0; i < frames.size(); ++i)
        p.drawImage(0, i * frames.first().height(), frames.at(i));
    return out;
}

// Flat channel values (the peer's planes answer) of one image.
QString compareFlat(const QJsonArray &values, const QImage &expected, int channels, int grey)
{
    // Keeps only the top grey bits of each 8-bit channel: grey 8 gives 0xFF, and grey 4 gives
    // (0xFF << 4) & 0xFF = 0xF0.
    const int mask = (0xFF << (8 - grey)) & 0xFF;
    int k = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y);
            const int want[3] = {qRed(e) & mask, qGreen(e) & mask, qBlue(e) & mask};
            // The values run row by row, channels interleaved per pixel; k counts the values used,
            // and the first mismatch is reported.
            for (int c = 0; c < channels; ++c, ++k)
                if (values.at(k).toInt() != want[c])
                    return QStringLiteral("pixel %1,%2 channel %3: %4, expected %5")
                        .arg(x).arg(y).arg(c).arg(values.at(k).toInt()).arg(want[c]);
        }
    // Once every pixel matches, any extra or missing values are reported as a count mismatch.
    return k == values.size() ? QString() : QStringLiteral("%1 values, %2 read").arg(values.size()).arg(k);
}

// Uses a local generator unless the caller passes one to inspect afterwards; the data comes back
// as a copy of its data member.
QByteArray generateOnce(KAVScreen *s, GenerateData *g = nullptr)
{
    GenerateData own;
    GenerateData *gen = g ? g : &own;
    gen->generate(s, QByteArray(), false, false);
    return gen->data;
}

} // namespace

class TestAreaContent : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_video;   // 3 frames of the test pattern, 64 x 32
    QString m_video6;  // 6 frames: the reader keeps every second one
    QString m_gif4;    // 4 frames of the test pattern, 64 x 32
    QString m_rgbGif;  // 3 frames: pure red, green, blue
    // References returned by import, in the form gif-<index>-0; m_emptyRef points at a file that
    // is not a picture.
    QString m_gifRef, m_rgbRef, m_emptyRef, m_stillRef;

    // Copies the file into the download folder under its own name, removing any earlier copy first
    // because QFile::copy will not overwrite; it is then registered under the "gif" background
    // type index, and an empty string is returned if either step fails.
    QString import(const QString &path)
    {
        KAVResource *res = KAVResource::instance();
        const QString name = QFileInfo(path).fileName();
        QFile::remove(res->downloadFolder() + name);
        if (!QFile::copy(path, res->downloadFolder() + name))
            return QString();
        const int index = res->appendResource(res->backgroundTypeIndex(QStringLiteral("gif")), name, 2);
        return index < 0 ? QString() : QStringLiteral("gif-%1-0").arg(index);
    }

    KAVInfo *videoItem(const QString &path)
    {
        KAVInfo *v = item(KAVInfo::Video);
        v->setContent(path);
        v->setCaptureStart(0);
        v->setCaptureLength(1000);
        return v;
    }

    // A picture item for the reference, shown grey when grey is true.
    KAVInfo *gifItem(const QString &ref, bool grey = false)
    {
        KAVInfo *i = picture(ref);
        i->setToGray(grey);
        return i;
    }

    static KAVInfo *animationItem()
    {
        KAVInfo *i = item(KAVInfo::Animation);
        i->setContent(QStringLiteral("Go"));
        i->setFontSize(10);
        return i;
    }

    // Two 12-pixel green paragraphs, stored as base64url of the UTF-8 HTML; the read-back tests
    // expect them as two pages.
    static KAVInfo *richTextItem()
    {
        const QString p = QStringLiteral("<p style=\"font-size:12px; color:#00ff00\">%1</p>");
        const QString html = p.arg(QStringLiteral("One")) + p.arg(QStringLiteral("Two"));
        KAVInfo *i = item(KAVInfo::RichText);
        i->setContent(QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
        i->setShowStyle(1);
        return i;
    }

    // A sheet of 3 rows of 12 pixels and 2 columns of 20, with one coloured cell per row in
    // alternating columns: row 0 column 0 is (0, 255, 60), row 1 column 1 is (80, 175, 60), row 2
    // column 0 is (160, 95, 60).
    static KAVInfo *sheetItem()
    {
        KAVInfo *i = item(KAVInfo::Sheet);
        KAVTableModel *model = KAVTableModel::of(i);
        model->newSheet(3, 2);
        for (int r = 0; r < 3; ++r)
            model->setRowHeight(r, 12);
        model->colWidths() = {20, 20};
        for (int r = 0; r < 3; ++r)
            model->setData(model->index(r, r % 2), QColor(r * 80, 255 - r * 80, 60),
                           Qt::BackgroundRole);
        i->setShowStyle(1);
        return i;
    }

    // A still picture of 24 x 12, imported once.
    QString stillRef()
    {
        // Made and imported on the first call only; later calls return the cached reference.
        if (m_stillRef.isEmpty()) {
            const QString png = m_dir.filePath(QStringLiteral("still.png"));
            // A gradient whose largest values are x * 10 = 230 and y * 20 = 220, so every channel
            // stays within 0 to 255.
            QImage img(24, 12, QImage::Format_ARGB32);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 24; ++x)
                    img.setPixel(x, y, qRgb(x * 10, y * 20, 255 - x * 10));
            img.save(png);
            m_stillRef = import(png);
        }
        return m_stillRef;
    }

    // A screen with a still picture (shown with effects 1 and 5), a GIF, the video, an
    // animation, a two-page rich text and a sheet, in area slots 0 to 5.
    KAVScreen *everyKind(int colourType, int grey, int rotation)
    {
        // Area types used here: 1 for the pictures and the GIF, 4 for video, 7 for animation, 6
        // for rich text and 9 for the sheet, added in slot order 0 to 5.
        KAVScreen *s = screen(96, 64, colourType, grey);
        s->setRotate(rotation);
        KAVProgram *p = program(s);
        KAVRect *pic = area(p, 1, QRect(0, 0, 32, 16), kNone, "0", kNone);
        // stillRef() runs here before m_stillRef is read on the next line, so the second picture
        // gets the imported reference rather than an empty one.
        KAVInfo *stillItem = add(pic, picture(stillRef()));
        stillItem->setShowStyle(1);
        add(pic, picture(m_stillRef))->setShowStyle(5);
        add(area(p, 1, QRect(32, 0, 32, 16), kNone, "0", kNone), gifItem(m_gifRef));
        add(area(p, 4, QRect(64, 0, 32, 16), kNone, "0", kNone), videoItem(m_video));
        add(area(p, 7, QRect(0, 16, 32, 16), kNone, "0", kNone), animationItem());
        add(area(p, 6, QRect(32, 16, 32, 16), kNone, "0", kNone), richTextItem());
        add(area(p, 9, QRect(0, 32, 48, 24), kNone, "0", kNone), sheetItem());
        return s;
    }

    // What a block of a multi-frame item should hold: the drawer's frames on the item's
    // frame size, turned by the area's mode.
    static QImage expectedMedia(KAVScreen *s, KAVRect *r, KAVInfo *item, int mode)
    {
        // The drawer is set from the screen: colour type, grey levels as grayLevel + 1, and
        // height; drawArea then supplies the content size and, for non-GIF kinds, frameImages.
        LEDImageDrawer drawer(true, nullptr);
        drawer.colourType = s->colorCount();
        drawer.greyLevels = s->grayLevel() + 1;
        drawer.screenHeight = s->height();
        QImage still;
        drawer.drawArea(r->geometry, item, r->bkPara + kSep + r->xczPara, r->lacePara, QString(),
                        s->width(), s->height(), &still);
        const QSize size(drawer.contentWidth(), drawer.contentHeight());
        QList<QImage> frames;
        // GIF frames come from renderGifFrames on the item text joined to the area text with
        // -K)SP(V-; every other kind uses the frames drawArea left behind.
        const bool gif = r->type() == 1 && item->isGif();
        if (gif) {
            QVector<QImage> v;
            drawer.renderGifFrames(item->paraString(false) + QStringLiteral("-K)SP(V-")
                                       + r->paraString(), &v);
            frames = QList<QImage>::fromVector(v);
        } else {
            frames = drawer.frameImages;
        }
        QList<QImage> out;
        for (const QImage &f : frames) {
            // Each frame is fitted first, centred for GIFs and at the top left otherwise, then
            // turned when mode > 0; grey conversion applies only to GIF items marked grey, and
            // comes after the turn.
            QImage x = fitTo(f, size, gif);
            if (mode > 0)
                x = FrameArrangement::rotateImage(x, mode);
            if (gif && item->toGray())
                LEDImageDrawer::toGray(&x);
            out << x;
        }
        return stacked(out);
    }

private slots:
    void initTestCase()
    {
        // The clock is fixed so clock content is the same on every run; sampleThroughTool hands
        // gen_playdata the same instant.
        QVERIFY(m_dir.isValid());
        KAVClock::setFixed(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890)));
        m_video = m_dir.filePath(QStringLiteral("pattern.avi"));
        m_video6 = m_dir.filePath(QStringLiteral("pattern6.avi"));
        // The 6-frame video at 6 frames a second is for turnedVideoFrames, where the reader keeps
        // every second frame; the 3-frame one below is for the mixed screens. Both are raw BGR
        // AVI.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x32:rate=6", "-frames:v", "6",
                        "-c:v", "rawvideo", "-pix_fmt", "bgr24"}, m_video6));
        m_gif4 = m_dir.filePath(QStringLiteral("pattern.gif"));
        m_rgbGif = m_dir.filePath(QStringLiteral("rgb.gif"));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x32:rate=3", "-frames:v", "3",
                        "-c:v", "rawvideo", "-pix_fmt", "bgr24"}, m_video));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=size=64x32:rate=4", "-frames:v", "4"},
                       m_gif4));
        // A 16 x 8 GIF whose three frames are pure red, green and blue, chosen by frame number N;
        // the palette is built from full statistics with no dithering, so the colours stay exact.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i",
                        "color=black:s=16x8:r=3:d=1,format=rgb24,geq=r='if(eq(N,0),255,0)'"
                        ":g='if(eq(N,1),255,0)':b='if(eq(N,2),255,0)',split[a][b];"
                        "[a]palettegen=reserve_transparent=0:stats_mode=full[p];"
                        "[b][p]paletteuse=dither=none",
                        "-frames:v", "3", "-gifflags", "0"}, m_rgbGif));
        // The download folder must exist before import copies files into it.
        QVERIFY(QDir().mkpath(KAVResource::instance()->downloadFolder()));
        m_gifRef = import(m_gif4);
        m_rgbRef = import(m_rgbGif);
        // a catalogue entry whose file is not a picture: no frames
        const QString broken = m_dir.filePath(QStringLiteral("broken.gif"));
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("GIF89a but nothing else");
        b.close();
        m_emptyRef = import(broken);
        QVERIFY(!m_gifRef.isEmpty() && !m_rgbRef.isEmpty() && !m_emptyRef.isEmpty());
        // Later tests count on the GIF having exactly four frames.
        QCOMPARE(QImageReader(m_gif4).imageCount(), 4);
    }
    void cleanupTestCase()
    {
        // Puts the process-wide clock and random source back after the last test.
        KAVClock::reset();
        KAVRandom::reset();
    }

    void malformedAndEmptyKinds();
    void borderHeightOfTheAreaText();
    void greyGifFrames();
    void turnedVideoFrames();
    void framesFittedAndCut();
    void screensReadBack_data();
    void screensReadBack();
    void smspGifHalves();
    void missingMedia();
    void sampleThroughTool();
    void screenOfEveryAreaKind();
};

// Area texts of 3 or 6 fields give nothing; type "10" and unknown types give no data.
void TestAreaContent::malformedAndEmptyKinds()
{
    GenerateData g;
    // Colour type 2 and grey 7: three channels of 8 bits.
    g.setPlaneFormat(2, 7);
    LEDImageDrawer drawer(true, nullptr);
    g.setContentDrawer(&drawer);
    KAVInfo *still = caption(QStringLiteral("A"));
    std::unique_ptr<KAVInfo> owner(still);
    QImage frame;
    // drawArea must succeed, since its output image is the frame handed to every renderAreaContent
    // call below.
    QVERIFY(drawer.drawArea(QRect(0, 0, 16, 8), still, kNone + kSep + "0", kNone, QString(), 16, 8,
                            &frame));
    // Fields are kind, geometry, two three-field parts and a last field.
    const QStringList good{"0", "0,0,16,8", "0-0-0", "0-0-0", "0"};
    // out starts as "old" so each check shows that the call replaces its contents rather than
    // appending.
    QByteArray out("old");
    // one page of 8 rows, 3 channels of 8 bits, 2 bytes a row; four fields read the same
    const int size = g.renderAreaContent(0, still, good.join(kSep), out, 0, frame);
    QVERIFY(size > 0);
    QCOMPARE(size, int(out.size()));
    QCOMPARE(size % (24 * 2), 0); // 3 channels of 8 bits, 2 bytes a row
    // Dropping the fifth field gives the same size, so a four-field text is read as the full one.
    QCOMPARE(g.renderAreaContent(0, still, good.mid(0, 4).join(kSep), out, 0, frame), size);
    // For n = 3 the first three fields are used; for n = 6 all five are used, padded with a "0".
    // Both return 0 and leave out empty.
    for (int n : {3, 6}) {
        QStringList parts = good.mid(0, qMin(n, 5));
        while (parts.size() < n)
            parts << QStringLiteral("0");
        out = "old";
        QCOMPARE(g.renderAreaContent(0, still, parts.join(kSep), out, 0, frame), 0);
        QVERIFY(out.isEmpty());
    }
    // Each of these replaces the kind field; an empty kind is tested too.
    for (const char *kind : {"10", "12", "x", ""}) {
        QStringList parts = good;
        parts[0] = QLatin1String(kind);
        out = "old";
        QCOMPARE(g.renderAreaContent(0, still, parts.join(kSep), out, 0, frame), 0);
        QVERIFY(out.isEmpty());
    }
    // an empty frame picture reaches no division
    QCOMPARE(g.renderAreaContent(0, still, good.join(kSep), out, 0, QImage()), 0);
    QVERIFY(out.isEmpty());
}

// The area text's border part gives the clock areas their border height: "0" none, a border
// picture two pixels high 2.
void TestAreaContent::borderHeightOfTheAreaText()
{
    GenerateData g;
    g.setPlaneFormat(2, 7);
    LEDImageDrawer drawer(true, nullptr);
    g.setContentDrawer(&drawer);
    std::unique_ptr<KAVInfo> date(item(KAVInfo::Date));
    // The reference output: the date is rendered straight through ClockAreaWriter with the given
    // border height, in 64 x 32.
    const auto written = [&](int border) {
        ClockAreaWriter writer(&drawer, 2, 7);
        QByteArray out;
        writer.render(100, date.get(), 64, 32, border, kNone, 0, out);
        return out;
    };
    const QString twoPixels = QStringLiteral("lace-lace/02002001.bmp-1-2");
    QCOMPARE(KAVLace::height(twoPixels), 2);
    // This guard makes sure the border height changes the output, so the loop below can tell the
    // two parts apart.
    QVERIFY(written(0) != written(2));
    for (const auto &[part, border] : {std::pair<QString, int>{QStringLiteral("0"), 0},
                                       std::pair<QString, int>{twoPixels, 2}}) {
        QByteArray out("old");
        // Area kind 3 with the border part under test; renderAreaContent must give the same bytes
        // as the direct writer with the matching height.
        const QString text = QStringList{"3", "0,0,64,32", part, kNone, "0"}.join(kSep);
        const int size = g.renderAreaContent(100, date.get(), text, out, 0, QImage());
        QCOMPARE(size, int(out.size()));
        QCOMPARE(out, written(border));
    }
}

// A GIF shown grey: pure red, green and blue become 39, 127 and 87 (read at 8 grey bits).
void TestAreaContent::greyGifFrames()
{
    std::unique_ptr<KAVScreen> s(screen(64, 32, 2, 7));
    KAVRect *a = area(program(s.get()), 1, QRect(0, 0, 16, 8), kNone, "0", kNone);
    KAVInfo *gif = add(a, gifItem(m_rgbRef, true));
    QVERIFY(gif->isGif());
    GenerateData g;
    g.setPlaneFormat(2, 7);
    LEDImageDrawer drawer(true, nullptr);
    QImage still;
    QVERIFY(drawer.drawArea(a->geometry, gif, kNone + kSep + "0", kNone, QString(), 64, 32, &still));
    g.setContentDrawer(&drawer);
    QByteArray out;
    g.renderAreaContent(0, gif, a->paraString(), out, 0, still);
    QCOMPARE(g.contentFrameCount(), 3);
    // Three 16 x 8 frames read back stacked as 16 x 24, with band 8 and 8 grey bits (grey 7 + 1).
    const QJsonArray values = peerPlanes(out, 16, 24, 3, 8, 8);
    QCOMPARE(values.size(), 16 * 24 * 3);
    // Every channel of a grey pixel has the same value, so the expected value is one number per
    // frame.
    const int grey[3] = {39, 127, 87};
    // Checks pixel (7, 5) of frame f at index (f * 8 * 16 + 5 * 16 + 7) * 3 + c; for f = 1, c = 0
    // that is (128 + 80 + 7) * 3 = 645.
    for (int f = 0; f < 3; ++f)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(values.at((f * 8 * 16 + 5 * 16 + 7) * 3 + c).toInt(), grey[f]);
}

// Three video frames turned a quarter: each is encoded upright on its side, 32 wide and 64
// high, with its own height as the band.
void TestAreaContent::turnedVideoFrames()
{
    std::unique_ptr<KAVScreen> s(screen(64, 32, 2, 7));
    KAVRect *a = area(program(s.get()), 4, QRect(0, 0, 64, 32), kNone, "0", kNone);
    KAVInfo *video = add(a, videoItem(m_video6));
    GenerateData g;
    g.setPlaneFormat(2, 7);
    LEDImageDrawer drawer(true, nullptr);
    QImage still;
    QVERIFY(drawer.drawArea(a->geometry, video, kNone + kSep + "0", kNone, QString(), 64, 32, &still));
    // The 6-frame file gives 3 drawn frames, since the reader keeps every second one.
    QCOMPARE(drawer.frameImages.size(), 3);
    QList<QImage> turned;
    for (const QImage &f : drawer.frameImages)
        turned << FrameArrangement::rotateImage(fitTo(f, QSize(64, 32), false), 1);
    g.setContentDrawer(&drawer);
    QByteArray out;
    // 3 frames × 24 planes × 64 rows × 4 bytes a row (32 pixels / 8).
    QCOMPARE(g.renderAreaContent(0, video, a->paraString(), out, 1, still), 3 * 24 * 64 * 4);
    QCOMPARE(g.contentFrameCount(), 3);
    // After encoding, the drawer's video frames are gone or the first one is null.
    QVERIFY(drawer.frameImages.isEmpty() || drawer.frameImages.first().isNull());
    // The peer decodes 32 wide and 3 × 64 high, one band per 64-row frame.
    const QString diff = compareFlat(peerPlanes(out, 32, 3 * 64, 3, 8, 64), stacked(turned), 3, 8);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// Frames of another size are fitted to the item's; more than 65 535 frames are cut.
void TestAreaContent::framesFittedAndCut()
{
    GenerateData g;
    // Plane format (0, 0): one channel of one bit, so 16 pixels make 2 bytes a row, and 4 rows
    // make 8 bytes a frame.
    g.setPlaneFormat(0, 0);
    LEDImageDrawer drawer(true, nullptr); // drew nothing: the first frame gives the size
    g.setContentDrawer(&drawer);
    KAVInfo anim(KAVInfo::Animation, kLanguage);
    const QString areaText = QStringList{"7", "0,0,16,4", "0-0-0", "0-0-0", "0"}.join(kSep);
    QImage first(16, 4, QImage::Format_ARGB32);
    first.fill(Qt::black);
    QImage small(8, 2, QImage::Format_RGB32);
    small.fill(Qt::white);
    QImage large(20, 6, QImage::Format_ARGB32);
    large.fill(Qt::white);
    // The first frame sets the 16 x 4 size; the white 8 x 2 frame is smaller and the white 20 x 6
    // frame is larger.
    drawer.frameImages = {first, small, large};
    QByteArray out;
    // 3 frames × 4 rows × 2 bytes = 24.
    QCOMPARE(g.renderAreaContent(0, &anim, areaText, out, 0, QImage()), 3 * 4 * 2);
    // the small frame at the top left, the rest black; the large one cut to 16 x 4
    const QByteArray expected = QByteArray::fromHex("0000000000000000" "ff00ff0000000000"
                                                    "ffffffffffffffff");
    QCOMPARE(out.toHex(), expected.toHex());
    // the animation branch worked on a copy: the drawer's list is still whole
    QCOMPARE(drawer.frameImages.size(), 3);
    QVERIFY(!drawer.frameImages.at(2).isNull());

    drawer.frameImages = QList<QImage>();
    // 65 536 frames are capped at 65 535 and flagged as cut; one fewer is not cut.
    for (int i = 0; i < 65536; ++i)
        drawer.frameImages << first;
    QCOMPARE(g.renderAreaContent(0, &anim, areaText, out, 0, QImage()), 65535 * 4 * 2);
    QCOMPARE(g.contentFrameCount(), 65535);
    QVERIFY(g.contentCut());
    drawer.frameImages.removeLast();
    g.renderAreaContent(0, &anim, areaText, out, 0, QImage());
    QVERIFY(!g.contentCut());
}

void TestAreaContent::screensReadBack_data()
{
    // colourType and grey go through screen(); rotation is passed to setRotate and also used as
    // the expected turn mode.
    QTest::addColumn<int>("colourType");
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("rotation");
    QTest::newRow("full colour") << 2 << 7 << 0;
    QTest::newRow("full colour turned 1") << 2 << 7 << 1;
    QTest::newRow("full colour turned 2 g4") << 2 << 3 << 2;
    QTest::newRow("dual colour turned 3") << 1 << 2 << 3;
    QTest::newRow("single colour") << 0 << 0 << 0;
}

// A screen with every kind of this content through the generator and the reader: each block
// decodes to the drawer's frames after the turn, masked to the grey bits.
void TestAreaContent::screensReadBack()
{
    QFETCH(int, colourType);
    QFETCH(int, grey);
    QFETCH(int, rotation);
    std::unique_ptr<KAVScreen> s(everyKind(colourType, grey, rotation));
    KAVProgram *p = s->programs.first();
    KAVRect *pic = p->rect(0), *gifArea = p->rect(1), *videoArea = p->rect(2),
            *animArea = p->rect(3), *richArea = p->rect(4), *sheetArea = p->rect(5);
    // The --planes option makes the reader return the decoded frames of each block by name.
    const QJsonObject read = testsupport::readPlayData(generateOnce(s.get()), {QStringLiteral("--planes")});
    QVERIFY(!read.isEmpty());
    const QJsonArray areas = read.value("programs").toArray().at(0).toObject().value("areas").toArray();
    QCOMPARE(areas.size(), 6);
    const QJsonObject frames = read.value(QStringLiteral("frames")).toObject();
    auto itemRec = [&](int a, int i) {
        return areas.at(a).toObject().value("items").toArray().at(i).toObject();
    };
    // effect 25 and stop 0 for the GIF; block flag 1 for the animation; a still picture
    // shown with effect 5 carries its data inline
    QCOMPARE(itemRec(1, 0).value("effect").toInt(), 25);
    QCOMPARE(itemRec(1, 0).value("stop").toInt(), 0);
    QCOMPARE(itemRec(1, 0).value("frames").toInt(), 4);
    QCOMPARE(itemRec(3, 0).value("blockFlag").toInt(), 1);
    QCOMPARE(itemRec(3, 0).value("effect").toInt(), 25);
    // The expected inline flag comes from the generator's own remapEffect and supportsEffect for
    // effect 5 under this rotation, so the check follows whatever those decide.
    const bool inlineShown = !GenerateData::supportsEffect(GenerateData::remapEffect(1, 5, rotation), 1);
    QCOMPARE(itemRec(0, 1).value("inline").toBool(), inlineShown);
    QCOMPARE(itemRec(0, 1).value("blockFlag").toInt(), inlineShown ? 0 : 1);
    // the video reader keeps every second frame of the file
    const int step = videoArea->infos.first()->videoSkipping();
    // Ceiling division: a 3-frame file with step 2 gives (3 + 1) / 2 = 2 frames.
    QCOMPARE(itemRec(2, 0).value("frames").toInt(), (ffprobeFrames(m_video) + step - 1) / step);
    QCOMPARE(itemRec(4, 0).value("frames").toInt(), 2); // two pages of rich text

    // Media blocks are checked against expectedMedia, and the others against the frames drawn for
    // the area.
    struct Case { KAVRect *area; const char *block; bool media; };
    const Case cases[] = {{pic, "p-0-r-0-i-0", false},   {gifArea, "p-0-r-1-i-0", true},
                          {videoArea, "p-0-r-2-i-0", true}, {animArea, "p-0-r-3-i-0", true},
                          {richArea, "p-0-r-4-i-0", false}, {sheetArea, "p-0-r-5-i-0", false}};
    for (const Case &c : cases) {
        const QString name = QLatin1String(c.block);
        QVERIFY2(frames.contains(name), c.block);
        KAVInfo *it = c.area->infos.first();
        const QImage want = c.media ? expectedMedia(s.get(), c.area, it, rotation)
                                    : testsupport::drawnAreaFrames(s.get(), c.area, it, rotation);
        const QString diff =
            compareFrames(frames.value(name).toArray(), want, colourType + 1, grey + 1);
        QVERIFY2(diff.isEmpty(), qPrintable(name + QLatin1String(": ") + diff));
    }
}

// A double-sided portrait screen with a full-colour GIF in each half: the upper half's
// frames are turned by 3, the lower's by 1; turned back they are the upright frames.
void TestAreaContent::smspGifHalves()
{
    std::unique_ptr<KAVScreen> s(screen(64, 64, 2, 7));
    s->setSmsp(true);
    KAVProgram *p = program(s.get());
    add(area(p, 1, QRect(0, 0, 32, 16), kNone, "0", kNone), gifItem(m_gifRef));
    add(area(p, 1, QRect(32, 0, 32, 16), kNone, "0", kNone), gifItem(m_gifRef));
    const QJsonObject read = testsupport::readPlayData(generateOnce(s.get()), {QStringLiteral("--planes")});
    QVERIFY(!read.isEmpty()); // block sizes equal their data: the reader checks every row
    // The screen's doubled copy, whose areas are expected to be the ones the generated data holds.
    std::unique_ptr<KAVScreen> doubled(GenerateData::prepareScreen(s.get()));
    KAVProgram *dp = doubled->programs.at(0);
    const QJsonObject frames = read.value(QStringLiteral("frames")).toObject();
    const int H = doubled->height();
    int checked = 0;
    // Slot numbers may have gaps, so empty slots are skipped; index counts only the areas found,
    // in the same order as the block names.
    for (int slot = 0; slot < 8; ++slot) {
        KAVRect *r = dp->rect(slot);
        if (!r)
            continue;
        const int index = checked++;
        // Areas in the upper half of the doubled screen expect turn mode 3, and those in the lower
        // half expect mode 1.
        const int mode = r->geometry.y() < H / 2 ? 3 : 1;
        const QString name = QStringLiteral("p-0-r-%1-i-0").arg(index);
        const QJsonArray decoded = frames.value(name).toArray();
        QCOMPARE(decoded.size(), 4);
        // the stored frames stand on their side: 16 wide, 32 high
        QCOMPARE(decoded.at(0).toArray().size(), 32);
        QCOMPARE(decoded.at(0).toArray().at(0).toArray().size(), 16);
        const QString diff = compareFrames(decoded, expectedMedia(doubled.get(), r, r->infos.first(), mode), 3, 8);
        QVERIFY2(diff.isEmpty(), qPrintable(name + QLatin1String(": ") + diff));
        // turned back, the first frame is the upright GIF frame
        QImage back(16, 32, QImage::Format_ARGB32);
        const QJsonArray rows = decoded.at(0).toArray();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 16; ++x) {
                const QJsonArray px = rows.at(y).toArray().at(x).toArray();
                back.setPixel(x, y, qRgb(px.at(0).toInt(), px.at(1).toInt(), px.at(2).toInt()));
            }
        // A turn by 4 - mode undoes the stored one: 3 is undone by 1, and 1 by 3.
        const QImage upright = FrameArrangement::rotateImage(back, 4 - mode);
        LEDImageDrawer d(true, nullptr);
        QVector<QImage> gif;
        d.renderGifFrames(r->infos.first()->paraString(false) + "-K)SP(V-" + r->paraString(), &gif);
        QCOMPARE(upright.size(), QSize(32, 16));
        // The first GIF frame is centred on the 32 x 16 area, the same way expectedMedia fits GIF
        // frames.
        QCOMPARE(upright, fitTo(gif.first(), QSize(32, 16), true));
    }
    // each area of the screen is in both halves of the doubled copy
    QCOMPARE(checked, 4);
}

// A missing video file and a GIF that gives no frames: frame count 0, no block data, no
// crash; the other items of the screen are intact.
void TestAreaContent::missingMedia()
{
    std::unique_ptr<KAVScreen> s(screen(96, 32, 2, 7));
    KAVProgram *p = program(s.get());
    KAVRect *v = area(p, 4, QRect(0, 0, 32, 16), kNone, "0", kNone);
    add(v, videoItem(m_dir.filePath(QStringLiteral("no-such.avi"))));
    KAVRect *gifArea = area(p, 1, QRect(32, 0, 32, 16), kNone, "0", kNone);
    add(gifArea, gifItem(m_emptyRef));
    // a clip that starts after the video's end
    KAVInfo *late = add(v, videoItem(m_video));
    late->setCaptureStart(50);
    late->setCaptureLength(2);
    KAVRect *c = area(p, 0, QRect(0, 16, 48, 16), kNone, "0", kNone);
    KAVInfo *text = add(c, caption(QStringLiteral("still here")));
    text->setShowStyle(1);

    GenerateData g;
    const QJsonObject read = testsupport::readPlayData(generateOnce(s.get(), &g), {QStringLiteral("--planes")});
    QVERIFY(!read.isEmpty());
    const QJsonArray areas = read.value("programs").toArray().at(0).toObject().value("areas").toArray();
    const QJsonObject videoRec = areas.at(0).toObject().value("items").toArray().at(0).toObject();
    const QJsonObject gifRec = areas.at(1).toObject().value("items").toArray().at(0).toObject();
    QCOMPARE(videoRec.value("frames").toInt(), 0);
    QCOMPARE(gifRec.value("frames").toInt(), 0);
    QCOMPARE(gifRec.value("effect").toInt(), 25);
    const QJsonObject lateRec = areas.at(0).toObject().value("items").toArray().at(1).toObject();
    QVERIFY(lateRec.value("frames").toInt() <= 3);
    // Blocks of the missing video and the frameless GIF must hold no data.
    for (const QJsonValue &b : read.value("blocks").toArray()) {
        const QJsonObject block = b.toObject();
        if (block.value("name") == QLatin1String("p-0-r-0-i-0")
            || block.value("name") == QLatin1String("p-0-r-1-i-0"))
            QCOMPARE(block.value("dataLength").toInt(), 0);
    }
    // The caption in slot 2 must still decode to its drawn frames.
    const QString diff = compareFrames(read.value("frames").toObject().value("p-0-r-2-i-0").toArray(),
                                       testsupport::drawnAreaFrames(s.get(), c, text, 0), 3, 8);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The screen of every kind as a document through gen_playdata and the reader, turned and
// upright. SORVANE_SAMPLE_SHEETS=<folder> writes the contact sheets there (a strip per item
// of several frames).
void TestAreaContent::sampleThroughTool()
{
    // gen_playdata is looked for in the folder above the test binary; the test is skipped if it is
    // absent.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../gen_playdata");
    if (!QFile::exists(tool))
        QSKIP("gen_playdata is not built");
    for (int r : {0, 1}) {
        std::unique_ptr<KAVScreen> s(everyKind(2, 7, r));
        const QString doc = m_dir.filePath(QStringLiteral("every_r%1.json").arg(r));
        const QString bin = m_dir.filePath(QStringLiteral("every_r%1.bin").arg(r));
        QFile f(doc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(KAVScreenJson::screenToJson(s.get())).toJson());
        f.close();
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // --time passes the same instant fixed in initTestCase, so clock-dependent content matches
        // the in-process run.
        run.start(tool, {doc, bin, QStringLiteral("--time"), QStringLiteral("2025-03-04T05:06:07.890")});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitCode(), 0);
        QFile in(bin);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QString folder = qEnvironmentVariable("SORVANE_SAMPLE_SHEETS");
        // The --sheet option is added only when SORVANE_SAMPLE_SHEETS names a folder, giving one
        // PNG per rotation.
        const QStringList extra = folder.isEmpty()
            ? QStringList()
            : QStringList{QStringLiteral("--sheet"), QStringLiteral("%1/every_r%2.png").arg(folder).arg(r)};
        const QJsonObject read = testsupport::readPlayData(in.readAll(), extra);
        QVERIFY(!read.isEmpty());
        QMap<QString, int> frames;
        // Frame counts keyed by block name; a missing name reads as 0.
        for (const QJsonValue &b : read.value("blocks").toArray())
            frames.insert(b.toObject().value("name").toString(), b.toObject().value("frames").toInt());
        QCOMPARE(frames.value("p-0-r-1-i-0"), 4); // GIF
        QCOMPARE(frames.value("p-0-r-2-i-0"), 2); // video, every second frame
        QVERIFY(frames.value("p-0-r-3-i-0") > 1); // animation
        QCOMPARE(frames.value("p-0-r-4-i-0"), 2); // rich text pages
        QVERIFY(frames.value("p-0-r-5-i-0") >= 1); // sheet
    }
}

// One screen holding every area kind: the media kinds with the fixtures above, a caption,
// the clock kinds and three sensor kinds. The reader walks it all; the sensor areas' glyph
// slots name exactly the position numbers that the display records of the tree name.
void TestAreaContent::screenOfEveryAreaKind()
{
    // Starts with the first registered font, then takes every later font whose name contains
    // "hei", so the last such font wins; if none matches, the first font is kept.
    QString font;
    for (const QString &f : testsupport::registerBuiltInFonts())
        if (font.isEmpty() || f.contains(QLatin1String("hei"), Qt::CaseInsensitive))
            font = f;
    std::unique_ptr<KAVScreen> s(screen(128, 64, 2, 7));
    KAVProgram *media = program(s.get());
    add(area(media, 1, QRect(0, 0, 32, 16), kNone, "0", kNone), picture(stillRef()));
    add(area(media, 1, QRect(32, 0, 32, 16), kNone, "0", kNone), gifItem(m_gifRef));
    add(area(media, 4, QRect(64, 0, 32, 16), kNone, "0", kNone), videoItem(m_video));
    add(area(media, 7, QRect(96, 0, 32, 16), kNone, "0", kNone), animationItem());
    add(area(media, 6, QRect(0, 16, 32, 16), kNone, "0", kNone), richTextItem());
    add(area(media, 9, QRect(32, 16, 48, 24), kNone, "0", kNone), sheetItem());
    add(area(media, 0, QRect(80, 16, 48, 16), kNone, "0", kNone), caption(QStringLiteral("Hi")));
    KAVProgram *clocks = program(s.get());
    const QList<QPair<int, QRect>> clockAreas{
        {KAVInfo::Date, QRect(0, 48, 128, 16)},  {KAVInfo::Dial, QRect(0, 0, 32, 32)},
        {KAVInfo::Lunar, QRect(32, 0, 96, 16)},  {KAVInfo::Timer, QRect(32, 16, 96, 16)},
        {KAVInfo::Sensor, QRect(0, 32, 64, 16)}, {KAVInfo::Sensor, QRect(64, 32, 64, 16)},
        {KAVInfo::Sensor, QRect(0, 48, 128, 16)}};
    const QList<int> sensorKinds{0, 1, 4}; // thermo-hygrometer, counter, eight-in-one
    int sensors = 0;
    for (const auto &c : clockAreas) {
        // The date area goes into the media program, which then has eight areas; every other clock
        // kind goes into the second program.
        KAVProgram *p = c.first == KAVInfo::Date ? media : clocks;
        KAVInfo *i = add(area(p, c.first, c.second, kNone, "0", kNone), item(c.first));
        i->setFontFamily(font);
        if (c.first == KAVInfo::Sensor)
            i->setSensorType(sensorKinds.at(sensors++));
    }

    const QJsonObject read = testsupport::readPlayData(generateOnce(s.get()));
    QVERIFY(!read.isEmpty());
    const QJsonArray programs = read.value(QStringLiteral("programs")).toArray();
    QCOMPARE(programs.size(), 2);
    // Area kinds: 1 for captions, pictures, GIFs, animations, rich text and sheets, the
    // video, date, dial and timer as themselves, 6 for the lunar calendar and sensors.
    const QList<QList<int>> kinds{{1, 1, 4, 1, 1, 1, 1, 3}, {2, 6, 5, 6, 6, 6}};
    QStringList lines;
    QSet<int> slotCodes;
    for (int pi = 0; pi < programs.size(); ++pi) {
        const QJsonArray areas = programs.at(pi).toObject().value(QStringLiteral("areas")).toArray();
        QCOMPARE(areas.size(), kinds.at(pi).size());
        for (int a = 0; a < areas.size(); ++a) {
            const QJsonObject r = areas.at(a).toObject();
            const int kind = r.value(QStringLiteral("kind")).toInt();
            QCOMPARE(kind, kinds.at(pi).at(a));
            const QJsonArray items = r.value(QStringLiteral("items")).toArray();
            QCOMPARE(items.size(), 1);
            const QJsonObject it = items.at(0).toObject();
            QString line = QStringLiteral("p%1 a%2 kind %3 %4x%5 effect %6 frames %7 %8")
                               .arg(pi).arg(a).arg(kind).arg(r.value("width").toInt())
                               .arg(r.value("height").toInt()).arg(it.value("effect").toInt())
                               .arg(it.value("frames").toInt())
                               .arg(it.value("inline").toBool() ? "inline" : "block");
            // Kinds 1 and 4 must carry frames; every other kind must have a clock record with at
            // least one slot.
            if (kind == 1 || kind == 4) {
                QVERIFY2(it.value(QStringLiteral("frames")).toInt() > 0, qPrintable(line));
            } else {
                const QJsonObject clock = it.value(QStringLiteral("clock")).toObject();
                QVERIFY2(clock.value(QStringLiteral("slots")).toInt() > 0, qPrintable(line));
                line += QStringLiteral(" slots %1 codes %2 sets %3")
                            .arg(clock.value("slots").toInt())
                            .arg(QString::fromUtf8(QJsonDocument(clock.value("codes").toArray())
                                                       .toJson(QJsonDocument::Compact)))
                            .arg(QString::fromUtf8(QJsonDocument(clock.value("sets").toArray())
                                                       .toJson(QJsonDocument::Compact)));
                // Only the three sensor areas, at slots 3 to 5 of the second program, add their
                // nonzero slot codes.
                if (pi == 1 && a >= 3)
                    for (const QJsonValue &code : clock.value(QStringLiteral("codes")).toArray())
                        if (code.toInt() != 0)
                            slotCodes.insert(code.toInt());
            }
            lines << line;
        }
    }
    // The GIF's four frames, the rich text's two pages.
    const QJsonArray first = programs.at(0).toObject().value(QStringLiteral("areas")).toArray();
    QCOMPARE(first.at(1).toObject().value("items").toArray().at(0).toObject().value("frames").toInt(), 4);
    QCOMPARE(first.at(4).toObject().value("items").toArray().at(0).toObject().value("frames").toInt(), 2);

    const QString tree = read.value(QStringLiteral("tree")).toString();
    for (const char *record : {"record 131 ", "record 96 ", "record 133 "})
        QVERIFY2(tree.contains(QLatin1String(record)), record);
    QSet<int> named;
    // Collects every g=<number> in the tree; this set must equal the sensor slot codes exactly,
    // with nothing extra and nothing missing.
    QRegularExpressionMatchIterator g = QRegularExpression(QStringLiteral("g=(\\d+)")).globalMatch(tree);
    while (g.hasNext())
        named.insert(g.next().captured(1).toInt());
    QVERIFY(!named.isEmpty());
    QCOMPARE(slotCodes, named);
    lines << QStringLiteral("tree: %1 records, %2 lines, positions %3..%4")
                 .arg(tree.count(QStringLiteral("record "))).arg(tree.count(QLatin1Char('\n')) + 1)
                 .arg(*std::min_element(named.begin(), named.end()))
                 .arg(*std::max_element(named.begin(), named.end()));
    // When SORVANE_SCREEN_SUMMARY names a file, the summary lines and the full tree are written to
    // it; a failed open is ignored.
    const QString keep = qEnvironmentVariable("SORVANE_SCREEN_SUMMARY");
    if (!keep.isEmpty()) {
        QFile out(keep);
        if (out.open(QIODevice::WriteOnly))
            out.write(lines.join(QLatin1Char('\n')).toUtf8() + "\n" + tree.toUtf8());
    }
}

SORVANE_TEST_MAIN(TestAreaContent)
#include "tst_areacontent.moc"
