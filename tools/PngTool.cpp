/*
 * Command-line tool that writes PNG files of what the program draws. run parses the options and
 * checks them against each other, picks one of three modes, makes the output folder and then hands
 * off to runProject, runItem or runBackgrounds. The first two build Job records (a screen,
 * program, area and item index, a file stem and a label) and pass them to drawJobs, which draws
 * each one through LEDImageDrawer as a preview or as play data; runBackgrounds draws LEDBackground
 * frames itself. Every image, drawn or not, is also kept as a Tile, and when there is more than
 * one, writeSheet lays them out with pngContactSheet into sheet.png. m_missing counts images that
 * were not drawn and turns the exit code into NothingDrawn while the rest still runs; a folder or
 * write failure stops at once with BadInput.
 */
#include "tools/PngTool.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <memory>
#include <vector>

#include "app/KAVProjectStore.h"
#include "model/KAVClock.h"
#include "model/KAVContentLimits.h"
#include "model/KAVInfo.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVRect.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenHandles.h"
#include "model/KAVScreenJson.h"
#include "model/KAVSettings.h"
#include "model/ScreenGroup.h"
#include "render/LEDBackground.h"
#include "render/LEDImageDrawer.h"

namespace {

// Joins the fields of an item or area parameter record. runItem splits the item's type and the
// background's second part on it.
const QString kFieldSeparator = QStringLiteral("-K)H(V-");
// Separates the fields of the preview id that drawJobs builds.
const QString kPreviewSeparator = QStringLiteral("-K)SP(V-");
// parseSize's pattern admits up to 99999 per side, so this bound is what keeps sides within 65535.
const int kMaxSide = 65535;
// Language of items read from an item text (English).
const int kLanguage = 2;

// "640x480" gives 640 by 480. "0x10", "70000x1" and "640 x 480" are refused. On refusal *size is
// left unchanged.
bool parseSize(const QString &text, QSize *size)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return false;
    *size = QSize(w, h);
    return true;
}

// A decimal number 0 .. 99999; -1 when the text is none.
int parseIndex(const QString &text)
{
    // The pattern is anchored, so "", "-1", "+3" and "1a" all give -1; five digits always fit an
    // int.
    static const QRegularExpression form(QStringLiteral("^\\d{1,5}$"));
    return form.match(text).hasMatch() ? text.toInt() : -1;
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The colour type and grey level live in the screen's parameter record.
void setColours(KAVScreen *screen, int colourType, int grey)
{
    // The parameter record is a comma-separated list; one too short to hold the colour type slot
    // leaves the screen unchanged.
    QStringList para = screen->paraString(false).split(QLatin1Char(','));
    if (para.size() <= KAVScreen::IdxColorType)
        return;
    para[KAVScreen::IdxColorType] = QString::number(colourType);
    para[KAVScreen::IdxGrayLevel] = QString::number(grey);
    screen->setParaString(para.join(QLatin1Char(',')));
}

} // namespace

// Only references are kept, so both streams must outlive the tool.
PngTool::PngTool(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}

QString PngTool::usage()
{
    return QStringLiteral(
        "Usage:\n"
        "  sorvane-png --project <name | file.prjs | file.prjg> [--screen s] [--program p]\n"
        "              [--area a] [--item i] [--send] [--now <ISO date-time>] --out <folder>\n"
        "      Previews of a project's items as the program shows them (--send: the play-data\n"
        "      image and its frames). s is a screen group (its current screen), a an area slot;\n"
        "      in previews the item index one past the last gives the area's placeholder.\n"
        "      Without an index every one is drawn; several images also give sheet.png.\n"
        "  sorvane-png --item \"<item text>\" --size WxH [--background <parameter>]\n"
        "              [--lace <parameter>] [--colours 0|1|2] [--grey n] [--send]\n"
        "              [--now <ISO date-time>] --out <folder>\n"
        "      One item in an area of that size on a screen of that size.\n"
        "  sorvane-png --background <parameter> [--background <parameter> ...] --size WxH\n"
        "              --out <folder>\n"
        "      Every image frame and texture frame of each background, and its tiled last\n"
        "      frame, and sheet.png of them all.\n"
        "Prints one line per image: <file> size=WxH frames=n content=WxH.\n"
        "Exit status: 0 all written, 1 bad arguments, 2 bad input (missing project, index\n"
        "past the end, unwritable folder), 3 some image was not drawn.\n");
}

// Returns the code as an int so that callers can write "return fail(...)". The usage text follows
// only for argument errors.
int PngTool::fail(Exit code, const QString &message)
{
    m_err << "sorvane-png: " << message << '\n';
    if (code == BadArguments)
        m_err << usage();
    m_err.flush();
    return code;
}

int PngTool::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    // With this mode "-project x" reads as "--project x", and "-h" matches the short name of
    // --help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // A value name makes each of these options take a value; the descriptions stay empty because
    // usage() is written by hand.
    const QCommandLineOption project(QStringLiteral("project"), QString(), QStringLiteral("name"));
    const QCommandLineOption screen(QStringLiteral("screen"), QString(), QStringLiteral("s"));
    const QCommandLineOption program(QStringLiteral("program"), QString(), QStringLiteral("p"));
    const QCommandLineOption area(QStringLiteral("area"), QString(), QStringLiteral("a"));
    const QCommandLineOption item(QStringLiteral("item"), QString(), QStringLiteral("i"));
    const QCommandLineOption send(QStringLiteral("send"));
    const QCommandLineOption now(QStringLiteral("now"), QString(), QStringLiteral("time"));
    const QCommandLineOption out(QStringLiteral("out"), QString(), QStringLiteral("folder"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("WxH"));
    const QCommandLineOption background(QStringLiteral("background"), QString(), QStringLiteral("p"));
    const QCommandLineOption lace(QStringLiteral("lace"), QString(), QStringLiteral("p"));
    const QCommandLineOption colours(QStringLiteral("colours"), QString(), QStringLiteral("n"));
    const QCommandLineOption grey(QStringLiteral("grey"), QString(), QStringLiteral("n"));
    const QCommandLineOption help(QStringList{QStringLiteral("help"), QStringLiteral("h")});
    parser.addOptions({project, screen, program, area, item, send, now, out, size, background,
                       lace, colours, grey, help});
    // parse rather than process, so that a parse error goes through fail and an exit code instead
    // of ending the process.
    if (!parser.parse(arguments))
        return fail(BadArguments, parser.errorText());
    if (parser.isSet(help)) {
        m_out << usage();
        m_out.flush();
        return Ok;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(BadArguments, QStringLiteral("unexpected argument \"%1\"")
                                      .arg(parser.positionalArguments().first()));
    // A repeated option would silently use its last value; only --background may repeat.
    for (const QCommandLineOption &o : {project, screen, program, area, item, now, out, size, lace,
                                        colours, grey}) {
        if (parser.values(o).size() > 1)
            return fail(BadArguments, QStringLiteral("--%1 given twice").arg(o.names().first()));
    }

    // An empty value, as in "--out=", is refused the same way as a missing option.
    if (!parser.isSet(out) || parser.value(out).isEmpty())
        return fail(BadArguments, QStringLiteral("--out <folder> is missing"));
    m_send = parser.isSet(send);
    m_backgrounds = parser.values(background);
    // Without --size, m_size keeps its default; the item and background modes require --size
    // further down.
    if (parser.isSet(size) && !parseSize(parser.value(size), &m_size))
        return fail(BadArguments, QStringLiteral("--size must be WxH with sides 1 .. %1, not \"%2\"")
                                      .arg(kMaxSide)
                                      .arg(parser.value(size)));
    if (parser.isSet(now)) {
        const QDateTime moment = QDateTime::fromString(parser.value(now), Qt::ISODate);
        if (!moment.isValid())
            return fail(BadArguments, QStringLiteral("--now is not an ISO date-time: \"%1\"")
                                          .arg(parser.value(now)));
        // Handed to KAVClock before any drawing starts.
        KAVClock::setFixed(moment);
    }

    // Which mode: a project, an item text, or backgrounds alone. Options of another mode
    // are refused rather than ignored.
    auto refuse = [&](const QList<QCommandLineOption> &options, const QString &mode) -> QString {
        for (const QCommandLineOption &o : options)
            if (parser.isSet(o))
                return QStringLiteral("--%1 does not go with %2").arg(o.names().first(), mode);
        return QString();
    };
    QString conflict;
    // Precedence is project, then item, then background. With --project present, --item is read as
    // an item index, not as an item text.
    enum { ProjectMode, ItemMode, BackgroundMode } mode;
    if (parser.isSet(project)) {
        mode = ProjectMode;
        // --send, --now and the indexes stay allowed with a project.
        conflict = refuse({size, background, lace, colours, grey}, QStringLiteral("--project"));
    } else if (parser.isSet(item)) {
        mode = ItemMode;
        // --send, --now, --lace, --colours and --grey stay allowed here, along with at most one
        // --background.
        conflict = refuse({screen, program, area}, QStringLiteral("--item <text>"));
        if (conflict.isEmpty() && !parser.isSet(size))
            conflict = QStringLiteral("--item <text> needs --size WxH");
        if (conflict.isEmpty() && m_backgrounds.size() > 1)
            conflict = QStringLiteral("--item <text> takes one --background");
    } else if (!m_backgrounds.isEmpty()) {
        mode = BackgroundMode;
        // Apart from --size and --out, everything is refused. --project and --item cannot be set
        // here, since either would have chosen another mode.
        conflict = refuse({screen, program, area, send, lace, colours, grey, now},
                          QStringLiteral("--background alone"));
        if (conflict.isEmpty() && !parser.isSet(size))
            conflict = QStringLiteral("--background needs --size WxH");
    } else {
        return fail(BadArguments, QStringLiteral("give --project, --item or --background"));
    }
    if (!conflict.isEmpty())
        return fail(BadArguments, conflict);

    // Only the exact texts "0", "1" and "2" pass, so "01" and " 1" are refused.
    if (parser.isSet(colours)) {
        static const QStringList allowed{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
        if (!allowed.contains(parser.value(colours)))
            return fail(BadArguments, QStringLiteral("--colours must be 0, 1 or 2"));
        m_colours = parser.value(colours).toInt();
    }
    if (parser.isSet(grey)) {
        // A non-number gives -1 from parseIndex and falls under the same range error as 300.
        m_grey = parseIndex(parser.value(grey));
        if (m_grey < 0 || m_grey > 255)
            return fail(BadArguments, QStringLiteral("--grey must be 0 .. 255"));
    }
    m_project = parser.value(project);
    m_screenIndex = parser.value(screen);
    m_programIndex = parser.value(program);
    m_areaIndex = parser.value(area);
    m_itemIndex = parser.value(item);
    // Both take --item's value: runProject reads it as an index and runItem as an item text.
    m_itemText = parser.value(item);
    m_lace = parser.isSet(lace) ? parser.value(lace) : QStringLiteral("0-0-0");
    // An empty index means every one; anything else must be a decimal number.
    for (const QString &index : {m_screenIndex, m_programIndex, m_areaIndex}) {
        if (!index.isEmpty() && parseIndex(index) < 0)
            return fail(BadArguments, QStringLiteral("an index must be a number from 0, not \"%1\"").arg(index));
    }
    // Checked only in project mode, because in item mode the value is an item text.
    if (mode == ProjectMode && !m_itemIndex.isEmpty() && parseIndex(m_itemIndex) < 0)
        return fail(BadArguments,
                    QStringLiteral("an index must be a number from 0, not \"%1\"").arg(m_itemIndex));

    // The trailing slash lets file stems be appended directly. mkpath also succeeds when the
    // folder already exists.
    m_folder = QDir(parser.value(out)).absolutePath() + QLatin1Char('/');
    if (!QDir().mkpath(m_folder))
        return fail(BadInput, QStringLiteral("cannot make the folder %1").arg(m_folder));

    switch (mode) {
    case ProjectMode:
        return runProject();
    case ItemMode:
        return runItem();
    case BackgroundMode:
        return runBackgrounds();
    }
    // Every case returns above; this line keeps every path returning a value.
    return Ok;
}

int PngTool::runProject()
{
    // Loads the settings from the application folder before the screen reader is built on top of
    // them.
    KAVSettings settings(KAVPaths::applicationFolder());
    KAVScreenJson json(&settings, KAVResource::instance());
    // A screen refused for its checksum is written beside the pictures, not into the
    // program's folder.
    json.setFailureFile(m_folder + QStringLiteral("ReadScreenFailed"));
    // Clock-like areas get their minimum size from the layout, as in the program.
    auto layout = std::make_unique<LEDImageDrawer>(false);
    // A single drawer measures every item. Its screenHeight is set on each call, so that the
    // layout uses the height of the screen being read.
    json.setContentMeasure([&layout](KAVInfo *item, const QSize &area, int lace, int screenHeight) {
        layout->screenHeight = screenHeight;
        layout->calculateLayout(item, area.width(), area.height(), lace);
        return QSize(layout->contentWidth(), layout->contentHeight());
    });
    KAVProjectStore store(json);

    QList<ScreenGroup *> groups;
    int current = -1;
    // The read fills groups and the current index; the current index is not used after this.
    KAVProjectStore::ReadOutcome outcome = store.readProjectFile(m_project, groups, current);
    // Ownership of every group moves here straight after the read, so each return below, early
    // failures included, deletes them.
    std::vector<std::unique_ptr<ScreenGroup>> owned;
    for (ScreenGroup *g : qAsConst(groups))
        owned.emplace_back(g);
    if (!outcome.found())
        return fail(BadInput, QStringLiteral("no project \"%1\" (looked for %2)")
                                  .arg(m_project, KAVProjectStore::projectPath(m_project)));
    if (groups.isEmpty())
        return fail(BadInput, QStringLiteral("\"%1\" holds no screen").arg(m_project));
    // Only a warning: the screens that passed their checksum are still drawn.
    if (outcome.checksumFailures > 0)
        m_err << "sorvane-png: " << outcome.checksumFailures
              << " screen(s) failed their checksum and were left out\n";

    // Every index is checked before anything is drawn.
    auto pick = [](const QString &given, int count) {
        QList<int> list;
        if (given.isEmpty()) {
            for (int i = 0; i < count; ++i)
                list << i;
        } else {
            list << parseIndex(given);
        }
        return list;
    };
    QList<Job> jobs;
    for (int s : pick(m_screenIndex, groups.size())) {
        // s cannot be negative, because run has already checked the text with parseIndex.
        if (s >= groups.size())
            return fail(BadInput, QStringLiteral("screen %1 is past the end: the project has %2")
                                      .arg(s)
                                      .arg(groups.size()));
        KAVScreen *screen = groups.at(s)->currentScreen();
        if (!screen)
            return fail(BadInput, QStringLiteral("screen %1 has no current screen").arg(s));
        for (int p : pick(m_programIndex, screen->programs.size())) {
            if (p >= screen->programs.size())
                return fail(BadInput,
                            QStringLiteral("program %1 is past the end: screen %2 has %3")
                                .arg(p)
                                .arg(s)
                                .arg(screen->programs.size()));
            KAVProgram *program = screen->programs.at(p);
            // Every slot up to kMaxRects is tried. Empty slots are skipped when no --area was
            // given, but a named empty slot is an error.
            for (int a : pick(m_areaIndex, KAVProgram::kMaxRects)) {
                KAVRect *rect = program->rect(a);
                if (!rect) {
                    if (m_areaIndex.isEmpty())
                        continue;
                    return fail(BadInput, QStringLiteral("area %1: program %2 of screen %3 has no "
                                                         "area in that slot")
                                              .arg(a)
                                              .arg(p)
                                              .arg(s));
                }
                // A preview of the index one past the last is the area's placeholder; the
                // play data has nothing to draw for it.
                const int items = rect->infos.size();
                // With two items, a preview allows indexes 0 to 2 (2 is the placeholder) and play
                // data allows 0 to 1. In an empty area, a preview draws index 0 as the
                // placeholder. Play data makes no job, and "--item 0" is refused because last is
                // -1.
                const int last = m_send ? items - 1 : items;
                QList<int> indexes = pick(m_itemIndex, m_send ? items : qMax(items, 1));
                for (int i : qAsConst(indexes)) {
                    if (i > last)
                        return fail(BadInput,
                                    QStringLiteral("item %1 is past the end: area %2 of program %3 "
                                                   "of screen %4 has %5 item(s)")
                                        .arg(i)
                                        .arg(a)
                                        .arg(p)
                                        .arg(s)
                                        .arg(items));
                    Job job;
                    job.screen = screen;
                    job.program = p;
                    job.area = a;
                    job.item = i;
                    // For example "s0-p1-a2-i3", the stem of the file name; drawJobs adds "-send"
                    // in play-data mode.
                    job.name = QStringLiteral("s%1-p%2-a%3-i%4").arg(s).arg(p).arg(a).arg(i);
                    job.label = QStringLiteral("screen %1 program %2 area %3 item %4%5")
                                    .arg(s)
                                    .arg(p)
                                    .arg(a)
                                    .arg(i)
                                    .arg(i == items ? QStringLiteral(" (none)") : QString());
                    jobs << job;
                }
            }
        }
    }
    // Reached, for example, when every area slot is empty or every area is empty in play-data
    // mode.
    if (jobs.isEmpty())
        return fail(BadInput, QStringLiteral("nothing to draw in \"%1\"").arg(m_project));
    return drawJobs(jobs);
}

int PngTool::runItem()
{
    // "3-K)H(V-..." gives type 3; a first field that is not a number fails toInt and is refused.
    const QString typeField = m_itemText.section(kFieldSeparator, 0, 0);
    bool ok = false;
    const int type = typeField.toInt(&ok);
    if (!ok || type < 0 || type >= KAVInfo::typeCount)
        return fail(BadArguments,
                    QStringLiteral("--item must be an item's text, beginning with its type 0 .. %1")
                        .arg(KAVInfo::typeCount - 1));

    KAVSettings settings(KAVPaths::applicationFolder());
    // The screen is exactly the size of the area, so the area fills it.
    std::unique_ptr<KAVScreen> screen(new KAVScreen(&settings, 2, m_colours == 2, -1,
                                                    m_size.width(), m_size.height()));
    setColours(screen.get(), m_colours, m_grey);
    auto *program = new KAVProgram(screen.get());
    screen->programs << program;
    auto *info = new KAVInfo(type, kLanguage);
    info->setParaString(m_itemText, true);
    auto *rect = new KAVRect(m_size.width(), m_size.height(), program);
    rect->setType(info->type());
    rect->geometry = QRect(QPoint(0, 0), m_size);
    rect->lacePara = m_lace;
    // The first --background, or "0-0-0". The text before the first separator becomes bkPara and
    // everything after it (further separators included) becomes xczPara, or "0" when there is no
    // separator. This is the form that drawJobs joins again in play-data mode.
    const QString background = m_backgrounds.value(0, QStringLiteral("0-0-0"));
    rect->bkPara = background.section(kFieldSeparator, 0, 0);
    rect->xczPara = background.contains(kFieldSeparator) ? background.section(kFieldSeparator, 1)
                                                           : QStringLiteral("0");
    program->addRect(rect);
    info->setParent(rect);
    rect->infos << info;

    // Only screen, name and label are set here; program, area and item keep Job's defaults.
    Job job;
    job.screen = screen.get();
    job.name = QStringLiteral("item");
    job.label = QStringLiteral("item (type %1)").arg(info->type());
    return drawJobs({job});
}

int PngTool::drawJobs(const QList<Job> &jobs)
{
    for (const Job &job : jobs) {
        KAVScreen *screen = job.screen;
        QImage image;
        // A fresh drawer for each job, so frame images and layout state never carry over from the
        // previous one.
        auto drawer = std::make_unique<LEDImageDrawer>(m_send);
        QString stem = m_send ? job.name + QStringLiteral("-send") : job.name;
        // A rich text beyond the layout's bounds is not drawn: the program shows why instead
        // of its picture, and so does the tool.
        const KAVRect *area = screen->programs.at(job.program)->rect(job.area);
        const KAVInfo *shown = area ? area->infos.value(job.item) : nullptr;
        const KAVRichTextBudget::Verdict verdict =
            shown ? KAVContentLimits::richTextVerdict(area, shown) : KAVRichTextBudget::Verdict::Fits;
        if (verdict != KAVRichTextBudget::Verdict::Fits) {
            ++m_missing;
            // With a project, the message names the project, the program index and the area's
            // top-left corner; an item text gives the bare message.
            m_err << "sorvane-png: " << stem << ": "
                  << (m_project.isEmpty() ? KAVRichTextBudget::message(verdict)
                                          : KAVRichTextBudget::message(verdict, m_project, job.program,
                                                                       area->geometry.topLeft()))
                  << '\n';
            // A null image in the tile makes the sheet show "no image" in its cell.
            m_tiles << Tile{job.label + (m_send ? QStringLiteral(" send") : QString()), QImage()};
            continue;
        }
        if (!m_send) {
            // The id the program's area view asks the image provider for.
            const QString id = QString::number(KAVScreenHandles::handleOf(screen)) + kPreviewSeparator +
                               QString::number(job.program) + kPreviewSeparator +
                               QString::number(job.area) + kPreviewSeparator +
                               QString::number(job.item) + kPreviewSeparator + QStringLiteral(")0");
            // The result is not checked; a null image below is what counts as nothing drawn.
            drawer->drawPreview(id, &image);
        } else {
            // As the play data asks: the area's own rectangle, no program background.
            KAVRect *rect = screen->programs.at(job.program)->rect(job.area);
            drawer->colourType = screen->colorCount();
            drawer->screenHeight = screen->height();
            // One more than the screen's grey level, so a grey level of 7 gives 8.
            drawer->greyLevels = screen->grayLevel() + 1;
            // The screen width and height are passed as 0, and the area background is passed as
            // bkPara, the separator and xczPara joined again.
            drawer->drawArea(rect->geometry, rect->infos.at(job.item),
                             rect->bkPara + kFieldSeparator + rect->xczPara, rect->lacePara,
                             QStringLiteral("0-0-0"), 0, 0, &image);
            // The play data of a GIF picture is every frame of it, inside the area's border.
            KAVInfo *info = rect->infos.at(job.item);
            // For a GIF, frameImages is replaced by the separately rendered frames, and these are
            // written in the loop below.
            if (info->isGif()) {
                QVector<QImage> gif;
                drawer->renderGifFrames(info->paraString(false) + QStringLiteral("-K)SP(V-") +
                                            rect->paraString(),
                                        &gif);
                drawer->frameImages = gif.toList();
            }
        }
        // Read only after drawing, because the drawer fills them while it draws.
        const int frames = drawer->frameCount();
        const QSize content(drawer->contentWidth(), drawer->contentHeight());
        m_tiles << Tile{job.label + (m_send ? QStringLiteral(" send") : QString()), image};
        // A missing image is counted and the next job still runs; only a failed write stops the
        // run.
        if (image.isNull()) {
            ++m_missing;
            m_err << "sorvane-png: " << stem << ": nothing drawn\n";
        } else if (!write(stem, image, frames, content)) {
            return fail(BadInput, QStringLiteral("cannot write %1%2.png").arg(m_folder, stem));
        }
        // Each frame goes to "<stem>-frameN.png". A null frame still gets a tile, but it is
        // neither written nor counted as missing.
        if (m_send) {
            const QList<QImage> list = drawer->frameImages;
            for (int k = 0; k < list.size(); ++k) {
                const QString frameStem = stem + QStringLiteral("-frame%1").arg(k);
                m_tiles << Tile{job.label + QStringLiteral(" frame %1").arg(k), list.at(k)};
                if (list.at(k).isNull())
                    continue;
                if (!write(frameStem, list.at(k), frames, content))
                    return fail(BadInput, QStringLiteral("cannot write %1%2.png").arg(m_folder, frameStem));
            }
        }
    }
    // A single image gives no sheet. Tiles of undrawn images count towards the total, so two
    // failed jobs still produce a sheet.
    if (m_tiles.size() > 1 && !writeSheet())
        return fail(BadInput, QStringLiteral("cannot write %1sheet.png").arg(m_folder));
    m_out.flush();
    m_err.flush();
    return m_missing > 0 ? NothingDrawn : Ok;
}

int PngTool::runBackgrounds()
{
    // One background object is reused; setBackground reloads it for each parameter at the --size
    // dimensions.
    LEDBackground background;
    for (int b = 0; b < m_backgrounds.size(); ++b) {
        const QString &parameter = m_backgrounds.at(b);
        background.setBackground(parameter, m_size.width(), m_size.height());
        if (!background.isActive()) {
            ++m_missing;
            m_err << "sorvane-png: background \"" << parameter
                  << "\" loads no image and no texture\n";
            m_tiles << Tile{parameter, QImage()};
            continue;
        }
        // Stems look like "bg0-frame0", "bg0-texture2" and "bg1-tiled", numbered by the
        // background's position on the command line.
        const QString prefix = QStringLiteral("bg%1-").arg(b);
        struct Kind
        {
            bool texture;
            QString name;
        };
        // Image frames come first, then texture frames. Each one is printed with its kind's frame
        // count and frame size as frames= and content=.
        for (const Kind &kind : {Kind{false, QStringLiteral("frame")}, Kind{true, QStringLiteral("texture")}}) {
            const int count = background.frameCount(kind.texture);
            const QSize frameSize = background.frameSize(kind.texture);
            for (int k = 0; k < count; ++k) {
                QImage image;
                if (kind.texture)
                    background.drawTextureFrame(k, &image);
                else
                    background.drawImageFrame(k, &image);
                const QString stem = prefix + kind.name + QString::number(k);
                m_tiles << Tile{QStringLiteral("%1 %2 %3").arg(parameter, kind.name, QString::number(k)), image};
                if (image.isNull()) {
                    ++m_missing;
                    m_err << "sorvane-png: " << stem << ": nothing drawn\n";
                } else if (!write(stem, image, count, frameSize)) {
                    return fail(BadInput, QStringLiteral("cannot write %1%2.png").arg(m_folder, stem));
                }
            }
        }
        // Drawn only for a background that has an image, and reported with the image frames' count
        // and size.
        if (background.hasImage()) {
            QImage tiled;
            background.drawTiled(&tiled);
            const QString stem = prefix + QStringLiteral("tiled");
            m_tiles << Tile{parameter + QStringLiteral(" tiled"), tiled};
            if (tiled.isNull()) {
                ++m_missing;
                m_err << "sorvane-png: " << stem << ": nothing drawn\n";
            } else if (!write(stem, tiled, background.frameCount(false), background.frameSize(false))) {
                return fail(BadInput, QStringLiteral("cannot write %1%2.png").arg(m_folder, stem));
            }
        }
    }
    if (m_tiles.size() > 1 && !writeSheet())
        return fail(BadInput, QStringLiteral("cannot write %1sheet.png").arg(m_folder));
    m_out.flush();
    m_err.flush();
    return m_missing > 0 ? NothingDrawn : Ok;
}

// Saves the image to "<folder><stem>.png" and prints one line such as "/out/item.png size=64x32
// frames=1 content=60x16". Nothing is printed when the save fails.
bool PngTool::write(const QString &stem, const QImage &image, int frameCount, const QSize &content)
{
    const QString path = m_folder + stem + QStringLiteral(".png");
    if (!image.save(path, "PNG"))
        return false;
    m_out << path << " size=" << sizeText(image.size()) << " frames=" << frameCount
          << " content=" << sizeText(content) << '\n';
    return true;
}

bool PngTool::writeSheet()
{
    QList<QPair<QString, QImage>> tiles;
    for (const Tile &t : qAsConst(m_tiles))
        tiles << qMakePair(t.label, t.image);
    const QImage sheet = pngContactSheet(tiles);
    // The sheet's printed line gives frames=1 and its own size as the content.
    return write(QStringLiteral("sheet"), sheet, 1, sheet.size());
}

QImage pngContactSheet(const QList<QPair<QString, QImage>> &tiles)
{
    // Small pictures are enlarged by whole factors so that single dots stay visible;
    // large ones are shrunk to fit a cell. Transparent pixels show the sheet's grey.
    const int cellWidth = 320;
    const int maxPicture = 300;
    const int labelHeight = 30;
    const int margin = 10;
    // Between 1 and 4 columns: 2 tiles give 2 columns, 9 give 4, and an empty list gives 1.
    const int columns = qMax(1, qMin(4, int(tiles.size())));
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);

    QList<QSize> shown;
    for (const auto &t : tiles) {
        const QImage &image = t.second;
        if (image.isNull()) {
            // A missing image keeps a 300 by 40 slot for its "no image" text.
            shown << QSize(cellWidth - 2 * margin, 40);
            continue;
        }
        const int longer = qMax(image.width(), image.height());
        if (longer <= maxPicture) {
            // A 64x32 picture is shown four times larger as 256x128, a 100x50 one three times as
            // 300x150, and a 200x100 one at its own size.
            const int zoom = qMax(1, qMin(4, maxPicture / longer));
            shown << image.size() * zoom;
        } else {
            // A 1000x10 picture shrinks to 300x3; expandedTo keeps each side at least 1 pixel.
            shown << image.size().scaled(maxPicture, maxPicture, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        }
    }
    // Rounded up, so 9 tiles in 4 columns fill 3 rows.
    const int rows = (tiles.size() + columns - 1) / columns;
    QList<int> rowHeights;
    for (int r = 0; r < rows; ++r) {
        int h = 0;
        for (int c = 0; c < columns && r * columns + c < tiles.size(); ++c)
            h = qMax(h, shown.at(r * columns + c).height());
        // Each row is as tall as its tallest picture, plus the label strip and a margin above and
        // below.
        rowHeights << h + labelHeight + 2 * margin;
    }
    int height = 0;
    for (int h : qAsConst(rowHeights))
        height += h;

    // The height is kept at least 1 so that an empty tile list still makes a valid image.
    QImage sheet(columns * cellWidth, qMax(1, height), QImage::Format_ARGB32);
    sheet.fill(QColor(40, 42, 50));
    QPainter painter(&sheet);
    painter.setFont(font);
    int top = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns && r * columns + c < tiles.size(); ++c) {
            const int index = r * columns + c;
            const QImage &image = tiles.at(index).second;
            const QRect target(c * cellWidth + margin, top + margin, shown.at(index).width(),
                               shown.at(index).height());
            painter.setPen(QColor(230, 230, 230));
            if (image.isNull()) {
                painter.drawText(target, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("no image"));
            } else {
                painter.drawImage(target, image);
                painter.setPen(QColor(90, 94, 110));
                // The outline starts one pixel above and to the left of the picture.
                painter.drawRect(target.adjusted(-1, -1, 0, 0));
                painter.setPen(QColor(230, 230, 230));
            }
            QString label = tiles.at(index).first;
            if (!image.isNull())
                label += QStringLiteral("  %1x%2").arg(image.width()).arg(image.height());
            // Starts 4 pixels below the picture and is 26 pixels tall, the width of the cell minus
            // its margins.
            const QRect labelRect(c * cellWidth + margin, top + margin + shown.at(index).height() + 4,
                                  cellWidth - 2 * margin, labelHeight - 4);
            // The text is elided to about two lines' width (580 pixels in a 300-pixel box), and
            // wrapping at any character lets a long label fill both lines.
            painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
                             metrics.elidedText(label, Qt::ElideMiddle, 2 * labelRect.width() - 20));
        }
        // Rows are stacked with the heights worked out above, so the painted rows match the
        // sheet's height.
        top += rowHeights.at(r);
    }
    painter.end();
    return sheet;
}
