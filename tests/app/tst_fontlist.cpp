/*
 * Tests KAVFontList. The list starts with four built-in families and the system general family,
 * and allFonts adds a trailing toggle entry. System families can be shown after the program's own.
 * Fonts added from files or URLs are recorded in KAVPublicTools under "localFonts", with each
 * family's path stored under its own key. Font files in the download folder are listed by family,
 * with display names chosen by language. init clears the stored list and the download folder
 * before each test, so each one starts from the same fonts.
 */
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainterPath>
#include <QRawFont>
#include <QTemporaryDir>
#include <QUrl>

#include "app/KAVFontList.h"
#include "model/KAVPaths.h"
#include "model/KAVPublicTools.h"
#include "support/TestSupport.h"

namespace {

const QString H = QStringLiteral("-K)H(V-");
const QString kMono = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
const QString kSerif = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");

// Removes the target first because QFile::copy does not overwrite an existing file; returns an
// empty string on failure so callers can test isEmpty.
QString copyTo(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) ? to : QString();
}

} // namespace

// The font list: built-in, system, operator's and downloaded fonts, positions and names,
// and fonts added from files.
class TestFontList : public QObject
{
    Q_OBJECT

    KAVPublicTools m_tools;
    QString m_downloads;

private slots:
    void initTestCase()
    {
        if (!QFile::exists(kMono) || !QFile::exists(kSerif))
            QSKIP("the DejaVu fonts of tools/install-deps.sh are not installed");
        m_downloads = KAVPaths::appFile("Download/Font/");
        QVERIFY(QDir().mkpath(m_downloads));
    }

    void init()
    {
        // Only files are deleted below; a directory left in the folder would survive, which is why
        // downloadedFonts removes sub.ttf itself.
        m_tools.removeValue("localFonts");
        QDir d(m_downloads);
        for (const QString &f : d.entryList(QDir::Files))
            d.remove(f);
    }

    void builtInFontsAndTheToggle()
    {
        KAVFontList fonts;
        // The argument is the language; the downloadedFonts rows use 2 for en_US and 12 for
        // zh_hans.
        fonts.setupFonts(2);
        const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QCOMPARE(fonts.fontFamilies(), (QStringList{"tsong", "thei", "tkai", "tlei", system}));
        QCOMPARE(fonts.fontDisplayNames(), (QStringList{"SongTi", "HeiTi", "KaiTi", "BiaoSong", "System"}));
        const QStringList hidden = fonts.allFonts(false);
        // Five families plus the toggle entry, whose text names the action it offers: load when
        // hidden, hide when shown.
        QCOMPARE(hidden.size(), 6);
        QCOMPARE(hidden.last(), QString("loadSystemFonts"));
        QCOMPARE(fonts.allFonts(true).last(), QString("hideSystemFonts"));
        QCOMPARE(fonts.fontName(3), QString("tlei"));
        QCOMPARE(fonts.fontIndex("tlei"), 3);
        // An unknown family falls back to position 3, and fontName does the same for position 5
        // (the toggle entry) and for -1.
        QCOMPARE(fonts.fontIndex("no such family"), 3);
        QCOMPARE(fonts.fontName(5), QString("tlei")); // the toggle entry
        QCOMPARE(fonts.fontName(-1), QString("tlei"));
        QCOMPARE(fonts.fontName(4), system);
    }

    void builtInFontsCoverWhatScreensShow_data()
    {
        QTest::addColumn<QString>("family");
        for (const char *f : {"tsong", "thei", "tkai", "tlei"})
            QTest::newRow(f) << QString(f);
    }

    void builtInFontsCoverWhatScreensShow()
    {
        QFETCH(QString, family);
        KAVFontList fonts;
        fonts.setupFonts(2);
        const int position = fonts.fontIndex(family);
        // fontIndex gives the family's position, which also indexes builtInFiles; the files are
        // read from the ":/fonts/" resource.
        const QString file = ":/fonts/" + KAVFontList::builtInFiles().at(position);
        const QRawFont raw(file, 16);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), family);
        // ASCII, Latin-1, GB2312 symbols and level-1 characters.
        for (const QString &text : {QStringLiteral("Az09:%"), QStringLiteral("éÜß"), QStringLiteral("℃、。《》"),
                                    QStringLiteral("温度星期年月日时分秒欢迎光临")}) {
            for (const QChar c : text)
                QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
        }
        // What the program draws from its own tables has a shape, not only a code point:
        // a blank glyph would leave a gap on the screen where no fallback font steps in.
        const QString drawn = QStringLiteral("℃℉廿腊冬星期日年月时分秒0123456789MonSun");
        const QVector<quint32> glyphs = raw.glyphIndexesForString(drawn);
        QCOMPARE(glyphs.size(), drawn.size());
        for (int i = 0; i < drawn.size(); ++i)
            QVERIFY2(!raw.pathForGlyph(glyphs.at(i)).isEmpty(), qPrintable(drawn.mid(i, 1) + " is blank"));
        // Text set in the family draws the registered font's own shapes, not a fallback's.
        QFont font(family);
        font.setPixelSize(16);
        // fromFont resolves the font the engine picks for the family, so equal glyph indexes and
        // paths show it is the registered resource font.
        const QRawFont registered = QRawFont::fromFont(font);
        QCOMPARE(registered.familyName(), family);
        const QVector<quint32> own = registered.glyphIndexesForString(drawn);
        QCOMPARE(own, glyphs);
        for (int i = 0; i < drawn.size(); ++i)
            QCOMPARE(registered.pathForGlyph(own.at(i)), raw.pathForGlyph(glyphs.at(i)));
    }

    void systemFontsShownAndHidden()
    {
        KAVFontList fonts;
        fonts.setupFonts(2);
        // n is the size of the program's own list, 5 here, so system family k sits at n + k; n +
        // system.size() is the toggle entry and falls back to tlei.
        const int n = fonts.fontFamilies().size();
        fonts.setSystemFontsShown(true);
        const QStringList system = fonts.systemFontFamilies();
        QVERIFY(system.contains("DejaVu Sans Mono"));
        const int k = system.indexOf("DejaVu Sans Mono");
        QCOMPARE(fonts.fontIndex("DejaVu Sans Mono"), n + k);
        QCOMPARE(fonts.fontName(n + k), QString("DejaVu Sans Mono"));
        QCOMPARE(fonts.fontName(n + system.size()), QString("tlei"));
        // Five of the program's own, every system family, and the toggle entry.
        QCOMPARE(fonts.allFonts(true).size(), 5 + system.size() + 1);
        // A family of both lists is found among the program's own.
        QCOMPARE(fonts.fontIndex("tkai"), 2);
        fonts.setSystemFontsShown(false);
        // Hidden again, the system family is unknown and falls back to 3; the list is back to six
        // entries.
        QCOMPARE(fonts.fontIndex("DejaVu Sans Mono"), 3);
        QCOMPARE(fonts.allFonts(false).size(), 6);
    }

    void addingFontsFromFiles()
    {
        QTemporaryDir dir;
        // Spaces and non-ASCII in the path: the file URL has them encoded.
        const QString mono = copyTo(kMono, dir.filePath("mono font-字.ttf"));
        const QString serif = copyTo(kSerif, dir.filePath("serif.ttf"));
        // A copy of a built-in resource font, whose family the list already holds.
        const QString kai = copyTo(":/fonts/kt.ttf", dir.filePath("kai.ttf"));
        const QString text = dir.filePath("notes.ttf");
        QFile t(text);
        QVERIFY(t.open(QIODevice::WriteOnly) && t.write("not a font") > 0);
        t.close();

        KAVFontList fonts;
        fonts.setupFonts(2);
        // As a file dialog hands it over: percent-encoded.
        const QString url = QUrl::fromLocalFile(mono).toString(QUrl::FullyEncoded);
        QVERIFY(url.startsWith("file:///"));
        QVERIFY(url.contains("%20") && url.contains("%E5%AD%97"));
        QVERIFY(fonts.addLocalFont(url));
        QCOMPARE(fonts.fontFamilies().last(), QString("DejaVu Sans Mono"));
        QCOMPARE(fonts.fontDisplayNames().last(), QString("DejaVu Sans Mono"));
        QCOMPARE(m_tools.stringValue("localFonts"), QString("DejaVu Sans Mono"));
        // The per-family key holds the plain local path, not the encoded URL.
        QCOMPARE(m_tools.stringValue("DejaVu Sans Mono"), mono);

        // Twice: true, recorded once. A family the list holds: true, nothing recorded.
        QVERIFY(fonts.addLocalFont(KAVPaths::toFileUrl(mono)));
        QVERIFY(fonts.addLocalFont(kai));
        // Six: the five starting entries plus DejaVu Sans Mono; the repeated file and the built-in
        // copy added nothing.
        QCOMPARE(fonts.fontFamilies().size(), 6);
        QCOMPARE(m_tools.stringValue("localFonts"), QString("DejaVu Sans Mono"));

        QVERIFY(fonts.addLocalFont(serif));
        QCOMPARE(m_tools.stringValue("localFonts"), "DejaVu Sans Mono" + H + "DejaVu Serif");
        QVERIFY(!fonts.addLocalFont(text));
        QVERIFY(!fonts.addLocalFont(KAVPaths::toFileUrl(dir.filePath("missing.ttf"))));
        // Seven after DejaVu Serif; the text file and the missing file added nothing.
        QCOMPARE(fonts.fontFamilies().size(), 7);

        // The next start registers them again; one whose file has gone is skipped.
        m_tools.setStringValue("localFonts", m_tools.stringValue("localFonts") + H + "Gone");
        m_tools.setStringValue("Gone", dir.filePath("gone.ttf"));
        KAVFontList next;
        next.setupFonts(2);
        QCOMPARE(next.fontFamilies().mid(5), (QStringList{"DejaVu Sans Mono", "DejaVu Serif"}));
        QCOMPARE(next.fontDisplayNames().mid(5), (QStringList{"DejaVu Sans Mono", "DejaVu Serif"}));
        QCOMPARE(next.fontIndex("DejaVu Serif"), 6);
        // Only the per-family key needs removing; init clears "localFonts".
        m_tools.removeValue("Gone");
    }

    void downloadedFonts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("names");
        QTest::addColumn<QString>("display");
        // The names of serif.ttf are stored as one comma-separated text under its file name. With
        // fourteen names, the language picks one: 12 gives name12 and 2 gives name2. With thirteen
        // names or none, the display name falls back to the family.
        QStringList fourteen;
        for (int i = 0; i < 14; ++i)
            fourteen << QStringLiteral("name%1").arg(i);
        QTest::newRow("14 names, zh_hans") << 12 << fourteen.join(',') << "name12";
        QTest::newRow("14 names, en_US") << 2 << fourteen.join(',') << "name2";
        QTest::newRow("13 names") << 2 << fourteen.mid(1).join(',') << "DejaVu Serif";
        QTest::newRow("none") << 2 << QString() << "DejaVu Serif";
    }

    void downloadedFonts()
    {
        QFETCH(int, language);
        QFETCH(QString, names);
        QFETCH(QString, display);
        // readme.txt and a directory named sub.ttf sit beside the font, and only DejaVu Serif may
        // follow the first five entries.
        QVERIFY(!copyTo(kSerif, m_downloads + "serif.ttf").isEmpty());
        QFile junk(m_downloads + "readme.txt");
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("x") == 1);
        junk.close();
        QDir(m_downloads).mkdir("sub.ttf");
        if (names.isEmpty())
            m_tools.removeValue("serif.ttf");
        else
            m_tools.setStringValue("serif.ttf", names);

        // Given the download folder, the list picks up its font files on setupFonts.
        KAVFontList fonts(m_downloads);
        fonts.setupFonts(language);
        QCOMPARE(fonts.fontFamilies().mid(5), QStringList{"DejaVu Serif"});
        QCOMPARE(fonts.fontDisplayNames().mid(5), QStringList{display});
        QDir(m_downloads).rmdir("sub.ttf");
    }
};

SORVANE_TEST_MAIN(TestFontList)
#include "tst_fontlist.moc"
