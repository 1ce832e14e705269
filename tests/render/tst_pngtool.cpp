/*
 * Runs the PNG tool as a child process on a fixture project, on single items and on backgrounds,
 * and checks what it reports against the files it writes and against images drawn in this process.
 * runTool gives each run its own folder under one temporary directory. It parses stdout lines of
 * the form "dir/stem.png size=WxH frames=N content=WxH" into Printed records and stderr "nothing
 * drawn" lines into a list. initTestCase must run first, because it writes the "pngfixture"
 * project that most tests open by name. Exit status 0 means everything was drawn, 3 that some
 * image was not, 2 a project or index lookup error and 1 a bad command line.
 */
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "app/KAVProjectStore.h"
#include "model/KAVPaths.h"
#include "model/KAVResource.h"
#include "model/KAVScreenHandles.h"
#include "model/KAVScreenJson.h"
#include "model/ScreenGroup.h"
#include "render/LEDBackground.h"
#include "render/LEDImageProvider.h"
#include "support/ImageCompare.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"

using namespace renderfixtures;

namespace {

// Joined between every part of the id that projectPreviews builds for LEDImageProvider, so the
// served image can be compared with the tool's file for the same item.
const QString kPreviewSeparator = QStringLiteral("-K)SP(V-");

// One parsed stdout line for a written image: size is the printed pixel size of the file, checked
// against the file itself; frames and content are compared in backgrounds with frameCount and
// frameSize of the same background.
struct Printed
{
    QSize size;
    int frames = 0;
    QSize content;
};

struct Run
{
    // Stays -1 when the process times out or does not exit normally, because runTool returns
    // before reading it.
    int exitCode = -1;
    QString out;
    QString err;
    // The folder given to the tool as --out; it need not exist if the tool wrote nothing.
    QString folder;
    // Written images by file stem, as the tool printed them.
    QMap<QString, Printed> printed;
    // Stems the tool said it drew nothing for.
    QStringList notDrawn;

    QStringList files() const
    {
        // Names of the plain files actually present, sorted by name; a folder that was never
        // created yields an empty list.
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // Stems of every image the tool accounted for, drawn or not (the sheet left out).
    QStringList entries() const
    {
        // A stem both printed and reported as not drawn would appear twice, which makes the
        // comparison with kAllStems fail.
        QStringList list = printed.keys() + notDrawn;
        list.removeAll(QStringLiteral("sheet"));
        list.sort();
        return list;
    }
};

// The fixture project: a 128 × 64 full-colour screen with two programs. Program 0 holds an
// empty area (slot 0), a caption (slot 1) and a picture (slot 2); program 1 one empty area.
const QString kProject = QStringLiteral("pngfixture");
// Stems follow s<screen>-p<program>-a<area>-i<item> and match the fixture built in initTestCase;
// they are listed in sorted order, so they compare equal to a sorted entries().
const QStringList kAllStems{QStringLiteral("s0-p0-a0-i0"), QStringLiteral("s0-p0-a1-i0"),
                            QStringLiteral("s0-p0-a2-i0"), QStringLiteral("s0-p1-a0-i0")};
// Taken from the area rects in initTestCase, e.g. the picture area QRect(0, 32, 32, 32) gives 32 ×
// 32.
const QMap<QString, QSize> kAreaSizes{{QStringLiteral("s0-p0-a0-i0"), QSize(64, 32)},
                                      {QStringLiteral("s0-p0-a1-i0"), QSize(64, 32)},
                                      {QStringLiteral("s0-p0-a2-i0"), QSize(32, 32)},
                                      {QStringLiteral("s0-p1-a0-i0"), QSize(48, 16)}};

// A rich text as an item holds it: URL-safe Base64 of its HTML.
QString stored(const QString &html)
{
    // The HTML is encoded as UTF-8 first, and the URL-safe alphabet keeps '=' padding, since
    // OmitTrailingEquals is not passed.
    return QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

// Tables nested deeper than any text the layout takes.
const QString kRefusedRichText = stored(QStringLiteral("<table><tr><td>").repeated(14) + QStringLiteral("x"));

// Every test starts the tool through runTool and then checks its output files; checkPrintedFiles
// ties the printed lines to the folder contents.
class TestPngTool : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temp;
    // Never reset, so every run, including each data row of a test, gets a fresh folder run0, run1
    // and so on.
    int m_runs = 0;

    // Appends --out with a new folder to the caller's arguments, waits for the tool, then fills
    // Run from its exit code and from the recognised lines of stdout and stderr.
    Run runTool(const QStringList &arguments)
    {
        Run run;
        // Post-increment: the first run writes to run0.
        run.folder = m_temp->path() + QStringLiteral("/run%1").arg(m_runs++);
        QProcess p;
        p.start(QStringLiteral(SORVANE_PNG_TOOL),
                arguments + QStringList{QStringLiteral("--out"), run.folder});
        // Waits at most 120 s. On a timeout or crash the process is killed and the Run comes back
        // with exit code -1 and empty output, which fails the caller's status check with
        // describe() showing it.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
            p.kill();
            p.waitForFinished();
            return run;
        }
        run.exitCode = p.exitCode();
        run.out = QString::fromUtf8(p.readAllStandardOutput());
        run.err = QString::fromUtf8(p.readAllStandardError());
        // Group 1 greedily takes the directory, group 2 the stem without ".png". For
        // "/t/run0/s0-p0-a1-i0.png size=64x32 frames=1 content=64x32" the key is s0-p0-a1-i0.
        // Lines of any other shape are ignored, and a repeated stem replaces the earlier entry.
        static const QRegularExpression line(
            QStringLiteral("^(.+)/([^/]+)\\.png size=(\\d+)x(\\d+) frames=(-?\\d+) content=(\\d+)x(\\d+)$"));
        for (const QString &text : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            Printed p;
            p.size = QSize(m.captured(3).toInt(), m.captured(4).toInt());
            p.frames = m.captured(5).toInt();
            p.content = QSize(m.captured(6).toInt(), m.captured(7).toInt());
            run.printed.insert(m.captured(2), p);
        }
        // The captured stem has no spaces; it is the same stem that would have named the file.
        static const QRegularExpression nothing(QStringLiteral("^sorvane-png: (\\S+): nothing drawn$"));
        for (const QString &text : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = nothing.match(text);
            if (m.hasMatch())
                run.notDrawn << m.captured(1);
        }
        return run;
    }

    // Every printed file exists with the printed size, and no file is left unprinted.
    static void checkPrintedFiles(const Run &run)
    {
        // Checks both directions: each printed stem has a readable file of the printed size, and
        // the folder holds no file beyond those printed.
        QStringList expectedFiles;
        for (auto it = run.printed.cbegin(); it != run.printed.cend(); ++it) {
            const QString file = it.key() + QStringLiteral(".png");
            expectedFiles << file;
            const QImage image(run.folder + QLatin1Char('/') + file);
            QVERIFY2(!image.isNull(), qPrintable(file));
            QCOMPARE(image.size(), it.value().size);
        }
        expectedFiles.sort();
        QCOMPARE(run.files(), expectedFiles);
    }

    // Diagnostic text for failure messages: exit code followed by the full stdout and stderr.
    static QString describe(const Run &run)
    {
        return QStringLiteral("exit %1\nstdout:\n%2stderr:\n%3").arg(run.exitCode).arg(run.out, run.err);
    }

    // The placeholder of an empty area: transparent inside, a white dotted outline on its edge.
    static void checkPlaceholder(const QImage &image, const QSize &size)
    {
        // A missing file loads as a null image of size 0 × 0, so this comparison also fails when
        // the placeholder was not written.
        QCOMPARE(image.size(), size);
        // Converted so pixel() returns non-premultiplied ARGB, letting the checks compare against
        // exact 0 and 0xffffffff.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int white = 0;
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb px = argb.pixel(x, y);
                // The outer ring of pixels; the size passed in equals the image size once the
                // comparison above has passed.
                const bool edge = x == 0 || y == 0 || x == size.width() - 1 || y == size.height() - 1;
                if (!edge) {
                    // Inside pixels must be fully transparent black, not merely of zero alpha.
                    QCOMPARE(px, QRgb(0));
                } else {
                    QVERIFY2(px == 0 || px == 0xffffffff, qPrintable(QString::number(px, 16)));
                    white += px == 0xffffffff;
                }
            }
        }
        // Dotted: some of the edge is drawn, not all of it.
        const int edgePixels = 2 * (size.width() + size.height()) - 4;
        // The ring of a 64 × 32 area has 2 × (64 + 32) − 4 = 188 pixels; the count must fall
        // strictly between 0 and that number.
        QVERIFY(white > 0 && white < edgePixels);
    }

private slots:
    // Runs once before any test and writes the shared project that the tool then loads by name.
    void initTestCase()
    {
        m_temp.reset(new QTemporaryDir);
        QVERIFY(m_temp->isValid());

        KAVScreen *screen = renderfixtures::screen(128, 64);
        KAVProgram *p0 = program(screen);
        // Area slot 0 gets no item, so it is empty and the tool draws its placeholder.
        area(p0, KAVInfo::Caption, QRect(0, 0, 64, 32));
        add(area(p0, KAVInfo::Caption, QRect(64, 0, 64, 32)), caption(QStringLiteral("Hi")));
        add(area(p0, KAVInfo::Picture, QRect(0, 32, 32, 32)), picture());
        // Program 1 has a single empty 48 × 16 area.
        area(program(screen), KAVInfo::Caption, QRect(0, 0, 48, 16));
        ScreenGroup group;
        group.screenName = QStringLiteral("fixture");
        // The test expects setScreen to return nullptr when it accepts the screen.
        QVERIFY(group.setScreen(screen) == nullptr);
        QVERIFY(KAVProjectStore::writeProjectFile(kProject, {&group}, false));
    }

    // One image per item (the empty areas' placeholders included), each exactly what the
    // image provider serves for the same id, and a sheet of them all.
    void projectPreviews()
    {
        // No index options, so every item of every area is covered.
        const Run run = runTool({QStringLiteral("--project"), kProject});
        // 3 is accepted as well, because some renderers may draw nothing yet.
        QVERIFY2(run.exitCode == 0 || run.exitCode == 3, qPrintable(describe(run)));
        // Ties status 3 exactly to at least one "nothing drawn" report.
        QCOMPARE(run.exitCode == 3, !run.notDrawn.isEmpty());
        QCOMPARE(run.entries(), kAllStems);
        QVERIFY(run.printed.contains(QStringLiteral("sheet")));
        checkPrintedFiles(run);

        // The provider of this process on the same project read back.
        KAVSettings settings(KAVPaths::applicationFolder());
        KAVScreenJson json(&settings, KAVResource::instance());
        KAVProjectStore store(json);
        QList<ScreenGroup *> groups;
        int current = -1;
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile(kProject, groups, current);
        // Takes ownership of the returned groups before the checks below, so they are deleted even
        // when a check ends the test early.
        std::vector<std::unique_ptr<ScreenGroup>> owned;
        for (ScreenGroup *g : qAsConst(groups))
            owned.emplace_back(g);
        QVERIFY(outcome.found());
        QCOMPARE(groups.size(), 1);
        // The provider id names the screen by this handle rather than by its index.
        const int handle = KAVScreenHandles::handleOf(groups.first()->currentScreen());
        LEDImageProvider provider;
        for (const QString &stem : kAllStems) {
            // "s0-p0-a1-i0" splits into s0, p0, a1, i0; mid(1) drops each letter, so the id
            // becomes handle, "0", "1", "0" and ")7" joined by the separator. The screen part i[0]
            // is not used.
            const QStringList i = stem.split(QLatin1Char('-'));
            const QString id = QString::number(handle) + kPreviewSeparator + i[1].mid(1) +
                               kPreviewSeparator + i[2].mid(1) + kPreviewSeparator + i[3].mid(1) +
                               kPreviewSeparator + QStringLiteral(")7");
            QSize size;
            const QImage served = provider.requestImage(id, &size, QSize());
            // The tool wrote an image exactly when the provider serves one for the same item.
            QCOMPARE(run.printed.contains(stem), !served.isNull());
            if (!served.isNull()) {
                SORVANE_COMPARE_IMAGES(QImage(run.folder + QLatin1Char('/') + stem + ".png"), served, stem);
                // The printed size must also equal the size the provider reports.
                QCOMPARE(run.printed.value(stem).size, size);
            }
        }

        // What needs the drawer's previews: the placeholders of the two empty areas, and
        // item previews of their area's size.
        if (run.printed.isEmpty() || run.printed.keys() == QStringList{QStringLiteral("sheet")})
            QSKIP("the drawer draws no previews yet: placeholder and preview sizes unchecked");
        // The two empty areas, program 0 slot 0 and program 1 slot 0, must show the dotted
        // placeholder at their area sizes.
        for (const QString &stem : {QStringLiteral("s0-p0-a0-i0"), QStringLiteral("s0-p1-a0-i0")})
            checkPlaceholder(QImage(run.folder + QLatin1Char('/') + stem + ".png"), kAreaSizes.value(stem));
        QStringList unchecked;
        // Item previews that were drawn must have the size of their area.
        for (const QString &stem : {QStringLiteral("s0-p0-a1-i0"), QStringLiteral("s0-p0-a2-i0")}) {
            if (run.printed.contains(stem))
                QCOMPARE(run.printed.value(stem).size, kAreaSizes.value(stem));
            else
                unchecked << stem;
        }
        // Skips only after every other check has passed, naming the stems that have no renderer.
        if (!unchecked.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no renderer for %1 yet: its size is unchecked")
                                 .arg(unchecked.join(QStringLiteral(", ")))));
    }

    // Indexes narrow the run to one item; the index one past an area's last item is its
    // placeholder. One image gives no sheet.
    void singleItem_data()
    {
        // Each row passes index options and the single stem that the run must account for.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("stem");
        // Area 0 of program 1 holds no item, so item 0 is its placeholder.
        QTest::newRow("empty area") << QStringList{"--program", "1", "--area", "0", "--item", "0"}
                                    << "s0-p1-a0-i0";
        QTest::newRow("caption") << QStringList{"--screen", "0", "--program", "0", "--area", "1", "--item", "0"}
                                 << "s0-p0-a1-i0";
        // The caption area holds one item, so index 1 is its placeholder; the errors test shows
        // the same index refused with --send.
        QTest::newRow("past the caption") << QStringList{"--program", "0", "--area", "1", "--item", "1"}
                                          << "s0-p0-a1-i1";
    }

    void singleItem()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, stem);
        // The project option comes first and the row's index options follow it.
        const Run run = runTool(QStringList{"--project", kProject} + arguments);
        QVERIFY2(run.exitCode == 0 || run.exitCode == 3, qPrintable(describe(run)));
        QCOMPARE(run.entries(), QStringList{stem});
        // Only one image is produced, so no sheet is expected.
        QVERIFY(!run.printed.contains(QStringLiteral("sheet")));
        checkPrintedFiles(run);
    }

    // Errors are told before anything is drawn: a clear message, a non-zero status and an
    // empty folder.
    void errors_data()
    {
        // message is a substring of stderr, not the whole text.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QStringList project{"--project", kProject};
        // Lookup failures such as a missing project or an index past the end exit with 2;
        // malformed options exit with 1.
        QTest::newRow("missing project") << QStringList{"--project", "no-such-project"} << 2
                                         << "no project \"no-such-project\"";
        QTest::newRow("missing project file") << QStringList{"--project", "/nowhere/x.prjs"} << 2
                                              << "no project \"/nowhere/x.prjs\"";
        QTest::newRow("screen past the end") << project + QStringList{"--screen", "1"} << 2
                                             << "screen 1 is past the end";
        QTest::newRow("program past the end") << project + QStringList{"--program", "2"} << 2
                                              << "program 2 is past the end";
        // Slot 3 lies within the slot range but holds no area, unlike slot 8, which is past the
        // end.
        QTest::newRow("empty area slot") << project + QStringList{"--program", "0", "--area", "3"} << 2
                                         << "area 3: program 0 of screen 0 has no area";
        QTest::newRow("area slot past the end") << project + QStringList{"--area", "8"} << 2
                                                << "area 8";
        // The caption area has one item, so 1 is its placeholder and 2 is the first refused index.
        QTest::newRow("item past the end") << project + QStringList{"--program", "0", "--area", "1", "--item", "2"}
                                           << 2 << "item 2 is past the end";
        QTest::newRow("send item past the end")
            << project + QStringList{"--send", "--program", "0", "--area", "1", "--item", "1"} << 2
            << "item 1 is past the end";
        // Without --area the index applies to each area. Area 0 holds no item, so 1 is already
        // past its placeholder index 0.
        QTest::newRow("item in every area") << project + QStringList{"--item", "1"} << 2
                                            << "item 1 is past the end";
        QTest::newRow("negative index") << project + QStringList{"--program", "-1"} << 1 << "index";
        QTest::newRow("no mode") << QStringList{} << 1 << "give --project, --item or --background";
        QTest::newRow("unknown option") << project + QStringList{"--colour", "2"} << 1 << "colour";
        QTest::newRow("option of another mode") << project + QStringList{"--size", "8x8"} << 1
                                                << "--size does not go with --project";
        QTest::newRow("bad size") << QStringList{"--background", "color-0-0", "--size", "0x8"} << 1
                                  << "--size";
        QTest::newRow("no size") << QStringList{"--background", "color-0-0"} << 1 << "needs --size";
        QTest::newRow("bad time") << project + QStringList{"--now", "yesterday"} << 1 << "--now";
        QTest::newRow("bad item text") << QStringList{"--item", "x", "--size", "8x8"} << 1 << "--item";
        QTest::newRow("bad colours") << QStringList{"--item", "0", "--size", "8x8", "--colours", "3"} << 1
                                     << "--colours";
    }

    // Checks the status, the "sorvane-png: " prefix, the row's message and that no file was
    // written.
    void errors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const Run run = runTool(arguments);
        QVERIFY2(run.exitCode == exitCode, qPrintable(describe(run)));
        QVERIFY2(run.err.startsWith(QStringLiteral("sorvane-png: ")), qPrintable(run.err));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // files() is also empty when the tool never created the folder.
        QVERIFY(run.files().isEmpty());
    }

    // Every image frame and texture frame of each background, its tiled last frame and a
    // sheet: pixel for pixel what the backgrounds themselves draw.
    void backgrounds()
    {
        // Every background is drawn both by the tool and here at this same target size.
        const QSize target(64, 32);
        const QStringList parameters{
            QStringLiteral("color-0,14,12-0"), QStringLiteral("simple-0,1-red,lime-4-2"),
            QStringLiteral("gif-0-4"), QStringLiteral("gif-147-3-K)H(V-1"), QStringLiteral("XC-1-0")};
        QStringList arguments{"--size", "64x32"};
        // Outputs are named bg<b>-… where b is the position of the --background option, counting
        // from 0.
        for (const QString &p : parameters)
            arguments << "--background" << p;
        const Run run = runTool(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
        checkPrintedFiles(run);

        int images = 0;
        for (int b = 0; b < parameters.size(); ++b) {
            LEDBackground background;
            // Set up with the same parameter and size the tool was given, so its frames can be
            // compared pixel for pixel.
            background.setBackground(parameters.at(b), target.width(), target.height());
            QVERIFY2(background.isActive(), qPrintable(parameters.at(b)));
            for (const bool texture : {false, true}) {
                // A count of 0 means no file of this kind is expected for the background.
                const int count = background.frameCount(texture);
                for (int k = 0; k < count; ++k) {
                    const QString stem = QStringLiteral("bg%1-%2%3").arg(b).arg(texture ? "texture" : "frame").arg(k);
                    QVERIFY2(run.printed.contains(stem), qPrintable(stem));
                    const Printed printed = run.printed.value(stem);
                    QCOMPARE(printed.frames, count);
                    QCOMPARE(printed.content, background.frameSize(texture));
                    QImage expected;
                    if (texture)
                        background.drawTextureFrame(k, &expected);
                    else
                        background.drawImageFrame(k, &expected);
                    SORVANE_COMPARE_IMAGES(QImage(run.folder + QLatin1Char('/') + stem + ".png"), expected, stem);
                    ++images;
                }
                // The index one past the last must be absent, so the tool writes no extra frames.
                QVERIFY(!run.printed.contains(
                    QStringLiteral("bg%1-%2%3").arg(b).arg(texture ? "texture" : "frame").arg(count)));
            }
            const QString tiledStem = QStringLiteral("bg%1-tiled").arg(b);
            // A tiled image exists exactly when the background has an image.
            QCOMPARE(run.printed.contains(tiledStem), background.hasImage());
            if (background.hasImage()) {
                QImage expected;
                background.drawTiled(&expected);
                QCOMPARE(run.printed.value(tiledStem).size, target);
                SORVANE_COMPARE_IMAGES(QImage(run.folder + QLatin1Char('/') + tiledStem + ".png"), expected,
                                       tiledStem);
                ++images;
            }
        }
        // Several frames of the animated picture and a texture were among them.
        QVERIFY(run.printed.contains(QStringLiteral("bg3-texture0")));
        QVERIFY(run.printed.contains(QStringLiteral("bg2-frame1")));
        // Every printed entry was checked above, plus the one sheet; anything unexpected makes the
        // counts differ.
        QCOMPARE(run.printed.size(), images + 1);
        QVERIFY(run.printed.contains(QStringLiteral("sheet")));
    }

    // A background that loads nothing is said so; the others are still written.
    void backgroundLoadingNothing()
    {
        // The first background loads nothing and the second is valid.
        const Run run = runTool({"--size", "16x16", "--background", "bkclr-red", "--background", "color-1-0"});
        QVERIFY2(run.exitCode == 3, qPrintable(describe(run)));
        QVERIFY(run.err.contains(QStringLiteral("background \"bkclr-red\" loads no image and no texture")));
        QVERIFY(run.printed.contains(QStringLiteral("bg1-frame0")));
        // The second background keeps its position in its name, bg1, rather than being renumbered
        // to bg0.
        QVERIFY(!run.printed.contains(QStringLiteral("bg0-frame0")));
        checkPrintedFiles(run);
    }

    // A rich text beyond the layout's bounds is not drawn, as in the program: the tool says
    // why, names the area, writes no picture of it and ends with the status for an image
    // not drawn. The ordinary rich text beside it is drawn.
    void refusedRichText_data()
    {
        // said is the full reason after the stem; drawn, when not empty, names an image that must
        // still be written.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("drawn");
        const QString project = QStringLiteral("refusedrich");
        const QString why = QStringLiteral("cannot be shown: its tables are nested more than 8 levels deep.");
        // The area is named by its top-left corner, 64, 0, which is where refusedRichText places
        // the refused text; the quotes are typographic.
        const QString place = QStringLiteral("The rich text of the area at 64, 0 in program 0 of project “%1” ")
                                  .arg(project);
        QTest::newRow("preview") << QStringList{"--project", project} << "s0-p0-a1-i0" << place + why
                                 << "s0-p0-a0-i0";
        // With --send the stems carry a "-send" suffix.
        QTest::newRow("play data") << QStringList{"--project", project, "--send"} << "s0-p0-a1-i0-send"
                                   << place + why << "s0-p0-a0-i0-send";
        // Qualified because the variable named item is already in scope in its own initializer,
        // where an unqualified item(...) would name it.
        std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::RichText));
        item->setContent(kRefusedRichText);
        // A lone item is named "item" and has no neighbour, so drawn is empty.
        QTest::newRow("one item") << QStringList{"--item", item->paraString(true), "--size", "64x32"} << "item"
                                  << QStringLiteral("A rich text ") + why << "";
    }
    void refusedRichText()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, stem);
        QFETCH(QString, said);
        QFETCH(QString, drawn);
        // Each data row rewrites the "refusedrich" project before the tool runs: fitting text at
        // 0, 0 and the refused text at 64, 0.
        KAVScreen *screen = renderfixtures::screen(128, 32);
        KAVProgram *p0 = program(screen);
        add(area(p0, KAVInfo::RichText, QRect(0, 0, 64, 32)), item(KAVInfo::RichText))
            ->setContent(stored(QStringLiteral("<p>fits</p>")));
        add(area(p0, KAVInfo::RichText, QRect(64, 0, 64, 32)), item(KAVInfo::RichText))->setContent(kRefusedRichText);
        ScreenGroup group;
        QVERIFY(group.setScreen(screen) == nullptr);
        QVERIFY(KAVProjectStore::writeProjectFile(QStringLiteral("refusedrich"), {&group}, false));

        const Run run = runTool(arguments);
        QCOMPARE(run.exitCode, 3);
        // The reason must form a whole line, ending in a newline right after said.
        QVERIFY2(run.err.contains(QStringLiteral("sorvane-png: ") + stem + QStringLiteral(": ") + said + '\n'),
                 qPrintable(describe(run)));
        QVERIFY(!run.printed.contains(stem));
        // No file may exist for it either, whatever was printed.
        QVERIFY(!run.files().contains(stem + QStringLiteral(".png")));
        if (!drawn.isEmpty())
            QVERIFY2(run.printed.contains(drawn), qPrintable(describe(run)));
        checkPrintedFiles(run);
    }

    // One item without a project, in an area of the given size.
    void itemText()
    {
        // A caption "Ab" with colour #00ff00 and the number 12, serialised with paraString(true)
        // for --item.
        std::unique_ptr<KAVInfo> item(caption(QStringLiteral("Ab"), QStringLiteral("#00ff00"), 12));
        // The errors test shows that a --now value which is not a date-time is refused with status
        // 1.
        const Run run = runTool({"--item", item->paraString(true), "--size", "40x16", "--colours", "1",
                                 "--grey", "3", "--now", "2024-02-29T23:59:58"});
        QVERIFY2(run.exitCode == 0 || run.exitCode == 3, qPrintable(describe(run)));
        // Only the single stem "item" may be accounted for, drawn or not.
        QCOMPARE(run.entries(), QStringList{QStringLiteral("item")});
        checkPrintedFiles(run);
        if (!run.printed.contains(QStringLiteral("item")))
            QSKIP("no caption renderer yet: the item's preview size is unchecked");
        // The preview takes the --size given, 40 × 16.
        QCOMPARE(run.printed.value(QStringLiteral("item")).size, QSize(40, 16));
    }
};

} // namespace

// Supplies main() for this test class.
SORVANE_RENDER_TEST_MAIN(TestPngTool)
#include "tst_pngtool.moc"
