// Times hostile inputs able to hold the window's thread for seconds to minutes or its
// memory for gigabytes, each in a process of its own, and prints the time of each and the
// growth of the peak resident memory it caused: rich texts whose broken tags build deep
// tables, one word without a break, ordinary paragraphs after a style sheet, areas far
// larger than their screen, and an "rpac" stream of false starts. Not a test. Run:
//   build/tests/bench_hostile -platform offscreen [seconds each, default 60] [case or file...]
// A file named instead of a case is drawn as a rich text.
// Every case should end within 1 s and grow the peak by no more than some tens of MB.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "comm/TCPClient.h"
#include "generate/GenerateData.h"
#include "model/KAVInfo.h"
#include "model/KAVRichTextBudget.h"
#include "render/LEDImageDrawer.h"
#include "support/BenchMemory.h"
#include "support/HostileInputs.h"
#include "support/RenderFixtures.h"
#include "support/RenderSupport.h"
#include "support/TestSupport.h"

namespace {

const QString kNoBackground = QStringLiteral("0-0-0-K)H(V-0");
const QString kNone = QStringLiteral("0-0-0");

QString readData(const QString &relative)
{
    QFile in(testsupport::dataFile(relative));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

// A rich text drawn page by page as the preview draws it, in a 128 x 64 area, then in a
// 64 x 32 one (where the fuzz target draws), and for sending in the first; the note says
// whether the budget let it be laid out.
QString drawRichText(const QString &html)
{
    std::unique_ptr<KAVInfo> item(renderfixtures::item(KAVInfo::RichText));
    item->setContent(hostileinputs::storedRichText(html));
    item->setShowStyle(0); // page by page: pages as low as the area
    QElapsedTimer clock;
    clock.start();
    const KAVRichTextBudget::Verdict verdict = KAVRichTextBudget::check(html, 128, 64);
    QString said = QStringLiteral("budget %1 ms (%2)")
                       .arg(clock.elapsed())
                       .arg(verdict == KAVRichTextBudget::Verdict::Fits ? QStringLiteral("fits")
                                                                         : QStringLiteral("refused"));
    struct Draw
    {
        bool sending;
        QRect area;
        const char *name;
    };
    for (const Draw &d : {Draw{false, QRect(0, 0, 128, 64), "preview 128 x 64"},
                          Draw{false, QRect(0, 0, 64, 32), "preview 64 x 32"},
                          Draw{true, QRect(0, 0, 128, 64), "sending 128 x 64"}}) {
        LEDImageDrawer::forgetKeptRichTexts(); // each draw lays the text out anew
        LEDImageDrawer drawer(d.sending);
        QImage out;
        clock.restart();
        drawer.drawArea(d.area, item.get(), kNoBackground, kNone, kNone, 160, 64, &out);
        said += QStringLiteral(", %1 %2 ms").arg(QLatin1String(d.name)).arg(clock.elapsed());
    }
    return said;
}

// The preview of an area of that type and side on a 160 x 64 screen, as the image provider
// asks for it.
QString drawLargeArea(int type, int side)
{
    std::unique_ptr<KAVScreen> screen(
        hostileinputs::screenWithArea(QSize(160, 64), type, QRect(0, 0, side, side)));
    LEDImageDrawer drawer(false);
    QImage out;
    drawer.drawPreview(hostileinputs::previewId(screen.get()), &out);
    return QStringLiteral("picture %1 x %2").arg(out.width()).arg(out.height());
}

// The play data of a screen of 160 x 64 holding an area of that type and side.
QString generateLargeArea(int type, int side)
{
    std::unique_ptr<KAVScreen> screen(
        hostileinputs::screenWithArea(QSize(160, 64), type, QRect(0, 0, side, side)));
    const QByteArray data = GenerateData::forSending(screen.get(), QByteArray(), QString(), {}, {});
    return QStringLiteral("play data %1 bytes").arg(data.size());
}

// A stream of false starts fed to a connection's reader in one piece and in reads of 4 KiB.
QString readStream(int bytes)
{
    QByteArray frame("end");
    KAVPublicTools::packRpac(frame, QString(), QStringLiteral("x"), 0, 4);
    const QByteArray stream = hostileinputs::falseStartStream(bytes, frame);
    QString said;
    for (int piece : {stream.size(), 4096}) {
        TCPClient client(false);
        int frames = 0;
        QObject::connect(&client, &TCPClient::clientDataReceived, [&frames](qintptr, QString, QString, int, QByteArray) {
            ++frames;
        });
        QElapsedTimer clock;
        clock.start();
        for (int at = 0; at < stream.size(); at += piece)
            client.take(stream.mid(at, piece));
        said += QStringLiteral("%1 %2 ms (%3 frame) ")
                    .arg(piece == stream.size() ? QStringLiteral("whole") : QStringLiteral("4 KiB reads"))
                    .arg(clock.elapsed())
                    .arg(frames);
    }
    return said.trimmed();
}

const std::map<QString, std::function<QString()>> &cases()
{
    static const std::map<QString, std::function<QString()>> all{
        {"rich-broken-tags", [] { return drawRichText(readData("richtext/broken-tags.html")); }},
        {"rich-fuzz-tables", [] { return drawRichText(readData("fuzz/rich_text/hang-broken-tags-tables-9-deep")); }},
        {"rich-fuzz-tables-2", [] { return drawRichText(readData("fuzz/rich_text/hang-broken-tags-tables-9-deep-b")); }},
        {"rich-word-100k", [] { return drawRichText(hostileinputs::longWord(100000)); }},
        {"rich-word-400k", [] { return drawRichText(hostileinputs::longWord(400000)); }},
        {"rich-style-then-80-paragraphs",
         [] {
             return drawRichText(QStringLiteral("<style>p { color: red }</style>")
                                 + QStringLiteral("<p><b>line").repeated(80));
         }},
        {"area-20000-caption", [] { return drawLargeArea(KAVInfo::Caption, 20000); }},
        {"area-20000-animation", [] { return drawLargeArea(KAVInfo::Animation, 20000); }},
        {"area-65535-caption", [] { return drawLargeArea(KAVInfo::Caption, 65535); }},
        {"area-65535-animation", [] { return drawLargeArea(KAVInfo::Animation, 65535); }},
        {"area-20000-dial", [] { return drawLargeArea(KAVInfo::Dial, 20000); }},
        {"area-20000-date", [] { return drawLargeArea(KAVInfo::Date, 20000); }},
        {"area-20000-timer", [] { return drawLargeArea(KAVInfo::Timer, 20000); }},
        {"area-20000-lunar", [] { return drawLargeArea(KAVInfo::Lunar, 20000); }},
        {"area-20000-sensor", [] { return drawLargeArea(KAVInfo::Sensor, 20000); }},
        {"area-20000-picture", [] { return drawLargeArea(KAVInfo::Picture, 20000); }},
        {"area-20000-richtext", [] { return drawLargeArea(KAVInfo::RichText, 20000); }},
        {"area-20000-sheet", [] { return drawLargeArea(KAVInfo::Sheet, 20000); }},
        {"send-20000-caption", [] { return generateLargeArea(KAVInfo::Caption, 20000); }},
        {"send-20000-animation", [] { return generateLargeArea(KAVInfo::Animation, 20000); }},
        {"tcp-64k", [] { return readStream(64 * 1024); }},
        {"tcp-256k", [] { return readStream(256 * 1024); }},
        {"tcp-1m", [] { return readStream(1024 * 1024); }},
    };
    return all;
}

// One case in this process: its time, peak growth and what it said, on one line. A name
// that is a file's path draws that file as a rich text.
int runOne(const QString &name)
{
    auto found = cases().find(name);
    std::function<QString()> run;
    if (found != cases().end()) {
        run = found->second;
    } else if (QFile::exists(name)) {
        run = [name] {
            QFile in(name);
            return in.open(QIODevice::ReadOnly) ? drawRichText(QString::fromUtf8(in.readAll())) : QString();
        };
    } else {
        return 2;
    }
    benchmemory::resetPeak();
    const long base = benchmemory::statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const QString said = run();
    std::printf("%lld %ld %s\n", clock.elapsed(), (benchmemory::statusKb("VmHWM:") - base) / 1024,
                qPrintable(said));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    testsupport::initTestApplication();
    testsupport::registerBuiltInFonts();
    // The program's own font, as its start sets it: rich text without a font of its own
    // is laid out in it.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(16);
    QApplication::setFont(font);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.at(0) == QLatin1String("--case"))
        return runOne(args.at(1));

    int seconds = 60;
    QStringList chosen;
    for (const QString &a : args) {
        bool number = false;
        const int n = a.toInt(&number);
        if (number)
            seconds = n;
        else
            chosen << a;
    }
    std::printf("%-32s %10s %10s  %s\n", "case", "ms", "peak MB", "notes");
    QStringList names;
    for (const auto &c : cases())
        if (chosen.isEmpty() || chosen.contains(c.first))
            names << c.first;
    for (const QString &c : chosen)
        if (QFile::exists(c))
            names << c;
    for (const QString &name : names) {
        QProcess one;
        one.start(app.applicationFilePath(), {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                              QStringLiteral("--case"), name});
        if (!one.waitForFinished(seconds * 1000)) {
            one.kill();
            one.waitForFinished();
            std::printf("%-32s %10s %10s  did not end within %d s\n", qPrintable(name), "-", "-", seconds);
            continue;
        }
        const QList<QByteArray> fields = one.readAllStandardOutput().trimmed().split(' ');
        if (one.exitCode() != 0 || fields.size() < 2) {
            std::printf("%-32s %10s %10s  failed (%s)\n", qPrintable(name), "-", "-",
                        one.readAllStandardError().left(200).constData());
            continue;
        }
        std::printf("%-32s %10s %10s  %s\n", qPrintable(name), fields.at(0).constData(),
                    fields.at(1).constData(), fields.mid(2).join(' ').constData());
        std::fflush(stdout);
    }
    return 0;
}
