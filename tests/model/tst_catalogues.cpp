/*
 * Checks the JSON catalogues that the program ships against the generator script, against each
 * other and against the classes that load them. The first test reruns the generator into a
 * temporary directory and requires byte-identical output with both the source-tree copy and the
 * embedded resource copy. The other tests build KAVSettings over a fresh empty directory and build
 * KAVModelSelector. They then check counts, field formats and cross-references between scans,
 * cards, work modes, modules and controllers. The only shared state is g_warnings, which is filled
 * while collectWarnings is installed.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "model/KAVModelSelector.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

namespace {

// Filled only while loadWithoutWarnings has collectWarnings installed, and cleared just before, so
// it holds messages from that one construction.
QStringList g_warnings;

// Message handler that keeps the text of every message other than debug and info, and ignores the
// context.
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

// Returns an empty array when the file cannot be opened, so two missing files compare equal;
// callers comparing reads must check that one of them is non-empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Accepts a path or a Qt resource path; unreadable, invalid or non-object JSON yields an empty
// object, whose lookups then give empty arrays.
QJsonObject document(const QString &resource)
{
    return QJsonDocument::fromJson(readAll(resource)).object();
}

// Adds every integer of each inclusive pair, e.g. {{0,2},{5,5}} gives {0,1,2,5}; a pair with first
// greater than second adds nothing.
QSet<int> codeRange(std::initializer_list<std::pair<int, int>> ranges)
{
    QSet<int> set;
    for (const auto &r : ranges) {
        for (int c = r.first; c <= r.second; ++c)
            set.insert(c);
    }
    return set;
}

// Decimal numbers joined by ","; false when any part is not one.
bool numbers(const QString &text, QList<int> &out)
{
    out.clear();
    // Empty parts fail toInt, so "" and "1,,2" both return false; out keeps the values read so far
    // plus a 0 for the failing part, e.g. "3,x" leaves {3,0}.
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        out << part.toInt(&ok, 10);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

class TestCatalogues : public QObject
{
    Q_OBJECT
private slots:
    // Runs the interpreter from SORVANE_PYTHON on the generator with --out pointing at the
    // temporary directory, then compares both catalogues it writes.
    void generatorReproducesTheFiles()
    {
        QTemporaryDir out;
        QProcess p;
        p.start(QStringLiteral(SORVANE_PYTHON),
                {QStringLiteral(SORVANE_SOURCE_DIR "/tools/gen_catalogues.py"),
                 QStringLiteral("--out"), out.path()});
        // Fails on a timeout of 60 s or if the process never started.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        for (const char *name : {"Configure.json", "Model.json"}) {
            const QByteArray generated = readAll(out.filePath(name));
            // Needed because readAll gives an empty array for a file that was not written, which
            // would otherwise match another missing file.
            QVERIFY(!generated.isEmpty());
            QVERIFY2(generated == readAll(QStringLiteral(SORVANE_SOURCE_DIR "/resources/configure/")
                                          + name),
                     name);
            QVERIFY2(generated == readAll(QStringLiteral(":/configure/") + name), name);
        }
    }

    void loadWithoutWarnings()
    {
        QTemporaryDir empty;
        g_warnings.clear();
        // Installed only around the two constructions and restored before any QCOMPARE, so the
        // test framework's own output is not collected.
        const QtMessageHandler old = qInstallMessageHandler(collectWarnings);
        KAVSettings settings(empty.path() + QLatin1Char('/'));
        KAVModelSelector selector;
        qInstallMessageHandler(old);
        QCOMPARE(g_warnings, QStringList());

        // These exact counts pin the catalogue contents; regenerating with more or fewer entries
        // requires updating them.
        QCOMPARE(settings.version(), 79);
        QCOMPARE(settings.scans(0).size(), 52);
        QCOMPARE(settings.scans(1).size(), 241);
        QCOMPARE(settings.workModes(0).size(), 5);
        QCOMPARE(settings.workModes(1).size(), 6);
        QCOMPARE(settings.cards(0).size(), 59);
        QCOMPARE(settings.cards(1).size(), 35);
        QCOMPARE(selector.version(), 1);
        QCOMPARE(selector.modules().size(), 31);
        QCOMPARE(selector.controllers().size(), 42);
    }

    void workModesAsDelivered()
    {
        QTemporaryDir empty;
        KAVSettings s(empty.path() + QLatin1Char('/'));
        struct Row { int cls; const char *para; int both; const char *english; };
        const Row rows[] = {
            {0, "0,0,0,2,0", 0, "Seven colors lengthening"},
            {0, "0,1,0,2,0", 0, "Middle gray level mode"},
            {0, "0,3,1,2,8", 0, "Middle gray level mode"},
            {0, "1,5,3,2,8", 0, "High gray mode"},
            {0, "1,7,5,2,8", 0, "True color"},
            {1, "0,0,0,1,0", 0, "Seven colors lengthening"},
            {1, "0,0,0,0,0", 1, "Seven color background"},
            {1, "0,1,0,0,0", 1, "Standard mode(Low grayscale)"},
            {1, "0,3,1,0,8", 1, "Middle gray level mode"},
            {1, "1,5,3,2,8", 0, "High gray mode"},
            {1, "1,7,5,2,8", 0, "True color"},
        };
        // A separate position per class, so each row is matched with the next work mode of its own
        // class in catalogue order.
        int index[2] = {0, 0};
        for (const Row &r : rows) {
            const KAVSettings::WorkModeRecord &m = s.workModes(r.cls).at(index[r.cls]++);
            QCOMPARE(m.para, QString::fromLatin1(r.para));
            QCOMPARE(m.both, r.both);
            // Each caption has 14 names; entry 2 must equal the row's english text, and none may
            // be empty.
            QCOMPARE(m.caption.size(), 14);
            QCOMPARE(m.caption.at(2), QString::fromLatin1(r.english));
            for (const QString &name : m.caption)
                QVERIFY(!name.isEmpty());
        }
    }

    void scans()
    {
        QTemporaryDir empty;
        KAVSettings s(empty.path() + QLatin1Char('/'));
        // Captures N from a scan type of the form "1/N".
        const QRegularExpression ratio(QStringLiteral("^1/(\\d+)$"));
        int normal = 0;
        QSet<int> colourTypes;
        for (int cls = 0; cls < 2; ++cls) {
            QSet<int> codes;
            int normalInClass = 0;
            for (const KAVSettings::ScanRecord &scan : s.scans(cls)) {
                const QString where = QStringLiteral("class %1 scan %2").arg(cls).arg(scan.code);
                QVERIFY2(!codes.contains(scan.code), qPrintable(where));
                codes.insert(scan.code);
                QList<int> rec;
                QVERIFY2(numbers(scan.para, rec), qPrintable(where));
                // Each scan parameter string has between 57 and 264 values, each in 0..255.
                QVERIFY2(rec.size() >= 57 && rec.size() <= 264, qPrintable(where));
                for (int v : rec)
                    QVERIFY2(v >= 0 && v <= 255, qPrintable(where));
                QCOMPARE(rec.at(0), 0);
                QCOMPARE(rec.at(1), 0);
                QVERIFY(rec.at(2) == 1 || rec.at(2) == 2);
                // Fields 3 and 4 hold the scan code as high and low byte, e.g. code 300 needs 1
                // and 44.
                QCOMPARE(rec.at(3) * 256 + rec.at(4), scan.code);
                const QRegularExpressionMatch m = ratio.match(scan.type);
                QVERIFY2(m.hasMatch(), qPrintable(where));
                // Field 33 must equal the type's N, e.g. type "1/16" needs 16.
                QCOMPARE(rec.at(33), m.captured(1).toInt());
                // Field 32 is 2 in class 1 and 0 or 1 in class 0; colourTypes later requires all
                // three values to occur.
                if (cls == 1)
                    QCOMPARE(rec.at(32), 2);
                else
                    QVERIFY(rec.at(32) == 0 || rec.at(32) == 1);
                colourTypes.insert(rec.at(32));
                QVERIFY(scan.perWidth >= 1 && scan.perHeight >= 1);
                QCOMPARE(scan.caption.size(), 3);
                for (const QString &c : scan.caption)
                    QVERIFY(!c.isEmpty());
                // normal is summed per class; each class needs a positive sum and both together
                // must total 11.
                normalInClass += scan.normal;
            }
            QVERIFY(normalInClass > 0);
            normal += normalInClass;
        }
        QCOMPARE(normal, 11);
        QCOMPARE(colourTypes, (QSet<int>{0, 1, 2}));
        // The default scans of a new screen.
        QVERIFY(s.scanPara(0, 2).split(',').value(4) == QStringLiteral("2"));
        QCOMPARE(s.scanPara(1, 41).split(',').value(32), QStringLiteral("2"));
    }

    void cards()
    {
        QTemporaryDir empty;
        KAVSettings s(empty.path() + QLatin1Char('/'));
        const QJsonObject doc = document(QStringLiteral(":/configure/Configure.json"));
        // Allowed card numbers per class as inclusive ranges; each class's cards must match its
        // set exactly.
        const QSet<int> expectedCodes[2] = {
            codeRange({{0, 36}, {42, 43}, {64, 82}, {90, 90}}),
            codeRange({{0, 0}, {64, 82}, {90, 90}, {205, 217}, {234, 234}})};
        const QRegularExpression sdArea(QStringLiteral("^\\d+,\\d+$"));
        const QRegularExpression pin(QStringLiteral("^S\\d+\\.\\d+$"));
        // Becomes true once any class 0 card lists work mode 0 alone, which must happen at least
        // once.
        bool onlyFirstMode = false;
        for (int cls = 0; cls < 2; ++cls) {
            QSet<int> scanCodes;
            for (const KAVSettings::ScanRecord &scan : s.scans(cls))
                scanCodes.insert(scan.code);
            QSet<int> codes;
            for (const KAVSettings::CardRecord &card : s.cards(cls)) {
                const QString where = QStringLiteral("class %1 card %2").arg(cls).arg(card.num);
                QVERIFY2(!codes.contains(card.num), qPrintable(where));
                codes.insert(card.num);
                QVERIFY(!card.name.isEmpty());
                QVERIFY(card.romSize > 0);
                // Every listed scan exists and is listed once.
                QList<int> support;
                QVERIFY2(numbers(card.support, support), qPrintable(where));
                // A duplicate scan code makes the set smaller than the list.
                QCOMPARE(QSet<int>(support.begin(), support.end()).size(), support.size());
                for (int code : support)
                    QVERIFY2(scanCodes.contains(code), qPrintable(where));
                // scanNumbers with "all" must return one entry per listed scan.
                QCOMPARE(s.scanNumbers(cls, card.num, "all").size(), support.size());
                if (cls == 0) {
                    // Class 0 maximum area is two decimal numbers joined by a comma.
                    QVERIFY2(sdArea.match(card.maxArea).hasMatch(), qPrintable(where));
                    QList<int> modes;
                    if (!card.workMode.isEmpty()) {
                        QVERIFY(numbers(card.workMode, modes));
                        for (int m : modes)
                            QVERIFY(m >= 0 && m < s.workModes(0).size());
                        onlyFirstMode |= card.workMode == QLatin1String("0");
                    }
                } else {
                    // One load table per work mode: heights falling, widths not.
                    const QStringList groups = card.maxArea.split(';');
                    QCOMPARE(groups.size(), s.workModes(1).size());
                    for (const QString &group : groups) {
                        // Starting at INT_MAX and 0 lets the first pair pass on h > 0 alone.
                        int lastH = INT_MAX, lastW = 0;
                        for (const QString &pair : group.split('.')) {
                            const QStringList hw = pair.split('*');
                            QCOMPARE(hw.size(), 2);
                            const int h = hw.at(0).toInt(), w = hw.at(1).toInt();
                            QVERIFY2(h > 0 && h < lastH && w >= lastW, qPrintable(where));
                            lastH = h;
                            lastW = w;
                        }
                    }
                    QCOMPARE(s.workModeNames(1, card.num, 2).size(), 6);
                }
                // Pins must look like S, digits, a dot and digits; a card with pins must name
                // exactly 6 extension modules.
                if (!card.extIOPins.isEmpty()) {
                    for (const QString &p : card.extIOPins.split(','))
                        QVERIFY2(pin.match(p).hasMatch(), qPrintable(where));
                    QCOMPARE(card.extModules.split(',').size(), 6);
                }
            }
            QCOMPARE(codes, expectedCodes[cls]);
            // Card 0 must come first in both classes.
            QCOMPARE(s.cards(cls).first().num, 0);
        }
        QVERIFY(onlyFirstMode);
        QVERIFY(s.scanNumbers(0, 0, "all").contains("2"));
        QVERIFY(s.scanNumbers(1, 0, "all").contains("41"));
        // Raw check on the JSON: no entry of the cardF array may carry a workMode key.
        for (const QJsonValue &card : doc.value("cardF").toArray())
            QVERIFY(!card.toObject().contains("workMode"));
    }

    void models()
    {
        const QJsonObject doc = document(QStringLiteral(":/configure/Model.json"));
        QTemporaryDir empty;
        KAVSettings settings(empty.path() + QLatin1Char('/'));
        KAVModelSelector s;

        // Collects desc strings and requires ids 0, 1, 2 and so on in array order; a gap or
        // reorder returns a one-entry marker list that fails the comparison.
        auto table = [&doc](const char *key) {
            QStringList descs;
            int id = 0;
            for (const QJsonValue &v : doc.value(key).toArray()) {
                if (v.toObject().value("id").toInt() != id++)
                    return QStringList{"ids out of order"};
                descs << v.toObject().value("desc").toString();
            }
            return descs;
        };
        QCOMPARE(table("interface"), (QStringList{"12", "08", "75"}));
        QCOMPARE(table("communicate"), (QStringList{"WiFi", "U盘", "网口", "4G", "蓝牙"}));
        QCOMPARE(table("workmode").size(), 6);
        QCOMPARE(s.slWorkMode().size(), 6);

        const QRegularExpression ratio(QStringLiteral("^1/\\d+$"));
        for (const KAVModelSelector::Module &m : s.modules()) {
            QVERIFY2(m.width > 0 && m.height > 0 && m.pitch > 0, qPrintable(m.desc));
            QVERIFY(m.interfaceId >= 0 && m.interfaceId < 3);
            QVERIFY(!m.colors.isEmpty());
            QVERIFY2(ratio.match(m.scan).hasMatch(), qPrintable(m.desc));
            // The recommended scans exist, with the module's ratio and colour type.
            const int colour = m.colors.first();
            // Colour type 2 uses class 1 scans and types 0 and 1 use class 0, matching the
            // field-32 rule checked in scans().
            const int cls = colour == 2 ? 1 : 0;
            // Each recommended code must name a scan of that class with the module's type and with
            // field 32 equal to the colour; an unmatched code leaves found false.
            for (const QString &n : m.number.split(',')) {
                bool found = false;
                for (const KAVSettings::ScanRecord &scan : settings.scans(cls)) {
                    if (scan.code == n.toInt()) {
                        found = scan.type == m.scan
                            && scan.para.split(',').value(32).toInt() == colour;
                        break;
                    }
                }
                QVERIFY2(found, qPrintable(m.desc + " " + n));
            }
        }

        int attentions = 0;
        const QJsonArray controllers = doc.value("controller").toArray();
        // Controllers are paired with JSON entries by index, so the selector must keep file order.
        for (int i = 0; i < controllers.size(); ++i) {
            const QJsonObject o = controllers.at(i).toObject();
            const KAVModelSelector::Controller &c = s.controllers().at(i);
            attentions += o.contains("attention");
            // One port per comma-separated interface entry; each port's second value is an
            // interface id below 3.
            QCOMPARE(c.ports.size(), o.value("interface").toString().split(',').size());
            for (const auto &port : c.ports)
                QVERIFY(port.first > 0 && port.second >= 0 && port.second < 3);
            for (int id : c.communications)
                QVERIFY(id >= 0 && id < 5);
            const QJsonObject size = o.value("size").toObject();
            // The size object is keyed by colour number, with one key per controller colour.
            QCOMPARE(size.keys().size(), c.colors.size());
            for (int colour : c.colors) {
                const QString key = QString::number(colour);
                QVERIFY2(size.contains(key), qPrintable(c.desc));
                const QList<QList<KAVModelSelector::Size>> lists = c.sizes.value(colour);
                // Full colour has 6 size lists, one per work mode; other colours have one.
                QCOMPARE(lists.size(), colour == 2 ? 6 : 1);
                const QString text = size.value(key).toString();
                for (const QList<KAVModelSelector::Size> &list : lists)
                    QVERIFY(!list.isEmpty());
                // Every pair was read.
                QCOMPARE(text.count('*'), [&lists] {
                    int n = 0;
                    for (const auto &l : lists)
                        n += l.size();
                    return n;
                }());
            }
        }
        QCOMPARE(attentions, 10);

        // Every module finds a controller for a screen of one module, in every colour
        // type it comes in (full colour: every work mode).
        for (int colour = 0; colour < 3; ++colour) {
            s.setControllerColor(colour);
            for (int i = 0; i < s.slModels().size(); ++i) {
                s.setModel(i);
                // For colours 0 and 1 the loop runs once and no work mode is set.
                for (int mode = 0; mode < (colour == 2 ? 6 : 1); ++mode) {
                    if (colour == 2)
                        s.setWorkMode(mode);
                    QVERIFY2(!s.slController().isEmpty(),
                             qPrintable(QStringLiteral("%1 colour %2 mode %3")
                                            .arg(s.slModels().at(i)).arg(colour).arg(mode)));
                }
            }
        }
    }
};

SORVANE_TEST_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
