// Writes the starting inputs of the fuzz targets into a folder (tests/data/fuzz when run
// by hand): small valid examples of each format, made by our own writers where we have
// one. Run once after a format changes: make_seeds <folder>.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>

#include "app/KAVProjectStore.h"
#include "model/KAVPaths.h"
#include "model/KAVPublicTools.h"
#include "model/KAVResource.h"
#include "model/KAVScreenJson.h"
#include "model/KAVSettings.h"
#include "model/ScreenGroup.h"
#include "support/ScreenFixtures.h"

namespace {

// Output folder with a trailing slash, set once in main before the first seed call; seed builds
// its paths by plain concatenation, so the slash must be there.
QString g_root;

// Writes content to <root><target>/seed-<name>, making the target folder first; an existing file
// is truncated, and a failed open or short write only prints a message, so main still returns 0.
void seed(const QString &target, const QString &name, const QByteArray &content)
{
    QDir().mkpath(g_root + target);
    QFile f(g_root + target + QStringLiteral("/seed-") + name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
}

// Text seeds are stored as UTF-8 bytes.
void seed(const QString &target, const QString &name, const QString &content)
{
    seed(target, name, content.toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    // These two variables are set before the application object is made: Qt runs headless, and
    // SORVANE_DATA_DIR names a temporary folder that is removed when main returns.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("SORVANE_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    sorvaneInitResources();
    // The argument count is checked only after the application and resources exist; a wrong count
    // returns 2 and writes nothing.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    KAVSettings settings{QString()};

    // rpac frames: data with names, with ids, empty.
    for (int i = 0; i < 3; ++i) {
        // The length is given because the literal ends in raw bytes: ten printable bytes plus the
        // three escaped ones make 13.
        QByteArray frame = i == 2 ? QByteArray() : QByteArray("play data \x01\x02\xff", 13);
        if (i == 1) {
            const QByteArray third("extra");
            KAVPublicTools::packRpacIds(frame, 3, 17, 2, 1, &third);
        } else {
            KAVPublicTools::packRpac(frame, QStringLiteral("sender"), QStringLiteral("card"), 1, 0);
        }
        seed(QStringLiteral("rpac"), QString::number(i), frame);
    }

    // A small screen of every area type: its texts at every level and its documents.
    std::unique_ptr<KAVScreen> screen(fixtures::makeScreen(&settings, 2, false, 1, 4, 3));
    std::unique_ptr<KAVScreen> full(fixtures::makeScreen(&settings, 1, true, 1, 2, 6));
    seed(QStringLiteral("screen_text"), QStringLiteral("single"), screen->paraString(false));
    seed(QStringLiteral("screen_text"), QStringLiteral("full"), full->paraString(true));
    const KAVProgram *program = screen->programs.first();
    seed(QStringLiteral("program_text"), QStringLiteral("0"), program->paraString());
    seed(QStringLiteral("program_text"), QStringLiteral("1"), full->programs.first()->paraString());
    // One area_text and one item_text seed per area type, named by the type number; the item text
    // is that of the area's first item.
    for (int type : fixtures::areaTypes()) {
        std::unique_ptr<KAVRect> rect(fixtures::makeRect(type, 1, 1, type * 7));
        seed(QStringLiteral("area_text"), QString::number(type), rect->paraString());
        seed(QStringLiteral("item_text"), QString::number(type), rect->infos.first()->paraString(true));
    }
    // Each sensor_para seed is one byte holding the kind, 0 to 5, followed by the sensor text the
    // item writes for that kind.
    for (int kind = 0; kind < 6; ++kind) {
        KAVInfo item(KAVInfo::Sensor, fixtures::kLanguage);
        item.setSensorType(kind);
        seed(QStringLiteral("sensor_para"), QString::number(kind),
             QByteArray(1, char(kind)) + item.sensorPara().toUtf8());
    }
    seed(QStringLiteral("rect_split"), QStringLiteral("clock"), QStringLiteral("split-65-33-1-3.63.16.0,1-0-1"));
    seed(QStringLiteral("rect_split"), QStringLiteral("four"), QStringLiteral("split-128-64-0-0,1,4,6-2-1"));
    // Unlike the other two split texts, this one ends in a non-numeric field.
    seed(QStringLiteral("rect_split"), QStringLiteral("two"), QStringLiteral("split-64-32-2-2.30.20.0,0-1-x"));

    std::unique_ptr<KAVScreen> small(fixtures::makeScreen(&settings, 2, false, 1, 2, 1));
    QJsonObject document = KAVScreenJson::writeScreenJson(small.get(), true);
    seed(QStringLiteral("screen_json"), QStringLiteral("plain"), KAVScreenJson::toIndentedJson(document));
    // addChecksum changes the document in place, so the compact screen_json seed and the single
    // project_file seed below both carry the checksum, while the indented one written above does
    // not.
    KAVScreenJson::addChecksum(document);
    seed(QStringLiteral("screen_json"), QStringLiteral("checksummed"), QJsonDocument(document).toJson(QJsonDocument::Compact));

    ScreenGroup group;
    group.screenName = QStringLiteral("Hall");
    group.setControllerText(QStringLiteral("3|17"));
    // release hands the screen to the group, and whatever setScreen returns is deleted here.
    delete group.setScreen(small.release());
    seed(QStringLiteral("project_file"), QStringLiteral("groups"),
         QJsonDocument(KAVProjectStore::groupDocument({&group}, true)).toJson(QJsonDocument::Compact));
    seed(QStringLiteral("project_file"), QStringLiteral("single"), QJsonDocument(document).toJson(QJsonDocument::Compact));

    {
        // The index is made by KAVResource itself in a throwaway folder and read back from its
        // index.json; if that file cannot be opened, this seed is skipped.
        QTemporaryDir folder;
        KAVResource resource(folder.path());
        resource.appendResource(2, QStringLiteral("dl01.gif"), 1);
        resource.appendResource(0, QStringLiteral("725.png"), 2);
        QFile index(folder.filePath(QStringLiteral("index.json")));
        if (index.open(QIODevice::ReadOnly))
            seed(QStringLiteral("resource_index"), QStringLiteral("two"), index.readAll());
    }
    seed(QStringLiteral("resource_index"), QStringLiteral("added"),
         QStringLiteral(R"([{"type":"new_1","displayName":"a,b,c","fileName":"x.png,1|y.gif,2|bad/name,1"}])"));

    // Both password history seeds start with a single byte before the text; the first uses the
    // -K)H(V- separator between entries, the second joins them with '|'.
    seed(QStringLiteral("password_history"), QStringLiteral("file"),
         QByteArray(1, '\0') + "2025-06-01 08:30:00\npw2-K)H(V-2025-03-01 10:00:00\npw1");
    seed(QStringLiteral("password_history"), QStringLiteral("older"),
         QByteArray(1, '\1') + "2025-03-01 10:00:00 pw1|2025-04-01 09:00:00 pw3|" + QByteArray(1, '\0')
             + "2025-06-01 08:30:00 pw2|");

    // Each image_transform seed has nine lines: a dash-separated four-number field followed by
    // eight single values.
    seed(QStringLiteral("image_transform"), QStringLiteral("crop"), QStringLiteral("1-1-4-2\n0\n1\n0\n1.0\n8\n8\n1\n4"));
    seed(QStringLiteral("image_transform"), QStringLiteral("fit"), QStringLiteral("0-0-0-0\n1\n3\n1\n2.2\n12\n5\n0\n2"));
    seed(QStringLiteral("image_transform"), QStringLiteral("fill"), QStringLiteral("0-0-6-4\n0\n2\n2\n0.5\n3\n9\n-1\n8"));

    seed(QStringLiteral("big_endian"), QStringLiteral("record"), QStringLiteral("1,(2)300,(4)-1,255,(3)70000,(0)5"));
    return 0;
}
