/*
 * Tests KAVScreenJson, which turns a KAVScreen into a JSON document and reads it back. The results
 * are checked against a committed golden file and an external peer script that formats documents,
 * sums them and embeds the sum under the "Checksums" key. readScreenJson returns a ReadResult
 * holding a status (Ok, ChecksumMismatch, NoScreen), the screen, the sums and flags; while reading
 * it converts area types, geometry, textures and older border and background texts, and calls an
 * injectable content measure to set each area's minimum size. Writing has two paths, the document
 * from screenToJson or writeScreenJson and a direct checksummed text, and they must agree byte for
 * byte. KAVParaTransform's two conversions are tested on their own at the end.
 */
#include <QFile>
#include <QImageReader>
#include <tuple>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtConcurrent>

#include "support/ScreenFixtures.h"
#include "model/KAVParaTransform.h"
#include "model/KAVScreenJson.h"
#include "model/KAVResource.h"
#include "model/KAVSensorPara.h"
#include "model/KAVSettings.h"
#include "support/TestSupport.h"

namespace {

// Separator between the fields of program, area and item texts, as areaPara, documentWithAreas and
// the item texts use it.
const QString H = QStringLiteral("-K)H(V-");

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, so comparisons fail instead of the test stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject parse(const QByteArray &text)
{
    // Invalid JSON or a root that is not an object gives an empty object.
    return QJsonDocument::fromJson(text).object();
}

// Runs the peer on a document written to a file.
QByteArray peerOn(const QString &command, const QByteArray &document)
{
    // The temporary folder is removed when this returns, after runPeer has returned its output.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.json"));
    QFile f(path);
    // A failed write returns an empty array and a failed peer the text "peer failed", so either
    // fails any comparison with expected output.
    if (!f.open(QIODevice::WriteOnly) || f.write(document) != document.size())
        return QByteArray();
    f.close();
    bool ok = false;
    const QByteArray out = testsupport::runPeer(QStringLiteral("screenjson.py"), {command, path}, {}, &ok);
    return ok ? out : QByteArray("peer failed");
}

// "<unsigned> <signed>" of the peer's checksum over a document text.
QPair<quint32, qint32> peerSum(const QByteArray &document)
{
    const QList<QByteArray> parts = peerOn(QStringLiteral("sum"), document).trimmed().split(' ');
    // Output that is not exactly two space-separated numbers gives {0, 0}; goldenIsTheIndentedForm
    // checks that the sum is above 0 to catch this.
    if (parts.size() != 2)
        return {0, 0};
    return {parts.at(0).toUInt(), parts.at(1).toInt()};
}

QString areaPara(int type, const QString &geometry = QStringLiteral("0,0,64,32"),
                 const QString &lace = QStringLiteral("0-01001004.bmp-1-2"),
                 const QString &bk = QStringLiteral("0-0-0"), const QString &xcz = QStringLiteral("0"))
{
    // Area text in five fields: type, geometry as left,top,width,height, border, background and
    // texture; the defaults describe a 64 × 32 area at 0,0.
    return QStringList{QString::number(type), geometry, lace, bk, xcz}.join(H);
}

QJsonObject itemObject(const KAVInfo &item)
{
    // An item is stored as its own parameter text under "para".
    return QJsonObject{{"para", item.paraString(true)}};
}

// A document of one program with the given areas.
QJsonObject documentWithAreas(const QJsonArray &rects, const QString &programPara = QString())
{
    // Uses a four-field program text with plain settings unless the caller gives one. The screen
    // text stays empty, so tests that need a particular screen size insert the text themselves.
    QJsonObject program{{"para", programPara.isEmpty() ? QStringList{"0", "60", "0-0-0", "0-0-0"}.join(H)
                                                       : programPara},
                        {"Rect", rects}};
    return QJsonObject{{"Screen", QJsonObject{{"para", QString()}, {"Program", QJsonArray{program}}}}};
}

KAVRect *onlyRect(const KAVScreenJson::ReadResult &r, int slot = 0)
{
    // Null when reading gave no screen or no program, so callers can check it with QVERIFY.
    if (!r.screen || r.screen->programs.isEmpty())
        return nullptr;
    return r.screen->programs.first()->rect(slot);
}

} // namespace

// The screen document: its exact bytes against a peer, the checksum, and what the reader
// checks, repairs and refuses.
class TestScreenJson : public QObject
{
    Q_OBJECT

    KAVSettings *m_settings = nullptr;
    QString goldenPath() const { return testsupport::dataFile("screenjson/screen.json"); }
    QString checksummedPath() const { return testsupport::dataFile("screenjson/screen.checksummed.json"); }
    // Each test gets a fresh reader set to the fixtures' language, so a failure file or content
    // measure set in one test does not carry into another.
    KAVScreenJson reader() const
    {
        KAVScreenJson json(m_settings);
        json.setLanguageIndex(fixtures::kLanguage);
        return json;
    }

private slots:
    void initTestCase()
    {
        m_settings = new KAVSettings(QString(), this);
    }

    // The committed document is what the fixture screen writes; regenerate with
    // SORVANE_UPDATE_GOLDEN=1 when the item forms change on purpose.
    void goldenComesFromTheFixture()
    {
        // Writes the fixture screen in indented form. With the environment variable set, it first
        // rewrites the golden file and, through the peer's embed command, the checksummed file, so
        // the comparison below then checks the newly written file.
        std::unique_ptr<KAVScreen> screen(fixtures::makeScreen(m_settings, 2, false, 2, 6, 5));
        const QByteArray written = KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(screen.get()));
        if (qEnvironmentVariableIsSet("SORVANE_UPDATE_GOLDEN")) {
            QFile f(goldenPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(written);
            f.close();
            QFile c(checksummedPath());
            QVERIFY(c.open(QIODevice::WriteOnly));
            c.write(peerOn(QStringLiteral("embed"), written));
        }
        QCOMPARE(written, readAll(goldenPath()));
    }

    void goldenIsTheIndentedFormAndItsSumMatchesThePeer()
    {
        const QByteArray golden = readAll(goldenPath());
        QVERIFY(golden.size() > 1000);
        // The golden file must hold its Chinese texts as raw UTF-8, contain the area list layout,
        // and have no checksum key.
        QVERIFY(golden.contains("欢迎光临") && golden.contains("\"Rect\": [") && !golden.contains("Checksums"));
        // Qt's indented form as the peer writes it from its own reading of the format.
        QCOMPARE(peerOn(QStringLiteral("format"), golden), golden);
        // Reading the file and writing it again in indented form reproduces the same bytes.
        QCOMPARE(KAVScreenJson::toIndentedJson(parse(golden)), golden);
        const auto sum = peerSum(golden);
        // A zero sum would mean peerSum could not parse the peer's output.
        QVERIFY(sum.first > 0);
        // checksum returns the unsigned sum, which is the peer's first number.
        QCOMPARE(KAVScreenJson::checksum(parse(golden)), sum.first);
    }

    void goldenReadsBackUnchanged()
    {
        const QByteArray golden = readAll(goldenPath());
        // The golden file has no checksum key, yet reading it reports Ok.
        KAVScreenJson::ReadResult r = reader().readScreenJson(parse(golden));
        QCOMPARE(r.status, KAVScreenJson::Ok);
        QVERIFY(r.screen);
        QVERIFY(!r.unknownArea);
        QVERIFY(!r.hasShowClientByGroup);
        QCOMPARE(r.screen->programs.size(), 2);
        QCOMPARE(r.screen->programs.at(0)->rectCount(), 6);
        // Edition 2 and two programs, as makeScreen was given.
        QCOMPARE(r.screen->mainViewEdition, 2);
        const KAVRect *sheet = r.screen->programs.at(0)->rect(3);
        QCOMPARE(sheet->type(), 9);
        QVERIFY(sheet->infos.first()->content().contains(QStringLiteral("温度")));
        // Read and written again, the document is byte-identical, so reading loses nothing the
        // writer puts out.
        QCOMPARE(KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(r.screen.get())), golden);
    }

    void checksummedDocumentOfThePeerIsAccepted()
    {
        const QByteArray golden = readAll(goldenPath());
        const QByteArray checksummed = readAll(checksummedPath());
        // The committed checksummed file must be exactly what the peer embeds into the golden
        // text.
        QCOMPARE(peerOn(QStringLiteral("embed"), golden), checksummed);
        QJsonObject ours = parse(golden);
        // addChecksum stores the signed form of the sum, which is the peer's second number.
        KAVScreenJson::addChecksum(ours);
        QCOMPARE(KAVScreenJson::toIndentedJson(ours), checksummed);
        QCOMPARE(ours.value("Checksums").toInt(), peerSum(golden).second);
        // checksummedJson builds the same text from the plain document.
        QCOMPARE(KAVScreenJson::checksummedJson(parse(golden)), checksummed);

        QTemporaryDir dir;
        KAVScreenJson json = reader();
        json.setFailureFile(dir.filePath("ReadScreenFailed"));
        KAVScreenJson::ReadResult r = json.readScreenJson(parse(checksummed));
        QCOMPARE(r.status, KAVScreenJson::Ok);
        // A successful read leaves no failure file behind.
        QVERIFY(!QFile::exists(json.failureFile()));
        QCOMPARE(KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(r.screen.get())), golden);
    }

    // Written once, the checksummed text is the one added and written again: the key
    // first, last, alone, already there, and sums that read as negative numbers.
    void checksummedTextWrittenOnce()
    {
        // The "Zed" case holds 20,000,000 '~' characters at 126 each, 2,520,000,000 in all, which
        // is past 2^31 = 2,147,483,648.
        const QList<QJsonObject> documents = {
            QJsonObject{{"Screen", QJsonObject{{"a", 1}}}, {"Alpha", "x"}},
            QJsonObject{{"A", QJsonArray{1, 2}}},
            QJsonObject{},
            QJsonObject{{"Checksums", 5}, {"Screen", "y"}},
            QJsonObject{{"Zed", QString(20000000, QLatin1Char('~'))}}, // sum above 2^31
            parse(readAll(goldenPath())),
        };
        for (const QJsonObject &document : documents) {
            QJsonObject twice = document;
            KAVScreenJson::addChecksum(twice);
            // Writing the checksummed text directly must equal adding the key to a copy and
            // writing that copy.
            QCOMPARE(KAVScreenJson::checksummedJson(document), KAVScreenJson::toIndentedJson(twice));
        }
    }

    void alteredDocument_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("detected");
        QTest::newRow("one character of an area text replaced") << "replace" << true;
        QTest::newRow("two characters exchanged") << "swap" << false;
        QTest::newRow("checksum given as a string") << "string" << true;
    }

    void alteredDocument()
    {
        QFETCH(QString, change);
        QFETCH(bool, detected);
        QJsonObject doc = parse(readAll(checksummedPath()));
        // The sum stored before the edit, which the altered document no longer matches.
        const qint32 stored = doc.value("Checksums").toInt();
        QJsonObject screen = doc.value("Screen").toObject();
        QJsonArray programs = screen.value("Program").toArray();
        QJsonObject program = programs.at(1).toObject();
        QJsonArray rects = program.value("Rect").toArray();
        QJsonObject rect = rects.at(0).toObject();
        QString para = rect.value("para").toString();
        const int comma = para.indexOf(',');
        // Replacing the first comma of program 1's first area with ';' changes one character's
        // value and so the sum. Exchanging the comma with the character before it keeps the same
        // characters, and the test expects the sum not to notice.
        if (change == "replace")
            para[comma] = QLatin1Char(';');
        else if (change == "swap")
            para = para.left(comma - 1) + para.at(comma) + para.at(comma - 1) + para.mid(comma + 1);
        rect.insert("para", para);
        rects[0] = rect;
        program.insert("Rect", rects);
        programs[1] = program;
        screen.insert("Program", programs);
        doc.insert("Screen", screen);
        if (change == "string")
            doc.insert("Checksums", QString::number(stored));

        QTemporaryDir dir;
        KAVScreenJson json = reader();
        json.setFailureFile(dir.filePath("ReadScreenFailed"));
        KAVScreenJson::ReadResult r = json.readScreenJson(doc);
        if (!detected) {
            QCOMPARE(r.status, KAVScreenJson::Ok);
            QVERIFY(!QFile::exists(json.failureFile()));
            return;
        }
        // A mismatch returns no screen but reports both sums.
        QCOMPARE(r.status, KAVScreenJson::ChecksumMismatch);
        QVERIFY(!r.screen);
        QJsonObject without = doc;
        without.remove("Checksums");
        // The peer's sum over the altered document without its key is what the reader must have
        // computed.
        const quint32 computed = peerSum(KAVScreenJson::toIndentedJson(without)).first;
        const qint32 expectedStored = change == "string" ? 0 : stored;
        QCOMPARE(r.computedChecksum, computed);
        QCOMPARE(r.storedChecksum, expectedStored);
        // The failure file holds the document that was read, with "Checksums" replaced by the text
        // "stored-computed".
        const QJsonObject failed = parse(readAll(json.failureFile()));
        QCOMPARE(failed.value("Checksums").toString(), QStringLiteral("%1-%2").arg(expectedStored).arg(computed));
        QCOMPARE(failed.value("Screen").toObject(), screen);
    }

    void sumOf2To31OrMoreIsStoredNegative()
    {
        // 'z' is 122: some 17.6 million of them pass 2^31.
        QJsonObject doc{{"Screen", QJsonObject{{"para", QString()},
                                               {"ScanType", QString(17700000, QLatin1Char('z'))}}}};
        // 122 × 17,700,000 = 2,159,400,000, past 2^31 = 2,147,483,648.
        const quint32 sum = KAVScreenJson::checksum(doc);
        QVERIFY(sum >= 0x80000000u);
        const auto peer = peerSum(KAVScreenJson::toIndentedJson(doc));
        QCOMPARE(sum, peer.first);
        KAVScreenJson::addChecksum(doc);
        // Held in an int, the stored sum wraps to a negative number, matching the peer's signed
        // figure.
        QCOMPARE(doc.value("Checksums").toInt(), peer.second);
        QVERIFY(peer.second < 0);
        // A document with a negative stored sum still reads Ok, and the long text survives.
        KAVScreenJson::ReadResult r = reader().readScreenJson(parse(KAVScreenJson::toIndentedJson(doc)));
        QCOMPARE(r.status, KAVScreenJson::Ok);
        QCOMPARE(r.screen->ScanType.size(), 17700000);
    }

    void areaTypes_data()
    {
        QTest::addColumn<int>("storedType");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("unknown");
        // Stored 10 reads as sensor type 11; 12 and beyond, and negatives, become type 0 with the
        // unknown flag set.
        QTest::newRow("older sensor code") << 10 << 11 << false;
        QTest::newRow("type of a later version") << 12 << 0 << true;
        QTest::newRow("far beyond") << 1000 << 0 << true;
        QTest::newRow("negative") << -3 << 0 << true;
        QTest::newRow("sensor") << 11 << 11 << false;
        QTest::newRow("sheet") << 9 << 9 << false;
    }

    void areaTypes()
    {
        QFETCH(int, storedType);
        QFETCH(int, type);
        QFETCH(bool, unknown);
        KAVInfo sensor(11, 12);
        KAVInfo caption(0, 12);
        caption.setContent("kept");
        const QJsonObject rect{{"para", areaPara(storedType)},
                               {"Info", QJsonArray{itemObject(storedType == 9 ? caption : sensor), itemObject(caption)}}};
        KAVScreenJson::ReadResult r = reader().readScreenJson(documentWithAreas({rect}));
        QCOMPARE(r.status, KAVScreenJson::Ok);
        QCOMPARE(r.unknownArea, unknown);
        KAVRect *area = onlyRect(r);
        QVERIFY(area);
        QCOMPARE(area->type(), type);
        if (unknown) {
            // All items of an unknown area are replaced by one caption reading "UnknowRect".
            QCOMPARE(area->infos.size(), 1);
            QCOMPARE(area->infos.first()->type(), 0);
            QCOMPARE(area->infos.first()->content(), QStringLiteral("UnknowRect"));
        } else {
            QCOMPARE(area->infos.size(), 2);
            QCOMPARE(area->infos.at(1)->content(), QStringLiteral("kept"));
        }
    }

    void areasPastTheEighthAreDropped()
    {
        QJsonArray rects;
        // Ten 8 × 16 areas side by side at left 0, 8, …, 72.
        for (int i = 0; i < 10; ++i)
            rects.append(QJsonObject{{"para", areaPara(0, QStringLiteral("%1,0,8,16").arg(i * 8))}});
        KAVScreenJson::ReadResult r = reader().readScreenJson(documentWithAreas(rects));
        KAVProgram *program = r.screen->programs.first();
        // Only eight are kept, and the eighth still sits at 7 · 8 = 56, so the first eight keep
        // their order.
        QCOMPARE(program->rectCount(), 8);
        QCOMPARE(program->rect(7)->geometry.left(), 56);
    }

    void textureAndGeometryChecks_data()
    {
        QTest::addColumn<QString>("xcz");
        QTest::addColumn<QString>("geometry");
        QTest::addColumn<QString>("xczAfter");
        QTest::addColumn<QRect>("geometryAfter");
        const QRect plain(4, 2, 40, 16);
        // Texture numbers 1 to 22 are kept; 23, 0, non-numbers and negatives become "0".
        QTest::newRow("texture 1") << "1" << "4,2,40,16" << "1" << plain;
        QTest::newRow("texture 22, the last") << "22" << "4,2,40,16" << "22" << plain;
        QTest::newRow("texture 23, none such") << "23" << "4,2,40,16" << "0" << plain;
        QTest::newRow("texture 0") << "0" << "4,2,40,16" << "0" << plain;
        QTest::newRow("texture not a number") << "x3" << "4,2,40,16" << "0" << plain;
        QTest::newRow("texture negative") << "-2" << "4,2,40,16" << "0" << plain;
        // Geometry is checked against the 128 × 32 screen set below: a negative position becomes
        // 0, and a negative size fills to the screen edge, 128 − 10 = 118 and 32 − 4 = 28.
        QTest::newRow("negative position") << "0" << "-5,-9,40,16" << "0" << QRect(0, 0, 40, 16);
        QTest::newRow("negative size") << "0" << "10,4,-40,-1" << "0" << QRect(10, 4, 118, 28);
        // An oversized width is cut to the screen's 128, and non-numbers give the whole screen.
        QTest::newRow("size beyond any screen") << "0" << "0,0,99999,16" << "0" << QRect(0, 0, 128, 16);
        QTest::newRow("not numbers") << "0" << "a,b,c,d" << "0" << QRect(0, 0, 128, 32);
        // Numbers at the ends of int and past them: the repair works on what they mean.
        QTest::newRow("left at the top of int") << "0" << "2147483647,0,64,32" << "0" << QRect(65535, 0, 64, 32);
        // The largest int as left is held at 65535, the top of two bytes; a huge width at left 4
        // is cut to 128 − 4 = 124; with every value huge the area is 1 × 1 at 65535, 65535.
        QTest::newRow("width at the top of int") << "0" << "4,2,2147483647,16" << "0" << QRect(4, 2, 124, 16);
        QTest::newRow("all at the top of int") << "0" << "2147483647,2147483647,2147483647,2147483647"
                                               << "0" << QRect(65535, 65535, 1, 1);
        // The smallest ints give the whole screen, as non-numbers do, and a left beyond 64 bits is
        // held at 65535 like the largest int.
        QTest::newRow("all at the bottom of int") << "0" << "-2147483648,-2147483648,-2147483648,-2147483648"
                                                  << "0" << QRect(0, 0, 128, 32);
        QTest::newRow("left past 64 bits") << "0" << "99999999999999999999,0,64,32" << "0" << QRect(65535, 0, 64, 32);
        // A short geometry keeps the rest of a new area's (320 x 32): unusual, not impossible.
        QTest::newRow("short geometry") << "0" << "7" << "0" << QRect(7, 0, 320, 32);
    }

    void textureAndGeometryChecks()
    {
        QFETCH(QString, xcz);
        QFETCH(QString, geometry);
        QFETCH(QString, xczAfter);
        QFETCH(QRect, geometryAfter);
        QJsonObject doc = documentWithAreas({QJsonObject{{"para", areaPara(1, geometry, "0-01001004.bmp-1-2", "0-0-0", xcz)}}});
        // A 128 x 32 screen.
        KAVScreen screen(m_settings, 2, false, -1, 128, 32);
        QJsonObject s = doc.value("Screen").toObject();
        // Putting this screen's text into the document makes the reader check areas against 128 ×
        // 32.
        s.insert("para", screen.paraString(false));
        doc.insert("Screen", s);
        KAVScreenJson::ReadResult r = reader().readScreenJson(doc);
        KAVRect *area = onlyRect(r);
        QVERIFY(area);
        QCOMPARE(area->xczPara, xczAfter);
        QCOMPARE(area->geometry, geometryAfter);
    }

    void programAndAreaParametersAreConverted()
    {
        const QString oldLace = "1-01001004.bmp-1-2";
        // Older program and area texts: the border in the "1-…" form and the backgrounds in
        // numbered forms, each expected back in its current form.
        const QJsonObject rect{{"para", areaPara(0, "0,0,64,32", oldLace, "3-b02.gif-0")}};
        KAVScreenJson::ReadResult r = reader().readScreenJson(
            documentWithAreas({rect}, QStringList{"1", "30", "1-02002001.bmp-0-3", "1-3-010010-4-2"}.join(H)));
        KAVProgram *program = r.screen->programs.first();
        QCOMPARE(program->lacePara, QString("lace-lace/02002001.bmp-0-3"));
        QCOMPARE(program->bkPara, QString("simple-2-lime,cyan-4-2"));
        QCOMPARE(program->rect(0)->lacePara, QString("lace-lace/01001004.bmp-1-2"));
        QCOMPARE(program->rect(0)->bkPara, QString("gif-1-0"));

        // A border that names anything but a built-in picture or a download is none.
        const QJsonObject odd{{"para", areaPara(2, "0,0,64,32", "lace-/dev/./stdin-1-2")}};
        KAVScreenJson::ReadResult o = reader().readScreenJson(
            documentWithAreas({odd}, QStringList{"1", "30", "lace-../x.bmp-0-3", "0-0-0"}.join(H)));
        // A device path and a parent-folder path both become "0-0-0", for the program and for the
        // area.
        QCOMPARE(o.screen->programs.first()->lacePara, QString("0-0-0"));
        QCOMPARE(o.screen->programs.first()->rect(0)->lacePara, QString("0-0-0"));
    }

    void screenKeys()
    {
        // Absent keys keep the new screen's values; keys of the wrong type read as the
        // library's defaults; the program-wide flags are reported, not applied.
        KAVScreenJson::ReadResult bare = reader().readScreenJson(QJsonObject{{"Screen", QJsonObject()}});
        QCOMPARE(bare.status, KAVScreenJson::Ok);
        QCOMPARE(bare.screen->programs.size(), 0);
        // An empty Screen object gives the new screen's edition 1, width 320, baud 9600 and
        // address 1.
        QCOMPARE(bare.screen->mainViewEdition, 1);
        QCOMPARE(bare.screen->width(), 320);
        QCOMPARE(bare.screen->modbusBaudRate, QString("9600"));
        QCOMPARE(bare.screen->modbusSlaveAddress, 1);
        QVERIFY(!bare.hasShowClientByGroup && !bare.hasShowSystemFonts);

        // Strings where numbers belong read as 0, a number where text belongs reads as empty text,
        // and a Program that is not an array gives no programs.
        const QJsonObject odd{{"mainViewEdition", "2"}, {"ModBusSlaveAddress", "7"}, {"ScanType", 5},
                              {"showClientByGroup", true}, {"showSystemFonts", true},
                              {"Program", "not an array"}, {"isBothBKXCZ", 0}};
        KAVScreenJson::ReadResult r = reader().readScreenJson(QJsonObject{{"Screen", odd}});
        QCOMPARE(r.screen->mainViewEdition, 0);
        QCOMPARE(r.screen->modbusSlaveAddress, 0);
        QCOMPARE(r.screen->ScanType, QString());
        QCOMPARE(r.screen->programs.size(), 0);
        // Both flags are reported as present in the result, with showClientByGroup carried there
        // and showSystemFonts on the screen.
        QVERIFY(r.hasShowClientByGroup && r.showClientByGroup);
        QVERIFY(r.hasShowSystemFonts && r.screen->showSystemFonts);

        // Keys are case-sensitive: "screen" is not "Screen", so the status is NoScreen and there
        // is no screen object.
        KAVScreenJson::ReadResult none = reader().readScreenJson(QJsonObject{{"screen", QJsonObject()}});
        QCOMPARE(none.status, KAVScreenJson::NoScreen);
        QVERIFY(!none.screen);

        // The project form carries the program-wide flag, the embedded form does not.
        KAVScreen screen(m_settings, 1, true, -1, 64, 32);
        QVERIFY(KAVScreenJson::writeScreenJson(&screen, false).value("Screen").toObject().contains("showClientByGroup"));
        QVERIFY(!KAVScreenJson::screenToJson(&screen).value("Screen").toObject().contains("showClientByGroup"));
        // The full-colour screen writes isBothBKXCZ as 1.
        QCOMPARE(KAVScreenJson::screenToJson(&screen).value("Screen").toObject().value("isBothBKXCZ").toInt(), 1);
    }

    void minimumSizeOfClockAreas_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("lace");
        QTest::addColumn<bool>("withItem");
        QTest::addColumn<QSize>("minSize");
        QTest::addColumn<bool>("measured");
        // The measure always returns 30 × 20, and the minimum size adds the border on both sides:
        // 3 pixels give 36 × 26 and 2 pixels give 34 × 24.
        QTest::newRow("dial, no border") << 2 << "0-01001004.bmp-1-2" << true << QSize(30, 20) << true;
        QTest::newRow("date, 3-pixel border") << 3 << "lace-lace/03003001.bmp-1-2" << true << QSize(36, 26) << true;
        QTest::newRow("timer") << 5 << "0-0-0" << true << QSize(30, 20) << true;
        QTest::newRow("lunar") << 8 << "0-0-0" << true << QSize(30, 20) << true;
        QTest::newRow("sensor") << 11 << "lace-lace/02002003.bmp-1-2" << true << QSize(34, 24) << true;
        // Captions, and clock-like areas without items, are not measured and keep 8 × 14; border
        // texts naming a device or leaving their folder count as no border.
        QTest::newRow("clock-like without items") << 3 << "0-0-0" << false << QSize(8, 14) << false;
        QTest::newRow("dial, border naming a device") << 2 << "lace-/dev/./stdin-1-2" << true << QSize(30, 20) << true;
        QTest::newRow("dial, border leaving its folder") << 2 << "1-../../x.bmp-1-2" << true << QSize(30, 20) << true;
        QTest::newRow("caption") << 0 << "lace-lace/02002003.bmp-1-2" << true << QSize(8, 14) << false;
    }

    void minimumSizeOfClockAreas()
    {
        QFETCH(int, type);
        QFETCH(QString, lace);
        QFETCH(bool, withItem);
        QFETCH(QSize, minSize);
        QFETCH(bool, measured);
        KAVInfo item(type, 12);
        QJsonObject rect{{"para", areaPara(type, "0,0,50,40", lace)}};
        if (withItem)
            rect.insert("Info", QJsonArray{itemObject(item)});
        QList<std::tuple<int, QSize, int>> calls;
        KAVScreenJson json = reader();
        // Records item type, area size and border width for each call and ignores the screen
        // height.
        json.setContentMeasure([&calls](KAVInfo *i, const QSize &area, int lh, int) {
            calls.append({i->type(), area, lh});
            return QSize(30, 20);
        });
        KAVScreenJson::ReadResult r = json.readScreenJson(documentWithAreas({rect}));
        QCOMPARE(onlyRect(r)->minSize, minSize);
        QCOMPARE(calls.size(), measured ? 1 : 0);
        if (measured) {
            QCOMPARE(std::get<1>(calls.first()), QSize(50, 40));
            // The border passed to the measure is half the added width, for example (36 − 30) / 2
            // = 3 for the date row.
            QCOMPARE(std::get<2>(calls.first()), (minSize.width() - 30) / 2);
        }
    }

    // Layouts depend on the screen: the measure is told the height of the screen being
    // read, whatever screen was measured before.
    void measuringKnowsTheScreenBeingRead()
    {
        QList<int> heights;
        KAVScreenJson json = reader();
        json.setContentMeasure([&heights](KAVInfo *, const QSize &, int, int screenHeight) {
            // Each document has two clock-like areas, so each screen height appears twice, in
            // reading order.
            heights << screenHeight;
            return QSize(10, 10);
        });
        for (const int height : {48, 16, 96}) {
            KAVScreen screen(m_settings, 2, false, -1, 64, height);
            // The written document's screen text carries this height; its program list is then
            // replaced by one program with two identical areas.
            QJsonObject doc = KAVScreenJson::writeScreenJson(&screen, false);
            QJsonObject s = doc.value("Screen").toObject();
            const QJsonObject rect{{"para", areaPara(3, "0,0,40,16")},
                                   {"Info", QJsonArray{itemObject(KAVInfo(3, 12))}}};
            s.insert("Program", QJsonArray{QJsonObject{{"para", QStringList{"0", "60", "0-0-0", "0-0-0"}.join(H)},
                                                       {"Rect", QJsonArray{rect, rect}}}});
            doc.insert("Screen", s);
            QVERIFY(json.readScreenJson(doc).screen);
        }
        QCOMPARE(heights, (QList<int>{48, 48, 16, 16, 96, 96}));
    }

    void minimumSizeWithoutDrawerAndOfStopwatches()
    {
        KAVInfo stopwatch(11, 12);
        stopwatch.setSensorType(KAVSensorPara::Stopwatch);
        QStringList entries = stopwatch.sensorClassList();
        KAVInfo moving(11, 12);
        moving.setSensorType(KAVSensorPara::Stopwatch);
        entries[6] = "1";
        // Entry 6 set to 1 makes the second stopwatch's text move; sensor entries use their own
        // separator, not H.
        QVERIFY(moving.setSensorPara(entries.join("-K)P(V-")));
        const QString lace = "lace-lace/04004001.bmp-1-2";
        const QJsonArray rects{QJsonObject{{"para", areaPara(11, "0,0,80,32", lace)}, {"Info", QJsonArray{itemObject(stopwatch)}}},
                               QJsonObject{{"para", areaPara(11, "0,0,80,32", lace)}, {"Info", QJsonArray{itemObject(moving)}}}};
        // No content measure is set on this reader, so the sizes below come without one.
        KAVScreenJson::ReadResult r = reader().readScreenJson(documentWithAreas(rects));
        // Without a drawer: the smallest area plus the border on each side.
        QCOMPARE(onlyRect(r, 0)->minSize, QSize(8 + 8, 14 + 8));
        // A stopwatch whose text moves needs 16 pixels of width and no more.
        QCOMPARE(onlyRect(r, 1)->minSize, QSize(16, 14 + 8));
    }

    void shortSensorListsAreRepaired()
    {
        // A stopwatch list cut short, and one of nothing at all: the item repairs them, the
        // minimum-size step reads no entry that is not there.
        const QStringList item{"11", "tlei", "16", "a-K)P(V-b", "2", "", "1", "1", "#ff0000"};
        // The two item texts differ only in their fourth field: two sensor entries in the first,
        // none in the second.
        const QStringList bare{"11", "tlei", "16", "", "2", "", "1", "1", "#ff0000"};
        const QJsonArray rects{QJsonObject{{"para", areaPara(11)}, {"Info", QJsonArray{QJsonObject{{"para", item.join(H)}}}}},
                               QJsonObject{{"para", areaPara(10)}, {"Info", QJsonArray{QJsonObject{{"para", bare.join(H)}}}}}};
        KAVScreenJson::ReadResult r = reader().readScreenJson(documentWithAreas(rects));
        for (int slot : {0, 1}) {
            const KAVRect *area = onlyRect(r, slot);
            // The area stored as type 10 reads as 11 as well.
            QCOMPARE(area->type(), 11);
            // At least 14 sensor entries after repair, whether the list started with two entries
            // or none.
            QVERIFY(area->infos.first()->sensorClassList().size() >= 14);
        }
    }

    void roundTripOfGeneratedScreens_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<bool>("fullColor");
        QTest::addColumn<int>("programs");
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 8; ++seed)
            QTest::addRow("seed %u", seed) << int(1 + seed % 2) << bool(seed % 3 == 0) << int(1 + seed % 5) << seed;
    }

    void roundTripOfGeneratedScreens()
    {
        QFETCH(int, edition);
        QFETCH(bool, fullColor);
        QFETCH(int, programs);
        QFETCH(quint32, seed);
        std::unique_ptr<KAVScreen> screen(fixtures::makeScreen(m_settings, edition, fullColor, programs, 8, seed));
        // Odd seeds write with showClientByGroup on, and the read result carries it into the
        // second write.
        const QJsonObject first = KAVScreenJson::writeScreenJson(screen.get(), seed % 2);
        KAVScreenJson::ReadResult r = reader().readScreenJson(first);
        QCOMPARE(r.status, KAVScreenJson::Ok);
        const QJsonObject second = KAVScreenJson::writeScreenJson(r.screen.get(), r.showClientByGroup);
        QCOMPARE(KAVScreenJson::toIndentedJson(second), KAVScreenJson::toIndentedJson(first));
        // A clone, as the generator gets it, writes the same bytes.
        std::unique_ptr<KAVScreen> copy(r.screen->clone());
        QCOMPARE(KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(copy.get())),
                 KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(screen.get())));
    }

    // The play data's copy is written straight from the screen; Qt's own writer of the
    // same document is the reference, down to the escapes of awkward texts.
    void directTextEqualsTheDocumentsText_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("programs");
        QTest::addColumn<QString>("awkward");
        QTest::addRow("no programs") << 5u << 0 << QString();
        QTest::addRow("one program") << 2u << 1 << QString();
        QTest::addRow("five programs") << 9u << 5 << QString();
        QTest::addRow("quotes and backslashes") << 3u << 2 << QStringLiteral("a \"b\" c\\d/");
        QTest::addRow("control characters")
            << 4u << 1 << QStringLiteral("tab\there\nline\r\b\f") + QChar(0x01) + QChar(0x1F) + QChar(0x7F);
        QTest::addRow("beyond ASCII") << 6u << 2 << QStringLiteral("äöü 汉字 €") + QString::fromUcs4(U"\U0001F600");
        QTest::addRow("halves of no pair")
            << 7u << 1 << QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0xDC00) + QChar(0xDBFF);
    }

    void directTextEqualsTheDocumentsText()
    {
        QFETCH(quint32, seed);
        QFETCH(int, programs);
        QFETCH(QString, awkward);
        std::unique_ptr<KAVScreen> screen(fixtures::makeScreen(m_settings, 1 + seed % 2, seed % 3 == 0, programs, 8, seed));
        // The awkward text goes into screen, program, area and item texts, so each writer's
        // escaping is compared.
        if (!awkward.isEmpty()) {
            screen->ScanType = awkward;
            screen->modbusBaudRate = awkward + awkward;
            for (KAVProgram *program : screen->programs) {
                program->bkPara = awkward;
                if (KAVRect *rect = program->rect(0)) {
                    rect->xczPara = awkward;
                    if (!rect->infos.isEmpty())
                        rect->infos.first()->setContent(awkward);
                }
            }
        }
        if (programs > 1)
            delete std::exchange(screen->programs.last()->rects[1], nullptr); // a gap is passed over
        // checksummedScreenJson writes straight from the screen; it must equal building the
        // document, adding the sum and writing that.
        QCOMPARE(KAVScreenJson::checksummedScreenJson(screen.get()),
                 KAVScreenJson::checksummedJson(KAVScreenJson::screenToJson(screen.get())));
    }

    void writerAndReaderRunOnAWorkerThread()
    {
        std::unique_ptr<KAVScreen> screen(fixtures::makeScreen(m_settings, 2, true, 3, 8, 11));
        const QByteArray here = KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(screen.get()));
        // The clone is handed to the worker, which owns and deletes it; json is shared by
        // reference and outlives the worker because result() waits for it.
        KAVScreen *copy = screen->clone();
        const KAVScreenJson json = reader();
        const QByteArray there = QtConcurrent::run([copy, &json] {
            std::unique_ptr<KAVScreen> owned(copy);
            QJsonObject doc = KAVScreenJson::screenToJson(owned.get());
            KAVScreenJson::addChecksum(doc);
            // The worker reads back its own checksummed document and writes it again; the result
            // must equal the bytes written here from the original.
            KAVScreenJson::ReadResult r = json.readScreenJson(doc);
            return r.screen ? KAVScreenJson::toIndentedJson(KAVScreenJson::screenToJson(r.screen.get())) : QByteArray();
        }).result();
        QCOMPARE(there, here);
    }

    void transformBKPara_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("result");
        // Numbered older forms convert to the current named forms; texts with too few fields, zero
        // or out-of-range numbers, unknown names and missing files all become "0-0-0"; a current
        // form passes unchanged.
        QTest::newRow("template") << "1-3-010010-4-2" << "simple-2-lime,cyan-4-2";
        QTest::newRow("template, no colour") << "1-3-000000-4-2" << "simple-2-red-4-2";
        QTest::newRow("template, short flags") << "1-1-01-4-2" << "simple-0-lime-4-2";
        QTest::newRow("template, too few fields") << "1-3-010010" << "0-0-0";
        QTest::newRow("template 0") << "1-0-010010-4-2" << "0-0-0";
        QTest::newRow("colour") << "3-a05-1" << "color-4-1";
        QTest::newRow("colour 0") << "3-a00-1" << "0-0-0";
        QTest::newRow("built-in picture") << "3-b02.gif-0" << "gif-1-0";
        QTest::newRow("unknown picture") << "3-zz.gif-0" << "0-0-0";
        QTest::newRow("downloaded picture, no category") << "3-m02-0" << "0-0-0";
        QTest::newRow("missing file") << "4-/nonexistent)KBAKV(x.png-1" << "0-0-0";
        QTest::newRow("plain colour") << "5-#00ff00" << "bkclr-#00ff00";
        QTest::newRow("other number") << "2-1-1" << "0-0-0";
        QTest::newRow("index beyond the category") << "gif-500-0" << "0-0-0";
        QTest::newRow("current form") << "gif-3-0" << "gif-3-0";
        QTest::newRow("none") << "0-0-0" << "0-0-0";
        // An empty background becomes "0-0-0", whereas transformLacePara leaves an empty border
        // empty.
        QTest::newRow("empty") << "" << "0-0-0";
    }

    void transformBKPara()
    {
        QFETCH(QString, para);
        QFETCH(QString, result);
        QCOMPARE(KAVParaTransform::transformBKPara(*KAVResource::instance(), para), result);
    }

    void transformBKParaOfAnOperatorsFile()
    {
        // The stored path keeps its escape; the file is found with it turned back.
        QTemporaryDir dir;
        const QString still = dir.filePath("a-b.png");
        const QString moving = dir.filePath("c.gif");
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(still));
        QVERIFY(QFile::copy(":/background/gif/b01.gif", moving));
        QVERIFY(QImageReader(moving).imageCount() > 1);
        // '-' separates fields, so the path's hyphens are stored escaped.
        const QString escaped = QString(still).replace("-", ")KBAKV(");
        // "picture" is not a built-in category, so validation drops that reference.
        QCOMPARE(KAVParaTransform::transformBKPara(*KAVResource::instance(), "4-" + escaped + "-1"), QString("0-0-0"));
        const QString escapedGif = QString(moving).replace("-", ")KBAKV(");
        // The animated file copied from the built-in resource keeps its escaped path and becomes a
        // "gif-" reference.
        QCOMPARE(KAVParaTransform::transformBKPara(*KAVResource::instance(), "4-" + escapedGif + "-2"),
                 QString("gif-" + escapedGif + "-2"));
    }

    void transformLacePara_data()
    {
        QTest::addColumn<QString>("para");
        QTest::addColumn<QString>("result");
        // The older "1-…" border is switched on and gets the lace/ folder; "0-…" is left as it
        // was.
        QTest::newRow("older form, on") << "1-01001004.bmp-1-2" << "lace-lace/01001004.bmp-1-2";
        QTest::newRow("older form, off") << "0-01001004.bmp-1-2" << "0-01001004.bmp-1-2";
        QTest::newRow("four zeros, as a new program writes it") << "0-0-0-0" << "0-0-0-0";
        QTest::newRow("built-in border") << "lace-lace/02002001.bmp-0-0" << "lace-lace/02002001.bmp-0-0";
        // Indexes into empty categories and names that are not built in become "0-0-0".
        QTest::newRow("index of an empty category") << "lace-3-0-1" << "0-0-0";
        QTest::newRow("a picture the program does not have") << "lace-hall_frame.png-1-2" << "0-0-0";
        QTest::newRow("a built-in name the program does not have") << "lace-lace/09009009.bmp-1-2" << "0-0-0";
        QTest::newRow("empty") << "" << "";
    }

    void transformLacePara()
    {
        QFETCH(QString, para);
        QFETCH(QString, result);
        QCOMPARE(KAVParaTransform::transformLacePara(*KAVResource::instance(), para), result);
    }
};

SORVANE_TEST_MAIN(TestScreenJson)
#include "tst_screenjson.moc"
