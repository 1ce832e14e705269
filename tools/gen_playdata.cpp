// gen_playdata: the play data of one screen document, for checking the format by hand
// and for the reader's tests. Not installed.
//
//   gen_playdata SCREEN.json OUT.bin [--time yyyy-MM-ddTHH:mm:ss.zzz] [--utc-offset SECONDS]
//                [--phone TEXT] [--prefix TEXT]
//
// SCREEN.json holds {"Screen": ...} as a project file or the play data embed it.
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstdio>

#include "app/KAVFontList.h"
#include "generate/GenerateData.h"
#include "model/KAVClock.h"
#include "model/KAVPaths.h"
#include "model/KAVPublicTools.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenJson.h"
#include "model/KAVSettings.h"

namespace {

// Returns the argument after the first occurrence of name, or an empty string when the option is
// absent or is the last argument; with args {"gen_playdata","a.json","b.bin","--time"}, indexOf
// gives 3, and 4 is not below the size 4, so the trailing option counts as not given.
QString option(const QStringList &args, const QString &name)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("morvel"));
    QCoreApplication::setApplicationName(QStringLiteral("gen_playdata"));
    sorvaneInitResources();
    for (const QString &file : KAVFontList::builtInFiles())
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/") + file);

    const QStringList args = QCoreApplication::arguments();
    // The program name and both paths are required; exit code 2 means bad usage, 1 means an
    // unreadable or unwritable file.
    if (args.size() < 3) {
        fprintf(stderr, "usage: gen_playdata SCREEN.json OUT.bin [--time T] [--utc-offset S] "
                        "[--phone TEXT] [--prefix TEXT]\n");
        return 2;
    }
    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly)) {
        fprintf(stderr, "gen_playdata: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QJsonObject document = QJsonDocument::fromJson(in.readAll()).object();
    KAVSettings settings{QString()};
    KAVScreenJson reader(&settings);
    KAVScreenJson::ReadResult read = reader.readScreenJson(document);
    if (read.status != KAVScreenJson::Ok || !read.screen) {
        fprintf(stderr, "gen_playdata: %s is not a readable screen document\n",
                qPrintable(args.at(1)));
        return 1;
    }
    const QString time = option(args, QStringLiteral("--time"));
    const QString offset = option(args, QStringLiteral("--utc-offset"));
    // --utc-offset takes effect only together with --time; without --time the clock is left as it
    // is.
    if (!time.isEmpty()) {
        const QDateTime moment = QDateTime::fromString(time, Qt::ISODateWithMs);
        if (!moment.isValid()) {
            fprintf(stderr, "gen_playdata: --time wants yyyy-MM-ddTHH:mm:ss.zzz\n");
            return 2;
        }
        if (offset.isEmpty()) {
            KAVClock::setFixed(moment);
        } else {
            // Non-numeric text converts to 0, so a bad offset quietly means UTC.
            const int seconds = offset.toInt();
            KAVClock::set([moment] { return moment; },
                          [seconds](const QDateTime &) { return seconds; });
        }
    }
    GenerateData generator;
    const QString phone = option(args, QStringLiteral("--phone"));
    // An empty --phone leaves the generator's phone key unchanged.
    if (!phone.isEmpty()) {
        // the message reads the number through a settings key; a private one here
        generator.setPhoneKey(QStringLiteral("GenPlaydataPhone"));
        KAVPublicTools().setStringValue(QStringLiteral("GenPlaydataPhone"), phone);
    }
    generator.generate(read.screen.get(), option(args, QStringLiteral("--prefix")).toUtf8(), false,
                       false);
    QFile out(args.at(2));
    // A short write counts as failure as well as a failed open, since write returns the byte count
    // or -1.
    if (!out.open(QIODevice::WriteOnly) || out.write(generator.data) != generator.data.size()) {
        fprintf(stderr, "gen_playdata: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
