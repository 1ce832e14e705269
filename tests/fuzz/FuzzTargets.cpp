#include "FuzzTargets.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QJsonArray>
#include <QQmlEngine>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextDocument>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <quazip5/quazip.h>
#include <quazip5/quazipfile.h>

#include "app/KAVJackpot.h"
#include "app/KAVProjectStore.h"
#include "app/LEDManager.h"
#include "cloud/KAVCloudProtocol.h"
#include "cloud/KAVDownloadProtocol.h"
#include "cloud/KAVSmsVerification.h"
#include "comm/KAVBlockRead.h"
#include "comm/KAVCommand.h"
#include "comm/KAVDiscovery.h"
#include "comm/KAVMemoryRead.h"
#include "comm/KAVRpacRead.h"
#include "comm/KAVSettingsReply.h"
#include "comm/KAVTransferTask.h"
#include "comm/TCPClient.h"
#include "comm/TCPServer.h"
#include "editors/DocumentHandler.h"
#include "editors/KAVTableModel.h"
#include "editors/KAVWorkbook.h"
#include "render/KAVRichTextDocument.h"
#include "render/LEDImageDrawer.h"
#include "model/KAVInfo.h"
#include "model/KAVLace.h"
#include "model/KAVModelSelector.h"
#include "model/KAVParaTransform.h"
#include "model/KAVPasswordHistory.h"
#include "model/KAVPaths.h"
#include "model/KAVProgram.h"
#include "model/KAVPublicTools.h"
#include "model/KAVRect.h"
#include "model/KAVRectSplit.h"
#include "model/KAVResource.h"
#include "model/KAVScreen.h"
#include "model/KAVScreenJson.h"
#include "model/KAVSensorPara.h"
#include "model/KAVSettings.h"
#include "model/ScreenGroup.h"

namespace fuzz {

namespace {

// Items use language index 12 so that their default font does not depend on the machine.
constexpr int kLanguage = 12;

QString g_scratch;                 // this process's own folder, with a trailing "/"
KAVSettings *g_settings = nullptr; // the built-in catalogue, read once
QString g_smallCatalogue;          // a folder holding a small complete Configure.json

// A property the code promises was broken: report it the way a sanitizer would.
void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz: property failed: %s\n", what);
        std::abort();
    }
}

QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// A fresh, empty folder below the scratch folder.
QString freshFolder(const QString &name)
{
    QDir dir(g_scratch + name);
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return dir.path() + QLatin1Char('/');
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    require(f.open(QIODevice::WriteOnly | QIODevice::Truncate), "scratch file cannot be written");
    f.write(content);
}

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qFatal: %s\n", qPrintable(message));
        std::abort();
    }
}

// The border and background texts an area or program carries go through the same
// checks the editor and the reader apply.
void exerciseLaceAndBackground(const QString &lace, const QString &background)
{
    const KAVResource &resource = *KAVResource::instance();
    const QString transformedLace = KAVParaTransform::transformLacePara(resource, lace);
    KAVParaTransform::transformBKPara(resource, background);
    KAVLace::height(transformedLace, &resource);
    resource.validatePara(background);
}


// The program's manager, made once (the targets that reach it share its state, as the
// program's one manager does). A fuzz program's application lives to the very end: there
// the manager and its engine are deleted at exit, before the leak check, which would
// otherwise count what the script engine keeps in its own pages as lost.
QQmlEngine *g_engine = nullptr;
LEDManager *g_manager = nullptr;
bool g_dropManagerAtExit = false;

void dropManager()
{
    delete g_manager;
    g_manager = nullptr;
    delete g_engine;
    g_engine = nullptr;
}

LEDManager *manager()
{
    if (!g_manager) {
        g_engine = new QQmlEngine;
        g_manager = new LEDManager(qobject_cast<QApplication *>(qApp), g_engine, 2);
        if (g_dropManagerAtExit)
            std::atexit(dropManager);
    }
    return g_manager;
}

// Pieces of an input cut at a marker (fuzzers learn it from the dictionary).
QList<QByteArray> pieces(const QByteArray &input, const char *marker = "\n--\n")
{
    QList<QByteArray> out;
    int from = 0;
    const QByteArray m(marker);
    for (;;) {
        const int at = input.indexOf(m, from);
        if (at < 0) {
            out << input.mid(from);
            return out;
        }
        out << input.mid(from, at - from);
        from = at + m.size();
    }
}

} // namespace

void initialise(int *argc, char ***argv, bool quiet)
{
    static bool done = false;
    if (done)
        return;
    done = true;

    static QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/sorvane-fuzz-XXXXXX"));
    require(scratch.isValid(), "no scratch folder");
    g_scratch = scratch.path() + QLatin1Char('/');
    // Run by hand, outside the test sandbox: nothing may land in the user's folders.
    if (qEnvironmentVariableIsEmpty("SORVANE_DATA_DIR")) {
        for (const char *name : {"SORVANE_DATA_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME"}) {
            const QString folder = g_scratch + QString::fromLatin1(name);
            QDir().mkpath(folder);
            qputenv(name, folder.toUtf8());
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (quiet)
        qInstallMessageHandler(quietHandler);

    if (!QCoreApplication::instance()) {
        static int appArgc = 1;
        static char name[] = "sorvane-fuzz";
        static char *appArgv[] = {name, nullptr};
        (void)argc;
        (void)argv;
        new QApplication(appArgc, appArgv);
        g_dropManagerAtExit = true;
        QCoreApplication::setOrganizationName(QStringLiteral("morvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
        sorvaneInitResources();
    }
    KAVPaths::applicationFolder();
    KAVResource::instance();
    g_settings = new KAVSettings(QString());

    // The catalogue targets start from a small complete catalogue (the built-in one cut to
    // two entries a table): loading the whole built-in one for every input is too slow.
    QJsonObject small = QJsonDocument::fromJson(g_settings->rawText().toUtf8()).object();
    for (const QString &key : small.keys()) {
        if (!small.value(key).isArray())
            continue;
        QJsonArray cut;
        for (const QJsonValue &v : small.value(key).toArray()) {
            if (cut.size() >= 2)
                break;
            cut.append(v);
        }
        small.insert(key, cut);
    }
    g_smallCatalogue = g_scratch + QStringLiteral("small/");
    QDir().mkpath(g_smallCatalogue);
    writeFile(g_smallCatalogue + QStringLiteral("Configure.json"), QJsonDocument(small).toJson());
}

// ---- controller frames -------------------------------------------------------------

int fuzzRpac(const uint8_t *data, size_t size)
{
    const QByteArray frame = bytes(data, size);
    int len1 = 0, len2 = 0, kind = 0, len3 = 0, offset = 0;
    quint32 length = 0;
    KAVPublicTools::parseRpacHeader(frame, len1, len2, kind, len3, offset, length);
    const bool valid = KAVPublicTools::checkRpac(frame);
    QByteArray payload = frame;
    if (KAVPublicTools::unpackRpac(payload)) {
        require(valid, "a frame that fails its check was unpacked");
        require(payload.size() <= frame.size(), "unpacking made a frame longer");
        require(frame.endsWith(payload), "the data is not the end of the frame");
    } else {
        require(payload == frame, "a refused frame was changed");
    }
    return 0;
}

// ---- stored text forms ---------------------------------------------------------------

int fuzzScreenText(const uint8_t *data, size_t size)
{
    const QString para = text(data, size);
    for (bool fullColor : {false, true}) {
        KAVScreen screen(g_settings, fullColor ? 2 : 1, fullColor, -1, 64, 32);
        if (!screen.setParaString(para))
            continue;
        screen.width();
        screen.height();
        screen.scanNumber();
        screen.scanNumber(true);
        screen.rotate();
        screen.workMode();
        screen.colorWay();
        screen.paraBytes();
        screen.simpleScanPara(true);
        screen.cloudScreenPara();
        QByteArray scan;
        screen.scanTestBytes(screen.cardCode(), screen.width(), screen.height(),
                             screen.scanNumber(), screen.workMode(), screen.colorWay(), 0, 0, scan);
        const QString back = screen.paraString(false);
        screen.paraString(true);
        // What we wrote, we read.
        KAVScreen again(g_settings, fullColor ? 2 : 1, fullColor, -1, 64, 32);
        require(again.setParaString(back), "a screen text the screen wrote is refused");
        std::unique_ptr<KAVScreen> copy(screen.clone());
    }
    return 0;
}

int fuzzProgramText(const uint8_t *data, size_t size)
{
    KAVProgram program;
    program.setParaString(text(data, size));
    const QString back = program.paraString();
    program.contentText();
    exerciseLaceAndBackground(program.lacePara, program.bkPara);
    KAVProgram again;
    again.setParaString(back);
    KAVProgram copy;
    copy.copyFrom(program);
    return 0;
}

int fuzzAreaText(const uint8_t *data, size_t size)
{
    KAVRect rect(64, 32);
    rect.setParaString(text(data, size));
    const QString back = rect.paraString();
    exerciseLaceAndBackground(rect.lacePara, rect.bkPara);
    KAVRect again(64, 32);
    again.setParaString(back);
    KAVRect copy(64, 32);
    copy.copyFrom(rect);
    return 0;
}

int fuzzItemText(const uint8_t *data, size_t size)
{
    const QString para = text(data, size);
    for (bool unpackSheet : {true, false}) {
        KAVInfo item(KAVInfo::Caption, kLanguage);
        item.setParaString(para, unpackSheet);
        item.type();
        item.content();
        item.color();
        item.showStyle();
        item.showSpeed();
        item.heightAdjustment();
        item.rotate();
        item.gamma();
        item.gifSpeed();
        item.timerUnitCaption();
        item.sensorType();
        item.sensorClassList();
        item.cutPara();
        const QString packed = item.paraString(true);
        item.paraString(false);
        std::unique_ptr<KAVInfo> copy(item.clone());
        KAVInfo again(KAVInfo::Caption, kLanguage);
        again.setParaString(packed, true);
    }
    return 0;
}

// First byte: the sensor kind (any value, as documents may hold); the rest: the entries.
int fuzzSensorPara(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = int(int8_t(data[0]));
    const QString para = text(data + 1, size - 1);
    const KAVResource &resource = *KAVResource::instance();

    QStringList entries = para.split(resource.sensorParaSeparator());
    KAVSensorPara::isWellFormed(kind, entries);
    KAVSensorPara::repair(kind, entries);

    KAVInfo item(KAVInfo::Sensor, kLanguage);
    item.setSensorType(KAVSensorPara::validKind(kind));
    item.setSensorPara(para);
    // The same entries as a stored document holds them: field 3 of a sensor item.
    QStringList fields = item.fields();
    if (fields.size() > 4) {
        fields[3] = para;
        fields[4] = QString::number(kind);
        item.setParaString(fields.join(resource.fieldSeparator()), true);
    }
    QStringList list = item.sensorClassList();
    item.updateSensorPara(list);
    item.sensorPara();
    item.color();
    item.sensorWarning();
    for (int c = -1; c <= 8; ++c) {
        item.selfDefinedType(c);
        item.selfDefinedPara(c);
    }
    item.paraString(true);
    return 0;
}

int fuzzRectSplit(const uint8_t *data, size_t size)
{
    const QString description = text(data, size);
    KAVRectSplit::cellCount(description);
    // The split window hands over "split-" + description + variant + anything.
    KAVRectSplit split;
    for (const QString &candidate : {description, QStringLiteral("split-") + description}) {
        if (!split.parse(candidate))
            continue;
        for (int type = -1; type <= KAVRectSplit::TypeCount; ++type) {
            split.rects(type);
            QRect r;
            int guard = 0;
            while (split.takeRect(type, &r))
                require(++guard < 1000000, "takeRect never runs dry");
        }
    }
    return 0;
}

// ---- documents -----------------------------------------------------------------------

int fuzzScreenJson(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes(data, size));
    if (!doc.isObject())
        return 0;
    KAVScreenJson json(g_settings, KAVResource::instance());
    json.setLanguageIndex(kLanguage);
    json.setFailureFile(g_scratch + QStringLiteral("ReadScreenFailed"));
    KAVScreenJson::ReadResult result = json.readScreenJson(doc.object());
    if (result.screen) {
        const QJsonObject written = KAVScreenJson::writeScreenJson(result.screen.get(), false);
        KAVScreenJson::ReadResult again = json.readScreenJson(written);
        require(again.status == KAVScreenJson::Ok, "a screen document we wrote is refused");
    }
    return 0;
}

int fuzzProjectFile(const uint8_t *data, size_t size)
{
    // The file name carries a ".", so the store takes it as the path it is. Reading writes
    // nothing beside it, so one folder, made once, serves every input.
    static const QString path = freshFolder(QStringLiteral("project")) + QStringLiteral("fuzz.prjg");
    writeFile(path, bytes(data, size));
    KAVScreenJson json(g_settings, KAVResource::instance());
    json.setLanguageIndex(kLanguage);
    json.setFailureFile(g_scratch + QStringLiteral("ReadScreenFailed"));
    KAVProjectStore store(json);
    QList<ScreenGroup *> groups;
    int current = 0;
    {
        KAVProjectStore::ReadOutcome outcome = store.readProjectFile(path, groups, current);
        require(outcome.found(), "an existing project file reads as missing");
    }
    KAVProjectStore::groupDocument(groups, false);
    qDeleteAll(groups);
    return 0;
}

int fuzzResourceIndex(const uint8_t *data, size_t size)
{
    const QString folder = freshFolder(QStringLiteral("download"));
    writeFile(folder + QStringLiteral("index.json"), bytes(data, size));
    KAVResource resource(folder);
    const QVector<ResourceCategory> categories = resource.categories();
    resource.resourceTypes(2, false);
    resource.resourceTypes(13, true);
    for (const ResourceCategory &c : categories) {
        resource.backgroundTypeIndex(c.type);
        resource.resourceImages(c.type, KAVResource::FilePath);
        resource.resourcePaths(c.type, KAVResource::FilePath, QStringLiteral("0,1,2,99"));
        resource.validatePara(c.type + QStringLiteral("-0,1-0"));
        resource.resourceTypeString(c.type + QStringLiteral("-0-0"), 0);
    }
    // Our own index file, written from what we read, reads back the same items.
    auto ownItems = [](const QVector<ResourceCategory> &list) {
        int n = 0;
        for (const ResourceCategory &c : list)
            for (const ResourceItem &i : c.items)
                n += i.origin != 0;
        return n;
    };
    if (resource.saveDLIndex()) {
        KAVResource again(folder);
        require(ownItems(again.categories()) == ownItems(categories),
                "the written index gives other items");
    }
    return 0;
}

int fuzzConfigureJson(const uint8_t *data, size_t size)
{
    const QString folder = freshFolder(QStringLiteral("configure"));
    const QString path = folder + QStringLiteral("Configure.json");
    const QByteArray input = bytes(data, size);
    writeFile(path, input);
    // A complete document replaces the catalogue a folder starts from; load() reads any
    // part of one into the tables there are (here a small catalogue's).
    const bool complete = KAVSettings::isCompleteCatalogue(QString::fromUtf8(input));
    KAVSettings settings(complete ? folder : g_smallCatalogue);
    settings.load(path);
    for (int colorClass : {0, 1}) {
        const QStringList names = settings.cardNames(colorClass);
        for (int i = 0; i < names.size() && i < 4; ++i) {
            const int code = settings.cardCode(colorClass, i);
            settings.cardExtInfo(colorClass, i);
            settings.maxArea(colorClass, code);
            settings.romSize(colorClass, code);
            settings.scanTypes(colorClass, code);
            settings.workModeNames(colorClass, code, 2);
            const QStringList scans = settings.scanNumbers(colorClass, code, QStringLiteral("all"));
            settings.scanDescriptions(colorClass, code, QStringLiteral("normal"), 1);
            for (int s = 0; s < scans.size() && s < 2; ++s) {
                const int scan = scans.at(s).toInt();
                settings.scanPara(colorClass, scan);
                settings.scanPerWidth(colorClass, scan);
                settings.isConfigValid(colorClass, code, scan, QStringLiteral("all"), 0);
            }
        }
        for (int w = 0; w < 4; ++w) {
            settings.workModePara(colorClass, w);
            settings.canBoth(colorClass, w);
        }
        // A screen built on the catalogue fills its record from it.
        KAVScreen screen(&settings, 2, colorClass == 1, -1, 64, 32);
        screen.setCardIndex(0);
        screen.setWorkMode(0);
        screen.paraString(false);
    }
    return 0;
}

int fuzzModelJson(const uint8_t *data, size_t size)
{
    // A document that is no JSON object falls back to the built-in catalogue (a reading
    // of our own file, slow under the sanitizers); every other one is read as it is.
    const QByteArray input = bytes(data, size);
    if (!QJsonDocument::fromJson(input).isObject())
        return 0;
    // One selector for every input (made with the built-in catalogue once); the folder
    // changes with every input, so that each one is read.
    static KAVModelSelector selector;
    static int turn = 0;
    const QString folder = freshFolder(QStringLiteral("model%1").arg(++turn % 2));
    writeFile(folder + QStringLiteral("Model.json"), input);
    selector.setLocalPath(folder);
    for (int w = 0; w < 3; ++w) {
        selector.setWorkMode(w);
        for (int m = 0; m < 3; ++m) {
            selector.setModel(m);
            selector.setController(m);
            selector.setModelCountInRow(1 + m);
            selector.setModelCountInCol(2);
            selector.step();
            selector.screenInfo();
        }
    }
    selector.needUpdate(selector.version() + 1);
    return 0;
}

// First byte even: the text of the history file. Odd: older per-controller files, the
// rest split at every NUL byte into up to four files.
int fuzzPasswordHistory(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString folder = freshFolder(QStringLiteral("PwdHis"));
    const QByteArray rest = bytes(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        writeFile(folder + KAVPasswordHistory::fileName(), rest);
    } else {
        const QList<QByteArray> files = rest.split('\0');
        for (int i = 0; i < files.size() && i < 4; ++i)
            writeFile(folder + QStringLiteral("controller%1").arg(i), files.at(i));
    }
    const QList<PwdUsageRecord> records = KAVPasswordHistory::load(folder, QStringLiteral("888888"));
    if (KAVPasswordHistory::save(folder, records))
        KAVPasswordHistory::load(folder, QStringLiteral("888888"));
    return 0;
}

// Parameters of the image pipeline as documents and the editor hand them over, one per
// line: crop, mirror, quarter turns, scale mode, gamma, width, height, dither mode, bits.
// Sizes stay small (an area is at most a screen); the texts are taken as they come.
int fuzzImageTransform(const uint8_t *data, size_t size)
{
    const QStringList lines = text(data, size).split(QLatin1Char('\n'));
    auto line = [&](int i) { return i < lines.size() ? lines.at(i) : QString(); };
    const int width = line(5).toInt();
    const int height = line(6).toInt();
    const int ditherMode = line(7).toInt();
    const int bits = line(8).toInt();
    if (width < -16 || width > 1024 || height < -16 || height > 1024 || ditherMode < -2
        || ditherMode > 8 || bits < -2 || bits > 16)
        return 0;

    // Six by four, every pixel different, so a wrong turn or mirror changes the picture.
    static const QImage picture = [] {
        QImage p(6, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                p.setPixel(x, y, qRgba(40 * x, 60 * y, 10 * (x + y), 255));
        return p;
    }();
    static const KAVPublicTools tools;
    for (bool indexed : {false, true}) {
        QImage image = indexed ? picture.convertToFormat(QImage::Format_Indexed8) : picture;
        tools.transformImage(image, line(0), line(1).toInt() != 0, line(2).toInt(), line(3).toInt(),
                             line(4).toDouble(), width, height, 0, 0, 0, ditherMode, bits);
        require(image.isNull() || (image.width() <= 4096 && image.height() <= 4096),
                "the pipeline made a picture larger than it was asked for");
    }
    return 0;
}

// Field templates as the record builders use them: items joined by ",", each "v" or
// "(n)v". Every field is written big-endian and read back.
int fuzzBigEndian(const uint8_t *data, size_t size)
{
    const QStringList items = text(data, size).split(QLatin1Char(','));
    QByteArray record;
    for (const QString &item : items) {
        int width = -1, value = 0;
        KAVPublicTools::parseRepeatValue(item, width, value);
        // Templates name fields of a few bytes; a width beyond a record's size is the
        // template's fault, not the writer's.
        if (width < 0 || width > 64 || record.size() + width > 4096)
            continue;
        const int at = record.size();
        KAVPublicTools::appendBigEndian(record, value, width);
        require(record.size() == at + width, "appendBigEndian wrote another width");
        if (width >= 1 && width <= 4) {
            const quint32 mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
            require(KAVPublicTools::readBigEndian(record.constData() + at, width)
                        == (quint32(value) & mask),
                    "readBigEndian does not give back what appendBigEndian wrote");
            QByteArray copy = record;
            KAVPublicTools::writeBigEndian(copy, at, ~value, width);
            require(copy.size() == record.size(), "writeBigEndian changed the record size");
            require(KAVPublicTools::readBigEndian(copy.constData() + at, width)
                        == (quint32(~value) & mask),
                    "readBigEndian does not give back what writeBigEndian wrote");
        }
    }
    return 0;
}


// ---- controllers -----------------------------------------------------------------------

// One datagram or reply of a controller: the discovery frames, the settings and
// information replies, memory-read answers and transfer replies all read it.
int fuzzControllerReply(const uint8_t *data, size_t size)
{
    const QByteArray reply = bytes(data, size);
    for (const QByteArray &payload : KAVDiscovery::framePayloads(reply)) {
        ControllerReport report;
        KAVDiscovery::parseSearchReply(payload, &report);
        KAVDiscovery::parseStatusReport(payload, &report);
        KAVDiscovery::controllerNumber(payload);
        KAVDiscovery::controllerName(payload);
        KAVDiscovery::controllerMac(payload);
    }
    for (int type = 0; type <= 8; ++type) {
        KAVSettingsReply::text(reply, type, false);
        KAVSettingsReply::text(reply, type, true);
    }
    KAVSettingsReply::storedScreenText(reply);
    KAVSettingsReply::parameterText(reply);
    QStringList info;
    manager()->parseControllerInfo(reply, info);
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        manager()->parseSettingReply(reply, type);
    KAVBlockRead::answerAccepted(reply);
    KAVBlockRead::readModeAnswer(reply, 1);
    KAVBlockRead::readModeAnswer(reply, 2);
    KAVBlockRead::answerData(reply);
    QByteArray payload;
    KAVRpacRead::payload(reply, &payload);
    KAVTransferTask::progressStatus(reply);
    QByteArray buffer = reply;
    int guard = 0;
    while (KAVTransferTask::takeFrame(buffer, &payload) == 1)
        require(++guard <= int(size), "takeFrame takes more frames than there are bytes");
    return 0;
}

// A controller's byte stream to the program's server, cut into frames, and the replies of
// the TCP-server mode that reach the manager.
int fuzzTcpStream(const uint8_t *data, size_t size)
{
    const QByteArray stream = bytes(data, size);
    TCPClient client(true);
    int frames = 0;
    QObject::connect(&client, &TCPClient::clientDataReceived,
                     [&frames](qintptr, QString, QString, int, QByteArray payload) {
                         ++frames;
                         manager()->onClientData(QStringLiteral("FUZZ1"), payload);
                     });
    // In pieces of every size the network may deliver.
    int at = 0, step = 1;
    while (at < stream.size()) {
        client.take(stream.mid(at, step));
        at += step;
        step = step * 3 % 61 + 1;
    }
    require(frames <= int(size), "more frames than bytes");
    manager()->onClientData(QStringLiteral("FUZZ1"), stream);
    return 0;
}

// The program's server in client mode: two controllers connected over loopback; the
// input (first byte: which of them sends) is what that controller writes.
int fuzzTcpServer(const uint8_t *data, size_t size)
{
    static TCPServer *server = nullptr;
    static QTcpSocket *peers[2] = {nullptr, nullptr};
    if (!server) {
        server = new TCPServer;
        server->setPort(0);
        require(server->start(), "the server does not listen");
    }
    // Controllers the server dropped connect again.
    const QList<TCPClient *> clients = server->findChildren<TCPClient *>();
    if (clients.size() < 2) {
        for (QTcpSocket *&p : peers) {
            delete p;
            p = new QTcpSocket;
            p->connectToHost(QHostAddress::LocalHost, server->serverPort());
            require(p->waitForConnected(5000), "no connection to the server");
        }
        for (int i = 0; i < 200 && server->findChildren<TCPClient *>().size() < 2; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const QList<TCPClient *> now = server->findChildren<TCPClient *>();
    if (size < 1 || now.isEmpty())
        return 0;
    TCPClient *sender = now.at(data[0] % now.size());
    const QList<QByteArray> parts = pieces(bytes(data + 1, size - 1));
    for (const QByteArray &part : parts) {
        if (server->findChildren<TCPClient *>().contains(sender))
            sender->take(part);
    }
    // What the server wrote back and relayed is read and dropped.
    QCoreApplication::processEvents();
    for (QTcpSocket *p : peers)
        if (p)
            p->readAll();
    return 0;
}

// A block read back from a controller: the answers that locate it, then its pieces (cut
// at the marker); what they assemble is the summary the screen is rebuilt from.
int fuzzReadBack(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = pieces(bytes(data, size));
    KAVBlockRead summary(0);
    QByteArray block;
    if (parts.size() >= 2) {
        summary.headRequest(parts.at(0));
        if (summary.begin(parts.at(1))) {
            for (int i = 2; i < parts.size() && !summary.complete(); ++i) {
                summary.nextRequest(KAVBlockRead::largestPiece(i % 2 == 0, QStringLiteral("FUZZ1")));
                if (!summary.take(parts.at(i)))
                    break;
            }
            block = summary.block();
            require(quint32(block.size()) <= summary.total(), "an assembled block outgrows its total");
        }
    }
    // The summary text as a whole, too: a controller may hand over anything.
    for (const QByteArray &text : {block, bytes(data, size)}) {
        manager()->applyReadBack(text);
        KAVMemoryRead::phoneMessagesOf(text);
        LEDManager::phoneMessagesOf(text);
    }
    return 0;
}

// ---- servers ---------------------------------------------------------------------------

// A frame from the cloud server (first byte even) or from a device through it.
int fuzzCloudReply(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray payload = bytes(data + 1, size - 1);
    KAVCloudProtocol::Device device;
    KAVCloudProtocol::addedDevice(payload, &device);
    KAVCloudProtocol::deviceList(payload);
    KAVCloudProtocol::onlineNumbers(payload);
    KAVCloudProtocol::shortNumbers(payload);
    QByteArray json;
    if (KAVCloudProtocol::programFile(payload, &json))
        require(json.size() <= payload.size(), "a program file longer than its frame");
    quint32 done = 0, total = 0;
    KAVCloudProtocol::progress(payload, &done, &total);
    manager()->cloud_DataReceived(0, data[0] % 2 == 0 ? QStringLiteral("0") : QStringLiteral("4660"),
                                  QStringLiteral("1"), 0, payload);
    return 0;
}

// The download server's answers: a length-prefixed content arriving in pieces, read as
// the index of a kind (first byte).
int fuzzDownload(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int kind = data[0] % 5;
    const QByteArray stream = bytes(data + 1, size - 1);
    KAVDownloadProtocol::Receiver receiver;
    receiver.reset(KAVDownloadProtocol::indexCeiling());
    int at = 0, step = 1;
    while (at < stream.size() && receiver.state() == KAVDownloadProtocol::Receiver::Waiting) {
        const int used = receiver.feed(stream.constData() + at, std::min(step, int(stream.size()) - at));
        require(used >= 0 && used <= step, "the receiver took more than it was given");
        if (used == 0 && receiver.state() == KAVDownloadProtocol::Receiver::Waiting)
            break;
        at += used;
        step = step * 5 % 97 + 1;
        receiver.percent();
    }
    const QByteArray content = receiver.state() == KAVDownloadProtocol::Receiver::Complete
                                   ? receiver.take()
                                   : stream;
    LEDManager *m = manager();
    m->dlStartConnect(kind);
    m->dlParseIndex(content);
    for (const QJsonValue &v : QJsonDocument::fromJson(content).array())
        KAVDownloadProtocol::acceptableFileName(kind, v.toObject().value(QLatin1String("fileName")).toString());
    m->dlClose();
    return 0;
}

int fuzzSmsReply(const uint8_t *data, size_t size)
{
    KAVSmsVerification::readReply(bytes(data, size));
    return 0;
}

// ---- files -------------------------------------------------------------------------------

// A workbook whose worksheet, shared strings and styles parts are the input's pieces; the
// target zips them with a fixed workbook and relationships, so the fuzzer writes XML.
int fuzzWorkbook(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = pieces(bytes(data, size));
    const char *relType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    const QByteArray workbookRels = QByteArray(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"") + relType + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"" + relType + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" + relType + "styles\" Target=\"styles.xml\"/></Relationships>";
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("_rels/.rels"),
         QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"") + relType + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                    "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels},
        {QStringLiteral("xl/worksheets/sheet1.xml"), parts.value(0)},
        {QStringLiteral("xl/sharedStrings.xml"), parts.value(1)},
        {QStringLiteral("xl/styles.xml"), parts.value(2)},
    };
    QByteArray package;
    {
        QBuffer buffer(&package);
        QuaZip zip(&buffer);
        require(zip.open(QuaZip::mdCreate), "no zip in memory");
        for (const auto &f : files) {
            if (f.second.isEmpty() && f.first.startsWith(QLatin1String("xl/s")))
                continue; // a missing part
            QuaZipFile out(&zip);
            require(out.open(QIODevice::WriteOnly, QuaZipNewInfo(f.first)), "no zip entry");
            out.write(f.second);
            out.close();
        }
        zip.close();
    }
    QBuffer device(&package);
    KAVWorkbook workbook(&device);
    if (!workbook.isLoadPackage())
        return 0;
    for (const QString &name : workbook.sheetNames()) {
        KAVWorkbook::Sheet sheet;
        int maxRow = 0, maxCol = 0;
        if (!workbook.readSheet(name, [&](int r, int c, int &kr, int &kc) {
                maxRow = r;
                maxCol = c;
                kr = std::min(r, 64);
                kc = std::min(c, 64);
            }, sheet))
            continue;
        for (const KAVWorkbook::Cell &cell : sheet.cells) {
            require(cell.row >= 1 && cell.col >= 1 && cell.row <= 64 && cell.col <= 64,
                    "a kept cell outside the extent asked for");
            workbook.cellText(cell);
            workbook.format(cell.style);
        }
        // The import into a table, for sheets small enough to build quickly.
        if (qint64(maxRow) * maxCol <= 4096) {
            const QString path = freshFolder(QStringLiteral("workbook")) + QStringLiteral("book.xlsx");
            writeFile(path, package);
            KAVTableModel model;
            model.setRectWidth(256);
            model.loadExcel(path);
            model.documentData();
        }
    }
    return 0;
}

// A table document: read, written, read again; the second reading writes what the first
// one did.
int fuzzTableDocument(const uint8_t *data, size_t size)
{
    KAVTableModel model;
    model.setDocumentData(text(data, size));
    const QByteArray written = model.documentData();
    KAVTableModel again;
    again.setDocumentData(QString::fromUtf8(written));
    require(again.documentData() == written, "a table document reads back otherwise");
    return 0;
}

// A rich-text document as an item holds it: drawn for sending and for the preview, and
// made safe for the editor. Nothing it names is loaded. Each of the three ways of showing
// it (pages, a tall strip, a wide strip) is drawn once: how it is laid out depends on the
// way alone, and the preview and the sending drawing differ only in what they keep of the
// result, so one of each suffices.
int fuzzRichText(const uint8_t *data, size_t size)
{
    const QString html = text(data, size);
    KAVInfo item(KAVInfo::RichText, kLanguage);
    item.setContent(QString::fromLatin1(html.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
    // A drawer sets all it reports anew at each draw, so two made once serve every input
    // (each new one would open a settings store). Never deleted: they live as long as the
    // process, past the application object.
    static LEDImageDrawer *const preview = new LEDImageDrawer(false);
    static LEDImageDrawer *const sending = new LEDImageDrawer(true);
    for (int effect : {0, 17, 19}) {
        item.setShowStyle(effect);
        QImage out;
        (effect == 17 ? sending : preview)
            ->drawRichText(QRect(0, 0, 64, 32), &item, QStringLiteral("0-0-0-K)H(V-0"), &out);
    }
    const QString safe = KAVRichTextDocument::withoutResources(html, QFont());
    QTextDocument plain;
    plain.setHtml(safe);
    for (QTextBlock b = plain.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            require(!it.fragment().charFormat().isImageFormat(), "an image was left in a safe text");
    return 0;
}

// A firmware file as the upgrade reads it: its head for the upgrade frame, its version
// bytes, its description for the cloud.
int fuzzFirmware(const uint8_t *data, size_t size)
{
    const QByteArray file = bytes(data, size);
    static KAVCommand command;
    for (int type : {1, 2}) {
        QByteArray frame;
        command.upgrade(frame, file, type);
        command.dataCheck(frame, file);
    }
    KAVCloudProtocol::firmwareDescription(file);
    return 0;
}

// A text file an operator imports: an HTML document into the text editor, an amount from
// the lottery program into the captions.
int fuzzTextImport(const uint8_t *data, size_t size)
{
    const QString path = freshFolder(QStringLiteral("import")) + QStringLiteral("text.html");
    writeFile(path, bytes(data, size));
    KAVRichTextDocument document;
    DocumentHandler handler;
    handler.setTextDocument(&document);
    QString loaded;
    QObject::connect(&handler, &DocumentHandler::loaded, [&loaded](const QString &t) { loaded = t; });
    handler.load(path);
    document.setHtml(handler.safeHtml(loaded));
    handler.toHtml();

    KAVScreen screen(g_settings, 2, true, -1, 64, 32);
    KAVJackpot::needsAmount(&screen);
    KAVJackpot::substitute(&screen, text(data, size));
    return 0;
}

const std::vector<Target> &targets()
{
    static const std::vector<Target> all{
        {"rpac", fuzzRpac},
        {"screen_text", fuzzScreenText},
        {"program_text", fuzzProgramText},
        {"area_text", fuzzAreaText},
        {"item_text", fuzzItemText},
        {"sensor_para", fuzzSensorPara},
        {"rect_split", fuzzRectSplit},
        {"screen_json", fuzzScreenJson},
        {"project_file", fuzzProjectFile},
        {"resource_index", fuzzResourceIndex},
        {"configure_json", fuzzConfigureJson},
        {"model_json", fuzzModelJson},
        {"password_history", fuzzPasswordHistory},
        {"image_transform", fuzzImageTransform},
        {"big_endian", fuzzBigEndian},
        {"controller_reply", fuzzControllerReply},
        {"tcp_stream", fuzzTcpStream},
        {"tcp_server", fuzzTcpServer},
        {"read_back", fuzzReadBack},
        {"cloud_reply", fuzzCloudReply},
        {"download", fuzzDownload},
        {"sms_reply", fuzzSmsReply},
        {"workbook", fuzzWorkbook},
        {"table_document", fuzzTableDocument},
        {"rich_text", fuzzRichText},
        {"firmware", fuzzFirmware},
        {"text_import", fuzzTextImport},
    };
    return all;
}

} // namespace fuzz
