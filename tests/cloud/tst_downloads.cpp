/*
 * Drives the download side of LEDManager against a scripted Python peer that serves a folder tree
 * and can be told to inject faults. Each case writes the files it needs under the peer's root with
 * serve(), optionally arms a fault with fault(), starts an exchange with dlStartConnect (and
 * dlStartDownload where files must be chosen), then waits on the manager's signals and checks what
 * landed in the data folder and which paths the peer logged as requested. The peer's root and the
 * served files persist between cases, and so does the manager, so cases depend on the declaration
 * order Qt Test runs them in. The static parts of KAVDownloadProtocol (authentication, request
 * framing, name and server checks, the length-prefixed Receiver) are tested directly without the
 * peer.
 */
#include "app/KAVFontList.h"
#include "app/LEDManager.h"
#include "cloud/KAVDownloadProtocol.h"
#include "comm/KAVTimings.h"
#include "model/KAVPaths.h"
#include "model/KAVResource.h"
#include "model/KAVSettings.h"
#include "support/ManagerFixture.h"
#include "support/PeerProcess.h"
#include "support/SignalRecorder.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTcpServer>

// Resource downloads against tests/peers/fakedownload.py, which checks the
// authentication and serves a folder tree written by each case.
class TestDownloads : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    // Built once in initTestCase and kept for all cases, so state such as the loaded catalogue and
    // downloaded fonts carries from one case to the next.
    std::unique_ptr<LEDManager> m_m;
    // The Python peer; started in initTestCase, stopped only by errorWhileIdle, which is why that
    // case has to stay last.
    testsupport::PeerProcess m_fake;
    // Ends with a slash, so relative paths are appended directly and listing() can exclude the
    // served tree with a prefix test.
    QString m_served; // the fake's folder
    // Hex text of an MD5 digest, so always 32 characters; passed to both the manager's settings
    // and the peer's command line so the two agree.
    QString m_key;

    // The manager's data folder from the environment, with a trailing slash so callers can append
    // a file name directly.
    QString data() const { return qEnvironmentVariable("SORVANE_DATA_DIR") + "/"; }
    void serve(const QString &relative, const QByteArray &bytes)
    {
        // Files are written into the peer's root, so a later request for the same relative path is
        // answered with these bytes.
        const QString path = m_served + relative;
        // Creates any missing parent folders, so a deep path such as Background/Thumb/stars/x.png
        // needs no separate mkpath.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // Truncate makes a second serve() of the same path replace, not extend, what an earlier
        // case wrote.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray json(const QJsonValue &v)
    {
        // QJsonDocument needs an array or an object; any other value goes through toObject(),
        // which yields an empty object and so serializes as {}.
        return v.isArray() ? QJsonDocument(v.toArray()).toJson() : QJsonDocument(v.toObject()).toJson();
    }
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        // An unreadable or missing file gives an empty array, so callers cannot tell it from an
        // empty file; the font cases rely on this to skip when a system font is absent.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void fault(const QJsonObject &order)
    {
        // Counts the control lines the peer has already logged, so the wait below is tied to one
        // more than that count and thus to this order rather than an earlier one.
        const int seen = m_fake.linesWith("control", 0, 0).size();
        m_fake.send(order);
        // Blocks until the peer has logged the next control line, so the fault is in force before
        // the case starts its exchange.
        m_fake.linesWith("control", seen + 1);
    }
    // The paths the fake was asked for since mark.
    QStringList requestsSince(int mark)
    {
        // Everything from index mark on was requested after the mark was taken; an earlier mark
        // therefore includes the older requests too.
        QStringList out;
        // Re-reads the peer's whole request log each time; the mark is an index into that growing
        // list.
        const QJsonArray all = m_fake.linesWith("request", 0, 0);
        for (int i = mark; i < all.size(); ++i)
            out << all.at(i).toObject().value("request").toString();
        return out;
    }
    // Taken just before an exchange so that requestsSince() returns only the paths that exchange
    // asked for.
    int requestMark() { return m_fake.linesWith("request", 0, 0).size(); }
    // Every file under the data folder with its size, for before-and-after listings.
    QMap<QString, qint64> listing() const
    {
        // Keys are absolute paths, so the before and after maps from the fonts case line up entry
        // by entry.
        QMap<QString, qint64> out;
        // Walks the whole sandbox, hidden files included, so a file written anywhere outside the
        // served tree shows up as an extra key.
        QDirIterator it(qEnvironmentVariable("SORVANE_TEST_SANDBOX"), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            // The served tree is left out because cases add to it freely; only the manager's own
            // writes matter.
            if (!p.startsWith(m_served))
                out.insert(p, QFileInfo(p).size());
        }
        return out;
    }
    // A download kind of -1 is what these cases treat as no exchange under way.
    bool idle() { return m_m->downloadKind() == -1; }

private slots:
    void initTestCase()
    {
        // Starts from empty settings so nothing left by an earlier run, such as a DownloadServer
        // or CloudServerIP value, leaks in.
        QSettings().clear();
        // A fixed phrase, so the key is the same on every run and matches what the peer is told
        // below.
        m_key = QCryptographicHash::hash("a test service key", QCryptographicHash::Md5).toHex();
        // Written before the manager is built; the comparison that follows checks the manager
        // reports the same key.
        QSettings().setValue("DownloadServiceKey", m_key);
        m_m = std::make_unique<LEDManager>(qobject_cast<QApplication *>(qApp), &m_engine, 2);
        QCOMPARE(m_m->downloadServiceKey(), m_key);
        // The served tree lives inside the sandbox, which listing() walks, hence the prefix
        // exclusion there.
        m_served = qEnvironmentVariable("SORVANE_TEST_SANDBOX") + "/served/";
        QDir().mkpath(m_served);
        QString why;
        // On failure the reason from the peer helper is printed with the check.
        QVERIFY2(m_fake.start("fakedownload.py", {"--key", m_key, "--root", m_served}, &why),
                 qPrintable(why));
        // Set only after the peer is up, because the port comes from the peer's ready line; every
        // later dlStartConnect reads this address.
        QSettings().setValue("DownloadServer",
                             QString("127.0.0.1:%1").arg(m_fake.ready().value("port").toInt()));
    }
    void init()
    {
        // Closes any connection a previous case left, so each case opens its own exchange.
        m_m->dlClose();
        // Clears faults armed by the previous case before this case arms its own.
        fault({{"clear", true}});
    }
    // Some cases lower downloadAnswerMs to 600; resetting here keeps that short bound from
    // reaching the next case.
    void cleanup() { KAVTimings::reset(); }

    // The authentication for a fixed clock, derived with Python's base64 and hashlib.
    void authentication()
    {
        // The key text is the hex of an MD5 digest, 32 characters long like m_key.
        const QString key = QCryptographicHash::hash("example-fixed-text", QCryptographicHash::Md5).toHex();
        const QByteArray got = KAVDownloadProtocol::authentication(
            key, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        // Layout: two bytes holding the stamp length (0x14 is 20), the 20-character stamp, then 32
        // characters; 2 + 20 + 32 = 54, which is the size the loop below checks for other times.
        QCOMPARE(got, QByteArray("\x00\x14", 2) + "MjAyNDAxMDIwMzA0MDU=" + "c259dc2d60c110ec985fc427ec6d649c");
        // any time: a 20-character stamp and 54 bytes
        for (const QDateTime &t : {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
                                   QDateTime(QDate(2087, 7, 1), QTime(0, 0, 0))}) {
            // Dates from both sides of the fixed one, to show the stamp length does not depend on
            // the date.
            const QByteArray m = KAVDownloadProtocol::authentication(m_key, t);
            QCOMPARE(m.size(), 54);
            // Byte 1 is the low byte of the two-byte length, which must be 20 whatever the time.
            QCOMPARE(int(m.at(1)), 20);
        }
        // A file request is one 0x01 byte and the path as UTF-8; the CJK character becomes three
        // bytes, so a non-ASCII path is not sent as Latin-1.
        QCOMPARE(KAVDownloadProtocol::fileRequest(QString::fromUtf8("Font/字.ttf")),
                 QByteArray("\x01") + QString::fromUtf8("Font/字.ttf").toUtf8());
    }

    void namesFromTheServer_data()
    {
        // Kind selects the rules: rows with kind 1 test the font-ending requirement, the others
        // the path and character checks.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain image") << 3 << "b01.png" << true;
        // An upper-case ending is accepted, so the font-ending check does not depend on case.
        QTest::newRow("font") << 1 << "Serif.TTF" << true;
        QTest::newRow("font collection") << 1 << "x.ttc" << true;
        // A font entry must end like a font file; without that, names that match setting keys
        // would be accepted, as the next row shows.
        QTest::newRow("font without font ending") << 1 << "CloudServerIP" << false;
        QTest::newRow("font named like a setting") << 1 << "userColors" << false;
        // Rows from here on cover names that could leave the download folder or break a comma- or
        // bar-separated list.
        QTest::newRow("parent") << 2 << "../x" << false;
        QTest::newRow("two parents") << 2 << "../../x.bin" << false;
        QTest::newRow("absolute") << 2 << "/abs" << false;
        QTest::newRow("backslash") << 3 << "a\\b" << false;
        QTest::newRow("drive") << 3 << "C:x" << false;
        QTest::newRow("comma") << 3 << "a,b.png" << false;
        QTest::newRow("bar") << 3 << "a|b.png" << false;
        QTest::newRow("hidden") << 3 << ".x" << false;
        QTest::newRow("control character") << 3 << "a\nb" << false;
        QTest::newRow("empty") << 2 << "" << false;
    }
    void namesFromTheServer()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(KAVDownloadProtocol::acceptableFileName(kind, name), accepted);
    }

    void server_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A bare host gets port 36991; the joined text makes that visible in the comparison.
        QTest::newRow("host") << "dl.example.test" << "dl.example.test:36991";
        QTest::newRow("host and port") << "127.0.0.3:4000" << "127.0.0.3:4000";
        QTest::newRow("empty") << "" << "";
        // Port 0 and ports above 65535 are refused rather than wrapped into a 16-bit value.
        QTest::newRow("port zero") << "h:0" << "";
        QTest::newRow("port too big") << "h:70000" << "";
        QTest::newRow("no host") << ":80" << "";
    }
    void server()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString host;
        quint16 port = 0;
        const bool ok = KAVDownloadProtocol::parseServer(text, &host, &port);
        // A refused text must give ok false; any host or port left behind is then ignored by
        // comparing against the empty string.
        QCOMPARE(ok ? host + ":" + QString::number(port) : QString(), expected);
    }

    // The length and the content arrive in any pieces; sizes above the ceiling are refused
    // before anything is buffered; an empty content is complete at once.
    void receiver()
    {
        using R = KAVDownloadProtocol::Receiver;
        // Ten bytes of content behind a four-byte big-endian length of 10, fourteen bytes in all.
        const QByteArray content = "0123456789";
        const QByteArray whole = QByteArray("\x00\x00\x00\x0a", 4) + content;
        // Every first cut from 1 to 13 and second cuts three apart, so the length prefix itself is
        // split at every point; for example cut1 = 2 and cut2 = 5 feed 2, 3 and 9 bytes.
        for (int cut1 = 1; cut1 < whole.size(); ++cut1) {
            // cut2 may equal cut1 or the whole size, so zero-byte feeds are also exercised.
            for (int cut2 = cut1; cut2 <= whole.size(); cut2 += 3) {
                R r;
                // reset() gives a ceiling of 100 bytes, well above the 10-byte content.
                r.reset(100);
                r.feed(whole.constData(), cut1);
                r.feed(whole.constData() + cut1, cut2 - cut1);
                r.feed(whole.constData() + cut2, whole.size() - cut2);
                QCOMPARE(r.state(), R::Complete);
                QCOMPARE(r.content(), content);
            }
        }
        R big;
        // 1 << 20 is 1048576, which is 0x00100000, the value the next four bytes spell out.
        big.reset(1u << 20);
        big.feed("\x00\x10\x00\x00", 4); // exactly the ceiling
        // A length equal to the ceiling is accepted and the receiver waits for the content, so the
        // ceiling is inclusive.
        QCOMPARE(big.state(), R::Waiting);
        big.reset(1u << 20);
        // 0x7fffffff is far above the ceiling; three content bytes follow to show they are not
        // kept.
        big.feed("\x7f\xff\xff\xff" "abc", 7);
        QCOMPARE(big.state(), R::TooLarge);
        // A small capacity shows the receiver did not reserve room for the announced length.
        QCOMPARE(big.content().capacity() < 1024, true);
        R empty;
        empty.reset(10);
        // A zero length needs no content bytes, so the state is Complete straight after the prefix
        // and the progress is 100.
        empty.feed("\x00\x00\x00\x00", 4);
        QCOMPARE(empty.state(), R::Complete);
        QCOMPARE(empty.percent(), 100);
    }

    void configurationUpToDate()
    {
        // The index is served with the current version, given as text, so the manager has nothing
        // newer to fetch.
        const int current = m_m->catalogue()->version();
        serve("Configure/Index.json", json(QJsonObject{{"ver", QString::number(current)}}));
        const int mark = requestMark();
        QSignalSpy progress(m_m.get(), &LEDManager::updateProcess);
        // Kind 0 is the configuration catalogue.
        m_m->dlStartConnect(0);
        QVERIFY(testsupport::waitFor([&] { return !progress.isEmpty(); }));
        // -3 is the progress value for an up-to-date configuration.
        QCOMPARE(progress.at(0).at(0).toInt(), -3);
        // Only the index is requested; the catalogue itself is never fetched.
        QCOMPARE(requestsSince(mark), QStringList{"Configure/Index.json"});
        // No copy was written to the data folder yet; configurationNewer creates the one that
        // configurationRefused later requires.
        QVERIFY(!QFile::exists(data() + "Configure.json"));
        // The peer logs whether the authentication it received matched the key it was started
        // with.
        QVERIFY(m_fake.linesWith("auth").last().toObject().value("auth").toBool());
    }

    void configurationNewer()
    {
        // The built-in catalogue is used as the base so the served copy passes whatever checks the
        // manager makes on its content.
        QFile builtIn(KAVSettings::builtInFile());
        QVERIFY(builtIn.open(QIODevice::ReadOnly));
        QJsonObject doc = QJsonDocument::fromJson(builtIn.readAll()).object();
        // One above the loaded version, so the index announces something newer.
        const int newer = m_m->catalogue()->version() + 1;
        doc.insert("ver", newer);
        serve("Configure/Index.json", json(QJsonObject{{"ver", newer}}));
        serve("Configure/Configure.json", json(doc));
        // Armed on the catalogue path, so the body reaches the manager in several pieces and the
        // Receiver has to join them.
        fault({{"fault", "split"}, {"path", "Configure/Configure.json"}});
        SignalRecorder rec(m_m.get());
        m_m->dlStartConnect(0);
        // Waits for the first progress signal and the end of the exchange; the short wait after
        // lets signals queued behind it arrive.
        QVERIFY(testsupport::waitFor([&] { return rec.count("updateProcess") > 0 && idle(); }));
        QTest::qWait(100);
        QCOMPARE(m_m->catalogue()->version(), newer);
        // The written copy must parse to the same object that was served.
        QCOMPARE(QJsonDocument::fromJson(fileBytes(data() + "Configure.json")).object(), doc);
        // Loading the new catalogue refreshes all four tables, each with its own change signal.
        const QStringList tables = rec.namesAmong({"allCardChanged", "allScanDescChanged",
                                                    "allScanNumsChanged", "allWorkModeChanged"});
        QCOMPARE(tables.size(), 4);
        // progress below 100 while it comes, 100 once it is read
        QList<int> values;
        for (const auto &e : rec.entries())
            if (e.name == "updateProcess")
                values << e.args.at(0).toInt();
        // The last progress value is 100, emitted once the catalogue was read.
        QCOMPARE(values.last(), 100);
        // Every value before the last lies in 0..99, so 100 is never announced early.
        for (int i = 0; i + 1 < values.size(); ++i)
            QVERIFY(values.at(i) >= 0 && values.at(i) < 100);
    }

    // A catalogue that does not parse, or that drops in the middle, leaves the old file
    // and the loaded tables as they were.
    void configurationRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("does not parse") << "garbage";
        QTest::newRow("incomplete catalogue") << "incomplete";
        QTest::newRow("drop in the middle") << "drop";
        QTest::newRow("total above the ceiling") << "total";
    }
    void configurationRefused()
    {
        QFETCH(QString, how);
        const QByteArray before = fileBytes(data() + "Configure.json");
        // Needs the Configure.json written by configurationNewer, which runs earlier in
        // declaration order.
        QVERIFY(!before.isEmpty());
        const int version = m_m->catalogue()->version();
        // Five above the loaded version, so every row gets as far as fetching the catalogue.
        serve("Configure/Index.json", json(QJsonObject{{"ver", version + 5}}));
        if (how == "garbage")
            serve("Configure/Configure.json", "{\"ver\": 999, \"cardSD\": [");
        else if (how == "incomplete")
            serve("Configure/Configure.json", json(QJsonObject{{"ver", version + 5}}));
        else
            serve("Configure/Configure.json", QByteArray(4000, ' ') + "{}");
        if (how == "drop" || how == "total")
            fault({{"fault", how}, {"path", "Configure/Configure.json"}});
        QSignalSpy progress(m_m.get(), &LEDManager::updateProcess);
        m_m->dlStartConnect(0);
        // A negative progress value ends the exchange; earlier non-negative values are skipped.
        QVERIFY(testsupport::waitFor([&] {
            return !progress.isEmpty() && progress.last().at(0).toInt() < 0;
        }));
        // A dropped connection reports -1; every other refusal reports -2.
        QCOMPARE(progress.last().at(0).toInt(), how == "drop" ? -1 : -2);
        // The file on disk and the loaded version are both unchanged, byte for byte.
        QCOMPARE(fileBytes(data() + "Configure.json"), before);
        QCOMPARE(m_m->catalogue()->version(), version);
    }

    void modelCatalogue()
    {
        // The built-in model catalogue from the resources is served as the newer copy.
        QFile builtIn(":/configure/Model.json");
        QVERIFY(builtIn.open(QIODevice::ReadOnly));
        const QByteArray model = builtIn.readAll();
        // The version is given as text; versionFound reports it as the number 7.
        serve("Model/Index.json", json(QJsonObject{{"ver", "7"}}));
        serve("Model/Model.json", model);
        QSignalSpy found(m_m.get(), &LEDManager::versionFound);
        QSignalSpy done(m_m.get(), &LEDManager::downloadCompleted);
        // Kind 4 stops after the index and waits for continueDownload before fetching the
        // catalogue.
        m_m->dlStartConnect(4);
        QVERIFY(testsupport::waitFor([&] { return !found.isEmpty(); }));
        QCOMPARE(found.at(0), (QList<QVariant>{4, 7}));
        m_m->continueDownload(true);
        QVERIFY(testsupport::waitFor([&] { return !done.isEmpty(); }));
        QCOMPARE(done.at(0).at(0).toInt(), 4);
        // The saved copy matches what was served.
        QCOMPARE(fileBytes(data() + "Model.json"), model);
        QVERIFY(idle());

        // declined: the connection closes and nothing more is asked
        found.clear();
        m_m->dlStartConnect(4);
        QVERIFY(testsupport::waitFor([&] { return !found.isEmpty(); }));
        // Taken after the index arrived, so only requests caused by declining are counted.
        const int mark = requestMark();
        m_m->continueDownload(false);
        // Gives the manager time to send anything it would; none may come.
        QTest::qWait(200);
        QVERIFY(idle());
        QCOMPARE(requestsSince(mark), QStringList());
    }

    void fonts()
    {
        // Real font files are needed because the manager loads what it downloads as fonts.
        const QByteArray mono = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        const QByteArray serif = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
        if (mono.isEmpty() || serif.isEmpty())
            QSKIP("the DejaVu fonts are not installed");
        QStringList names;
        // Fourteen comma-separated display names, one per language; index 2 is the one expected
        // below.
        for (int i = 0; i < 14; ++i)
            names << QString("Mono%1").arg(i);
        // Of the six entries only mono.ttf and serif.ttf pass the name rules; the other four try
        // parent paths, a settings key, an absolute path and a comma.
        QJsonArray index{
            QJsonObject{{"fileName", "mono.ttf"}, {"displayName", names.join(',')}, {"type", ""}},
            QJsonObject{{"fileName", "../../escape.ttf"}, {"displayName", "x"}, {"type", ""}},
            QJsonObject{{"fileName", "CloudServerIP"}, {"displayName", "evil.example"}, {"type", ""}},
            QJsonObject{{"fileName", "/abs.ttf"}, {"displayName", "x"}, {"type", ""}},
            QJsonObject{{"fileName", "a,b.ttf"}, {"displayName", "x"}, {"type", ""}},
            QJsonObject{{"fileName", "serif.ttf"}, {"displayName", "Serif"}, {"type", ""}},
        };
        serve("Font/Index.json", json(index));
        serve("Font/mono.ttf", mono);
        serve("Font/serif.ttf", serif);
        // A file at the root of the served tree, so a request for the escaping name would find
        // something to send.
        serve("escape.ttf", mono);
        // Set beforehand so the check below shows the entry named CloudServerIP did not overwrite
        // this setting.
        QSettings().setValue("CloudServerIP", "127.0.0.9");
        // Taken before the exchange so anything the download writes outside its own folder shows
        // up in the comparison.
        const QMap<QString, qint64> before = listing();

        SignalRecorder rec(m_m.get());
        QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
        // Marks where this case's part of the peer's output begins, for the log printed below.
        const int logStart = m_fake.output().size();
        m_m->dlStartConnect(1);
        QVERIFY(testsupport::waitFor([&] { return !count.isEmpty(); }));
        // Kind 1 with two files: the four rejected entries are not offered.
        QCOMPARE(count.at(0), (QList<QVariant>{1, 2}));
        QCOMPARE(m_m->dlFileDisplayName(0), QString("Mono2")); // English is language 2
        QCOMPARE(m_m->dlFileDisplayName(1), QString("Serif"));
        // There is no third row, so an out-of-range index gives an empty name.
        QCOMPARE(m_m->dlFileDisplayName(2), QString());
        QVERIFY(!m_m->dlDownloaded(0));

        // The length prefix of serif.ttf arrives split, which exercises the Receiver's
        // partial-prefix path through the manager.
        fault({{"fault", "split_length"}, {"path", "Font/serif.ttf"}});
        const int mark = requestMark();
        // Rows 0 and 1 as a comma-separated list.
        m_m->dlStartDownload("0,1");
        // allFontsChanged is emitted once per font that was added, so two means both loaded.
        QVERIFY(testsupport::waitFor([&] { return rec.count("allFontsChanged") == 2; }));
        QCOMPARE(requestsSince(mark), (QStringList{"Font/mono.ttf", "Font/serif.ttf"}));
        m_fake.lines();
        qInfo().noquote() << "the fake server's log of this font download:\n"
                                 + QString::fromUtf8(m_fake.output().mid(logStart)).trimmed();
        QCOMPARE(fileBytes(data() + "Download/Font/mono.ttf"), mono);
        QCOMPARE(fileBytes(data() + "Download/Font/serif.ttf"), serif);
        QVERIFY(m_m->dlDownloaded(0) && m_m->dlDownloaded(1));
        const KAVFontList *list = m_m->fontList();
        QVERIFY(list->fontFamilies().contains("DejaVu Sans Mono"));
        QVERIFY(list->fontDisplayNames().contains("Mono2"));
        // With fewer than fourteen names the font's own family name is shown instead.
        QVERIFY(list->fontDisplayNames().contains("DejaVu Serif")); // fewer than 14 names
        QVERIFY(m_m->allFonts().contains("Mono2"));
        // The display names are stored in the settings under the file name.
        QCOMPARE(QSettings().value("mono.ttf").toString(), names.join(','));
        QCOMPARE(QSettings().value("CloudServerIP").toString(), QString("127.0.0.9"));
        // per-row progress, ending at 100 for both rows
        QList<int> rows;
        for (const auto &e : rec.entries())
            if (e.name == "dlStatusChanged" && e.args.at(1).toInt() == 100)
                rows << e.args.at(0).toInt();
        // Each row reaches 100 once, in row order.
        QCOMPARE(rows, (QList<int>{0, 1}));
        // nothing else appeared or went away outside the font folder
        QMap<QString, qint64> after = listing();
        // The two downloaded fonts are the only files expected to be new.
        after.remove(data() + "Download/Font/mono.ttf");
        after.remove(data() + "Download/Font/serif.ttf");
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!it.key().endsWith(".conf") && !it.key().endsWith(".ini"))
                QVERIFY2(after.value(it.key(), -1) == it.value(), qPrintable(it.key()));
        // Any file that exists after but not before, other than the two fonts, fails with its
        // path.
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QVERIFY2(before.contains(it.key()), qPrintable(it.key()));
        QVERIFY(!QFile::exists(data() + "escape.ttf"));
        QVERIFY(!QFile::exists(data() + "Download/escape.ttf"));

        // a second look offers nothing: both are present
        count.clear();
        // Both fonts are now on disk, so the second look offers no rows.
        m_m->dlStartConnect(1);
        QVERIFY(testsupport::waitFor([&] { return !count.isEmpty(); }));
        QCOMPARE(count.at(0), (QList<QVariant>{1, 0}));
    }

    void firmware()
    {
        // on disk: 1D.bin at version v1.23; the server offers it again and 2A.bin anew
        QByteArray disk(64, 'f');
        // Four trailing bytes; the served 2A.bin below follows the same layout with its own
        // values.
        disk.append("\x1d\x11\x23\x00", 4);
        // The existing copy is written directly into the manager's data folder, not served.
        QVERIFY(QDir().mkpath(data() + "Download/Firmware"));
        {
            QFile f(data() + "Download/Firmware/1D.bin");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(disk);
        }
        QByteArray newer(70000, 'n');
        newer.append("\x2a\x11\x24\x00", 4);
        serve("Firmware/2A.bin", newer);
        // Served content for 1D.bin differs from the disk copy, so a fetch of it would change the
        // file; the checks below show it was not fetched.
        serve("Firmware/1D.bin", QByteArray(100, 'x'));
        // 1D.bin is offered at the version the disk copy already has; 2A.bin is new.
        serve("Firmware/Index.json",
              json(QJsonArray{QJsonObject{{"fileName", "1D.bin"}, {"displayName", "1D"}, {"ver", "v1.23"}},
                              QJsonObject{{"fileName", "2A.bin"}, {"displayName", "2A"}, {"ver", "v1.24"}}}));
        QSignalSpy status(m_m.get(), &LEDManager::dlStatusChanged);
        int mark = requestMark();
        // Firmware needs no choice: missing or newer files are fetched straight after the index.
        m_m->dlStartConnect(2);
        // Waits for the file itself; the short wait after lets the last signals arrive.
        QVERIFY(testsupport::waitFor([&] { return QFile::exists(data() + "Download/Firmware/2A.bin"); }));
        QTest::qWait(100);
        // Only the index and 2A.bin are requested.
        QCOMPARE(requestsSince(mark), (QStringList{"Firmware/Index.json", "Firmware/2A.bin"}));
        QCOMPARE(fileBytes(data() + "Download/Firmware/2A.bin"), newer);
        QCOMPARE(fileBytes(data() + "Download/Firmware/1D.bin"), disk);
        // Row 0 is 2A.bin, the only row fetched, and it ends at 100.
        QCOMPARE(status.last(), (QList<QVariant>{0, 100}));

        // all up to date now
        serve("Firmware/Index.json",
              json(QJsonArray{QJsonObject{{"fileName", "1D.bin"}, {"displayName", "1D"}, {"ver", "v1.23"}},
                              QJsonObject{{"fileName", "2A.bin"}, {"displayName", "2A"}, {"ver", "v1.24"}}}));
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->dlStartConnect(2);
        QVERIFY(testsupport::waitFor([&] { return !results.isEmpty(); }));
        // With every file at its listed version the manager reports that instead of fetching.
        QCOMPARE(results.at(0).at(1).toString(), LEDManager::tr("allFirmwareIsUpToDate"));

        // a drop in the middle leaves the old copy byte for byte, and says so once
        serve("Firmware/Index.json",
              json(QJsonArray{QJsonObject{{"fileName", "1D.bin"}, {"displayName", "1D"}, {"ver", "v1.30"}}}));
        serve("Firmware/1D.bin", QByteArray(50000, 'z'));
        fault({{"fault", "drop"}, {"path", "Firmware/1D.bin"}});
        results.clear();
        m_m->dlStartConnect(2);
        QVERIFY(testsupport::waitFor([&] { return !results.isEmpty(); }));
        // Waits past the first result to be sure no second one follows.
        QTest::qWait(200);
        QCOMPARE(results.size(), 1);
        // 0xF9 is the code these cases expect with every download failure message.
        QCOMPARE(results.at(0).at(0).value<uchar>(), uchar(0xF9));
        QCOMPARE(results.at(0).at(1).toString(), LEDManager::tr("downloadFileBrokeOff").arg("1D"));
        // The broken fetch left the older copy untouched.
        QCOMPARE(fileBytes(data() + "Download/Firmware/1D.bin"), disk);

        // a zero-length file is complete at once
        serve("Firmware/Index.json",
              json(QJsonArray{QJsonObject{{"fileName", "00.bin"}, {"displayName", "0"}, {"ver", "v0"}}}));
        // An empty served file gives a zero length prefix, which the Receiver completes at once.
        serve("Firmware/00.bin", QByteArray());
        status.clear();
        m_m->dlStartConnect(2);
        QVERIFY(testsupport::waitFor([&] { return QFile::exists(data() + "Download/Firmware/00.bin"); }));
        // The file exists with size zero rather than being skipped.
        QCOMPARE(QFileInfo(data() + "Download/Firmware/00.bin").size(), 0);
    }

    void backgrounds()
    {
        // A small real PNG, so anything that decodes it succeeds.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        {
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            red.save(&b, "PNG");
        }
        QStringList names;
        // Fourteen names for the category, as with fonts.
        for (int i = 0; i < 14; ++i)
            names << QString("Stars%1").arg(i);
        // Entries with an empty display name are thumbnails and the others pictures; the
        // parent-path name and the parent-path type are both refused, and o.png brings a second
        // category.
        QJsonArray index{
            QJsonObject{{"fileName", "s1.png"}, {"displayName", ""}, {"type", "stars"}},
            QJsonObject{{"fileName", "s1.png"}, {"displayName", names.join(',')}, {"type", "stars"}},
            QJsonObject{{"fileName", "../s2.png"}, {"displayName", ""}, {"type", "stars"}},
            QJsonObject{{"fileName", "w.png"}, {"displayName", ""}, {"type", "../x"}},
            QJsonObject{{"fileName", "o.png"}, {"displayName", "Other"}, {"type", "other"}},
        };
        serve("Background/Index.json", json(index));
        serve("Background/Thumb/stars/s1.png", png);
        serve("Background/stars/s1.png", png);
        QSignalSpy types(m_m.get(), &LEDManager::resourceTypesChanged);
        QSignalSpy items(m_m.get(), &LEDManager::dlItemChanged);
        QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
        // Kind 3 takes the category to open as a second argument.
        m_m->dlStartConnect(3, "stars");
        QVERIFY(testsupport::waitFor([&] { return !items.isEmpty(); }));
        // Kind 3 with two rows for the stars category.
        QCOMPARE(count.at(0), (QList<QVariant>{3, 2}));
        // The category list changes once for the whole index.
        QCOMPARE(types.size(), 1);
        // Type and file name are joined with a dash in one flat folder, so no server name becomes
        // a subfolder.
        const QString thumb = data() + "Download/background/thumb/stars-s1.png";
        // Thumbnails are fetched without a choice and reported on row 0 as a file URL.
        QCOMPARE(items.at(0), (QList<QVariant>{0, KAVPaths::toFileUrl(thumb)}));
        QCOMPARE(fileBytes(thumb), png);
        // The display name of row 1 is that thumbnail's URL.
        QCOMPARE(m_m->dlFileDisplayName(1), KAVPaths::toFileUrl(thumb));
        KAVResource *res = KAVResource::instance();
        QVERIFY(res->backgroundTypeIndex("stars") >= 0);
        // The other category is registered even though it was not opened.
        QVERIFY(res->backgroundTypeIndex("other") >= 0);

        QSignalSpy changed(m_m.get(), &LEDManager::resourceItemChanged);
        // Picks the picture row for download.
        m_m->dlStartDownload("1");
        QVERIFY(testsupport::waitFor([&] { return !changed.isEmpty(); }));
        const QString image = data() + "Download/background/stars-s1.png";
        // Category, item index 0, the picture's URL and 1.
        QCOMPARE(changed.at(0), (QList<QVariant>{"stars", 0, KAVPaths::toFileUrl(image), 1}));
        QCOMPARE(fileBytes(image), png);
        // the index as written, read back by a fresh catalogue and by the independent reader
        KAVResource fresh(data() + "Download/background/");
        const int pos = fresh.backgroundTypeIndex("stars");
        QVERIFY(pos >= 0);
        // The fourteen names stored for the category are read back unchanged.
        QCOMPARE(fresh.categories().at(pos).names, names);
        QCOMPARE(fresh.categories().at(pos).items.size(), 1);
        QCOMPARE(fresh.categories().at(pos).items.at(0).name, QString("s1.png"));
        bool ok = false;
        // The Python reader gives a second, independent parse of the written index.
        const QByteArray peer = testsupport::runPeer(
            "resource_index.py", {"read", data() + "Download/background/index.json"}, {}, &ok);
        QVERIFY2(ok, peer.constData());
        // One tab-separated line with the category, its names, the item and 1.
        QVERIFY2(peer.contains("stars\t" + names.join(',').toUtf8() + "\ts1.png\t1"), peer.constData());
    }

    // A category with nothing new: said so, and when the same exchange brought whole new
    // categories, that is said too instead of "nothing new".
    // A category whose index lists only thumbnails has no picture to offer: said so at each
    // opening, and no thumbnail is fetched for an empty list.
    void nothingNewInTheCategory_data()
    {
        // Categories other than the one opened; each brings one picture.
        QTest::addColumn<QStringList>("others");
        // When set, the opened category lists only a thumbnail and no picture.
        QTest::addColumn<bool>("thumbnailsOnly");
        QTest::addColumn<QString>("message");
        QTest::newRow("no new category") << QStringList{} << false << LEDManager::tr("noNewResourceToDownload");
        QTest::newRow("three new categories") << QStringList{"moon", "sea", "wood"} << false
                                              << LEDManager::tr("newCategoriesOnly").arg(3);
        QTest::newRow("thumbnails alone") << QStringList{} << true
                                          << LEDManager::tr("downloadCategoryThumbnailsOnly");
    }
    void nothingNewInTheCategory()
    {
        QFETCH(QStringList, others);
        QFETCH(bool, thumbnailsOnly);
        QFETCH(QString, message);
        QJsonArray index;
        for (const QString &type : others)
            index.append(QJsonObject{{"fileName", type + "1.png"}, {"displayName", type}, {"type", type}});
        if (thumbnailsOnly) {
            index.append(QJsonObject{{"fileName", "p1.png"}, {"displayName", ""}, {"type", "plain"}});
            // The thumbnail is served so a request for it would succeed; the checks show none is
            // made.
            serve("Background/Thumb/plain/p1.png", QByteArray(100, 't'));
        }
        serve("Background/Index.json", json(index));
        // The thumbnails-only row opens twice to show the message comes at each opening.
        for (int opening = 0; opening < (thumbnailsOnly ? 2 : 1); ++opening) {
            QSignalSpy results(m_m.get(), &LEDManager::commandResult);
            QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
            const int mark = requestMark();
            // Opens the plain category, which has no picture to offer in any row.
            m_m->dlStartConnect(3, "plain");
            QVERIFY(testsupport::waitFor([&] { return !results.isEmpty(); }));
            QTest::qWait(100);
            QCOMPARE(results.size(), 1);
            // Code 0 with the expected message, and exactly one result per opening.
            QCOMPARE(results.at(0), (QList<QVariant>{QVariant::fromValue(uchar(0)), message}));
            // No rows are offered, so dlFilesNumChanged is never emitted.
            QCOMPARE(count.size(), 0);
            // Only the index; in particular no thumbnail for the thumbnails-only row.
            QCOMPARE(requestsSince(mark), QStringList{"Background/Index.json"});
        }
        // The new categories were registered even though none was opened.
        for (const QString &type : others)
            QVERIFY(KAVResource::instance()->backgroundTypeIndex(type) >= 0);
    }

    // A picture whose connection broke off ends neither the pictures after it (they come over
    // a new connection) nor its tile's row silently: it is marked failed, and once the last
    // has come the one that broke is named, once. A stalled server ends the download, naming
    // the file and those never fetched.
    void brokenPictureLeavesTheRest_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QString>("message");
        QTest::newRow("dropped") << "drop" << QStringList{"one.png", "three.png"}
                                 << LEDManager::tr("downloadFileBrokeOff").arg("Two");
        QTest::newRow("stalled") << "stall" << QStringList{"one.png"}
                                 << LEDManager::tr("downloadFileStalled").arg("Two", "0.6") + "\n"
                                        + LEDManager::tr("downloadNotFetched").arg("Three");
    }
    void brokenPictureLeavesTheRest()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, fetched);
        QFETCH(QString, message);
        KAVTimings t = KAVTimings::current();
        // A 600 ms answer bound, which the stall messages show as 0.6 seconds; cleanup restores
        // it.
        t.downloadAnswerMs = 600;
        KAVTimings::set(t);
        // A category per row, so files from the other row do not count as present.
        const QString category = "rest" + how;
        QJsonArray index;
        for (const QString &name : {"one", "two", "three"}) {
            // Display names are the file names with a capital first letter, as the messages
            // expect.
            const QString display = name.left(1).toUpper() + name.mid(1);
            index.append(QJsonObject{{"fileName", name + ".png"}, {"displayName", display}, {"type", category}});
            // 30000 bytes each, filled with the file's first letter.
            serve("Background/" + category + "/" + name + ".png", QByteArray(30000, name.at(0).toLatin1()));
        }
        serve("Background/Index.json", json(index));
        QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
        m_m->dlStartConnect(3, category);
        QVERIFY(testsupport::waitFor([&] { return !count.isEmpty(); }));
        // Armed after the index arrived so only the second picture is affected; a three-second
        // stall is well past the 600 ms bound.
        fault({{"fault", how}, {"path", "Background/" + category + "/two.png"}, {"seconds", 3}});
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QSignalSpy status(m_m.get(), &LEDManager::dlStatusChanged);
        m_m->dlStartDownload("0,1,2");
        // Up to 8000 ms, since the stalled row waits out the bound first.
        QVERIFY(testsupport::waitFor([&] { return !results.isEmpty(); }, 8000));
        // Waits past the first result so a second one would be caught.
        QTest::qWait(300);
        QCOMPARE(results.size(), 1);
        // The dropped row names only Two; the stalled row names Two and then, on a new line, Three
        // as not fetched.
        QCOMPARE(results.at(0), (QList<QVariant>{QVariant::fromValue(uchar(0xF9)), message}));
        QStringList onDisk;
        for (const QString &name : {"one.png", "two.png", "three.png"})
            if (QFile::exists(data() + "Download/background/" + category + "-" + name))
                onDisk << name;
        // After a drop the third picture still comes; after a stall only the first is on disk.
        QCOMPARE(onDisk, fetched);
        // the broken picture's row says it failed
        QVERIFY(status.contains(QList<QVariant>{1, -1}));
    }

    // A font file that came whole but is no font ends its row failed (-1), not done, and
    // the next font still comes.
    void fontThatIsNone()
    {
        // A real font for the second row, so it loads and shows the next font is unaffected.
        const QByteArray serif = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf");
        if (serif.isEmpty())
            QSKIP("the DejaVu fonts are not installed");
        QJsonArray index{QJsonObject{{"fileName", "junk.ttf"}, {"displayName", "Junk"}, {"type", ""}},
                         QJsonObject{{"fileName", "italic.ttf"}, {"displayName", "Italic"}, {"type", ""}}};
        serve("Font/Index.json", json(index));
        serve("Font/junk.ttf", QByteArray("no font at all"));
        serve("Font/italic.ttf", serif);
        QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
        m_m->dlStartConnect(1);
        QVERIFY(testsupport::waitFor([&] { return !count.isEmpty(); }));
        SignalRecorder rec(m_m.get());
        m_m->dlStartDownload("0,1");
        // Only one font loads, so allFontsChanged comes once.
        QVERIFY(testsupport::waitFor([&] { return rec.count("allFontsChanged") == 1; }));
        QList<QList<int>> ends;
        for (const auto &e : rec.entries())
            if (e.name == "dlStatusChanged" && (e.args.at(1).toInt() < 0 || e.args.at(1).toInt() == 100))
                ends << QList<int>{e.args.at(0).toInt(), e.args.at(1).toInt()};
        QCOMPARE(ends, (QList<QList<int>>{{0, -1}, {1, 100}}));
        // The content that is no font is not kept on disk, and its row is not counted as
        // downloaded.
        QVERIFY(!QFile::exists(data() + "Download/Font/junk.ttf"));
        QVERIFY(!m_m->dlDownloaded(0));
    }

    void unusableIndex_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("configuration") << 0;
        QTest::newRow("fonts") << 1;
        QTest::newRow("firmware") << 2;
        QTest::newRow("backgrounds") << 3;
        QTest::newRow("models") << 4;
    }
    void unusableIndex()
    {
        QFETCH(int, kind);
        // Folder names in the order of kinds 0 to 4.
        const QString folder = QStringList{"Configure", "Font", "Firmware", "Background", "Model"}.at(kind);
        // Text that does not parse as JSON.
        serve(folder + "/Index.json", "{ not json");
        const int mark = requestMark();
        QSignalSpy progress(m_m.get(), &LEDManager::updateProcess);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // The category is ignored by kinds other than 3.
        m_m->dlStartConnect(kind, "stars");
        // Waits for the exchange to end; the short wait after lets late signals arrive.
        QVERIFY(testsupport::waitFor([&] { return idle(); }));
        QTest::qWait(100);
        // Six requests for every kind.
        QCOMPARE(requestsSince(mark).size(), 6);
        // Catalogue kinds report -2 through updateProcess; resource kinds report one failure
        // through commandResult.
        if (kind == 0 || kind == 4) {
            QCOMPARE(progress.size(), 1);
            QCOMPARE(progress.at(0).at(0).toInt(), -2);
        } else {
            QCOMPARE(results.size(), 1);
            QCOMPARE(results.at(0).at(1).toString(), LEDManager::tr("downloadResourceFailed"));
        }
    }

    // Runs the same five kinds as unusableIndex.
    void unreachable_data() { unusableIndex_data(); }
    void unreachable()
    {
        QFETCH(int, kind);
        // a port nobody listens on
        QTcpServer probe;
        // Binds a free port and closes it at once, so connecting there finds nothing listening.
        QVERIFY(probe.listen(QHostAddress("127.0.0.1")));
        const quint16 port = probe.serverPort();
        probe.close();
        // Saved so the peer's address can be restored for the cases that follow.
        const QString server = QSettings().value("DownloadServer").toString();
        QSignalSpy progress(m_m.get(), &LEDManager::updateProcess);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // First an unused port, then no address at all; each attempt must produce one more signal.
        for (const QString &address : {QString("127.0.0.1:%1").arg(port), QString()}) {
            const int before = progress.size() + results.size();
            QSettings().setValue("DownloadServer", address);
            m_m->dlStartConnect(kind);
            QVERIFY(testsupport::waitFor([&] { return progress.size() + results.size() > before; }));
        }
        // Restored before the checks, so a failing check does not leave the wrong server for later
        // cases.
        QSettings().setValue("DownloadServer", server);
        if (kind == 0 || kind == 4) {
            QCOMPARE(progress.size(), 2);
            // The second attempt, with no address, reports -1 for the catalogue kinds.
            QCOMPARE(progress.at(1).at(0).toInt(), -1);
            QCOMPARE(results.size(), 0);
        } else {
            QCOMPARE(results.size(), 2);
            // The resource kinds report that the download service is not running on the second
            // attempt.
            QCOMPARE(results.at(1).at(1).toString(), LEDManager::tr("downloadServiceNotRun"));
        }
    }

    // A font, firmware or background download that ends on its way says what failed and
    // whether trying again can help, once, with the download's failure code: a refused key
    // (it will not), a file whose connection broke off or that stalled, named, and a list
    // that never came (it may).
    void breaksSayWhatFailed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        const QString refused = LEDManager::tr("downloadKeyRefused");
        // Data functions run after initTestCase, so this holds the peer's address written there.
        const QString server = QSettings().value("DownloadServer").toString();
        // Matches the 600 ms bound set in the test function.
        const QString bound = "0.6"; // seconds: the bound set below
        for (int kind : {1, 2, 3}) {
            // The name each kind's message shows: the display name for fonts and backgrounds, the
            // file name for firmware.
            const QString name = kind == 1 ? "Font F" : kind == 2 ? "F.bin" : "Back F";
            const QByteArray k = QByteArray::number(kind);
            // Row tags carry the kind so the five rows of each kind are distinct.
            QTest::newRow((k + ": key refused").constData()) << kind << "refuse_auth" << refused;
            QTest::newRow((k + ": file dropped").constData()) << kind << "drop"
                                                << LEDManager::tr("downloadFileBrokeOff").arg(name);
            QTest::newRow((k + ": file stalled").constData()) << kind << "stall"
                                                << LEDManager::tr("downloadFileStalled").arg(name, bound);
            QTest::newRow((k + ": list dropped").constData()) << kind << "drop list"
                                                << LEDManager::tr("downloadServerClosed");
            QTest::newRow((k + ": list stalled").constData()) << kind << "stall list"
                                                << LEDManager::tr("downloadServerSilent").arg(server, bound);
        }
    }
    void breaksSayWhatFailed()
    {
        QFETCH(int, kind);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        KAVTimings t = KAVTimings::current();
        t.downloadAnswerMs = 600;
        KAVTimings::set(t);
        // Folder, file and display name per kind: 1 fonts, 2 firmware, 3 backgrounds.
        const QString folder = kind == 1 ? "Font/" : kind == 2 ? "Firmware/" : "Background/";
        const QString file = kind == 1 ? "f.ttf" : kind == 2 ? "F.bin" : "f.png";
        const QString display = kind == 1 ? "Font F" : kind == 2 ? "F.bin" : "Back F";
        QJsonArray index;
        // Backgrounds get a thumbnail entry first, and the fault targets that thumbnail, since it
        // is fetched without a choice.
        if (kind == 3)
            index << QJsonObject{{"fileName", file}, {"displayName", ""}, {"type", "breaks"}};
        // The version field lets the firmware entry be fetched as new.
        index << QJsonObject{{"fileName", file}, {"displayName", display}, {"type", "breaks"}, {"ver", "v9"}};
        serve(folder + "Index.json", json(index));
        const QString path = kind == 3 ? folder + "Thumb/breaks/" + file : folder + file;
        serve(path, QByteArray(40000, 'f'));
        // Each row starts with no F.bin on disk, so the firmware entry is always offered.
        QFile::remove(data() + "Download/Firmware/F.bin");
        if (how == "refuse_auth")
            fault({{"fault", how}});
        else if (how.endsWith(" list"))
            fault({{"fault", how.section(' ', 0, 0)}, {"path", folder + "Index.json"}, {"seconds", 3}});
        else
            fault({{"fault", how}, {"path", path}, {"seconds", 3}});
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
        m_m->dlStartConnect(kind, "breaks");
        // fonts wait for the operator's choice
        if (kind == 1 && !how.endsWith(" list") && how != "refuse_auth") {
            QVERIFY(testsupport::waitFor([&] { return !count.isEmpty(); }));
            m_m->dlStartDownload("0");
        }
        // Up to 5000 ms, since stall rows wait out the 600 ms bound.
        QVERIFY(testsupport::waitFor([&] { return !results.isEmpty(); }, 5000));
        // said once: nothing more can come once no exchange with the server is under way
        QVERIFY(testsupport::waitFor([&] { return !m_m->downloadWorking(); }));
        // Lets any signal queued after the end of the exchange arrive before counting.
        QCoreApplication::processEvents();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).value<uchar>(), uchar(0xF9));
        QCOMPARE(results.at(0).at(1).toString(), expected);
    }

    // A total above the kind's ceiling is refused without buffering it.
    void totalAboveTheCeiling()
    {
        // Without a type field the entry still passes as a font.
        serve("Font/Index.json", json(QJsonArray{QJsonObject{{"fileName", "big.ttf"}, {"displayName", "B"}}}));
        serve("Font/big.ttf", "abc");
        // The peer announces a total of 0x7fffffff for a three-byte file, far above any ceiling.
        fault({{"fault", "total"}, {"path", "Font/big.ttf"}, {"total", 0x7fffffff}});
        QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
        m_m->dlStartConnect(1);
        QVERIFY(testsupport::waitFor([&] { return !count.isEmpty(); }));
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->dlStartDownload("0");
        QVERIFY(testsupport::waitFor([&] { return !results.isEmpty(); }));
        QCOMPARE(results.at(0).at(1).toString(), LEDManager::tr("downloadResourceFailed"));
        QVERIFY(idle());
        // Nothing was saved for the refused file.
        QVERIFY(!QFile::exists(data() + "Download/Font/big.ttf"));
    }

    // A server without the index of the catalogues closes the connection when it is asked
    // for it: there is no update to fetch, and the server was reached.
    void missingIndex_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("configuration") << 0;
        QTest::newRow("models") << 4;
    }
    void missingIndex()
    {
        QFETCH(int, kind);
        // Removed explicitly because the index served by earlier cases is still in the peer's
        // folder.
        QFile::remove(m_served + (kind == 0 ? "Configure" : "Model") + "/Index.json");
        const int mark = requestMark();
        QSignalSpy progress(m_m.get(), &LEDManager::updateProcess);
        m_m->dlStartConnect(kind);
        QVERIFY(testsupport::waitFor([&] { return !progress.isEmpty(); }));
        // -4 reports a missing index as no update, with the server reached.
        QCOMPARE(progress.at(0).at(0).toInt(), -4);
        // Only the index was requested.
        QCOMPARE(requestsSince(mark), QStringList{kind == 0 ? "Configure/Index.json" : "Model/Index.json"});
    }

    // A full disk ends the download with that reason, and leaves no piece of the file.
    void fullDisk_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("fonts") << 1;
        QTest::newRow("firmware") << 2;
        QTest::newRow("backgrounds") << 3;
    }
    void fullDisk()
    {
        QFETCH(int, kind);
        // A real font file serves as the content for all three kinds.
        const QByteArray font = fileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
        if (font.isEmpty())
            QSKIP("the DejaVu fonts are not installed");
        const QString download = data() + "Download";
        // Mounts a small disk over the download folder; skipped where the mount cannot be made.
        if (!testsupport::mountSmallDisk(download, 16))
            QSKIP("no mount namespace of its own can be made here");
        // Makes sure the folders each kind writes into exist under the mount.
        for (const char *sub : {"Font", "Firmware", "background/thumb"})
            QVERIFY(QDir().mkpath(download + "/" + sub));
        switch (kind) {
        case 1:
            serve("Font/Index.json", json(QJsonArray{QJsonObject{{"fileName", "big.ttf"}, {"displayName", "Big"}}}));
            serve("Font/big.ttf", font);
            break;
        case 2:
            serve("Firmware/Index.json",
                  json(QJsonArray{QJsonObject{{"fileName", "3F.bin"}, {"displayName", ""}, {"ver", "9"}}}));
            serve("Firmware/3F.bin", font);
            break;
        default:
            serve("Background/Index.json",
                  json(QJsonArray{QJsonObject{{"fileName", "b.png"}, {"displayName", ""}, {"type", "stars"}},
                                  QJsonObject{{"fileName", "b.png"}, {"displayName", "B"}, {"type", "stars"}}}));
            serve("Background/Thumb/stars/b.png", font);
            break;
        }
        QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        m_m->dlStartConnect(kind, "stars");
        // Only fonts need a choice to start the fetch.
        if (kind == 1) {
            QVERIFY(testsupport::waitFor([&] { return !count.isEmpty(); }));
            m_m->dlStartDownload("0");
        }
        QVERIFY(testsupport::waitFor([&] { return !results.isEmpty(); }));
        // Code 0 and the disk-full message.
        QCOMPARE(results.at(0), (QVariantList{0, LEDManager::tr("diskFull")}));
        QVERIFY(idle());
        // Lists the download folder and the three subfolders, so a leftover piece in any of them
        // fails with its name.
        const QStringList left = QDir(download).entryList(QDir::Files | QDir::Hidden, QDir::Name)
                                 + QDir(download + "/Font").entryList(QDir::Files | QDir::Hidden)
                                 + QDir(download + "/Firmware").entryList(QDir::Files | QDir::Hidden)
                                 + QDir(download + "/background/thumb").entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
        testsupport::unmountSmallDisk(download);
    }

    // An idle connection that goes away reports nothing.
    void errorWhileIdle()
    {
        // An empty list: the connection opens and the manager has nothing to fetch.
        serve("Font/Index.json", json(QJsonArray{}));
        QSignalSpy count(m_m.get(), &LEDManager::dlFilesNumChanged);
        m_m->dlStartConnect(1);
        QVERIFY(testsupport::waitFor([&] { return !count.isEmpty(); }));
        QSignalSpy results(m_m.get(), &LEDManager::commandResult);
        // Stops the peer while the connection is idle.
        m_fake.stop();
        // Time for a disconnect report to arrive, if one were emitted.
        QTest::qWait(300);
        QCOMPARE(results.size(), 0);
    }
};

SORVANE_NETWORK_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
