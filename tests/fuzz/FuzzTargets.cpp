#include "FuzzTargets.h"

#include <QApplication>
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

#include "app/KAVProjectStore.h"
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
        QCoreApplication::setOrganizationName(QStringLiteral("morvel"));
        QCoreApplication::setApplicationName(QStringLiteral("Sorvane"));
        sorvaneInitResources();
    }
    KAVPaths::applicationFolder();
    KAVResource::instance();
    g_settings = new KAVSettings(QString());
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
    // The file name carries a ".", so the store takes it as the path it is.
    const QString path = freshFolder(QStringLiteral("project")) + QStringLiteral("fuzz.prjg");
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
    writeFile(path, bytes(data, size));
    // A complete document replaces the built-in catalogue; load() reads any part of one.
    KAVSettings settings(folder);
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
    const QString folder = freshFolder(QStringLiteral("model"));
    writeFile(folder + QStringLiteral("Model.json"), bytes(data, size));
    KAVModelSelector selector;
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
    };
    return all;
}

} // namespace fuzz
